#pragma once

#include "core/util/Json.h"

#include <QString>

#include <atomic>
#include <iterator>
#include <memory>
#include <vector>

namespace pemu {

// One product, shared read-only by every product list that holds it.
using SharedProduct = std::shared_ptr<const Json>;

// A value shared read-only between threads. When the last holder lets go, a large value is freed
// on a worker of the global thread pool: tearing down a 50,000-product list takes a quarter
// second, which neither the UI thread nor a queued file operation should wait for.
std::shared_ptr<const Json> shareJson(Json value);

// A product list whose products are shared with the lists it was made from: a write copies
// the pointers (a few hundred kilobytes at 50,000 products) and only the products it changes.
// Nothing in it changes once it is made; take a Json copy of a product before changing it.
class ProductList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Json;
        using difference_type = std::ptrdiff_t;
        using pointer = const Json*;
        using reference = const Json&;

        const_iterator() = default;
        explicit const_iterator(std::vector<SharedProduct>::const_iterator at) : m_at(at) {}
        reference operator*() const { return **m_at; }
        pointer operator->() const { return m_at->get(); }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator& operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_at; return was; }
        const_iterator& operator--() { --m_at; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --m_at; return was; }
        const_iterator& operator+=(difference_type n) { m_at += n; return *this; }
        const_iterator& operator-=(difference_type n) { m_at -= n; return *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_at - b.m_at; }
        friend auto operator<=>(const const_iterator&, const const_iterator&) = default;

    private:
        std::vector<SharedProduct>::const_iterator m_at;
    };

    ProductList() = default;
    explicit ProductList(std::vector<SharedProduct> products) : m_products(std::move(products)) {}
    // Each element of a JSON list (moved out of it) becomes one shared product.
    static ProductList fromJson(Json list);

    std::size_t size() const { return m_products.size(); }
    bool empty() const { return m_products.empty(); }
    const Json& operator[](std::size_t i) const { return *m_products[i]; }
    const Json& front() const { return *m_products.front(); }
    const Json& back() const { return *m_products.back(); }
    const_iterator begin() const { return const_iterator(m_products.begin()); }
    const_iterator end() const { return const_iterator(m_products.end()); }

    const std::vector<SharedProduct>& shared() const { return m_products; }
    // The object elements only; the same list when it holds nothing else.
    bool onlyObjects() const;
    ProductList objects() const;

    // A deep copy as a JSON list.
    Json toJson() const;

private:
    std::vector<SharedProduct> m_products;
};

// A product list shared read-only; a large one is let go of on a worker (see shareJson).
std::shared_ptr<const ProductList> shareProducts(ProductList products);

// A catalog document parsed into `arena`, with its "data" list taken out of it. The document
// and each product keep the arena; the last of them to go frees it all on a worker.
struct ParsedCatalog {
    std::shared_ptr<const Json> document;
    ProductList products;
};
ParsedCatalog shareParsedCatalog(std::shared_ptr<JsonArena> arena, Json document, Json::array_t products);

}  // namespace pemu

// What a read found of one copy of the catalog file (the file itself, or its ".bak").
enum class CatalogCopyState {
    fine,     // missing, or read whole for this user, company and branch
    damaged,  // exists and cannot be read whole
    foreign,  // reads whole but names another user, company or branch
};

// What a read found of the catalog file's two copies. A copy that is not fine is never buried:
// the next write moves it aside first. The user is told once, by the first screen that claims
// the notice of a snapshot (a write passes an unclaimed notice on to the snapshot it makes).
struct CatalogFileFindings {
    CatalogCopyState main = CatalogCopyState::fine;
    CatalogCopyState bak = CatalogCopyState::fine;
    // What the user is still to be told: damaged or foreign; fine when nothing.
    CatalogCopyState notice = CatalogCopyState::fine;
    // Of a damaged file, the changes waiting to be sent that the read could not keep, one per
    // product, those of products made on this device first: the name of each one's product,
    // empty where none could be read.
    std::vector<QString> lostChanges;
    // The damage took the ends of both the product list and the list of changes: changes may
    // have gone without leaving a trace to count or name.
    bool changesMayBeLost = false;

    // Findings of a read; the notice says "damaged" when any copy is, else "foreign" when any is.
    static CatalogFileFindings ofCopies(CatalogCopyState main, CatalogCopyState bak);
};

// What RetailCatalogStore::readSnapshot gives: six values of the catalog file, read-only.
//   data()                the products (object elements only)
//   categories()          the category lookups (object elements only; empty when absent)
//   suppliers()           the supplier lookups (likewise)
//   syncedAt()            text form of the stored time, or null
//   fullSyncedAt()        likewise
//   pendingOperations()   the stored list as it is, or an empty list
// One snapshot per scope is made when the file is read or written, and every reader of that
// scope gets the same one (copies share it). A write makes a new snapshot, which shares the
// products it did not change with the old one; the old one lives while someone holds it.
class CatalogSnapshot {
public:
    // The snapshot of a branch without a catalog file: empty lists and null times.
    CatalogSnapshot();

    // `document` is the stored document, whose "data" value is ignored; `data` is that list as
    // stored (also elements that are no objects, which writers keep where they keep the list).
    static CatalogSnapshot fromDocument(std::shared_ptr<const Json> document, std::shared_ptr<const pemu::ProductList> data,
                                        CatalogFileFindings findings = {});

    const pemu::ProductList& data() const;
    const Json& categories() const;
    const Json& suppliers() const;
    const Json& syncedAt() const;
    const Json& fullSyncedAt() const;
    const Json& pendingOperations() const;

    // The product list shared, for holders that outlive this handle (a search index build).
    std::shared_ptr<const pemu::ProductList> sharedData() const;

    // For the store's writers: the stored document ("data" holds null) and its list as stored.
    const std::shared_ptr<const Json>& document() const;
    const std::shared_ptr<const pemu::ProductList>& storedData() const;

    // What the read that made this snapshot found of the file's copies (all fine after a write).
    const CatalogFileFindings& findings() const;
    // The notice due to the user (damaged or foreign), for the first caller only; fine afterwards
    // and when none is due.
    CatalogCopyState claimFileNotice() const;
    // The notice still due, without claiming it (a write passes it on).
    CatalogCopyState unclaimedFileNotice() const;

    // The same snapshot (not merely equal content).
    bool isSameAs(const CatalogSnapshot& other) const { return m_parts == other.m_parts; }

    // A new object with the six keys, each copied.
    Json toJson() const;

private:
    struct Parts;
    explicit CatalogSnapshot(std::shared_ptr<const Parts> parts);

    std::shared_ptr<const Parts> m_parts;
};
