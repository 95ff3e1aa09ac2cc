/*
 * Reads the company settings out of the server's JSON, works out what each control shows, and
 * builds the JSON sent back on a save. The functions keep no state between calls: each takes the
 * record it needs and leaves it unchanged. Lookups go through one helper that treats a missing key
 * and a null alike, and each function then picks its own fallback. Some results are references or
 * pointers into the record passed in, so that record must outlive them.
 */
#include "features/settings/CompanySettings.h"

#include "core/util/NumberText.h"

namespace pemu {

namespace {

// The reference points into `object`, or to a shared null when `object` is no object or lacks the
// key. Callers can therefore chain lookups without checking first, but must not hold the result
// across a change to the record.
const Json& member(const Json& object, const char* key)
{
    static const Json missing;
    if (!object.is_object())
        return missing;
    const auto found = object.find(key);
    return found == object.end() ? missing : *found;
}

// A null comes out as the word "null", so callers that want a blank or a "0" test is_null() before
// coming here.
QString textForm(const Json& value)
{
    return QString::fromStdString(valueText(value));
}

// A group of the answer: an object, or an empty record when missing or null.
Json groupOf(const Json& data, const char* key)
{
    const Json& value = member(data, key);
    if (value.is_null())
        return Json::object();
    // An array, string or number here is a malformed answer: "print": null gives {}, while
    // "print": [] throws.
    if (!value.is_object())
        throw SettingsFormatError(std::string("settings: \"") + key + "\" is not an object");
    return value;
}

}  // namespace

CompanySettings companySettingsFromAnswer(const Json& answer)
{
    // An answer that is no object at all has no "data" either, so it yields empty groups with
    // every flag false instead of an exception.
    const Json data = groupOf(answer, "data");
    CompanySettings settings;
    settings.company = groupOf(data, "company");
    settings.currency = groupOf(data, "currency");
    settings.cashier = groupOf(data, "cashier");
    settings.print = groupOf(data, "print");
    // The flags are read from `data`, not from the copies above: a missing group and a sent {}
    // both end up as {} there, yet only the sent one counts as arrived.
    settings.currencyArrived = member(data, "currency").is_object();
    settings.cashierArrived = member(data, "cashier").is_object();
    settings.printArrived = member(data, "print").is_object();
    return settings;
}

QStringList baseCurrencyOptions(const Json& currency)
{
    const Json& list = member(currency, "base_currency_options");
    if (!list.is_array())
        return {QStringLiteral("IQD")};
    QStringList options;
    for (const Json& code : list)
        options << textForm(code);
    // The result is never empty, and shownBaseCurrency relies on that when it calls front(). With
    // "base_currency" "USD" and an empty list the only option is "USD".
    if (options.isEmpty()) {
        const Json& base = member(currency, "base_currency");
        options << (base.is_null() ? QStringLiteral("IQD") : textForm(base));
    }
    return options;
}

QString shownBaseCurrency(const Json& currency)
{
    const QStringList options = baseCurrencyOptions(currency);
    const QString held = heldBaseCurrency(currency);
    return options.contains(held) ? held : options.front();
}

bool canChangeBaseCurrency(const Json& currency)
{
    const Json& flag = member(currency, "can_change_base_currency");
    // The type is tested first because get<bool>() throws on a value that is not a boolean; a 1 or
    // "true" reads as false.
    return flag.is_boolean() && flag.get<bool>();
}

QString heldBaseCurrency(const Json& currency)
{
    return textForm(member(currency, "base_currency"));
}

std::vector<const Json*> currencyRates(const Json& currency)
{
    // The pointers lead into `currency` and dangle once its list is changed or replaced. Positions
    // count objects only: in [A, 5, B] the record B is at 1, which is also its row number in the
    // controller.
    std::vector<const Json*> rates;
    const Json& list = member(currency, "currencies");
    if (!list.is_array())
        return rates;
    for (const Json& rate : list) {
        // Entries that are not records name no currency and carry no rate: nothing to show or send.
        if (rate.is_object())
            rates.push_back(&rate);
    }
    return rates;
}

bool isBaseCurrencyRate(const Json& rate, const Json& currency)
{
    return textForm(member(rate, "code")) == heldBaseCurrency(currency);
}

QString rateFieldText(const Json& rate, const char* key)
{
    const Json& value = member(rate, key);
    return value.is_null() ? QStringLiteral("0") : textForm(value);
}

QString currencyName(const QString& code, const PemuStrings& strings)
{
    // The match is exact, so "usd" is returned as it stands.
    if (code == QLatin1String("IQD"))
        return strings.settingsIraqiDinar();
    if (code == QLatin1String("USD"))
        return strings.settingsUsDollar();
    if (code == QLatin1String("SYP"))
        return strings.settingsSyrianPound();
    return code;
}

Json currencySaveBody(const Json& currency)
{
    // The list becomes an object keyed by code: a USD record that is enabled with customer rate
    // "1500" and no store rate becomes "USD": {"is_enabled": true, "customer_rate": "1500",
    // "store_rate": "0"}.
    Json rates = Json::object();
    for (const Json* rate : currencyRates(currency)) {
        // Keeps the JSON type of the held rate: a number goes out as a number, and text typed into
        // the field as a string.
        const auto rateAsHeld = [&](const char* key) {
            const Json& value = member(*rate, key);
            return value.is_null() ? Json("0") : value;
        };
        const Json& enabled = member(*rate, "is_enabled");
        Json entry = Json::object();
        entry["is_enabled"] = enabled.is_boolean() && enabled.get<bool>();
        entry["customer_rate"] = rateAsHeld("customer_rate");
        entry["store_rate"] = rateAsHeld("store_rate");
        // Assigning over an existing member keeps its place and takes the later record's values.
        rates[valueText(member(*rate, "code"))] = std::move(entry);
    }
    Json body = Json::object();
    body["base_currency"] = member(currency, "base_currency");
    body["currencies"] = std::move(rates);
    return body;
}

bool policyOn(const Json& cashier, const char* key)
{
    const Json& value = member(cashier, key);
    return value.is_boolean() && value.get<bool>();
}

QString identityFieldText(const Json& print, const char* key)
{
    const Json& value = member(print, key);
    // Without the null test the field would load with the word "null".
    return value.is_null() ? QString() : textForm(value);
}

std::vector<PrintChoice> printChoices(const PemuStrings& strings)
{
    // templates("a4_", 7) gives the values "a4_1" to "a4_7", each labelled with the translated
    // word and its number.
    const auto templates = [&](const char* prefix, int count) {
        std::vector<std::pair<QString, QString>> options;
        for (int number = 1; number <= count; ++number)
            options.emplace_back(QString::fromLatin1(prefix) + QString::number(number),
                                 strings.settingsTemplate() + QLatin1Char(' ') + QString::number(number));
        return options;
    };
    // The order of options matters: shownChoice falls back to the first of each list, here
    // "thermal", "ask", "thermal_1" and "a4_1".
    return {
        {"default_print_mode",
         strings.settingsDefaultPrintFormat(),
         {{QStringLiteral("thermal"), strings.settingsThermal()}, {QStringLiteral("a4"), strings.settingsA4()}}},
        {"pos_print_behavior",
         strings.settingsAfterCheckout(),
         {{QStringLiteral("ask"), strings.settingsAskWhetherToPrint()},
          {QStringLiteral("inline"), strings.settingsPrintDirectly()},
          {QStringLiteral("disabled"), strings.settingsDoNotPrint()}}},
        {"thermal_invoice_template", strings.settingsThermalTemplate(), templates("thermal_", 5)},
        {"a4_invoice_template", strings.settingsA4Template(), templates("a4_", 7)},
    };
}

QString shownChoice(const Json& print, const PrintChoice& choice)
{
    const Json& value = member(print, choice.key);
    if (value.is_string()) {
        const QString held = QString::fromStdString(value.get<std::string>());
        for (const auto& option : choice.options) {
            if (option.first == held)
                return held;
        }
    }
    // Needs at least one option. A held "thermal_9" shows as "thermal_1", but the record keeps its
    // value until the user chooses.
    return choice.options.front().first;
}

bool hasLogoAddress(const Json& print)
{
    return !member(print, "business_logo_url").is_null();
}

Json printSaveBody(const Json& print, const std::map<QString, QString>& identityTexts)
{
    // Starting from the whole record sends back the keys that have no field on the screen with the
    // values they came with.
    Json body = print.is_object() ? print : Json::object();
    for (const char* key : kIdentityKeys) {
        const auto field = identityTexts.find(QString::fromLatin1(key));
        // A key without a field keeps the record's value, while a field holding only spaces is
        // sent as an empty string.
        if (field != identityTexts.end())
            body[key] = field->second.trimmed().toStdString();
    }
    return body;
}

}  // namespace pemu
