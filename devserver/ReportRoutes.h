#pragma once

#include "devserver/DevServer.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pemu::devserver {

// The filters of the sales list as GET /sales and GET /reports/sales read them.
struct SalesListFilter {
    std::string search;  // lower-cased: invoice number, customer name or phone contain it
    std::optional<std::string> from;  // "YYYY-MM-DD", inclusive
    std::optional<std::string> to;
    std::optional<std::string> paymentType;
    std::optional<std::string> paymentStatus;
    std::optional<std::string> currency;
    std::optional<double> totalFrom;
    std::optional<double> totalTo;
};

// Reads the sales filters of the request; nothing, with the 422 answer already set, when one
// of them is not valid.
std::optional<SalesListFilter> readSalesListFilter(RouteContext& context);

// One page of the branch's sales that pass the filter, with one summary per currency over all
// of them ("returned_total" from the branch's recorded returns of those sales).
Json salesListAnswer(const std::vector<Json>& sales, const std::vector<Json>& returns, const SalesListFilter& filter,
                     long long page, long long perPage);

// GET /reports/{kind} for the six report kinds, computed from the server's own sales, register
// sessions, returns, purchases and catalog, plus the expenses kept here. Every kind pages (40
// unless per_page says otherwise) and sends "meta"."summary" as the reports screen reads it.
class ReportRoutes : public RouteModule {
public:
    explicit ReportRoutes(DevServer& server);

    // An expense of the branch ({"spent_at", "title", "user_name", "register_session_id",
    // "amount", "currency"}); tests add their own.
    void addExpense(long long branchId, Json expense);

private:
    void report(RouteContext& context);
    Json expensesOf(long long branchId);

    DevServer& m_server;
    std::map<long long, std::vector<Json>> m_expenses;
    std::map<long long, bool> m_seededExpenses;
};

}  // namespace pemu::devserver
