/*
 * Reads and changes the catalog document of one user, company and branch through jobs that
 * DeviceFiles::run takes together with the file's path. A change loads the current snapshot inside
 * its job, edits a copy of the document, and has _writeDocument replace the file and then the
 * cached snapshot. Products are held by shared pointers to const values, so a change swaps
 * pointers and leaves older snapshots intact. Waiting operations and the product list are kept in
 * step: enqueue adds to both, saveSync lays the waiting device copies over a download, and
 * acknowledge takes the settled ones out again.
 */
#include "features/catalog/RetailCatalogStore.h"

#include "core/platform/PlatformServices.h"
#include "core/util/DeviceFiles.h"
#include "core/util/FastJson.h"
#include "core/util/NumberText.h"
#include "features/catalog/CatalogFileBytes.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/CatalogFileDamage.h"
#include "features/catalog/CatalogValues.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

using pemu::CatalogFileCache;

namespace {

using pemu::memberOf;
using pemu::ProductList;
using pemu::SharedProduct;

Json _maps(const Json* value)
{
    return pemu::objectMaps(value);
}

std::string idText(const Json& product)
{
    return pemu::productIdText(product);
}

// A missing "id" and a null one count alike; any other value, 0 included, is an id.
bool hasId(const Json& product)
{
    const Json* id = memberOf(product, "id");
    return id != nullptr && !id->is_null();
}

// An operation with no "state", or with another value in it, still counts as waiting to be sent.
bool needsReview(const Json& operation)
{
    const Json* state = memberOf(operation, "state");
    return state != nullptr && *state == "needs_review";
}

// The stored value must be a JSON string with the same text; an operation without the key matches
// no uuid.
bool sameUuid(const Json& operation, const std::string& uuid)
{
    const Json* stored = memberOf(operation, "operation_uuid");
    return stored != nullptr && *stored == uuid;
}

// The object elements of the stored list, sharing their products with it.
std::vector<SharedProduct> storedObjects(const CatalogSnapshot& current)
{
    std::vector<SharedProduct> products;
    // The spare place is for the one product that enqueue or acknowledge may append.
    products.reserve(current.storedData()->size() + 1);
    for (const SharedProduct& product : current.storedData()->shared()) {
        if (product->is_object())
            products.push_back(product);
    }
    return products;
}

// Removes every entry with this id text, so duplicates go too. Only this list's pointers are
// dropped; snapshots that hold the same products keep them.
void eraseProducts(std::vector<SharedProduct>& products, const std::string& id)
{
    products.erase(std::remove_if(products.begin(), products.end(), [&](const SharedProduct& p) { return idText(*p) == id; }),
                   products.end());
}

// Runs inside a file job. The folder is made even for a plain read, so a write later in the same
// job finds it there.
CatalogSnapshot _readDocument(const QString& folder, const QString& file, const pemu::CatalogFileScope& scope)
{
    pemu::DeviceFiles::ensureFolderSync(folder);
    return CatalogFileCache::load(file, scope);
}

// Safe replacement of the whole document; `document` holds every key but "data", which comes
// from `data`. The written snapshot becomes the one every reader of the scope gets. A copy that
// the read of `current` could not use (damaged, or another scope's) is moved aside first, never
// buried by the new file; a notice about it that no screen has given yet stays due.
void _writeDocument(const QString& file, Json document, ProductList data, const CatalogSnapshot& current)
{
    // Set here because enqueue, markNeedsReview and acknowledge pass on a copy of the stored
    // document, which may carry another version.
    document["schema_version"] = 3;
    if (!document.contains("data"))
        document["data"] = nullptr;
    // The memory of the bytes goes back to the system with the next large list let go of
    // (shareProducts), not here: the write's caller is waiting.
    const std::vector<QByteArray> pieces = pemu::encodeCatalogDocument(document, data);
    // The encoding above is finished before any file is touched: if it throws, no copy has been
    // moved yet.
    const std::vector<pemu::MovedAsideCopy> aside = pemu::moveUnusableCatalogCopiesAsideSync(file, current.findings());
    // When the replacement fails, the copies moved aside go back to their places and the caller
    // gets the error. The cache is not reached then, so it does not take a document that was not
    // written.
    try {
        pemu::DeviceFiles::replaceSync(file, pieces);
    } catch (...) {
        pemu::putBackSync(aside);
        throw;
    }
    // Findings start afresh because the new file is whole. The facts about lost changes travel
    // only together with a notice that is still due; once it has been claimed they keep their
    // defaults.
    CatalogFileFindings written;
    written.notice = current.unclaimedFileNotice();
    if (written.notice != CatalogCopyState::fine) {
        written.lostChanges = current.findings().lostChanges;
        written.changesMayBeLost = current.findings().changesMayBeLost;
    }
    // `document` and `data` are given up here, which is possible only because `pieces` already
    // holds their encoded form.
    CatalogFileCache::remember(file, pieces,
                               CatalogSnapshot::fromDocument(pemu::shareJson(std::move(document)),
                                                             pemu::shareProducts(std::move(data)), written));
}

// Insertion-ordered map from product id text to product: a key set again keeps its place.
class ProductMap {
public:
    // `expected` is only a capacity: a number too low costs regrowth, not correctness.
    explicit ProductMap(std::size_t expected)
    {
        m_index.reserve(expected);
        m_values.reserve(expected);
    }

