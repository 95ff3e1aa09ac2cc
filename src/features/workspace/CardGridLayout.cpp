/*
 * Sets up the shared grid for the dashboard's cards and reports a size hint whose height matches
 * its nominal width of 600.
 */
#include "features/workspace/CardGridLayout.h"

namespace pemu::workspace {

CardGridLayout::CardGridLayout(ColumnRule columns, QWidget* parent) : FieldGridLayout(parent)
{
    setColumnRule(std::move(columns));
    setBreakpoints(Breakpoints{650, 1000, 12, 12});
    setEqualRowHeights(true);
}

QSize CardGridLayout::sizeHint() const
{
    return QSize(600, heightForWidth(600));
}

QSize CardGridLayout::minimumSize() const
{
    return QSize(0, 0);
}

}  // namespace pemu::workspace
