#pragma once

#include "core/localization/PemuLanguage.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace pemu {

// Stands between the window's close and sales or drafts that are not saved on the device yet:
// while any is held (pemu::UnsavedWork), a close is held back and the user is asked; "Close
// anyway" closes, "Keep open" keeps the window. Without unsaved work the window closes at once.
class CloseGuard : public QObject {
    Q_OBJECT
public:
    // Watches `window` for as long as it lives; `language` gives the question's language.
    CloseGuard(QWidget* window, std::function<PemuLanguage()> language);

    // The question while it is open (tests answer it).
    QDialog* question() const { return m_question; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ask();

    QWidget* m_window;
    std::function<PemuLanguage()> m_language;
    QPointer<QDialog> m_question;
    bool m_closeConfirmed = false;
};

}  // namespace pemu
