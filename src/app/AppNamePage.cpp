/*
 * Shows the application's name in the middle of an otherwise empty page. The constructor styles
 * the single label, then fills it through applyLanguage(), the same path a later change of
 * language takes.
 */
#include "app/AppNamePage.h"

#include "core/localization/PemuStrings.h"
#include "core/theme/PemuTheme.h"

#include <QLabel>
#include <QVBoxLayout>

AppNamePage::AppNamePage(PemuLanguage language, QWidget* parent) : QWidget(parent), m_title(new QLabel(this))
{
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);
    PemuTheme::applyTextStyle(m_title, PemuTextRole::headlineMedium);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    applyLanguage(language);
}

void AppNamePage::applyLanguage(PemuLanguage language)
{
    m_title->setText(PemuStrings(language).appName());
}
