#include "app/CloseGuard.h"

#include "core/localization/PemuStrings.h"
#include "core/util/UnsavedWork.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pemu {

CloseGuard::CloseGuard(QWidget* window, std::function<PemuLanguage()> language)
    : QObject(window), m_window(window), m_language(std::move(language))
{
    window->installEventFilter(this);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::Close || m_closeConfirmed || !UnsavedWork::any())
        return QObject::eventFilter(watched, event);
    event->ignore();
    ask();
    return true;
}

void CloseGuard::ask()
{
    if (m_question) {
        m_question->raise();
        return;
    }
    const PemuLanguage language = m_language ? m_language() : PemuLanguage::arabic;
    const PemuStrings strings(language);
    auto* dialog = new QDialog(m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setWindowTitle(PemuStrings(language).appName());
    dialog->setLayoutDirection(textDirection(language));
    auto* layout = new QVBoxLayout(dialog);
    QString question = strings.unsavedCloseQuestion();
    if (const UnsavedCount unsaved = UnsavedWork::count(); unsaved.sales > 0 || unsaved.drafts > 0)
        question += QLatin1Char(' ') + strings.unsavedNotSavedYet(unsaved.sales, unsaved.drafts);
    auto* text = new QLabel(question, dialog);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    auto* keep = new QPushButton(strings.unsavedKeepOpen(), dialog);
    auto* close = new QPushButton(strings.unsavedCloseAnyway(), dialog);
    keep->setObjectName(QStringLiteral("keepOpen"));
    close->setObjectName(QStringLiteral("closeAnyway"));
    keep->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(keep);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(keep, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(dialog, &QDialog::accepted, this, [this] {
        m_closeConfirmed = true;
        m_window->close();
    });
    m_question = dialog;
    dialog->open();
}

}  // namespace pemu
