#pragma once

// Queued sales of the form checkout stores them, for products of the stand-in server's catalog.
#include "devserver/CatalogRoutes.h"
#include "support/DevServerFixture.h"

#include "core/util/Json.h"

#include <string>

namespace pemu::test {

// The server's product as the catalog sends it for branch 1.
inline Json serverProduct(DevServerFixture& server, long long id)
{
    return server.server().module<devserver::CatalogRoutes>()->withCatalog(
        [&](devserver::CatalogData& catalog) { return catalog.productJson(*catalog.find(id), 1); });
}

// The first active product of branch 1 without batches and with at least `least` in stock.
inline Json sellableProduct(DevServerFixture& server, double least = 10, long long after = 0)
{
    return server.server().module<devserver::CatalogRoutes>()->withCatalog([&](devserver::CatalogData& catalog) {
        for (const Json& product : catalog.page(1, after, 500, std::nullopt).products) {
            if (product["is_active"] == true && product["batches"].empty()
                && product["stock_quantity"].get<double>() >= least)
                return product;
        }
        return Json();
    });
}

// The factor of the product's first unit of several pieces, 1 when it has none.
inline double largerUnitFactor(const Json& product)
{
    for (const Json& unit : product.value("units", Json::array())) {
        if (unit.value("factor", 0.0) > 1)
            return unit["factor"].get<double>();
    }
    return 1;
}

// A cash sale on branch 1 and register 41, paid in full: the SalePayload checkout builds.
inline Json salePayload(const std::string& uuid, const Json& product, double quantity, double factor, double price)
{
    Json item = Json::object();
    item["product_id"] = product["id"];
    item["product_unit_id"] = nullptr;
    // Checkout names the unit sold; the base unit (factor 1) goes without one.
    for (const Json& unit : product.value("units", Json::array())) {
        if (factor != 1 && unit.value("factor", 0.0) == factor) {
            item["product_unit_id"] = unit["id"];
            break;
        }
    }
    item["stock_batch_id"] = nullptr;
    item["quantity"] = quantity;
    item["price"] = price;
    item["factor"] = factor;
    item["barcode"] = product.value("barcode", "");
    item["product_name"] = product.value("name", "");
    item["unit_name"] = "Piece";
    Json payload = Json::object();
    payload["branch_id"] = 1;
    payload["register_session_id"] = 41;
    payload["offline_sale"] = true;
    payload["client_sale_uuid"] = uuid;
    payload["offline_device_id"] = "pemu-retail-mobile-1";
    payload["offline_created_at"] = "2026-12-16T08:00:00.000Z";
    payload["payment_type"] = "cash";
    payload["paid_currency"] = "IQD";
    payload["paid_amount"] = quantity * price;
    payload["paid_amount_foreign"] = 0;
    payload["items"] = Json::array({item});
    return payload;
}

// The QueuedSale checkout appends: uuid, state "queued", created_at, payload.
inline Json queuedSale(const Json& payload, const std::string& createdAt = "2026-12-16T08:00:00.000Z")
{
    return Json{{"uuid", payload["client_sale_uuid"]}, {"state", "queued"}, {"created_at", createdAt},
                {"payload", payload}};
}

}  // namespace pemu::test
