/*
 * Converts a product's JSON record into the texts the editor shows, and those texts back into the
 * record it closes with. Both directions are plain functions that share no state. On the way in,
 * the default unit's barcode and sale price go into the main fields and other units become cards.
 * On the way out, only cards reach "extra_units", while the main barcode and price leave as
 * top-level values. Card factors and prices are parsed into numbers; the main cost and price stay
 * trimmed text.
 */
#include "features/catalog/widgets/ProductEditorValues.h"

#include "core/util/NumberText.h"
#include "features/catalog/CatalogValues.h"

namespace pemu {

namespace {

// Only a JSON boolean counts: a missing value, the number 1 or the text "true" all give false. The
// type test comes before get<bool>(), which would throw on another type.
bool isTrue(const Json* value) { return value != nullptr && value->is_boolean() && value->get<bool>(); }

// The stored value's text form; `fallback` when it is missing or null.
QString textOr(const Json* value, const QString& fallback)
{
    return value != nullptr && !value->is_null() ? QString::fromStdString(valueText(*value)) : fallback;
}

// A blank field gives an empty JSON string, not null.
Json trimmedText(const QString& text) { return text.trimmed().toStdString(); }

// A default-built Json is null, so the key is still written when no id is chosen.
Json idOrNull(const std::optional<long long>& id) { return id ? Json(*id) : Json(); }

}  // namespace

QString pieceWord(PemuLanguage language) { return t(language, "قطعة", "Piece", "دانە"); }

ProductEditorValues productEditorValues(const std::optional<CatalogProduct>& product, PemuLanguage language)
{
    // A missing product, or one that is not an object, becomes an empty object, so a new product
    // takes the same path and gets its fallbacks.
    const Json record = product && product->is_object() ? *product : Json::object();
    const Json* units = memberOf(record, "units");
    const Json* defaultUnit = nullptr;
    if (units != nullptr && units->is_array()) {
        for (const Json& unit : *units) {
            if (unit.is_object() && isTrue(memberOf(unit, "is_default"))) {
                // Points into `record`, which is const and outlives each use of the pointer below.
                defaultUnit = &unit;
                break;
            }
        }
    }

    ProductEditorValues values;
    values.name = textOr(memberOf(record, "name"), QString());
    values.code = textOr(memberOf(record, "code"), QString());
    const Json* unitBarcode = defaultUnit ? memberOf(*defaultUnit, "barcode") : nullptr;
    // The unit's barcode wins whenever it is not null; the product's own is read only when the
    // unit or its value is missing.
    values.barcode = unitBarcode != nullptr && !unitBarcode->is_null() ? textOr(unitBarcode, QString())
                                                                        : textOr(memberOf(record, "barcode"), QString());
    values.baseUnit = textOr(memberOf(record, "base_unit_name"), pieceWord(language));
    values.cost = textOr(memberOf(record, "cost_price"), QStringLiteral("0"));
    const Json* unitPrice = defaultUnit ? memberOf(*defaultUnit, "sale_price") : nullptr;
    values.price = unitPrice != nullptr && !unitPrice->is_null() ? textOr(unitPrice, QString())
                                                                  : textOr(memberOf(record, "sale_price"), QStringLiteral("0"));
    values.categoryId = wholeId(memberOf(record, "category_id"));
    values.supplierId = wholeId(memberOf(record, "supplier_id"));

    if (units != nullptr && units->is_array()) {
        for (const Json& unit : *units) {
            if (!unit.is_object() || isTrue(memberOf(unit, "is_default")))
                continue;
            EditorUnitTexts card;
            card.id = textOr(memberOf(unit, "id"), QString());
            card.name = textOr(memberOf(unit, "name"), QString());
            card.factor = textOr(memberOf(unit, "factor"), QStringLiteral("1"));
            card.salePrice = textOr(memberOf(unit, "sale_price"), QStringLiteral("0"));
            card.barcode = textOr(memberOf(unit, "barcode"), QString());
            values.units.push_back(card);
        }
    }
    return values;
}

ProductEditorResult productEditorResult(const ProductEditorValues& values)
{
    Json extraUnits = Json::array();
    for (const EditorUnitTexts& card : values.units) {
        const QString name = card.name.trimmed();
        // A card without a name is dropped, whatever its other fields hold.
        if (name.isEmpty())
            continue;
        Json unit = Json::object();
        const QString id = card.id.trimmed();
        if (!id.isEmpty()) {
            bool whole = false;
            const long long number = id.toLongLong(&whole);
            // An id that is no whole number, or overflows, is written as null: "7" gives 7, "7x"
            // gives null. An empty id leaves the key out altogether.
            unit["id"] = whole ? Json(number) : Json();
        }
        unit["name"] = name.toStdString();
        // Text that cannot be parsed falls back to a factor of 1 and, below, a price of 0.
        unit["factor"] = parseNumberText(card.factor.trimmed().toStdString()).value_or(1.0);
        unit["sale_price"] = parseNumberText(card.salePrice.trimmed().toStdString()).value_or(0.0);
        unit["barcode"] = trimmedText(card.barcode);
        extraUnits.push_back(std::move(unit));
    }

    ProductEditorResult result = Json::object();
    result["name"] = trimmedText(values.name);
    result["code"] = trimmedText(values.code);
    result["barcode"] = trimmedText(values.barcode);
    result["base_unit_name"] = trimmedText(values.baseUnit);
    result["cost_price"] = trimmedText(values.cost);
    result["sale_price"] = trimmedText(values.price);
    result["category_id"] = idOrNull(values.categoryId);
    result["supplier_id"] = idOrNull(values.supplierId);
    result["extra_units"] = std::move(extraUnits);
    return result;
}

}  // namespace pemu
