/*
 * Builds the world a sales test runs in, then records what the controller does in it. A test
 * usually writes a sales file or sets server state first, takes inputs and a controller from the
 * scene, and checks the recorded titles, toasts, summaries, requests and saved file afterwards.
 * The controller's callbacks write into the scene through a raw pointer, so the scene must outlive
 * each controller it made.
 */
#pragma once

// A point of sale against the in-process stand-in server: fake platform services, the server
// with a small catalog, API clients pointed at it and a signed-in user 1 on branch 1.
#include "core/api/RetailApi.h"
#include "core/util/DeviceFiles.h"
#include "core/util/UnsavedWork.h"
#include "devserver/SalesRoutes.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/SalesValues.h"

#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <chrono>
#include <deque>
#include <memory>

namespace pemu::test {

using namespace std::chrono_literals;

class SalesScene {
public:
    SalesScene()
    {
        devserver::DevServerOptions options;
        options.products = 20;
        server = std::make_unique<DevServerFixture>(options);
        RetailApiOptions api;
        api.apiBase = server->apiBase();
        api.retrySecond = 1ms;
        api.timeLimit = 5s;
        // The inputs carry no server address; these process-wide defaults supply it, so they are
        // set before a controller is made.
        RetailApi::setDefaultOptionsForTesting(api);
        token = server->tokenFor(1);
    }
    ~SalesScene()
    {
        // These settings are process-wide and would otherwise leak into the next test's scene.
        DeviceFiles::setFaultForTesting({});
        UnsavedWork::forgetHeldForTesting();
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
    }

    RetailSalesInputs inputs(qint64 branchId = 1) const
    {
        RetailSalesInputs in;
        in.language = PemuLanguage::english;
        in.accessToken = token;
        in.userId = 1;
        in.companyId = 1;
        in.branchId = branchId;
        in.canSell = true;
        in.companyName = QStringLiteral("Al Shifa");
        in.branchName = QStringLiteral("Mansour");
        return in;
    }

    // A controller whose dialogs answer from `typed` (one text each, read like the dialog does)
    // and whose summaries are kept in `summaries`.
    std::unique_ptr<RetailSalesController> controller(RetailSalesInputs in)
    {
        // An hour outlasts a test, so tests call tick() themselves when they want one.
        auto made = std::make_unique<RetailSalesController>(std::move(in), RetailSalesTimings{1h});
        made->setAmountAsker([this](QString title) -> QCoro::Task<std::optional<double>> {
            askedTitles << title;
            // The title is recorded even when no answer is left; nullopt then stands for a dialog
            // closed without an amount.
            if (typed.empty())
                co_return std::nullopt;
            const QString text = typed.front();
            typed.pop_front();
            co_return sales::typedAmount(text);
        });
        made->setSummaryShower([this](Json summary) -> QCoro::Task<> {
            summaries.push_back(std::move(summary));
            co_return;
        });
        QObject::connect(made.get(), &RetailSalesController::toast, made.get(), [this](const QString& text) { toasts << text; });
        QObject::connect(made.get(), &RetailSalesController::fileNotice, made.get(),
                         [this](const QString& text) { fileNotices << text; });
        return made;
    }

    devserver::SalesRoutes& salesRoutes() { return *server->server().module<devserver::SalesRoutes>(); }

    std::size_t count(const std::string& method, const std::string& path) const
    {
        // Callers leave out the API prefix, as in "/sales/session/close", while salesRequests()
        // compares full logged paths.
        return server->requests(method, path).size();
    }
    std::size_t salesRequests() const
    {
        std::size_t total = 0;
        for (const auto& request : server->log().all()) {
            // rfind from position 0 is a starts-with test, so "/api/v1/retail/sales/options"
            // counts too, whatever the method.
            if (request.path.rfind("/api/v1/retail/sales", 0) == 0)
                ++total;
        }
        return total;
    }

    QString salesFile(qint64 branchId = 1) const
    {
        return QDir(platform.supportFolder()).filePath(QStringLiteral("pemu_retail/sales/u1_c1_b%1.json").arg(branchId));
    }
    Json salesFileJson(qint64 branchId = 1) const
    {
        QFile file(salesFile(branchId));
        if (!file.open(QIODevice::ReadOnly))
            return Json();
        const QByteArray bytes = file.readAll();
        // With exceptions off, malformed text gives a discarded value, which is neither null nor
        // an object; a file that can't be opened gives null.
        return Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    }
    void putSalesFile(const Json& document, qint64 branchId = 1) const
    {
        QDir().mkpath(QFileInfo(salesFile(branchId)).absolutePath());
        QFile file(salesFile(branchId));
        // On failure QVERIFY records it and returns from this helper only; the calling test
        // carries on.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(document.dump()));
    }
    // A sales file of user 1, company 1 on the branch with these lists.
    static Json document(Json session, Json queue = Json::array(), qint64 branchId = 1)
    {
        Json doc = Json::object();
        doc["schema_version"] = 1;
        doc["user_id"] = 1;
        doc["company_id"] = 1;
        // Independent of the branch given to putSalesFile(): a file for branch 2 needs 2 in both
        // calls.
        doc["branch_id"] = branchId;
        doc["options"] = Json::object();
        doc["session"] = std::move(session);
        doc["cart"] = Json::array();
        doc["queue"] = std::move(queue);
        doc["sales"] = Json::array();
        return doc;
    }

    // Declared first, so the fakes exist before the constructor body starts the server and are
    // destroyed after it.
    FakePlatform platform;
    std::unique_ptr<DevServerFixture> server;
    QString token;
    std::deque<QString> typed;
    QStringList askedTitles;
    std::vector<Json> summaries;
    QStringList toasts;
    QStringList fileNotices;  // kept until closed
};

// Loaded and no server work waiting.
inline bool settled(const RetailSalesController& controller)
{
    // Says nothing about a running checkout, which has its own checkingOut flag.
    return !controller.state().loading && !controller.state().busy;
}

}  // namespace pemu::test
