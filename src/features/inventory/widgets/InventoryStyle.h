#pragma once

#include "features/inventory/InventoryRules.h"

#include <QColor>
#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;

// The inventory's colours with a meaning, and its small rounded badges.
namespace pemu::inventory::style {

inline QColor red() { return QColor(0xB3, 0x48, 0x51); }     // out of stock, expired
inline QColor amber() { return QColor(0xB8, 0x79, 0x1E); }   // low, expiring, stagnant
inline QColor green() { return QColor(0x19, 0x83, 0x6D); }   // available
inline QColor blue() { return QColor(0x00, 0x4A, 0xAD); }    // accent
inline QColor dark() { return QColor(0x14, 0x28, 0x3F); }    // titles, quantities above the threshold
inline QColor grey() { return QColor(0x6B, 0x76, 0x85); }

// The colour at 10 % opacity, behind a badge or an icon.
QColor tint(QColor colour);

// Red at most 0, amber while low, dark otherwise.
QColor quantityColour(const Json& product);

// The status badge's word and colour.
QString statusWord(StockStatus status, PemuLanguage language);
QColor statusColour(StockStatus status);

// A badge's size for the text in the painter's font; painted from `topLeft`.
QSize badgeSize(const QPainter& painter, const QString& text);
QSize badgeSize(const QFontMetrics& metrics, const QString& text);
// Paints a badge at `box` (its width from badgeSize); returns the box painted.
QRect paintBadge(QPainter& painter, const QRect& box, const QString& text, const QColor& colour);

}  // namespace pemu::inventory::style
