#include "core/widgets/DoublePressGuard.h"

#include "core/widgets/WindowInput.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace pemu {

namespace {

// On a surface: the input (the watcher's count of presses and keys) after which it appeared.
constexpr char kAppearedAfterInput[] = "pemuAppearedAfterInput";
// On a list: the input after which its rows moved under the pointer. Only presses heed it: a key
// goes to the focused control wherever the rows stand.
constexpr char kMovedAfterInput[] = "pemuMovedAfterInput";

// A press of a mouse button or a key, as the window system delivered it.
struct Input {
    quint64 serial = 0;  // 0: none seen yet
    quint64 timestamp = 0;
    bool isKey = false;
    Qt::MouseButton button = Qt::NoButton;
    QPointF global;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
};

Input pressOf(const QMouseEvent& event)
{
    Input press;
    press.timestamp = event.timestamp();
    press.button = event.button();
    press.global = event.globalPosition();
    return press;
}

Input keyOf(const QKeyEvent& event)
{
    Input key;
    key.timestamp = event.timestamp();
    key.isKey = true;
    key.key = event.key();
    key.modifiers = event.modifiers();
    return key;
}

// Whether `next` goes on with the gesture of `previous`: the same button near the same place
// within the double-click interval, as Qt tells a double click, or the same key again within the
// keyboard input interval.
bool continues(const Input& previous, const Input& next)
{
    if (previous.serial == 0 || previous.isKey != next.isKey || next.timestamp < previous.timestamp)
        return false;
    const QStyleHints* hints = QGuiApplication::styleHints();
    const quint64 apart = next.timestamp - previous.timestamp;
    if (next.isKey) {
        return next.key == previous.key && next.modifiers == previous.modifiers
               && apart < quint64(hints->keyboardInputInterval());
    }
    const int distance = hints->mouseDoubleClickDistance();
    const QPointF moved = next.global - previous.global;
    return next.button == previous.button && apart < quint64(hints->mouseDoubleClickInterval())
           && std::abs(moved.x()) <= distance && std::abs(moved.y()) <= distance;
}

bool markedSince(const QWidget* widget, const char* mark, quint64 since)
{
    bool marked = false;
    const quint64 after = widget->property(mark).toULongLong(&marked);
    return marked && after >= since;
}

// Whether `target` or what holds it (within its window) appeared after input `since`, or, for
// a press, moved under the pointer since.
bool appearedSince(const QWidget* target, quint64 since, bool press)
{
    for (const QWidget* widget = target; widget != nullptr; widget = widget->parentWidget()) {
        if (markedSince(widget, kAppearedAfterInput, since) || (press && markedSince(widget, kMovedAfterInput, since)))
            return true;
        if (widget->isWindow())
            break;
    }
    return false;
}

// Watches presses and keys where the window receives them (WindowInput), before any widget sees
// them: a refused press moves no focus and starts no drag, and its release (or the refused key's
// release) is refused too.
class PressWatcher : public QObject {
public:
    static PressWatcher* instance()
    {
        static QPointer<PressWatcher> watcher;
        if (!watcher && qApp != nullptr) {
            watcher = new PressWatcher(qApp);
            WindowInput::watch(watcher);
        }
        return watcher;
    }

    quint64 lastInput() const { return m_last.serial; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
                           || type == QEvent::MouseButtonRelease;
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
        if (!mouse && !key)
            return false;
        if (!WindowInput::isUserInput(watched, event))
            return false;
        auto* window = static_cast<QWindow*>(watched);
        return mouse ? refusesMouse(window, static_cast<const QMouseEvent&>(*event))
                     : refusesKey(window, static_cast<const QKeyEvent&>(*event));
    }

private:
    using QObject::QObject;

    bool refusesMouse(QWindow* window, const QMouseEvent& mouse)
    {
        if (mouse.type() == QEvent::MouseButtonRelease) {
            if (!(m_refusedButtons & mouse.button()))
                return false;
            m_refusedButtons &= ~mouse.button();
            return true;
        }
        // Qt's double-click event stands for the press it was made of, which came just before.
        if (mouse.type() == QEvent::MouseButtonDblClick)
            return (m_refusedButtons & mouse.button()) != 0;
        if (!take(pressOf(mouse), pressTarget(window, mouse.position())))
            return false;
        m_refusedButtons |= mouse.button();
        return true;
    }

    bool refusesKey(QWindow* window, const QKeyEvent& key)
    {
        if (key.type() == QEvent::KeyRelease) {
            if (m_refusedKey == 0 || key.key() != m_refusedKey)
                return false;
            if (!key.isAutoRepeat())
                m_refusedKey = 0;
            return true;
        }
        if (!take(keyOf(key), keyTarget(window)))
            return false;
        m_refusedKey = key.key();
        return true;
    }

    // Counts `input`; whether it is refused: it goes on with a gesture and lands on `target`,
    // which appeared after the gesture began.
    bool take(Input input, const QWidget* target)
    {
        const bool goesOn = continues(m_last, input);
        input.serial = m_last.serial + 1;
        if (!goesOn)
            m_gestureStart = input.serial;
        m_last = input;
        return goesOn && target != nullptr && appearedSince(target, m_gestureStart, !input.isKey);
    }

    static QWidget* pressTarget(QWindow* window, QPointF at)
    {
        // An open popup takes every press itself, wherever it lands.
        if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && popup->windowHandle() != window)
            return nullptr;
        QWidget* top = QWidget::find(window->winId());
        if (top == nullptr)
            return nullptr;
        QWidget* hit = top->childAt(at.toPoint());
        return hit != nullptr ? hit : top;
    }

    static QWidget* keyTarget(QWindow* window)
    {
        // An open popup takes every key itself.
        if (QApplication::activePopupWidget() != nullptr)
            return nullptr;
        if (auto* focus = qobject_cast<QWidget*>(window->focusObject()))
            return focus;
        return QWidget::find(window->winId());
    }

    Input m_last;
    quint64 m_gestureStart = 0;
    Qt::MouseButtons m_refusedButtons;
    int m_refusedKey = 0;
};

void markAfterLastInput(QWidget* widget, const char* mark)
{
    const PressWatcher* watcher = PressWatcher::instance();
    if (widget == nullptr || watcher == nullptr || watcher->lastInput() == 0)
        return;
    widget->setProperty(mark, QVariant::fromValue<qulonglong>(watcher->lastInput()));
}

// Marks a list as moved under the pointer when it moves in its parent.
class MoveFollower : public QObject {
public:
    explicit MoveFollower(QWidget* list) : QObject(list) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move)
            markAfterLastInput(static_cast<QWidget*>(watched), kMovedAfterInput);
        return false;
    }
};

}  // namespace

void DoublePressGuard::install()
{
    PressWatcher::instance();
}

void DoublePressGuard::surfaceAppeared(QWidget* surface)
{
    markAfterLastInput(surface, kAppearedAfterInput);
}

void DoublePressGuard::followRows(QAbstractItemView* list)
{
    install();
    QAbstractItemModel* model = list->model();
    if (model == nullptr)
        return;
    const auto appeared = [list] { markAfterLastInput(list, kMovedAfterInput); };
    QObject::connect(model, &QAbstractItemModel::modelReset, list, appeared);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, appeared);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, appeared);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, list, appeared);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, list, appeared);
    followMoves(list);
}

void DoublePressGuard::followMoves(QWidget* widget)
{
    install();
    new MoveFollower(widget);
}

}  // namespace pemu
