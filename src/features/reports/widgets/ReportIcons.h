#pragma once

#include "core/widgets/PaintedIcons.h"

#include "core/widgets/IconGrid.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The reports screen's own glyphs on the 24-unit icon grid; the others come from the workspace
// and catalog glyph sets.
namespace pemu::reporticons {
void paintPrint(QPainter& painter, const QRectF& box, const QColor& colour);
using icons::paintRefresh;
using icons::paintCalendar;
void paintPayments(QPainter& painter, const QRectF& box, const QColor& colour);        // banknote
void paintAssignmentReturn(QPainter& painter, const QRectF& box, const QColor& colour); // clipboard, arrow back
void paintFilter(QPainter& painter, const QRectF& box, const QColor& colour);          // funnel
void paintWifiOff(QPainter& painter, const QRectF& box, const QColor& colour);
}  // namespace pemu::reporticons
