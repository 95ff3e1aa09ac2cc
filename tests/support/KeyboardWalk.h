#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAccessibleInterface;

namespace pemu::test {

// Presses and releases `key` on the window of `widget` as the window system delivers it
// (spontaneous, through the window, to whatever has the focus).
void pressOnWindow(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Tab (or Shift+Tab) from the present focus until it comes back to where it began, at most
// `limit` presses. The first entry is where it began, then the focus after each press (null: none).
QList<QPointer<QWidget>> tabWalk(QWidget* window, bool backwards = false, int limit = 300);

// What is wrong with a walk through `root`: the focus lost or never back where it began, a stop on
// a hidden or covered control, a control met twice, and a control the user sees and could type
// into or press that Tab never reached.
QStringList walkFaults(const QList<QPointer<QWidget>>& walk, QWidget* root);

// True when the user sees `widget` where it is: shown, not scrolled away, not under another page.
bool seenByUser(QWidget* widget);

// How a screen reader reads the control: its name, else its class.
QString spoken(QWidget* widget);

// The shown node under `root` whose name is `name` and that offers `action` (e.g. Press,
// Toggle); null when none does.
QAccessibleInterface* accessibleWith(QWidget* root, const QString& name, const QString& action);

// The names of the walk, in order (for messages and order checks).
QStringList spokenWalk(const QList<QPointer<QWidget>>& walk);

}  // namespace pemu::test
