#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The few glyphs the shared widgets draw themselves, on the usual 24-unit icon grid scaled to
// the given box.
namespace pemu::icons {

void paintTune(QPainter& painter, const QRectF& box, const QColor& colour);        // sliders
void paintExpandMore(QPainter& painter, const QRectF& box, const QColor& colour);  // chevron down
void paintCheck(QPainter& painter, const QRectF& box, const QColor& colour);

}  // namespace pemu::icons
