/*
 * Works out the stock left after a sale on copies of the products, then builds a product list
 * containing those copies. The first function turns the sale's items into changed products, and
 * the second puts them in place by product id. Neither alters the list it is given, so other
 * holders of it keep seeing the old stock.
 */
#include "features/sales/LocalSaleStock.h"

#include "core/util/DeviceDocument.h"
#include "core/util/NumberText.h"
#include "features/catalog/CatalogValues.h"
#include "features/sales/SalesValues.h"

#include <algorithm>
#include <map>
#include <optional>

namespace pemu::sales {

namespace {

// A product's own id: a number taken as an integer.
std::optional<long long> catalogProductId(const Json& product)
{
    const Json& id = field(product, "id");
    return id.is_number() ? truncatedInteger(id) : std::nullopt;
}

double stockLoweredBy(const Json& stock, double base)
{
    // Taking 8 from a stock of 5 gives 0, and so does a difference that is not a number.
    const double left = num(stock) - base;
    return left > 0 ? left : 0.0;
}

}  // namespace

std::vector<Json> productsLoweredBySale(const ProductList& products, const Json& payload)
{
    std::vector<Json> changed;
    std::map<long long, std::size_t> changedAt;  // product id -> index in `changed`
    const Json& items = field(payload, "items");
    if (!items.is_array())
        return changed;
    for (const Json& item : items) {
        if (!item.is_object())
            continue;
        const std::optional<long long> id = wholeId(memberOf(item, "product_id"));
        if (!id)
            continue;
        Json copy;
        // A repeated product continues from its already lowered copy: a stock of 10 with items of
        // 3 and 4 goes to 7, then to 3.
        const auto seen = changedAt.find(*id);
        if (seen != changedAt.end()) {
            copy = changed[seen->second];
        } else {
            // A product without a numeric id yields an empty optional, which cannot equal the
            // item's id, so it is passed over.
            const auto found = std::find_if(products.begin(), products.end(),
                                            [&](const Json& product) { return catalogProductId(product) == id; });
            if (found == products.end())
                continue;
            copy = *found;
        }
        const Json* factor = memberOf(item, "factor");
        // A quantity of 2 with a factor of 12 takes 24 off. A null factor counts as 1, like a
        // missing one.
        const double base = num(field(item, "quantity")) * (factor == nullptr || factor->is_null() ? 1.0 : num(*factor));
        copy["stock_quantity"] = stockLoweredBy(field(copy, "stock_quantity"), base);

        const Json& batchId = field(item, "stock_batch_id");
        if (!batchId.is_null()) {
            Json batches = objectElements(field(copy, "batches"));
            const std::string wanted = valueText(batchId);
            for (Json& batch : batches) {
                if (valueText(field(batch, "id")) == wanted)
                    batch["quantity"] = stockLoweredBy(field(batch, "quantity"), base);
            }
            copy["batches"] = std::move(batches);
        }
        if (seen != changedAt.end()) {
            changed[seen->second] = std::move(copy);
        } else {
            // The index is recorded before the copy is appended, while the size still equals the
            // position it will take.
            changedAt.emplace(*id, changed.size());
            changed.push_back(std::move(copy));
        }
    }
    return changed;
}

ProductList withChangedProducts(const ProductList& products, const std::vector<Json>& changed)
{
    // This copies shared pointers, not products; only the replaced entries get a newly allocated
    // product.
    std::vector<SharedProduct> list = products.shared();
    for (const Json& copy : changed) {
        const std::optional<long long> id = catalogProductId(copy);
        for (SharedProduct& product : list) {
            if (catalogProductId(*product) == id) {
                product = std::make_shared<const Json>(copy);
                break;
            }
        }
    }
    return ProductList(std::move(list));
}

}  // namespace pemu::sales
