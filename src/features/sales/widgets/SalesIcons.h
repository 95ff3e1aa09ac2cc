#pragma once

#include "core/widgets/IconGrid.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The sales screen's own glyph, on the usual 24-unit icon grid; the others come from the
// workspace, catalog and sign-in glyph sets.
namespace pemu::salesicons {

void paintReceipt(QPainter& painter, const QRectF& box, const QColor& colour);  // long receipt
void paintReturn(QPainter& painter, const QRectF& box, const QColor& colour);  // arrow turning back

}  // namespace pemu::salesicons
