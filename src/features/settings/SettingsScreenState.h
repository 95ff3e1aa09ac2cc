#pragma once

#include "core/localization/PemuStrings.h"
#include "core/util/Json.h"

#include <QString>

#include <map>
#include <optional>

namespace pemu {

// The screen's four groups, in the order of their chips.
enum class SettingsGroup { currency, cashier, print, app };
inline constexpr SettingsGroup kSettingsGroups[] = {SettingsGroup::currency, SettingsGroup::cashier,
                                                    SettingsGroup::print, SettingsGroup::app};
// "_SettingsGroup.currency" and so on.
QString settingsGroupText(SettingsGroup group);

// A notice above the panel. Fixed messages are kept by kind, so they follow a change of
// language; a failure keeps the text it came with (the server's words).
struct SettingsNotice {
    enum class Kind { needConnection, cannotView, saved, failure, groupNotLoaded };
    Kind kind = Kind::failure;
    QString failureText;

    QString text(const PemuStrings& strings) const;
    bool operator==(const SettingsNotice& other) const = default;
};

// What the settings screen shows. The records are the server's maps, edited in place.
struct SettingsScreenState {
    // One text per identity key of the print record; empty until a load has succeeded.
    std::map<QString, QString> _controllers;
    SettingsGroup _group = SettingsGroup::currency;
    Json _data = Json::object();      // CompanySettings of the last successful load
    Json _currency = Json::object();  // CurrencySettings being edited
    Json _cashier = Json::object();   // CashierPolicies being edited
    Json _print = Json::object();     // PrintSettings being edited
    bool _loading = true;
    bool _saving = false;
    bool _quickUnlockOn = false;
    std::optional<SettingsNotice> _error;
    std::optional<SettingsNotice> _success;

    // Counts the loads: only the latest one's answer is applied.
    quint64 _requestId = 0;
    // Whether the records come from the server; before that they are empty, and saving them
    // would overwrite the company's settings with blanks.
    bool _loaded = false;
    // The same for each company group (currency, cashier, print): a group the last successful
    // load did not hold stays unsaved.
    bool _currencyLoaded = false;
    bool _cashierLoaded = false;
    bool _printLoaded = false;

    // Whether the group's records came from the server (the app group is the device's own).
    bool groupLoaded(SettingsGroup group) const
    {
        switch (group) {
        case SettingsGroup::currency:
            return _currencyLoaded;
        case SettingsGroup::cashier:
            return _cashierLoaded;
        case SettingsGroup::print:
            return _printLoaded;
        case SettingsGroup::app:
            break;
        }
        return true;
    }
};

}  // namespace pemu
