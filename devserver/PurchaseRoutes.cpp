/*
 * Answers the requests for purchase invoices: the form's options, a filtered page, one invoice,
 * creation and editing. Each handler first passes through purchasingBranch, directly or by way of
 * bodyAndBranch, and a helper that returns nothing has already written the error answer, so the
 * handler just returns. Creation and editing share checkedInvoice, which gathers the field errors
 * into one answer and builds the invoice to store. PurchaseData then keeps it and works out the
 * totals, so amounts such as the total or the due sum are not taken from the client.
 */
#include "devserver/PurchaseRoutes.h"

#include "devserver/AmountLimits.h"
#include "devserver/AuthRoutes.h"
#include "devserver/CatalogRoutes.h"
#include "devserver/FieldErrors.h"
#include "devserver/SettingsRoutes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <regex>

namespace pemu::devserver {

namespace {

constexpr long long kMaxPerPage = 100;
// The same keys that PurchaseData::settleTotals adds up; an expense added here must be added there
// too, or it is stored without counting in the total.
const char* const kExpenseKeys[] = {"shipping_expense", "customs_expense", "transport_expense", "labor_expense",
                                    "other_expense"};

bool hasPermission(const DemoUser& user, const std::string& permission)
{
    return std::find(user.permissions.begin(), user.permissions.end(), permission) != user.permissions.end();
}

// Copies the ids out inside withData, so nothing refers to the server's data once the call is
// over.
std::vector<long long> branchIdsOf(DevServer& server)
{
    return server.withData([](DemoData& data) {
        std::vector<long long> ids;
        for (const DemoBranch& branch : data.branches)
            ids.push_back(branch.id);
        return ids;
    });
}

// Changes ASCII letters, which is enough for currency codes. The unsigned char keeps std::toupper
// defined for bytes above 127.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// PurchaseData::list compares the search with lowered names and notes, so the search text has to
// go through this first.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // A text of blanks only must end here, since substr with npos as its start would throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Gives a shared null when the key is absent or `object` is no object, so callers can test the
// type directly. Otherwise the reference points into `object`, which must outlive it; do not pass
// a temporary.
const Json& member(const Json& object, const std::string& key)
{
    static const Json missing;
    if (!object.is_object())
        return missing;
    const auto it = object.find(key);
    return it == object.end() ? missing : *it;
}

// Takes 3, 3.0 and a text that parseIdText accepts; 3.5, null and the other kinds give nothing.
std::optional<long long> wholeNumber(const Json& value)
{
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Below 9e15 a double still holds every whole number exactly (the limit is 2^53, about
        // 9.007e15), so the cast neither loses digits nor overflows.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9e15)
            return static_cast<long long>(number);
        return std::nullopt;
    }
    if (value.is_string())
        return parseIdText(value.get<std::string>());
    return std::nullopt;
}

bool isCalendarDate(const std::string& text)
{
    // The fixed shape also refuses "2026-2-5", which would break the text comparison of dates in
    // the list. Static, so the pattern is compiled only once.
    static const std::regex shape("\\d{4}-\\d{2}-\\d{2}");
    if (!std::regex_match(text, shape))
        return false;
    int year = 0, month = 0, day = 0;
    std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day);
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // Catches days the shape lets through: "2026-02-30" fails, "2024-02-29" passes because that
    // year is a leap year.
    return date.ok();
}

bool oneOf(const std::string& value, std::initializer_list<const char*> allowed)
{
    return std::any_of(allowed.begin(), allowed.end(), [&](const char* item) { return value == item; });
}

// What an amount or a quantity field may hold.
struct Range {
    // Also switches on the check against `least`, which is ignored while this is false.
    bool positive = false;  // above 0, else at least 0
    double least = 0;       // the smallest positive value taken
    double most = AmountLimits::kLargestAmount;
};
constexpr Range kAmount{};
// With `least` at 0, it is the positive flag alone that refuses 0.
constexpr Range kPositiveAmount{true, 0, AmountLimits::kLargestAmount};
constexpr Range kQuantity{true, AmountLimits::kSmallestQuantity, AmountLimits::kLargestQuantity};
// For bonus pieces, where 0 is a normal value.
constexpr Range kExtraQuantity{false, 0, AmountLimits::kLargestQuantity};

// A number within `range` (a text that holds one counts); `emptyIsZero` lets "" stand for 0.
std::optional<double> checkedAmount(FieldErrors& errors, const std::string& field, const Json& value, bool emptyIsZero,
                                    Range range = kAmount)
{
    // A key missing from the body arrives here as null through member, so it also counts as 0.
    if (emptyIsZero && (value.is_null() || (value.is_string() && trimmed(value.get<std::string>()).empty())))
        return 0.0;
    // Trimmed first because numericValue refuses blanks: " 12 " is read as 12.
    const std::optional<double> number = value.is_string() ? numericValue(Json(trimmed(value.get<std::string>())))
                                                           : numericValue(value);
    // The error is recorded here, so a caller may ignore the result and still have the request
    // refused.
    if (!number || *number < 0 || (range.positive && (*number <= 0 || *number < range.least))) {
        errors.add(field, range.positive ? "يجب أن تكون القيمة رقماً أكبر من صفر." : "يجب أن تكون القيمة رقماً لا يقل عن صفر.");
        return std::nullopt;
    }
    if (*number > range.most) {
        errors.add(field, "القيمة أكبر من المسموح.");
        return std::nullopt;
    }
    return number;
}

}  // namespace

