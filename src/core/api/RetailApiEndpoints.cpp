/*
 * Turns calls into a path below the API base, with a JSON body for most writes, and hands them to
 * request(), which sends, repeats and decodes. List calls build their path with Query, whose pairs
 * end up in formQuery(); calls that need only ids join the path by hand. The transport is copied
 * into request() before the first wait, so the client itself is not touched after it. Failures
 * leave as the exception request() raises, since no method here catches one. A method that names
 * no retry rule gets the default, which also repeats after server errors.
 */
#include "core/api/RetailApi.h"

#include "core/util/FormEncoding.h"
#include "core/util/NumberText.h"

#include <QUrl>

#include <string>
#include <utility>
#include <vector>

namespace {

// Query pairs in the order they are written.
class Query {
public:
    // Written whatever the value is, zero included. Page numbers and sizes given as int widen to
    // long long here.
    Query& add(const char* key, long long value)
    {
        m_pairs.emplace_back(key, std::to_string(value));
        return *this;
    }
    // The text is kept as UTF-8 and untrimmed, and an empty one still writes its key. addWhenSet()
    // and addSearch() are the ones that skip.
    Query& addText(const char* key, const QString& value)
    {
        m_pairs.emplace_back(key, value.toStdString());
        return *this;
    }
    // Only when present and not empty.
    Query& addWhenSet(const char* key, const std::optional<QString>& value)
    {
        if (value && !value->isEmpty()) {
            addText(key, *value);
        }
        return *this;
    }
    // Only absence skips the pair: an id of 0 counts as set and is written as 0.
    Query& addWhenSet(const char* key, const std::optional<long long>& value)
    {
        if (value) {
            add(key, *value);
        }
        return *this;
    }
    // Reals always with a decimal point: 100 is written 100.0.
    Query& addWhenSet(const char* key, const std::optional<double>& value)
    {
        // A total of 0 is a set filter too, so a caller that wants no limit must pass an absent
        // value rather than 0.
        if (value) {
            m_pairs.emplace_back(key, pemu::shortestRealText(*value));
        }
        return *this;
    }
    // The trimmed text, when it is not empty.
    Query& addSearch(const QString& search)
    {
        const QString trimmed = search.trimmed();
        if (!trimmed.isEmpty()) {
            addText("search", trimmed);
        }
        return *this;
    }

    // Adds the question mark itself, so `path` must not carry a query yet. With /sales and the
    // pairs branch_id 3 and page 1 the result is /sales?branch_id=3&page=1.
    QString after(const QString& path) const
    {
        return path + u'?' + QString::fromStdString(pemu::formQuery(m_pairs));
    }

private:
    // A list rather than a map: it keeps the order of the add calls, and a key added twice stays
    // in twice.
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

// Plain decimal digits without grouping. They need no escaping, so the result can be joined
// straight into a path or a query.
QString idText(long long id)
{
    return QString::number(id);
}

}  // namespace

// Keeps no position between calls: the caller drives the paging by passing the id to continue
// after. With branch 3, id 0 and no updatedSince the path is
// /catalog?branch_id=3&after_id=0&per_page=200. An empty updatedSince is left out just like an
// absent one.
QCoro::Task<Json> RetailApi::catalogPage(long long branchId, long long afterId, std::optional<QString> updatedSince,
                                         QString token)
{
    const QString path = Query()
                             .add("branch_id", branchId)
                             .add("after_id", afterId)
                             .add("per_page", kCatalogPageSize)
                             .addWhenSet("updated_since", updatedSince)
                             .after(QStringLiteral("/catalog"));
    // The task stays in a named variable for the compiler reason given in RetailApiSession.cpp.
    // Folding these two lines into one co_await would make it a temporary, and the same goes for
    // the other calls below.
    auto call = request(m_transport, QStringLiteral("GET"), path, std::nullopt, token);
    co_return co_await call;
}

// The result can be shorter than the answer's list, so a caller must match results to operations
// by their content and not by position. The request has the default retry, so the same operations
// can reach the server more than once.
QCoro::Task<std::vector<Json>> RetailApi::syncProductOperations(long long branchId, Json operations, QString token)
{
    Json body = Json::object();
    body["branch_id"] = branchId;
    body["operations"] = std::move(operations);
    auto call = request(m_transport, QStringLiteral("POST"), QStringLiteral("/catalog/products/sync"),
                        std::move(body),
                        token);
    Json answer = co_await call;
    // `data` points into `answer`, which therefore has to outlive the loop below. A missing key
    // and a value of another type raise the same error.
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_array()) {
        throw RetailApiFormatError("Invalid operation response");
    }
    std::vector<Json> results;
    // Objects are moved out, which is fine because the answer is not read again. Other entries are
    // skipped without an error: an object, a null and an object give two results, and an empty
    // list gives an empty vector.
    for (Json& item : *data) {
        if (item.is_object()) {
            results.push_back(std::move(item));
        }
    }
    co_return results;
}

