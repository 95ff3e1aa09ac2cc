#pragma once

class QWidget;

namespace pemu {

// Tab visits the controls inside `root` in the order its layouts place them: along each box from
// its start, row by row in a grid. That is the reading order in either interface direction, as
// the layouts mirror for right to left. Controls made later (a cart's lines, a composer's rows)
// would otherwise come after everything made before them; call it again after adding some.
// The first control inside `root` keeps its place in the window's Tab chain and the others
// follow it, so that one must not be new.
void orderTabsByLayout(QWidget* root);

// The control inside `root` that Tab reaches first (shown, enabled, taking Tab); null if none.
QWidget* firstTabStop(QWidget* root);

}  // namespace pemu
