/*
 * Draws single-colour icons from shapes at fixed coordinates centred near (12, 12), which onGrid()
 * places in the caller's box. Filled shapes use the painter as onGrid() leaves it, and line work
 * calls useStroke() first, so an icon with both draws its fills before its strokes. Holes come
 * from the odd-even rule: an area inside two outlines of one path stays empty. Nothing is kept
 * between calls.
 */
#include "core/auth/AuthIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace pemu::authicons {
namespace {

using icons::onGrid;
using icons::plusSign;
using icons::polygon;
using icons::useStroke;

// Runs clockwise from the top centre to the point at (12, 22) and back up. The left half mirrors
// the right, with x values that add up to 24, such as 16.6 and 7.4, so a change on one side needs
// its twin. Callers add their sign to this path to cut it out.
QPainterPath shieldOutline()
{
    QPainterPath path;
    path.moveTo(12, 2);
    path.lineTo(20, 5);
    path.lineTo(20, 11);
    path.cubicTo(20, 16, 16.6, 20.4, 12, 22);
    path.cubicTo(7.4, 20.4, 4, 16, 4, 11);
    path.lineTo(4, 5);
    path.closeSubpath();
    return path;
}

// The lids reach halfway to their control points, so the eye spans y 6.75 to 17.25 and the larger
// circle, 7.4 to 16.6, fits inside. Counting outlines, the white is inside one and filled, the
// ring between the circles is inside two and empty, and the pupil is inside three and filled
// again.
QPainterPath eyeShape()
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(1, 12);
    path.quadTo(12, 1.5, 23, 12);
    path.quadTo(12, 22.5, 1, 12);
    path.closeSubpath();
    path.addEllipse(QPointF(12, 12), 4.6, 4.6);
    path.addEllipse(QPointF(12, 12), 2.6, 2.6);
    return path;
}

// An arc of radius r round (12, 12) from `start` degrees over `sweep` (counter-clockwise
// positive), ending in an arrowhead.
void arcWithArrow(QPainter& painter, const QColor& colour, qreal start, qreal sweep)
{
    const qreal r = 7;
    const QRectF circle(12 - r, 12 - r, 2 * r, 2 * r);
    QPainterPath arc;
    arc.arcMoveTo(circle, start);
    arc.arcTo(circle, start, sweep);
    useStroke(painter, colour, 2);
    painter.drawPath(arc);

    // Angles grow counter-clockwise while y grows downwards, hence the minus before each sine.
    // `across` points away from the centre and `along` is the direction of travel at the arc's
    // end. Start 70 and sweep 140 end at 210 degrees, so `tip` is about (5.9, 15.5) and the
    // arrow's point lies 3.2 further on, near (7.5, 18.3).
    const qreal end = (start + sweep) * std::numbers::pi / 180.0;
    const QPointF tip(12 + r * std::cos(end), 12 - r * std::sin(end));
    const qreal direction = sweep > 0 ? 1 : -1;
    const QPointF along(-std::sin(end) * direction, -std::cos(end) * direction);
    const QPointF across(std::cos(end), -std::sin(end));
    // The stroke pen is switched off so that the arrowhead is filled without an outline, which
    // would make it larger. The painter stays in this state, so a following arc needs its own
    // useStroke().
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(polygon({tip + along * 3.2, tip + across * 3, tip - across * 3}));
}

}  // namespace

void paintPerson(QPainter& painter, const QRectF& box, const QColor& colour)
{
    // The head ends at y 12 and the shoulders start at 14; that gap keeps the two fills apart.
    onGrid(painter, box, colour, [&] {
        painter.drawEllipse(QPointF(12, 8), 4, 4);
        QPainterPath body;
        body.moveTo(4, 20);
        body.lineTo(4, 18);
        body.cubicTo(4, 15.3, 9.3, 14, 12, 14);
        body.cubicTo(14.7, 14, 20, 15.3, 20, 18);
        body.lineTo(20, 20);
        body.closeSubpath();
        painter.drawPath(body);
    });
}

void paintLock(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath body;
        body.setFillRule(Qt::OddEvenFill);
        // The small circle lies wholly inside the rounded body, so the odd-even rule turns it into
        // the keyhole.
        body.addRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        body.addEllipse(QPointF(12, 15.5), 1.7, 1.7);
        painter.drawPath(body);
        QPainterPath shackle;
        shackle.moveTo(8, 10);
        shackle.lineTo(8, 7);
        // The arc starts at 180 degrees, which is (8, 7), just where the line before it ends, so
        // no joining line appears. The negative sweep goes over the top to (16, 7); a positive one
        // would bend downwards.
        shackle.arcTo(QRectF(8, 3, 8, 8), 180, -180);
        shackle.lineTo(16, 10);
        useStroke(painter, colour, 2);
        painter.drawPath(shackle);
    });
}

void paintEye(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] { painter.drawPath(eyeShape()); });
}

void paintEyeCrossed(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        painter.drawPath(eyeShape());
        useStroke(painter, colour, 2);
        painter.drawLine(QPointF(3, 3), QPointF(21, 21));
    });
}

