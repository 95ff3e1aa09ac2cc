/*
 * Computes cart changes and checks them against the stock without altering the cart it is given.
 * addOne and stepQuantity return a changed copy, or nothing when the change is refused, and the
 * caller has to store that copy. Both compare in base units, quantity times factor, and count what
 * other cart lines and unsent sales in the queue already claim through reservedQuantity.
 * makeCartLine sets the fields that the later sums, stock checks and line matching read.
 */
#include "features/sales/SalesCartRules.h"

#include "core/util/NumberText.h"
#include "features/sales/SalesProductRules.h"
#include "features/sales/SalesValues.h"

#include <algorithm>
#include <cmath>

namespace pemu::sales {

namespace {

// Lower bound for a unit's factor. With a factor of 0 a line would claim no stock, and any
// quantity of it would fit.
constexpr double kSmallestFactor = 0.0001;

// The record holds the product (and, with a batch id, that batch).
bool holdsSame(const Json& record, const std::string& productId, const Json& batchId)
{
    if (textOf(field(record, "product_id")) != productId)
        return false;
    // A null batch id matches every batch of the product, so a line without a batch is weighed
    // against all that is claimed of the product.
    return batchId.is_null() || textOf(field(record, "stock_batch_id")) == textOf(batchId);
}

// A sale that needs review still holds its goods back, just like one waiting to be sent.
bool isUnsent(const Json& entry)
{
    const Json& state = field(entry, "state");
    return state.is_string() && (state.get_ref<const std::string&>() == "queued"
                                 || state.get_ref<const std::string&>() == "needs_review");
}

// How a line without a unit id is told apart: its unit's key from the name, factor and price
// the line sells it by.
std::string lineUnitKey(const Json& line)
{
    // The line's fields are renamed to those of a catalog unit, the form canonicalUnitKey is given
    // here.
    Json unit = Json::object();
    unit["name"] = field(line, "unit_name");
    unit["factor"] = field(line, "factor");
    unit["sale_price"] = field(line, "price");
    return canonicalUnitKey(unit);
}

}  // namespace

bool fitsStock(double needed, double available)
{
    // The tolerance absorbs rounding in sums of doubles: three times 0.1 comes out slightly above
    // 0.3 and should still fit a stock of 0.3.
    return needed <= available + kStockTolerance;
}

double reservedQuantity(const Json& cart, const Json& queue, const std::string& productId, const Json& batchId,
                        std::optional<std::size_t> excludeCartIndex)
{
    // Adds up base units across cart and queue. Two boxes with factor 12 in the cart and 3 queued
    // pieces without a factor make 27.
    double reserved = 0;
    if (cart.is_array()) {
        for (std::size_t i = 0; i < cart.size(); ++i) {
            // An absent excludeCartIndex equals no index, so every matching line is then counted.
            // The exclusion applies to the cart, never to the queue.
            if (i == excludeCartIndex || !holdsSame(cart[i], productId, batchId))
                continue;
            reserved += num(field(cart[i], "quantity")) * num(field(cart[i], "factor"));
        }
    }
    if (!queue.is_array())
        return reserved;
    for (const Json& entry : queue) {
        const Json& payload = field(entry, "payload");
        if (!isUnsent(entry) || !payload.is_object())
            continue;
        const Json& items = field(payload, "items");
        if (!items.is_array())
            continue;
        for (const Json& item : items) {
            if (!item.is_object() || !holdsSame(item, productId, batchId))
                continue;
            const Json& factor = field(item, "factor");
            // A queued item without a factor counts as sold in the base unit. Cart lines need no
            // such fallback, as makeCartLine always sets one.
            reserved += num(field(item, "quantity")) * (factor.is_null() ? 1.0 : num(factor));
        }
    }
    return reserved;
}

double stockLimit(const Json& line, const ProductList& products)
{
    // The current product list is preferred over the stock_quantity stored in the line, which
    // dates from when the line was made. The stored value serves when the id is unreadable or the
    // product is not in the list.
    const std::optional<long long> productId = truncatedInteger(field(line, "product_id"));
    if (!productId)
        return num(field(line, "stock_quantity"));
    const auto product = std::find_if(products.begin(), products.end(), [&](const Json& candidate) {
        return candidate.is_object() && truncatedInteger(field(candidate, "id")) == productId;
    });
    if (product == products.end())
        return num(field(line, "stock_quantity"));
    const Json& batchId = field(line, "stock_batch_id");
    const Json& batches = field(*product, "batches");
    if (!batchId.is_null() && batches.is_array()) {
        const std::string wanted = textOf(batchId);
        for (const Json& batch : batches) {
            if (batch.is_object() && textOf(field(batch, "id")) == wanted)
                return num(field(batch, "quantity"));
        }
    }
    return num(field(*product, "stock_quantity"));
}

double cartTotal(const Json& cart)
{
    double total = 0.0;
    if (!cart.is_array())
        return total;
    // The price is that of the unit sold, so the factor has no part here: 2 boxes at 5000 are
    // 10000, however many pieces a box holds.
    for (const Json& line : cart)
        total += num(field(line, "quantity")) * num(field(line, "price"));
    return total;
}

long long cartItemCount(const Json& cart)
{
    long long count = 0;
    if (!cart.is_array())
        return count;
    for (const Json& line : cart)
        count += static_cast<long long>(std::round(num(field(line, "quantity"))));
    return count;
}

bool checkoutOffered(const Json& cart, long long sessionId, bool busy)
{
    return cart.is_array() && !cart.empty() && sessionId != 0 && !busy;
}

Json makeCartLine(const Json& product, const Json& unit, const Json* batch, const QString& pieceText)
{
    // The name falls back from the unit to the product's base unit and then to the caller's text,
    // so the line has a name unless all three are empty.
    std::string unitName = textOf(field(unit, "name"));
    if (unitName.empty())
        unitName = textOf(field(product, "base_unit_name"));
    if (unitName.empty())
        unitName = pieceText.toStdString();
    std::string barcode = textOf(field(unit, "barcode"));
    if (barcode.empty())
        barcode = textOf(field(product, "barcode"));
    const double factor = std::max(num(field(unit, "factor")), kSmallestFactor);
    // With a batch the limit is that batch's quantity, otherwise the whole product's. addOne
    // checks against this value, and stockLimit falls back to it later.
    const double available = batch != nullptr ? num(field(*batch, "quantity")) : num(field(product, "stock_quantity"));
    const Json& name = field(product, "name");

    Json line = Json::object();
    line["product_id"] = field(product, "id");
    line["product_unit_id"] = field(unit, "id");
    line["stock_batch_id"] = batch != nullptr ? field(*batch, "id") : Json();
    line["product_name"] = name.is_null() ? Json("") : name;
    line["unit_name"] = std::move(unitName);
    line["quantity"] = 1;
    line["price"] = unitPrice(product, unit, batch);
    line["factor"] = factor;
    line["stock_quantity"] = available;
    line["barcode"] = std::move(barcode);
    return line;
}

std::optional<std::size_t> lineToGrow(const Json& cart, const Json& newLine)
{
    if (!cart.is_array())
        return std::nullopt;
    const std::string productId = textOf(field(newLine, "product_id"));
    const std::string unitId = textOf(field(newLine, "product_unit_id"));
    const std::string batchId = textOf(field(newLine, "stock_batch_id"));
    for (std::size_t i = 0; i < cart.size(); ++i) {
        const Json& line = cart[i];
        if (textOf(field(line, "product_id")) != productId || textOf(field(line, "product_unit_id")) != unitId
            || textOf(field(line, "stock_batch_id")) != batchId)
            continue;
        // Without a unit id, name, factor and price have to agree too. Otherwise a piece and a box
        // of the same product, both lacking an id, would merge into one line.
        if (unitId.empty() && lineUnitKey(line) != lineUnitKey(newLine))
            continue;
        return i;
    }
    return std::nullopt;
}

std::optional<Json> addOne(const Json& cart, const Json& queue, const Json& product, const Json& unit,
                           const Json* batch, const QString& pieceText)
{
    Json line = makeCartLine(product, unit, batch, pieceText);
    // Read back from the finished line, so the check uses the factor after its lower bound was
    // applied.
    const double factor = num(line["factor"]);
    const double available = num(line["stock_quantity"]);
    const Json batchId = batch != nullptr ? field(*batch, "id") : Json();
    // A line that grows is already part of what is reserved.
    const double reserved = reservedQuantity(cart, queue, textOf(field(product, "id")), batchId);
    // With 24 in stock, one box of 12 in the cart and 6 pieces queued, another box needs 18 + 12 =
    // 30 and is refused.
    if (!fitsStock(reserved + factor, available))
        return std::nullopt;
    Json changed = cart.is_array() ? cart : Json::array();
    if (const std::optional<std::size_t> grow = lineToGrow(changed, line)) {
        // Only the quantity changes. The existing line keeps its own price and stored stock, even
        // if the new line was made with other values.
        Json grown = changed[*grow];
        grown["quantity"] = num(field(grown, "quantity")) + 1;
        changed[*grow] = std::move(grown);
    } else {
        changed.push_back(std::move(line));
    }
    return changed;
}

std::optional<Json> stepQuantity(const Json& cart, const Json& queue, const ProductList& products, std::size_t index,
                                 double step)
{
    if (!cart.is_array() || index >= cart.size())
        return std::nullopt;
    Json line = cart[index];
    const double quantity = num(field(line, "quantity")) + step;
    Json changed = cart;
    // Removal comes before the stock check, so a line can be taken out even when the stock no
    // longer covers the cart.
    if (quantity <= 0) {
        changed.erase(changed.begin() + std::ptrdiff_t(index));
        return changed;
    }
    // The line itself is excluded because its full new quantity is added next; counting it here
    // would claim its stock twice. Going from 2 to 3 boxes of 12 with 6 reserved elsewhere needs 6
    // + 36 = 42.
    const double reserved = reservedQuantity(cart, queue, textOf(field(line, "product_id")),
                                             field(line, "stock_batch_id"), index);
    const double needed = reserved + num(field(line, "factor")) * quantity;
    if (!fitsStock(needed, stockLimit(line, products)))
        return std::nullopt;
    line["quantity"] = quantity;
    changed[index] = std::move(line);
    return changed;
}

}  // namespace pemu::sales
