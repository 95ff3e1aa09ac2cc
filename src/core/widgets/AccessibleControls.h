#pragma once

class QAbstractButton;
class QComboBox;

namespace pemu {

// What a screen reader is offered for controls whose stock description misleads:
//   - a checkable button (a filter chip, a group chip, a switch, a segment) toggles as a click
//     does: the screens act on the click, and Qt's own Toggle action only flips the look;
//   - a drop-down is read by its label (its name or its buddy label) with its value as its
//     description; Qt on Linux reads it by its value alone and passes no value text on;
//   - every control's first action is what it does (Press, Toggle, Show menu), not SetFocus:
//     a screen reader's default action is the first;
//   - a tab of a row of tabs (markAsTab) is a page tab that says whether it is selected;
//   - a button that opens a menu made as its child shows that menu as its child while open
//     (markOpensMenu); Qt leaves popups out of the application's tree;
//   - a text field changes through a screen reader as by typing (AccessibleLineEdit.h);
//   - an icon inside a text field is a picture when it does nothing (a search glass, a lock),
//     and a button named by its action when it does something (show password, clear).
// Installed once for the application by the theme.
void installAccessibleControls();

// Marks `button` as the opener of the menus made as its children; before it is first shown.
void markOpensMenu(QAbstractButton* button);

// Marks `button` as a tab of a row of tabs; right after it is made, before its text or name is
// set (either makes its accessible interface). setTabSelected says which
// one is shown (and tells a screen reader when that changes).
void markAsTab(QAbstractButton* button);
void setTabSelected(QAbstractButton* button, bool selected);

// Tells a screen reader that the drop-down's description (its value) changed.
void announceValueAsDescription(QComboBox* box);

}  // namespace pemu
