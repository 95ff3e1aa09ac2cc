/*
 * Answers the settings requests from three JSON groups (currency, cashier, print) that the
 * constructor fills and that live in memory only; the company part is read from the server's data
 * at request time. A request passes the permission check first, then, for a change, the body
 * check, then the checks of its fields. Faults are gathered in a FieldErrors and answered
 * together, and a group is written only when there are none, so a refused request changes nothing.
 * A successful change answers with the whole group as it now stands.
 */
#include "devserver/SettingsRoutes.h"

#include "devserver/AmountLimits.h"
#include "devserver/FieldErrors.h"
#include "devserver/PurchaseData.h"

#include <algorithm>
#include <cmath>

namespace pemu::devserver {

namespace {

// Print keys that hold free text or null; updatePrint limits their length.
const char* const kIdentityKeys[] = {"business_name", "business_phone", "business_address", "receipt_title",
                                     "tagline",       "tax_number",     "footer_note"};
// Cashier keys that must be booleans, whatever m_cashier holds for them at the time.
const char* const kPolicyKeys[] = {"below_cost_require_reason", "invoice_adjust_require_reason",
                                   "sales_rounding_enabled"};
// Print keys whose value must be one of printOptions(key). A key added here needs its own branch
// there, or it is checked against the A4 templates.
const char* const kChoiceKeys[] = {"default_print_mode", "pos_print_behavior", "thermal_invoice_template",
                                   "a4_invoice_template"};
const char* const kLogoKey = "business_logo_url";
const char* const kUnknownField = "الحقل غير معروف.";

// A key the group already holds (one a newer server added), given a value of the kind it
// holds there; one held as null takes any plain value.
bool sameShape(const Json& group, const std::string& key, const Json& value)
{
    // The key must exist already, so a request can change a group's values but can't add keys to
    // it.
    const auto held = group.find(key);
    if (held == group.end())
        return false;
    // Numbers are compared as a kind because the JSON library has separate types for signed,
    // unsigned and floating values: a held 1 accepts 1.5, which the plain type comparison would
    // refuse. A held null accepts text, a number, a boolean or null, but no object or array.
    return (held->is_null() && value.is_primitive()) || (held->is_number() && value.is_number())
           || held->type() == value.type();
}

// N is deduced from the array, so a list can grow without its length being passed anywhere. The
// std::string comparison is by text, not by pointer.
template <std::size_t N>
bool isOneOf(const std::string& key, const char* const (&keys)[N])
{
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* known) { return key == known; });
}

// False when the list is not an array. A null value is found only if the list holds a null, which
// is how a missing base currency fails its check.
bool holds(const Json& list, const Json& value)
{
    return list.is_array() && std::find(list.begin(), list.end(), value) != list.end();
}

// Returns a pointer into the currencies array of the given group, so a write through it changes
// the group itself; it holds only until that array is resized or replaced. Null means that the
// code is unknown.
Json* rateOf(Json& currency, const std::string& code)
{
    for (Json& rate : currency["currencies"]) {
        if (rate.value("code", "") == code)
            return &rate;
    }
    return nullptr;
}

// A rate as the server keeps it: a number (a whole one without a fraction), nothing when the
// value is not a number or a text of one within the rates the server takes.
std::optional<Json> positiveRate(const Json& value)
{
    const std::optional<double> number = numericValue(value);
    if (!number || *number < AmountLimits::kSmallestRate || *number > AmountLimits::kLargestRate)
        return std::nullopt;
    // A JSON number is kept exactly as sent; only text goes through the conversion below.
    if (value.is_number())
        return value;
    // The text "1500" becomes the integer 1500, while "0.12" stays a double. The 9e15 bound lies
    // just under 2^53, up to which a double holds whole numbers exactly, and keeps the cast to
    // long long in range.
    const double whole = std::trunc(*number);
    if (whole == *number && std::fabs(whole) < 9e15)
        return Json(static_cast<long long>(whole));
    return Json(*number);
}

// The allowed values of one of the kChoiceKeys. Keys without a branch of their own fall through to
// the A4 templates, so callers must pass only keys from that list.
std::vector<std::string> printOptions(const std::string& key)
{
    // Counts from 1 and includes the last number: "thermal_" with 5 gives thermal_1 to thermal_5.
    const auto numbered = [](const std::string& prefix, int count) {
        std::vector<std::string> values;
        for (int number = 1; number <= count; ++number)
            values.push_back(prefix + std::to_string(number));
        return values;
    };
    if (key == "default_print_mode")
        return {"thermal", "a4"};
    if (key == "pos_print_behavior")
        return {"ask", "inline", "disabled"};
    if (key == "thermal_invoice_template")
        return numbered("thermal_", 5);
    return numbered("a4_", 7);
}

}  // namespace

