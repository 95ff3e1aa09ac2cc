/*
 * Builds, edits, checks and prices the lines of a purchase, which are plain JSON maps.
 * catalogLine, manualLine and lineFromServer create lines from the catalog, from typed text and
 * from a saved purchase; lineEditTexts and editedLine carry one through an edit and back. These
 * functions store quantities and costs as text, so what the user typed survives, and the text
 * becomes a number when lineNet or a check needs it. Across them "paid_quantity" is set equal to
 * "quantity", with bonus units kept apart. The remaining functions search the catalog and prepare
 * its records for display.
 */
#include "features/purchases/PurchaseLine.h"

#include "core/util/NumberText.h"
#include "features/catalog/CatalogValues.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace pemu::purchases {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// `lower` must already be in lower case, because folding is applied to `text` alone. It covers the
// letters A to Z and does not depend on the locale.
bool sameLetters(std::string_view text, const char* lower)
{
    if (text.size() != std::strlen(lower))
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i])
            return false;
    }
    return true;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// The first unit that is a map and marked default, else the first map; none without units.
const Json* chosenUnit(const Json& product)
{
    const Json* units = memberOf(product, "units");
    if (units == nullptr || !units->is_array())
        return nullptr;
    const Json* first = nullptr;
    for (const Json& unit : *units) {
        if (!unit.is_object())
            continue;
        if (first == nullptr)
            first = &unit;
        // Only a JSON boolean counts as the default mark; a 1 or the text "true" does not.
        const Json* isDefault = memberOf(unit, "is_default");
        if (isDefault != nullptr && isDefault->is_boolean() && isDefault->get<bool>())
            return &unit;
    }
    return first;
}

bool isTrue(const Json* value)
{
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

Json valueOrNull(const Json* value)
{
    return value != nullptr ? *value : Json(nullptr);
}

}  // namespace

double amountOf(const Json& value)
{
    return lenientNumber(value);
}

// Text that is not a number reads as 0, which is why callers that need a real quantity test for
// more than 0.
double amountOf(const QString& text)
{
    return parseNumberText(utf8(text)).value_or(0.0);
}

// Tells a number too large for a double, or a spelled-out infinity or NaN, from text that is no
// number at all. "1e400" and " -INF " give true; "12", "abc" and "" give false.
bool isNonFiniteNumberText(std::string_view text)
{
    text = trimmed(text);
    // One sign is removed up front because std::from_chars does not accept a leading plus.
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    if (sameLetters(text, "inf") || sameLetters(text, "infinity") || sameLetters(text, "nan"))
        return true;
    // A second sign means the text is not a number. Without this test from_chars would take the
    // minus that is left of "+-1e400" and the text would count as an overflow.
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return false;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // An exponent beyond a double's range: from_chars reads the whole text and reports the
    // range; readDecimal tells an overflow from an underflow (which is 0, a fine amount).
    return result.ptr == text.data() + text.size() && result.ec == std::errc::result_out_of_range
        && !readDecimal(text).has_value();
}

bool isNonFiniteNumberText(const QString& text)
{
    return isNonFiniteNumberText(std::string_view(utf8(text)));
}

QString moneyText(double amount, const QString& currency)
{
    return fromUtf8(fixedText(amount, 2)) + QLatin1Char(' ') + currency;
}

// Absent and null are treated alike, so callers can pass the result of memberOf straight in.
QString textOf(const Json* value, const QString& whenAbsent)
{
    if (value == nullptr || value->is_null())
        return whenAbsent;
    return fromUtf8(valueText(*value));
}

