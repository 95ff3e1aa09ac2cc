#pragma once

class QAccessibleInterface;
class QLineEdit;

namespace pemu {

// What a screen reader is offered for a text field: its text to read, and to change as typing
// does. Qt sets the text as a program would, so the screens, which act on what the user types
// (textEdited), never heard of it; here an edit goes through the field's own editing, with its
// validator and length limit, and is heard as typed. A read-only or disabled field takes none.
QAccessibleInterface* makeAccessibleLineEdit(QLineEdit* edit);

}  // namespace pemu
