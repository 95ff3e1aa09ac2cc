#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The glyphs only the settings screen draws, on the 24-unit icon grid.
namespace pemu::settingsicons {

void paintCurrencyExchange(QPainter& painter, const QRectF& box, const QColor& colour);  // two arrows round a coin
void paintSave(QPainter& painter, const QRectF& box, const QColor& colour);  // floppy disk

}  // namespace pemu::settingsicons
