/*
 * Turns a dialog's finished or destroyed signal into a code that a coroutine can await; both
 * handlers share the State that answer() waits on.
 */
#include "core/platform/DialogWait.h"

#include <QCoroFuture>

namespace pemu {

DialogWait::DialogWait(QDialog* dialog)
    : m_state(std::make_shared<State>())
{
    m_state->promise.start();
    m_connections.append(QObject::connect(dialog, &QDialog::finished, [state = m_state](int code) { state->settle(code); }));
    m_connections.append(QObject::connect(dialog, &QObject::destroyed, [state = m_state] {
        state->dialogGone = true;
        state->settle(QDialog::Rejected);
    }));
}

DialogWait::~DialogWait()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        QObject::disconnect(connection);
}

void DialogWait::State::settle(int code)
{
    // A dialog that finishes and is then destroyed settles twice; the first code stays.
    if (promise.future().isFinished())
        return;
    promise.addResult(code);
    promise.finish();
}

QCoro::Task<int> DialogWait::answer()
{
    const std::shared_ptr<State> state = m_state;
    const QFuture<int> future = state->promise.future();
    const int code = co_await future;
    // A promise finishes once, so the next answer() needs a new one. With the dialog gone no
    // signal can come, hence the immediate Rejected.
    state->promise = QPromise<int>();
    state->promise.start();
    if (state->dialogGone)
        state->settle(QDialog::Rejected);
    co_return code;
}

QCoro::Task<int> dialogResult(QDialog* dialog)
{
    DialogWait wait(dialog);
    co_return co_await wait.answer();
}

}  // namespace pemu