// The first 10 characters of the server time are its date, from which the seeded invoices are
// dated back. The handlers capture this object, so it must live as long as the server may call
// them. The digits caught by the path patterns reach the handlers as context.match[1].
PurchaseRoutes::PurchaseRoutes(DevServer& server)
    : m_server(server),
      m_purchases(PurchaseData::seeded(branchIdsOf(server),
                                       CatalogSeed::products(server.options().products, 0), kSeededPerBranch,
                                       server.serverTime().substr(0, 10)))
{
    server.handle("GET", "/purchase-options", [this](RouteContext& context) { options(context); });
    server.handle("GET", "/purchases", [this](RouteContext& context) { listPage(context); });
    server.handle("GET", "/purchases/(\\d+)", [this](RouteContext& context) { detail(context); });
    server.handle("POST", "/purchases", [this](RouteContext& context) { create(context); });
    server.handle("PUT", "/purchases/(\\d+)", [this](RouteContext& context) { update(context); });
}

// Checks in order that a branch is given, that the user may use it and it exists, and that the
// user may manage purchases. An unknown branch gets the same 403 as a forbidden one. When nothing
// is returned the answer is already written, and the caller must not write another.
std::optional<long long> PurchaseRoutes::purchasingBranch(RouteContext& context, const Json& branchValue)
{
    const std::optional<long long> branchId = wholeNumber(branchValue);
    if (!branchId) {
        context.validationError("branch_id", "حقل الفرع مطلوب.");
        return std::nullopt;
    }
    if (!DemoData::mayUseBranch(*context.user, *branchId) || context.data.findBranch(*branchId) == nullptr) {
        context.error(403, "لا تملك صلاحية الوصول إلى هذا الفرع.");
        return std::nullopt;
    }
    if (!hasPermission(*context.user, "purchases.manage")) {
        context.error(403, "لا تملك صلاحية إدارة المشتريات.");
        return std::nullopt;
    }
    return branchId;
}