// `page` goes out as given, with no range check. The search is trimmed first, so a text of blanks
// only sends no search at all, while " tea " sends tea.
QCoro::Task<Json> RetailApi::sales(long long branchId, int page, QString search, pemu::SalesQuery filters,
                                   QString token)
{
    // The three leading pairs are always present; the rest depend on the filters. With branch 3,
    // page 2, no search and only totalFrom 100 set, the query is
    // branch_id=3&page=2&per_page=30&total_from=100.0.
    const QString path = Query()
                             .add("branch_id", branchId)
                             .add("page", page)
                             .add("per_page", filters.perPage.value_or(30))
                             .addSearch(search)
                             .addWhenSet("from", filters.from)
                             .addWhenSet("to", filters.to)
                             .addWhenSet("payment_type", filters.paymentType)
                             .addWhenSet("payment_status", filters.paymentStatus)
                             .addWhenSet("currency", filters.currency)
                             .addWhenSet("total_from", filters.totalFrom)
                             .addWhenSet("total_to", filters.totalTo)
                             .after(QStringLiteral("/sales"));
    auto call = request(m_transport, QStringLiteral("GET"), path, std::nullopt, token);
    co_return co_await call;
}

QCoro::Task<Json> RetailApi::salesOptions(long long branchId, QString token)
{
    auto call = request(m_transport, QStringLiteral("GET"), "/sales/options?branch_id=" + idText(branchId),
                        std::nullopt, token);
    co_return co_await call;
}

QCoro::Task<Json> RetailApi::openSalesSession(long long branchId, double openingCash, QString token)
{
    Json body = Json::object();
    body["branch_id"] = branchId;
    body["opening_cash"] = openingCash;
    // A register session must not be opened twice because a server error hid the first one.
    auto call = request(m_transport, QStringLiteral("POST"), QStringLiteral("/sales/session/open"), std::move(body),
                        token, pemu::RetryOn::RateLimitOnly);
    co_return co_await call;
}

// Repeated only after a rate-limit answer, as with opening. After a server error the caller gets
// the exception at once and cannot tell from it whether the session was closed.
QCoro::Task<Json> RetailApi::closeSalesSession(long long branchId, double closingCashCounted, QString token)
{
    Json body = Json::object();
    body["branch_id"] = branchId;
    body["closing_cash_counted"] = closingCashCounted;
    auto call = request(m_transport, QStringLiteral("POST"), QStringLiteral("/sales/session/close"),
                        std::move(body), token, pemu::RetryOn::RateLimitOnly);
    co_return co_await call;
}

// The sale is sent exactly as the caller built it; no branch or other key is added. With the
// default retry the same body can arrive again after a server error.
QCoro::Task<Json> RetailApi::createRetailSale(Json sale, QString token)
{
    auto call = request(m_transport, QStringLiteral("POST"), QStringLiteral("/sales"), std::move(sale), token);
    co_return co_await call;
}

// The sale goes into the path and the branch into the query: branch 2 and sale 7 give
// /sales/7?branch_id=2. Both are long long, so swapped arguments compile without a warning.
QCoro::Task<Json> RetailApi::saleDetail(long long branchId, long long saleId, QString token)
{
    auto call = request(m_transport, QStringLiteral("GET"),
                        "/sales/" + idText(saleId) + "?branch_id=" + idText(branchId), std::nullopt, token);
    co_return co_await call;
}

QCoro::Task<Json> RetailApi::saleReturnable(long long branchId, long long saleId, QString token)
{
    auto call = request(m_transport, QStringLiteral("GET"),
                        "/sales/" + idText(saleId) + "/returnable?branch_id=" + idText(branchId), std::nullopt,
                        token);
    co_return co_await call;
}

// Takes no branch: whatever the server needs besides the sale id has to be in `body` already.
QCoro::Task<Json> RetailApi::returnSale(Json body, long long saleId, QString token)
{
    // A return carries no id of its own: a repeat after a server error could return twice.
    auto call = request(m_transport, QStringLiteral("POST"), "/sales/" + idText(saleId) + "/returns",
                        std::move(body), token, pemu::RetryOn::RateLimitOnly);
    co_return co_await call;
}

// Unlike the list searches, the text is neither trimmed nor dropped when empty, so `q` is part of
// the query even for an empty search.
QCoro::Task<Json> RetailApi::searchSaleCustomers(long long branchId, QString search, QString token)
{
    const QString path =
        Query().add("branch_id", branchId).addText("q", search).after(QStringLiteral("/sales/customers"));
    auto call = request(m_transport, QStringLiteral("GET"), path, std::nullopt, token);
    co_return co_await call;
}