    // The size before insertion is the index of a new entry. Setting "5" to A, "7" to B and then
    // "5" to C gives the list C, B: the later value wins in the earlier place.
    void set(std::string id, SharedProduct product)
    {
        const auto [it, added] = m_index.try_emplace(std::move(id), m_values.size());
        if (added)
            m_values.push_back(std::move(product));
        else
            m_values[it->second] = std::move(product);
    }

    // Callable only on an expiring map, since the index would otherwise point into a list that has
    // been moved away.
    ProductList values() && { return ProductList(std::move(m_values)); }

private:
    // Place of each id in m_values. The places stay right because entries are added or replaced
    // but not removed.
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<SharedProduct> m_values;
};

}  // namespace

// User 3, company 12 and branch 4 give "u3_c12_b4.json". The full path is also what each operation
// hands to DeviceFiles::run, so all operations on a scope must build it here to share one queue.
RetailCatalogStore::Location RetailCatalogStore::_file(qint64 userId, qint64 companyId, qint64 branchId)
{
    const QString folder = QDir(pemu::PlatformServices::applicationSupportFolder()).filePath(QStringLiteral("pemu_retail/catalog"));
    const QString name = QStringLiteral("u%1_c%2_b%3.json").arg(userId).arg(companyId).arg(branchId);
    return {folder, QDir(folder).filePath(name), {userId, companyId, branchId}};
}

QCoro::Task<CatalogSnapshot> RetailCatalogStore::readSnapshot(qint64 userId, qint64 companyId, qint64 branchId) const
{
    const Location location = _file(userId, companyId, branchId);
    // The closure owns its copy of `location`, because it runs on another thread.
    std::function<CatalogSnapshot()> body = [location] { return _readDocument(location.folder, location.file, location.scope); };
    co_return co_await pemu::DeviceFiles::run<CatalogSnapshot>(location.file, std::move(body));
}

QCoro::Task<Json> RetailCatalogStore::read(qint64 userId, qint64 companyId, qint64 branchId) const
{
    const Location location = _file(userId, companyId, branchId);
    // The conversion to a plain list is part of the job, so copying the products does not burden
    // the calling thread.
    std::function<Json()> body = [location] { return _readDocument(location.folder, location.file, location.scope).data().toJson(); };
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
    // This filters a copy: refused operations stay in the file and are only left out of the
    // answer.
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
    // Products without an id are never stored; anything else that is no object is kept as given.
    std::vector<SharedProduct> given;
    // Anything but an array counts as an empty list. With `full` set, that leaves only the device
    // copies of waiting changes in the file.
    if (products.is_array()) {
        given.reserve(products.size());
        for (Json& product : products.get_ref<Json::array_t&>()) {
            if (hasId(product))
                given.push_back(std::make_shared<const Json>(std::move(product)));
        }
    }
    // The stored elements have been moved out, so the rest of the list need not live through the
    // wait below.
    products = nullptr;
    ProductList shared(std::move(given));
    QCoro::Task<> saving = saveSync(userId, companyId, branchId, full, std::move(shared), std::move(syncTime),
                                    std::move(categories), std::move(suppliers));
    co_await saving;
}

