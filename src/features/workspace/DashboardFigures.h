#pragma once

#include "core/util/Json.h"
#include "features/catalog/CatalogSnapshot.h"

#include <QString>

#include <optional>

namespace pemu {

// The dashboard's figures for one scope, computed from the device files only.
struct DashboardFigures {
    int savedCount = 0;       // products in the catalog file
    int lowStockCount = 0;    // stock above 0 and at or below the alert level
    int outOfStockCount = 0;  // stock at or below 0
    int pendingCount = 0;     // product changes waiting to be sent plus purchase drafts
    std::optional<QString> syncedAt;  // the catalog file's "synced_at"

    // Products neither low nor out of stock, kept within 0..savedCount.
    int healthyCount() const;

    bool operator==(const DashboardFigures&) const = default;
};

enum class StockState { healthy, low, outOfStock };

// How a catalog product's stock stands: "stock_quantity" (absent or null: 0) against
// "min_stock_alert" (absent or null: 10). Nothing when either is present but not a number:
// such a product is left out of the figures rather than spoiling the whole dashboard.
std::optional<StockState> judgeStock(const Json& product);

// Waiting product changes: the object elements of the catalog's pending operations whose
// "state" is not "needs_review".
int waitingProductChanges(const Json& pendingOperations);

// The figures from the catalog snapshot's products ("data") and waiting product changes, and
// from what the purchases store read for the same scope (its "drafts" count).
DashboardFigures computeDashboardFigures(const Json& products, int waitingChanges,
                                         const std::optional<QString>& syncedAt, const Json& purchases);
// The same from the scope's shared snapshot, read where it lies.
DashboardFigures computeDashboardFigures(const ProductList& products, int waitingChanges,
                                         const std::optional<QString>& syncedAt, const Json& purchases);

enum class DashboardNotice { offlineSession, catalogNotSyncedYet, localSnapshotOnly };

// Offline wins; otherwise whether the catalog was ever synced to this device.
DashboardNotice dashboardNotice(bool offline, const std::optional<QString>& syncedAt);

// The stock card appears once a load has finished and the catalog holds products.
bool showsStockCard(bool loading, int savedCount);

// A "synced_at" that parses as a date-time, as local "YYYY-MM-DD HH:MM:SS"; else as stored.
QString syncTimeText(const QString& syncedAt);

// Cards per row for the metric cards (3 above 980, 2 above 600, else 1) and the module cards
// (3 above 1020, 2 above 650, else 1), and the width of each card with 12 between cards.
int metricColumns(double availableWidth);
int moduleColumns(double availableWidth);
double cardWidth(double availableWidth, int columns);

}  // namespace pemu
