#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <utility>

namespace pemu {

// Tells waiters that an outcome has been settled.
class OutcomeNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void settled();
};

// The result of a sheet, dialog or snack bar, kept apart from the widget: a coroutine that awaits
// it still resumes when the widget is deleted first (the widget settles it with nothing then).
template <typename T>
class PendingOutcome {
public:
    PendingOutcome() : m_state(std::make_shared<State>()) {}

    bool isSettled() const { return m_state->settled; }

    // The first settlement wins; later ones are ignored and return false.
    bool settle(std::optional<T> value)
    {
        if (m_state->settled)
            return false;
        m_state->settled = true;
        m_state->value = std::move(value);
        Q_EMIT m_state->notifier.settled();
        return true;
    }

    QCoro::Task<std::optional<T>> wait() const { return waitOn(m_state); }

private:
    struct State {
        OutcomeNotifier notifier;
        bool settled = false;
        std::optional<T> value;
    };

    // Takes the state by value so the wait owns it, whatever happens to the widget.
    static QCoro::Task<std::optional<T>> waitOn(std::shared_ptr<State> state)
    {
        if (!state->settled)
            co_await qCoro(&state->notifier, &OutcomeNotifier::settled);
        co_return state->value;
    }

    std::shared_ptr<State> m_state;
};

}  // namespace pemu
