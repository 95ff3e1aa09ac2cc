/*
 * Reads a product's JSON record for a sale: which price applies, how its units merge, which
 * batches can be sold, and which product and unit a scanned code names. The functions share no
 * state and hand back values or copies, so the product passed in stays unchanged. Stored values
 * pass through textOf and num, and the price functions fall back to effectivePrice. A scan tests
 * raw barcodes first and builds the canonical units just for a product where a unit barcode fits.
 */
#include "features/sales/SalesProductRules.h"

#include "core/util/LowerText.h"
#include "core/util/NumberText.h"
#include "core/util/UtcTime.h"
#include "features/catalog/CatalogValues.h"
#include "features/sales/SalesValues.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace pemu::sales {

namespace {

bool asciiBlank(char c)
{
    // Independent of the locale, and no byte of a multi-byte UTF-8 character is among these six,
    // so trimming by bytes cannot cut such a character apart.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Trimmed like QString::trimmed, without a QString for the usual ASCII edges.
std::string trimmedText(std::string text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && asciiBlank(text[begin]))
        ++begin;
    while (end > begin && asciiBlank(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);
    // A blank beyond ASCII, such as a no-break space, shows as a byte of 0x80 or more at an edge.
    // QString then trims it together with any ASCII blanks behind it.
    if (!text.empty() && (static_cast<unsigned char>(text.front()) >= 0x80 || static_cast<unsigned char>(text.back()) >= 0x80))
        return QString::fromStdString(text).trimmed().toStdString();
    return text;
}

// `candidate` in lower case equals `lowerCode` (already lower-case).
bool equalsLowered(std::string_view candidate, std::string_view lowerCode)
{
    const bool ascii = std::all_of(candidate.begin(), candidate.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        return lowerText(candidate) == lowerCode;
    // Lower-casing ASCII keeps the length, so different sizes settle it here. Other text may
    // change its byte length, which is why it was lower-cased whole above.
    if (candidate.size() != lowerCode.size())
        return false;
    for (std::size_t i = 0; i < candidate.size(); ++i) {
        char c = candidate[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lowerCode[i])
            return false;
    }
    return true;
}

// The product's barcode, code and units in one walk over its keys: a scan reads them from
// every product of a large catalog.
struct ScanFields {
    // The pointers lead into the product's own record and hold only while it lives unchanged; null
    // means the key was not found.
    const Json* barcode = nullptr;
    const Json* code = nullptr;
    const Json* units = nullptr;
};

ScanFields scanFields(const Json& product)
{
    ScanFields fields;
    // get_ref throws when the value is not an object, so the caller checks is_object first, as
    // findScannedProduct does.
    for (const auto& [key, value] : product.get_ref<const Json::object_t&>()) {
        if (fields.barcode == nullptr && key == "barcode")
            fields.barcode = &value;
        else if (fields.code == nullptr && key == "code")
            fields.code = &value;
        else if (fields.units == nullptr && key == "units")
            fields.units = &value;
    }
    return fields;
}

bool textEquals(const Json* value, std::string_view lowerCode)
{
    if (value == nullptr)
        return false;
    if (value->is_string())
        return equalsLowered(value->get_ref<const std::string&>(), lowerCode);
    // A value that is not a text is compared in its text form, so a barcode stored as a number can
    // match a scan of its digits.
    return equalsLowered(textOf(*value), lowerCode);
}

// Some unit's trimmed barcode names the code: only then are the canonical units worth making.
bool anyUnitBarcodeEquals(const Json* units, std::string_view lowerCode)
{
    if (units == nullptr || !units->is_array())
        return false;
    for (const Json& unit : *units) {
        if (!unit.is_object())
            continue;
        const auto it = unit.find("barcode");
        if (it != unit.end() && equalsLowered(trimmedText(textOf(*it)), lowerCode))
            return true;
    }
    return false;
}

}  // namespace

std::string textOf(const Json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return value.get<std::string>();
    return valueText(value);
}

std::string fixedDecimals(double value, int decimals)
{
    // NaN and the infinities do not take this branch; they go to fixedText.
    if (std::isfinite(value) && std::fabs(value) >= 1e21)
        return shortestRealText(value);
    return fixedText(value, decimals);
}

namespace {

bool amountReadable(const Json& value)
{
    return readablePrice(&value).has_value();
}

bool recordPricesReadable(const Json& record, std::initializer_list<const char*> keys)
{
    // An entry that is not an object holds no price to object to, and canonicalUnits and
    // sellableBatches skip such entries as well.
    if (!record.is_object())
        return true;
    return std::all_of(keys.begin(), keys.end(), [&](const char* key) { return amountReadable(field(record, key)); });
}

bool listPricesReadable(const Json& list, std::initializer_list<const char*> keys)
{
    if (!list.is_array())
        return true;
    return std::all_of(list.begin(), list.end(), [&](const Json& record) { return recordPricesReadable(record, keys); });
}

}  // namespace

bool pricesReadable(const Json& product)
{
    // Both prices of a unit must read, although unitPrice takes just one of them.
    return recordPricesReadable(product, {"sale_price", "discount_price"})
           && listPricesReadable(field(product, "units"), {"sale_price", "price"})
           && listPricesReadable(field(product, "batches"), {"sale_price"});
}

double effectivePrice(const Json& product)
{
    const double sale = num(field(product, "sale_price"));
    const double discount = num(field(product, "discount_price"));
    // Sale 10 with discount 8 gives 8; with discount 0 or 12 it stays 10.
    return discount > 0 && discount < sale ? discount : sale;
}

std::string canonicalUnitKey(const Json& unit)
{
    // A unit named " Big  Box " with factor 12 and sale price 30 gets the key "big
    // box|12.000000|30.0000". Its id and barcode are not part of the key.
    const QString name = QString::fromStdString(textOf(field(unit, "name"))).simplified().toLower();
    return name.toStdString() + '|' + fixedDecimals(num(field(unit, "factor")), 6) + '|'
           + fixedDecimals(num(field(unit, "sale_price")), 4);
}

Json canonicalUnits(const Json& product)
{
    Json kept = Json::array();
    // Kept in step with `kept`: keys[i] is the key of kept[i], so a position found in one is used
    // for the other.
    std::vector<std::string> keys;
    const Json& units = field(product, "units");
    if (!units.is_array())
        return kept;
    for (const Json& unit : units) {
        if (!unit.is_object())
            continue;
        std::string key = canonicalUnitKey(unit);
        const std::string barcode = trimmedText(textOf(field(unit, "barcode")));
        const auto seen = std::find(keys.begin(), keys.end(), key);
        if (seen == keys.end()) {
            Json copy = unit;
            // Assigned even when there is no barcode, so the merge below finds an array and a
            // "_barcodes" already stored in the unit is replaced.
            copy["_barcodes"] = barcode.empty() ? Json::array() : Json::array({barcode});
            kept.push_back(std::move(copy));
            keys.push_back(std::move(key));
            continue;
        }
        // A later unit of the same key adds just its barcode: barcodes "11" and "22" end up as
        // ["11","22"] on the first unit, whose id and other fields stay.
        Json& barcodes = kept[std::size_t(seen - keys.begin())]["_barcodes"];
        if (!barcode.empty() && std::find(barcodes.begin(), barcodes.end(), Json(barcode)) == barcodes.end())
            barcodes.push_back(barcode);
    }
    return kept;
}

QString formatFactor(const Json& value)
{
    // Stays 1 for null, yes/no and other kinds, which neither branch below handles.
    double factor = 1;
    if (value.is_number()) {
        factor = value.get<double>();
    } else if (value.is_string()) {
        factor = parseNumberText(value.get_ref<const std::string&>()).value_or(1);
    }
    if (!std::isfinite(factor))
        factor = 1;
    if (isWholeAmount(factor))
        return QString::fromStdString(fixedDecimals(factor, 0));
    std::string text = fixedDecimals(factor, 3);
    // "0.500" becomes "0.5", and "2.000" loses its zeros and then its point. Without a point, the
    // zeros at the end would be digits of the number itself.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return QString::fromStdString(text);
}

Json sellableBatches(const Json& product, std::int64_t todayMicros)
{
    Json sellable = Json::array();
    const Json& batches = field(product, "batches");
    if (!batches.is_array())
        return sellable;
    for (const Json& batch : batches) {
        if (!batch.is_object() || num(field(batch, "quantity")) <= 0)
            continue;
        const Json& expiry = field(batch, "expiry_date");
        // A null expiry and a text that does not parse both leave `date` empty, which keeps the
        // batch.
        const std::optional<UtcTime> date = expiry.is_null() ? std::nullopt : UtcTime::parse(textOf(expiry));
        if (date && date->microseconds() < todayMicros)
            continue;
        sellable.push_back(batch);
    }
    return sellable;
}

namespace {

// A record has a value when the key is there and not null.
bool hasValue(const Json& record, const char* key)
{
    return !field(record, key).is_null();
}

// A stored price of 0 counts as a price: such a batch sells at 0 and does not fall back to the
// product.
bool hasSalePrice(const Json* batch)
{
    return batch != nullptr && hasValue(*batch, "sale_price");
}

}  // namespace

double basePrice(const Json& product, const Json* batch)
{
    return hasSalePrice(batch) ? num(field(*batch, "sale_price")) : effectivePrice(product);
}

Json baseUnitChoice(const Json& product, const Json* batch, const QString& pieceText)
{
    std::string name = textOf(field(product, "base_unit_name"));
    Json choice = Json::object();
    choice["name"] = name.empty() ? pieceText.toStdString() : std::move(name);
    // unitPrice gives this same amount back for the choice: the batch's price times factor 1, or
    // without a batch price this sale_price.
    choice["sale_price"] = basePrice(product, batch);
    choice["factor"] = 1.0;
    return choice;
}

double unitPrice(const Json& product, const Json& unit, const Json* batch)
{
    // The batch outranks the unit's own price: batch price 2.5 and factor 12 give 30, even when
    // the unit's sale price is 28.
    if (hasSalePrice(batch))
        return num(field(*batch, "sale_price")) * num(field(unit, "factor"));
    if (hasValue(unit, "sale_price"))
        return num(field(unit, "sale_price"));
    if (hasValue(unit, "price"))
        return num(field(unit, "price"));
    return effectivePrice(product);
}

std::optional<ScanMatch> findScannedProduct(const ProductList& products, const QString& scanned,
                                            const std::vector<std::size_t>* candidates)
{
    const std::string code = scanned.trimmed().toLower().toStdString();
    // Without this stop, an empty code would equal an empty or null barcode and name the first
    // such product.
    if (code.empty())
        return std::nullopt;
    const std::size_t count = candidates != nullptr ? candidates->size() : products.size();
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = candidates != nullptr ? (*candidates)[n] : n;
        // Candidates come in ascending order, so once one lies past the end of the list, the rest
        // do too.
        if (i >= products.size())
            break;
        const Json& product = products[i];
        if (!product.is_object())
            continue;
        const ScanFields fields = scanFields(product);
        // Tested before the units, so a code shared by a product and one of its units sells the
        // base unit.
        if (textEquals(fields.barcode, code) || textEquals(fields.code, code))
            return ScanMatch{i, std::nullopt};
        if (!anyUnitBarcodeEquals(fields.units, code))
            continue;
        for (const Json& unit : canonicalUnits(product)) {
            if (textEquals(&field(unit, "barcode"), code))
                return ScanMatch{i, unit};
            // Holds the barcodes of merged units too, so scanning a duplicate's barcode returns
            // the first unit of its key.
            const Json& barcodes = field(unit, "_barcodes");
            if (std::any_of(barcodes.begin(), barcodes.end(), [&](const Json& b) { return textEquals(&b, code); }))
                return ScanMatch{i, unit};
        }
    }
    return std::nullopt;
}

}  // namespace pemu::sales
