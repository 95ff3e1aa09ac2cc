/*
 * Draws two icons through onGrid, with coordinates given in grid units and scaled to whatever box
 * the caller passes.
 */
#include "features/settings/widgets/SettingsIcons.h"

#include "core/widgets/IconGrid.h"

#include <QPainter>
#include <QPainterPath>

namespace pemu::settingsicons {

using icons::onGrid;
using icons::polygon;
using icons::useStroke;

void paintCurrencyExchange(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 1.8);
        painter.drawEllipse(QPointF(12, 12), 4, 4);
        QPainterPath upper;
        upper.moveTo(4, 9);
        // Qt counts angles anticlockwise, so -150 sweeps clockwise from 180 to 30 degrees and ends
        // near (18.9, 7), under the first arrowhead. The lower arc is this one turned half round
        // (12, 12).
        upper.arcTo(QRectF(4, 3, 16, 16), 180, -150);
        painter.drawPath(upper);
        QPainterPath lower;
        lower.moveTo(20, 15);
        lower.arcTo(QRectF(4, 5, 16, 16), 0, -150);
        painter.drawPath(lower);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(polygon({{17.5, 3.5}, {21.5, 7.5}, {16.5, 8.5}}));
        painter.drawPolygon(polygon({{6.5, 20.5}, {2.5, 16.5}, {7.5, 15.5}}));
    });
}

void paintSave(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath disk;
        // The label and the hub lie inside the outline, so odd-even filling leaves them as holes
        // in the disk.
        disk.setFillRule(Qt::OddEvenFill);
        disk.moveTo(3, 3);
        disk.lineTo(17, 3);
        disk.lineTo(21, 7);
        disk.lineTo(21, 21);
        disk.lineTo(3, 21);
        disk.closeSubpath();
        disk.addRect(QRectF(6, 5, 10, 5));
        disk.addEllipse(QPointF(12, 15.5), 3, 3);
        painter.drawPath(disk);
    });
}

}  // namespace pemu::settingsicons
