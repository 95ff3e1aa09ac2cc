#pragma once

#include "features/catalog/CatalogSnapshot.h"

#include <QByteArray>

#include <vector>

namespace pemu {

// The bytes of a catalog file, in pieces to be written one after the other: `document` as
// Json::dump() writes it, with the value of its "data" key taken from `products`. The products
// are written on several threads when there are many, straight from the shared list (no JSON
// list is put together for it), and the pieces are never joined: that would be one more copy
// of tens of megabytes.
std::vector<QByteArray> encodeCatalogDocument(const Json& document, const ProductList& products);

}  // namespace pemu
