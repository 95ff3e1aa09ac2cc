#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QMetaObject>
#include <QPromise>

#include <memory>

namespace pemu {

// Awaits the answers of a dialog opened with open() (never exec(): no nested event loop). An
// answer is the code of finished(), a code given by settleOn() for a button that must keep the
// dialog open, or QDialog::Rejected once the dialog is destroyed (its parent went away).
class DialogWait {
public:
    explicit DialogWait(QDialog* dialog);
    ~DialogWait();
    DialogWait(const DialogWait&) = delete;
    DialogWait& operator=(const DialogWait&) = delete;

    template <typename Sender, typename Signal>
    void settleOn(Sender* sender, Signal signal, int code)
    {
        m_connections.append(QObject::connect(sender, signal, [state = m_state, code] { state->settle(code); }));
    }

    // The first answer given since the previous one was taken.
    QCoro::Task<int> answer();

private:
    struct State {
        QPromise<int> promise;
        bool dialogGone = false;
        void settle(int code);
    };

    std::shared_ptr<State> m_state;
    QList<QMetaObject::Connection> m_connections;
};

// The finished() code of a dialog opened with open(); Rejected when it is destroyed first.
QCoro::Task<int> dialogResult(QDialog* dialog);

}  // namespace pemu
