/*
 * Exposes a QLineEdit to assistive technology through one object that serves the widget, text and
 * editable-text interfaces. Reads ask the field afresh and nothing is cached, so the answers
 * follow its current text, echo mode and selection. Inserting, deleting and setting the value all
 * end in replaceText, which clamps the range and turns away edits the field should not take.
 */
#include "core/widgets/AccessibleLineEdit.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace pemu {

namespace {

class TypedLineEdit : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    explicit TypedLineEdit(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Each base has its own address inside the object, and void* drops the type, so the
        // pointer must be cast to exactly the interface asked for.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        // Kinds other than Value start empty and fall through to Qt's own text; the placeholder
        // then serves as the description only when there is no other.
        QString text = kind == QAccessible::Value ? shown() : QString();
        if (text.isEmpty())
            text = QAccessibleWidget::text(kind);
        if (text.isEmpty() && kind == QAccessible::Description)
            text = edit()->placeholderText();
        return text;
    }
    void setText(QAccessible::Text kind, const QString& text) override
    {
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        // Covers the whole content, so an empty text clears the field.
        replaceText(0, characterCount(), text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = edit()->isReadOnly();
        state.editable = !edit()->isReadOnly();
        state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        state.selectable = true;
        state.selected = edit()->hasSelectedText();
        return state;
    }

    // Reading.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = edit()->selectionEnd();
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { edit()->deselect(); }
    // QLineEdit takes a length, not an end: 2 to 5 becomes setSelection(2, 3).
    void setSelection(int, int start, int end) override { edit()->setSelection(start, end - start); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override { return shown().mid(start, end - start); }
    int characterCount() const override { return int(edit()->text().size()); }
    QRect characterRect(int offset) const override
    {
        // Near enough for a magnifier: where the character stands with the text not scrolled.
        const QString text = edit()->displayText();
        if (offset < 0 || offset >= text.size())
            return {};
        const QFontMetrics metrics(edit()->font());
        const QRect box = edit()->contentsRect().marginsRemoved(edit()->textMargins());
        const int from = metrics.horizontalAdvance(text.left(offset));
        const int width = metrics.horizontalAdvance(text.at(offset));
        // Right-to-left text is measured from the right edge: with a box from 0 to 99, an advance
        // of 20 and a width of 8, x is 71 instead of 20.
        const int x = edit()->layoutDirection() == Qt::RightToLeft ? box.right() - from - width : box.left() + from;
        const QRect local(x, box.top() + (box.height() - metrics.height()) / 2, width, metrics.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override { return edit()->cursorPositionAt(edit()->mapFromGlobal(point)); }
    // Moving the cursor makes the field scroll to it, at the price of a changed cursor position
    // and a dropped selection.
    void scrollToSubstring(int, int end) override { edit()->setCursorPosition(end); }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;  // a plain field has no runs of its own
        return {};
    }

    // Changing, as typing does.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        QLineEdit* field = edit();
        const int count = characterCount();
        // Start is clamped first because it is the lower bound for end: with 5 characters, 8 to 2
        // becomes 5 to 5, an insertion at the end.
        start = std::clamp(start, 0, count);
        end = std::clamp(end, start, count);
        // Read-only stops only the user's input, not calls like insert, so it is checked here. An
        // empty range with no text must also stop here, since del() without a selection removes
        // the character after the cursor.
        if (field->isReadOnly() || !field->isEnabled() || (start == end && text.isEmpty()))
            return;
        // insert and del act on the selection, so selecting the range replaces it in one step. For
        // a pure insertion, setting the cursor also clears the user's selection, which insert
        // would otherwise overwrite.
        if (end > start)
            field->setSelection(start, end - start);
        else
            field->setCursorPosition(start);
        if (text.isEmpty())
            field->del();
        else
            field->insert(text);
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    // What the field shows, which is what may be read: a password only as the dots it shows.
    QString shown() const
    {
        return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : edit()->displayText();
    }
};

}  // namespace

QAccessibleInterface* makeAccessibleLineEdit(QLineEdit* edit)
{
    // Ownership passes to the caller; the accessibility factory hands the object on to Qt, which
    // deletes it.
    return new TypedLineEdit(edit);
}

}  // namespace pemu