void paintFingerprint(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 1.6);
        auto arc = [&](qreal r, qreal start, qreal sweep) {
            QPainterPath path;
            const QRectF circle(12 - r, 13 - r, 2 * r, 2 * r);
            // Moves to the arc's start first. Without it arcTo() would draw a line from the path's
            // origin to that point.
            path.arcMoveTo(circle, start);
            path.arcTo(circle, start, sweep);
            painter.drawPath(path);
        };
        // The half circles of radius 6 and 3.2 end at y 13 at x 12 ± r, that is 6 and 18, and 8.8
        // and 15.2. The lines below continue from those points, so a new radius means new x values
        // there.
        arc(9, 150, -120);
        arc(6, 180, -180);
        arc(3.2, 180, -180);
        painter.drawLine(QPointF(6, 13), QPointF(6, 17));
        painter.drawLine(QPointF(18, 13), QPointF(18, 15.5));
        painter.drawLine(QPointF(8.8, 13), QPointF(8.8, 19.5));
        painter.drawLine(QPointF(15.2, 13), QPointF(15.2, 18.5));
        painter.drawLine(QPointF(12, 12), QPointF(12, 21.5));
    });
}

void paintShield(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath path = shieldOutline();
        path.setFillRule(Qt::OddEvenFill);
        // The tick is one closed shape inside the shield and so is cut out of it. Its strokes run
        // at 45 degrees and are about 1.7 thick.
        path.addPolygon(polygon({{10.6, 15.6}, {7.4, 12.4}, {8.6, 11.2}, {10.6, 13.2}, {15.4, 8.4}, {16.6, 9.6}}));
        path.closeSubpath();
        painter.drawPath(path);
    });
}

void paintLanguage(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        useStroke(painter, colour, 1.7);
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawEllipse(QPointF(12, 12), 4, 9);
        // At 3 above or below the centre the circle of radius 9 is about 8.5 wide to each side.
        // The lines reach 8.2, so they end within the circle's stroke and do not stick out.
        painter.drawLine(QPointF(3.8, 9), QPointF(20.2, 9));
        painter.drawLine(QPointF(3.8, 15), QPointF(20.2, 15));
    });
}

void paintMedicalServices(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        // The handle's feet stand on y 7, the top edge of the case. It is a polygon of its own, so
        // it does not take part in the odd-even count of the body.
        painter.drawPolygon(polygon({{8, 7}, {8, 4}, {16, 4}, {16, 7}, {14, 7}, {14, 6}, {10, 6}, {10, 7}}));
        QPainterPath body;
        body.setFillRule(Qt::OddEvenFill);
        body.addRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        body.addPolygon(plusSign(12, 13.5, 3.6, 1.1));
        body.closeSubpath();
        painter.drawPath(body);
    });
}

void paintHealthAndSafety(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath path = shieldOutline();
        path.setFillRule(Qt::OddEvenFill);
        path.addPolygon(plusSign(12, 11.5, 4, 1.2));
        path.closeSubpath();
        painter.drawPath(path);
    });
}

void paintSync(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        // The arcs start 180 degrees apart and cover 70 to 210 and 250 to 390, which leaves two
        // gaps of 40 degrees for the arrowheads.
        arcWithArrow(painter, colour, 70, 140);
        arcWithArrow(painter, colour, 250, 140);
    });
}

void paintBuilding(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        // The two blocks share the edge x 13 but do not overlap; an overlap would turn into a
        // hole. The windows lie inside one block each, and the door reaches y 21, so it is open at
        // the ground.
        path.addRect(QRectF(3, 4, 10, 17));
        path.addRect(QRectF(13, 9, 8, 12));
        for (qreal y : {6.5, 10.5, 14.5}) {
            path.addRect(QRectF(5, y, 2, 2));
            path.addRect(QRectF(9, y, 2, 2));
        }
        for (qreal y : {11.5, 15.5})
            path.addRect(QRectF(16, y, 2, 2));
        path.addRect(QRectF(7, 18, 2, 3));
        painter.drawPath(path);
    });
}

void paintOfflineBolt(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addEllipse(QPointF(12, 12), 10, 10);
        // The bolt has to stay inside the disc to be a hole: any part beyond radius 10 would be
        // filled instead.
        path.addPolygon(polygon({{13.2, 4.5}, {7.5, 13}, {11.4, 13}, {10.6, 19.5}, {16.5, 10.6}, {12.5, 10.6}}));
        path.closeSubpath();
        painter.drawPath(path);
    });
}

void paintStorefront(QPainter& painter, const QRectF& box, const QColor& colour)
{
    onGrid(painter, box, colour, [&] {
        painter.drawPolygon(polygon({{4.5, 3.5}, {19.5, 3.5}, {22, 9}, {2, 9}}));
        QPainterPath body;
        body.setFillRule(Qt::OddEvenFill);
        body.addRect(QRectF(4, 10.5, 16, 10));
        body.addRect(QRectF(6, 12.5, 6, 5));
        // The door runs down to y 20.5, the lower edge of the wall, while the window beside it
        // ends at 17.5 and keeps wall beneath it.
        body.addRect(QRectF(14, 12.5, 4, 8));
        painter.drawPath(body);
    });
}

}  // namespace pemu::authicons