QCoro::Task<> RetailCatalogStore::saveSync(qint64 userId, qint64 companyId, qint64 branchId, bool full,
                                           pemu::ProductList products, Json syncTime, std::optional<Json> categories,
                                           std::optional<Json> suppliers) const
{
    const Location location = _file(userId, companyId, branchId);
    struct Input {
        ProductList products;
        Json syncTime;
        std::optional<Json> categories;
        std::optional<Json> suppliers;
    };
    // The shared pointer lets the const closure move values out of its input, and copies of the
    // std::function share that input instead of duplicating it. The body therefore may run only
    // once.
    auto input = std::make_shared<Input>(
        Input{std::move(products), std::move(syncTime), std::move(categories), std::move(suppliers)});
    std::function<void()> body = [location, input, full, userId, companyId, branchId] {
        // Reading inside the job, not before it, makes the base include changes that were queued
        // earlier and finished in the meantime.
        const CatalogSnapshot current = _readDocument(location.folder, location.file, location.scope);
        const Json& stored = *current.document();
        // A download settles no operation: this list is written back as it was read, refused ones
        // included.
        const Json pending = _maps(memberOf(stored, "pending_operations"));

        // An upper bound for the map. With 200 stored products, 15 downloaded and 2 pending
        // operations, a full download reserves 17 places and an incremental one 217.
        const std::size_t storedCount = full ? 0 : current.storedData()->size();
        ProductMap map(input->products.size() + storedCount + pending.size());
        // Three layers follow, and a later one wins: stored products, the download, then device
        // copies. Stored 5 and 7, downloaded 7 and 9 and a waiting new product -3 give 5, 7, 9,
        // -3, with 7 taken from the download.
        if (!full) {
            for (const SharedProduct& product : current.storedData()->shared()) {
                if (!product->is_object() || !hasId(*product))
                    continue;
                // A flagged device copy is not carried over from the list. It comes back from its
                // operation below if that still waits, in the downloaded product's place or,
                // without one, at the end.
                const Json* localPending = memberOf(*product, "local_pending");
                if (localPending != nullptr && *localPending == true)
                    continue;
                map.set(idText(*product), product);
            }
        }
        // Ids are tested again because a caller may pass a ProductList directly, without the
        // filtering of the Json overload.
        for (const SharedProduct& product : input->products.shared()) {
            if (hasId(*product))
                map.set(idText(*product), product);
        }
        input->products = ProductList();  // the download's own list goes here, not on the UI thread
        // Laid last so that an edit not yet sent stays visible over the server's older values.
        // Refused operations no longer cover the server's copy.
        for (const Json& operation : pending) {
            const Json* local = memberOf(operation, "local_product");
            if (needsReview(operation) || local == nullptr || !local->is_object())
                continue;
            map.set(idText(*local), std::make_shared<const Json>(*local));
        }

        // Starting from the stored document keeps the keys that are not set below.
        Json document = stored;
        document["schema_version"] = 3;
        document["user_id"] = userId;
        document["company_id"] = companyId;
        document["branch_id"] = branchId;
        document["synced_at"] = input->syncTime;
        if (full) {
            document["full_synced_at"] = input->syncTime;
        } else {
            // An incremental download must not pass for a full one, so the earlier time is kept,
            // as text; a missing or null time stays null.
            const Json* fullAt = memberOf(stored, "full_synced_at");
            document["full_synced_at"] = fullAt == nullptr || fullAt->is_null() ? Json() : Json(pemu::valueText(*fullAt));
        }
        // An empty list counts as given and clears the lookup; only nullopt keeps the stored one.
        document["categories"] = input->categories ? std::move(*input->categories) : _maps(memberOf(stored, "categories"));
        document["suppliers"] = input->suppliers ? std::move(*input->suppliers) : _maps(memberOf(stored, "suppliers"));
        document["pending_operations"] = pending;
        document["data"] = nullptr;
        _writeDocument(location.file, std::move(document), std::move(map).values(), current);
    };
    co_await pemu::DeviceFiles::run<void>(location.file, std::move(body));
}

