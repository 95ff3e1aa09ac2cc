/*
 * Answers GET /reports/{kind} for one branch with a page of rows and a summary in the meta. A
 * request passes the checks on kind, branch, permission and paging first and those on filters
 * after them, and the first group that fails ends it. The matching rows then come from the
 * catalog, purchase or sales modules, looked up at request time, or from the expenses kept here,
 * and are added to the summary as they are collected. The page is cut last, so sums cover the
 * whole filtered result. Sales reports leave this path early and are built by saleListPage.
 */
#include "devserver/ReportRoutes.h"

#include "devserver/CatalogRoutes.h"
#include "devserver/FieldErrors.h"
#include "devserver/PurchaseData.h"
#include "devserver/PurchaseRoutes.h"
#include "devserver/SaleHistoryRoutes.h"
#include "devserver/SalesRoutes.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <limits>
#include <set>

namespace pemu::devserver {

namespace {

// Upper bound of per_page for every report kind, sales included.
constexpr long long kMaxPerPage = 500;

// Works byte by byte. The unsigned char parameter matters: std::tolower is undefined for negative
// values, which the bytes of Arabic UTF-8 text would be where char is signed.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Text of nothing but blanks gives an empty string, and that test also guarantees the second
// search finds a character. For "  ab " the first is at 2 and the last at 3, so 3 - 2 + 1 = 2
// characters are kept.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Missing keys, nulls and records that are not objects all read as empty text. Other values are
// dumped as JSON, so a numeric id 42 becomes "42" and can be searched like a string. The
// contains() test must come first, because operator[] on a const Json needs an existing key.
std::string textOf(const Json& record, const char* key)
{
    if (!record.is_object() || !record.contains(key))
        return {};
    const Json& value = record[key];
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    return value.dump();
}

// A missing field, or one that numericValue cannot read, counts as 0, so a single odd record does
// not stop a sum.
double amountOf(const Json& record, const char* key)
{
    if (!record.is_object() || !record.contains(key))
        return 0;
    return numericValue(record[key]).value_or(0);
}

// The calendar day of a date or time text ("2026-12-15T10:00:00Z" gives "2026-12-15").
std::string dayOf(const std::string& text)
{
    return text.substr(0, std::min<std::size_t>(text.size(), 10));
}

// Checks the shape and the ranges 1-12 and 1-31, not the length of each month. The digit test
// comes before std::stoi, which would throw on letters.
bool isCalendarDate(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The needle must already be in lower case; only the haystack is lowered here. An empty needle
// matches everything, which is how a report without a search keeps all its rows.
bool contains(const std::string& haystack, const std::string& needle)
{
    return needle.empty() || lower(haystack).find(needle) != std::string::npos;
}

// Plain text comparison is enough because YYYY-MM-DD sorts in calendar order. Both ends are
// inclusive and an unset end is open. A record without a date has an empty day, so it fails any
// `from` but passes when only `to` is set.
bool inPeriod(const std::string& day, const std::optional<std::string>& from, const std::optional<std::string>& to)
{
    return (!from || day >= *from) && (!to || day <= *to);
}

bool hasAny(const DemoUser& user, std::initializer_list<const char*> permissions)
{
    for (const char* permission : permissions) {
        if (std::find(user.permissions.begin(), user.permissions.end(), permission) != user.permissions.end())
            return true;
    }
    return false;
}

// Holding one of the listed permissions is enough. The last line serves "returns" and would also
// catch an unknown kind, so report() rejects unknown kinds before calling this.
bool mayView(const DemoUser& user, const std::string& kind)
{
    if (kind == "sales")
        return hasAny(user, {"pos.use", "sales.manage"});
    if (kind == "purchases")
        return hasAny(user, {"purchases.manage"});
    if (kind == "inventory")
        return hasAny(user, {"inventory.manage", "products.manage"});
    if (kind == "expenses")
        return hasAny(user, {"reports.view", "reports.expenses.view", "sales.manage", "pos.use"});
    if (kind == "sessions")
        return hasAny(user, {"reports.view", "sales.manage", "pos.use"});
    return hasAny(user, {"reports.view", "sales.manage", "sales.return", "pos.use"});
}

// A malformed date is still stored in its output, so the caller has to answer the collected errors
// before it uses either end of the period.
void readPeriod(RouteContext& context, FieldErrors& errors, std::optional<std::string>& from,
                std::optional<std::string>& to)
{
    for (auto [key, into] : {std::pair{"from", &from}, std::pair{"to", &to}}) {
        if ((*into = context.query(key)) && !isCalendarDate(**into))
            errors.add(key, "التاريخ يجب أن يكون بصيغة YYYY-MM-DD.");
    }
}

// A page of `rows` with the meta every report sends.
Json pageAnswer(std::vector<Json> rows, Json summary, long long page, long long perPage)
{
    const long long total = static_cast<long long>(rows.size());
    // Rounds up: 95 rows at 40 a page give (95 + 39) / 40 = 3 pages, and page 3 holds rows 80 to
    // 94. No rows still make one empty page. perPage must be at least 1.
    const long long lastPage = std::max(1LL, (total + perPage - 1) / perPage);
    Json data = Json::array();
    if (page <= lastPage) {  // a page past the last is empty (and its offset could overflow)
        // Rows are moved out, which is fine because the total was taken beforehand and `rows` is
        // this function's own copy.
        for (long long i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
            data.push_back(std::move(rows[static_cast<std::size_t>(i)]));
    }
    Json meta = Json::object();
    meta["current_page"] = page;
    meta["last_page"] = lastPage;
    meta["per_page"] = perPage;
    meta["total"] = total;
    meta["summary"] = std::move(summary);
    return Json{{"data", std::move(data)}, {"meta", std::move(meta)}};
}

// The summary record of `currency` in a per-currency list, made with `fresh` when new.
Json& currencySummary(Json& summary, const std::string& currency, const Json& fresh)
{
    // Records stay in the order in which their currencies first appear. The returned reference
    // points into the array and may dangle once another currency is appended, so callers fetch it
    // again for each row.
    for (Json& record : summary) {
        if (record["currency"] == currency)
            return record;
    }
    Json record = Json{{"currency", currency}};
    for (const auto& [key, value] : fresh.items())
        record[key] = value;
    summary.push_back(std::move(record));
    return summary.back();
}

// The field must already hold a number, and its starting type decides the arithmetic. A count that
// starts as 0 stays an integer, while a total has to start as 0.0, or the fraction of each amount
// would be cut off: 2.5 added to an integer 0 gives 2.
void addTo(Json& record, const char* key, double amount)
{
    if (record[key].is_number_integer())
        record[key] = record[key].get<long long>() + static_cast<long long>(amount);
    else
        record[key] = record[key].get<double>() + amount;
}

// Records without a currency are counted as IQD, so they share a summary record with those that
// name it.
std::string currencyOf(const Json& record)
{
    const std::string currency = textOf(record, "currency");
    return currency.empty() ? "IQD" : currency;
}

// The amount of a recorded return, whichever name it carries.
double returnAmount(const Json& record)
{
    // The first key present decides, even if its value reads as 0; later names are not tried then.
    for (const char* key : {"return_total", "total", "amount"}) {
        if (record.is_object() && record.contains(key))
            return amountOf(record, key);
    }
    return 0;
}

// Gives returns one shape whatever names the stored record uses. value() falls back only when a
// key is absent, so a stored null stays null and does not lead to the second name.
Json returnRow(const Json& record)
{
    Json row = Json::object();
    row["id"] = record.value("id", Json());
    row["invoice_no"] = record.value("invoice_no", record.value("sale_invoice_no", Json()));
    row["created_at"] = record.value("created_at", record.value("date", Json()));
    row["customer_name"] = record.value("customer_name", Json());
    // The status filter compares this field, so a record without a type is found under "return".
    row["type"] = record.value("type", Json("return"));
    row["reason"] = record.value("reason", Json());
    row["return_total"] = returnAmount(record);
    row["refund_payment_type"] = record.value("refund_payment_type", Json());
    row["currency"] = currencyOf(record);
    return row;
}

// Accepts either a user object or a bare name. Anything else gives an empty name, which only an
// empty search matches.
std::string personName(const Json& value)
{
    if (value.is_object())
        return textOf(value, "name");
    return value.is_string() ? value.get<std::string>() : std::string();
}

// The stock state of a catalog product on `today`, worst first.
std::string stockStatus(const Json& product, const std::string& today, const std::string& soon,
                        const std::string& slowBefore)
{
    bool expired = false;
    bool nearExpiry = false;
    for (const Json& batch : product.value("batches", Json::array())) {
        const std::string expiry = dayOf(textOf(batch, "expiry_date"));
        // Batches that are used up or undated say nothing about the stock on hand. Without this an
        // old, empty batch would mark the product as expired for good.
        if (expiry.empty() || amountOf(batch, "quantity") <= 0)
            continue;
        // A batch that expires today is near expiry, not expired; one that expires exactly on
        // `soon` still counts as near.
        expired = expired || expiry < today;
        nearExpiry = nearExpiry || (expiry >= today && expiry <= soon);
    }
    const double quantity = amountOf(product, "stock_quantity");
    // The order of these tests is the ranking: a product gets one state only, so one that is both
    // expired and low is reported, and counted, as expired.
    if (expired)
        return "expired";
    if (nearExpiry)
        return "near_expiry";
    if (quantity <= 0)
        return "out";
    // Stock equal to the alert level is already low. Without an alert level the limit is 0, which
    // no quantity reaching this line can meet.
    if (quantity <= amountOf(product, "min_stock_alert"))
        return "low";
    const std::string lastSold = dayOf(textOf(product, "last_sold_at"));
    // An empty date would sort before every real one, so the first test keeps products with no
    // recorded sale from being called slow.
    if (!lastSold.empty() && lastSold < slowBefore)
        return "slow";
    return "available";
}

// Uses the same batch rule as stockStatus(), so the date agrees with the state. It can lie in the
// past when an expired batch is still in stock, and is empty when no stocked batch has a date.
std::string nearestExpiry(const Json& product)
{
    std::string nearest;
    for (const Json& batch : product.value("batches", Json::array())) {
        const std::string expiry = dayOf(textOf(batch, "expiry_date"));
        if (!expiry.empty() && amountOf(batch, "quantity") > 0 && (nearest.empty() || expiry < nearest))
            nearest = expiry;
    }
    return nearest;
}

// Needs a day in YYYY-MM-DD form, as std::stoi throws on anything that is not a number.
std::string dayShifted(const std::string& day, int days)
{
    std::tm date{};
    date.tm_year = std::stoi(day.substr(0, 4)) - 1900;
    date.tm_mon = std::stoi(day.substr(5, 2)) - 1;
    // The day may leave its month here, and timegm brings it back into range: 2026-12-15 plus 30
    // is December 45, which becomes 2027-01-14. Both conversions are in UTC, so the local time
    // zone cannot move the result.
    date.tm_mday = std::stoi(day.substr(8, 2)) + days;
    date.tm_hour = 12;
    const std::time_t time = timegm(&date);
    std::tm shifted{};
    gmtime_r(&time, &shifted);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &shifted);
    return text;
}

}  // namespace

ReportRoutes::ReportRoutes(DevServer& server) : m_server(server)
{
    // One pattern takes any kind, so an unknown report gets the 404 written in report(). The
    // handler captures `this`, so this object must live as long as the server may call it.
    server.handle("GET", "/reports/([^/]+)", [this](RouteContext& context) { report(context); });
}

void ReportRoutes::addExpense(long long branchId, Json expense)
{
    // The list is changed inside withData. expensesOf() runs first for its side effect of seeding
    // the branch, and its result is dropped.
    m_server.withData([&](DemoData&) {
        expensesOf(branchId);
        m_expenses[branchId].push_back(std::move(expense));
        return 0;
    });
}

// Returns a copy in stored order, so changing the result does not touch the store.
Json ReportRoutes::expensesOf(long long branchId)
{
    // The flag, not an empty list, tells whether a branch was seeded, so the examples are added
    // once whatever else the list holds.
    if (!m_seededExpenses[branchId]) {
        m_seededExpenses[branchId] = true;
        const std::string today = dayOf(m_server.serverTime());
        const struct {
            const char* title;
            const char* user;
            double amount;
            int daysAgo;
        } seeded[] = {{"كهرباء المولدة", "أحمد", 25000, 1}, {"Cleaning supplies", "Sara", 7500, 3},
                      {"نقل بضاعة", "أحمد", 12000, 9}};
        std::vector<Json> expenses;
        // Leaves a range of ids to each branch: branch 2 gets 201, 202 and 203.
        long long id = branchId * 100 + 1;
        for (const auto& expense : seeded) {
            expenses.push_back(Json{{"id", id++},
                                    {"spent_at", dayShifted(today, -expense.daysAgo) + "T09:30:00Z"},
                                    {"title", expense.title},
                                    {"user_name", expense.user},
                                    {"register_session_id", nullptr},
                                    {"amount", expense.amount},
                                    {"currency", "IQD"}});
        }
        auto& list = m_expenses[branchId];
        // Seeded entries go in front of anything the branch already holds.
        list.insert(list.begin(), expenses.begin(), expenses.end());
    }
    Json all = Json::array();
    for (const Json& expense : m_expenses[branchId])
        all.push_back(expense);
    return all;
}

void ReportRoutes::report(RouteContext& context)
{
    const std::string kind = context.match[1].str();
    static const std::set<std::string> kinds{"sales", "purchases", "inventory", "expenses", "sessions", "returns"};
    if (!kinds.count(kind)) {
        context.error(404, "التقرير غير موجود.");
        return;
    }
    // A missing branch is refused here, before the value is parsed as a number.
    if (!context.query("branch_id")) {
        context.validationError("branch_id", "حقل الفرع مطلوب.");
        return;
    }
    const std::optional<long long> branchId =
        context.wholeNumberQuery("branch_id", 0, 1, std::numeric_limits<long long>::max(), "حقل الفرع مطلوب.");
    // No value means the failure has been answered already, so nothing more may be written. The
    // same holds for page and per_page below.
    if (!branchId)
        return;
    // An unknown branch and a forbidden one get the same 403, so the answer does not tell which
    // ids exist.
    if (!DemoData::mayUseBranch(*context.user, *branchId) || context.data.findBranch(*branchId) == nullptr) {
        context.error(403, "لا تملك صلاحية الوصول إلى هذا الفرع.");
        return;
    }
    if (!mayView(*context.user, kind)) {
        context.error(403, "لا تملك صلاحية عرض هذا التقرير.");
        return;
    }
    const std::optional<long long> page =
        context.wholeNumberQuery("page", 1, 1, std::numeric_limits<long long>::max(), "رقم الصفحة غير صالح.");
    if (!page)
        return;
    const std::optional<long long> perPage =
        context.wholeNumberQuery("per_page", 40, 1, kMaxPerPage, "عدد العناصر في الصفحة غير صالح.");
    if (!perPage)
        return;

    // Sales have their own filter and page builder, so none of the search, period or status checks
    // below apply to them.
    if (kind == "sales") {
        const SaleListFilter filter = SaleListFilter::fromQuery(context);
        context.json(200, m_server.module<SalesRoutes>()->withSales([&](SalesData& data) {
            return saleListPage(data, *branchId, filter, *page, *perPage);
        }));
        return;
    }

    // Filter errors are collected instead of answered one at a time, so a single 422 can name
    // every field at fault.
    FieldErrors errors;
    const std::string search = lower(trimmed(context.query("search").value_or("")));
    std::optional<std::string> from;
    std::optional<std::string> to;
    readPeriod(context, errors, from, to);
    const std::string status = context.query("status").value_or("all");
    // Purchases and expenses have no entry, so a status sent with them is ignored.
    const std::map<std::string, std::set<std::string>> statuses{
        {"inventory", {"all", "low", "out", "expired", "near_expiry", "slow"}},
        {"sessions", {"all", "open", "closed"}},
        {"returns", {"all", "return", "exchange"}}};
    if (const auto it = statuses.find(kind); it != statuses.end() && !it->second.count(status))
        errors.add("status", "الحالة غير صالحة.");

    // This branch answers the errors itself, because it adds two number checks to those already
    // collected.
    if (kind == "purchases") {
        PurchaseData::Filter filter;
        filter.search = search;
        filter.from = from;
        filter.to = to;
        filter.paymentStatus = context.query("payment_status");
        filter.paymentType = context.query("payment_type");
        if (const std::optional<std::string> currency = context.query("currency"))
            filter.currency = upper(*currency);
        for (auto [key, into] : {std::pair{"total_from", &filter.totalFrom}, std::pair{"total_to", &filter.totalTo}}) {
            // The query text is wrapped as a JSON string because numericValue reads Json. Absent
            // limits stay unset, and text that is not a number is reported under its own key.
            if (const std::optional<std::string> text = context.query(key)) {
                *into = numericValue(Json(*text));
                if (!*into)
                    errors.add(key, "الإجمالي يجب أن يكون رقماً.");
            }
        }
        if (!errors.empty())
            return errors.answer(context);
        std::vector<Json> rows;
        Json summary = Json::array();
        // The integer 0 and the 0.0 values are chosen for addTo(): the count stays whole and the
        // totals keep their fractions.
        const Json fresh{{"invoice_count", 0}, {"purchase_total", 0.0}, {"paid_total", 0.0}, {"due_total", 0.0}};
        m_server.module<PurchaseRoutes>()->withPurchases([&](PurchaseData& data) {
            for (const Json* purchase : data.list(*branchId, filter)) {
                Json row = PurchaseData::summaryOf(*purchase);
                Json& record = currencySummary(summary, currencyOf(row), fresh);
                addTo(record, "invoice_count", 1);
                addTo(record, "purchase_total", amountOf(row, "total_amount"));
                addTo(record, "paid_total", amountOf(row, "paid_amount"));
                addTo(record, "due_total", amountOf(row, "due_amount"));
                // Moved last, since the sums above still read the row.
                rows.push_back(std::move(row));
            }
            return 0;
        });
        // When no invoice matches, the summary sent here is an empty list; the zero record further
        // down is not added for purchases.
        context.json(200, pageAnswer(std::move(rows), std::move(summary), *page, *perPage));
        return;
    }
    if (!errors.empty())
        return errors.answer(context);

    std::vector<Json> rows;
    Json summary = Json::array();
    if (kind == "inventory") {
        // Stock is what the branch holds now: the period does not narrow it.
        const std::string today = dayOf(m_server.serverTime());
        // On 2026-12-15 near expiry reaches to 2027-01-14, and a product last sold before
        // 2026-09-16 is slow.
        const std::string soon = dayShifted(today, 30);
        const std::string slowBefore = dayShifted(today, -90);
        Json counts{{"product_count", 0}, {"out_count", 0}, {"low_count", 0}, {"expired_count", 0},
                    {"near_expiry_count", 0}};
        // Asks for one page from the start with the largest possible size, because status and
        // search are applied here and paging must follow them.
        const Json products = m_server.module<CatalogRoutes>()->withCatalog([&](CatalogData& catalog) {
            return catalog.page(*branchId, 0, std::numeric_limits<int>::max(), std::nullopt).products;
        });
        for (const Json& product : products) {
            // A product that does not say whether it is active is treated as active.
            if (!product.value("is_active", true))
                continue;
            if (!contains(textOf(product, "name"), search) && !contains(textOf(product, "code"), search) &&
                !contains(textOf(product, "barcode"), search))
                continue;
            const std::string state = stockStatus(product, today, soon, slowBefore);
            // Filtering comes before counting, so with status "low" the other state counts stay 0.
            // Slow and available products appear only in product_count.
            if (status != "all" && state != status)
                continue;
            addTo(counts, "product_count", 1);
            if (state == "out")
                addTo(counts, "out_count", 1);
            else if (state == "low")
                addTo(counts, "low_count", 1);
            else if (state == "expired")
                addTo(counts, "expired_count", 1);
            else if (state == "near_expiry")
                addTo(counts, "near_expiry_count", 1);
            const std::string expiry = nearestExpiry(product);
            rows.push_back(Json{{"id", product.value("id", Json())},
                                {"name", product.value("name", Json())},
                                {"code", product.value("code", Json())},
                                {"category_name", product.value("category_name", Json())},
                                {"stock_quantity", product.value("stock_quantity", Json(0))},
                                {"base_unit_name", product.value("base_unit_name", Json())},
                                {"stock_status", state},
                                {"nearest_expiry", expiry.empty() ? Json() : Json(expiry)},
                                {"last_sold_at", product.value("last_sold_at", Json())}});
        }
        // Inventory has one record without a currency, and it is added even when no product
        // matched, so the zero record below never applies to it.
        summary.push_back(std::move(counts));
    } else if (kind == "expenses") {
        const Json fresh{{"record_count", 0}, {"amount_total", 0.0}};
        for (const Json& expense : expensesOf(*branchId)) {
            // The search has to match the title or the name of the user; the period looks only at
            // the day the money was spent.
            if (!inPeriod(dayOf(textOf(expense, "spent_at")), from, to) ||
                (!contains(textOf(expense, "title"), search) && !contains(textOf(expense, "user_name"), search)))
                continue;
            Json& record = currencySummary(summary, currencyOf(expense), fresh);
            addTo(record, "record_count", 1);
            addTo(record, "amount_total", amountOf(expense, "amount"));
            rows.push_back(expense);
        }
    } else if (kind == "sessions") {
        const Json fresh{{"session_count", 0}, {"sales_total", 0.0}, {"expenses_total", 0.0}, {"difference_total", 0.0}};
        m_server.module<SalesRoutes>()->withSales([&](SalesData& data) {
            // This is a copy, so reversing it leaves the stored order alone.
            std::vector<Json> sessions = data.closedSessions(*branchId);
            std::reverse(sessions.begin(), sessions.end());  // newest first
            // Inserted after the reversal so that the open session, if there is one, leads the
            // list.
            if (const Json* open = data.openRegister(*branchId))
                sessions.insert(sessions.begin(), *open);
            for (const Json& session : sessions) {
                // A closed session keeps the record it was opened with, "status" included.
                const std::string state = textOf(session, "closed_at").empty() ? "open" : "closed";
                const std::string user = personName(session.value("opened_by", Json()));
                if ((status != "all" && state != status) || !inPeriod(dayOf(textOf(session, "opened_at")), from, to) ||
                    (!contains(user, search) && !contains(textOf(session, "id"), search)))
                    continue;
                // The session's sales are summed from the sales themselves rather than read from
                // its record. A sale without a session_id reads as null, so it matches no session
                // that has an id.
                double recorded = 0;
                for (const Json& sale : data.sales(*branchId)) {
                    if (sale.value("session_id", Json()) == session.value("id", Json()))
                        recorded += amountOf(sale, "total");
                }
                Json row{{"id", session.value("id", Json())},
                         {"user_name", user},
                         {"status", state},
                         {"opened_at", session.value("opened_at", Json())},
                         {"closed_at", session.value("closed_at", Json())},
                         {"cash_sales_total", session.value("cash_sales_total", Json(0.0))},
                         {"sales_total", recorded},
                         {"expenses_total", session.value("expenses_total", Json(0.0))},
                         {"difference", session.value("difference", Json(0.0))},
                         {"currency", "IQD"}};
                // Session rows are all given as IQD, so the summary never has more than one
                // record.
                Json& record = currencySummary(summary, "IQD", fresh);
                addTo(record, "session_count", 1);
                addTo(record, "sales_total", recorded);
                addTo(record, "expenses_total", amountOf(row, "expenses_total"));
                addTo(record, "difference_total", amountOf(row, "difference"));
                rows.push_back(std::move(row));
            }
            return 0;
        });
    } else {  // returns
        const Json fresh{{"record_count", 0}, {"return_total", 0.0}};
        m_server.module<SalesRoutes>()->withSales([&](SalesData& data) {
            const std::vector<Json>& returns = data.returns(*branchId);
            // Walks backwards so that the return recorded last comes first.
            for (auto it = returns.rbegin(); it != returns.rend(); ++it) {
                // Filters and sums use the normalised row, so the fallback names and the default
                // type count for them too.
                const Json row = returnRow(*it);
                if ((status != "all" && textOf(row, "type") != status) ||
                    !inPeriod(dayOf(textOf(row, "created_at")), from, to) ||
                    (!contains(textOf(row, "invoice_no"), search) && !contains(textOf(row, "customer_name"), search) &&
                     !contains(textOf(row, "reason"), search)))
                    continue;
                Json& record = currencySummary(summary, currencyOf(row), fresh);
                addTo(record, "record_count", 1);
                addTo(record, "return_total", amountOf(row, "return_total"));
                rows.push_back(row);
            }
            return 0;
        });
    }
    // Nothing matched: the report still sums to zero in the base currency.
    if (summary.empty()) {
        // Only expenses, sessions and returns can arrive here with an empty summary. Each gets the
        // same fields its own `fresh` record has, so these two places must change together.
        const Json zero = kind == "expenses" ? Json{{"currency", "IQD"}, {"record_count", 0}, {"amount_total", 0.0}}
                          : kind == "sessions"
                              ? Json{{"currency", "IQD"},     {"session_count", 0},   {"sales_total", 0.0},
                                     {"expenses_total", 0.0}, {"difference_total", 0.0}}
                              : Json{{"currency", "IQD"}, {"record_count", 0}, {"return_total", 0.0}};
        summary.push_back(zero);
    }
    context.json(200, pageAnswer(std::move(rows), std::move(summary), *page, *perPage));
}

}  // namespace pemu::devserver
