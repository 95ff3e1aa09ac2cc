#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>

#include <initializer_list>

class QToolButton;
class QWidget;

// The scaffolding every painted glyph shares: the 24-unit icon grid scaled to the box, a round
// pen for outlines, and turning a glyph into a QIcon.
namespace pemu::icons {

using Painter = void (*)(QPainter& painter, const QRectF& box, const QColor& colour);

// Runs draw() with the painter mapped from the 24-unit grid onto box, filling with the colour.
template <typename Draw>
void onGrid(QPainter& painter, const QRectF& box, const QColor& colour, Draw draw)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    draw();
    painter.restore();
}

// Outlines are drawn with a round pen of the icon's colour and no fill.
void useStroke(QPainter& painter, const QColor& colour, qreal width);

QPolygonF polygon(std::initializer_list<QPointF> points);

// A plus sign centred on (cx, cy): arms `arm` long from the centre, `half` half as thick.
QPolygonF plusSign(qreal cx, qreal cy, qreal arm, qreal half);

// The glyph as an icon whose natural size is `size` logical pixels. It is painted when shown, at
// the size and pixel density it is shown at (sharp on high-density screens).
QIcon icon(Painter paint, const QColor& colour, int size = 20);

// A flat square button showing only the glyph, named for screen readers by its tooltip.
QToolButton* iconButton(Painter paint, const QColor& colour, const QString& tip, QWidget* parent, int iconSize = 20,
                        int side = 36);

}  // namespace pemu::icons
