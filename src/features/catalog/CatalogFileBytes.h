#pragma once

#include "features/catalog/CatalogSnapshot.h"

#include <QByteArray>

namespace pemu {

// The bytes of a catalog file: `document` as Json::dump() writes it, with the value of its
// "data" key taken from `products`. The products are written on several threads when there
// are many, straight from the shared list (no JSON list is put together for it).
QByteArray encodeCatalogDocument(const Json& document, const ProductList& products);

}  // namespace pemu
