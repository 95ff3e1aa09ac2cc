/*
 * Builds the operations that record a product change, the requests made from them, and the reading
 * of the server's answer. An edited or new product is described twice in its operation: `data`
 * holds the fields for the server, `local_product` the whole product as the device has it until
 * then, marked local_pending. The functions keep no state; time and uuid come from
 * ProductCatalogController, which queues the operation, sends what operationRequest() makes of it
 * and settles it by readAppliedResult().
 */
#include "features/catalog/ProductChanges.h"

#include "core/util/NumberText.h"
#include "features/catalog/CatalogValues.h"

namespace pemu {

namespace {

// Only an absent key takes the fallback; a stored null is passed on as null.
Json valueOr(const Json* value, Json fallback)
{
    return value != nullptr ? *value : fallback;
}

}  // namespace

// Ids are compared in their text form, whatever their JSON type. The first match decides; no
// match, a match without a name or a value that is no list gives null.
Json lookupName(const Json& lookups, const Json& id)
{
    if (!lookups.is_array())
        return nullptr;
    const std::string wanted = valueText(id);
    for (const Json& lookup : lookups) {
        if (lookup.is_object() && valueText(memberOf(lookup, "id")) == wanted) {
            const Json* name = memberOf(lookup, "name");
            return name != nullptr && !name->is_null() ? Json(valueText(*name)) : Json();
        }
    }
    return nullptr;
}

PendingProductOperation productChangeOperation(const std::optional<CatalogProduct>& product,
                                               const ProductEditorResult& result, const Json& categories,
                                               const Json& suppliers, std::int64_t nowMicros, std::string uuid)
{
    const Json extraUnits = objectMaps(memberOf(result, "extra_units"));
    const double cost = lenientNumber(memberOf(result, "cost_price"));
    const double sale = lenientNumber(memberOf(result, "sale_price"));
    // A new product gets a provisional negative id from the clock: 1700000000000000 microseconds
    // give -1700000000000000. deactivationOperation() refuses such ids.
    const long long id = product ? wholeId(memberOf(*product, "id")).value_or(0) : -nowMicros;
    const Json* active = product ? memberOf(*product, "is_active") : nullptr;
    // Only a stored false makes the product inactive; a missing or null value counts as active.
    const bool isActive = !(active != nullptr && *active == false);

    Json data = Json::object();
    data["name"] = valueOr(memberOf(result, "name"), "");
    data["code"] = valueOr(memberOf(result, "code"), "");
    data["barcode"] = valueOr(memberOf(result, "barcode"), "");
    data["base_unit_name"] = valueOr(memberOf(result, "base_unit_name"), "");
    data["cost_price"] = cost;
    data["sale_price"] = sale;
    data["category_id"] = valueOr(memberOf(result, "category_id"), nullptr);
    data["supplier_id"] = valueOr(memberOf(result, "supplier_id"), nullptr);
    data["is_active"] = isActive;
    data["extra_units"] = extraUnits;

    Json units = Json::array();
    // The base unit comes first, with factor 1, and is the only default: two extra units make a
    // list of three, the last two with is_default false.
    units.push_back(Json{{"id", nullptr},
                         {"name", data["base_unit_name"]},
                         {"factor", 1},
                         {"sale_price", sale},
                         {"barcode", data["barcode"]},
                         {"is_default", true}});
    for (Json unit : extraUnits) {
        unit["is_default"] = false;
        units.push_back(std::move(unit));
    }

    // Starts from the old product so that fields the editor does not return survive the edit.
    Json copy = product && product->is_object() ? *product : Json::object();
    copy["id"] = id;
    for (const char* key : {"name", "code", "barcode", "base_unit_name", "cost_price", "sale_price", "category_id", "supplier_id"})
        copy[key] = data[key];
    // Looked up anew, or the old category or supplier name would stay beside a changed id.
    copy["category_name"] = lookupName(categories, data["category_id"]);
    copy["supplier_name"] = lookupName(suppliers, data["supplier_id"]);
    copy["units"] = std::move(units);
    copy["batches"] = product ? valueOr(memberOf(*product, "batches"), Json::array()) : Json::array();
    copy["stock_quantity"] = product ? valueOr(memberOf(*product, "stock_quantity"), 0) : Json(0);
    copy["is_active"] = isActive;
    copy["local_pending"] = true;

    Json operation = Json::object();
    operation["operation_uuid"] = std::move(uuid);
    operation["action"] = product ? "update" : "create";
    if (product) {
        operation["product_id"] = id;
        operation["expected_updated_at"] = valueOr(memberOf(*product, "updated_at"), nullptr);
    }
    // Moved only now, because the units and the local copy above read from it.
    operation["data"] = std::move(data);
    operation["state"] = "pending";
    operation["local_product"] = std::move(copy);
    return operation;
}

std::optional<PendingProductOperation> deactivationOperation(const CatalogProduct& product, std::string uuid)
{
    const std::optional<long long> id = wholeId(memberOf(product, "id"));
    // Ids of 0 or below, such as the provisional ones of new products, give no operation.
    if (!id || *id <= 0)
        return std::nullopt;
    Json copy = product;
    copy["is_active"] = false;
    copy["local_pending"] = true;

    Json operation = Json::object();
    operation["operation_uuid"] = std::move(uuid);
    operation["action"] = "deactivate";
    operation["product_id"] = *id;
    operation["expected_updated_at"] = valueOr(memberOf(product, "updated_at"), nullptr);
    operation["state"] = "pending";
    operation["local_product"] = std::move(copy);
    return operation;
}

Json operationRequest(const PendingProductOperation& operation)
{
    Json request = Json::object();
    request["operation_uuid"] = valueOr(memberOf(operation, "operation_uuid"), nullptr);
    request["action"] = valueOr(memberOf(operation, "action"), nullptr);
    // A null is left out like an absent key, so a deactivation goes without `data` and a creation
    // without `product_id`. The state and the local copy are not sent.
    for (const char* key : {"product_id", "expected_updated_at", "data"}) {
        const Json* value = memberOf(operation, key);
        if (value != nullptr && !value->is_null())
            request[key] = *value;
    }
    return request;
}

AppliedResult readAppliedResult(const Json& result)
{
    AppliedResult applied;
    const Json* product = memberOf(result, "product");
    const Json* active = memberOf(result, "is_active");
    const bool noProduct = product == nullptr || product->is_null();
    // Removal needs both signs: a null product with is_active false removes, while a null product
    // alone changes neither field of the result.
    applied.removeServerProduct = noProduct && active != nullptr && *active == false;
    if (product != nullptr && product->is_object())
        applied.product = *product;
    return applied;
}

}  // namespace pemu
