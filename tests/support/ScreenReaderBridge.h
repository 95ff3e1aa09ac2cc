#pragma once

#include "core/widgets/WindowInput.h"
#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace pemu::testinput {

// Keys as Qt's accessibility bridge hands them over while a screen reader listens: it takes each
// key the window system delivers at the application's event filters, before the window, and
// posts a copy to the same window after a round trip on its bus: not spontaneous, and without
// the window system's stamp. The window system's shortcut check has seen the key by then, with
// its stamp. The copies arrive on the tests' clock. A bus that lags hands each key back only
// after the next key's shortcut check (the last one a moment later). Made after the screen, as a
// screen reader that starts listening while the app runs.
class ScreenReaderBridge : public QObject {
public:
    explicit ScreenReaderBridge(bool lagging = false) : m_lagging(lagging)
    {
        qApp->installEventFilter(this);
        WindowInput::setArrivalClockForTests([] { return quint64(clock()); });
        m_late.setSingleShot(true);
        m_late.setInterval(60);
        connect(&m_late, &QTimer::timeout, this, [this] { handBack(); });
    }
    ~ScreenReaderBridge() override
    {
        handBack();
        QCoreApplication::processEvents();
        qApp->removeEventFilter(this);
        WindowInput::setArrivalClockForTests({});
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (!event->spontaneous() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        auto* copy = new QKeyEvent(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                   key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                                   key->count());
        if (!m_lagging) {
            QCoreApplication::postEvent(target, copy);
            return true;
        }
        if (event->type() == QEvent::KeyPress)
            handBack();  // the keys before this one, once its shortcut check has been made
        m_held.emplace_back(target, copy);
        m_late.start();
        return true;
    }

private:
    void handBack()
    {
        for (auto& [target, copy] : std::exchange(m_held, {})) {
            if (target != nullptr)
                QCoreApplication::postEvent(target, copy);
            else
                delete copy;
        }
    }

    bool m_lagging = false;
    std::vector<std::pair<QPointer<QObject>, QKeyEvent*>> m_held;
    QTimer m_late;
};

}  // namespace pemu::testinput
