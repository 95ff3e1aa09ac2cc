/*
 * Draws five small glyphs for the sales widgets. Each function passes its shapes to icons::onGrid
 * as a lambda, so coordinates are grid units, not pixels. Gaps inside a filled shape come from
 * odd-even filling, which lets the background show through.
 */
#include "features/sales/widgets/SalesCartIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace pemu::carticons {

void paintMinus(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] { painter.drawRoundedRect(QRectF(5, 11, 14, 2.2), 1, 1); });
}

void paintPlus(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] { painter.drawPolygon(icons::plusSign(12, 12, 7, 1.1)); });
}

void paintBasket(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        // A basket: the handle above, the body widening upwards, two slats cut out of it.
        icons::useStroke(painter, colour, 2);
        painter.drawPolyline(icons::polygon({{7, 10}, {12, 3.5}, {17, 10}}));
        // The handle was stroked, but the body is fill only: a 2-unit pen left on would thicken
        // its edge and close the slats, which are 1.8 wide.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        QPainterPath body;
        body.setFillRule(Qt::OddEvenFill);
        body.addPolygon(icons::polygon({{2, 9}, {22, 9}, {19.5, 21}, {4.5, 21}}));
        body.closeSubpath();
        body.addRect(QRectF(8.2, 12.5, 1.8, 5.5));
        body.addRect(QRectF(14, 12.5, 1.8, 5.5));
        painter.drawPath(body);
    });
}

void paintUnits(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        // Three boxes: two below, one on top.
        icons::useStroke(painter, colour, 1.8);
        // The boxes stand 2 units apart; the 1.8 stroke takes 0.9 from each side, leaving a 0.2
        // gap.
        painter.drawRoundedRect(QRectF(3, 13, 8, 8), 1.2, 1.2);
        painter.drawRoundedRect(QRectF(13, 13, 8, 8), 1.2, 1.2);
        painter.drawRoundedRect(QRectF(8, 3, 8, 8), 1.2, 1.2);
    });
}

void paintProduct(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        // A parcel seen from the front, with its tape across the top half.
        QPainterPath parcel;
        parcel.setFillRule(Qt::OddEvenFill);
        parcel.addRoundedRect(QRectF(3, 5, 18, 15), 2, 2);
        // Starts at the parcel's own top edge (y 5), so this gap is open upwards, while the next
        // one is enclosed.
        parcel.addRect(QRectF(10, 5, 4, 6));
        parcel.addRect(QRectF(6, 15, 5, 1.8));
        painter.drawPath(parcel);
    });
}

}  // namespace pemu::carticons
