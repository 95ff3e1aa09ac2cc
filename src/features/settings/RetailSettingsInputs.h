#pragma once

#include "core/localization/PemuLanguage.h"

#include <QString>

#include <functional>

// What the workspace hands the settings section. The screen is kept across a branch switch:
// only a change of user or company is a change of scope.
struct RetailSettingsInputs {
    PemuLanguage language = PemuLanguage::arabic;
    std::function<void(PemuLanguage)> onLanguageChanged;  // switches the whole app's language
    QString accessToken;
    QString companyName;  // shown when the loaded settings name no company
    QString userName;
    bool offline = false;    // the session was opened without the server: no request is made
    bool canView = false;    // "settings.view" or "settings.manage"
    bool canManage = false;  // "settings.manage": editing and saving
};
