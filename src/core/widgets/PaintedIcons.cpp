#include "core/widgets/PaintedIcons.h"

#include "core/widgets/IconGrid.h"

#include <QPainterPath>

namespace pemu::icons {

void paintTune(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        for (const QRectF& bar : {QRectF(3, 17, 6, 2), QRectF(11, 15, 2, 6), QRectF(13, 17, 8, 2),
                                  QRectF(3, 5, 10, 2), QRectF(15, 3, 2, 6), QRectF(17, 5, 4, 2),
                                  QRectF(3, 11, 4, 2), QRectF(7, 9, 2, 6), QRectF(11, 11, 10, 2)})
            painter.drawRect(bar);
    });
}

void paintExpandMore(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        painter.drawPolygon(polygon({{16.59, 8.59}, {12, 13.17}, {7.41, 8.59}, {6, 10}, {12, 16}, {18, 10}}));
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
        page.addRect(QRectF(5, 9.5, 14, 9.5));
        painter.drawPath(page);
        painter.drawRect(QRectF(7, 2, 2, 4));
        painter.drawRect(QRectF(15, 2, 2, 4));
        painter.drawRect(QRectF(7, 12, 4, 4));
    });
}

}  // namespace pemu::icons
