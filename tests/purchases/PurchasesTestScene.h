/*
 * Gives a test one object that starts a server, points the process-wide API defaults at it and
 * resets them when it goes. A test takes inputs() from it, changes what it needs and hands them to
 * controller(), then compares three places: the toasts the controller emitted, the requests and
 * purchases held by the server, and the JSON file in the support folder. putPurchasesFile()
 * prepares that file for a controller to find. whenDone() and resultOf() start coroutines without
 * blocking, and settled() tells when a controller is idle.
 */
#pragma once

// The purchases section's data side against the in-process stand-in server: fake platform
// services, the server with a small catalog, API clients pointed at it, user 1 on branch 1.
#include "core/api/RetailApi.h"
#include "core/util/DeviceFiles.h"
#include "core/util/UnsavedWork.h"
#include "core/util/Uuid.h"
#include "devserver/PurchaseRoutes.h"
#include "features/purchases/RetailPurchasesController.h"

#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <chrono>
#include <memory>

namespace pemu::test {

using namespace std::chrono_literals;

// One scene at a time: a second one alive in the same process would replace the API defaults of
// the first, and its end would clear them for both.
class PurchasesScene {
public:
    PurchasesScene()
    {
        devserver::DevServerOptions options;
        options.products = 20;
        server = std::make_unique<DevServerFixture>(options);
        // The server has to exist before this, because its address goes into the options and the
        // token is asked from it.
        RetailApiOptions api;
        api.apiBase = server->apiBase();
        api.retrySecond = 1ms;
        api.timeLimit = 10s;
        RetailApi::setDefaultOptionsForTesting(api);
        token = server->tokenFor(1);
    }
    ~PurchasesScene()
    {
        // The members still exist here, so the server outlives the defaults that name it. Without
        // these resets a fault or held work from one test would reach the next.
        DeviceFiles::setFaultForTesting({});
        UnsavedWork::forgetHeldForTesting();
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
    }

    RetailPurchasesInputs inputs(qint64 branchId = 1, bool offline = false, bool canManage = true) const
    {
        RetailPurchasesInputs in;
        in.language = PemuLanguage::english;
        in.accessToken = token;
        in.userId = 1;
        in.companyId = 1;
        in.branchId = branchId;
        in.offline = offline;
        in.canManage = canManage;
        return in;
    }

    // A controller whose timers wait an hour unless given, with its toasts kept in `toasts`.
    std::unique_ptr<RetailPurchasesController> controller(RetailPurchasesInputs in,
                                                          RetailPurchasesTimings timings = {1h, 1h})
    {
        // Both signals land in one list in the order they are emitted. The handlers write to the
        // scene, so a controller must not outlive it; the controller is also their context object,
        // so they end with it.
        auto made = std::make_unique<RetailPurchasesController>(std::move(in), timings);
        QObject::connect(made.get(), &RetailPurchasesController::toast, made.get(),
                         [this](const QString& text) { toasts << text; });
        QObject::connect(made.get(), &RetailPurchasesController::notice, made.get(),
                         [this](const QString& text) { toasts << text; });
        return made;
    }

    devserver::PurchaseRoutes& purchaseRoutes() { return *server->server().module<devserver::PurchaseRoutes>(); }
    std::size_t count(const std::string& method, const std::string& path) const
    {
        return server->requests(method, path).size();
    }
    std::size_t storedPurchases(long long branchId = 1)
    {
        // Only the count leaves the callback, so no reference into the server's data is kept after
        // it returns.
        return purchaseRoutes().withPurchases(
            [&](devserver::PurchaseData& data) { return data.list(branchId, {}).size(); });
    }

    QString purchasesFile(qint64 branchId = 1) const
    {
        // User and company are 1 here as in inputs(), so only the branch varies: branch 2 gives
        // u1_c1_b2.json.
        return QDir(platform.supportFolder())
            .filePath(QStringLiteral("pemu_retail/purchases/u1_c1_b%1.json").arg(branchId));
    }
    Json purchasesFileJson(qint64 branchId = 1) const
    {
        // A file that is absent or cannot be opened gives a null value. Text that is not JSON
        // gives a discarded value instead of an exception, because the last argument of parse
        // turns exceptions off.
        QFile file(purchasesFile(branchId));
        if (!file.open(QIODevice::ReadOnly))
            return Json();
        const QByteArray bytes = file.readAll();
        return Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    }
    void putPurchasesFile(const Json& drafts, const Json& options = Json::object(),
                          const Json& purchases = Json::array(), qint64 branchId = 1) const
    {
        Json doc = Json::object();
        doc["schema_version"] = 1;
        doc["user_id"] = 1;
        doc["company_id"] = 1;
        doc["branch_id"] = branchId;
        doc["saved_at"] = "2026-12-01T08:00:00.000Z";
        doc["options"] = options;
        doc["drafts"] = drafts;
        doc["purchases"] = purchases;
        // QFile creates no folders, so the path has to be there before the file is opened.
        QDir().mkpath(QFileInfo(purchasesFile(branchId)).absolutePath());
        QFile file(purchasesFile(branchId));
        // A failure here returns from this helper only; the calling test is marked as failed but
        // runs on.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(doc.dump()));
    }

