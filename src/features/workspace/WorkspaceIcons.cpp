/*
 * Draws the workspace's glyphs in 24-unit grid coordinates. A paint function gives onGrid the
 * target box, the colour and a lambda holding the shapes; only paintShopFront skips this and
 * passes its arguments on to authicons. Holes come from putting an inner outline in the same path
 * under Qt::OddEvenFill, where a point inside two outlines counts as outside. The functions keep
 * no state and share one signature, so callers can store any of them as a Painter.
 */
#include "features/workspace/WorkspaceIcons.h"

#include "core/widgets/IconGrid.h"
#include "core/widgets/PaintedIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace pemu::workspaceicons {
namespace {

using icons::onGrid;
using icons::plusSign;
using icons::polygon;
using icons::useStroke;

// Works in grid coordinates, so it must be called inside onGrid. Sharing it keeps the plain and
// mirrored glyphs identical in outline.
void logoutShape(QPainter& painter)
{
    // A door frame open on the right and an arrow leaving through it.
    painter.drawPolygon(polygon({{5, 3}, {13, 3}, {13, 5}, {7, 5}, {7, 19}, {13, 19}, {13, 21}, {5, 21}}));
    // The arrow's tip is at (21, 12) and its shaft runs from x = 10 between y = 11 and y = 13, so
    // it passes through the open side of the frame.
    painter.drawPolygon(polygon({{16.5, 7.5}, {21, 12}, {16.5, 16.5}, {15.1, 15.1}, {17.2, 13}, {10, 13}, {10, 11},
                                 {17.2, 11}, {15.1, 8.9}}));
}

}  // namespace

void paintDashboard(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        // Two columns, x 3 to 11 and 13 to 21, with tall and short tiles swapped between them. The
        // left one breaks at y 13 to 15, the right one at 9 to 11, so every gap is 2 units.
        for (const QRectF& tile : {QRectF(3, 3, 8, 10), QRectF(13, 3, 8, 6), QRectF(13, 11, 8, 10), QRectF(3, 15, 8, 6)})
            painter.drawRoundedRect(tile, 1, 1);
    });
}

void paintPointOfSale(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath screen;
        screen.setFillRule(Qt::OddEvenFill);
        screen.addRoundedRect(QRectF(6, 2, 12, 8), 1, 1);
        // Lies 2 units inside the outer rectangle on each side, which leaves a frame of that
        // thickness.
        screen.addRect(QRectF(8, 4, 8, 4));
        painter.drawPath(screen);
        // The neck fills y 10 to 12, exactly between the screen's bottom and the body's top.
        painter.drawRect(QRectF(11, 10, 2, 2));
        QPainterPath body;
        body.setFillRule(Qt::OddEvenFill);
        body.addRoundedRect(QRectF(3, 12, 18, 10), 1.5, 1.5);
        // Two rows of three keys, cut out of the body. They must not overlap one another, since a
        // spot covered by two keys would be filled again.
        for (qreal x : {6.0, 10.0, 14.0})
            body.addRect(QRectF(x, 14.5, 2, 1.6));
        for (qreal x : {6.0, 10.0, 14.0})
            body.addRect(QRectF(x, 17.5, 2, 1.6));
        painter.drawPath(body);
    });
}

void paintShoppingBag(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        painter.drawPolygon(polygon({{4, 8}, {20, 8}, {19, 21}, {5, 21}}));
        QPainterPath handle;
        handle.moveTo(8.5, 10);
        handle.lineTo(8.5, 6.5);
        // Starts at the left end of the circle, (8.5, 6.5), where the line stopped. Qt counts
        // angles anticlockwise, so the sweep of -180 goes over the top and ends at (15.5, 6.5).
        handle.arcTo(QRectF(8.5, 3, 7, 7), 180, -180);
        handle.lineTo(15.5, 10);
        // Set after the bag is drawn, so that only the handle is stroked.
        useStroke(painter, colour, 1.8);
        painter.drawPath(handle);
    });
}

void paintMedication(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        painter.drawRoundedRect(QRectF(6, 2, 12, 4), 1, 1);
        QPainterPath bottle;
        bottle.setFillRule(Qt::OddEvenFill);
        bottle.addRoundedRect(QRectF(5, 7, 14, 15), 2, 2);
        // Lies within the bottle's outline in the same path, so the cross shows as a hole.
        bottle.addPolygon(plusSign(12, 14.5, 3.6, 1.1));
        bottle.closeSubpath();
        painter.drawPath(bottle);
    });
}

void paintStorageBox(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        painter.drawRoundedRect(QRectF(2.5, 3, 19, 5), 1, 1);
        QPainterPath body;
        body.setFillRule(Qt::OddEvenFill);
        body.addRoundedRect(QRectF(4, 9.5, 16, 11.5), 1, 1);
        // A slot cut out of the box, 6 units wide and centred on x = 12.
        body.addRoundedRect(QRectF(9, 12, 6, 2), 1, 1);
        painter.drawPath(body);
    });
}

