/*
 * Draws the glyphs in the coordinates of a 24-unit grid; onGrid() receives the target box and
 * colour and runs the drawing given to it. The outlined glyphs set a stroke of width 2 first,
 * while the funnel draws with whatever onGrid() has prepared.
 */
#include "features/reports/widgets/ReportIcons.h"

#include <QPainterPath>

namespace pemu::reporticons {

using icons::onGrid;
using icons::polygon;
using icons::useStroke;

void paintPrint(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 2);
        // The body spans y 8 to 17. The upper sheet ends exactly at its top edge, and the lower
        // one starts at 14, inside the body.
        painter.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        painter.drawRect(QRectF(7, 3, 10, 5));
        painter.drawRect(QRectF(7, 14, 10, 7));
    });
}

void paintPayments(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 2);
        painter.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
        painter.drawEllipse(QPointF(12, 12), 3, 3);
    });
}

void paintAssignmentReturn(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 2);
        painter.drawRoundedRect(QRectF(4, 4, 16, 17), 2, 2);
        painter.drawLine(QPointF(8, 12.5), QPointF(16, 12.5));
        // The arrow head's tip is the left end of the line above, so both have to move together.
        painter.drawPolyline(polygon({{11, 9.5}, {8, 12.5}, {11, 15.5}}));
    });
}

void paintFilter(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] { painter.drawPolygon(polygon({{3, 5}, {21, 5}, {14, 13}, {14, 20}, {10, 18}, {10, 13}})); });
}

void paintWifiOff(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 2);
        // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock: from 45
        // over 90 degrees is the top quarter. Both arcs are centred on (12, 16), with radii 10 and
        // 6.
        painter.drawArc(QRectF(2, 6, 20, 20), 45 * 16, 90 * 16);
        painter.drawArc(QRectF(6, 10, 12, 12), 45 * 16, 90 * 16);
        painter.drawPoint(QPointF(12, 19));
        painter.drawLine(QPointF(4, 4), QPointF(20, 20));
    });
}

}  // namespace pemu::reporticons
