/*
 * Builds the read-only values that catalog readers share and decides where large ones are freed. A
 * JSON list or a parsed document becomes a list of shared product pointers, and fromDocument joins
 * such a list with its document into one Parts object. Copies of a snapshot hold the same Parts,
 * which stays unchanged after construction except for the flag that a file notice has been
 * claimed.
 */
#include "features/catalog/CatalogSnapshot.h"

#include "core/platform/FreedMemory.h"
#include "core/util/NumberText.h"
#include "features/catalog/CatalogValues.h"

#include <QCoreApplication>
#include "core/util/WorkerPool.h"

#include <algorithm>

namespace pemu {

namespace {

// Below this many list elements freeing is quick enough for the UI thread.
constexpr std::size_t kLargeValue = 2000;

// The length of an array, or of the longest array directly under an object; deeper arrays are not
// counted, and any other value gives 0. It is a cheap estimate of how long freeing will take.
std::size_t listSize(const Json& value)
{
    if (value.is_array())
        return value.size();
    std::size_t largest = 0;
    if (value.is_object()) {
        for (const auto& [key, member] : value.items())
            largest = std::max(largest, member.is_array() ? member.size() : std::size_t(0));
    }
    return largest;
}

// Frees a large value on a worker and hands the memory back to the system; a small one here.
// Once the application is gone (static destruction at exit) no thread can be started any more.
template <typename T>
void release(const T* value, bool large)
{
    if (!large || QCoreApplication::instance() == nullptr) {
        delete value;
        return;
    }
    WorkerPool::shared().start([value] {
        delete value;
        returnFreedMemory();
    });
}

}  // namespace

std::shared_ptr<const Json> shareJson(Json value)
{
    // Measured before the move empties the value, and kept in the deleter so that the last holder
    // need not measure again. A list of 1,999 elements is freed by that holder, one of 2,000 on a
    // worker.
    const bool large = listSize(value) >= kLargeValue;
    return std::shared_ptr<const Json>(new Json(std::move(value)), [large](const Json* shared) { release(shared, large); });
}

std::shared_ptr<const ProductList> shareProducts(ProductList products)
{
    const bool large = products.size() >= kLargeValue;
    return std::shared_ptr<const ProductList>(new ProductList(std::move(products)),
                                              [large](const ProductList* shared) { release(shared, large); });
}

ProductList ProductList::fromJson(Json list)
{
    std::vector<SharedProduct> products;
    if (list.is_array()) {
        Json::array_t& elements = list.get_ref<Json::array_t&>();
        products.resize(elements.size());
        // A block of memory per product: for a large catalog, made on several threads.
        constexpr std::size_t kStretch = 4096;
        // Rounds up so that the last, shorter stretch is included: 10,000 elements give 14,095 /
        // 4,096 = 3 stretches, starting at 0, 4,096 and 8,192. The vector has its full size
        // beforehand and each stretch writes its own slots, so no lock is needed.
        WorkerPool::forEachIndex((elements.size() + kStretch - 1) / kStretch, [&](std::size_t stretch) {
            const std::size_t end = std::min(elements.size(), (stretch + 1) * kStretch);
            for (std::size_t i = stretch * kStretch; i < end; ++i)
                products[i] = std::make_shared<const Json>(std::move(elements[i]));
        });
    }
    return ProductList(std::move(products));
}

// Puts the arena, the document and the products into one owner with a single reference count. The
// pointers handed out share that count while pointing at a value inside, so keeping a single
// product keeps the whole parse in memory.
ParsedCatalog shareParsedCatalog(std::shared_ptr<JsonArena> arena, Json document, Json::array_t products)
{
    // Members go in reverse order: the values before the arena their nodes are in.
    struct Parsed {
        std::shared_ptr<JsonArena> arena;
        Json document;
        std::vector<Json> products;
    };
    const bool large = products.size() >= kLargeValue;
    auto* made = new Parsed{std::move(arena), std::move(document), {}};
    made->products.reserve(products.size());
    std::move(products.begin(), products.end(), std::back_inserter(made->products));
    const std::shared_ptr<const Parsed> parsed(made, [large](const Parsed* value) { release(value, large); });

    std::vector<SharedProduct> shared;
    shared.reserve(parsed->products.size());
    // The addresses taken here stay valid because the owner's vector is complete and const from
    // now on; growing it would move the products.
    for (const Json& product : parsed->products)
        shared.emplace_back(parsed, &product);
    return {std::shared_ptr<const Json>(parsed, &parsed->document), ProductList(std::move(shared))};
}

// True for an empty list as well.
bool ProductList::onlyObjects() const
{
    return std::all_of(m_products.begin(), m_products.end(), [](const SharedProduct& p) { return p->is_object(); });
}

ProductList ProductList::objects() const
{
    // Copies the pointers, not the products, as the filtered list below also does.
    if (onlyObjects())
        return *this;
    std::vector<SharedProduct> kept;
    std::copy_if(m_products.begin(), m_products.end(), std::back_inserter(kept),
                 [](const SharedProduct& p) { return p->is_object(); });
    return ProductList(std::move(kept));
}

Json ProductList::toJson() const
{
    Json list = Json::array();
    auto& elements = list.get_ref<Json::array_t&>();
    elements.reserve(m_products.size());
    for (const SharedProduct& product : m_products)
        elements.push_back(*product);
    return list;
}

}  // namespace pemu

