#pragma once

#include "features/catalog/CatalogSnapshot.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pemu::sales {

// The products pane shows at most this many products, however many match.
inline constexpr std::size_t kVisibleProductLimit = 150;

// The lower-cased search keys of a product list, made once per list (off the UI thread for a
// large catalog): a keystroke or a scan then costs one substring search per product instead of
// reading and lower-casing every product again. A product's key is "<name> <code> <barcode>"
// followed by each unit's barcode on its own; inactive products are never listed.
class SalesProductSearch {
public:
    SalesProductSearch() = default;
    explicit SalesProductSearch(const ProductList& products);

    std::size_t size() const { return m_entries.size(); }

    // Positions of the first `limit` listed products whose key holds the search text (trimmed
    // and lower-cased), in list order; every listed product when the text is blank.
    std::vector<std::size_t> visible(const QString& searchText, std::size_t limit = kVisibleProductLimit) const;

    // Positions of every product, listed or not, whose key holds the text (trimmed and
    // lower-cased), in list order: the only products a scan of that text can match. None when
    // the text cannot be looked up this way (then every product must be tried).
    std::optional<std::vector<std::size_t>> holding(const QString& text) const;

private:
    struct Entry {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        bool listed = false;
    };
    std::vector<Entry> m_entries;
    std::string m_text;  // the keys one after the other
};

// The same answer without an index, for a list whose index is not ready yet.
std::vector<std::size_t> visibleProducts(const ProductList& products, const QString& searchText,
                                         std::size_t limit = kVisibleProductLimit);

}  // namespace pemu::sales
