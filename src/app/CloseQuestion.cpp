/*
 * Builds the card that asks about unsaved work and turns its two buttons into the dialog's
 * accepted or rejected result. The constructor does all of it, composing the text once from the
 * language and counts it is given. It closes nothing but itself: CloseGuard listens for accepted
 * and closes the window.
 */
#include "app/CloseQuestion.h"

#include "core/localization/PemuStrings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pemu {

CloseQuestion::CloseQuestion(QWidget* window, PemuLanguage language, const UnsavedCount& unsaved)
    : DialogFrame(window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const PemuStrings strings(language);
    setWindowTitle(strings.appName());
    setLayoutDirection(textDirection(language));
    setCardWidth(420);

    QWidget* content = body();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(18);
    QString question = strings.unsavedCloseQuestion();
    // With both counts at zero the question stands alone; 2 sales and 0 drafts still add the
    // second sentence.
    if (unsaved.sales > 0 || unsaved.drafts > 0)
        question += QLatin1Char(' ') + strings.unsavedNotSavedYet(unsaved.sales, unsaved.drafts);
    m_question = new QLabel(question, content);
    m_question->setTextFormat(Qt::PlainText);
    m_question->setWordWrap(true);
    layout->addWidget(m_question);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_closeAnyway = new QPushButton(strings.unsavedCloseAnyway(), content);
    m_closeAnyway->setObjectName(QStringLiteral("closeAnyway"));
    // Push buttons in a dialog are auto-default, so Enter would press this one while it has focus.
    // Switched off, Enter goes to the default button.
    m_closeAnyway->setAutoDefault(false);
    buttons->addWidget(m_closeAnyway);
    m_keepOpen = new QPushButton(strings.unsavedKeepOpen(), content);
    m_keepOpen->setObjectName(QStringLiteral("keepOpen"));
    m_keepOpen->setProperty("buttonStyle", QStringLiteral("filled"));
    m_keepOpen->setDefault(true);
    buttons->addWidget(m_keepOpen);
    layout->addLayout(buttons);
    setTabOrder(m_closeAnyway, m_keepOpen);
    setInitialFocus(m_keepOpen);

    connect(m_keepOpen, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_closeAnyway, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace pemu
