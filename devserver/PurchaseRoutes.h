#pragma once

#include "devserver/DevServer.h"
#include "devserver/PurchaseData.h"

namespace pemu::devserver {

// The purchasing routes: GET /purchase-options (suppliers with their currency and rate,
// currencies, base currency, categories, products, print settings), GET /purchases (a page of
// the branch's invoices under every list filter, with per-currency summaries), GET
// /purchases/{id}, POST /purchases (idempotent on "operation_uuid": a resend gets the first
// answer and creates nothing) and PUT /purchases/{id} (asks for an edit reason). Validation
// failures answer 422 with the fields at fault. Faults and the request log come from the server.
class PurchaseRoutes : public RouteModule {
public:
    // Invoices seeded for each branch.
    static constexpr int kSeededPerBranch = 100;

    explicit PurchaseRoutes(DevServer& server);

    // Runs `f` with the purchase data under the server's lock (tests: look at what was stored).
    template <typename F>
    auto withPurchases(F&& f)
    {
        return m_server.withData([&](DemoData&) { return f(m_purchases); });
    }

private:
    void options(RouteContext& context);
    void listPage(RouteContext& context);
    void detail(RouteContext& context);
    void create(RouteContext& context);
    void update(RouteContext& context);

    // The branch when the user may buy for it; otherwise the failure is answered.
    std::optional<long long> purchasingBranch(RouteContext& context, const Json& branchValue);
    // The JSON body and the branch it names when the user may buy for it; otherwise the failure
    // is answered.
    std::optional<std::pair<Json, long long>> bodyAndBranch(RouteContext& context);
    // The invoice fields of a create or update body, checked; nothing, with the 422 answered,
    // when a field is wrong.
    std::optional<Json> checkedInvoice(RouteContext& context, const Json& body, bool editing);

    DevServer& m_server;
    PurchaseData m_purchases;
};

}  // namespace pemu::devserver