// Makes the line for a catalog record from the quick entry. A quantity that is not above 0, such
// as "", "0" or "abc", becomes "1", and a typed cost goes before the catalog's.
Json catalogLine(const Json& record, const QString& entryQuantity, const QString& entryCost)
{
    const QString quantity = amountOf(entryQuantity) > 0 ? entryQuantity.trimmed() : QStringLiteral("1");
    const QString typedCost = entryCost.trimmed();
    const Json* type = memberOf(record, "type");
    const bool variant = type != nullptr && type->is_string() && type->get_ref<const std::string&>() == "variant";

    Json line = Json::object();
    // A variant is bought as it is, without a choice of unit: its cost is taken unscaled, its SKU
    // fills the unit text, and no batch, expiry or tracking members are set.
    if (variant) {
        const QString cost = typedCost.isEmpty() ? textOf(memberOf(record, "cost_price"), QStringLiteral("0")) : typedCost;
        line["type"] = "variant";
        line["variant_id"] = valueOrNull(memberOf(record, "variant_id"));
        line["quantity"] = utf8(quantity);
        line["paid_quantity"] = utf8(quantity);
        line["bonus_quantity"] = "0";
        line["cost"] = utf8(cost);
        line["sale_price"] = utf8(textOf(memberOf(record, "sale_price")));
        line["line_discount_type"] = "none";
        line["line_discount_value"] = "0";
        if (const Json* name = memberOf(record, "name"))
            line["name"] = *name;
        line["unit"] = utf8(textOf(memberOf(record, "sku")));
        return line;
    }

    const Json* unit = chosenUnit(record);
    QString cost = typedCost;
    if (cost.isEmpty()) {
        // The catalog cost is scaled to the chosen unit by its factor: a cost_price of 250 and a
        // factor of 12 give "3000". With no unit or no factor the multiplier is 1. A typed cost
        // skips this and is taken as the cost of the chosen unit.
        const Json* factor = unit != nullptr ? memberOf(*unit, "factor") : nullptr;
        const double perUnit = factor != nullptr ? amountOf(*factor) : 1.0;
        cost = fromUtf8(shortestRealText(amountOf(valueOrNull(memberOf(record, "cost_price"))) * perUnit));
    }
    QString unitName = unit != nullptr ? textOf(memberOf(*unit, "name")) : QString();
    // A unit without a name falls back to the product's base unit name, as does a product without
    // units.
    if (unitName.isEmpty())
        unitName = textOf(memberOf(record, "base_unit_name"));
    line["type"] = "product";
    line["product_id"] = valueOrNull(memberOf(record, "id"));
    line["product_unit_id"] = unit != nullptr ? valueOrNull(memberOf(*unit, "id")) : Json(nullptr);
    line["quantity"] = utf8(quantity);
    line["paid_quantity"] = utf8(quantity);
    line["bonus_quantity"] = "0";
    line["cost"] = utf8(cost);
    line["sale_price"] = utf8(unit != nullptr ? textOf(memberOf(*unit, "sale_price")) : QString());
    line["batch_no"] = "";
    line["expiry_date"] = "";
    line["line_discount_type"] = "none";
    line["line_discount_value"] = "0";
    line["name"] = utf8(recordName(record));
    line["unit"] = utf8(unitName);
    line["track_batches"] = isTrue(memberOf(record, "track_batches"));
    line["track_expiry"] = isTrue(memberOf(record, "track_expiry"));
    return line;
}

std::optional<Json> manualLine(const QString& name, const QString& quantity, const QString& cost)
{
    const QString itemName = name.trimmed();
    // Written as a negated comparison so that a NaN would be refused along with zero, negative and
    // unreadable quantities.
    if (itemName.isEmpty() || !(amountOf(quantity) > 0))
        return std::nullopt;
    Json line = Json::object();
    line["type"] = "manual";
    line["description"] = utf8(itemName);
    line["name"] = utf8(itemName);
    line["quantity"] = utf8(quantity);
    line["paid_quantity"] = utf8(quantity);
    line["bonus_quantity"] = "0";
    line["cost"] = utf8(cost);
    line["line_discount_type"] = "none";
    line["line_discount_value"] = "0";
    return line;
}

// Starts from a copy, so ids, name and other members of the saved line remain, and then brings the
// amounts into the text form the editing code uses.
Json lineFromServer(const Json& item)
{
    Json line = item;
    const Json* paid = memberOf(item, "paid_quantity");
    const Json* quantity = memberOf(item, "quantity");
    // The paid quantity is preferred so that bonus units are not charged when lineNet multiplies
    // by the cost. A record with quantity 12, paid 10 and bonus 2 becomes quantity "10" and bonus
    // "2".
    const QString count = paid != nullptr && !paid->is_null() ? textOf(paid) : textOf(quantity, QStringLiteral("1"));
    line["quantity"] = utf8(count);
    line["paid_quantity"] = utf8(count);
    line["bonus_quantity"] = utf8(textOf(memberOf(item, "bonus_quantity"), QStringLiteral("0")));
    line["cost"] = utf8(textOf(memberOf(item, "cost"), QStringLiteral("0")));
    line["sale_price"] = utf8(textOf(memberOf(item, "sale_price")));
    line["line_discount_value"] = utf8(textOf(memberOf(item, "line_discount_value"), QStringLiteral("0")));
    const Json* discountType = memberOf(item, "line_discount_type");
    line["line_discount_type"] = discountType != nullptr && !discountType->is_null() ? *discountType : Json("none");
    line["track_batches"] = false;
    line["track_expiry"] = false;
    return line;
}