void paintAnalytics(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath frame;
        frame.setFillRule(Qt::OddEvenFill);
        frame.addRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        frame.addRect(QRectF(5, 5, 14, 14));
        painter.drawPath(frame);
        // The three bars share a baseline at y = 17: 12 + 5, 7 + 10 and 14 + 3.
        painter.drawRect(QRectF(7, 12, 2, 5));
        painter.drawRect(QRectF(11, 7, 2, 10));
        painter.drawRect(QRectF(15, 14, 2, 3));
    });
}

void paintSettings(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath gear;
        gear.setFillRule(Qt::OddEvenFill);
        constexpr int teeth = 8;
        const qreal outer = 10, inner = 7.6;
        // Sixteen steps of 22.5 degrees alternate between tooth tips (even, radius 10) and valleys
        // (odd, radius 7.6). Each step adds two points, `half` radians either side of its angle,
        // giving flat tips and valleys joined by slanted flanks: 32 points in all.
        for (int i = 0; i < teeth * 2; ++i) {
            const qreal angle = (i * 180.0 / teeth - 90 / teeth / 2.0) * std::numbers::pi / 180.0;
            const qreal r = (i % 2 == 0) ? outer : inner;
            const qreal half = (i % 2 == 0 ? 0.16 : 0.2);
            const QPointF a(12 + r * std::cos(angle - half), 12 + r * std::sin(angle - half));
            const QPointF b(12 + r * std::cos(angle + half), 12 + r * std::sin(angle + half));
            if (i == 0)
                gear.moveTo(a);
            else
                gear.lineTo(a);
            gear.lineTo(b);
        }
        gear.closeSubpath();
        // The hub becomes a hole because it shares the gear's odd-even path.
        gear.addEllipse(QPointF(12, 12), 3.3, 3.3);
        painter.drawPath(gear);
    });
}

void paintGrid(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        for (const QRectF& tile : {QRectF(3, 3, 8, 8), QRectF(13, 3, 8, 8), QRectF(3, 13, 8, 8), QRectF(13, 13, 8, 8)})
            painter.drawRoundedRect(tile, 1.5, 1.5);
    });
}

void paintOpenInNew(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        // The frame is left open at the top right, from (11, 3) round to (21, 13), to make room
        // for the arrow.
        painter.drawPolygon(polygon({{5, 3}, {11, 3}, {11, 5}, {5, 5}, {5, 19}, {19, 19}, {19, 13}, {21, 13}, {21, 19},
                                     {19, 21}, {5, 21}, {3, 19}, {3, 5}}));
        // The 1.41 offsets make the diagonal shaft about 2 units thick, like the frame: its edges
        // lie on x + y = 25.41 and 22.59, and 2.82 divided by the square root of 2 is about 2.
        painter.drawPolygon(polygon({{14, 3}, {21, 3}, {21, 10}, {19, 10}, {19, 6.41}, {11.41, 14}, {10, 12.59},
                                     {17.59, 5}, {14, 5}}));
    });
}

void paintLogout(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] { logoutShape(painter); });
}

void paintLogoutMirrored(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        // Together these map x to 24 - x, so the arrow's tip moves from 21 to 3. The translation
        // has to come first: the other way round x would become -x - 24, outside the grid.
        painter.translate(24, 0);
        painter.scale(-1, 1);
        logoutShape(painter);
    });
}

void paintRadioChecked(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath ring;
        ring.setFillRule(Qt::OddEvenFill);
        ring.addEllipse(QPointF(12, 12), 10, 10);
        // Radii 10 and 8 leave a ring 2 units thick, and the dot of radius 5 keeps a gap of 3
        // inside it.
        ring.addEllipse(QPointF(12, 12), 8, 8);
        painter.drawPath(ring);
        painter.drawEllipse(QPointF(12, 12), 5, 5);
    });
}

void paintInfo(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addEllipse(QPointF(12, 12), 10, 10);
        // The stem and the dot above it are holes in the disc, 1.5 units apart.
        path.addRect(QRectF(11, 10.5, 2, 6.5));
        path.addRect(QRectF(11, 7, 2, 2));
        painter.drawPath(path);
    });
}

void paintPharmacy(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        painter.drawPolygon(polygon({{3, 4}, {21, 4}, {21, 6}, {3, 6}}));
        QPainterPath body;
        body.setFillRule(Qt::OddEvenFill);
        body.moveTo(4, 7);
        body.lineTo(20, 7);
        body.lineTo(20, 20);
        body.lineTo(4, 20);
        body.closeSubpath();
        body.addPolygon(plusSign(12, 13.5, 4, 1.3));
        // Closes the cross; the body was closed before it was added, so the two remain separate
        // outlines.
        body.closeSubpath();
        painter.drawPath(body);
    });
}

void paintShopFront(QPainter& painter, const QRectF& box, const QColor& colour)
{
    authicons::paintStorefront(painter, box, colour);
}

}  // namespace pemu::workspaceicons
