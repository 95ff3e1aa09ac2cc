/*
 * Walks the accessibility tree below a widget depth first and collects a description of each
 * visible interactive control whose name is empty or blank. The role decides what counts as
 * interactive.
 */
#include "support/AccessibilityWalk.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>

#include <functional>

namespace pemu::test {

namespace {

bool interactive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::Link:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface* node)
{
    QObject* object = node->object();
    const QString kind = object != nullptr ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?");
    QString path;
    // The search starts at the object itself, so its own name wins over a parent's; with no named
    // object the path stays empty.
    for (QObject* at = object; at != nullptr; at = at->parent()) {
        if (!at->objectName().isEmpty()) {
            path = at->objectName();
            break;
        }
    }
    return QStringLiteral("%1 (role %2) in '%3'").arg(kind).arg(int(node->role())).arg(path);
}

}  // namespace

QStringList unnamedControls(QWidget* widget)
{
    QStringList unnamed;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        // An invisible node ends its whole branch. The widget must therefore be shown before the
        // call: a hidden root gives an empty list, just as fully named controls do.
        if (node == nullptr || node->state().invisible)
            return;
        if (interactive(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(describe(node));
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(widget));
    return unnamed;
}

}  // namespace pemu::test
