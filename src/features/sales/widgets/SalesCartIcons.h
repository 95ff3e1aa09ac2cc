#pragma once

#include "core/widgets/IconGrid.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The glyphs of the products pane and the cart, on the usual 24-unit icon grid.
namespace pemu::carticons {

void paintMinus(QPainter& painter, const QRectF& box, const QColor& colour);
void paintPlus(QPainter& painter, const QRectF& box, const QColor& colour);
void paintBasket(QPainter& painter, const QRectF& box, const QColor& colour);
void paintUnits(QPainter& painter, const QRectF& box, const QColor& colour);   // stacked boxes
void paintProduct(QPainter& painter, const QRectF& box, const QColor& colour); // a parcel

}  // namespace pemu::carticons
