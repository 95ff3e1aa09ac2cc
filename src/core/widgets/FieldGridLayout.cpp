/*
 * Places items in equal columns, row by row, passing over empty ones such as hidden widgets.
 * arrange() does the work in two modes: measuring only, which answers heightForWidth(), or also
 * setting each item's geometry, so the height promised and the layout made come from the same
 * arithmetic. Each setter invalidates the layout so that sizes are asked for again.
 */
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
    // The layout owns its items, so they are deleted here; a widget inside an item belongs to its
    // parent widget and is left alone.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

// Uses fixed widths and heeds neither setBreakpoints() nor setColumnRule(); the layout itself goes
// by columnsFor().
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

void FieldGridLayout::setColumnRule(ColumnRule rule)
{
    m_rule = std::move(rule);
    invalidate();
}

void FieldGridLayout::setEqualRowHeights(bool equal)
{
    m_equalRows = equal;
    invalidate();
}

int FieldGridLayout::columnsFor(int width) const
{
    // A rule that returns 0 or less counts as 1: arrange() divides by the count and steps through
    // the items by it.
    if (m_rule)
        return std::max(1, m_rule(width));
    return width >= m_breakpoints.threeColumns ? 3 : width >= m_breakpoints.twoColumns ? 2 : 1;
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
    // Ownership passes to the caller along with the item.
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
    // The width is that of the widest single item plus margins, not of several columns side by
    // side; the height is the grid's at that width.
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
    const int columns = columnsFor(area.width());
    // Measuring leaves m_columns alone, since heightForWidth() may be asked about widths the grid
    // never gets.
    if (apply)
        m_columns = columns;
    const double boxWidth = std::max(0.0, (area.width() - (columns - 1) * double(b.columnGap)) / columns);
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    QList<QLayoutItem*> visible;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            visible.append(item);
    }

    int y = area.y();
    for (qsizetype start = 0; start < visible.size(); start += columns) {
        const qsizetype end = std::min<qsizetype>(start + columns, visible.size());
        struct Box {
            int left, width, height;
        };
        QList<Box> boxes;
        int rowHeight = 0;
        for (qsizetype i = start; i < end; ++i) {
            const int column = int(i - start);
            // Edges are rounded from exact positions so the boxes fill the row without drift.
            const int left = area.x() + int(std::lround(column * (boxWidth + b.columnGap)));
            // With an area 652 wide, 2 columns and a gap of 9, a box is 321.5 wide: the first
            // spans 0 to 322 and the second 331 to 652, ending exactly at the area's edge.
            const int right = area.x() + int(std::lround(column * (boxWidth + b.columnGap) + boxWidth));
            QLayoutItem* item = visible.at(i);
            const int height = item->hasHeightForWidth() ? item->heightForWidth(right - left) : item->sizeHint().height();
            boxes.append(Box{left, right - left, height});
            rowHeight = std::max(rowHeight, height);
        }
        // Geometry waits until the whole row is measured, because equal heights need the tallest
        // item first.
        if (apply) {
            for (qsizetype i = start; i < end; ++i) {
                const Box& box = boxes.at(i - start);
                const QRect logical(box.left, y, box.width, m_equalRows ? rowHeight : box.height);
                visible.at(i)->setGeometry(QStyle::visualRect(direction, area, logical));
            }
        }
        y += rowHeight;
        // The gap stands between rows only, not after the last.
        if (end < visible.size())
            y += b.rowGap;
    }
    const QMargins m = contentsMargins();
    // The top margin is already in y, so only the bottom one is added; with nothing visible the
    // result is the two margins.
    return y - rect.y() + m.bottom();
}

}  // namespace pemu
