#pragma once

#include "core/util/Json.h"
#include "features/catalog/CatalogSnapshot.h"

// The catalog's records are string-keyed JSON objects, kept in the server's own form.

// The catalog file: "schema_version" 3, "user_id", "company_id", "branch_id", "synced_at",
// "full_synced_at", "categories", "suppliers", "pending_operations", "data", and any other key
// it was found with.
using CatalogDocument = Json;

// One product of "data": "id" (a product made on the device has a negative id), "name",
// "code", "barcode", "description", "base_unit_name", prices, "stock_quantity" (base units),
// "min_stock_alert", category and supplier ids and names, "is_active", "track_batches",
// "track_expiry", "image_path", "updated_at", "units", "batches", and "local_pending" true on
// a device copy of a change not yet sent.
using CatalogProduct = Json;

// One of a product's "units": "id", "name", "factor" (base units per unit), "sale_price",
// "barcode", "is_default", "price".
using ProductUnit = Json;

// One of a product's "batches": "id", "batch_no", "expiry_date" ("YYYY-MM-DD"), "quantity",
// "sale_price".
using ProductBatch = Json;

// One of "categories" or "suppliers": "id", "name".
using CatalogLookup = Json;

// A product change made on the device: "operation_uuid", "action" ("create", "update",
// "deactivate"), "product_id", "expected_updated_at", "data", "state" ("pending" or
// "needs_review"), "error", "local_product".
using PendingProductOperation = Json;
