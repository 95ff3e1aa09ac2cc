/*
 * Places items in rows with one routine, arrange(), which serves two callers: heightForWidth()
 * measures with it without moving anything, and setGeometry() applies the same positions. The two
 * therefore agree on where rows break. Changes to items or spacing invalidate the layout so that
 * Qt asks again.
 */
#include "core/widgets/FlowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace pemu {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and QLayout does not delete them itself. A plain widget's item goes
// here, not the widget.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::setHorizontalSpacing(int spacing)
{
    m_hSpacing = spacing;
    invalidate();
}

void FlowLayout::setVerticalSpacing(int spacing)
{
    m_vSpacing = spacing;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything; the real height comes from heightForWidth.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // Spacing counts between shown items only: widths 40 and 30 with spacing 8 give 78.
        const QSize hint = item->sizeHint();
        width += hint.width() + (shown++ > 0 ? m_hSpacing : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // At worst each item gets its own row, so the widest minimum is enough.
    QSize size;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    bool rowEmpty = true;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint();
        // An item wider than the area is narrowed to it, and its height is then asked for at that
        // narrowed width.
        size.setWidth(std::min(size.width(), std::max(area.width(), 0)));
        if (item->hasHeightForWidth())
            size.setHeight(item->heightForWidth(size.width()));
        // With width 100, spacing 8 and items 40, 40 and 30 wide, the second ends at 88 and fits;
        // the third would end at 126 and wraps. rowEmpty prevents a blank first row when margins
        // exceed the width and the area is negative.
        if (!rowEmpty && x + size.width() > area.x() + area.width()) {
            x = area.x();
            y += rowHeight + m_vSpacing;
            rowHeight = 0;
            rowEmpty = true;
        }
        if (apply) {
            // Positions are computed left to right and mirrored within the area for right-to-left:
            // x 0, width 40 in an area of 100 lands at 60.
            const QRect logical(QPoint(x, y), size);
            item->setGeometry(QStyle::visualRect(direction, area, logical));
        }
        x += size.width() + m_hSpacing;
        rowHeight = std::max(rowHeight, size.height());
        rowEmpty = false;
    }
    const QMargins m = contentsMargins();
    return y + rowHeight - rect.y() + m.bottom();
}

}  // namespace pemu
