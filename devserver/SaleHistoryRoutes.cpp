/*
 * Lists a branch's sales with totals per currency, and serves the routes that show what is left to
 * return on a sale and record a return. The list takes its SalesData from the caller, while both
 * routes first settle the branch through SalesRoutes and then work inside one withSales callback.
 * Recording a return repeats the lookup and session check of the first route, because the client's
 * earlier answer may no longer hold. The record is stored after the last check has passed, so a
 * refused return changes nothing.
 */
#include "devserver/SaleHistoryRoutes.h"

#include "devserver/AuthRoutes.h"
#include "devserver/SalesRoutes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace pemu::devserver {

namespace {

// Serves both as the smallest quantity a return may ask for and as the slack when comparing with
// what remains.
constexpr double kTolerance = 0.000001;

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Strings come back without quotes and null as empty text, while other values are serialized, so
// an invoice number stored as the number 12 can still be searched as "12".
std::string textOf(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    return value.dump();
}

// Anything that is not a JSON number counts as 0, numeric strings included, so sums and
// comparisons never throw on a wrong type.
double numberOf(const Json& value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

// Characters of a UTF-8 text (its bytes that do not continue a character).
std::size_t characterCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool hasPermission(const DemoUser& user, const char* permission)
{
    return std::find(user.permissions.begin(), user.permissions.end(), permission) != user.permissions.end();
}

// Missing, empty and malformed values all give nothing, so a bad bound acts as no bound instead of
// an error.
std::optional<double> queryNumber(const RouteContext& context, const char* key)
{
    const std::optional<std::string> text = context.query(key);
    if (!text || text->empty())
        return std::nullopt;
    try {
        std::size_t used = 0;
        const double value = std::stod(*text, &used);
        // std::stod stops at the first character it can't use: "12abc" uses 2 of 5 and is refused.
        // It also reads "inf" and "nan", which isfinite keeps out.
        if (used == text->size() && std::isfinite(value))
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Whether the sale was made in the branch's register session that is open now.
bool inOpenSession(const SalesData& sales, long long branchId, const Json& sale)
{
    const Json* open = sales.openRegister(branchId);
    const Json session = sale.value("session_id", Json());
    // The null check matters when both ids are missing: two null values compare equal and would
    // pass as the same session.
    return open != nullptr && !session.is_null() && session == open->value("id", Json());
}

}  // namespace

SaleListFilter SaleListFilter::fromQuery(const RouteContext& context)
{
    SaleListFilter filter;
    // Lowered once here; matches lowers the row's side alone and relies on this.
    filter.search = lowered(context.query("search").value_or(""));
    filter.from = context.query("from").value_or("");
    filter.to = context.query("to").value_or("");
    filter.paymentType = context.query("payment_type").value_or("");
    filter.paymentStatus = context.query("payment_status").value_or("");
    filter.currency = context.query("currency").value_or("");
    filter.totalFrom = queryNumber(context, "total_from");
    filter.totalTo = queryNumber(context, "total_to");
    return filter;
}

// Criteria that are set must all hold, while an empty text or absent bound lets the row through.
// The search needs a hit in either the invoice number or the customer name.
bool SaleListFilter::matches(const Json& row) const
{
    if (!search.empty()) {
        const bool found = lowered(textOf(row.value("invoice_no", Json()))).find(search) != std::string::npos
                           || lowered(textOf(row.value("customer_name", Json()))).find(search) != std::string::npos;
        if (!found)
            return false;
    }
    // The first ten characters are compared as text, which follows date order when days are
    // written year first with padded digits. Both ends are inclusive. A row without a date fails
    // any lower bound but passes an upper one.
    const std::string day = textOf(row.value("date", Json())).substr(0, 10);
    if ((!from.empty() && day < from) || (!to.empty() && day > to))
        return false;
    if (!paymentType.empty() && textOf(row.value("payment_type", Json())) != paymentType)
        return false;
    if (!paymentStatus.empty() && textOf(row.value("payment_status", Json())) != paymentStatus)
        return false;
    if (!currency.empty() && textOf(row.value("currency", Json())) != currency)
        return false;
    const double total = numberOf(row.value("total", Json()));
    return (!totalFrom || total >= *totalFrom) && (!totalTo || total <= *totalTo);
}

Json saleListPage(const SalesData& sales, long long branchId, const SaleListFilter& filter, long long page,
                  long long perPage)
{
    // Pointers avoid copying rows outside the page, so the sales must stay in place until the page
    // is built below.
    std::vector<const Json*> rows;
    Json summaries = Json::array();
    std::map<std::string, std::size_t> summaryOf;  // currency -> place in summaries
    for (const Json& row : sales.sales(branchId)) {
        if (!filter.matches(row))
            continue;
        rows.push_back(&row);
        const std::string currency = textOf(row.value("currency", Json()));
        // A new currency gets the index its summary is about to take, so summaries keep the order
        // of first appearance: IQD, USD, IQD gives places 0, 1, 0. The totals cover the whole
        // filtered list, not just the page.
        auto [place, added] = summaryOf.try_emplace(currency, summaries.size());
        if (added)
            summaries.push_back(Json{{"currency", currency}, {"invoice_count", 0}, {"sales_total", 0.0},
                                     {"paid_total", 0.0}, {"due_total", 0.0}, {"returned_total", 0.0}});
        Json& summary = summaries[place->second];
        summary["invoice_count"] = summary["invoice_count"].get<long long>() + 1;
        summary["sales_total"] = summary["sales_total"].get<double>() + numberOf(row.value("total", Json()));
        summary["paid_total"] = summary["paid_total"].get<double>() + numberOf(row.value("paid_total", Json()));
        summary["due_total"] = summary["due_total"].get<double>() + numberOf(row.value("due_amount", Json()));
        const Json id = row.value("id", Json());
        if (id.is_number_integer())
            summary["returned_total"] = summary["returned_total"].get<double>() + sales.returnedTotal(branchId, id.get<long long>());
    }
    const long long total = static_cast<long long>(rows.size());
    Json data = Json::array();
    // With 95 rows at 40 per page, page 3 covers 80 to 94 and page 4 starts past the end, giving
    // an empty list. The i >= 0 test does the same for page 0, whose start would be -40.
    for (long long i = (page - 1) * perPage; i >= 0 && i < std::min(total, page * perPage); ++i)
        data.push_back(*rows[static_cast<std::size_t>(i)]);
    Json meta = Json::object();
    meta["current_page"] = page;
    // Rounds up: 95 rows at 40 give 134 / 40 = 3. No rows still means page 1, and perPage must not
    // be zero.
    meta["last_page"] = std::max(1LL, (total + perPage - 1) / perPage);
    meta["per_page"] = perPage;
    meta["total"] = total;
    meta["summary"] = std::move(summaries);
    return Json{{"data", std::move(data)}, {"meta", std::move(meta)}};
}

SaleHistoryRoutes::SaleHistoryRoutes(DevServer& server) : m_server(server)
{
    // The handlers capture this, so the object must live as long as the server may call them.
    server.handle("GET", "/sales/(\\d+)/returnable", [this](RouteContext& context) { returnable(context); });
    server.handle("POST", "/sales/(\\d+)/returns", [this](RouteContext& context) { createReturn(context); });
}

void SaleHistoryRoutes::returnable(RouteContext& context)
{
    SalesRoutes& salesRoutes = *m_server.module<SalesRoutes>();
    const std::optional<long long> branchId =
        salesRoutes.sellingBranch(context, Json(context.query("branch_id").value_or("")));
    if (!branchId)
        return;
    // An id that parseIdText does not accept becomes 0 and goes through the same lookup as the
    // others.
    const long long saleId = parseIdText(context.match[1].str()).value_or(0);
    // The callback's returned 0 carries no meaning; the answer is written through context.
    salesRoutes.withSales([&](SalesData& sales) {
        const std::optional<Json> sale = sales.saleDetail(*branchId, saleId);
        const std::optional<Json> lines = sales.returnableLines(*branchId, saleId);
        if (!sale || !lines) {
            context.error(404, "الفاتورة غير موجودة.");
            return 0;
        }
        Json items = Json::array();
        // Operator[] on a const Json does not add a missing key, so the lines must already hold
        // the keys read here. Fully returned lines are dropped, and the list may end up empty with
        // status 200.
        for (const Json& line : *lines) {
            if (numberOf(line["remaining_quantity"]) > 0)
                items.push_back(line);
        }
        Json data = Json::object();
        data["sale_id"] = saleId;
        data["invoice_no"] = sale->value("invoice_no", Json());
        // Tells the client whether the weaker "sales.return" permission is enough, by the same
        // test createReturn applies.
        data["same_session"] = inOpenSession(sales, *branchId, *sale);
        data["items"] = std::move(items);
        context.json(200, Json{{"data", std::move(data)}});
        return 0;
    });
}

void SaleHistoryRoutes::createReturn(RouteContext& context)
{
    SalesRoutes& salesRoutes = *m_server.module<SalesRoutes>();
    // A missing or unreadable body becomes null and is answered below as a missing branch.
    const Json body = context.jsonBody().value_or(Json());
    if (!body.is_object()) {
        context.validationError("branch_id", "حقل الفرع مطلوب.");
        return;
    }
    const std::optional<long long> branchId = salesRoutes.sellingBranch(context, body.value("branch_id", Json()));
    if (!branchId)
        return;
    const long long saleId = parseIdText(context.match[1].str()).value_or(0);
    salesRoutes.withSales([&](SalesData& sales) {
        const std::optional<Json> sale = sales.saleDetail(*branchId, saleId);
        const std::optional<Json> lines = sales.returnableLines(*branchId, saleId);
        if (!sale || !lines) {
            context.error(404, "الفاتورة غير موجودة.");
            return 0;
        }
        const bool sameSession = inOpenSession(sales, *branchId, *sale);
        const DemoUser& user = *context.user;
        // "sales.manage" covers a sale from any session, while "sales.return" counts just for one
        // made in the session open now.
        const bool allowed = hasPermission(user, "sales.manage") || (sameSession && hasPermission(user, "sales.return"));
        if (!allowed) {
            context.error(403, "لا تملك صلاحية ترجيع هذه الفاتورة.");
            return 0;
        }
        const Json reason = body.value("reason", Json());
        // Counts characters rather than bytes, since 255 Arabic letters take 510 bytes in UTF-8.
        if (!reason.is_string() || reason.get<std::string>().empty() || characterCount(reason.get<std::string>()) > 255) {
            context.validationError("reason", "سبب الترجيع مطلوب.");
            return 0;
        }
        const Json refund = body.value("refund_payment_type", Json());
        // A missing value is null, which equals neither text and is refused too.
        if (refund != Json("cash") && refund != Json("card")) {
            context.validationError("refund_payment_type", "طريقة رد المبلغ غير صالحة.");
            return 0;
        }
        const Json asked = body.value("items", Json());
        if (!asked.is_array() || asked.empty()) {
            context.validationError("items", "حدد صنفاً واحداً على الأقل.");
            return 0;
        }
        // Adds up repeated entries for one line before checking them: with 3 left, two entries of
        // 2 make 4 and are refused, though either alone would pass. The map also puts the returned
        // items in order of line id.
        std::map<long long, double> wanted;
        for (const Json& item : asked) {
            // An entry that is not an object yields null for both values, which the check below
            // refuses.
            const Json id = item.is_object() ? item.value("sale_item_id", Json()) : Json();
            const Json quantity = item.is_object() ? item.value("quantity", Json()) : Json();
            // A quantity below the tolerance is no return at all (1e-300 of a box).
            if (!id.is_number_integer() || !quantity.is_number() || !std::isfinite(quantity.get<double>())
                || quantity.get<double>() < kTolerance) {
                context.validationError("items", "كمية الترجيع غير صالحة.");
                return 0;
            }
            wanted[id.get<long long>()] += quantity.get<double>();
        }
        Json returnedItems = Json::array();
        double total = 0;
        for (const auto& [id, quantity] : wanted) {
            // The copy in the capture is needed because a structured binding can't be captured by
            // plain name before C++20.
            const auto line = std::find_if(lines->begin(), lines->end(),
                                           [id = id](const Json& l) { return l["sale_item_id"] == Json(id); });
            // The tolerance absorbs floating-point error: 0.1 + 0.2 comes out slightly above 0.3
            // and must still pass when 0.3 remains. A line id that is not on this sale gets the
            // same answer.
            if (line == lines->end() || quantity > numberOf((*line)["remaining_quantity"]) + kTolerance) {
                context.validationError("items", "الكمية المرتجعة أكبر من الكمية المتبقية.");
                return 0;
            }
            // The price comes from the stored line, not from the request: 2 at 1250 gives 2500.
            const double amount = quantity * numberOf((*line)["price"]);
            returnedItems.push_back(Json{{"sale_item_id", id}, {"name", (*line)["name"]}, {"quantity", quantity},
                                         {"amount", amount}});
            total += amount;
        }
        Json record = Json::object();
        // Numbered per branch from the count so far, so the first return gets 1. It must be read
        // before addReturn, and the ids stay unique as long as returns are not removed.
        record["id"] = static_cast<long long>(sales.returns(*branchId).size()) + 1;
        record["sale_id"] = saleId;
        record["invoice_no"] = sale->value("invoice_no", Json());
        record["date"] = m_server.serverTime();
        record["reason"] = reason;
        record["refund_payment_type"] = refund;
        record["items"] = std::move(returnedItems);
        record["total"] = total;
        // IQD stands in when the sale has no currency key; a stored null stays null.
        record["currency"] = sale->value("currency", Json("IQD"));
        record["user_id"] = user.id;
        // Store before answering: the next line moves the record into the reply and leaves it
        // empty.
        sales.addReturn(*branchId, record);
        context.json(201, Json{{"message", "تم تسجيل الترجيع."}, {"data", std::move(record)}});
        return 0;
    });
}

}  // namespace pemu::devserver
