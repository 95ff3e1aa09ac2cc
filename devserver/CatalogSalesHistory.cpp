#include "devserver/CatalogData.h"

namespace pemu::devserver {

namespace {

constexpr long long kMicrosPerDay = 86'400'000'000LL;

}  // namespace

CatalogData::Json CatalogData::lastSoldAt(const CatalogItem& item, const BranchStock& stock) const
{
    if (!item.seeded)
        return Json();
    // Every ninth product has not sold for 100 to 159 days: the inventory shows it as
    // slow-moving while it has stock, and its old last sale once it has none.
    if (item.id % 9 == 4)
        return isoMicros(m_seedMicros - (100 + item.id % 60) * kMicrosPerDay);
    if (item.id % 13 == 5)
        return Json();  // never sold
    return stock.quantity > 0 ? Json(isoMicros(item.updatedAtMicros)) : Json();
}

}  // namespace pemu::devserver
