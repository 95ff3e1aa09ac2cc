#pragma once

#include "devserver/CatalogSeed.h"

#include "core/util/Json.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pemu::devserver {

// The company catalog the stand-in server keeps: products in id order, their per-branch stock,
// the lookups, and the result of every product operation it has settled (so a resent
// operation gets its first answer again). Not thread-safe: the server's lock guards it.
class CatalogData {
public:
    using Json = ::Json;

    struct Page {
        Json products = Json::array();
        bool hasMore = false;
        long long nextAfterId = 0;
    };

    CatalogData(long long companyId, int productCount, long long seedMicros);

    long long companyId() const { return m_companyId; }
    std::size_t productCount() const { return m_items.size(); }

    // {"categories": [{"id", "name"}...], "suppliers": [...]}
    Json lookups() const;

    // Products with an id above `afterId` (and, when given, changed at or after
    // `updatedSince`), at most `perPage` of them in id order.
    Page page(long long branchId, long long afterId, int perPage, std::optional<long long> updatedSince) const;

    // The product as GET /catalog sends it for a branch.
    Json productJson(const CatalogItem& item, long long branchId) const;

    // Settles one operation of POST /catalog/products/sync: {"operation_uuid", "status"
    // ("applied" or "rejected"), "message", "product", "is_active"}.
    Json apply(const Json& operation, long long branchId, long long nowMicros);

    const CatalogItem* find(long long id) const;

    // Another device changes a product: its name gets a mark and "updated_at" moves to `nowMicros`.
    void touch(long long id, long long nowMicros);

    // The product's last sale as GET /catalog sends it: a few seeded products last sold long
    // ago (slow-moving) and a few never, the others on their last change while in stock;
    // products made through the client have no sales history.
    Json lastSoldAt(const CatalogItem& item, const BranchStock& stock) const;

    // The branch stock of a product now: the seeded stock less what sales have taken.
    BranchStock stockOf(const CatalogItem& item, long long branchId) const;
    // A sale takes `baseQuantity` off the product's branch stock and, when given, off that
    // batch (never below 0); the product counts as changed at `nowMicros`.
    void takeStock(long long productId, long long branchId, std::optional<long long> batchId, double baseQuantity,
                   long long nowMicros);

    // When set, inactive products are left out of the catalog, and an applied deactivation
    // answers without a product and with "is_active" false.
    void setHideInactive(bool hide) { m_hideInactive = hide; }

private:
    Json rejected(const std::string& uuid, const std::string& message) const;
    Json applied(const std::string& uuid, const CatalogItem* item, long long branchId) const;
    // The error text when the change data does not hold a valid product; applies it otherwise.
    std::optional<std::string> applyData(CatalogItem& item, const Json& data, bool creating);
    bool visible(const CatalogItem& item) const { return !m_hideInactive || item.isActive; }

    long long m_companyId;
    long long m_seedMicros;
    std::map<long long, CatalogItem> m_items;
    std::vector<CatalogLookupItem> m_categories;
    std::vector<CatalogLookupItem> m_suppliers;
    std::map<std::string, Json> m_results;
    std::map<std::pair<long long, long long>, BranchStock> m_stockTaken;  // (product, branch) -> stock after sales
    long long m_nextId = 1;
    long long m_nextUnitId = 1;
    bool m_hideInactive = false;
};

}  // namespace pemu::devserver
