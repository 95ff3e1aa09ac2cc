#pragma once

class QWidget;

namespace pemu {

// What a second copy of the program shows instead of the application: the notice that the
// program is already open for this user, in the three languages (the language is not chosen
// yet), and a Close button that closes the window.
QWidget* makeAlreadyRunningNotice(QWidget* window);

}  // namespace pemu
