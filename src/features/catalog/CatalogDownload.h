#pragma once

#include "core/api/PagingGuard.h"
#include "core/localization/PemuStrings.h"
#include "core/util/Json.h"
#include "core/util/UtcTime.h"
#include "features/catalog/RetailCatalogStore.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class RetailApi;

// One answer of GET /catalog: "data" (products), "meta" ("company_id", "branch_id",
// "has_more", "next_after_id", "server_time") and "lookups" ("categories", "suppliers").
using CatalogPage = Json;

namespace pemu {

// How a catalog download ended. The screen words it in its own language.
struct CatalogSyncResult {
    enum class Failure {
        none,
        rateLimited,    // the server answered 429
        serverMessage,  // any other failed request: its message is shown as it is
        other,          // a page of the wrong shape or scope, a stuck cursor, a failed save
    };

    Failure failure = Failure::none;
    QString serverMessage;  // the failed request's message (also when rate limited)

    bool succeeded() const { return failure == Failure::none; }
    // Nothing on success, else the text for the status line.
    std::optional<QString> message(const PemuStrings& strings) const;
};

// What one download needs; everything is captured, so it runs to its end (and stores its
// result) even when the screen that started it is gone.
struct CatalogDownloadRequest {
    std::shared_ptr<RetailApi> api;
    RetailCatalogStore store;
    qint64 userId = 0;
    qint64 companyId = 0;
    qint64 branchId = 0;
    QString token;
    bool full = true;
    std::optional<QString> updatedSince;  // incremental downloads only
    const Clock* clock = &Clock::system();
    // What the download may take before it is stopped as a runaway; smaller in tests.
    PagingLimits limits;
};

// Downloads the branch catalog page by page (after_id cursor, 200 a page) and stores it with
// one saveSync. Each page must have a "data" list, "meta" and "lookups" objects and the
// request's company and branch; a cursor announced with more pages must advance; however many
// pages the server announces, the download stops within the request's limits. The stored
// sync time is the server time of the first page (a product changed while later pages were
// being fetched is then fetched again by the next incremental download), else the device's
// time when the download started. Never raises: failures become the result.
QCoro::Task<CatalogSyncResult> performCatalogSync(CatalogDownloadRequest request);

// One download in flight per user, company and branch for the whole process: a second caller
// with the same key waits for the running one's result instead of starting another. Only the
// download that registered the key removes it.
class CatalogDownloads {
public:
    static QCoro::Task<CatalogSyncResult> join(QString key, std::function<QCoro::Task<CatalogSyncResult>()> start);
    static bool isRunning(const QString& key);
};

// "12:3:7" for user 12, company 3, branch 7.
QString catalogSyncKey(qint64 userId, qint64 companyId, qint64 branchId);

// A download is not due only while the catalog holds products and the last one is under 15
// minutes old.
bool catalogSyncIsDue(bool hasProducts, const Json& syncedAt, UtcTime now);
// A download is full when there are no products, no readable full-download time, or that
// time is 24 hours old or more.
bool catalogFullSyncIsDue(bool hasProducts, const Json& fullSyncedAt, UtcTime now);

}  // namespace pemu
