#pragma once

#include "core/util/Json.h"
#include "core/util/UtcTime.h"
#include "features/catalog/CatalogSnapshot.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pemu {

// The catalog screen's filter choices; "all" means no filter.
struct CatalogFilters {
    std::string category = "all";  // "all" or a category id in text form
    std::string supplier = "all";  // "all" or a supplier id in text form
    std::string status = "all";    // "all", "active" or "inactive"
    std::string quick = "all";     // one of kQuickFilterKeys

    // At least one filter is not "all".
    bool any() const;
};

// The quick-filter chips, in the order they are shown.
inline constexpr std::array<const char*, 7> kQuickFilterKeys{"all",        "near_expiry", "expired",   "low_stock",
                                                             "has_batches", "zero_price", "zero_stock"};

// The reference points of the expiry rules, in microseconds since the epoch: local midnight of
// the present local date, and that plus 30 days of 86,400 seconds.
struct ExpiryWindow {
    std::int64_t today = 0;
    std::int64_t nearLimit = 0;

    static ExpiryWindow at(UtcTime now);
};

// What the filters read of each product, worked out once per product list: a keystroke then
// costs one pass of plain comparisons and substring searches over 50,000 products instead of
// reading every product's JSON again. It refers to nothing in the list it was built from.
class CatalogSearchIndex {
public:
    CatalogSearchIndex() = default;
    // `products` is a list of product records; other elements never pass.
    explicit CatalogSearchIndex(const Json& products);
    explicit CatalogSearchIndex(const ProductList& products);

    std::size_t size() const { return m_entries.size(); }

    // The positions of the products that pass the status, category, supplier, quick and search
    // filters, in list order. The search text is trimmed and lower-cased here.
    std::vector<int> visible(const CatalogFilters& filters, const QString& searchText, const ExpiryWindow& window) const;
    // The same, looking only at `candidates` (positions in list order): the answer for any set
    // of products known to hold every visible one.
    std::vector<int> visibleAmong(const std::vector<int>& candidates, const CatalogFilters& filters,
                                  const QString& searchText, const ExpiryWindow& window) const;

    // The search text as it is looked for: trimmed, lower-cased UTF-8 without NULs.
    static std::string searchKey(const QString& searchText);

private:
    struct Entry {
        std::uint32_t textBegin = 0;  // lower-cased search texts in m_text, joined by NULs
        std::uint32_t textEnd = 0;
        std::uint32_t expiryBegin = 0;  // expiry times of stocked batches in m_expiries
        std::uint32_t expiryEnd = 0;
        std::int32_t category = -1;  // in m_idTexts; -1 without one
        std::int32_t supplier = -1;
        double stock = 0;
        double minimum = 10;
        bool valid = false;  // a record
        bool inactive = false;
        bool hasBatches = false;
        bool zeroPrice = false;
    };

    struct Part;
    class ExpiryDates;
    // Products per stretch when a large list is indexed on several threads.
    static constexpr std::size_t kStretch = 2048;

    template <typename List>
    void build(const List& products);
    template <typename List>
    static Part indexPart(const List& products, std::size_t begin, std::size_t end, ExpiryDates& dates);
    bool passesQuick(const Entry& entry, const std::string& quick, const ExpiryWindow& window) const;
    template <typename Positions>
    std::vector<int> select(const Positions& positions, bool scanAhead, const CatalogFilters& filters,
                            const QString& searchText, const ExpiryWindow& window) const;
    std::int32_t idNumber(const std::string& text) const;

    using ByteCounts = std::array<std::uint32_t, 256>;
    std::vector<Entry> m_entries;
    std::string m_text;
    ByteCounts m_byteCounts{};  // how often each byte occurs in m_text
    std::vector<std::int64_t> m_expiries;
    std::vector<std::string> m_idTexts;
};

// The visible products of a list without keeping an index.
std::vector<int> visibleProducts(const Json& products, const CatalogFilters& filters, const QString& searchText,
                                 const ExpiryWindow& window);

// A batch that still holds stock (quantity above 0) and whose expiry date reads as a date or
// date-time before `today`. A batch without a readable date is never expired.
bool hasExpiredBatch(const Json& product, std::int64_t today);

}  // namespace pemu
