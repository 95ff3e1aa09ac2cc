#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/theme/PemuTheme.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// The app root. It holds the interface language, Arabic at every start and kept in memory only,
// and applies what follows from it to the whole application: the theme (palette, style sheet,
// font: Kufi for Arabic and Kurdish, the platform default for English), and the explicit text
// direction around the home (right to left unless English). Qt's own texts and the default
// direction of dialogs stay English and left to right in every language.
//
// A change of language never rebuilds the interface. onLanguageChanged re-applies the theme
// and the direction, then calls pemu::LanguageAware::applyLanguage on every widget of the tree
// that implements it (parents before children): screens re-apply their texts in place and keep
// typed text, scroll positions and loaded data. A screen that needs the callback itself (the
// language menus) receives it from the home factory and passes it on.
class PemuApp : public QWidget {
    Q_OBJECT

public:
    using LanguageCallback = std::function<void(PemuLanguage)>;
    // Builds the home for the first language; onLanguageChanged is the callback that changes it.
    using HomeFactory = std::function<QWidget*(PemuLanguage language, LanguageCallback onLanguageChanged)>;

    static inline const QString applicationTitle = QStringLiteral("PEMU Retail");

    // Without a factory the home is the page that shows the application's name.
    explicit PemuApp(HomeFactory makeHome = {}, QWidget* parent = nullptr);

    PemuLanguage language() const { return m_state.language; }
    // The locale requested for the language ("ar", "en", "ku"); Qt itself stays en_US.
    QString localeCode() const;
    PemuTheme theme() const;
    QWidget* home() const { return m_home; }
    // The region whose direction follows the language; the home fills it.
    QWidget* homeScope() const { return m_homeScope; }

    // A callback for screens that change the language; harmless after the root is gone.
    LanguageCallback languageCallback();

public Q_SLOTS:
    void onLanguageChanged(PemuLanguage language);

Q_SIGNALS:
    void languageChanged(PemuLanguage language);

private:
    struct PemuAppState {
        PemuLanguage language = PemuLanguage::arabic;
    };

    void applyTheme();
    void applyDirection();

    PemuAppState m_state;
    QWidget* m_homeScope = nullptr;
    QPointer<QWidget> m_home;
};
