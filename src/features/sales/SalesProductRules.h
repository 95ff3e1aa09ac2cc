#pragma once

#include "core/util/Json.h"
#include "features/catalog/CatalogSnapshot.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// How the point of sale reads a product for a sale: its price, its selling units merged by what
// they sell, its sellable batches and the product a scanned code names. Plain functions over the
// catalog's records, so tests drive them without a window.
namespace pemu::sales {

// A stored value as text: a text unchanged, a number or yes/no in its text form, and a missing
// or null value as "".
std::string textOf(const Json& value);

// A number with exactly `decimals` decimals from its exact double value, rounded half away from
// zero; a magnitude of 1e21 or more in the shortest form that reads back as the same number.
std::string fixedDecimals(double value, int decimals);

// The price of one base unit: the discount price when it is above 0 and below the sale price,
// else the sale price.
double effectivePrice(const Json& product);

// Whether every price the product can sell at reads as an amount from 0 to kLargestAmount: its
// sale and discount prices and those of its units and batches. A missing or empty price reads
// as 0, as always; a negative amount, one above the limit (1e308), a text such as "NaN",
// "Infinity" or "1e400", or a value of another kind, does not read: such a product is shown
// without a price and cannot be sold.
bool pricesReadable(const Json& product);

// `<name>|<factor>|<sale price>`: the name trimmed, its blank runs made one blank and lower-cased;
// the factor with 6 decimals and the sale price with 4. Units with the same key sell the same
// thing.
std::string canonicalUnitKey(const Json& unit);

// One copy of the first unit of each key, in the order of the keys' first units, with
// "_barcodes": the trimmed barcodes (non-empty, each once) of every unit of its key.
Json canonicalUnits(const Json& product);

// A unit's factor for its row: whole values without decimals ("12"), others with at most three
// ("0.5", "0.333"); an unreadable value counts as 1.
QString formatFactor(const Json& value);

// Copies of the batches that still hold stock and whose expiry date is missing, unreadable or
// not before `todayMicros` (local midnight of today): a batch sells through its expiry day.
Json sellableBatches(const Json& product, std::int64_t todayMicros);

// The price of one base unit from this batch: its own sale price when it has one, else the
// product's effective price. `batch` is null when no batch is chosen.
double basePrice(const Json& product, const Json* batch);

// The base unit as a unit to sell: its name (`pieceText` when the product has none), the base
// price and factor 1.0; no id, no barcode.
Json baseUnitChoice(const Json& product, const Json* batch, const QString& pieceText);

// The price of one selling unit: the batch's sale price times the unit's factor when the batch
// has a sale price; else the unit's sale price, else its price, else the product's effective
// price.
double unitPrice(const Json& product, const Json& unit, const Json* batch);

// The first product of the list that a scanned code names: the code trimmed and lower-cased
// equals its barcode or its code (the base unit), or a barcode of one of its canonical units
// (that unit). Inactive products count too.
struct ScanMatch {
    std::size_t index = 0;
    std::optional<Json> unit;  // the canonical unit; none for the base unit
};
// `candidates`, when given, are the only positions that can match, in list order (see
// SalesProductSearch::holding); without them every product is tried.
std::optional<ScanMatch> findScannedProduct(const ProductList& products, const QString& scanned,
                                            const std::vector<std::size_t>* candidates = nullptr);

}  // namespace pemu::sales
