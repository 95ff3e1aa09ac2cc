#pragma once

#include <QUrl>

class PemuStrings;
class QWidget;

namespace pemu {

// The full web system's home page: the retail server's address followed by "/home".
QUrl fullWebSystemAddress();

// Opens the full web system in the system browser. When the browser cannot be started and the
// bar is still shown, a snack bar says so; nothing else happens.
void openFullWebSystem(QWidget* bar, const PemuStrings& strings);

}  // namespace pemu
