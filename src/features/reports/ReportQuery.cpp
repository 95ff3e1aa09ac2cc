/*
 * Turns a ReportQuery into one call on the API client and reads the answer back into a ReportPage.
 * The kind picks the call: sales and purchases take payment, currency and total filters, while
 * every other kind goes through one shared call with a single status text. Reading the answer
 * doesn't depend on the kind. requestReport doesn't consult totalsReversed, so a caller that wants
 * to stop reversed bounds has to ask first.
 */
#include "features/reports/ReportQuery.h"

#include "core/api/ListPage.h"
#include "core/api/RetailApi.h"
#include "core/util/NumberText.h"
#include "features/reports/ReportValues.h"

#include <algorithm>

namespace pemu::reports {

namespace {

// Empty text becomes nullopt, so an unset filter is an absent value rather than an empty string.
std::optional<QString> whenSet(const QString& value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

}  // namespace

std::optional<double> totalBound(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return parseNumberText(trimmed.toStdString());
}

bool totalsReversed(const ReportQuery& query)
{
    // Only invoice kinds send total bounds, so text left in those fields is ignored for the other
    // kinds.
    if (!isInvoiceKind(query.kind))
        return false;
    const std::optional<double> from = totalBound(query.totalFrom);
    const std::optional<double> to = totalBound(query.totalTo);
    // Equal bounds are in order, and a missing or unreadable bound never counts as reversed: 100
    // and 100 give false, 200 and 100 give true.
    return from && to && *from > *to;
}

// The query and token are taken by value so the suspended coroutine owns them; api is a reference
// and must outlive the task.
QCoro::Task<Json> requestReport(RetailApi& api, ReportQuery query, long long page, QString token)
{
    const QString from = dateKey(query.from);
    const QString to = dateKey(query.to);
    // Clamped while still a long long, so the cast to int can't change the value: 0 becomes 1 and
    // 5000000 becomes 999999.
    const int pageNumber = static_cast<int>(std::clamp<long long>(page, 1, 999999));
    if (query.kind == QLatin1String("sales")) {
        SalesQuery filters;
        filters.from = whenSet(from);
        filters.to = whenSet(to);
        filters.paymentType = whenSet(query.paymentType);
        filters.paymentStatus = whenSet(query.paymentStatus);
        filters.currency = whenSet(query.currency);
        filters.perPage = 100;
        filters.totalFrom = totalBound(query.totalFrom);
        filters.totalTo = totalBound(query.totalTo);
        co_return co_await api.sales(query.branchId, pageNumber, query.search, filters, token);
    }
    if (query.kind == QLatin1String("purchases")) {
        PurchasesQuery filters;
        filters.paymentStatus = whenSet(query.paymentStatus);
        filters.paymentType = whenSet(query.paymentType);
        filters.from = whenSet(from);
        filters.to = whenSet(to);
        filters.currency = whenSet(query.currency);
        filters.totalFrom = totalBound(query.totalFrom);
        filters.totalTo = totalBound(query.totalTo);
        filters.page = pageNumber;
        co_return co_await api.purchases(query.branchId, query.search, filters, token);
    }
    // Stays unset for expenses; value_or then gives empty text, which whenSet turns back into
    // nullopt. The default "all" isn't empty, so it is passed on as it is.
    std::optional<QString> status;
    if (query.kind == QLatin1String("inventory"))
        status = query.inventoryStatus;
    else if (query.kind == QLatin1String("sessions"))
        status = query.sessionStatus;
    else if (query.kind == QLatin1String("returns"))
        status = query.returnType;
    co_return co_await api.retailReport(query.branchId, query.kind, pageNumber, query.search, from, to,
                                        whenSet(status.value_or(QString())), token);
}

ReportPage readReportPage(const Json& answer, long long pageAsked)
{
    ReportPage page;
    // Absent or null data passes; an object, text or number there raises the error.
    if (const Json* data = member(answer, "data"); data != nullptr && !data->is_null() && !data->is_array())
        throw ReportFormatError("The report's rows are not a list");
    page.rows = listPageRows(answer);
    const Json meta = listPageMeta(answer);
    page.summary = listPageSummaries(meta);
    page.page = wholeNumber(member(meta, "current_page"), pageAsked);
    page.lastPage = std::clamp<long long>(wholeNumber(member(meta, "last_page"), 1), 1, 999999);
    // The fallback counts the rows of this page only, not of the whole report.
    page.total = wholeNumber(member(meta, "total"), static_cast<long long>(page.rows.size()));
    return page;
}

}  // namespace pemu::reports
