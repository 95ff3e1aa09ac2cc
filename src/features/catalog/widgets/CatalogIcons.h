#pragma once

#include "core/widgets/PaintedIcons.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The glyphs of the catalog screens, on the usual 24-unit icon grid scaled to the box. The sync
// and tune glyphs come from the shared sets (authicons::paintSync, icons::paintTune).
namespace pemu::catalogicons {

void paintAddBox(QPainter& painter, const QRectF& box, const QColor& colour);
void paintCloudUpload(QPainter& painter, const QRectF& box, const QColor& colour);
void paintCloudOff(QPainter& painter, const QRectF& box, const QColor& colour);
void paintCloudDone(QPainter& painter, const QRectF& box, const QColor& colour);
void paintInfo(QPainter& painter, const QRectF& box, const QColor& colour);
void paintSearch(QPainter& painter, const QRectF& box, const QColor& colour);
using icons::paintClose;
void paintFilterOff(QPainter& painter, const QRectF& box, const QColor& colour);
void paintInventory(QPainter& painter, const QRectF& box, const QColor& colour);   // storage box
void paintMedication(QPainter& painter, const QRectF& box, const QColor& colour);  // pill bottle
using icons::paintChevronRight;
using icons::paintChevronLeft;
void paintEdit(QPainter& painter, const QRectF& box, const QColor& colour);
void paintPause(QPainter& painter, const QRectF& box, const QColor& colour);
void paintDelete(QPainter& painter, const QRectF& box, const QColor& colour);  // bin
void paintAdd(QPainter& painter, const QRectF& box, const QColor& colour);

}  // namespace pemu::catalogicons