void PurchaseRoutes::options(RouteContext& context)
{
    // Query values are text; wrapping this one in JSON sends it through the same check as a branch
    // id from a request body.
    const std::optional<long long> branchId = purchasingBranch(context, Json(context.query("branch_id").value_or("")));
    if (!branchId)
        return;
    Json currencies = Json::array();
    // Used unless a currency is marked as the base; if several are marked, the last one wins.
    std::string base = "IQD";
    for (const Json& currency : context.data.currencies) {
        currencies.push_back(Json{{"code", currency["code"]}, {"name", currency["name"]},
                                  {"rate_to_base", currency["rate_to_base"]}});
        if (currency.value("is_base", false))
            base = currency.value("code", base);
    }
    Json categories = Json::array();
    Json products = Json::array();
    // Without the catalog module the categories and products stay empty lists and the rest is
    // still answered.
    if (auto* catalog = m_server.module<CatalogRoutes>()) {
        catalog->withCatalog([&](CatalogData& data) {
            categories = data.lookups().value("categories", Json::array());
            // The largest int as page size asks for all the products in one page.
            const CatalogData::Page all = data.page(*branchId, 0, std::numeric_limits<int>::max(), std::nullopt);
            for (const Json& product : all.products) {
                Json entry = Json::object();
                // Copies a fixed set of keys; member fills in null for one the product lacks, so
                // every entry has the same shape.
                for (const char* key : {"id", "name", "code", "sku", "barcode", "base_unit_name", "cost_price",
                                        "category_id"})
                    entry[key] = member(product, key);
                products.push_back(std::move(entry));
            }
        });
    }
    Json data = Json::object();
    data["suppliers"] = PurchaseData::suppliers(context.data.currencies);
    data["currencies"] = std::move(currencies);
    data["base_currency"] = base;
    data["categories"] = std::move(categories);
    data["products"] = std::move(products);
    // The company's print settings as the settings screen last saved them.
    if (auto* settings = m_server.module<SettingsRoutes>())
        data["print_settings"] = settings->printSettings();
    else
        data["print_settings"] = Json::object();
    context.json(200, Json{{"data", std::move(data)}});
}

// A bad page number or size ends the request at once, while bad filters are gathered and answered
// together. The rows are looked up only when everything is valid.
void PurchaseRoutes::listPage(RouteContext& context)
{
    const std::optional<long long> branchId = purchasingBranch(context, Json(context.query("branch_id").value_or("")));
    if (!branchId)
        return;
    const std::optional<long long> page =
        context.wholeNumberQuery("page", 1, 1, std::numeric_limits<long long>::max(), "رقم الصفحة غير صالح.");
    if (!page)
        return;
    const std::optional<long long> perPage =
        context.wholeNumberQuery("per_page", 40, 1, kMaxPerPage, "عدد العناصر في الصفحة غير صالح.");
    if (!perPage)
        return;

    FieldErrors errors;
    PurchaseData::Filter filter;
    filter.search = lower(trimmed(context.query("search").value_or("")));
    filter.paymentStatus = context.query("payment_status");
    filter.paymentType = context.query("payment_type");
    if (filter.paymentStatus && !oneOf(*filter.paymentStatus, {"paid", "partial", "unpaid"}))
        errors.add("payment_status", "حالة الدفع غير صالحة.");
    if (filter.paymentType && !oneOf(*filter.paymentType, {"cash", "credit", "partial"}))
        errors.add("payment_type", "طريقة الدفع غير صالحة.");
    // An absent parameter leaves the filter unset, but one that cannot be read is an error, so a
    // mistyped id does not quietly list everything.
    const auto idFilter = [&](const char* key, std::optional<long long>& into) {
        if (const std::optional<std::string> text = context.query(key)) {
            into = parseIdText(*text);
            if (!into)
                errors.add(key, "المعرف غير صالح.");
        }
    };
    idFilter("supplier_id", filter.supplierId);
    idFilter("product_id", filter.productId);
    idFilter("category_id", filter.categoryId);
    const auto dateFilter = [&](const char* key, std::optional<std::string>& into) {
        // The assignment inside the condition is intended: it stores the text, and the date check
        // runs only when there is one.
        if ((into = context.query(key)) && !isCalendarDate(*into))
            errors.add(key, "التاريخ يجب أن يكون بصيغة YYYY-MM-DD.");
    };
    dateFilter("from", filter.from);
    dateFilter("to", filter.to);
    // Not checked against the known currencies; an unknown code simply matches no invoice.
    if (const std::optional<std::string> currency = context.query("currency"))
        filter.currency = upper(*currency);
    const auto totalFilter = [&](const char* key, std::optional<double>& into) {
        if (const std::optional<std::string> text = context.query(key)) {
            into = numericValue(Json(*text));
            if (!into)
                errors.add(key, "الإجمالي يجب أن يكون رقماً.");
        }
    };
    totalFilter("total_from", filter.totalFrom);
    totalFilter("total_to", filter.totalTo);
    // Must come before the listing, since a filter that failed to parse is unset and would let too
    // many rows through.
    if (!errors.empty()) {
        errors.answer(context);
        return;
    }

    // The pointers lead into the stored invoices and are used only within this request, with no
    // change to the store in between.
    const std::vector<const Json*> rows = m_purchases.list(*branchId, filter);
    const long long total = static_cast<long long>(rows.size());
    // Rounds up: 81 rows at 40 a page give (81 + 39) / 40 = 3. No rows still give one page, an
    // empty one.
    const long long lastPage = std::max(1LL, (total + *perPage - 1) / *perPage);
    Json data = Json::array();
    if (*page <= lastPage) {  // a page past the last is empty (and its offset could overflow)
        // For page 3 of those 81 rows, i runs from 80 up to min(81, 120) = 81, so one row is
        // added.
        for (long long i = (*page - 1) * *perPage; i < std::min(total, *page * *perPage); ++i)
            data.push_back(PurchaseData::summaryOf(*rows[static_cast<std::size_t>(i)]));
    }
    // One summary per currency over every matching invoice, as the purchases report reads it.
    Json summary = Json::array();
    // Runs over all rows, not only those of the page, so the sums stay the same from page to page.
    // Currencies appear in the order they are first met, and no rows give an empty summary.
    for (const Json* row : rows) {
        const std::string currency = row->value("currency", "IQD");
        auto it = std::find_if(summary.begin(), summary.end(), [&](const Json& s) { return s["currency"] == currency; });
        if (it == summary.end()) {
            summary.push_back(Json{{"currency", currency}, {"invoice_count", 0}, {"purchase_total", 0.0},
                                   {"paid_total", 0.0}, {"due_total", 0.0}});
            // Adding an entry can move the array's storage, so the iterator is taken again instead
            // of reused.
            it = summary.end() - 1;
        }
        (*it)["invoice_count"] = (*it)["invoice_count"].get<long long>() + 1;
        (*it)["purchase_total"] = (*it)["purchase_total"].get<double>() + row->value("total_amount", 0.0);
        (*it)["paid_total"] = (*it)["paid_total"].get<double>() + row->value("paid_amount", 0.0);
        (*it)["due_total"] = (*it)["due_total"].get<double>() + row->value("due_amount", 0.0);
    }
    Json meta = Json::object();
    meta["current_page"] = *page;
    meta["last_page"] = lastPage;
    meta["per_page"] = *perPage;
    meta["total"] = total;
    meta["summary"] = std::move(summary);
    context.json(200, Json{{"data", std::move(data)}, {"meta", std::move(meta)}});
}

