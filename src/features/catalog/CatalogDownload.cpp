#include "features/catalog/CatalogDownload.h"

#include "core/api/RetailApi.h"
#include "core/api/RetailApiException.h"
#include "core/util/NumberText.h"
#include "features/catalog/CatalogValues.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include "core/util/WorkerPool.h"

#include <stdexcept>
#include <unordered_map>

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

// The page's "next_after_id": absent or null keeps the cursor; a value that is no number (a text,
// a boolean) is a page of the wrong shape.
long long nextCursor(const Json* value, long long cursor)
{
    if (value == nullptr || value->is_null())
        return cursor;
    if (!value->is_number())
        throw CatalogPageError("Invalid catalog response");
    return truncatedInteger(*value).value_or(cursor);
}

// The stored products by id, made on the first page's worker, so that a downloaded product
// equal to its stored copy can be replaced by that copy.
class KnownProducts {
public:
    explicit KnownProducts(std::shared_ptr<const ProductList> stored) : m_stored(std::move(stored)) {}

    // The object elements of a page as shared products, stored copies where they are equal.
    std::vector<SharedProduct> merge(Json::array_t page)
    {
        if (!m_indexed) {
            m_indexed = true;
            m_byId.reserve(m_stored->size());
            for (const SharedProduct& product : m_stored->shared())
                m_byId.try_emplace(productIdText(*product), product);
        }
        std::vector<SharedProduct> merged;
        merged.reserve(page.size());
        for (Json& product : page) {
            if (!product.is_object())
                continue;
            const auto found = m_byId.empty() ? m_byId.end() : m_byId.find(productIdText(product));
            if (found != m_byId.end() && *found->second == product)
                merged.push_back(found->second);
            else
                merged.push_back(std::make_shared<const Json>(std::move(product)));
        }
        return merged;
    }

private:
    std::shared_ptr<const ProductList> m_stored;
    bool m_indexed = false;  // pages are merged one after another, never at once
    std::unordered_map<std::string, SharedProduct> m_byId;
};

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
        // Products that come back as they are stored keep the stored copy: a repeated full
        // download then holds one catalog in memory, not two.
        const CatalogSnapshot stored = co_await request.store.readSnapshot(request.userId, request.companyId, request.branchId);
        auto known = std::make_shared<KnownProducts>(stored.sharedData());
        std::vector<SharedProduct> products;
        Json categories = Json::array();
        Json suppliers = Json::array();
        std::optional<std::string> syncTime;
        bool firstPage = true;
        long long cursor = 0;
        PagingGuard guard(RetailApi::kCatalogPageSize, request.limits);
        // Arguments of awaited calls are named first: GCC 12 mishandles some temporaries
        // (conditional results, lambdas) that live across a co_await.
        std::optional<QString> updatedSince;
        if (!request.full)
            updatedSince = request.updatedSince;
        QCoro::Task<Json> nextPage = request.api->catalogPage(request.branchId, cursor, updatedSince, request.token);
        for (;;) {
            CatalogPage page = co_await nextPage;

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
            guard.take(*meta, *data);
            const Json* hasMore = memberOf(*meta, "has_more");
            const bool more = hasMore != nullptr && *hasMore == true;
            const long long next = nextCursor(memberOf(*meta, "next_after_id"), cursor);
            if (more && next <= cursor)
                throw CatalogPageError("Catalog cursor did not advance");
            if (firstPage) {
                const Json* serverTime = memberOf(*meta, "server_time");
                if (serverTime != nullptr && !serverTime->is_null())
                    syncTime = valueText(*serverTime);
                firstPage = false;
            }
            // The next page is asked for at once; this one is merged while it comes.
            if (more) {
                cursor = next;
                nextPage = request.api->catalogPage(request.branchId, cursor, updatedSince, request.token);
            }

            auto pageProducts = std::make_shared<Json::array_t>(std::move(data->get_ref<Json::array_t&>()));
            categories = objectMaps(memberOf(*lookups, "categories"));
            suppliers = objectMaps(memberOf(*lookups, "suppliers"));
            page = Json();
            QFuture<std::vector<SharedProduct>> merging = WorkerPool::submit<std::vector<SharedProduct>>(
                [pageProducts, known] { return known->merge(std::move(*pageProducts)); });
            const std::vector<SharedProduct> merged = co_await merging;
            products.insert(products.end(), merged.begin(), merged.end());
            if (!more)
                break;
        }
        // The index of 50,000 stored products takes milliseconds to free: not on the UI thread.
        WorkerPool::shared().start([known = std::move(known)]() mutable { known.reset(); });
        Json storedTime = syncTime ? Json(*syncTime) : Json(startedAt.toIsoString());
        std::optional<Json> categoryLookups = std::move(categories);
        std::optional<Json> supplierLookups = std::move(suppliers);
        ProductList downloaded(std::move(products));
        co_await request.store.saveSync(request.userId, request.companyId, request.branchId, request.full,
                                        std::move(downloaded), std::move(storedTime), std::move(categoryLookups),
                                        std::move(supplierLookups));
    } catch (const RetailApiException& error) {
        result.failure = error.statusCode() == 429 ? CatalogSyncResult::Failure::rateLimited
                                                   : CatalogSyncResult::Failure::serverMessage;
        result.serverMessage = error.message();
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
