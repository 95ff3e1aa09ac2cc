#include "core/widgets/DoublePressGuard.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace pemu {

namespace {

// On a surface: the press after which it appeared (the press watcher's count).
constexpr char kAppearedAfterPress[] = "pemuAppearedAfterPress";

struct Press {
    quint64 serial = 0;  // 0: none seen yet
    quint64 timestamp = 0;
    QPointF global;
    Qt::MouseButton button = Qt::NoButton;
};

// Whether `event` is the second press of a double click begun by `first`, by the events' own
// timestamps and places, as Qt tells a double click.
bool secondPressOf(const Press& first, const QMouseEvent& event)
{
    if (first.serial == 0 || event.button() != first.button || event.timestamp() < first.timestamp)
        return false;
    const QStyleHints* hints = QGuiApplication::styleHints();
    const int distance = hints->mouseDoubleClickDistance();
    const QPointF moved = event.globalPosition() - first.global;
    return event.timestamp() - first.timestamp < quint64(hints->mouseDoubleClickInterval())
           && std::abs(moved.x()) <= distance && std::abs(moved.y()) <= distance;
}

// Watches the presses where the window system delivers them, at the window, before any widget
// sees them: a refused press moves no focus and starts no drag, and its release is refused too.
class PressWatcher : public QObject {
public:
    static PressWatcher* instance()
    {
        static QPointer<PressWatcher> watcher;
        if (!watcher && qApp != nullptr) {
            watcher = new PressWatcher(qApp);
            qApp->installEventFilter(watcher);
        }
        return watcher;
    }

    quint64 lastPress() const { return m_last.serial; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        if (window == nullptr || !event->spontaneous())
            return false;
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (type == QEvent::MouseButtonRelease) {
            if (!(m_refused & mouse.button()))
                return false;
            m_refused &= ~mouse.button();
            return true;
        }
        if (refuses(window, mouse)) {
            m_refused |= mouse.button();
            return true;
        }
        if (type == QEvent::MouseButtonPress)
            m_last = Press{m_last.serial + 1, mouse.timestamp(), mouse.globalPosition(), mouse.button()};
        return false;
    }

private:
    using QObject::QObject;

    bool refuses(QWindow* window, const QMouseEvent& mouse) const
    {
        if (!secondPressOf(m_last, mouse))
            return false;
        // An open popup takes every press itself, wherever it lands.
        if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && popup->windowHandle() != window)
            return false;
        QWidget* top = QWidget::find(window->winId());
        if (top == nullptr)
            return false;
        QWidget* target = top->childAt(mouse.position().toPoint());
        for (QWidget* widget = target != nullptr ? target : top; widget != nullptr; widget = widget->parentWidget()) {
            bool marked = false;
            const quint64 after = widget->property(kAppearedAfterPress).toULongLong(&marked);
            if (marked && after == m_last.serial)
                return true;
            if (widget->isWindow())
                break;
        }
        return false;
    }

    Press m_last;
    Qt::MouseButtons m_refused;
};

// Marks a list as appeared when it moves in its parent.
class MoveFollower : public QObject {
public:
    explicit MoveFollower(QWidget* list) : QObject(list) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move)
            DoublePressGuard::surfaceAppeared(static_cast<QWidget*>(watched));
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
    const PressWatcher* watcher = PressWatcher::instance();
    if (surface == nullptr || watcher == nullptr || watcher->lastPress() == 0)
        return;
    surface->setProperty(kAppearedAfterPress, QVariant::fromValue<qulonglong>(watcher->lastPress()));
}

void DoublePressGuard::followRows(QAbstractItemView* list)
{
    install();
    QAbstractItemModel* model = list->model();
    if (model == nullptr)
        return;
    const auto appeared = [list] { surfaceAppeared(list); };
    QObject::connect(model, &QAbstractItemModel::modelReset, list, appeared);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, appeared);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, appeared);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, list, appeared);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, list, appeared);
    new MoveFollower(list);
}

}  // namespace pemu
