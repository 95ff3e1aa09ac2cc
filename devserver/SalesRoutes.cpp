/*
 * Answers the point of sale's requests for options, the sales list, the register session, new
 * sales and a sale's detail. Each handler first passes sellingBranch, which settles the branch and
 * the user's rights and writes the error answer itself, so an empty result means the handler just
 * returns. The state lives in m_sales, while stock belongs to CatalogRoutes and is reached through
 * withCatalog. A sale runs in a fixed order: look for an earlier answer, check, take the stock,
 * record. Nothing changes before the check has passed.
 */
#include "devserver/SalesRoutes.h"

#include "devserver/AmountLimits.h"
#include "devserver/AuthRoutes.h"
#include "devserver/CatalogRoutes.h"
#include "devserver/SaleHistoryRoutes.h"
#include "devserver/SaleValidation.h"

#include <limits>
#include <algorithm>
#include <cmath>

namespace pemu::devserver {

namespace {

constexpr long long kMaxPerPage = 100;

bool hasPermission(const DemoUser& user, const std::string& permission)
{
    return std::find(user.permissions.begin(), user.permissions.end(), permission) != user.permissions.end();
}

// Either permission is enough; a manager of sales needs no separate right to use the point of
// sale.
bool maySell(const DemoUser& user)
{
    return hasPermission(user, "pos.use") || hasPermission(user, "sales.manage");
}

// Copies the ids out inside withData, so the caller keeps no reference to the server's data. The
// constructor needs them before it can seed m_sales.
std::vector<long long> branchIdsOf(DevServer& server)
{
    return server.withData([](DemoData& data) {
        std::vector<long long> ids;
        for (const DemoBranch& branch : data.branches)
            ids.push_back(branch.id);
        return ids;
    });
}

// A field of the body that must be a number from 0 to the largest amount the server takes.
std::optional<double> cashAmount(const Json& body, const char* key)
{
    const auto it = body.find(key);
    // Text such as "500" is refused rather than converted. The body must already be known to be an
    // object.
    if (it == body.end() || !it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < 0 || value > AmountLimits::kLargestAmount)
        return std::nullopt;
    return value;
}

}  // namespace

// The handlers capture this object, so it must stay at its address for as long as the server may
// call them.
SalesRoutes::SalesRoutes(DevServer& server)
    : m_server(server), m_sales(SalesData::seeded(branchIdsOf(server)))
{
    server.handle("GET", "/sales/options", [this](RouteContext& context) { options(context); });
    server.handle("GET", "/sales", [this](RouteContext& context) { salesPage(context); });
    server.handle("POST", "/sales/session/open", [this](RouteContext& context) { openSession(context); });
    server.handle("POST", "/sales/session/close", [this](RouteContext& context) { closeSession(context); });
    server.handle("POST", "/sales", [this](RouteContext& context) { createSale(context); });
    // The pattern takes digits only and so cannot catch /sales/options. Its group is what
    // saleDetail reads as match[1].
    server.handle("GET", "/sales/(\\d+)", [this](RouteContext& context) { saleDetail(context); });
}

// Checks in order whether the branch is readable, whether the user may use it and whether the user
// may sell, and answers the first failure. Callers must not write a second answer when they get
// nothing.
std::optional<long long> SalesRoutes::sellingBranch(RouteContext& context, const Json& branchValue)
{
    std::optional<long long> branchId;
    // A query value arrives as text and a body value usually as a number, so both 3 and "3" are
    // taken; 3.5 or true count as no branch.
    if (branchValue.is_number_integer())
        branchId = branchValue.get<long long>();
    else if (branchValue.is_string())
        branchId = parseIdText(branchValue.get<std::string>());
    if (!branchId) {
        context.validationError("branch_id", "حقل الفرع مطلوب.");
        return std::nullopt;
    }
    // A branch that does not exist gets the same answer as one the user may not use, so the reply
    // does not tell the two apart.
    if (!DemoData::mayUseBranch(*context.user, *branchId) || context.data.findBranch(*branchId) == nullptr) {
        context.error(403, "لا تملك صلاحية الوصول إلى هذا الفرع.");
        return std::nullopt;
    }
    if (!maySell(*context.user)) {
        context.error(403, "لا تملك صلاحية استخدام نقطة البيع.");
        return std::nullopt;
    }
    return branchId;
}

void SalesRoutes::options(RouteContext& context)
{
    const std::optional<long long> branchId = sellingBranch(context, Json(context.query("branch_id").value_or("")));
    if (!branchId)
        return;
    Json currencies = Json::array();
    // These values stay when no currency is marked as the base one.
    std::string base = "IQD";
    int decimals = 0;
    for (const Json& currency : context.data.currencies) {
        currencies.push_back(Json{{"code", currency["code"]}, {"name", currency["name"]},
                                  {"rate_to_base", currency["rate_to_base"]}});
        if (currency.value("is_base", false)) {
            base = currency.value("code", base);
            decimals = currency.value("decimals", 0);
        }
    }
    const DemoUser& user = *context.user;
    const Json* open = m_sales.openRegister(*branchId);
    Json data = Json::object();
    data["base_currency"] = base;
    data["base_decimals"] = decimals;
    data["currencies"] = currencies;
    data["tender_currencies"] = currencies;
    data["can_print"] = true;
    data["can_return"] = hasPermission(user, "sales.return") || hasPermission(user, "sales.manage");
    data["can_historical_return"] = hasPermission(user, "sales.manage");
    // The key is sent even with no register open, as null, so a client can tell a closed register
    // from an absent field.
    data["register_session"] = open != nullptr ? *open : Json();
    context.json(200, Json{{"data", std::move(data)}});
}

void SalesRoutes::salesPage(RouteContext& context)
{
    const std::optional<long long> branchId = sellingBranch(context, Json(context.query("branch_id").value_or("")));
    if (!branchId)
        return;
    const std::optional<long long> pageAsked =
        context.wholeNumberQuery("page", 1, 1, std::numeric_limits<long long>::max(), "رقم الصفحة غير صالح.");
    if (!pageAsked)
        return;
    const std::optional<long long> perPageAsked =
        context.wholeNumberQuery("per_page", 30, 1, kMaxPerPage, "عدد العناصر في الصفحة غير صالح.");
    if (!perPageAsked)
        return;
    context.json(200, saleListPage(m_sales, *branchId, SaleListFilter::fromQuery(context), *pageAsked, *perPageAsked));
}

// Shared by opening and closing, which differ only in the amount's key and message. On failure the
// answer is already written.
std::optional<SalesRoutes::RegisterRequest> SalesRoutes::registerRequest(RouteContext& context, const char* amountKey,
                                                                         const char* amountMessage)
{
    const Json body = context.jsonBody().value_or(Json());
    // An unreadable body becomes null and ends here as well. It is reported as a missing branch,
    // the first field looked for, and value() below would throw on anything but an object.
    if (!body.is_object()) {
        context.validationError("branch_id", "حقل الفرع مطلوب.");
        return std::nullopt;
    }
    const std::optional<long long> branchId = sellingBranch(context, body.value("branch_id", Json()));
    if (!branchId)
        return std::nullopt;
    const std::optional<double> amount = cashAmount(body, amountKey);
    if (!amount) {
        context.validationError(amountKey, amountMessage);
        return std::nullopt;
    }
    return RegisterRequest{*branchId, *amount};
}

void SalesRoutes::openSession(RouteContext& context)
{
    const auto request = registerRequest(context, "opening_cash", "الرصيد الافتتاحي يجب أن يكون رقماً لا يقل عن صفر.");
    if (!request)
        return;
    // The other openRegister overload overwrites an open session, so this test is what keeps a
    // running one from being lost.
    if (m_sales.openRegister(request->branchId) != nullptr) {
        context.validationError("branch_id", "توجد جلسة بيع مفتوحة لهذا الفرع.");
        return;
    }
    const Json openedBy{{"id", context.user->id}, {"name", context.user->name}};
    const Json session = m_sales.openRegister(request->branchId, request->amount, openedBy, m_server.serverTime());
    context.json(201, Json{{"data", session}});
}

void SalesRoutes::closeSession(RouteContext& context)
{
    const auto request = registerRequest(context, "closing_cash_counted", "النقد المعدود يجب أن يكون رقماً لا يقل عن صفر.");
    if (!request)
        return;
    // closeRegister throws when the branch has no open register, so this check has to come first.
    if (m_sales.openRegister(request->branchId) == nullptr) {
        context.validationError("branch_id", "لا توجد جلسة بيع مفتوحة لهذا الفرع.");
        return;
    }
    const Json summary = m_sales.closeRegister(request->branchId, request->amount, m_server.serverTime());
    context.json(200, Json{{"message", "تم إغلاق الجلسة."}, {"summary", summary}});
}

// Works out what is recorded from the checked sale; the body is read again only for fields that
// are stored as sent, such as the customer's name.
void SalesRoutes::createSale(RouteContext& context)
{
    const Json body = context.jsonBody().value_or(Json());
    if (!body.is_object()) {
        context.validationError("branch_id", "حقل الفرع مطلوب.");
        return;
    }
    const std::optional<long long> branchId = sellingBranch(context, body.value("branch_id", Json()));
    if (!branchId)
        return;
    // A sale sent again (its first answer was lost on the way) gets that answer; nothing new.
    const Json uuid = body.value("client_sale_uuid", Json());
    // This has to come before checkSale: by the time of a resend the register may be closed or the
    // stock used up, partly by this very sale, and the check would refuse what was already
    // accepted.
    if (uuid.is_string()) {
        if (const Json* answer = m_sales.acceptedAnswer(uuid.get<std::string>())) {
            context.json(201, *answer);
            return;
        }
    }
    CatalogRoutes* catalogRoutes = m_server.module<CatalogRoutes>();
    // The check runs inside withCatalog because it reads the stock. Its result holds copies of
    // names and ids, so it can be used after the catalogue is let go.
    const auto checked = catalogRoutes->withCatalog([&](CatalogData& catalog) {
        return checkSale(body, *branchId, m_sales.openRegister(*branchId), catalog, context.data.currencies);
    });
    if (const auto* refused = std::get_if<SaleRejection>(&checked)) {
        context.validationError(refused->field, refused->message);
        return;
    }
    // Refers into checked, which lives until the end of the method.
    const CheckedSale& sale = std::get<CheckedSale>(checked);
    // Read once, so the stock movement and the recorded sale carry the same time.
    const std::string now = m_server.serverTime();
    const long long nowMicros = parseIsoMicros(now).value_or(0);
    catalogRoutes->withCatalog([&](CatalogData& catalog) {
        // Takes exactly the amount checkLines added up, in base units: 2 boxes of factor 10 take
        // 20. A line without a batch passes an empty batchId.
        for (const SaleLine& line : sale.lines)
            catalog.takeStock(line.productId, *branchId, line.batchId, line.quantity * line.factor, nowMicros);
        return 0;
    });

    Json items = Json::array();
    for (const SaleLine& line : sale.lines) {
        // Quantity and price stay in the unit sold. No line id is stored, so returns number the
        // lines by their place, and this order has to be kept.
        items.push_back(Json{{"product_id", line.productId}, {"stock_batch_id", line.batchId ? Json(*line.batchId) : Json()},
                             {"name", line.name}, {"unit", line.unit}, {"quantity", line.quantity},
                             {"price", line.price}, {"line_total", line.quantity * line.price}});
    }
    // Leaves out the change: 30000 handed over for 27500 is recorded as 27500. Otherwise the
    // amount due would be negative and closing the register would expect cash that was given back.
    const double paid = std::min(sale.paidBase, sale.total);
    Json detail = Json::object();
    detail["client_sale_uuid"] = sale.uuid;
    detail["date"] = now;
    detail["customer_name"] = body.value("customer_name", Json(""));
    detail["payment_type"] = sale.paymentType;
    // Uses the same tolerance as the cash check, so a cash sale accepted with a tiny shortfall
    // counts as paid. The status follows the amount, not the type: a credit sale with some money
    // paid becomes partial.
    detail["payment_status"] = paid + 0.0001 >= sale.total ? "paid" : paid > 0 ? "partial" : "unpaid";
    detail["items"] = std::move(items);
    detail["total"] = sale.total;
    detail["paid_amount"] = paid;
    detail["paid_total"] = paid;
    detail["due_amount"] = sale.total - paid;
    // Kept as sent, for the record; its value in the base currency is already part of paid.
    detail["paid_amount_foreign"] = body.value("paid_amount_foreign", Json(0));
    detail["paid_currency"] = sale.paidCurrency;
    detail["currency"] = sale.baseCurrency;
    // checkSale has matched this id to the open register; closeRegister finds the session's sales
    // by it.
    detail["session_id"] = body.value("register_session_id", Json());
    detail["offline_sale"] = body.value("offline_sale", Json(false));
    // recordSale also remembers this answer under the uuid, which is what a resend gets back.
    context.json(201, m_sales.recordSale(*branchId, std::move(detail)));
}

void SalesRoutes::saleDetail(RouteContext& context)
{
    const std::optional<long long> branchId = sellingBranch(context, Json(context.query("branch_id").value_or("")));
    if (!branchId)
        return;
    const std::optional<long long> saleId = parseIdText(context.match[1].str());
    // The lookup is within the branch, so a sale of another branch gives the same 404 as an
    // unknown id or one that parseIdText does not accept.
    const std::optional<Json> detail = saleId ? m_sales.saleDetail(*branchId, *saleId) : std::nullopt;
    if (!detail) {
        context.error(404, "الفاتورة غير موجودة.");
        return;
    }
    context.json(200, Json{{"data", *detail}});
}

}  // namespace pemu::devserver
