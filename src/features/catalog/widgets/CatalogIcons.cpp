/*
 * Draws the catalog's icons as vector shapes. Each paint function hands onGrid a lambda whose
 * coordinates are grid units with the middle at (12, 12), y growing downwards. Outlined shapes
 * call useStroke first; shapes drawn without it, or before it, use the pen and brush in force when
 * the lambda starts, so the order of calls inside a lambda matters.
 */
#include "features/catalog/widgets/CatalogIcons.h"

#include "core/widgets/IconGrid.h"

#include <QPainter>
#include <QPainterPath>

namespace pemu::catalogicons {

namespace {

using icons::onGrid;
using icons::polygon;
using icons::useStroke;

// The outline of a cloud over the lower two thirds of the grid.
QPainterPath cloudShape()
{
    // Runs from the bottom left up the left side, over the top at y 5 and down the right side to
    // (18.5, 19). Closing the path draws the flat base back to (6.5, 19).
    QPainterPath path;
    path.moveTo(6.5, 19);
    path.cubicTo(3.5, 19, 1.5, 17, 1.5, 14.4);
    path.cubicTo(1.5, 12, 3.3, 10.1, 5.7, 9.9);
    path.cubicTo(6.7, 7, 9.2, 5, 12.2, 5);
    path.cubicTo(15.8, 5, 18.7, 7.6, 19.2, 11);
    path.cubicTo(21.1, 11.2, 22.5, 12.8, 22.5, 14.9);
    path.cubicTo(22.5, 17.2, 20.7, 19, 18.5, 19);
    path.closeSubpath();
    return path;
}

}  // namespace

void paintAddBox(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 2);
        painter.drawRoundedRect(QRectF(4, 4, 16, 16), 2.5, 2.5);
        // Both bars reach 3.5 units from the middle, which leaves 4.5 units to the box on each
        // side.
        painter.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
        painter.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
    });
}

void paintCloudUpload(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 1.8);
        painter.drawPath(cloudShape());
        // The stem ends at y 10.5, just under the arrow's tip at 10.3, so the head covers its end.
        painter.drawLine(QPointF(12, 16.5), QPointF(12, 10.5));
        painter.drawPolyline(polygon({{9.3, 13}, {12, 10.3}, {14.7, 13}}));
    });
}

void paintCloudOff(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 1.8);
        painter.drawPath(cloudShape());
        // Drawn after the cloud so that the slash lies across it.
        painter.drawLine(QPointF(3, 3), QPointF(21, 21));
    });
}

void paintCloudDone(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 1.8);
        painter.drawPath(cloudShape());
        painter.drawPolyline(polygon({{8.5, 13.2}, {11, 15.6}, {15.8, 10.8}}));
    });
}

void paintInfo(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 1.9);
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        // The dot is filled without a pen to keep its radius of 1.2; the 1.9 stroke would widen it
        // to 2.15. It comes last because the ring and the bar need the pen.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(12, 7.8), 1.2, 1.2);
    });
}

void paintSearch(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 2);
        painter.drawEllipse(QPointF(10, 10), 5.8, 5.8);
        // The handle starts about 6.1 units from the lens centre. The ring's stroke reaches 6.8,
        // so the two join without a gap.
        painter.drawLine(QPointF(14.3, 14.3), QPointF(20, 20));
    });
}

void paintFilterOff(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 1.9);
        // The right side of the neck ends at y 19 and the left at 17, which gives the funnel its
        // slanted end.
        painter.drawPolygon(polygon({{4, 5}, {20, 5}, {14, 12.5}, {14, 19}, {10, 17}, {10, 12.5}}));
        painter.drawLine(QPointF(3, 3), QPointF(21, 21));
    });
}

void paintInventory(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 1.9);
        painter.drawRoundedRect(QRectF(3, 3.5, 18, 5), 1.2, 1.2);
        // Left open at the top: it starts and ends at y 8.5, the lower edge of the lid, which
        // closes the shape.
        painter.drawPolyline(polygon({{4.5, 8.5}, {4.5, 20.5}, {19.5, 20.5}, {19.5, 8.5}}));
        painter.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 12.5));
    });
}

void paintMedication(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath bottle;
        bottle.addRoundedRect(QRectF(6, 2.5, 12, 3.5), 1, 1);
        bottle.addRoundedRect(QRectF(5, 7, 14, 14.5), 2, 2);
        QPainterPath cross;
        // The two bars overlap, and under the path's default odd-even rule the overlap would count
        // as outside. simplified() merges them into one outline, so the whole cross is cut out of
        // the bottle.
        cross.addRect(QRectF(11, 10.5, 2, 7.5));
        cross.addRect(QRectF(8.25, 13.25, 7.5, 2));
        painter.drawPath(bottle.subtracted(cross.simplified()));
    });
}

void paintEdit(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        painter.drawPolygon(polygon({{3, 17.25}, {3, 21}, {6.75, 21}, {17.81, 9.94}, {14.06, 6.19}}));
        // The pencil's end is a separate shape, set off from the body by a narrow gap between two
        // parallel edges.
        painter.drawPolygon(polygon({{15.13, 5.12}, {16.96, 3.29}, {17.5, 3}, {18, 3.2}, {20.8, 6},
                                     {21, 6.5}, {20.71, 7.04}, {18.88, 8.87}}));
    });
}

void paintPause(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        // The bars span 6.5 to 10.3 and 13.7 to 17.5, mirrored about x 12.
        painter.drawRoundedRect(QRectF(6.5, 5, 3.8, 14), 1, 1);
        painter.drawRoundedRect(QRectF(13.7, 5, 3.8, 14), 1, 1);
    });
}

void paintDelete(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        // The lid and its handle must be drawn before useStroke, or they would take the can's 1.9
        // pen.
        painter.drawRect(QRectF(4.5, 5, 15, 2));
        painter.drawRect(QRectF(9.5, 3, 5, 2));
        useStroke(painter, colour, 1.9);
        painter.drawPolygon(polygon({{6.5, 8.5}, {17.5, 8.5}, {16.6, 20.5}, {7.4, 20.5}}));
        painter.drawLine(QPointF(10.2, 11.5), QPointF(10.2, 17.5));
        painter.drawLine(QPointF(13.8, 11.5), QPointF(13.8, 17.5));
    });
}

void paintAdd(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 2.2);
        // Two bars of 14 units crossing at the middle.
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
    });
}

}  // namespace pemu::catalogicons
