#include "features/catalog/CatalogDownload.h"

#include "core/api/RetailApi.h"
#include "core/api/RetailApiException.h"
#include "core/util/NumberText.h"
#include "features/catalog/CatalogValues.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace pemu {

namespace {

constexpr std::int64_t kDueAfter = 900'000'000;             // 15 minutes in microseconds
constexpr std::int64_t kFullDueAfter = 86'400'000'000;      // 24 hours

// An internal failure; its text is never shown.
class CatalogPageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::optional<UtcTime> storedTime(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return UtcTime::parse(value.get_ref<const std::string&>());
}

// A number taken as an integer; nothing for anything else.
std::optional<long long> integerOf(const Json* value)
{
    if (value == nullptr || !value->is_number())
        return std::nullopt;
    return truncatedInteger(*value);
}

struct Running {
    QFuture<CatalogSyncResult> result;
    quint64 ticket = 0;
};

QHash<QString, Running>& inFlight()
{
    static QHash<QString, Running> downloads;  // UI thread only
    return downloads;
}

}  // namespace

std::optional<QString> CatalogSyncResult::message(const PemuStrings& strings) const
{
    switch (failure) {
    case Failure::none:
        return std::nullopt;
    case Failure::rateLimited:
        return strings.syncRateLimited();
    case Failure::serverMessage:
        return serverMessage;
    case Failure::other:
        break;
    }
    return strings.syncFailed();
}

QString catalogSyncKey(qint64 userId, qint64 companyId, qint64 branchId)
{
    return QStringLiteral("%1:%2:%3").arg(userId).arg(companyId).arg(branchId);
}

bool catalogSyncIsDue(bool hasProducts, const Json& syncedAt, UtcTime now)
{
    const std::optional<UtcTime> last = storedTime(syncedAt);
    return !(hasProducts && last && now - *last < kDueAfter);
}

bool catalogFullSyncIsDue(bool hasProducts, const Json& fullSyncedAt, UtcTime now)
{
    const std::optional<UtcTime> last = storedTime(fullSyncedAt);
    return !hasProducts || !last || now - *last >= kFullDueAfter;
}

QCoro::Task<CatalogSyncResult> performCatalogSync(CatalogDownloadRequest request)
{
    CatalogSyncResult result;
    try {
        const UtcTime startedAt = request.clock->now();
        Json products = Json::array();
        Json categories = Json::array();
        Json suppliers = Json::array();
        std::optional<std::string> syncTime;
        bool firstPage = true;
        long long cursor = 0;
        // Arguments of awaited calls are named first: GCC 12 mishandles some temporaries
        // (conditional results, lambdas) that live across a co_await.
        std::optional<QString> updatedSince;
        if (!request.full)
            updatedSince = request.updatedSince;
        for (;;) {
            CatalogPage page = co_await request.api->catalogPage(request.branchId, cursor, updatedSince, request.token);

            Json* data = page.is_object() && page.contains("data") ? &page["data"] : nullptr;
            const Json* meta = memberOf(page, "meta");
            const Json* lookups = memberOf(page, "lookups");
            if (data == nullptr || !data->is_array() || meta == nullptr || !meta->is_object() || lookups == nullptr
                || !lookups->is_object()) {
                throw CatalogPageError("Invalid catalog response");
            }
            if (integerOf(memberOf(*meta, "company_id")) != request.companyId
                || integerOf(memberOf(*meta, "branch_id")) != request.branchId) {
                throw CatalogPageError("Catalog scope mismatch");
            }

            // The page was decoded on the UI thread. Its products are copied on a worker and the
            // page is freed here at once: a whole catalog left in the UI thread's malloc arena
            // would later be freed in one go and stall that thread while glibc consolidates it.
            auto pageProducts = std::make_shared<Json>(Json::array());
            for (Json& product : *data) {
                if (product.is_object())
                    pageProducts->push_back(std::move(product));
            }
            QFuture<std::shared_ptr<Json>> copying = QtConcurrent::run([pageProducts] {
                return std::make_shared<Json>(*pageProducts);
            });
            const std::shared_ptr<Json> copied = co_await copying;
            pageProducts.reset();
            for (Json& product : *copied)
                products.push_back(std::move(product));
            categories = objectMaps(memberOf(*lookups, "categories"));
            suppliers = objectMaps(memberOf(*lookups, "suppliers"));

            const Json* hasMore = memberOf(*meta, "has_more");
            const bool more = hasMore != nullptr && *hasMore == true;
            const long long next = integerOf(memberOf(*meta, "next_after_id")).value_or(cursor);
            if (more && next <= cursor)
                throw CatalogPageError("Catalog cursor did not advance");

            if (firstPage) {
                const Json* serverTime = memberOf(*meta, "server_time");
                if (serverTime != nullptr && !serverTime->is_null())
                    syncTime = valueText(*serverTime);
                firstPage = false;
            }
            if (!more)
                break;
            cursor = next;
        }
        Json storedTime = syncTime ? Json(*syncTime) : Json(startedAt.toIsoString());
        std::optional<Json> categoryLookups = std::move(categories);
        std::optional<Json> supplierLookups = std::move(suppliers);
        co_await request.store.saveSync(request.userId, request.companyId, request.branchId, request.full,
                                        std::move(products), std::move(storedTime), std::move(categoryLookups),
                                        std::move(supplierLookups));
    } catch (const RetailApiException& error) {
        if (error.statusCode() == 429) {
            result.failure = CatalogSyncResult::Failure::rateLimited;
        } else {
            result.failure = CatalogSyncResult::Failure::serverMessage;
            result.serverMessage = error.message();
        }
    } catch (...) {
        result.failure = CatalogSyncResult::Failure::other;
    }
    co_return result;
}

QCoro::Task<CatalogSyncResult> CatalogDownloads::join(QString key, std::function<QCoro::Task<CatalogSyncResult>()> start)
{
    if (const auto running = inFlight().find(key); running != inFlight().end()) {
        QFuture<CatalogSyncResult> shared = running->result;
        co_return co_await shared;
    }

    static quint64 tickets = 0;
    const quint64 ticket = ++tickets;
    auto promise = std::make_shared<QPromise<CatalogSyncResult>>();
    promise->start();
    inFlight().insert(key, Running{promise->future(), ticket});

    CatalogSyncResult result;
    try {
        result = co_await start();
    } catch (...) {
        result.failure = CatalogSyncResult::Failure::other;
    }

    const auto mine = inFlight().find(key);
    if (mine != inFlight().end() && mine->ticket == ticket)
        inFlight().erase(mine);
    promise->addResult(result);
    promise->finish();
    co_return result;
}

bool CatalogDownloads::isRunning(const QString& key)
{
    return inFlight().contains(key);
}

}  // namespace pemu
