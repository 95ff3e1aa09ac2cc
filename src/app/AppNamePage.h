#pragma once

#include "core/localization/LanguageAware.h"

#include <QWidget>

class QLabel;

// The home until the sign-in gate takes its place: the application's name on the page.
class AppNamePage : public QWidget, public pemu::LanguageAware {
    Q_OBJECT

public:
    explicit AppNamePage(PemuLanguage language, QWidget* parent = nullptr);

    void applyLanguage(PemuLanguage language) override;

private:
    QLabel* m_title;
};
