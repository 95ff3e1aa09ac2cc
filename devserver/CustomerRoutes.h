#pragma once

#include "devserver/DevServer.h"

#include <vector>

namespace pemu::devserver {

// GET /sales/customers?branch_id=&q=: the company's customers whose name or phone holds the
// search text (names without regard to Latin case), at most 20, in the order they were added.
// Asked by the checkout's customer search; the same branch and selling rights as the other
// point-of-sale routes.
class CustomerRoutes : public RouteModule {
public:
    static constexpr std::size_t kMaxResults = 20;

    explicit CustomerRoutes(DevServer& server);

    // Runs `f` with the customer list under the server's lock (tests: add or look at customers).
    template <typename F>
    auto withCustomers(F&& f)
    {
        return m_server.withData([&](DemoData&) { return f(m_customers); });
    }

private:
    void search(RouteContext& context);

    DevServer& m_server;
    std::vector<Json> m_customers;  // {"id", "name", "phone"}
};

}  // namespace pemu::devserver
