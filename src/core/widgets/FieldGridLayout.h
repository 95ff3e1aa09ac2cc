#pragma once

#include <QLayout>
#include <QList>

namespace pemu {

// The filter panel's field grid: 1, 2 or 3 equal columns chosen from the grid's own width, fields
// in the caller's order from the start edge, each as high as it wants to be.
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
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    Breakpoints m_breakpoints;
    mutable int m_columns = 1;
};

}  // namespace pemu
