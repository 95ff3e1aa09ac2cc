/*
 * Seeds a development server with demo data, then makes it the API's default target; the fixture
 * comes first because its address goes into the options.
 */
#include "support/WorkspaceServer.h"

#include "core/api/RetailApi.h"
#include "devserver/SalesData.h"
#include "devserver/SalesRoutes.h"

#include <QDate>

#include <chrono>

namespace pemu::test {

std::unique_ptr<DevServerFixture> startWorkspaceServer()
{
    devserver::DevServerOptions options;
    options.products = 60;
    auto server = std::make_unique<DevServerFixture>(options);
    server->server().module<devserver::SalesRoutes>()->withSales([](devserver::SalesData& sales) {
        // Today as ISO text, such as 2026-01-15, worked out at each call.
        sales.addDemoHistory(1, 40, QDate::currentDate().toString(Qt::ISODate).toStdString(), 0);
        return 0;
    });
    RetailApiOptions api;
    api.apiBase = server->apiBase();
    api.retrySecond = std::chrono::milliseconds(1);
    api.timeLimit = std::chrono::seconds(10);
    // These defaults outlive the returned fixture and keep its address until reset.
    RetailApi::setDefaultOptionsForTesting(api);
    return server;
}

}  // namespace pemu::test