    // A payload the server accepts (quantity above 0) or refuses with 422 (quantity 0).
    static Json payload(bool valid = true, long long branchId = 1)
    {
        Json line = Json::object();
        line["type"] = "product";
        line["product_id"] = 3;
        line["product_unit_id"] = nullptr;
        line["quantity"] = valid ? 10 : 0;
        // For the accepted form 10 at 1500.0 make the 15000.00 paid below. The refused form
        // changes only the two quantities, so the paid amount no longer matches its lines.
        line["paid_quantity"] = valid ? 10 : 0;
        line["bonus_quantity"] = 0;
        line["cost"] = 1500.0;
        line["sale_price"] = 0;
        line["batch_no"] = "";
        line["expiry_date"] = "";
        line["line_discount_type"] = "none";
        line["line_discount_value"] = 0;
        Json body = Json::object();
        // Each call draws a new id, so a test that repeats one operation has to keep and reuse the
        // same payload.
        body["operation_uuid"] = uuidV4();
        body["branch_id"] = branchId;
        body["supplier_id"] = 1;
        body["date"] = "2026-12-01";
        body["notes"] = "";
        body["payment_type"] = "cash";
        body["paid_amount"] = "15000.00";
        body["currency"] = "IQD";
        body["exchange_rate"] = 1.0;
        body["invoice_discount_type"] = "none";
        body["invoice_discount_value"] = 0;
        for (const char* key : {"shipping_expense", "customs_expense", "transport_expense", "labor_expense", "other_expense"})
            body[key] = "0";
        body["items"] = Json::array({line});
        return body;
    }
    // The default body is built anew for each call, so two drafts made without a body carry
    // different operation ids. The total stays 15000.0 whatever body is passed.
    static Json draft(const std::string& id, Json body = payload())
    {
        Json record = Json::object();
        record["draft_id"] = id;
        record["created_at"] = "2026-12-01T08:00:00.000Z";
        record["supplier_name"] = "مذخر الشفاء";
        record["total"] = 15000.0;
        record["currency"] = "IQD";
        record["payload"] = std::move(body);
        return record;
    }
    static std::vector<std::string> draftIds(const Json& drafts)
    {
        std::vector<std::string> ids;
        // The order of the drafts is kept, and one without an id adds an empty string, so the list
        // is as long as the input.
        for (const Json& d : drafts)
            ids.push_back(d.value("draft_id", ""));
        return ids;
    }

    // Declared first, so it is there before the server is made and goes after it.
    FakePlatform platform;
    std::unique_ptr<DevServerFixture> server;
    QString token;
    QStringList toasts;
};

// Starts work without waiting for it; the flag turns true when it has ended. (A lambda with
// captures would be destroyed while its coroutine still runs: this one has none.)
inline std::shared_ptr<bool> whenDone(QCoro::Task<> task)
{
    auto done = std::make_shared<bool>(false);
    auto track = [](QCoro::Task<> running, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        // An exception from the task leaves this coroutine here, so the flag stays false and a
        // test waiting for it times out.
        co_await running;
        *flag = true;
    };
    [[maybe_unused]] QCoro::Task<> tracking = track(std::move(task), done);
    return done;
}

// The same for work with a result: set when it has ended.
template <typename T>
std::shared_ptr<std::optional<T>> resultOf(QCoro::Task<T> task)
{
    auto result = std::make_shared<std::optional<T>>();
    auto track = [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<> {
        *into = co_await running;
    };
    // Dropping the handle does not stop the coroutine. It holds its own share of the result, so it
    // can still write after the caller has let go.
    [[maybe_unused]] QCoro::Task<> tracking = track(std::move(task), result);
    return result;
}

// Loaded, and no refresh, page, draft sync or catalog pull running.
inline bool settled(const RetailPurchasesController& controller)
{
    // The flags describe this moment only, so a test that waits for the controller has to ask
    // again until they are all down.
    const PurchasesScreenState& s = controller.state();
    return !s._loading && !s._refreshing && !s._loadingMore && !s._syncingDrafts && !s._syncingCatalog;
}

}  // namespace pemu::test
