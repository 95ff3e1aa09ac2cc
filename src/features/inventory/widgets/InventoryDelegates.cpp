/*
 * Draws inventory rows in two forms, as table cells and as cards, from texts and colours that
 * InventoryRowsModel has already prepared. In the table, a valid badge colour selects the badge
 * and its absence selects plain text. Sizes and painting depend on each other: the size hints
 * reserve the room that the paint methods fill with fixed offsets, so a font, margin or offset
 * changed in one must be changed in the other. Horizontal places on cards and badges go through
 * along(), which mirrors them for right-to-left rows.
 */
#include "features/inventory/widgets/InventoryDelegates.h"

#include "core/widgets/BidiText.h"
#include "core/localization/PemuStrings.h"
#include "core/util/NumberText.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/CatalogValues.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/inventory/InventoryRules.h"
#include "features/inventory/widgets/InventoryRowsModel.h"
#include "features/inventory/widgets/InventoryStyle.h"

#include <QApplication>
#include <QPainter>

namespace pemu::inventory {

namespace {

// Less the card's 4 pixel inset and 10 pixel padding at top and bottom, this leaves 76 - 8 - 20 =
// 48 pixels of content, which is exactly where the badges begin when there are any.
constexpr int kCardHeight = 76;
// Added to the height for a card with badges, making 102 pixels in all.
constexpr int kBadgeRow = 26;
constexpr int kBadgeMargin = 4;  // between a table badge and its cell's edges

// A rectangle of `width` at `from` along the line, mirrored in a right-to-left row.
QRect along(const QRect& row, int from, int width, int top, int height, bool rtl)
{
    // QRect::right() is the last pixel inside, hence the + 1. In a row from 0 to 199, a box 40
    // wide at 52 starts at 52 from left to right, and at 200 - 52 - 40 = 108 when mirrored, so it
    // ends 52 pixels before the right edge.
    const int left = rtl ? row.right() + 1 - from - width : row.left() + from;
    return QRect(left, top, width, height);
}

}  // namespace

QString InventoryBadgeDelegate::shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Works on a copy, as initStyleOption fills in the text, font and other details of this index
    // and the caller's option is const.
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QStyle* drawing = item.widget != nullptr ? item.widget->style() : QApplication::style();
    // The style draws the text inside its rectangle less a margin on each side.
    const int margin = drawing->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, item.widget) + 1;
    const QRect text = drawing->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    // A very narrow column could make the difference negative, so the width stops at 0.
    return bidi::elided(item.fontMetrics, item.text, std::max(0, text.width() - 2 * margin));
}

QSize InventoryBadgeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.data(InventoryRowsModel::badgeColourRole).isValid()) {
        // Must be the font paint() uses for the badge, or the measured width would not fit the
        // drawn word.
        const QFontMetrics metrics(palette::font(option.font, 12, QFont::DemiBold));
        // The margins added here are the ones paint() takes off again: a badge of 60 asks for 68,
        // and 68 - 8 leaves the 60 it needs to show whole.
        size.setWidth(style::badgeSize(metrics, index.data(Qt::DisplayRole).toString()).width() + 2 * kBadgeMargin);
    }
    return size;
}

void InventoryBadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant colour = index.data(InventoryRowsModel::badgeColourRole);
    if (!colour.isValid()) {
        // Cut here rather than by the style: the style's ellipsis follows the line's direction
        // and lands at the start of a Latin name in a right-to-left table.
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        // Has to follow initStyleOption, which would otherwise put the full text back.
        item.text = shownText(option, index);
        // The text is already cut to fit; a second cut by the style could add an ellipsis of its
        // own.
        item.textElideMode = Qt::ElideNone;
        const QStyle* drawing = item.widget != nullptr ? item.widget->style() : QApplication::style();
        drawing->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        return;
    }
    QStyleOptionViewItem base(option);
    initStyleOption(&base, index);
    // With no text, the style draws just the cell's own look, such as the selection, and the badge
    // goes on top of it.
    base.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    const QString text = index.data(Qt::DisplayRole).toString();
    // The view uses one painter for many cells, so the font set here must not leak into the next.
    painter->save();
    painter->setFont(palette::font(option.font, 12, QFont::DemiBold));
    // Measured with the painter's current font, so the font has to be set first.
    const QSize size = style::badgeSize(*painter, text);
    const int room = option.rect.width() - 2 * kBadgeMargin;
    const int width = std::min(size.width(), room);
    // Shortened only when the column is too narrow for the whole word.
    const QString shown = size.width() <= room ? text : bidi::elided(painter->fontMetrics(), text, room - 16);
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect box = along(option.rect, kBadgeMargin, width, option.rect.center().y() - size.height() / 2, size.height(), rtl);
    style::paintBadge(*painter, box, shown, colour.value<QColor>());
    painter->restore();
}

QSize InventoryCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast gives null for any other model, a proxy included. The card then gets the height
    // without badges, and paint() draws nothing.
    const auto* model = qobject_cast<const InventoryRowsModel*>(index.model());
    const bool badges = model != nullptr && !model->view(index.row()).badges.isEmpty();
    return QSize(option.rect.width(), kCardHeight + (badges ? kBadgeRow : 0));
}

void InventoryCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const InventoryRowsModel*>(index.model());
    if (model == nullptr)
        return;
    const InventoryRowsModel::RowView& row = model->view(index.row());
    const PemuStrings strings(model->language());
    const bool rtl = option.direction == Qt::RightToLeft;
    // The inset of 4 above and below leaves at least 8 pixels between neighbouring cards.
    const QRect card = option.rect.adjusted(2, 4, -2, -4);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(palette::outline(), 1));
    painter->setBrush(option.state & QStyle::State_MouseOver ? QColor(0xF5, 0xF8, 0xFC) : QColor(Qt::white));
    // The half pixel puts the centre of the 1 pixel pen in the middle of a pixel; on the edge,
    // antialiasing would smear the outline over two.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (option.state & QStyle::State_HasFocus)
        palette::paintFocusRing(*painter, [&] { QPainterPath path; path.addRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12); return path; }());

    const QRect inner = card.adjusted(12, 10, -12, -10);
    // The icon in its tinted square.
    const QRect icon = along(inner, 0, 40, inner.top(), 40, rtl);
    painter->setPen(Qt::NoPen);
    painter->setBrush(style::tint(style::blue()));
    painter->drawRoundedRect(icon, 10, 10);
    catalogicons::paintMedication(*painter, QRectF(icon).adjusted(9, 9, -9, -9), style::blue());

    // The quantity, "in stock" and the chevron at the end.
    const QString& quantity = row.texts[InventoryRowsModel::stockColumn];
    const QFont quantityFont = palette::font(option.font, 17, QFont::Bold);
    const QFont smallFont = palette::font(option.font, 11, QFont::Normal);
    // The wider of the number and its caption decides, so both can be centred in one column.
    const int endWidth = std::max(QFontMetrics(quantityFont).horizontalAdvance(quantity),
                                  QFontMetrics(smallFont).horizontalAdvance(strings.inventoryInStock())) + 4;
    const QRect chevron = along(inner, inner.width() - 18, 18, inner.top() + 11, 18, rtl);
    (rtl ? catalogicons::paintChevronLeft : catalogicons::paintChevronRight)(*painter, chevron, style::grey());
    // The 26 is the chevron's 18 and a gap of 8.
    const QRect end = along(inner, inner.width() - 26 - endWidth, endWidth, inner.top(), 40, rtl);
    painter->setFont(quantityFont);
    painter->setPen(row.quantityColour);
    // Number and caption share the 40 pixel height: the number sits at the bottom of the upper 24,
    // the caption at the top of the lower 16.
    painter->drawText(end.adjusted(0, 0, 0, -16), Qt::AlignHCenter | Qt::AlignBottom, quantity);
    painter->setFont(smallFont);
    painter->setPen(style::grey());
    painter->drawText(end.adjusted(0, 24, 0, 0), Qt::AlignHCenter | Qt::AlignTop, strings.inventoryInStock());

    // Name, then code and unit.
    const int textFrom = 52;
    // The 30 is the 26 kept at the end and a gap of 4. With 332 inside and an end column of 60
    // this gives 190, so the text stops at 242 and the quantity starts at 246. The minimum of 10
    // keeps the width positive on a very narrow card.
    const int textWidth = std::max(10, inner.width() - textFrom - 30 - endWidth);
    const Qt::Alignment textAlign = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const QString& name = row.texts[InventoryRowsModel::productColumn];
    QString detail = row.texts[InventoryRowsModel::codeColumn];
    // Added together with its separator, so that a product without a unit shows no loose dot.
    if (!row.unit.isEmpty())
        detail += QStringLiteral("  ·  ") + row.unit;
    // Set before the text is cut, because the cut is measured with the painter's current font; the
    // detail line below does the same.
    painter->setFont(palette::font(option.font, 14, QFont::DemiBold));
    painter->setPen(style::dark());
    painter->drawText(along(inner, textFrom, textWidth, inner.top(), 20, rtl), textAlign,
                      bidi::elided(painter->fontMetrics(), name, textWidth));
    painter->setFont(palette::font(option.font, 12, QFont::Normal));
    painter->setPen(style::grey());
    painter->drawText(along(inner, textFrom, textWidth, inner.top() + 22, 18, rtl), textAlign,
                      bidi::elided(painter->fontMetrics(), detail, textWidth));

    // The badges under the text.
    painter->setFont(palette::font(option.font, 11, QFont::DemiBold));
    // A distance from the start edge, not an x position, so the badges run the right way in both
    // directions. After a first badge of 50, the next starts at 52 + 50 + 6 = 108.
    int from = textFrom;
    for (const InventoryRowsModel::Badge& badge : row.badges) {
        const QSize size = style::badgeSize(*painter, badge.text);
        style::paintBadge(*painter, along(inner, from, size.width(), inner.top() + 48, size.height(), rtl), badge.text, badge.colour);
        from += size.width() + 6;
    }
    painter->restore();
}

}  // namespace pemu::inventory
