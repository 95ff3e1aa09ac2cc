#pragma once

#include "core/localization/PemuStrings.h"
#include "features/catalog/CatalogRecords.h"

#include <QString>

#include <optional>
#include <vector>

// The texts the catalog screen, its product tiles and the details sheet show, worked out from a
// product without any widget. Lines joined from several values wrap each value in a directional
// isolate (core/widgets/BidiText.h), so an Arabic and a Latin value keep their order in either
// interface direction; the comments below show them without the marks.
namespace pemu {

// The catalog's money text: a whole amount in plain digits ("1500", "-3", never "-0"), else
// exactly two decimals rounded half away from zero on the exact double ("0.13" for 0.125).
// No currency: callers append " IQD".
QString catalogMoney(double amount);

// The same rule with three decimals ("2.500", "7").
QString catalogQuantity(double amount);

// An ISO-8601 time as local "yyyy-MM-dd HH:mm"; a text that does not read as a time is
// returned unchanged.
QString catalogDateTime(const QString& text);

// The price a tile shows: the default unit's sale price, else the product's discount price,
// else its sale price, else 0. Only a missing value moves on to the next. Nothing when the
// value taken does not read as a price the till takes (readablePrice).
std::optional<double> tilePrice(const CatalogProduct& product);

// "<price> IQD" for a stored price that reads as the till reads it (a missing one is 0), else
// "No price": a negative, unreadable or too large price is never shown as an amount.
QString catalogPriceText(const Json* price, const PemuStrings& strings);

struct ProductTileTexts {
    QString name;          // "—" when missing
    QString codeLine;      // code and barcode, each when not empty, joined by "  •  "
    QString money;         // "<price> IQD", or "No price"
    QString compactLine;   // "<price> IQD  ·  <Available in this branch>: <stock> <unit>"
    QString stockLine;     // "<stock>  <unit>"
    QString lookupLine;    // "<category> · <supplier>"
    QString imageAddress;  // empty when there is none
};
ProductTileTexts productTileTexts(const CatalogProduct& product, const PemuStrings& strings);

// A product that exists on the server: its id is a number whose whole part is above 0 (one made
// on the device has a negative id until the server has it).
bool existsOnServer(const CatalogProduct& product);

struct DetailRowTexts {
    QString caption;
    QString value;
    bool operator==(const DetailRowTexts&) const = default;
};

struct ProductDetailsTexts {
    QString name;                    // "—" when missing
    QString codeLine;                // "<code>   •   <barcode>", "—" for each missing one
    QString lookupLine;              // "<category>   •   <supplier>" with their fallbacks
    DetailRowTexts stock;            // Available in this branch: "<stock> <unit>"
    DetailRowTexts status;           // Product status: Active or Inactive
    QString noUnits;                 // the base unit or "—", shown when there are no units
    std::vector<DetailRowTexts> units;  // "<price> IQD  ·  ×<factor>  ·  <barcode>", or "No price" first
    std::vector<DetailRowTexts> batches;
};
ProductDetailsTexts productDetailsTexts(const CatalogProduct& product, const PemuStrings& strings);

// "Batches and expiry", the heading of the sheet's batch rows.
QString batchesHeading(PemuLanguage language);

}  // namespace pemu
