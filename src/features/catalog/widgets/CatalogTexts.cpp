/*
 * Works out the strings of a product's tile and details sheet from its JSON. Values are read
 * through a few helpers that treat a missing and a null member alike and supply a fallback, so an
 * incomplete product still gives a full set of texts. Numbers pass through fixedOrWhole, prices
 * through readablePrice, and joined lines through the bidi helpers, which keep values of different
 * scripts in order. The tile's price text and tilePrice share one source, so what is shown and
 * what is computed come from the same stored value.
 */
#include "features/catalog/widgets/CatalogTexts.h"

#include "core/util/NumberText.h"
#include "core/util/UtcTime.h"
#include "core/widgets/BidiText.h"
#include "features/catalog/CatalogValues.h"

#include <cmath>

namespace pemu {

namespace {

const QString kDash = QStringLiteral("—");

bool present(const Json* value) { return value != nullptr && !value->is_null(); }

// The text form of a present value; `fallback` for a missing or null one.
QString textOr(const Json* value, const QString& fallback)
{
    // An empty string counts as present and is returned as it is; nonEmptyTextOr is the one that
    // replaces it.
    return present(value) ? QString::fromStdString(valueText(*value)) : fallback;
}

// The same, and the fallback also for an empty text.
QString nonEmptyTextOr(const Json* value, const QString& fallback)
{
    const QString text = textOr(value, QString());
    return text.isEmpty() ? fallback : text;
}

double numberOr(const Json* value, double fallback) { return present(value) ? lenientNumber(*value) : fallback; }

QString fixedOrWhole(double amount, int decimals)
{
    // NaN and the infinities get fixed words before the whole-number test and the formatting,
    // which are left with finite amounts.
    if (std::isnan(amount))
        return QStringLiteral("NaN");
    if (std::isinf(amount))
        return amount > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // With two decimals 1500 becomes "1500" and 12.5 becomes "12.50"; with three, 2.5 becomes
    // "2.500".
    return QString::fromStdString(fixedText(amount, isWholeAmount(amount) ? 0 : decimals));
}

// Finds the first unit whose is_default is a real JSON true; a 1 or the text "true" does not
// count. The result points into the product, so it is valid only while the product lives
// unchanged.
const Json* firstDefaultUnit(const CatalogProduct& product)
{
    const Json* units = memberOf(product, "units");
    if (units == nullptr || !units->is_array())
        return nullptr;
    for (const Json& unit : *units) {
        const Json* isDefault = memberOf(unit, "is_default");
        if (isDefault != nullptr && isDefault->is_boolean() && isDefault->get<bool>())
            return &unit;
    }
    return nullptr;
}

// Keeps the objects of a JSON array in their order and skips other elements, so callers can look
// up members freely. Anything but an array gives an empty list. The pointers refer to the caller's
// JSON and do not own it.
std::vector<const Json*> objectsOf(const Json* list)
{
    std::vector<const Json*> objects;
    if (list == nullptr || !list->is_array())
        return objects;
    for (const Json& element : *list) {
        if (element.is_object())
            objects.push_back(&element);
    }
    return objects;
}

// Isolated, so an Arabic line shows "15000 IQD" and not "IQD 15000".
QString iqd(double amount) { return bidi::isolated(catalogMoney(amount) + QStringLiteral(" IQD")); }

}  // namespace

QString catalogMoney(double amount) { return fixedOrWhole(amount, 2); }

QString catalogQuantity(double amount) { return fixedOrWhole(amount, 3); }

QString catalogDateTime(const QString& text)
{
    const std::optional<UtcTime> time = UtcTime::parse(text.toStdString());
    // A text that cannot be parsed is still worth showing, so it goes out untouched and not as an
    // empty string.
    if (!time)
        return text;
    return time->toQDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

namespace {

// The stored price a tile shows; null when there is none (0).
const Json* tilePriceValue(const CatalogProduct& product)
{
    // A default unit without a price does not end the search. With its sale_price null, a
    // discount_price of 900 and a sale_price of 1000, the result is the 900.
    if (const Json* unit = firstDefaultUnit(product)) {
        const Json* price = memberOf(*unit, "sale_price");
        if (present(price))
            return price;
    }
    for (const char* key : {"discount_price", "sale_price"}) {
        const Json* price = memberOf(product, key);
        // Only presence is tested: a stored 0 or an unreadable text ends the search here, and
        // readablePrice judges it later.
        if (present(price))
            return price;
    }
    return nullptr;
}

}  // namespace

std::optional<double> tilePrice(const CatalogProduct& product)
{
    return readablePrice(tilePriceValue(product));
}

QString catalogPriceText(const Json* price, const PemuStrings& strings)
{
    const std::optional<double> amount = readablePrice(price);
    return amount ? iqd(*amount) : strings.zeroPrice();
}

namespace {

// A joined line laid out in the interface's direction; an empty line stays empty.
QString directed(const QString& line, const PemuStrings& strings)
{
    return line.isEmpty() ? line : bidi::inDirection(line, textDirection(strings.language()));
}

}  // namespace

ProductTileTexts productTileTexts(const CatalogProduct& product, const PemuStrings& strings)
{
    ProductTileTexts texts;
    texts.name = textOr(memberOf(product, "name"), kDash);

    // Empty codes are dropped before joining, so a product with only a barcode shows no leading
    // separator, and one with neither gives an empty line.
    QStringList codes;
    for (const char* key : {"code", "barcode"}) {
        const QString text = textOr(memberOf(product, key), QString());
        if (!text.isEmpty())
            codes.append(text);
    }
    texts.codeLine = directed(bidi::joinIsolated(codes, QStringLiteral("  •  ")), strings);

    const QString stock = catalogQuantity(numberOr(memberOf(product, "stock_quantity"), 0));
    const QString unit = textOr(memberOf(product, "base_unit_name"), QString());
    texts.money = catalogPriceText(tilePriceValue(product), strings);
    // catalogPriceText isolates an amount but returns the "No price" text bare, so the money text
    // is isolated here for both cases.
    texts.compactLine =
        directed(bidi::isolated(texts.money) + QStringLiteral("  ·  ") + bidi::isolated(strings.stockInBranch())
                     + QStringLiteral(": ") + bidi::joinIsolated({stock, unit}, QStringLiteral(" ")),
                 strings);
    texts.stockLine = directed(bidi::joinIsolated({stock, unit}, QStringLiteral("  ")), strings);
    texts.lookupLine = directed(bidi::joinIsolated({textOr(memberOf(product, "category_name"), strings.noCategory()),
                                                    textOr(memberOf(product, "supplier_name"), strings.noSupplier())},
                                                   QStringLiteral(" · ")),
                                strings);
    texts.imageAddress = textOr(memberOf(product, "image_path"), QString());
    return texts;
}

bool existsOnServer(const CatalogProduct& product)
{
    const Json* id = memberOf(product, "id");
    // The type is checked first, so an id stored as text, even "7", does not count as a server id.
    if (id == nullptr || !id->is_number())
        return false;
    const std::optional<long long> whole = truncatedInteger(*id);
    // An id of 7 passes; 0, -4 and 0.5 do not, as their whole part is not above 0.
    if (whole)
        return *whole > 0;
    // A number beyond the 64-bit range: only its sign matters here.
    const std::optional<double> number = strictNumber(*id);
    return number && *number >= 1;
}

ProductDetailsTexts productDetailsTexts(const CatalogProduct& product, const PemuStrings& strings)
{
    ProductDetailsTexts texts;
    const QString separator = QStringLiteral("   •   ");
    texts.name = textOr(memberOf(product, "name"), kDash);
    // Unlike the tile's line, this one keeps both places and fills a missing code or barcode with
    // a dash, so the reader can tell which of the two is there.
    texts.codeLine = directed(
        bidi::joinIsolated({textOr(memberOf(product, "code"), kDash), textOr(memberOf(product, "barcode"), kDash)}, separator),
        strings);
    texts.lookupLine = directed(bidi::joinIsolated({textOr(memberOf(product, "category_name"), strings.noCategory()),
                                                    textOr(memberOf(product, "supplier_name"), strings.noSupplier())},
                                                   separator),
                                strings);

    const QString baseUnit = textOr(memberOf(product, "base_unit_name"), QString());
    texts.stock = {strings.stockInBranch(),
                   directed(bidi::joinIsolated({catalogQuantity(numberOr(memberOf(product, "stock_quantity"), 0)), baseUnit},
                                               QStringLiteral(" ")),
                            strings)};
    // Only a real JSON false makes a product inactive; a missing, null or non-boolean is_active
    // shows as active.
    const Json* isActive = memberOf(product, "is_active");
    const bool inactive = isActive != nullptr && isActive->is_boolean() && !isActive->get<bool>();
    texts.status = {strings.productStatus(), inactive ? strings.inactive() : strings.active()};
    texts.noUnits = baseUnit.isEmpty() ? kDash : baseUnit;

    for (const Json* unit : objectsOf(memberOf(product, "units"))) {
        const Json* isDefault = memberOf(*unit, "is_default");
        // Each unit marked as default gets the bullet, while the tile's price looks only at the
        // first of them.
        QString caption = textOr(memberOf(*unit, "name"), kDash);
        if (isDefault != nullptr && isDefault->is_boolean() && isDefault->get<bool>())
            caption += QStringLiteral("  •");
        // The price and factor are always listed, and a missing factor reads as "×1". A unit
        // priced 1500 with factor 12 gives "1500 IQD  ·  ×12".
        QStringList parts{catalogPriceText(memberOf(*unit, "sale_price"), strings),
                          QStringLiteral("×") + textOr(memberOf(*unit, "factor"), QStringLiteral("1"))};
        // An empty barcode is no barcode: no separator left dangling at the end.
        const QString barcode = textOr(memberOf(*unit, "barcode"), QString());
        if (!barcode.isEmpty())
            parts.append(barcode);
        texts.units.push_back({caption, directed(bidi::joinIsolated(parts, QStringLiteral("  ·  ")), strings)});
    }

    for (const Json* batch : objectsOf(memberOf(product, "batches"))) {
        // An empty batch number shows the dash too, because it is the row's caption and would
        // otherwise leave the row unnamed. A missing quantity counts as 0.
        texts.batches.push_back({nonEmptyTextOr(memberOf(*batch, "batch_no"), kDash),
                                 directed(bidi::joinIsolated({textOr(memberOf(*batch, "expiry_date"), kDash),
                                                              catalogQuantity(numberOr(memberOf(*batch, "quantity"), 0))},
                                                             QStringLiteral("  ·  ")),
                                          strings)});
    }
    return texts;
}

QString batchesHeading(PemuLanguage language)
{
    return t(language, "الدفعات والصلاحية", "Batches and expiry", "باتچ و بەسەرچوون");
}

}  // namespace pemu
