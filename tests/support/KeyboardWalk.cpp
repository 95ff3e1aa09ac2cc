/*
 * Walks a window by real Tab presses and judges the route taken. tabWalk() records where the focus
 * went and keeps, in the file-wide g_unseen, the stops that were not visible on arrival.
 * walkFaults() combines the walk with that list, so it must run before another tabWalk() clears
 * it.
 */
#include "support/KeyboardWalk.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWindow>

#include <functional>

namespace pemu::test {

void pressOnWindow(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The handle exists once the native window has been created, so the widget's window has to be
    // shown first.
    QWindow* window = widget->window()->windowHandle();
    QTest::keyClick(window, key, modifiers);
    // Lets posted events, such as those that follow a focus change, run before the caller looks at
    // the result.
    QCoreApplication::processEvents();
}

namespace {

// The stops the user could not see when the focus came to them (a page scrolls as Tab goes on).
QList<QPointer<QWidget>> g_unseen;

}  // namespace

QList<QPointer<QWidget>> tabWalk(QWidget* window, bool backwards, int limit)
{
    QList<QPointer<QWidget>> walk;
    g_unseen.clear();
    QWidget* start = QApplication::focusWidget();
    if (start != nullptr)
        walk.append(start);
    for (int press = 0; press < limit; ++press) {
        pressOnWindow(window, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* now = QApplication::focusWidget();
        walk.append(now);
        // Checked at once, since later presses may scroll this stop out of view again.
        if (now != nullptr && !seenByUser(now))
            g_unseen.append(now);
        // The null or repeated stop is already in the walk, so walkFaults() can tell a lost focus
        // from a completed round.
        if (now == nullptr || now == start)
            break;
        // Without a focus at the beginning, the first stop reached becomes the start. Controls A,
        // B and C then give A > B > C > A, the same walk as when A had the focus, for one more
        // press.
        if (start == nullptr)
            start = now;
    }
    return walk;
}

QString spoken(QWidget* widget)
{
    if (widget == nullptr)
        return QStringLiteral("(no focus)");
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    const QString name = node != nullptr ? node->text(QAccessible::Name) : QString();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

QStringList spokenWalk(const QList<QPointer<QWidget>>& walk)
{
    QStringList names;
    for (const QPointer<QWidget>& widget : walk)
        names.append(spoken(widget));
    return names;
}

bool seenByUser(QWidget* widget)
{
    if (widget == nullptr || !widget->isVisible())
        return false;
    // The test point comes from the part that shows, not the whole widget: a control 100 pixels
    // high with rows 0 to 19 in view is tested at row 9.
    const QRect seen = widget->visibleRegion().boundingRect();
    if (seen.isEmpty())
        return false;
    QWidget* window = widget->window();
    const QPoint centre = widget->mapTo(window, seen.center());
    if (!window->rect().contains(centre))
        return false;
    // Whatever a click at its middle would reach: itself, a part of it, or a page over it.
    QWidget* hit = window->childAt(centre);
    return hit == widget || (hit != nullptr && widget->isAncestorOf(hit));
}

namespace {

// A control the user can reach by Tab: takes the focus itself, is shown and enabled, and is not
// the inner part of a drop-down or spin box.
bool tabStop(QWidget* widget)
{
    if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() != nullptr || !widget->isEnabled())
        return false;
    QWidget* parent = widget->parentWidget();
    if (qobject_cast<QComboBox*>(parent) != nullptr || qobject_cast<QAbstractSpinBox*>(parent) != nullptr)
        return false;
    return seenByUser(widget);
}

}  // namespace

QStringList walkFaults(const QList<QPointer<QWidget>>& walk, QWidget* root)
{
    QStringList faults;
    const QStringList names = spokenWalk(walk);
    const QString path = names.join(QStringLiteral(" > "));
    if (walk.isEmpty() || walk.last() == nullptr)
        faults.append(QStringLiteral("the focus was lost: ") + path);
    QList<QWidget*> met;
    for (int i = 0; i < walk.size(); ++i) {
        QWidget* widget = walk.at(i);
        // A control deleted since its visit reads as null here, because the walk holds guarded
        // pointers.
        if (widget == nullptr)
            continue;
        // In A > B > C > A the last A is the return and no fault. If the walk stops at its limit
        // on some other control, the check after this loop reports it.
        const bool back = i == walk.size() - 1;  // the first stop again, where the walk ends
        if (!back && met.contains(widget))
            faults.append(QStringLiteral("met twice: ") + spoken(widget));
        met.append(widget);
        if (g_unseen.contains(widget))
            faults.append(QStringLiteral("hidden or covered: ") + spoken(widget));
        if (!root->isAncestorOf(widget) && widget != root)
            faults.append(QStringLiteral("outside the page: ") + spoken(widget));
    }
    // A final null was reported above as lost focus, and a walk of one entry has nothing to return
    // from.
    if (walk.size() > 1 && walk.last() != nullptr && walk.last() != walk.first())
        faults.append(QStringLiteral("never came back to the start: ") + path);
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // Visibility is judged now, after the walk, so a control scrolled out of view at this
        // moment is not reported as unreached.
        if (tabStop(widget) && !met.contains(widget))
            faults.append(QStringLiteral("never reached: ") + spoken(widget));
    }
    // The route is added just when something else is wrong, so an empty list means the walk
    // passed.
    if (!faults.isEmpty())
        faults.append(QStringLiteral("walk: ") + path);
    return faults;
}

QAccessibleInterface* accessibleWith(QWidget* root, const QString& name, const QString& action)
{
    QAccessibleInterface* found = nullptr;
    // Searches depth first and stops at the first match. An invisible node ends its branch, so
    // nothing below it can be found. It is a std::function because the lambda has to call itself.
    std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* node) {
        if (node == nullptr || found != nullptr || node->state().invisible)
            return;
        QAccessibleActionInterface* actions = node->actionInterface();
        if (node->text(QAccessible::Name) == name && actions != nullptr && actions->actionNames().contains(action)) {
            found = node;
            return;
        }
        for (int i = 0; i < node->childCount(); ++i)
            visit(node->child(i));
    };
    visit(QAccessible::queryAccessibleInterface(root));
    return found;
}

}  // namespace pemu::test