SettingsRoutes::SettingsRoutes(DevServer& server) : m_server(server)
{
    // The constructor runs outside a route handler, so it takes the server's lock through withData
    // to read the company name. The name is copied once; a later change to the company doesn't
    // reach the print group.
    const std::string companyName = server.withData([](DemoData& data) { return data.company.value("name", ""); });
    // The company has sales already, so its base currency is locked.
    m_currency = Json{{"base_currency", "IQD"},
                      {"base_currency_options", Json::array({"IQD", "USD"})},
                      {"can_change_base_currency", false},
                      {"currencies", Json::array({
                                         Json{{"code", "IQD"}, {"is_enabled", true}, {"customer_rate", 1}, {"store_rate", 1}},
                                         Json{{"code", "USD"}, {"is_enabled", true}, {"customer_rate", 1500}, {"store_rate", 1490}},
                                         Json{{"code", "SYP"}, {"is_enabled", false}, {"customer_rate", 0.12}, {"store_rate", 0.11}},
                                     })}};
    m_cashier = Json{{"below_cost_require_reason", true},
                     {"invoice_adjust_require_reason", false},
                     {"sales_rounding_enabled", false}};
    m_print = Json{{"business_name", companyName},
                   {"business_phone", "07700000001"},
                   {"business_address", "بغداد - المنصور"},
                   {"receipt_title", "فاتورة"},
                   {"tagline", nullptr},
                   {"tax_number", nullptr},
                   {"footer_note", "شكراً لتعاملكم معنا"},
                   {"default_print_mode", "thermal"},
                   {"pos_print_behavior", "ask"},
                   {"thermal_invoice_template", "thermal_1"},
                   {"a4_invoice_template", "a4_1"},
                   {"business_logo_url", nullptr}};

    // Registered after the groups are filled, so a handler can't meet an empty one. The lambdas
    // keep `this`, so the module must live as long as the server can call them.
    server.handle("GET", "/settings", [this](RouteContext& context) { show(context); });
    server.handle("PUT", "/settings/currencies", [this](RouteContext& context) { updateCurrencies(context); });
    server.handle("PUT", "/settings/cashier", [this](RouteContext& context) { updateCashier(context); });
    server.handle("PUT", "/settings/print", [this](RouteContext& context) { updatePrint(context); });
}

// "settings.manage" is enough for reading too, while "settings.view" counts only when `manage` is
// false. On false the 403 is already written, so the caller must return without answering again.
// Needs context.user to be set.
bool SettingsRoutes::allowed(RouteContext& context, bool manage)
{
    const auto& permissions = context.user->permissions;
    const auto has = [&](const char* permission) {
        return std::find(permissions.begin(), permissions.end(), permission) != permissions.end();
    };
    if (has("settings.manage") || (!manage && has("settings.view")))
        return true;
    context.error(403, "ليست لديك صلاحية لإعدادات الشركة.");
    return false;
}

// A body that can't be read and one that is valid JSON but no object, such as a list, get the same
// answer. The handlers rely on the object: looking up keys with value() throws on other JSON
// types.
std::optional<Json> SettingsRoutes::objectBody(RouteContext& context)
{
    std::optional<Json> body = context.jsonBody();
    if (!body || !body->is_object()) {
        context.error(422, "البيانات المرسلة غير صالحة.");
        return std::nullopt;
    }
    return body;
}

void SettingsRoutes::show(RouteContext& context)
{
    if (!allowed(context, false))
        return;
    Json data = Json::object();
    data["company"] = context.data.company;
    data["currency"] = m_currency;
    data["cashier"] = m_cashier;
    data["print"] = m_print;
    context.json(200, Json{{"data", std::move(data)}});
}

