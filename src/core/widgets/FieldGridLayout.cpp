#include "core/widgets/FieldGridLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pemu {

FieldGridLayout::FieldGridLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

FieldGridLayout::~FieldGridLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

int FieldGridLayout::columnsForWidth(int width)
{
    if (width >= 1000)
        return 3;
    if (width >= 650)
        return 2;
    return 1;
}

void FieldGridLayout::setBreakpoints(Breakpoints breakpoints)
{
    m_breakpoints = breakpoints;
    invalidate();
}

void FieldGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* FieldGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FieldGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FieldGridLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FieldGridLayout::sizeHint() const
{
    int width = 0;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            width = std::max(width, item->sizeHint().width());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), heightForWidth(width + m.left() + m.right()));
}

QSize FieldGridLayout::minimumSize() const
{
    int width = 0;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            width = std::max(width, item->minimumSize().width());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), m.top() + m.bottom());
}

void FieldGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FieldGridLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Breakpoints& b = m_breakpoints;
    const int columns = area.width() >= b.threeColumns ? 3 : area.width() >= b.twoColumns ? 2 : 1;
    if (apply)
        m_columns = columns;
    const double boxWidth = std::max(0.0, (area.width() - (columns - 1) * double(b.columnGap)) / columns);
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;

    int y = area.y();
    int rowHeight = 0;
    int column = 0;
    bool any = false;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        if (column == columns) {
            y += rowHeight + b.rowGap;
            rowHeight = 0;
            column = 0;
        }
        // Edges are rounded from exact positions so the boxes fill the row without drift.
        const int left = area.x() + int(std::lround(column * (boxWidth + b.columnGap)));
        const int right = area.x() + int(std::lround(column * (boxWidth + b.columnGap) + boxWidth));
        const int width = right - left;
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        if (apply) {
            const QRect logical(left, y, width, height);
            item->setGeometry(QStyle::visualRect(direction, area, logical));
        }
        rowHeight = std::max(rowHeight, height);
        ++column;
        any = true;
    }
    const QMargins m = contentsMargins();
    return (any ? y + rowHeight : area.y()) - rect.y() + m.bottom();
}

}  // namespace pemu
