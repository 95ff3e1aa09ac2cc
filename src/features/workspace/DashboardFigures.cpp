/*
 * Turns the catalog's JSON products, pending operations and purchase drafts into the counts and
 * layout choices of a dashboard. Both computeDashboardFigures overloads lead into countFigures,
 * which asks judgeStock about each product and adds up the answers. The caller passes in the
 * number of waiting changes, which waitingProductChanges can work out from the pending operations.
 * The functions keep no state between calls, so they can be called in any order.
 */
#include "features/workspace/DashboardFigures.h"

#include "core/util/NumberText.h"
#include "core/util/UtcTime.h"

#include <algorithm>

namespace pemu {

namespace {

constexpr double kDefaultStockAlert = 10;
constexpr double kCardGap = 12;

// A present, non-null value must be a number; absent and null take the default.
std::optional<double> numberOr(const Json& record, const char* key, double fallback)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return fallback;
    return strictNumber(*it);
}

}  // namespace

int DashboardFigures::healthyCount() const
{
    // With 10 saved, 3 low and 2 out of stock this gives 5. The inner max keeps the upper bound
    // from falling below 0, which std::clamp requires.
    return std::clamp(savedCount - lowStockCount - outOfStockCount, 0, std::max(savedCount, 0));
}

std::optional<StockState> judgeStock(const Json& product)
{
    if (!product.is_object())
        return std::nullopt;
    const std::optional<double> stock = numberOr(product, "stock_quantity", 0);
    const std::optional<double> alert = numberOr(product, "min_stock_alert", kDefaultStockAlert);
    if (!stock || !alert)
        return std::nullopt;
    // Tested before the alert level, so a stock of 0 is out of stock and not low. With no alert
    // level given, a stock of 10 is low and 10.5 is healthy.
    if (*stock <= 0)
        return StockState::outOfStock;
    if (*stock <= *alert)
        return StockState::low;
    return StockState::healthy;
}

int waitingProductChanges(const Json& pendingOperations)
{
    if (!pendingOperations.is_array())
        return 0;
    return static_cast<int>(std::count_if(pendingOperations.begin(), pendingOperations.end(), [](const Json& operation) {
        if (!operation.is_object())
            return false;
        const auto state = operation.find("state");
        return state == operation.end() || *state != "needs_review";
    }));
}

namespace {

// A template, so a JSON array and a ProductList go through the same loop.
template <typename List>
DashboardFigures countFigures(const List& products, int waitingChanges, const std::optional<QString>& syncedAt,
                              const Json& purchases)
{
    DashboardFigures figures;
    for (const Json& product : products) {
        const std::optional<StockState> state = judgeStock(product);
        // Skipped before savedCount grows, so the healthy, low and out-of-stock products add up to
        // savedCount.
        if (!state)
            continue;
        ++figures.savedCount;
        if (*state == StockState::outOfStock)
            ++figures.outOfStockCount;
        else if (*state == StockState::low)
            ++figures.lowStockCount;
    }
    int drafts = 0;
    if (purchases.is_object()) {
        const auto it = purchases.find("drafts");
        if (it != purchases.end() && it->is_array())
            drafts = static_cast<int>(it->size());
    }
    figures.pendingCount = waitingChanges + drafts;
    figures.syncedAt = syncedAt;
    return figures;
}

}  // namespace

DashboardFigures computeDashboardFigures(const Json& products, int waitingChanges,
                                         const std::optional<QString>& syncedAt, const Json& purchases)
{
    // Only an array may reach the loop. An empty one gives zero product counts, while pendingCount
    // and syncedAt are still filled in.
    if (!products.is_array())
        return countFigures(Json::array(), waitingChanges, syncedAt, purchases);
    return countFigures(products, waitingChanges, syncedAt, purchases);
}

DashboardFigures computeDashboardFigures(const ProductList& products, int waitingChanges,
                                         const std::optional<QString>& syncedAt, const Json& purchases)
{
    return countFigures(products, waitingChanges, syncedAt, purchases);
}

DashboardNotice dashboardNotice(bool offline, const std::optional<QString>& syncedAt)
{
    if (offline)
        return DashboardNotice::offlineSession;
    if (!syncedAt)
        return DashboardNotice::catalogNotSyncedYet;
    return DashboardNotice::localSnapshotOnly;
}

bool showsStockCard(bool loading, int savedCount)
{
    return !loading && savedCount > 0;
}

QString syncTimeText(const QString& syncedAt)
{
    const std::optional<UtcTime> time = UtcTime::parse(syncedAt.toStdString());
    if (!time)
        return syncedAt;
    return time->toQDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int metricColumns(double availableWidth)
{
    return availableWidth > 980 ? 3 : availableWidth > 600 ? 2 : 1;
}

int moduleColumns(double availableWidth)
{
    return availableWidth > 1020 ? 3 : availableWidth > 650 ? 2 : 1;
}

double cardWidth(double availableWidth, int columns)
{
    // There is one gap fewer than there are columns: 984 wide in 3 columns leaves 984 - 24 = 960,
    // so 320 each. The column count must be at least 1.
    return (availableWidth - kCardGap * (columns - 1)) / columns;
}

}  // namespace pemu