void PurchaseRoutes::detail(RouteContext& context)
{
    const std::optional<long long> branchId = purchasingBranch(context, Json(context.query("branch_id").value_or("")));
    if (!branchId)
        return;
    // The path pattern lets through any run of digits; one that parseIdText refuses becomes 0. Ids
    // start at 1, so 0 finds nothing and ends in the 404 below.
    const Json* purchase = m_purchases.find(*branchId, parseIdText(context.match[1].str()).value_or(0));
    if (purchase == nullptr) {
        context.error(404, "فاتورة الشراء غير موجودة.");
        return;
    }
    // Lines as the detail answer names them: "name" and "unit" beside the stored product keys.
    Json detail = *purchase;
    // Works on a copy, so the stored lines keep their own keys. A line that already has "name" or
    // "unit" keeps it.
    if (detail.contains("items") && detail["items"].is_array()) {
        for (Json& line : detail["items"]) {
            if (!line.is_object())
                continue;
            if (!line.contains("name") && line.contains("product_name"))
                line["name"] = line["product_name"];
            if (!line.contains("unit") && line.contains("product_unit_name"))
                line["unit"] = line["product_unit_name"];
        }
    }
    context.json(200, Json{{"data", std::move(detail)}});
}

// Picks the invoice's fields by name, so unknown keys at the top of the body are dropped, while
// each line is copied whole. A field that fails may be left out of the object, but then an error
// is recorded and the object is not returned. With `editing` a reason for the change is required
// as well.
std::optional<Json> PurchaseRoutes::checkedInvoice(RouteContext& context, const Json& body, bool editing)
{
    FieldErrors errors;
    Json invoice = Json::object();

    const std::optional<long long> supplierId = wholeNumber(member(body, "supplier_id"));
    const Json suppliers = PurchaseData::suppliers(context.data.currencies);
    const auto supplier = std::find_if(suppliers.begin(), suppliers.end(), [&](const Json& s) {
        // Testing supplierId first makes an unreadable id match nobody, so it gets the same error
        // as an unknown supplier.
        return supplierId && s["id"].get<long long>() == *supplierId;
    });
    if (supplier == suppliers.end()) {
        errors.add("supplier_id", "المورد مطلوب.");
    } else {
        invoice["supplier_id"] = *supplierId;
        // The name comes from the supplier list, not from the body.
        invoice["supplier"] = Json{{"id", *supplierId}, {"name", (*supplier)["name"]}};
    }

    const Json& date = member(body, "date");
    if (!date.is_string() || !isCalendarDate(date.get<std::string>()))
        errors.add("date", "تاريخ الفاتورة يجب أن يكون بصيغة YYYY-MM-DD.");
    else
        invoice["date"] = date;
    const Json& notes = member(body, "notes");
    // Notes are optional: anything but text is stored as an empty text.
    invoice["notes"] = notes.is_string() ? notes : Json("");

    const Json& paymentType = member(body, "payment_type");
    const std::string payment = paymentType.is_string() ? paymentType.get<std::string>() : "";
    if (!oneOf(payment, {"cash", "credit", "partial"}))
        errors.add("payment_type", "طريقة الدفع غير صالحة.");
    invoice["payment_type"] = payment;
    // Only a partial payment must state an amount above 0. For cash and credit a blank is taken as
    // 0, and whatever is sent is replaced when the totals are settled: cash with 7 paid on a total
    // of 100 is stored as 100.
    if (const auto paid = checkedAmount(errors, "paid_amount", member(body, "paid_amount"), payment != "partial",
                                        payment == "partial" ? kPositiveAmount : kAmount))
        invoice["paid_amount"] = *paid;

    const Json& currency = member(body, "currency");
    const std::string code = currency.is_string() ? upper(currency.get<std::string>()) : "";
    // Compared after upper-casing, so "usd" matches an offered "USD".
    const bool offered = std::any_of(context.data.currencies.begin(), context.data.currencies.end(),
                                     [&](const Json& c) { return c.value("code", "") == code; });
    if (!offered)
        errors.add("currency", "العملة غير متاحة لهذا الفرع.");
    invoice["currency"] = code;
    const Json& rate = member(body, "exchange_rate");
    // Stricter than the other amounts: the rate must be a JSON number, so the text "1500" is
    // refused. The type test stands first because reading a double from another kind would throw.
    if (!rate.is_number() || !numericValue(rate) || rate.get<double>() < AmountLimits::kSmallestRate
        || rate.get<double>() > AmountLimits::kLargestRate)
        errors.add("exchange_rate", "سعر الصرف يجب أن يكون رقماً أكبر من صفر.");
    else
        invoice["exchange_rate"] = rate;

    const Json& discountType = member(body, "invoice_discount_type");
    // A missing type, or one that is not text, means no discount; an unknown text is an error.
    const std::string discount = discountType.is_string() ? discountType.get<std::string>() : "none";
    if (!oneOf(discount, {"none", "percent", "fixed"}))
        errors.add("invoice_discount_type", "نوع الخصم غير صالح.");
    invoice["invoice_discount_type"] = discount;
    if (const auto value = checkedAmount(errors, "invoice_discount_value", member(body, "invoice_discount_value"), true))
        invoice["invoice_discount_value"] = *value;
    for (const char* key : kExpenseKeys) {
        const Json& value = member(body, key);
        // The value is stored in the form it came, text or number, and null as "0".
        if (checkedAmount(errors, key, value, true))
            invoice[key] = value.is_null() ? Json("0") : value;
    }
    if (editing) {
        const Json& reason = member(body, "edit_reason");
        const std::string text = reason.is_string() ? trimmed(reason.get<std::string>()) : "";
        // The length is counted in bytes after trimming; an Arabic letter takes two in UTF-8.
        if (text.size() < 3)
            errors.add("edit_reason", "سبب التعديل مطلوب.");
        invoice["edit_reason"] = text;
    }
    // Optional, and kept just as it was sent.
    if (const Json& session = member(body, "purchase_import_session_id"); !session.is_null())
        invoice["purchase_import_session_id"] = session;

    const Json& items = member(body, "items");
    // An oversized list gets this one error, and its lines are skipped instead of each adding
    // errors of their own.
    const bool tooMany = items.is_array() && items.size() > AmountLimits::kMostLines;
    if (!items.is_array() || items.empty())
        errors.add("items", "أضف بنداً واحداً على الأقل.");
    else if (tooMany)
        errors.add("items", "عدد البنود أكبر من المسموح.");
    Json lines = Json::array();
    // May be null; product lines are then refused as not found.
    CatalogRoutes* catalog = m_server.module<CatalogRoutes>();
    // The array test is needed in the condition because a JSON text or number also reports a size,
    // which is 1.
    for (std::size_t i = 0; items.is_array() && !tooMany && i < items.size(); ++i) {
        const Json& item = items[i];
        // Errors name the line by its position from 0, such as "items.0.quantity".
        const std::string prefix = "items." + std::to_string(i) + ".";
        if (!item.is_object()) {
            errors.add(prefix + "type", "البند غير صالح.");
            continue;
        }
        // Starts from the item as sent; for a product the name and category are then overwritten
        // from the catalog, which the list's category filter relies on.
        Json line = item;
        const Json& type = member(item, "type");
        const std::string kind = type.is_string() ? type.get<std::string>() : "";
        if (kind == "product") {
            const std::optional<long long> productId = wholeNumber(member(item, "product_id"));
            std::optional<std::pair<std::string, Json>> found;
            if (productId && catalog != nullptr) {
                // Name and category are copied out, so the product pointer is not used beyond the
                // callback. The return type is spelled out because nullopt and a pair would not
                // deduce to one type. No category becomes null.
                found = catalog->withCatalog([&](CatalogData& data) -> std::optional<std::pair<std::string, Json>> {
                    const CatalogItem* product = data.find(*productId);
                    if (product == nullptr)
                        return std::nullopt;
                    return std::pair(product->name, product->categoryId ? Json(*product->categoryId) : Json());
                });
            }
            if (!found) {
                errors.add(prefix + "product_id", "المنتج غير موجود.");
            } else {
                line["product_name"] = found->first;
                line["category_id"] = found->second;
            }
        } else if (kind == "variant") {
            // Only the form of the id is checked; the line keeps the texts the client sent with
            // it.
            if (!wholeNumber(member(item, "variant_id")))
                errors.add(prefix + "variant_id", "النسخة غير موجودة.");
        } else if (kind == "manual") {
            // A manual line has no catalog entry to take a name from, so it must bring its own
            // description.
            const Json& description = member(item, "description");
            if (!description.is_string() || trimmed(description.get<std::string>()).empty())
                errors.add(prefix + "description", "اسم الصنف مطلوب.");
        } else {
            errors.add(prefix + "type", "نوع البند غير صالح.");
        }
        // Called for the errors they record; the line keeps its values as sent. Quantity and cost
        // must be given, and the cost may be 0, while a blank bonus or discount counts as 0.
        checkedAmount(errors, prefix + "quantity", member(item, "quantity"), false, kQuantity);
        checkedAmount(errors, prefix + "cost", member(item, "cost"), false);
        checkedAmount(errors, prefix + "bonus_quantity", member(item, "bonus_quantity"), true, kExtraQuantity);
        checkedAmount(errors, prefix + "line_discount_value", member(item, "line_discount_value"), true);
        const Json& lineDiscount = member(item, "line_discount_type");
        // Null covers a missing type, which settleTotals reads as no discount.
        if (!lineDiscount.is_null()
            && (!lineDiscount.is_string() || !oneOf(lineDiscount.get<std::string>(), {"none", "percent", "fixed"})))
            errors.add(prefix + "line_discount_type", "نوع الخصم غير صالح.");
        lines.push_back(std::move(line));
    }
    invoice["items"] = std::move(lines);
    // The single way out for all the errors above; past this point each field and line has met its
    // checks.
    if (!errors.empty()) {
        errors.answer(context);
        return std::nullopt;
    }
    return invoice;
}

