#pragma once

#include "core/api/RetailApi.h"
#include "devserver/Faults.h"
#include "features/reports/ReportsController.h"
#include "support/DevServerFixture.h"

#include <QtTest>

#include <chrono>
#include <memory>

namespace pemu::test {

using namespace std::chrono_literals;

// A stand-in server with a short retry wait, a token of the owner (every branch and right)
// and report inputs for branch 1; the date is fixed at 17 December 2026.
class ReportsScene {
public:
    ReportsScene()
    {
        devserver::DevServerOptions options;
        options.products = 40;
        server = std::make_unique<DevServerFixture>(options);
        RetailApiOptions api;
        api.apiBase = server->apiBase();
        api.retrySecond = 1ms;
        api.timeLimit = 10s;
        RetailApi::setDefaultOptionsForTesting(api);
        token = server->tokenFor(1);
    }
    ~ReportsScene() { RetailApi::setDefaultOptionsForTesting(std::nullopt); }

    static QDate today() { return QDate(2026, 12, 17); }

    RetailReportsInputs inputs(bool allKinds = true) const
    {
        RetailReportsInputs in;
        in.language = PemuLanguage::english;
        in.accessToken = token;
        in.branchId = 1;
        in.branches = Json::array({Json{{"id", 1}, {"name", "Main"}}, Json{{"id", "2"}, {"name", "Karrada"}}});
        in.canViewSales = in.canViewPurchases = in.canViewInventory = allKinds;
        in.canViewExpenses = in.canViewSessions = in.canViewReturns = allKinds;
        return in;
    }

    std::unique_ptr<reports::ReportsController> controller(RetailReportsInputs in)
    {
        return std::make_unique<reports::ReportsController>(std::move(in), [] { return today(); });
    }

    // The raw query of every request to the path, in order.
    std::vector<std::string> queries(const std::string& path) const
    {
        std::vector<std::string> list;
        for (const auto& request : server->requests("GET", path))
            list.push_back(request.query);
        return list;
    }

    std::unique_ptr<DevServerFixture> server;
    QString token;
};

}  // namespace pemu::test
