#pragma once

#include "core/widgets/PaintedIcons.h"

#include "core/auth/AuthIcons.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The workspace's glyphs, on the usual 24-unit icon grid scaled to the box. The shared ones
// (person, language, storefront, building, sync, arrows) come from pemu::authicons.
namespace pemu::workspaceicons {

using Painter = authicons::Painter;

void paintDashboard(QPainter& painter, const QRectF& box, const QColor& colour);
void paintPointOfSale(QPainter& painter, const QRectF& box, const QColor& colour);
void paintShoppingBag(QPainter& painter, const QRectF& box, const QColor& colour);
void paintMedication(QPainter& painter, const QRectF& box, const QColor& colour);
void paintStorageBox(QPainter& painter, const QRectF& box, const QColor& colour);
void paintAnalytics(QPainter& painter, const QRectF& box, const QColor& colour);
void paintSettings(QPainter& painter, const QRectF& box, const QColor& colour);      // gear
void paintGrid(QPainter& painter, const QRectF& box, const QColor& colour);          // "More"
void paintOpenInNew(QPainter& painter, const QRectF& box, const QColor& colour);
void paintLogout(QPainter& painter, const QRectF& box, const QColor& colour);        // points right
void paintLogoutMirrored(QPainter& painter, const QRectF& box, const QColor& colour);
inline constexpr icons::Painter paintChevronForward = icons::paintChevronRight;  // points right
inline constexpr icons::Painter paintChevronBack = icons::paintChevronLeft;       // points left
void paintRadioChecked(QPainter& painter, const QRectF& box, const QColor& colour);
void paintInfo(QPainter& painter, const QRectF& box, const QColor& colour);
void paintPharmacy(QPainter& painter, const QRectF& box, const QColor& colour);      // cross on a shop
void paintShopFront(QPainter& painter, const QRectF& box, const QColor& colour);
using icons::paintExpandMore;

// The glyph for the reading direction: `ltr` in left-to-right layouts, `rtl` otherwise.
inline Painter directional(Qt::LayoutDirection direction, Painter ltr, Painter rtl)
{
    return direction == Qt::RightToLeft ? rtl : ltr;
}

}  // namespace pemu::workspaceicons
