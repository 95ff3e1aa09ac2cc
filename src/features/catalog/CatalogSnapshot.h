#pragma once

#include "core/util/Json.h"

#include <memory>
#include <string_view>

namespace pemu {

// A value shared read-only between threads. When the last holder lets go, a large value is freed
// on a worker of the global thread pool: tearing down a 50,000-product list takes a quarter
// second, which neither the UI thread nor a queued file operation should wait for.
std::shared_ptr<const Json> shareJson(Json value);

}  // namespace pemu

// What RetailCatalogStore::readSnapshot gives: six values of the catalog file, read-only.
//   "data"                the products (object elements only)
//   "categories"          the category lookups (object elements only; empty when absent)
//   "suppliers"           the supplier lookups (likewise)
//   "synced_at"           text form of the stored time, or null
//   "full_synced_at"      likewise
//   "pending_operations"  the stored list as it is, or an empty list
// Copies are cheap and share the lists with the store's cache and with each other; take a Json
// copy of a product before changing it.
class CatalogSnapshot {
public:
    // The snapshot of a branch without a catalog file: empty lists and null times.
    CatalogSnapshot();

    // `document` is the stored document, whose "data" value is ignored; `data` is that list.
    static CatalogSnapshot fromDocument(std::shared_ptr<const Json> document, std::shared_ptr<const Json> data);

    const Json& data() const;
    const Json& categories() const;
    const Json& suppliers() const;
    const Json& syncedAt() const;
    const Json& fullSyncedAt() const;
    const Json& pendingOperations() const;

    // One of the six keys above; null for any other key.
    const Json& operator[](std::string_view key) const;

    // A new object with the six keys, each copied.
    Json toJson() const;

private:
    struct Parts;
    explicit CatalogSnapshot(std::shared_ptr<const Parts> parts);

    std::shared_ptr<const Parts> m_parts;
};