// Gives quantity times cost less the line discount. For 10 at 250, a percent discount of 10 takes
// off 250 and leaves 2250; a fixed discount of 300 comes off the whole line once, not per unit,
// and leaves 2200. An unknown or missing discount type takes off nothing.
double lineNet(const Json& line)
{
    static const Json none;
    auto amount = [&](const char* key) {
        const Json* value = memberOf(line, key);
        return amountOf(value != nullptr ? *value : none);
    };
    const double q = amount("quantity");
    const double c = amount("cost");
    const double v = amount("line_discount_value");
    const Json* type = memberOf(line, "line_discount_type");
    double discount = 0;
    if (type != nullptr && type->is_string()) {
        const std::string& kind = type->get_ref<const std::string&>();
        if (kind == "percent")
            discount = q * c * v / 100;
        else if (kind == "fixed")
            discount = v;
    }
    const double net = q * c - discount;
    // A discount larger than the line stops at 0. A NaN fails the comparison and passes through,
    // so lineAmountsAreFinite can still detect it.
    return net < 0 ? 0.0 : net;
}

bool lineAmountsAreFinite(const Json& line)
{
    for (const char* key : kAmountKeys) {
        const Json* value = memberOf(line, key);
        if (value != nullptr && value->is_string() && isNonFiniteNumberText(std::string_view(value->get_ref<const std::string&>())))
            return false;
    }
    // Amounts that are finite one by one can still overflow together: 1e200 times 1e200 is
    // infinite. That is why the result is tested as well as the texts.
    return std::isfinite(lineNet(line));
}

// Returns pointers into `products`, in its order, so the list must outlive the result and stay
// unchanged meanwhile. A search of fewer than two characters after trimming finds nothing.
std::vector<const Json*> productMatches(const ProductList& products, const QString& search, std::size_t limit)
{
    std::vector<const Json*> matches;
    const QString query = search.trimmed().toLower();
    if (query.size() < 2)
        return matches;
    static constexpr const char* keys[] = {"name", "sku", "barcode", "code", "local_code"};
    QString joined;
    for (const Json& record : products) {
        joined.clear();
        for (const char* key : keys) {
            const Json* value = memberOf(record, key);
            if (value == nullptr || value->is_null())
                continue;
            // The space keeps neighbouring values apart: an SKU of "12" beside a barcode of "34"
            // is not found by "1234", while "12 34" does find it.
            if (!joined.isEmpty())
                joined += QLatin1Char(' ');
            joined += textOf(value);
        }
        if (joined.toLower().contains(query)) {
            matches.push_back(&record);
            if (matches.size() >= limit)
                break;
        }
    }
    return matches;
}

QString recordName(const Json& record)
{
    return textOf(memberOf(record, "name"), QStringLiteral("—"));
}

QString recordDetails(const Json& record)
{
    QStringList parts;
    for (const char* key : {"sku", "barcode", "base_unit_name"}) {
        const QString text = textOf(memberOf(record, key));
        // Blank values are left out so that no separator stands without text beside it.
        if (!text.trimmed().isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral(" • "));
}

// Supplies the starting texts of a line edit, with defaults for absent members; editedLine takes
// the same structure back.
LineEditTexts lineEditTexts(const Json& line)
{
    LineEditTexts texts;
    texts.quantity = textOf(memberOf(line, "quantity"), QStringLiteral("1"));
    texts.cost = textOf(memberOf(line, "cost"), QStringLiteral("0"));
    texts.bonusQuantity = textOf(memberOf(line, "bonus_quantity"), QStringLiteral("0"));
    texts.salePrice = textOf(memberOf(line, "sale_price"));
    texts.batchNo = textOf(memberOf(line, "batch_no"));
    texts.expiryDate = textOf(memberOf(line, "expiry_date"));
    texts.discountType = textOf(memberOf(line, "line_discount_type"), QStringLiteral("none"));
    texts.discountValue = textOf(memberOf(line, "line_discount_value"), QStringLiteral("0"));
    return texts;
}

// Returns the changed line, or nothing when the quantity is not above 0 or the cost is negative. A
// cost of 0 is accepted.
std::optional<Json> editedLine(const Json& line, const LineEditTexts& texts)
{
    if (!(amountOf(texts.quantity) > 0) || !(amountOf(texts.cost) >= 0))
        return std::nullopt;
    // Working on a copy keeps members the edit does not cover, such as product ids and tracking
    // flags, and leaves the original line untouched.
    Json copy = line;
    copy["quantity"] = utf8(texts.quantity);
    // The paid quantity has to follow the edited one; otherwise the line would carry two different
    // counts.
    copy["paid_quantity"] = utf8(texts.quantity);
    copy["cost"] = utf8(texts.cost);
    copy["bonus_quantity"] = utf8(texts.bonusQuantity);
    copy["sale_price"] = utf8(texts.salePrice);
    copy["batch_no"] = utf8(texts.batchNo);
    copy["expiry_date"] = utf8(texts.expiryDate);
    copy["line_discount_type"] = utf8(texts.discountType.isEmpty() ? QStringLiteral("none") : texts.discountType);
    copy["line_discount_value"] = utf8(texts.discountValue);
    return copy;
}

}  // namespace pemu::purchases
