#include "features/catalog/RetailCatalogStore.h"

#include "core/platform/PlatformServices.h"
#include "core/util/DeviceFiles.h"
#include "core/util/FastJson.h"
#include "core/util/NumberText.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/CatalogValues.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

using pemu::CatalogFileCache;
using pemu::CatalogFileContent;

namespace {

using pemu::memberOf;

Json _maps(const Json* value)
{
    return pemu::objectMaps(value);
}

// The same, keeping the elements of a list the caller owns.
void keepObjects(Json& list)
{
    if (!list.is_array()) {
        list = Json::array();
        return;
    }
    auto& elements = list.get_ref<Json::array_t&>();
    elements.erase(std::remove_if(elements.begin(), elements.end(), [](const Json& e) { return !e.is_object(); }),
                   elements.end());
}

std::string idText(const Json& product)
{
    return pemu::productIdText(product);
}

bool hasId(const Json& product)
{
    const Json* id = memberOf(product, "id");
    return id != nullptr && !id->is_null();
}

bool needsReview(const Json& operation)
{
    const Json* state = memberOf(operation, "state");
    return state != nullptr && *state == "needs_review";
}

bool sameUuid(const Json& operation, const std::string& uuid)
{
    const Json* stored = memberOf(operation, "operation_uuid");
    return stored != nullptr && *stored == uuid;
}

void eraseProducts(Json& products, const std::string& id)
{
    auto& elements = products.get_ref<Json::array_t&>();
    elements.erase(std::remove_if(elements.begin(), elements.end(), [&](const Json& p) { return idText(p) == id; }),
                   elements.end());
}

CatalogFileContent _readDocument(const QString& folder, const QString& file)
{
    pemu::DeviceFiles::ensureFolderSync(folder);
    return CatalogFileCache::load(file);
}

// Safe replacement of the whole document; `document` holds every key but "data".
void _writeDocument(const QString& file, Json document, std::shared_ptr<const Json> data)
{
    document["schema_version"] = 3;
    if (!document.contains("data"))
        document["data"] = nullptr;
    const QByteArray bytes = pemu::encodeJsonFastWith(document, "data", *data);
    pemu::DeviceFiles::replaceSync(file, bytes);
    CatalogFileCache::remember(file, bytes, {pemu::shareJson(std::move(document)), std::move(data)});
}

// A document about to change: the decoded content with its cache entry released.
CatalogFileContent openForChange(const QString& folder, const QString& file)
{
    pemu::DeviceFiles::ensureFolderSync(folder);
    return CatalogFileCache::take(file);
}

// Insertion-ordered map from product id text to product: a key set again keeps its place.
class ProductMap {
public:
    explicit ProductMap(std::size_t expected)
    {
        m_index.reserve(expected);
        m_values.reserve(expected);
    }

    void set(std::string id, Json product)
    {
        const auto [it, added] = m_index.try_emplace(std::move(id), m_values.size());
        if (added)
            m_values.push_back(std::move(product));
        else
            m_values[it->second] = std::move(product);
    }

    Json values() &&
    {
        Json list = Json::array();
        list.get_ref<Json::array_t&>() = std::move(m_values);
        return list;
    }

private:
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<Json> m_values;
};

}  // namespace

RetailCatalogStore::Location RetailCatalogStore::_file(qint64 userId, qint64 companyId, qint64 branchId)
{
    const QString folder = QDir(pemu::PlatformServices::applicationSupportFolder()).filePath(QStringLiteral("pemu_retail/catalog"));
    const QString name = QStringLiteral("u%1_c%2_b%3.json").arg(userId).arg(companyId).arg(branchId);
    return {folder, QDir(folder).filePath(name)};
}

QCoro::Task<CatalogSnapshot> RetailCatalogStore::readSnapshot(qint64 userId, qint64 companyId, qint64 branchId) const
{
    const Location location = _file(userId, companyId, branchId);
    std::function<CatalogSnapshot()> body = [location] {
        CatalogFileContent content = _readDocument(location.folder, location.file);
        return CatalogSnapshot::fromDocument(std::move(content.document), std::move(content.data));
    };
    co_return co_await pemu::DeviceFiles::run<CatalogSnapshot>(location.file, std::move(body));
}

