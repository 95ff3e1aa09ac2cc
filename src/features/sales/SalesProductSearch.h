#pragma once

#include "features/catalog/CatalogSnapshot.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pemu::sales {

// The products pane shows at most this many products, however many match.
inline constexpr std::size_t kVisibleProductLimit = 150;

// The lower-cased search keys of a product list, made once per list (off the UI thread for a
// large catalog): a keystroke then costs one substring search per product instead of reading and
// lower-casing every product again, and a scan one look-up of the code. A product's key is
// "<name> <code> <barcode>" followed by each unit's barcode on its own; inactive products are
// never listed.
class SalesProductSearch {
public:
    SalesProductSearch() = default;
    explicit SalesProductSearch(const ProductList& products);

    std::size_t size() const { return m_entries.size(); }

    // Positions of the first `limit` listed products whose key holds the search text (trimmed
    // and lower-cased), in list order; every listed product when the text is blank.
    std::vector<std::size_t> visible(const QString& searchText, std::size_t limit = kVisibleProductLimit) const;

    // Positions of every product, listed or not, whose barcode, code or some unit's barcode
    // (lower-cased) may equal the text (trimmed and lower-cased), in list order: the only
    // products a scan of that text can match. A few more may come (the look-up goes by a hash of
    // the code), never fewer. None for a blank text.
    std::optional<std::vector<std::size_t>> codeCandidates(const QString& text) const;

private:
    struct Entry {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        bool listed = false;
    };
    std::vector<Entry> m_entries;
    std::string m_text;  // the keys one after the other
    // (hash of a lower-cased barcode or code, product position), sorted: the scanner's index.
    std::vector<std::pair<std::size_t, std::uint32_t>> m_codes;
};

// The same answer without an index, for a list whose index is not ready yet.
std::vector<std::size_t> visibleProducts(const ProductList& products, const QString& searchText,
                                         std::size_t limit = kVisibleProductLimit);

}  // namespace pemu::sales
