#pragma once

#include "core/widgets/PaintedIcons.h"

#include "core/widgets/IconGrid.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The glyphs of the sign-in screens, drawn on the usual 24-unit icon grid scaled to the box.
// They only need to convey their meaning.
namespace pemu::authicons {

using icons::Painter;

void paintPerson(QPainter& painter, const QRectF& box, const QColor& colour);
void paintLock(QPainter& painter, const QRectF& box, const QColor& colour);
void paintEye(QPainter& painter, const QRectF& box, const QColor& colour);         // password hidden
void paintEyeCrossed(QPainter& painter, const QRectF& box, const QColor& colour);  // password shown
using icons::paintArrowForward;
using icons::paintArrowBack;
void paintFingerprint(QPainter& painter, const QRectF& box, const QColor& colour);
void paintShield(QPainter& painter, const QRectF& box, const QColor& colour);
void paintLanguage(QPainter& painter, const QRectF& box, const QColor& colour);     // globe
void paintMedicalServices(QPainter& painter, const QRectF& box, const QColor& colour);  // case with a cross
void paintHealthAndSafety(QPainter& painter, const QRectF& box, const QColor& colour);  // shield with a cross
void paintSync(QPainter& painter, const QRectF& box, const QColor& colour);
void paintBuilding(QPainter& painter, const QRectF& box, const QColor& colour);
void paintOfflineBolt(QPainter& painter, const QRectF& box, const QColor& colour);
void paintStorefront(QPainter& painter, const QRectF& box, const QColor& colour);

// The glyph as an icon of `size` logical pixels.
using icons::icon;

}  // namespace pemu::authicons
