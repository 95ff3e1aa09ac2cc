#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The glyphs the shared widgets and several screens draw themselves, on the usual 24-unit icon grid scaled to
// the given box.
namespace pemu::icons {

void paintTune(QPainter& painter, const QRectF& box, const QColor& colour);        // sliders
void paintExpandMore(QPainter& painter, const QRectF& box, const QColor& colour);  // chevron down
void paintCheck(QPainter& painter, const QRectF& box, const QColor& colour);
void paintChevronLeft(QPainter& painter, const QRectF& box, const QColor& colour);
void paintChevronRight(QPainter& painter, const QRectF& box, const QColor& colour);
void paintArrowBack(QPainter& painter, const QRectF& box, const QColor& colour);     // arrow pointing left
void paintArrowForward(QPainter& painter, const QRectF& box, const QColor& colour);  // arrow pointing right
void paintRefresh(QPainter& painter, const QRectF& box, const QColor& colour);       // circular arrow
void paintClose(QPainter& painter, const QRectF& box, const QColor& colour);         // an x
void paintPrinter(QPainter& painter, const QRectF& box, const QColor& colour);
void paintCalendar(QPainter& painter, const QRectF& box, const QColor& colour);

}  // namespace pemu::icons
