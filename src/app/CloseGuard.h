#pragma once

#include "app/CloseQuestion.h"
#include "core/localization/PemuLanguage.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace pemu {

// Stands between the window's close and what the close would lose. While sales or drafts are
// not saved on the device (pemu::UnsavedWork), the user is asked first; "Close anyway" closes,
// "Keep open" keeps the window. While print jobs run, every close says that a printout is being
// finished, and the window closes once they have ended, or stays when one failed, so that its
// failure can be read. Otherwise it closes at once.
class CloseGuard : public QObject {
    Q_OBJECT
public:
    // Watches `window` for as long as it lives; `language` gives the question's language.
    CloseGuard(QWidget* window, std::function<PemuLanguage()> language);

    // The question while it is open (tests answer it).
    CloseQuestion* question() const { return m_question; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ask();
    void closeWhenPrinted();

    QWidget* m_window;
    std::function<PemuLanguage()> m_language;
    QPointer<CloseQuestion> m_question;
    bool m_closeConfirmed = false;
    bool m_waitingForPrints = false;
};

}  // namespace pemu
