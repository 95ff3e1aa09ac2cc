#pragma once

class QWidget;

namespace pemu {

// A screen reader reads a control by its accessible name. Qt names a button by its text and a
// field by the label that is its buddy; an icon-only button or a field with only a hint would
// have no name. These give such controls the text the user sees for them instead: a button its
// tooltip, a field its hint (or tooltip). A name the code set itself is never replaced; a name
// given here follows the texts when they change with the language.

// Names `widget` if it is such a control; renames it when its texts changed.
void syncAccessibleName(QWidget* widget);

// The same for `root` and every widget in it (after a change of language).
void syncAccessibleNames(QWidget* root);

}  // namespace pemu
