#pragma once

#include <QStyledItemDelegate>

namespace pemu::inventory {

// Table cells that carry a badge colour (status, a stagnant product's sales activity) are drawn
// as a small rounded badge; the others as text that, cut to its cell, ends in an ellipsis where
// the text itself ends (a Latin name in a right-to-left table keeps it on its right).
class InventoryBadgeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A badge cell is as wide as its badge and its margins.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The text a cell shows in `option`'s rectangle: whole, or cut with an ellipsis at its end.
    QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

// A product as a card on a compact window: icon, name, code and unit, badges, and the quantity.
class InventoryCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace pemu::inventory
