#pragma once

#include <QLayout>
#include <QList>

#include <functional>

namespace pemu::workspace {

// The dashboard's card rows: the column count comes from the width the grid is given, every
// card is (width − 12 × (columns − 1)) / columns wide, and cards flow from the start edge with
// 12 between cards and between rows. A row is as high as its tallest card.
class CardGridLayout : public QLayout {
public:
    using ColumnRule = std::function<int(double availableWidth)>;

    explicit CardGridLayout(ColumnRule columns, QWidget* parent = nullptr);
    ~CardGridLayout() override;

    // Column count at the last arrangement.
    int columnCount() const { return m_columns; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    ColumnRule m_rule;
    QList<QLayoutItem*> m_items;
    mutable int m_columns = 1;
};

}  // namespace pemu::workspace
