#pragma once

#include "core/util/Json.h"
#include "features/catalog/CatalogSnapshot.h"

#include <vector>

// How an accepted sale lowers the device's copy of the stock. Plain functions over the
// catalog's products and a sale's request body, so tests drive them without a window.
namespace pemu::sales {

// The products the sale changes, as new copies in the order they were first met: for each
// item its base quantity (quantity x factor, a missing factor counting as 1) comes off the
// product's "stock_quantity" and, when the item names a batch, off the batch whose id has the
// same text form. Stock never goes below 0. Several items of one product add up; items whose
// product is not in `products` change nothing.
std::vector<Json> productsLoweredBySale(const ProductList& products, const Json& payload);

// `products` with each changed copy in the place of the first product of the same id (a copy
// whose product is gone is left out). Unchanged products stay shared.
ProductList withChangedProducts(const ProductList& products, const std::vector<Json>& changed);

}  // namespace pemu::sales
