/*
 * Draws two glyphs from fixed coordinates, which icons::onGrid() fits into the given box and
 * colour. The receipt is one filled path, the return arrow is made of strokes.
 */
#include "features/sales/widgets/SalesIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace pemu::salesicons {

void paintReceipt(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        // A paper strip with a torn lower edge and three printed lines cut out of it.
        QPainterPath paper;
        // With the odd-even rule, a rectangle inside the strip becomes a hole, so the ground shows
        // through the printed lines.
        paper.setFillRule(Qt::OddEvenFill);
        paper.addPolygon(icons::polygon({{5, 2}, {19, 2}, {19, 22}, {16.7, 20.3}, {14.3, 22}, {12, 20.3}, {9.7, 22},
                                         {7.3, 20.3}, {5, 22}}));
        paper.closeSubpath();
        // Each line spans 8 to 16, which leaves 3 units to the paper's edges at 5 and 19.
        for (qreal y : {6.0, 10.0, 14.0})
            paper.addRect(QRectF(8, y, 8, 1.8));
        painter.drawPath(paper);
    });
}

void paintReturn(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        icons::useStroke(painter, colour, 2.2);
        QPainterPath arc;
        arc.moveTo(6, 9);
        arc.lineTo(15, 9);
        arc.cubicTo(19, 9, 21, 12, 21, 14.5);
        arc.cubicTo(21, 17, 19, 20, 15, 20);
        arc.lineTo(9, 20);
        painter.drawPath(arc);
        painter.drawPolyline(icons::polygon({{9.5, 5}, {5.5, 9}, {9.5, 13}}));
    });
}

}  // namespace pemu::salesicons
