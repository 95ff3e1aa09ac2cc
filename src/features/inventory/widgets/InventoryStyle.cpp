/*
 * Chooses the colours and words that tell how a product stands, and measures and paints the
 * rounded badges that carry them. A caller takes the width and height from badgeSize(), places a
 * box of that size and hands it to paintBadge(); text and tint come from one colour.
 */
#include "features/inventory/widgets/InventoryStyle.h"

#include "core/localization/PemuStrings.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace pemu::inventory::style {

namespace {

constexpr int kBadgePaddingX = 8;
constexpr int kBadgeHeight = 20;

}  // namespace

QColor tint(QColor colour)
{
    colour.setAlphaF(0.10f);
    return colour;
}

QColor quantityColour(const Json& product)
{
    if (isOutOfStock(product))
        return red();
    if (isLowStock(product))
        return amber();
    return dark();
}

QString statusWord(StockStatus status, PemuLanguage language)
{
    const PemuStrings strings(language);
    switch (status) {
    case StockStatus::expired:
        return strings.inventoryStatusExpired();
    case StockStatus::out:
        return strings.inventoryStatusOut();
    case StockStatus::low:
        return strings.inventoryStatusLow();
    case StockStatus::expiring:
        return strings.inventoryStatusExpiring();
    case StockStatus::available:
        break;
    }
    return strings.inventoryStatusAvailable();
}

QColor statusColour(StockStatus status)
{
    switch (status) {
    case StockStatus::expired:
    case StockStatus::out:
        return red();
    case StockStatus::low:
    case StockStatus::expiring:
        return amber();
    case StockStatus::available:
        break;
    }
    return green();
}

QSize badgeSize(const QPainter& painter, const QString& text)
{
    return badgeSize(painter.fontMetrics(), text);
}

// Text 40 pixels wide gives a badge of 56 by 20: 8 pixels of padding on either side, at a height
// that does not follow the font.
QSize badgeSize(const QFontMetrics& metrics, const QString& text)
{
    return QSize(metrics.horizontalAdvance(text) + 2 * kBadgePaddingX, kBadgeHeight);
}

QRect paintBadge(QPainter& painter, const QRect& box, const QString& text, const QColor& colour)
{
    // The painter belongs to the caller, who gets pen, brush and hints back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint(colour));
    // A radius of half the height rounds the ends fully.
    painter.drawRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
    return box;
}

}  // namespace pemu::inventory::style
