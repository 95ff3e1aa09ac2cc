#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pemu::devserver {

// A selling unit of a product; the base unit has factor 1 and is the default.
struct CatalogUnit {
    long long id = 0;
    std::string name;
    double factor = 1;
    double salePrice = 0;
    std::string barcode;
    bool isDefault = false;
};

// One product of the company catalog as the server keeps it. Stock and batches belong to a
// branch: seeded products get them from CatalogSeed::stockFor, products created through the
// client start empty.
struct CatalogItem {
    long long id = 0;
    std::string name;
    std::string code;
    std::string barcode;
    std::string description;
    std::string baseUnitName;
    double costPrice = 0;
    double salePrice = 0;
    std::optional<double> discountPrice;
    double minStockAlert = 10;
    std::optional<long long> categoryId;
    std::optional<long long> supplierId;
    bool isActive = true;
    bool trackBatches = false;
    bool trackExpiry = false;
    std::string sku;
    std::vector<CatalogUnit> units;
    long long updatedAtMicros = 0;  // microseconds since the epoch, UTC
    bool seeded = true;
};

struct CatalogLookupItem {
    long long id = 0;
    std::string name;
};

struct BatchStock {
    long long id = 0;
    std::string batchNo;
    std::string expiryDate;  // "YYYY-MM-DD"
    double quantity = 0;
    double salePrice = 0;
};

struct BranchStock {
    double quantity = 0;
    std::vector<BatchStock> batches;
};

// The demo pharmacy catalog: deterministic for a given count and reference time, so a test or
// benchmark can rebuild exactly what the server serves. Names are Arabic or English (the
// description carries the other language), with codes, EAN-13 barcodes, units with factors
// and prices, and per-branch stock with batches: some expired, some expiring within 30 days,
// some products low on stock and some out of stock, a few inactive or without a price.
class CatalogSeed {
public:
    static std::vector<CatalogLookupItem> categories();
    static std::vector<CatalogLookupItem> suppliers();

    // Products with ids 1..count; `nowMicros` is the reference time of expiry dates and of
    // the products' "updated_at" (all in the 90 days before it).
    static std::vector<CatalogItem> products(int count, long long nowMicros);

    // The stock of a seeded product in a branch at the reference time.
    static BranchStock stockFor(const CatalogItem& item, long long branchId, long long nowMicros);
};

// "2026-01-02T03:04:05.123456Z"
std::string isoMicros(long long micros);
// ISO-8601 date-time with "T" or a space, optional fraction and zone ("Z", "+03:00"; none
// means UTC), or a date alone (midnight UTC); nothing when it does not read.
std::optional<long long> parseIsoMicros(const std::string& text);

}  // namespace pemu::devserver
