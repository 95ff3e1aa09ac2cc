#include "app/PemuApp.h"

#include "app/AppNamePage.h"
#include "app/ThemeCrossFade.h"
#include "core/localization/LanguageAware.h"

#include <QGuiApplication>
#include <QLocale>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds themeFade{200};

// Kufi for Arabic and Kurdish; the platform's font for English.
PemuTheme themeFor(PemuLanguage language)
{
    return pemu::pick(language, PemuTheme::light(), PemuTheme::build(), PemuTheme::light());
}

// Only English (United States) is offered to Qt, so its own texts (date pickers, standard
// buttons, tooltips) are English in every language; numbers are written without group
// separators, like the C locale the program reads and writes them in.
void useEnglishForQt()
{
    QLocale english(QLocale::English, QLocale::UnitedStates);
    english.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(english);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace

PemuApp::PemuApp(HomeFactory makeHome, QWidget* parent) : QWidget(parent)
{
    useEnglishForQt();
    setLocale(QLocale());
    setWindowTitle(applicationTitle);
    setAutoFillBackground(true);

    auto* rootLayout = new QVBoxLayout(this);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    m_homeScope = new QWidget(this);
    rootLayout->addWidget(m_homeScope);
    auto* homeLayout = new QVBoxLayout(m_homeScope);
    homeLayout->setContentsMargins(0, 0, 0, 0);

    applyTheme();
    applyDirection();
    if (!makeHome) {
        makeHome = [](PemuLanguage language, LanguageCallback) { return new AppNamePage(language); };
    }
    m_home = makeHome(m_state.language, languageCallback());
    if (m_home)
        homeLayout->addWidget(m_home);
}

QString PemuApp::localeCode() const
{
    return pemu::localeCode(m_state.language);
}

PemuTheme PemuApp::theme() const
{
    return themeFor(m_state.language);
}

PemuApp::LanguageCallback PemuApp::languageCallback()
{
    return [self = QPointer<PemuApp>(this)](PemuLanguage language) {
        if (self)
            self->onLanguageChanged(language);
    };
}

void PemuApp::onLanguageChanged(PemuLanguage language)
{
    if (language == m_state.language)
        return;
    if (theme() != themeFor(language) && isVisible())
        pemu::crossFade(this, themeFade);
    m_state.language = language;
    applyTheme();
    applyDirection();
    pemu::applyLanguageToTree(m_homeScope, language);
    Q_EMIT languageChanged(language);
}

void PemuApp::applyTheme()
{
    theme().applyToApplication();
    window()->setWindowTitle(applicationTitle);
}

void PemuApp::applyDirection()
{
    m_homeScope->setLayoutDirection(pemu::textDirection(m_state.language));
}
