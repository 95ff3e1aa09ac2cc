#include "app/CloseGuard.h"

#include "app/CloseQuestion.h"
#include "core/documents/PrintJobs.h"
#include "core/localization/PemuStrings.h"
#include "core/util/UnsavedWork.h"
#include "core/widgets/SnackBar.h"

#include <QCloseEvent>

namespace pemu {

CloseGuard::CloseGuard(QWidget* window, std::function<PemuLanguage()> language)
    : QObject(window), m_window(window), m_language(std::move(language))
{
    window->installEventFilter(this);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    if (!m_closeConfirmed && UnsavedWork::any()) {
        event->ignore();
        ask();
        return true;
    }
    if (documents::PrintJobs::instance().running() > 0) {
        event->ignore();
        // Every close asked for meanwhile is answered: a window that stays without a word looks stuck.
        SnackBar::show(m_window, PemuStrings(m_language ? m_language() : PemuLanguage::arabic).printFinishingBeforeClose());
        closeWhenPrinted();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CloseGuard::ask()
{
    if (m_question) {
        m_question->raise();
        return;
    }
    const PemuLanguage language = m_language ? m_language() : PemuLanguage::arabic;
    auto* question = new CloseQuestion(m_window, language, UnsavedWork::count());
    connect(question, &QDialog::accepted, this, [this] {
        m_closeConfirmed = true;
        m_window->close();
    });
    m_question = question;
    question->open();
}

void CloseGuard::closeWhenPrinted()
{
    if (m_waitingForPrints)
        return;
    m_waitingForPrints = true;
    // Queued: the close comes after the last job's caller has taken its outcome.
    connect(
        &documents::PrintJobs::instance(), &documents::PrintJobs::allEnded, this,
        [this](int failed) {
            m_waitingForPrints = false;
            if (failed == 0) {
                m_window->close();
                return;
            }
            // The window stays, showing why the printout failed; the next close asks afresh.
            m_closeConfirmed = false;
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

}  // namespace pemu