QCoro::Task<Json> RetailCatalogStore::read(qint64 userId, qint64 companyId, qint64 branchId) const
{
    const Location location = _file(userId, companyId, branchId);
    std::function<Json()> body = [location] {
        CatalogFileContent content = _readDocument(location.folder, location.file);
        const CatalogSnapshot snapshot = CatalogSnapshot::fromDocument(content.document, content.data);
        return pemu::copyJsonFast(snapshot.data());
    };
    co_return co_await pemu::DeviceFiles::run<Json>(location.file, std::move(body));
}

QCoro::Task<Json> RetailCatalogStore::readSyncedAt(qint64 userId, qint64 companyId, qint64 branchId) const
{
    const CatalogSnapshot snapshot = co_await readSnapshot(userId, companyId, branchId);
    co_return snapshot.syncedAt();
}

QCoro::Task<Json> RetailCatalogStore::pendingOperations(qint64 userId, qint64 companyId, qint64 branchId) const
{
    const CatalogSnapshot snapshot = co_await readSnapshot(userId, companyId, branchId);
    Json waiting = Json::array();
    for (const Json& operation : _maps(&snapshot.pendingOperations())) {
        if (!needsReview(operation))
            waiting.push_back(operation);
    }
    co_return waiting;
}

QCoro::Task<> RetailCatalogStore::saveSync(qint64 userId, qint64 companyId, qint64 branchId, bool full, Json products,
                                           Json syncTime, std::optional<Json> categories,
                                           std::optional<Json> suppliers) const
{
    const Location location = _file(userId, companyId, branchId);
    struct Input {
        Json products;
        Json syncTime;
        std::optional<Json> categories;
        std::optional<Json> suppliers;
    };
    auto input = std::make_shared<Input>(
        Input{std::move(products), std::move(syncTime), std::move(categories), std::move(suppliers)});
    std::function<void()> body = [location, input, full, userId, companyId, branchId] {
        CatalogFileContent current = openForChange(location.folder, location.file);
        const Json& stored = *current.document;
        const Json pending = _maps(memberOf(stored, "pending_operations"));

        std::size_t expected = input->products.is_array() ? input->products.size() : 0;
        Json storedProducts = Json::array();
        if (!full) {
            storedProducts = CatalogFileCache::takeData(current);
            expected += storedProducts.size();
        }
        ProductMap map(expected + pending.size());
        if (!full && storedProducts.is_array()) {
            for (Json& product : storedProducts) {
                if (!product.is_object() || !hasId(product))
                    continue;
                const Json* localPending = memberOf(product, "local_pending");
                if (localPending != nullptr && *localPending == true)
                    continue;
                std::string id = idText(product);
                map.set(std::move(id), std::move(product));
            }
        }
        if (input->products.is_array()) {
            for (Json& product : input->products) {
                if (!hasId(product))
                    continue;
                std::string id = idText(product);
                map.set(std::move(id), std::move(product));
            }
            input->products = nullptr;  // the emptied list goes here, not on the UI thread
        }
        for (const Json& operation : pending) {
            const Json* local = memberOf(operation, "local_product");
            if (needsReview(operation) || local == nullptr || !local->is_object())
                continue;
            map.set(idText(*local), *local);
        }

        Json document = stored;
        document["schema_version"] = 3;
        document["user_id"] = userId;
        document["company_id"] = companyId;
        document["branch_id"] = branchId;
        document["synced_at"] = input->syncTime;
        if (full) {
            document["full_synced_at"] = input->syncTime;
        } else {
            const Json* fullAt = memberOf(stored, "full_synced_at");
            document["full_synced_at"] = fullAt == nullptr || fullAt->is_null() ? Json() : Json(pemu::valueText(*fullAt));
        }
        document["categories"] = input->categories ? std::move(*input->categories) : _maps(memberOf(stored, "categories"));
        document["suppliers"] = input->suppliers ? std::move(*input->suppliers) : _maps(memberOf(stored, "suppliers"));
        document["pending_operations"] = pending;
        document["data"] = nullptr;
        _writeDocument(location.file, std::move(document), pemu::shareJson(std::move(map).values()));
    };
    co_await pemu::DeviceFiles::run<void>(location.file, std::move(body));
}

