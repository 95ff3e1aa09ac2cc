#pragma once

#include "core/util/Json.h"
#include "features/catalog/CatalogSnapshot.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>

// The cart's rules: how a line is made and grown, the stock it may hold and what the cart adds
// up to. Stock is counted in base units: a line holds quantity x factor of them. Plain functions
// over the screen's records, so tests drive them without a window.
namespace pemu::sales {

// Base units that binary rounding may add to a sum of factors: three units of factor 0.1 add up
// to a little more than 0.3 and must still fit a stock of 0.3.
inline constexpr double kStockTolerance = 1e-9;

// `needed` base units fit into `available`, within the tolerance.
bool fitsStock(double needed, double available);

// Base units of a product already held by the cart's lines (the line at `excludeCartIndex` left
// out) and by the queued and needs-review sales. `batchId` null counts every batch of the product.
double reservedQuantity(const Json& cart, const Json& queue, const std::string& productId, const Json& batchId,
                        std::optional<std::size_t> excludeCartIndex = std::nullopt);

// Base units the line's product (or batch) has: the batch's quantity, else the product's stock;
// the line's own snapshot when its product is no longer in the list.
double stockLimit(const Json& line, const ProductList& products);

// Sum of quantity x price over the lines.
double cartTotal(const Json& cart);

// The lines' quantities, each rounded to a whole number (halves away from zero), added up.
long long cartItemCount(const Json& cart);

// Checkout is offered for a cart with lines, an open register and nothing waiting for the server.
bool checkoutOffered(const Json& cart, long long sessionId, bool busy);

// A CartLine of one unit, keys in their stored order. `unit` is a canonical unit or the base
// unit choice; `batch` the chosen batch or null.
Json makeCartLine(const Json& product, const Json& unit, const Json* batch, const QString& pieceText);

// The line that one more of this unit grows: same product, unit and batch. A unit without an id
// (the base unit, or a unit made on the device) is told apart by its name, factor and price, so
// two different units without ids never share a line.
std::optional<std::size_t> lineToGrow(const Json& cart, const Json& newLine);

// The cart after adding one more of the unit, or nothing when the stock has no room for it.
std::optional<Json> addOne(const Json& cart, const Json& queue, const Json& product, const Json& unit,
                           const Json* batch, const QString& pieceText);

// The cart after a step of +1 or -1 on one line, or nothing when the step is refused for lack of
// stock. A step to 0 or below removes the line without a stock check.
std::optional<Json> stepQuantity(const Json& cart, const Json& queue, const ProductList& products, std::size_t index,
                                 double step);

}  // namespace pemu::sales
