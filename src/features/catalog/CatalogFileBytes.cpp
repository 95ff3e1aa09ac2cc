/*
 * Splices the products into the document's bytes while walking its members in order: the text
 * before them gathers in one piece, the products follow in pieces written in parallel, and a last
 * piece takes the closing bracket and the remaining members.
 */
#include "features/catalog/CatalogFileBytes.h"

#include "core/util/FastJson.h"

#include "core/util/FastJsonWork.h"
#include "core/platform/cpus/UsableCpus.h"

#include <algorithm>
#include <vector>

namespace pemu {

namespace {

// Products per piece written on one thread.
constexpr std::size_t kPieceProducts = 2048;

// The list's pieces, each written on its own thread; joined, they are the list's bytes without
// its brackets.
std::vector<QByteArray> productPieces(const ProductList& products)
{
    const std::size_t count = products.size();
    // With two CPUs usable, 5000 products give 5000 / 2048 = 2 pieces, cut at 2500; under 4096, or
    // with none, there is one.
    const std::size_t pieces = std::max<std::size_t>(1, std::min<std::size_t>(count / kPieceProducts,
                                                                              usableCpuCount()));
    std::vector<QByteArray> written(pieces);
    fastjson::runParts(unsigned(pieces), [&](unsigned n) {
        QByteArray& out = written[n];
        for (std::size_t i = count * n / pieces; i < count * (n + 1) / pieces; ++i) {
            // Only the list's first product lacks a comma, so later pieces begin with one.
            if (i > 0)
                out.append(',');
            appendJsonFast(out, products[i]);
        }
    });
    return written;
}

}  // namespace

std::vector<QByteArray> encodeCatalogDocument(const Json& document, const ProductList& products)
{
    if (!document.is_object())
        return {encodeJsonFast(document)};
    std::vector<QByteArray> pieces(1);
    pieces.back().append('{');
    bool first = true;
    for (const auto& [key, value] : document.get_ref<const Json::object_t&>()) {
        // Taken anew for each member, since adding the product pieces can move the vector's
        // elements and leave an older reference dangling.
        QByteArray& out = pieces.back();
        if (!first)
            out.append(',');
        first = false;
        appendJsonFast(out, Json(key));
        out.append(':');
        if (key == "data") {
            out.append('[');
            for (QByteArray& piece : productPieces(products))
                pieces.push_back(std::move(piece));
            pieces.emplace_back(1, ']');
        } else {
            appendJsonFast(out, value);
        }
    }
    pieces.back().append('}');
    return pieces;
}

}  // namespace pemu