void SettingsRoutes::updateCurrencies(RouteContext& context)
{
    if (!allowed(context, true))
        return;
    const std::optional<Json> body = objectBody(context);
    if (!body)
        return;
    FieldErrors errors;
    // The body is const, and the const operator[] must not be used with a missing key, hence
    // contains() first. A missing base currency becomes null and is refused as unknown, so the
    // request has to name it even when it stays the same.
    const Json base = body->contains("base_currency") ? (*body)["base_currency"] : Json();
    if (!holds(m_currency["base_currency_options"], base))
        errors.add("base_currency", "العملة الأساسية غير معروفة.");
    else if (base != m_currency["base_currency"] && !m_currency.value("can_change_base_currency", false))
        errors.add("base_currency", "لا يمكن تغيير العملة الأساسية لوجود حركات محفوظة.");

    Json rates = body->value("currencies", Json());
    if (!rates.is_object()) {
        errors.add("currencies", "قائمة العملات غير صالحة.");
        // With an empty object the loop below does nothing. A list left in place would be walked
        // by index and add faults for codes such as "0".
        rates = Json::object();
    }
    // Checked entries wait here until the whole request has passed, so one bad rate doesn't leave
    // the other currencies half updated.
    std::vector<std::pair<std::string, Json>> accepted;
    for (const auto& [code, entry] : rates.items()) {
        const std::string field = "currencies." + code;
        if (rateOf(m_currency, code) == nullptr) {
            errors.add(field, "العملة غير معروفة.");
            continue;
        }
        if (!entry.is_object()) {
            errors.add(field, "بيانات العملة غير صالحة.");
            continue;
        }
        // Built from the three known fields only; anything else in the entry is dropped without an
        // error. An entry without is_enabled counts as disabled.
        Json kept = Json::object();
        const Json enabled = entry.value("is_enabled", Json(false));
        if (!enabled.is_boolean())
            errors.add(field + ".is_enabled", "قيمة التفعيل غير صالحة.");
        kept["is_enabled"] = enabled.is_boolean() && enabled.get<bool>();
        // The base currency's rate is 1 whatever is sent for it.
        const bool isBase = Json(code) == base;
        for (const char* key : {"customer_rate", "store_rate"}) {
            const std::optional<Json> rate = positiveRate(entry.value(key, Json()));
            // Tested before the rate, so an unusable rate sent for the base currency is no error.
            // With base IQD, a customer_rate of 5 for IQD is kept as 1.
            if (isBase)
                kept[key] = 1;
            else if (rate)
                kept[key] = *rate;
            else
                errors.add(field + "." + key, "يجب أن يكون سعر الصرف رقماً موجباً.");
        }
        accepted.emplace_back(code, std::move(kept));
    }
    if (!errors.empty()) {
        errors.answer(context);
        return;
    }
    m_currency["base_currency"] = base;
    for (auto& [code, kept] : accepted) {
        // Not null, because the check loop let through only codes that rateOf found, and the array
        // hasn't changed since.
        Json& rate = *rateOf(m_currency, code);
        // Merged field by field, so the entry keeps its code. Currencies that the request didn't
        // list stay as they were.
        for (auto& [key, value] : kept.items())
            rate[key] = value;
    }
    context.json(200, Json{{"message", "تم حفظ العملات."}, {"data", m_currency}});
}

void SettingsRoutes::updateCashier(RouteContext& context)
{
    if (!allowed(context, true))
        return;
    const std::optional<Json> body = objectBody(context);
    if (!body)
        return;
    FieldErrors errors;
    // Only the keys sent are checked and later stored, so a partial body is fine and an empty
    // object succeeds without changing anything.
    for (const auto& [key, value] : body->items()) {
        if (isOneOf(key, kPolicyKeys)) {
            if (!value.is_boolean())
                errors.add(key, "القيمة يجب أن تكون صح أو خطأ.");
        } else if (!sameShape(m_cashier, key, value)) {
            errors.add(key, kUnknownField);
        }
    }
    if (!errors.empty()) {
        errors.answer(context);
        return;
    }
    for (const auto& [key, value] : body->items())
        m_cashier[key] = value;
    context.json(200, Json{{"message", "تم حفظ سياسات الكاشير."}, {"data", m_cashier}});
}

void SettingsRoutes::updatePrint(RouteContext& context)
{
    if (!allowed(context, true))
        return;
    std::optional<Json> body = objectBody(context);
    if (!body)
        return;
    FieldErrors errors;
    for (const auto& [key, value] : body->items()) {
        if (isOneOf(key, kIdentityKeys)) {
            // Null clears the field. The limit counts the UTF-8 bytes of the text: 500 Latin
            // letters fit, but only 250 Arabic ones at two bytes each.
            if (!value.is_null() && !value.is_string())
                errors.add(key, "النص غير صالح.");
            else if (value.is_string() && value.get<std::string>().size() > 500)
                errors.add(key, "النص أطول من المسموح.");
        } else if (isOneOf(key, kChoiceKeys)) {
            const std::vector<std::string> options = printOptions(key);
            if (!value.is_string() || std::find(options.begin(), options.end(), value.get<std::string>()) == options.end())
                errors.add(key, "الخيار غير معروف.");
        } else if (key == kLogoKey) {
            // The type is checked although the value is not stored below: a number sent for the
            // logo refuses the whole request.
            if (!value.is_null() && !value.is_string())
                errors.add(key, "النص غير صالح.");
        } else if (!sameShape(m_print, key, value)) {
            errors.add(key, kUnknownField);
        }
    }
    if (!errors.empty()) {
        errors.answer(context);
        return;
    }
    // The logo is uploaded through the web system; what the app sends back for it is ignored.
    for (const auto& [key, value] : body->items()) {
        if (key != kLogoKey)
            m_print[key] = value;
    }
    context.json(200, Json{{"message", "تم حفظ إعدادات الطباعة."}, {"data", m_print}});
}

}  // namespace pemu::devserver
