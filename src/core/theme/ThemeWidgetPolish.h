#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

namespace pemu {

// The theme's work on every widget of the application, done once where each kind of widget is
// polished, so no screen has to remember it:
//   - a text field starts at the start edge of its interface direction (right in Arabic and
//     Kurdish), whatever the script of its content; Qt would align a Latin number or name by
//     the text itself;
//   - a text field's hint is drawn at the theme's hint size and colour (12 px, #718096),
//     smaller than the typed text, which Qt cannot style;
//   - a drop-down's list opens in the drop-down's own direction (Qt gives popups the
//     application's direction, left to right);
//   - menus get a see-through window, so their rounded corners stay round;
//   - right to left, a button's icon keeps a gap from its label's last letter;
//   - drop-downs, spin boxes and sliders never take the focus from a wheel turn, and only the
//     one the user clicked into, while it keeps the focus, changes under the wheel; any other
//     leaves the turn to the page that holds it;
//   - Enter or Return presses the focused button, as Space does (a dialog's push buttons keep
//     Qt's default-button rule);
//   - an icon-only button or a field without a label is named for screen readers by its
//     tooltip or hint (AccessibleNames);
//   - a table or list is one Tab stop, a scroll area none; Tab into a scrolled page scrolls
//     to the control it reached; an icon in a field that takes the focus shows it.
// Installed on the application by PemuTheme::applyToApplication().
class ThemeWidgetPolish : public QObject {
    Q_OBJECT
public:
    // The one filter of the application; made on first use.
    static ThemeWidgetPolish* install();

    // A text field's start alignment (absolute, by its layout direction), unless its code chose
    // a centred or trailing alignment.
    static void alignToStart(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    void polishLineEdit(QLineEdit* edit);
    static void hideOwnHint(QLineEdit* edit);
    bool m_paintingIcon = false;
    QPointer<QWidget> m_wheelControl;  // clicked into by the user
};

}  // namespace pemu