QCoro::Task<> RetailCatalogStore::enqueue(qint64 userId, qint64 companyId, qint64 branchId,
                                          PendingProductOperation operation) const
{
    const Location location = _file(userId, companyId, branchId);
    auto input = std::make_shared<Json>(std::move(operation));
    std::function<void()> body = [location, input] {
        const CatalogSnapshot current = _readDocument(location.folder, location.file, location.scope);
        Json document = *current.document();
        Json pending = _maps(memberOf(document, "pending_operations"));
        std::vector<SharedProduct> products = storedObjects(current);

        // There is no search for an earlier operation on the same product: two edits of product 5
        // stay queued in order, while the list shows one entry with the later copy.
        pending.push_back(*input);
        const Json* local = memberOf(*input, "local_product");
        if (local != nullptr && local->is_object()) {
            const std::string id = idText(*local);
            auto copy = std::make_shared<const Json>(*local);
            const auto same = std::find_if(products.begin(), products.end(),
                                           [&](const SharedProduct& p) { return idText(*p) == id; });
            if (same != products.end())
                *same = std::move(copy);
            else
                products.push_back(std::move(copy));
        }
        document["pending_operations"] = std::move(pending);
        _writeDocument(location.file, std::move(document), ProductList(std::move(products)), current);
    };
    co_await pemu::DeviceFiles::run<void>(location.file, std::move(body));
}

// The operation stays in the file with its error text. From then on pendingOperations leaves it
// out and saveSync ignores its device copy, but acknowledge can still settle it by its uuid.
QCoro::Task<> RetailCatalogStore::markNeedsReview(qint64 userId, qint64 companyId, qint64 branchId,
                                                  std::string operationUuid, std::string error) const
{
    const Location location = _file(userId, companyId, branchId);
    std::function<void()> body = [location, operationUuid, error] {
        const CatalogSnapshot current = _readDocument(location.folder, location.file, location.scope);
        Json pending = _maps(memberOf(*current.document(), "pending_operations"));
        // A reference into `pending`, so `pending` may be moved into the document only after the
        // last use of `operations` and `match`.
        auto& operations = pending.get_ref<Json::array_t&>();
        const auto match = std::find_if(operations.begin(), operations.end(),
                                        [&](const Json& operation) { return sameUuid(operation, operationUuid); });
        if (match == operations.end())
            return;
        (*match)["state"] = "needs_review";
        (*match)["error"] = error;
        Json document = *current.document();
        document["pending_operations"] = std::move(pending);
        // The product list does not change: the stored one is written as it is.
        _writeDocument(location.file, std::move(document), *current.storedData(), current);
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
        const CatalogSnapshot current = _readDocument(location.folder, location.file, location.scope);
        Json document = *current.document();
        Json pending = _maps(memberOf(document, "pending_operations"));
        auto& operations = pending.get_ref<Json::array_t&>();
        // Copied before the erase below, which invalidates `first`; the copy still supplies the
        // ids of the products to remove. Only the first match is read, though every operation with
        // the uuid is erased.
        std::optional<Json> settled;
        const auto first = std::find_if(operations.begin(), operations.end(),
                                        [&](const Json& operation) { return sameUuid(operation, operationUuid); });
        if (first != operations.end())
            settled = *first;
        operations.erase(std::remove_if(operations.begin(), operations.end(),
                                        [&](const Json& operation) { return sameUuid(operation, operationUuid); }),
                         operations.end());

        std::vector<SharedProduct> products = storedObjects(current);
        // For a created product with device id -3 that the server returns as 812, this step
        // removes -3 and the one below adds 812. An unknown uuid removes nothing here.
        if (settled) {
            const Json* local = memberOf(*settled, "local_product");
            if (local != nullptr && local->is_object())
                eraseProducts(products, idText(*local));
            const Json* productId = memberOf(*settled, "product_id");
            // A null id counts as absent, as everywhere else: it must not match id-less products.
            if (removeServerProduct && productId != nullptr && !productId->is_null())
                eraseProducts(products, pemu::valueText(*productId));
        }
        // Runs even when no operation matched. Erasing first keeps a single entry for the id, and
        // the id text is read before the product is moved from.
        if (*input) {
            eraseProducts(products, idText(**input));
            products.push_back(std::make_shared<const Json>(std::move(**input)));
        }
        document["pending_operations"] = std::move(pending);
        // Unlike markNeedsReview, this writes the file even when the uuid was not found.
        _writeDocument(location.file, std::move(document), ProductList(std::move(products)), current);
    };
    co_await pemu::DeviceFiles::run<void>(location.file, std::move(body));
}
