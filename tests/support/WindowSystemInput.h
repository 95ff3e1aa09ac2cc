#pragma once

// Input delivered as the window system delivers it: through Qt's platform interface, as
// spontaneous events with their own timestamps, so that the application's own rules (focus from
// a wheel turn, the press of a double click, event filters) apply as they do for a user.
// Qt ships the interface's header only with its private development files; the few entry points
// used here are declared as Qt exports them.

#include <QCoreApplication>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <QWindow>

class QWindowSystemInterface {
public:
    struct SynchronousDelivery {};
    struct AsynchronousDelivery {};
    struct DefaultDelivery {};

    template <typename Delivery = DefaultDelivery>
    static bool handleMouseEvent(QWindow* window, ulong timestamp, const QPointF& local, const QPointF& global,
                                 Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                 Qt::KeyboardModifiers mods = Qt::NoModifier,
                                 Qt::MouseEventSource source = Qt::MouseEventNotSynthesized);
    template <typename Delivery = DefaultDelivery>
    static bool handleKeyEvent(QWindow* window, ulong timestamp, QEvent::Type type, int key,
                               Qt::KeyboardModifiers mods, const QString& text = QString(), bool autorep = false,
                               ushort count = 1);
    static bool handleWheelEvent(QWindow* window, ulong timestamp, const QPointF& local, const QPointF& global,
                                 QPoint pixelDelta, QPoint angleDelta, Qt::KeyboardModifiers mods = Qt::NoModifier,
                                 Qt::ScrollPhase phase = Qt::NoScrollPhase,
                                 Qt::MouseEventSource source = Qt::MouseEventNotSynthesized, bool inverted = false);
};

namespace pemu::testinput {

using Sync = QWindowSystemInterface::SynchronousDelivery;

// A clock of event timestamps (milliseconds) that the tests set, never the wall clock.
inline ulong& clock()
{
    static ulong now = 1'000'000;
    return now;
}
inline ulong later(ulong milliseconds)
{
    clock() += milliseconds;
    return clock();
}

inline QPointF inWindow(const QWidget* widget, QPointF local)
{
    return widget->mapTo(widget->window(), local);
}

// One notch of the wheel (down for a negative step) with the pointer resting over `local` of
// the widget.
inline void wheel(QWidget* widget, QPointF local, int notches = -1)
{
    QWindow* window = widget->window()->windowHandle();
    const QPointF at = inWindow(widget, local);
    QWindowSystemInterface::handleWheelEvent(window, later(20), at, window->mapToGlobal(at.toPoint()), QPoint(),
                                             QPoint(0, 120 * notches));
    QCoreApplication::processEvents();
}

inline void wheelOver(QWidget* widget, int notches = -1)
{
    wheel(widget, QRectF(widget->rect()).center(), notches);
}

// A press and release of the left button over `local` of the widget, `gap` ms after the last input.
inline void click(QWidget* widget, QPointF local, ulong gap = 1000)
{
    QWindow* window = widget->window()->windowHandle();
    const QPointF at = inWindow(widget, local);
    const QPointF global = window->mapToGlobal(at.toPoint());
    QWindowSystemInterface::handleMouseEvent<Sync>(window, later(gap), at, global, Qt::NoButton, Qt::NoButton,
                                                   QEvent::MouseMove);
    QWindowSystemInterface::handleMouseEvent<Sync>(window, later(1), at, global, Qt::LeftButton, Qt::LeftButton,
                                                   QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Sync>(window, later(40), at, global, Qt::NoButton, Qt::LeftButton,
                                                   QEvent::MouseButtonRelease);
    QCoreApplication::processEvents();
}

inline void clickCentre(QWidget* widget, ulong gap = 1000)
{
    click(widget, QRectF(widget->rect()).center(), gap);
}

// Two clicks as a double click: the second follows the first within the double-click time.
inline void doubleClickCentre(QWidget* widget)
{
    clickCentre(widget);
    clickCentre(widget, 60);
}

// A key pressed and released on the window with the keyboard focus, `gap` ms after the last input.
inline void key(QWindow* window, int key, const QString& text = QString(), ulong gap = 200,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindowSystemInterface::handleKeyEvent<Sync>(window, later(gap), QEvent::KeyPress, key, modifiers, text);
    QWindowSystemInterface::handleKeyEvent<Sync>(window, later(1), QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::processEvents();
}

// Shift+Tab as the window system reports it: Backtab with Shift held.
inline void backtab(QWindow* window, ulong gap = 200)
{
    key(window, Qt::Key_Backtab, QString(), gap, Qt::ShiftModifier);
}

// A barcode scanner: the digits of a code and Enter, 2 ms apart, as one burst. Its first key
// comes a moment after the last input (the cashier picks the scanner up).
inline void scan(QWindow* window, const QString& code, bool enter = true)
{
    ulong gap = 500;
    for (const QChar digit : code) {
        key(window, digit.isDigit() ? Qt::Key_0 + digit.digitValue() : Qt::Key_A + (digit.toUpper().unicode() - 'A'),
            QString(digit), gap);
        gap = 2;
    }
    if (enter)
        key(window, Qt::Key_Return, QStringLiteral("\r"), 2);
}

// A scanner that is not even: the keys of `code` `gap` ms apart, with a pause of `pause` ms
// after its first `pauseAfter` characters (none when negative; before the Enter when all of
// them), then Enter. Its
// first key comes `first` ms after the last input.
inline void scanPaced(QWindow* window, const QString& code, ulong gap, qsizetype pauseAfter = -1, ulong pause = 0,
                      ulong first = 500)
{
    ulong next = first;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar digit = code.at(i);
        key(window, digit.isDigit() ? Qt::Key_0 + digit.digitValue() : Qt::Key_A + (digit.toUpper().unicode() - 'A'),
            QString(digit), next);
        next = i + 1 == pauseAfter ? pause : gap;
    }
    key(window, Qt::Key_Return, QStringLiteral("\r"), next);
}

// Keys typed by a person: one every `gap` ms.
inline void type(QWindow* window, const QString& text, ulong gap = 180)
{
    for (const QChar letter : text)
        key(window, letter.isDigit() ? Qt::Key_0 + letter.digitValue() : Qt::Key_A + (letter.toUpper().unicode() - 'A'),
            QString(letter), gap);
}

}  // namespace pemu::testinput
