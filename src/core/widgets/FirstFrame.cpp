/*
 * Waits for a widget's first paint with an event filter on the whole application, then runs a
 * callback. The filter queues finish() when a paint reaches the widget or a descendant, and a
 * single-shot timer calls the same finish() otherwise.
 */
#include "core/widgets/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

namespace pemu {

namespace {

// Watches every paint of the application until one reaches the widget or a child of it.
class FirstFrameWatch : public QObject {
public:
    // Parented to the widget, so deleting the widget also drops the filter, the timer's call and a
    // queued finish().
    FirstFrameWatch(QWidget* widget, std::function<void()> action, int fallbackMs)
        : QObject(widget), m_widget(widget), m_action(std::move(action))
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(fallbackMs, this, [this] { finish(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType()) {
            auto* painted = static_cast<QWidget*>(watched);
            if (painted == m_widget || m_widget->isAncestorOf(painted)) {
                m_painted = true;
                // Queued: the rest of the frame is painted first.
                QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    // Paint and timer can both arrive here; m_done lets the first one through.
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // Held in a local, the callable survives even if running it deletes the widget and this
        // watcher.
        const std::function<void()> action = std::move(m_action);
        deleteLater();
        action();
    }

    QWidget* m_widget;
    std::function<void()> m_action;
    bool m_painted = false;
    bool m_done = false;
};

}  // namespace

void runAfterFirstFrame(QWidget* widget, std::function<void()> action, int fallbackMs)
{
    new FirstFrameWatch(widget, std::move(action), fallbackMs);
}

}  // namespace pemu
