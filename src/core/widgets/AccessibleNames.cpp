#include "core/widgets/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVariant>

namespace pemu {

namespace {

// The name this code gave last; a different name was set by the widget's own code.
constexpr char kGivenName[] = "pemuGivenAccessibleName";

QString plain(const QString& text)
{
    QString shown = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    return shown.remove(QLatin1Char('&')).simplified();
}

QString buddyLabelText(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (parent == nullptr)
        return {};
    for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == widget && !plain(label->text()).isEmpty())
            return plain(label->text());
    }
    return {};
}

bool hasBuddyLabel(const QWidget* widget) { return !buddyLabelText(widget).isEmpty(); }

QString hintOrTip(const QString& hint, const QWidget* widget)
{
    const QString shown = plain(hint);
    return shown.isEmpty() ? plain(widget->toolTip()) : shown;
}

// What the user sees for the control when Qt would give it no name; empty when Qt names it.
QString visibleName(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (!plain(button->text()).isEmpty())
            return {};
        // An icon inside a field without a text of its own is a picture (AccessibleControls).
        if (qobject_cast<const QLineEdit*>(widget->parentWidget()) != nullptr)
            return {};
        return plain(button->toolTip());
    }
    if (hasBuddyLabel(widget))
        return {};
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // The field of an editable drop-down is named by the drop-down.
        if (qobject_cast<const QComboBox*>(widget->parentWidget()) != nullptr)
            return {};
        return hintOrTip(edit->placeholderText(), edit);
    }
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return hintOrTip(text->placeholderText(), text);
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return hintOrTip(text->placeholderText(), text);
    if (qobject_cast<const QComboBox*>(widget) != nullptr || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr)
        return plain(widget->toolTip());
    return {};
}

}  // namespace

void syncAccessibleName(QWidget* widget)
{
    if (widget == nullptr)
        return;
    const QString current = widget->accessibleName();
    const QVariant given = widget->property(kGivenName);
    if (!current.isEmpty() && (!given.isValid() || given.toString() != current))
        return;  // named by its own code
    const QString name = visibleName(widget);
    if (name == current)
        return;
    widget->setProperty(kGivenName, name.isEmpty() ? QVariant() : QVariant(name));
    widget->setAccessibleName(name);
}

void syncAccessibleNames(QWidget* root)
{
    if (root == nullptr)
        return;
    syncAccessibleName(root);
    for (QWidget* child : root->findChildren<QWidget*>())
        syncAccessibleName(child);
}

}  // namespace pemu
