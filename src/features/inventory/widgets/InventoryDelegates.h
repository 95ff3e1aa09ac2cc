#pragma once

#include <QStyledItemDelegate>

namespace pemu::inventory {

// Table cells that carry a badge colour (status, a stagnant product's sales activity) are drawn
// as a small rounded badge; the others as usual.
class InventoryBadgeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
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
