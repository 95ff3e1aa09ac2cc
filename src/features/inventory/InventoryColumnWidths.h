#pragma once

#include <vector>

namespace pemu::inventory {

// No cell widens its column past this: a longer text (a code of hundreds of characters) is cut
// with an ellipsis instead of pushing every other column out of view.
inline constexpr int kWidestColumn = 240;

// The width a column wants: its heading whole, and its widest cell whole up to `widest`.
int wantedColumnWidth(int heading, int widestCell, int widest = kWidestColumn);

// The widths of the inventory table's columns in `available` pixels. Each column wants the width
// of wantedColumnWidth (`wanted`) and may be narrowed down to `least` (its texts then end in an
// ellipsis).
// - When every wanted width fits, each column has it, and the room left goes to `spareColumn`.
// - Otherwise the columns that may be narrowed give up their slack, in proportion to it, until the
//   columns fit; never below their least width.
// - When even the least widths do not fit, every column has its least width and the table is
//   wider than its space: it scrolls sideways.
std::vector<int> fitColumnWidths(const std::vector<int>& wanted, const std::vector<int>& least, int available,
                                 int spareColumn);

}  // namespace pemu::inventory
