#pragma once

#include "features/catalog/CatalogSnapshot.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <utility>
#include <vector>

namespace pemu {

// What one product card shows.
struct ProductCard {
    SharedProduct product;
    QString name;
    QString detail;  // "<price> <currency> • <Available>: <stock>"
    bool enabled = false;  // stock above 0
};

// The products the grid shows (at most 150), with their card texts.
class SalesProductModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DetailRole = Qt::UserRole + 1, EnabledRole };

    using QAbstractListModel::QAbstractListModel;

    void setCards(std::vector<ProductCard> cards);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const ProductCard& cardAt(int row) const { return m_cards[std::size_t(row)]; }

private:
    std::vector<ProductCard> m_cards;
};

// Paints a product card in its grid cell: the icon square, the name, the grey detail line and
// the unit button at the end. Start and end follow the view's direction.
class SalesProductDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setCompact(bool compact) { m_compact = compact; }
    void setUnitTooltip(const QString& text) { m_unitTooltip = text; }
    void setGaps(int columnGap, int rowGap);

    // The card inside its grid cell, and the unit button inside the card.
    QRect cardRect(const QRect& cell, Qt::LayoutDirection direction) const;
    QRect unitButtonRect(const QRect& card, Qt::LayoutDirection direction) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    struct FrameLook {
        QSize size;
        qreal pixelRatio = 1;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool compact = false, enabled = false, hovered = false, focused = false;
        bool operator==(const FrameLook&) const = default;
    };
    static int iconSideFor(bool compact) { return compact ? 38 : 42; }
    // The card with its icon and unit button, without the texts.
    void paintFrame(QPainter& painter, const QRect& card, Qt::LayoutDirection direction, bool enabled, bool hovered,
                    bool focused) const;
    const QPixmap& framePixmap(const QSize& card, qreal pixelRatio, Qt::LayoutDirection direction, bool enabled,
                               bool hovered, bool focused) const;

    bool m_compact = false;
    int m_columnGap = 10;
    int m_rowGap = 10;
    QString m_unitTooltip;
    mutable std::vector<std::pair<FrameLook, QPixmap>> m_frames;
};

// The product grid: 3 columns from 850 logical pixels of its own width, 2 from 550, else 1;
// cards of one size, so it lays out as fast with 150 cards as with 3. A click on a card (or
// Enter on the current one) chooses its product; a click on the unit button asks for a unit.
class SalesProductGrid : public QListView {
    Q_OBJECT
public:
    explicit SalesProductGrid(QWidget* parent = nullptr);

    void setCompact(bool compact);
    int columns() const { return m_columns; }
    SalesProductDelegate* cardDelegate() const { return m_delegate; }
    SalesProductModel* cards() const { return m_model; }
    // Lays the cards out again for the present width (after a change of cards or width).
    void relayout();

Q_SIGNALS:
    void productChosen(int row, bool chooseUnit);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SalesProductModel* m_model = nullptr;
    SalesProductDelegate* m_delegate = nullptr;
    bool m_compact = false;
    int m_columns = 1;
};

}  // namespace pemu
