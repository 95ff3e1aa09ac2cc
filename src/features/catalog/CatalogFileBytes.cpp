#include "features/catalog/CatalogFileBytes.h"

#include "core/util/FastJson.h"

#include "core/util/FastJsonWork.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace pemu {

namespace {

// Products per piece written on one thread.
constexpr std::size_t kPieceProducts = 2048;

// Appends the list to `out`, each piece let go of as soon as it is joined.
void appendProducts(QByteArray& out, const ProductList& products)
{
    const std::size_t count = products.size();
    const std::size_t pieces = std::max<std::size_t>(1, std::min<std::size_t>(count / kPieceProducts,
                                                                              std::max(1u, std::thread::hardware_concurrency())));
    std::vector<QByteArray> written(pieces);
    const auto writePiece = [&](std::size_t n) {
        QByteArray& out = written[n];
        for (std::size_t i = count * n / pieces; i < count * (n + 1) / pieces; ++i) {
            if (i > 0)
                out.append(',');
            appendJsonFast(out, products[i]);
        }
    };
    fastjson::runParts(unsigned(pieces), [&](unsigned n) { writePiece(n); });

    std::size_t total = 2;
    for (const QByteArray& piece : written)
        total += std::size_t(piece.size());
    // Room for the rest of the document too: it is small beside the list.
    out.reserve(out.size() + qsizetype(total) + 4096);
    out.append('[');
    for (QByteArray& piece : written) {
        out.append(piece);
        piece = QByteArray();
    }
    out.append(']');
}

}  // namespace

QByteArray encodeCatalogDocument(const Json& document, const ProductList& products)
{
    if (!document.is_object())
        return encodeJsonFast(document);
    QByteArray out;
    out.append('{');
    bool first = true;
    for (const auto& [key, value] : document.get_ref<const Json::object_t&>()) {
        if (!first)
            out.append(',');
        first = false;
        out.append(encodeJsonFast(Json(key)));
        out.append(':');
        if (key == "data") {
            appendProducts(out, products);
        } else {
            out.append(encodeJsonFast(value));
        }
    }
    out.append('}');
    return out;
}

}  // namespace pemu