QCoro::Task<Json> RetailApi::purchaseOptions(long long branchId, QString token)
{
    auto call = request(m_transport, QStringLiteral("GET"), "/purchase-options?branch_id=" + idText(branchId),
                        std::nullopt, token);
    co_return co_await call;
}

// The page is one of the filters here, not an argument as in sales(), and the page size is fixed
// at 40. The supplier, product and category filters are left out only when absent.
QCoro::Task<Json> RetailApi::purchases(long long branchId, QString search, pemu::PurchasesQuery filters,
                                       QString token)
{
    const QString path = Query()
                             .add("branch_id", branchId)
                             .add("page", filters.page.value_or(1))
                             .add("per_page", 40)
                             .addSearch(search)
                             .addWhenSet("payment_status", filters.paymentStatus)
                             .addWhenSet("payment_type", filters.paymentType)
                             .addWhenSet("supplier_id", filters.supplierId)
                             .addWhenSet("product_id", filters.productId)
                             .addWhenSet("category_id", filters.categoryId)
                             .addWhenSet("from", filters.from)
                             .addWhenSet("to", filters.to)
                             .addWhenSet("currency", filters.currency)
                             .addWhenSet("total_from", filters.totalFrom)
                             .addWhenSet("total_to", filters.totalTo)
                             .after(QStringLiteral("/purchases"));
    auto call = request(m_transport, QStringLiteral("GET"), path, std::nullopt, token);
    co_return co_await call;
}

// Same argument order as saleDetail(): branch first, then the id that goes into the path.
QCoro::Task<Json> RetailApi::purchaseDetail(long long branchId, long long purchaseId, QString token)
{
    auto call = request(m_transport, QStringLiteral("GET"),
                        "/purchases/" + idText(purchaseId) + "?branch_id=" + idText(branchId), std::nullopt, token);
    co_return co_await call;
}

// The body goes out untouched, whereas updatePurchase() writes the branch into it.
QCoro::Task<Json> RetailApi::createPurchase(Json body, QString token)
{
    auto call = request(m_transport, QStringLiteral("POST"), QStringLiteral("/purchases"), std::move(body), token);
    co_return co_await call;
}

// The branch argument wins over a branch_id already in `body`. The body is this call's own copy,
// so the caller's map does not change, and it has to be an object for the key to be set.
QCoro::Task<Json> RetailApi::updatePurchase(long long branchId, Json body, long long purchaseId, QString token)
{
    body["branch_id"] = branchId;  // replaced in place when present, else added last
    auto call = request(m_transport, QStringLiteral("PUT"), "/purchases/" + idText(purchaseId), std::move(body),
                        token);
    co_return co_await call;
}

QCoro::Task<Json> RetailApi::retailReport(long long branchId, QString kind, int page, QString search, QString from,
                                          QString to, std::optional<QString> status, QString token)
{
    // The kind is one path segment, whatever text it holds.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(kind));
    // The encoded kind is pure ASCII, so reading it as Latin-1 loses nothing, and a slash in it
    // arrives as %2F instead of starting a new segment. Empty `from` and `to` texts count as not
    // set.
    const QString path = Query()
                             .add("branch_id", branchId)
                             .add("page", page)
                             .add("per_page", 40)
                             .addSearch(search)
                             .addWhenSet("from", std::optional(from))
                             .addWhenSet("to", std::optional(to))
                             .addWhenSet("status", status)
                             .after("/reports/" + segment);
    auto call = request(m_transport, QStringLiteral("GET"), path, std::nullopt, token);
    co_return co_await call;
}

QCoro::Task<Json> RetailApi::retailSettings(QString token)
{
    auto call = request(m_transport, QStringLiteral("GET"), QStringLiteral("/settings"), std::nullopt, token);
    co_return co_await call;
}

// The body is passed on as given. HTTP defines PUT as having the same effect when repeated, which
// fits the default retry used by this and the next two updates.
QCoro::Task<Json> RetailApi::updateRetailPrintSettings(Json body, QString token)
{
    auto call = request(m_transport, QStringLiteral("PUT"), QStringLiteral("/settings/print"), std::move(body),
                        token);
    co_return co_await call;
}

QCoro::Task<Json> RetailApi::updateRetailCashierSettings(Json body, QString token)
{
    auto call = request(m_transport, QStringLiteral("PUT"), QStringLiteral("/settings/cashier"), std::move(body),
                        token);
    co_return co_await call;
}

QCoro::Task<Json> RetailApi::updateRetailCurrencySettings(Json body, QString token)
{
    auto call = request(m_transport, QStringLiteral("PUT"), QStringLiteral("/settings/currencies"), std::move(body),
                        token);
    co_return co_await call;
}
