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

}  // namespace pemu::salesicons
