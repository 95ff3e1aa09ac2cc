#include "core/widgets/PaintedIcons.h"

#include "core/widgets/IconGrid.h"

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

}  // namespace pemu::icons