QCoro::Task<> RetailCatalogStore::enqueue(qint64 userId, qint64 companyId, qint64 branchId,
                                          PendingProductOperation operation) const
{
    const Location location = _file(userId, companyId, branchId);
    auto input = std::make_shared<Json>(std::move(operation));
    std::function<void()> body = [location, input] {
        CatalogFileContent current = openForChange(location.folder, location.file);
        Json document = *current.document;
        Json pending = _maps(memberOf(document, "pending_operations"));
        Json products = CatalogFileCache::takeData(current);
        keepObjects(products);

        pending.push_back(*input);
        const Json* local = memberOf(*input, "local_product");
        if (local != nullptr && local->is_object()) {
            const std::string id = idText(*local);
            auto& elements = products.get_ref<Json::array_t&>();
            const auto same = std::find_if(elements.begin(), elements.end(), [&](const Json& p) { return idText(p) == id; });
            if (same != elements.end())
                *same = *local;
            else
                elements.push_back(*local);
        }
        document["pending_operations"] = std::move(pending);
        _writeDocument(location.file, std::move(document), pemu::shareJson(std::move(products)));
    };
    co_await pemu::DeviceFiles::run<void>(location.file, std::move(body));
}

QCoro::Task<> RetailCatalogStore::markNeedsReview(qint64 userId, qint64 companyId, qint64 branchId,
                                                  std::string operationUuid, std::string error) const
{
    const Location location = _file(userId, companyId, branchId);
    std::function<void()> body = [location, operationUuid, error] {
        CatalogFileContent current = _readDocument(location.folder, location.file);
        Json pending = _maps(memberOf(*current.document, "pending_operations"));
        auto& operations = pending.get_ref<Json::array_t&>();
        const auto match = std::find_if(operations.begin(), operations.end(),
                                        [&](const Json& operation) { return sameUuid(operation, operationUuid); });
        if (match == operations.end())
            return;
        (*match)["state"] = "needs_review";
        (*match)["error"] = error;
        Json document = *current.document;
        document["pending_operations"] = std::move(pending);
        // The product list does not change: the shared one is written as it is.
        _writeDocument(location.file, std::move(document), std::move(current.data));
    };
    co_await pemu::DeviceFiles::run<void>(location.file, std::move(body));
}

QCoro::Task<> RetailCatalogStore::acknowledge(qint64 userId, qint64 companyId, qint64 branchId,
                                              std::string operationUuid, bool removeServerProduct,
                                              std::optional<CatalogProduct> product) const
{
    const Location location = _file(userId, companyId, branchId);
    auto input = std::make_shared<std::optional<Json>>(std::move(product));
    std::function<void()> body = [location, operationUuid, removeServerProduct, input] {
        CatalogFileContent current = openForChange(location.folder, location.file);
        Json document = *current.document;
        Json pending = _maps(memberOf(document, "pending_operations"));
        auto& operations = pending.get_ref<Json::array_t&>();
        std::optional<Json> settled;
        const auto first = std::find_if(operations.begin(), operations.end(),
                                        [&](const Json& operation) { return sameUuid(operation, operationUuid); });
        if (first != operations.end())
            settled = *first;
        operations.erase(std::remove_if(operations.begin(), operations.end(),
                                        [&](const Json& operation) { return sameUuid(operation, operationUuid); }),
                         operations.end());

        Json products = CatalogFileCache::takeData(current);
        keepObjects(products);
        if (settled) {
            const Json* local = memberOf(*settled, "local_product");
            if (local != nullptr && local->is_object())
                eraseProducts(products, idText(*local));
            const Json* productId = memberOf(*settled, "product_id");
            if (removeServerProduct && productId != nullptr)
                eraseProducts(products, pemu::valueText(*productId));
        }
        if (*input) {
            eraseProducts(products, idText(**input));
            products.push_back(std::move(**input));
        }
        document["pending_operations"] = std::move(pending);
        _writeDocument(location.file, std::move(document), pemu::shareJson(std::move(products)));
    };
    co_await pemu::DeviceFiles::run<void>(location.file, std::move(body));
}