// A body that is missing, not JSON or not an object gets the same answer as a missing branch. The
// pair holds its own copy of the body, so references the handlers take from it with member last as
// long as the pair.
std::optional<std::pair<Json, long long>> PurchaseRoutes::bodyAndBranch(RouteContext& context)
{
    const Json body = context.jsonBody().value_or(Json());
    if (!body.is_object()) {
        context.validationError("branch_id", "حقل الفرع مطلوب.");
        return std::nullopt;
    }
    const std::optional<long long> branchId = purchasingBranch(context, member(body, "branch_id"));
    if (!branchId)
        return std::nullopt;
    return std::pair(body, *branchId);
}

// The order matters. The branch check comes first, so a resend needs the same rights as the first
// sending. The uuid is looked up before the fields are checked, so a resend gets its first answer
// even if the body would no longer pass.
void PurchaseRoutes::create(RouteContext& context)
{
    const auto request = bodyAndBranch(context);
    if (!request)
        return;
    const auto& [body, branchId] = *request;
    const Json& uuid = member(body, "operation_uuid");
    // Trimming is only for the blank test; the text as sent is the key, so a resend must repeat it
    // exactly.
    if (!uuid.is_string() || trimmed(uuid.get<std::string>()).empty()) {
        context.validationError("operation_uuid", "معرف العملية مطلوب.");
        return;
    }
    // A resend of an invoice already stored: the first answer again, nothing new.
    if (const Json* first = m_purchases.answerFor(uuid.get<std::string>())) {
        context.json(200, *first);
        return;
    }
    std::optional<Json> invoice = checkedInvoice(context, body, false);
    if (!invoice)
        return;
    Json purchase = Json::object();
    purchase["branch_id"] = branchId;
    purchase["operation_uuid"] = uuid;
    // checkedInvoice sets neither "branch_id" nor "operation_uuid", so the two values above are
    // not overwritten.
    for (auto& [key, value] : invoice->items())
        purchase[key] = std::move(value);
    purchase["created_by"] = Json{{"id", context.user->id}, {"name", context.user->name}};
    purchase["created_at"] = m_server.serverTime();
    // `uuid` refers to the request body, not to `purchase`, so it can still be read while
    // `purchase` is moved away.
    const Json& stored = m_purchases.create(std::move(purchase), uuid.get<std::string>(), [](const Json& kept) {
        return Json{{"message", "تم حفظ فاتورة الشراء."}, {"id", kept["id"]}, {"data", kept}};
    });
    // Sends the remembered answer instead of building another, so the first sending and a resend
    // have the same body and differ only in the status, 201 against 200.
    context.json(201, *m_purchases.answerFor(stored["operation_uuid"].get<std::string>()));
}

void PurchaseRoutes::update(RouteContext& context)
{
    const auto request = bodyAndBranch(context);
    if (!request)
        return;
    const auto& [body, branchId] = *request;
    const long long id = parseIdText(context.match[1].str()).value_or(0);
    // PurchaseData::update throws for an unknown id, so the invoice must be found first. The
    // branch in the body must be the invoice's own; any other ends in this 404.
    if (m_purchases.find(branchId, id) == nullptr) {
        context.error(404, "فاتورة الشراء غير موجودة.");
        return;
    }
    // True asks for the reason of the edit, which is stored with the invoice and replaced by the
    // next edit.
    std::optional<Json> invoice = checkedInvoice(context, body, true);
    if (!invoice)
        return;
    // No operation uuid is looked at here: an edit sent twice is applied twice, giving the same
    // fields and a new "updated_at".
    const Json& stored = m_purchases.update(branchId, id, *invoice, m_server.serverTime());
    context.json(200, Json{{"message", "تم تعديل فاتورة الشراء."}, {"data", stored}});
}

}  // namespace pemu::devserver
