#include "core/widgets/WindowInput.h"

#include <QApplication>
#include <QInputEvent>
#include <QPointer>
#include <QWindow>

#include <chrono>
#include <deque>
#include <unordered_set>
#include <vector>

namespace pemu {

namespace {

// Arrival stamps lie far above any the window system gives, so that a key stamped on arrival is
// never read as close to one the window system stamped (the two clocks share nothing).
constexpr quint64 kArrivalBase = quint64(1) << 62;
// Shortcut checks kept for the keys a bridge has yet to hand back; far more than it holds.
constexpr std::size_t kKeptChecks = 256;

std::function<quint64()>& arrivalClockForTests()
{
    static std::function<quint64()> clock;
    return clock;
}

quint64 arrivalNow()
{
    if (const std::function<quint64()>& clock = arrivalClockForTests())
        return kArrivalBase + clock();
    using namespace std::chrono;
    return kArrivalBase + quint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct ShortcutCheck {
    int key = 0;
    QString text;
    quint64 at = 0;
};

struct Relay {
    bool relayed = false;                // the last key press came back from a bridge
    std::deque<ShortcutCheck> checked;  // the window system's checks of presses not yet come
};

Relay& relay()
{
    static Relay state;
    return state;
}

// The stamp of the window system's shortcut check of the press `key`: the checks before it were
// of keys that never came (a shortcut took them).
quint64 checkedStampOf(const QKeyEvent& key)
{
    std::deque<ShortcutCheck>& checked = relay().checked;
    for (auto it = checked.begin(); it != checked.end(); ++it) {
        if (it->key == key.key() && it->text == key.text()) {
            const quint64 at = it->at;
            checked.erase(checked.begin(), it + 1);
            return at;
        }
    }
    return 0;
}

// Installs the watchers on each window as it first receives an event: application-wide filters
// (a bridge among them) all come before a window's own. Notes the window system's shortcut checks,
// which come at the window before a bridge takes the key.
class WindowFinder : public QObject {
public:
    static WindowFinder* instance()
    {
        static QPointer<WindowFinder> finder;
        if (!finder && qApp != nullptr) {
            finder = new WindowFinder(qApp);
            qApp->installEventFilter(finder);
        }
        return finder;
    }

    void add(QObject* filter)
    {
        m_filters.emplace_back(filter);
        for (QObject* window : m_windows)
            window->installEventFilter(filter);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWindowType())
            return false;
        if (event->type() == QEvent::ShortcutOverride && event->spontaneous()) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            std::deque<ShortcutCheck>& checked = relay().checked;
            if (checked.size() >= kKeptChecks)
                checked.pop_front();
            checked.push_back({key->key(), key->text(), key->timestamp()});
        }
        if (event->type() != QEvent::Destroy && !m_windows.contains(watched)) {
            m_windows.insert(watched);
            connect(watched, &QObject::destroyed, this, [this](QObject* gone) { m_windows.erase(gone); });
            for (const QPointer<QObject>& filter : m_filters) {
                if (filter != nullptr)
                    watched->installEventFilter(filter);
            }
        }
        return false;
    }

private:
    using QObject::QObject;

    std::vector<QPointer<QObject>> m_filters;  // in the order added: the last added runs first
    std::unordered_set<QObject*> m_windows;
};

}  // namespace

void WindowInput::watch(QObject* filter)
{
    if (WindowFinder* finder = WindowFinder::instance())
        finder->add(filter);
}

bool WindowInput::isUserInput(const QObject* watched, QEvent* event)
{
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        if (event->spontaneous()) {
            if (press) {
                relay().relayed = false;
                relay().checked.clear();
            }
            return true;
        }
        // A bridge's copy: posted, not spontaneous, unstamped (a key the program sends itself
        // goes to a widget, never to the window). The first watcher stamps it for the others.
        if (key->timestamp() == 0) {
            const quint64 at = press ? checkedStampOf(*key) : 0;
            key->setTimestamp(at != 0 ? at : arrivalNow());
            if (press)
                relay().relayed = true;
        }
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return event->spontaneous();
    default:
        return false;
    }
}

bool WindowInput::comesBeforeItsKey(const QKeyEvent& shortcutOverride)
{
    return relay().relayed && shortcutOverride.spontaneous();
}

void WindowInput::setArrivalClockForTests(std::function<quint64()> clock)
{
    arrivalClockForTests() = std::move(clock);
    relay() = {};
}

}  // namespace pemu
