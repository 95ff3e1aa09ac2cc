#pragma once

#include "features/catalog/CatalogRecords.h"

#include <cstdint>
#include <optional>
#include <string>

// What the product editor closes with: "name", "code", "barcode", "base_unit_name",
// "cost_price", "sale_price" (texts as typed, trimmed), "category_id", "supplier_id" (ids or
// null) and "extra_units" (list of {"id" (only for a stored unit), "name", "factor",
// "sale_price", "barcode"}).
using ProductEditorResult = Json;

namespace pemu {

// At most this many operations go in one request.
constexpr std::size_t kProductOperationBatch = 10;

// The "name" of the first lookup whose id has the same text form as `id`, as text; null when
// none matches.
Json lookupName(const Json& lookups, const Json& id);

// The pending "create" (no product) or "update" for an editor result, with its device copy:
// unreadable prices count as 0, the base unit comes first, batches and stock are kept, an
// inactive product stays inactive. `nowMicros` gives a new product its negative id.
PendingProductOperation productChangeOperation(const std::optional<CatalogProduct>& product,
                                               const ProductEditorResult& result, const Json& categories,
                                               const Json& suppliers, std::int64_t nowMicros, std::string uuid);

// The pending "deactivate" of a server product; nothing for a product without a positive id.
std::optional<PendingProductOperation> deactivationOperation(const CatalogProduct& product, std::string uuid);

// The request form of one operation: "operation_uuid" and "action", then "product_id",
// "expected_updated_at" and "data" where the operation holds a non-null value for them.
Json operationRequest(const PendingProductOperation& operation);

// What an "applied" result asks of the file.
struct AppliedResult {
    bool removeServerProduct = false;       // no product came back and "is_active" is false
    std::optional<CatalogProduct> product;  // the server's copy, when it sent one
};
AppliedResult readAppliedResult(const Json& result);

}  // namespace pemu