namespace {

// Lives in a static so that a snapshot without stored operations has something lasting to point
// at.
const Json& emptyList()
{
    static const Json value = Json::array();
    return value;
}

const std::shared_ptr<const pemu::ProductList>& noProducts()
{
    static const auto value = std::make_shared<const pemu::ProductList>();
    return value;
}

using pemu::memberOf;

// A missing time and a stored null both become null; other values go through valueText.
Json timeText(const Json* stored)
{
    if (stored == nullptr || stored->is_null())
        return nullptr;
    return pemu::valueText(*stored);
}

}  // namespace

// The state behind a snapshot and its copies. The members are filled while the object is still
// private to fromDocument and are read without a lock afterwards.
struct CatalogSnapshot::Parts {
    std::shared_ptr<const Json> document;
    std::shared_ptr<const pemu::ProductList> stored = noProducts();   // as in the file
    std::shared_ptr<const pemu::ProductList> products = noProducts(); // its object elements
    Json categories = Json::array();
    Json suppliers = Json::array();
    Json syncedAt;
    Json fullSyncedAt;
    // Points at the static empty list or into document, so document must be held as long as this
    // pointer is used.
    const Json* pendingOperations = &emptyList();
    CatalogFileFindings findings;
    // Mutable because claiming happens through a const snapshot, and atomic because several
    // threads may hold the same one.
    mutable std::atomic<bool> noticeClaimed = false;
};

// Damage outranks a foreign copy: a foreign main file with a damaged ".bak" gives the notice
// damaged, while main and bak keep their own states.
CatalogFileFindings CatalogFileFindings::ofCopies(CatalogCopyState main, CatalogCopyState bak)
{
    CatalogFileFindings findings{main, bak, CatalogCopyState::fine};
    if (main == CatalogCopyState::damaged || bak == CatalogCopyState::damaged)
        findings.notice = CatalogCopyState::damaged;
    else if (main == CatalogCopyState::foreign || bak == CatalogCopyState::foreign)
        findings.notice = CatalogCopyState::foreign;
    return findings;
}

// Each call makes its own Parts, so two default snapshots are not the same one to isSameAs, though
// their content is equal.
CatalogSnapshot::CatalogSnapshot()
    : m_parts(std::make_shared<const Parts>())
{
}

CatalogSnapshot::CatalogSnapshot(std::shared_ptr<const Parts> parts)
    : m_parts(std::move(parts))
{
}

CatalogSnapshot CatalogSnapshot::fromDocument(std::shared_ptr<const Json> document,
                                              std::shared_ptr<const pemu::ProductList> data, CatalogFileFindings findings)
{
    auto parts = std::make_shared<Parts>();
    parts->findings = findings;
    if (data) {
        // When every element is an object, products and stored share one list; otherwise a second
        // list holds the objects alone. This has to come before data is moved from below.
        parts->products = data->onlyObjects() ? data : pemu::shareProducts(data->objects());
        parts->stored = std::move(data);
    }
    if (document) {
        parts->categories = pemu::objectMaps(memberOf(*document, "categories"));
        parts->suppliers = pemu::objectMaps(memberOf(*document, "suppliers"));
        parts->syncedAt = timeText(memberOf(*document, "synced_at"));
        parts->fullSyncedAt = timeText(memberOf(*document, "full_synced_at"));
        // The operations are pointed at, not copied. Moving the shared pointer below leaves the
        // JSON itself in place, so the address still holds.
        if (const Json* pending = memberOf(*document, "pending_operations"))
            parts->pendingOperations = pending;
        parts->document = std::move(document);
    }
    return CatalogSnapshot(std::move(parts));
}

const pemu::ProductList& CatalogSnapshot::data() const { return *m_parts->products; }
const Json& CatalogSnapshot::categories() const { return m_parts->categories; }
const Json& CatalogSnapshot::suppliers() const { return m_parts->suppliers; }
const Json& CatalogSnapshot::syncedAt() const { return m_parts->syncedAt; }
const Json& CatalogSnapshot::fullSyncedAt() const { return m_parts->fullSyncedAt; }
const Json& CatalogSnapshot::pendingOperations() const { return *m_parts->pendingOperations; }
const CatalogFileFindings& CatalogSnapshot::findings() const { return m_parts->findings; }

CatalogCopyState CatalogSnapshot::claimFileNotice() const
{
    // The exchange returns the earlier value, so of several callers at once just one sees false
    // and gets the notice. With nothing to tell, the flag is left untouched.
    if (m_parts->findings.notice == CatalogCopyState::fine || m_parts->noticeClaimed.exchange(true))
        return CatalogCopyState::fine;
    return m_parts->findings.notice;
}

CatalogCopyState CatalogSnapshot::unclaimedFileNotice() const
{
    return m_parts->noticeClaimed.load() ? CatalogCopyState::fine : m_parts->findings.notice;
}

std::shared_ptr<const pemu::ProductList> CatalogSnapshot::sharedData() const { return m_parts->products; }
const std::shared_ptr<const Json>& CatalogSnapshot::document() const { return m_parts->document; }
const std::shared_ptr<const pemu::ProductList>& CatalogSnapshot::storedData() const { return m_parts->stored; }

// Built from the filtered values, so list elements that are no objects and other keys of the
// document are left out.
Json CatalogSnapshot::toJson() const
{
    Json result = Json::object();
    result["data"] = data().toJson();
    result["categories"] = categories();
    result["suppliers"] = suppliers();
    result["synced_at"] = syncedAt();
    result["full_synced_at"] = fullSyncedAt();
    result["pending_operations"] = pendingOperations();
    return result;
}
