#pragma once

#include "core/localization/PemuLanguage.h"
#include "features/catalog/CatalogRecords.h"
#include "features/catalog/ProductChanges.h"

#include <QString>

#include <optional>
#include <vector>

// The product editor's fields as plain values: how they are filled from a product and what the
// editor closes with. The dialog only shows and checks them.
namespace pemu {

// One selling-unit card. The id is never shown; it carries a stored unit's id through the edit.
struct EditorUnitTexts {
    QString id;
    QString name;
    QString factor = QStringLiteral("1");
    QString salePrice = QStringLiteral("0");
    QString barcode;
    bool operator==(const EditorUnitTexts&) const = default;
};

struct ProductEditorValues {
    QString name;
    QString code;
    QString barcode;
    QString baseUnit;
    QString cost;
    QString price;
    std::optional<long long> categoryId;
    std::optional<long long> supplierId;
    std::vector<EditorUnitTexts> units;
};

// The fields as the editor opens for a product (nothing: a new product). The first unit marked
// default supplies the barcode and the sale price and gets no card; every other unit gets one.
ProductEditorValues productEditorValues(const std::optional<CatalogProduct>& product, PemuLanguage language);

// "Piece" in the language: the base unit of a new product.
QString pieceWord(PemuLanguage language);

// The record the editor closes with, from the fields as they stand: main texts trimmed, ids or
// null, and one unit record per card with a name ("id" only for a card of a stored unit).
ProductEditorResult productEditorResult(const ProductEditorValues& values);

}  // namespace pemu
