#pragma once

#include "devserver/DevServer.h"
#include "devserver/SalesData.h"

namespace pemu::devserver {

// The point of sale's routes: GET /sales/options (currencies, base currency and decimals, the
// branch's open register), GET /sales (a page of the branch's sales), and POST
// /sales/session/open and /sales/session/close over one register per branch that the routes
// really keep. Faults and the request log come from the server as for every route.
class SalesRoutes : public RouteModule {
    friend class CustomerRoutes;  // asks the same of its requests: a branch the user may sell in
    friend class SaleHistoryRoutes;

public:
    explicit SalesRoutes(DevServer& server);

    // Runs `f` with the sales data under the server's lock (tests: look at or set a register).
    template <typename F>
    auto withSales(F&& f)
    {
        return m_server.withData([&](DemoData&) { return f(m_sales); });
    }

private:
    void options(RouteContext& context);
    void salesPage(RouteContext& context);
    void openSession(RouteContext& context);
    void closeSession(RouteContext& context);
    void createSale(RouteContext& context);
    void saleDetail(RouteContext& context);
    struct RegisterRequest {
        long long branchId = 0;
        double amount = 0;
    };

    // The branch of the request when the user may sell there; otherwise the failure is answered.
    std::optional<long long> sellingBranch(RouteContext& context, const Json& branchValue);
    // The branch and the cash amount (a number of at least 0) of a register request; otherwise
    // the failure is answered.
    std::optional<RegisterRequest> registerRequest(RouteContext& context, const char* amountKey,
                                                   const char* amountMessage);

    DevServer& m_server;
    SalesData m_sales;
};

}  // namespace pemu::devserver
