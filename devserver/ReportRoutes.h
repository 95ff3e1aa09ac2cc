#pragma once

#include "devserver/DevServer.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pemu::devserver {

// GET /reports/{kind} for the six report kinds, computed from the server's own sales (the sales
// kind is GET /sales's own page, devserver/SaleHistoryRoutes), register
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
