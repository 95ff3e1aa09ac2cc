#pragma once

#include <QLayout>
#include <QList>

#include <functional>

namespace pemu {

// A grid of equal columns whose count comes from the grid's own width, items in the caller's
// order from the start edge, wrapping into rows. The filter panel's fields take 1, 2 or 3 columns
// and each is as high as it wants to be; the dashboard's cards follow a rule of their own and
// every card takes its row's height.
class FieldGridLayout : public QLayout {
public:
    static constexpr int kGap = 9;

    explicit FieldGridLayout(QWidget* parent = nullptr);
    ~FieldGridLayout() override;

    // Below 650: 1; from 650 below 1000: 2; from 1000: 3.
    static int columnsForWidth(int width);

    // Another screen's grid: the widths from which 2 and 3 columns stand, and the gaps.
    struct Breakpoints {
        int twoColumns = 650;
        int threeColumns = 1000;
        int columnGap = kGap;
        int rowGap = kGap;
    };
    void setBreakpoints(Breakpoints breakpoints);
    // A rule of its own for the column count (at least 1) in place of the breakpoints' one.
    using ColumnRule = std::function<int(double availableWidth)>;
    void setColumnRule(ColumnRule rule);
    // Every item as high as the tallest of its row, rather than as high as it wants to be.
    void setEqualRowHeights(bool equal);
    // Column count of the last arrangement.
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
    int columnsFor(int width) const;
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    Breakpoints m_breakpoints;
    ColumnRule m_rule;
    bool m_equalRows = false;
    mutable int m_columns = 1;
};

}  // namespace pemu
