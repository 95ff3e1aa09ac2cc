#pragma once

#include "core/util/Json.h"
#include "features/catalog/CatalogSnapshot.h"

#include <QString>

#include <string_view>
#include <vector>

// The lines of a purchase invoice and the arithmetic over them. A line (`PurchaseLine`) is a
// string-keyed map kept as typed: amounts and quantities are texts until the totals or the
// payload read them. Plain functions, so tests drive them without a window.
namespace pemu::purchases {

// The composer's reading of any amount: a finite number as it is, else its text parsed as a
// decimal number (blanks around it and an exponent allowed), else 0. A text whose number is not
// finite ("1e400", "inf", "nan") also reads as 0: such a text is refused before saving.
double amountOf(const Json& value);
double amountOf(const QString& text);

// True for a text that reads as a number which is not finite: "1e400", "-1e999", "inf",
// "Infinity", "nan" (any case, a sign allowed). Texts that are no number at all are not.
bool isNonFiniteNumberText(std::string_view text);
bool isNonFiniteNumberText(const QString& text);

// The amount with exactly two decimals (half away from zero, no grouping), a space and the
// currency code: 1250.5 in IQD -> "1250.50 IQD".
QString moneyText(double amount, const QString& currency);

// The text form of a stored value ("" for none or null, a number in its shortest text).
QString textOf(const Json* value, const QString& whenAbsent = {});

// The keys of a line that only the screen reads; they never reach the server.
inline constexpr const char* kDisplayKeys[] = {"name", "unit", "track_batches", "track_expiry"};
// The keys whose texts are sent as numbers.
inline constexpr const char* kAmountKeys[] = {"quantity", "paid_quantity", "bonus_quantity",
                                              "cost", "sale_price", "line_discount_value"};

// The line for a catalog record picked in the quick entry: a variant line for a record whose
// "type" is "variant", else a product line, counted in the product's default unit (else its
// first). The quantity is the trimmed entry text when it reads above 0, else "1"; the cost the
// trimmed entry text, else the record's cost price (times the unit's factor for a product).
Json catalogLine(const Json& record, const QString& entryQuantity, const QString& entryCost);

// A line typed in the manual item dialog; nothing when the trimmed name is empty or the
// quantity does not read above 0.
std::optional<Json> manualLine(const QString& name, const QString& quantity, const QString& cost);

// A line of a purchase being edited: every key the server sent, with the amount texts and
// defaults the composer needs.
Json lineFromServer(const Json& item);

// q x c less the line discount ("percent" of q x c, or one "fixed" amount), never below 0.
double lineNet(const Json& line);

// True when every amount of the line reads as a finite number (or as no number at all).
bool lineAmountsAreFinite(const Json& line);

// Up to `limit` catalog records whose name, sku, barcode, code and local code, joined by
// spaces, contain the trimmed, lower-cased search text; in catalog order. A search of fewer
// than 2 characters matches nothing.
std::vector<const Json*> productMatches(const ProductList& products, const QString& search, std::size_t limit = 8);

// The record's name, "—" when absent.
QString recordName(const Json& record);
// The record's sku, barcode and base unit that are present and not blank, joined by " • ".
QString recordDetails(const Json& record);

// The texts the line dialog starts with, and what it hands back.
struct LineEditTexts {
    QString quantity;
    QString cost;
    QString bonusQuantity;
    QString salePrice;
    QString batchNo;
    QString expiryDate;
    QString discountType;  // "none", "percent" or "fixed"
    QString discountValue;
};
LineEditTexts lineEditTexts(const Json& line);
// The line with the dialog's texts applied; nothing when the quantity does not read above 0 or
// the cost reads below 0 (the dialog then closes without change).
std::optional<Json> editedLine(const Json& line, const LineEditTexts& texts);

}  // namespace pemu::purchases
