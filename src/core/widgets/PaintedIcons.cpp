/*
 * Draws each glyph from fixed coordinates, in a function handed to onGrid() with the painter, box
 * and colour. The shapes lie between 2 and 22 on both axes, which leaves a margin on the 24-unit
 * grid. Most glyphs are filled polygons or rectangles; the refresh and close signs are built on
 * stroked lines. No state is kept between calls.
 */
#include "core/widgets/PaintedIcons.h"

#include "core/widgets/IconGrid.h"

#include <QPainterPath>

namespace pemu::icons {

void paintTune(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        // Three rows of two bars and an upright knob. A gap of 2 units on one side sets the knob
        // off: in the first row the bar ends at x 9 and the knob starts at 11.
        for (const QRectF& bar : {QRectF(3, 17, 6, 2), QRectF(11, 15, 2, 6), QRectF(13, 17, 8, 2),
                                  QRectF(3, 5, 10, 2), QRectF(15, 3, 2, 6), QRectF(17, 5, 4, 2),
                                  QRectF(3, 11, 4, 2), QRectF(7, 9, 2, 6), QRectF(11, 11, 10, 2)})
            painter.drawRect(bar);
    });
}

void paintExpandMore(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        // The outer corner is at y 16 and the inner one at 13.17; 2.83 units upright make an arm 2
        // units thick at 45 degrees.
        painter.drawPolygon(polygon({{16.59, 8.59}, {12, 13.17}, {7.41, 8.59}, {6, 10}, {12, 16}, {18, 10}}));
    });
}

void paintChevronLeft(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        painter.drawPolygon(polygon({{15.41, 16.59}, {10.83, 12}, {15.41, 7.41}, {14, 6}, {8, 12}, {14, 18}}));
    });
}

void paintChevronRight(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        // The left chevron mirrored: each x is 24 minus its counterpart, so the tip at 8 moves to
        // 16.
        painter.drawPolygon(polygon({{8.59, 16.59}, {13.17, 12}, {8.59, 7.41}, {10, 6}, {16, 12}, {10, 18}}));
    });
}

void paintArrowBack(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        // The tip is at (4, 12), and the shaft runs between y 11 and 13, centred on it.
        painter.drawPolygon(polygon({{12, 4}, {13.41, 5.41}, {7.83, 11}, {20, 11}, {20, 13}, {7.83, 13},
                                     {13.41, 18.59}, {12, 20}, {4, 12}}));
    });
}

void paintArrowForward(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        painter.drawPolygon(polygon({{12, 4}, {10.59, 5.41}, {16.17, 11}, {4, 11}, {4, 13}, {16.17, 13},
                                     {10.59, 18.59}, {12, 20}, {20, 12}}));
    });
}

void paintRefresh(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 2);
        // Qt counts sixteenths of a degree anticlockwise from three o'clock: the arc runs from 60
        // to 350 degrees and leaves a gap of 70 at the right, where the arrowhead sits.
        painter.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 290 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(polygon({{14, 3}, {20, 6.5}, {14, 10}}));
    });
}

void paintClose(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 2);
        painter.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        painter.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
    });
}

void paintCheck(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        painter.drawPolygon(polygon({{9, 16.17}, {4.83, 12}, {3.41, 13.41}, {9, 19}, {21, 7}, {19.59, 5.59}}));
    });
}

void paintPrinter(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath printer;
        // Under the odd-even rule the inner rectangle cuts a hole in the body. The sheet drawn
        // afterwards starts at 14.5 while the hole starts at 13, so a slit of 1.5 units stays open
        // above it.
        printer.setFillRule(Qt::OddEvenFill);
        printer.addRect(QRectF(6, 3, 12, 5));
        printer.addRoundedRect(QRectF(2, 8, 20, 10), 2, 2);
        printer.addRect(QRectF(7, 13, 10, 5));
        painter.drawPath(printer);
        painter.drawRect(QRectF(7, 14.5, 10, 6.5));
    });
}

void paintCalendar(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        // A page with two rings on top and a bar of days cut out below the header.
        QPainterPath page;
        page.setFillRule(Qt::OddEvenFill);
        page.addRoundedRect(QRectF(3, 4, 18, 17), 2, 2);
        // Leaves a frame 2 units wide at the sides and the bottom, and a header from y 4 to 9.5.
        page.addRect(QRectF(5, 9.5, 14, 9.5));
        painter.drawPath(page);
        // The rings stay out of the path: they overlap the header from y 4 to 6, and the odd-even
        // rule would cut that overlap out.
        painter.drawRect(QRectF(7, 2, 2, 4));
        painter.drawRect(QRectF(15, 2, 2, 4));
        painter.drawRect(QRectF(7, 12, 4, 4));
    });
}

}  // namespace pemu::icons
