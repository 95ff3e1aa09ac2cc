#pragma once

#include "features/catalog/CatalogSnapshot.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the inventory lists and counts need of every product, worked out once per snapshot (off
// the UI thread at 50,000 products) so that a keystroke or a sort touches no JSON.
namespace pemu::inventory {

// The view's choices: stock filter, category and supplier ids in text form ("all" for any),
// search text as typed, sort key and direction.
struct InventoryFilters {
    QString stock = QStringLiteral("all");  // all, low, zero, expiring, expired, stagnant
    QString category = QStringLiteral("all");
    QString supplier = QStringLiteral("all");
    QString search;
    QString sortKey = QStringLiteral("name");  // name, code, stock, expiry, last_sale
    bool ascending = true;
};

class InventoryIndex {
public:
    enum Flag : std::uint8_t {
        low = 1,
        out = 2,
        expiring = 4,
        expired = 8,
        stagnant = 16,
    };

    struct Row {
        std::string name;       // lower case, for sorting
        std::string code;       // lower case
        std::string expiry;     // nearest expiry text
        std::string lastSold;   // "last_sold_at" as stored, empty when absent
        std::string category;   // "category_id" in text form, empty when absent
        std::string supplier;
        double quantity = 0;
        std::uint8_t flags = 0;
    };

    InventoryIndex() = default;
    // Blocking; run it on a worker for a large catalog.
    static std::shared_ptr<const InventoryIndex> build(std::shared_ptr<const ProductList> products, QDate today);

    const ProductList& products() const { return *m_products; }
    const Row& row(std::size_t i) const { return m_blocks[i / kBlockRows].rows[i % kBlockRows]; }
    QDate today() const { return m_today; }
    std::size_t size() const { return m_size; }

    int lowCount() const { return m_low; }
    int zeroCount() const { return m_zero; }
    int expiryCount() const { return m_expiring; }

    // Every row in the order of the sort key and direction; ties keep the catalog's order.
    std::vector<int> sorted(const QString& sortKey, bool ascending) const;
    // The rows of `order` (a sorted() result) that pass the filters and the search, in order.
    std::vector<int> filtered(const std::vector<int>& order, const InventoryFilters& filters) const;

    // The row's search text (tests).
    std::string_view searchText(int row) const;

private:
    std::shared_ptr<const ProductList> m_products = std::make_shared<const ProductList>();
    // The rows in blocks, each made on its own worker with its rows' search texts one after
    // another, so a search scans a few long stretches of memory. Row i of a block has its
    // lower-case name, code, barcode, batch numbers and unit barcodes in the block's text from
    // starts[i] up to starts[i + 1].
    static constexpr std::size_t kBlockRows = 2048;
    struct Block {
        std::vector<Row> rows;
        std::string text;
        std::vector<std::size_t> starts;
    };
    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
    QDate m_today;
    int m_low = 0;
    int m_zero = 0;
    int m_expiring = 0;
};

// The visible products: filters, search and sort of `filters` in one call (tests, the report's
// reference); the screen keeps the sorted order between keystrokes instead.
std::vector<int> visibleRows(const InventoryIndex& index, const InventoryFilters& filters);

}  // namespace pemu::inventory
