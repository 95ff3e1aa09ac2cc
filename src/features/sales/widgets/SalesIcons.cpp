#include "features/sales/widgets/SalesIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace pemu::salesicons {

void paintReceipt(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        // A paper strip with a torn lower edge and three printed lines cut out of it.
        QPainterPath paper;
        paper.setFillRule(Qt::OddEvenFill);
        paper.addPolygon(icons::polygon({{5, 2}, {19, 2}, {19, 22}, {16.7, 20.3}, {14.3, 22}, {12, 20.3}, {9.7, 22},
                                         {7.3, 20.3}, {5, 22}}));
        paper.closeSubpath();
        for (qreal y : {6.0, 10.0, 14.0})
            paper.addRect(QRectF(8, y, 8, 1.8));
        painter.drawPath(paper);
    });
}

void paintCalendar(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        // A page with two rings on top and a bar of days cut out below the header.
        QPainterPath page;
        page.setFillRule(Qt::OddEvenFill);
        page.addRoundedRect(QRectF(3, 4, 18, 17), 2, 2);
        page.addRect(QRectF(5, 9, 14, 10));
        painter.drawPath(page);
        painter.drawRect(QRectF(7, 2, 2, 4));
        painter.drawRect(QRectF(15, 2, 2, 4));
        painter.drawRect(QRectF(7, 11, 3, 3));
    });
}

void paintPrinter(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        QPainterPath body;
        body.setFillRule(Qt::OddEvenFill);
        body.addRoundedRect(QRectF(2, 8, 20, 9), 2, 2);
        body.addRect(QRectF(7, 13, 10, 4));
        painter.drawPath(body);
        painter.drawRect(QRectF(6, 3, 12, 4));
        painter.drawRect(QRectF(7, 14, 10, 7));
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
