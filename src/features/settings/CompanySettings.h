#pragma once

#include "core/localization/PemuStrings.h"
#include "core/util/Json.h"

#include <QString>
#include <QStringList>

#include <map>
#include <stdexcept>
#include <vector>

// The company's settings as the server keeps them, and the rules the settings screen applies to
// them: reading the one answer of GET /settings, what each control shows, and the body of each
// group's save. Plain functions over the server's records, so they are tested without a window.
namespace pemu {

// An answer whose settings are not shaped as objects where objects belong.
class SettingsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The "data" of GET /settings, each group a copy of its own; a missing or null group is an
// empty record.
struct CompanySettings {
    Json company = Json::object();
    Json currency = Json::object();  // CurrencySettings
    Json cashier = Json::object();   // CashierPolicies
    Json print = Json::object();     // PrintSettings
    // Which groups the answer held as objects. A missing or null group is shown empty but was
    // not loaded: saving it would overwrite the company's settings with blanks.
    bool currencyArrived = false;
    bool cashierArrived = false;
    bool printArrived = false;
};

// Raises SettingsFormatError when "data" or one of its groups is neither missing, null nor an
// object.
CompanySettings companySettingsFromAnswer(const Json& answer);

// ---- Currencies ----

// The codes the base currency may be set to ("IQD" alone when the server sends no list). An
// empty list offers the held base currency, so the drop-down always has a value to show.
QStringList baseCurrencyOptions(const Json& currency);
// The option the drop-down shows: "base_currency" when the options hold it, else the first.
QString shownBaseCurrency(const Json& currency);
// Only the boolean true unlocks the choice.
bool canChangeBaseCurrency(const Json& currency);
// The text form of "base_currency" ("null" when there is none).
QString heldBaseCurrency(const Json& currency);
// The rate records of "currencies" that are objects, in the list's order.
std::vector<const Json*> currencyRates(const Json& currency);
bool isBaseCurrencyRate(const Json& rate, const Json& currency);
// What a rate field starts with: the held value's text form, "0" when there is none.
QString rateFieldText(const Json& rate, const char* key);
// "IQD", "USD" and "SYP" by name; any other code unchanged.
QString currencyName(const QString& code, const PemuStrings& strings);

// PUT /settings/currencies: the held base currency and one member per rate code (a later
// record with the same code replaces an earlier one), each rate as held ("0" when absent).
Json currencySaveBody(const Json& currency);

// ---- Cashier policies ----

inline constexpr const char* kCashierPolicyKeys[] = {"below_cost_require_reason", "invoice_adjust_require_reason",
                                                     "sales_rounding_enabled"};
// Only the boolean true counts as on.
bool policyOn(const Json& cashier, const char* key);

// ---- Print settings ----

// The identity keys in the order their fields are shown.
inline constexpr const char* kIdentityKeys[] = {"business_name", "business_phone", "business_address", "receipt_title",
                                                "tagline",       "tax_number",     "footer_note"};
// The text a field of an identity key loads with (empty for a missing or null value).
QString identityFieldText(const Json& print, const char* key);

// One of the four print choices: its key and its options, each a value and its shown text.
struct PrintChoice {
    const char* key;
    QString label;
    std::vector<std::pair<QString, QString>> options;
};
std::vector<PrintChoice> printChoices(const PemuStrings& strings);
// The option value a drop-down shows: the held value when it is an option, else the first.
QString shownChoice(const Json& print, const PrintChoice& choice);
// The logo note is shown while the record holds a logo address other than null.
bool hasLogoAddress(const Json& print);

// PUT /settings/print: the record as held with every identity key that has a field set to the
// field's text, surrounding white space removed.
Json printSaveBody(const Json& print, const std::map<QString, QString>& identityTexts);

}  // namespace pemu
