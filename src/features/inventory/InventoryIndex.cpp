/*
 * Turns a product list into compact rows and search text once, then answers sorting and filtering
 * from those without reading JSON again. build() fills fixed-size blocks in parallel and adds up
 * the counts afterwards. sorted() returns row numbers in catalog positions, and filtered() takes
 * such a list and keeps the rows that pass, in the same order. Because filtered() accepts a list
 * it has already shortened, a caller can narrow a result step by step. The index is handed out as
 * const and is not changed after build().
 */
#include "features/inventory/InventoryIndex.h"

#include "core/util/LowerText.h"
#include "core/util/NumberText.h"
#include "core/util/ParallelSort.h"
#include "core/util/WorkerPool.h"
#include "features/catalog/CatalogValues.h"
#include "features/inventory/InventoryRules.h"

#include <algorithm>

namespace pemu::inventory {

namespace {

// Between the fields of the haystack: typed text never holds it, so a query cannot match
// across two fields.
constexpr char kFieldBreak = '\x1f';

// About the search text of a product with a name, code and barcode (room made for it at once).
constexpr std::size_t kTextPerRow = 64;

// The break goes before each field, so name "Milk" and code "A1" become break, "milk", break,
// "a1", and the query "milka1" finds nothing. Null or absent fields add neither text nor break.
void appendField(std::string& haystack, const Json* value)
{
    if (value == nullptr || value->is_null())
        return;
    haystack.push_back(kFieldBreak);
    if (value->is_string())
        appendLowerText(haystack, value->get_ref<const std::string&>());
    else
        appendLowerText(haystack, valueText(*value));
}

// Adds one field per list entry, so a product can be found by any of its batch numbers or unit
// barcodes. A missing list, one that is not an array, and entries that are not objects are passed
// over.
void appendListField(std::string& haystack, const Json& product, const char* list, const char* key)
{
    const Json* items = memberOf(product, list);
    if (items == nullptr || !items->is_array())
        return;
    for (const Json& item : *items) {
        if (item.is_object())
            appendField(haystack, memberOf(item, key));
    }
}

// Gives ids of different JSON types one text form that can be compared with the filter's text.
// Empty means "no id", which filtered() refuses for a specific category or supplier.
std::string idText(const Json* value)
{
    return value == nullptr || value->is_null() ? std::string() : valueText(*value);
}

std::string lowerField(const Json& product, const char* key)
{
    const Json* value = memberOf(product, key);
    if (value == nullptr || value->is_null())
        return {};
    return lowerText(value->is_string() ? value->get_ref<const std::string&>() : valueText(*value));
}

// Appends to the block's shared text without clearing it; build() notes where each product begins.
void appendSearchText(std::string& text, const Json& product)
{
    appendField(text, memberOf(product, "name"));
    appendField(text, memberOf(product, "code"));
    appendField(text, memberOf(product, "barcode"));
    appendListField(text, product, "batches", "batch_no");
    appendListField(text, product, "units", "barcode");
}

// Expects a freshly made row, because flags are only added and never cleared. The flags are
// independent: one product can carry several and then appears under several stock filters.
void fillRow(InventoryIndex::Row& row, const Json& product, QDate today)
{
    row.name = lowerField(product, "name");
    row.code = lowerField(product, "code");
    row.expiry = nearestExpiry(product);
    const Json* lastSold = memberOf(product, "last_sold_at");
    row.lastSold = lastSold == nullptr || lastSold->is_null() ? std::string() : valueText(*lastSold);
    row.category = idText(memberOf(product, "category_id"));
    row.supplier = idText(memberOf(product, "supplier_id"));
    row.quantity = quantity(product);
    if (isLowStock(product))
        row.flags |= InventoryIndex::low;
    if (isOutOfStock(product))
        row.flags |= InventoryIndex::out;
    if (hasExpiry(product, false, today))
        row.flags |= InventoryIndex::expiring;
    if (hasExpiry(product, true, today))
        row.flags |= InventoryIndex::expired;
    if (isStagnant(product, today))
        row.flags |= InventoryIndex::stagnant;
}

// Zero means no stock filter, which is the answer for "all" and equally for a word not listed
// here.
std::uint8_t stockFlag(const QString& filter)
{
    if (filter == QLatin1String("low"))
        return InventoryIndex::low;
    if (filter == QLatin1String("zero"))
        return InventoryIndex::out;
    if (filter == QLatin1String("expiring"))
        return InventoryIndex::expiring;
    if (filter == QLatin1String("expired"))
        return InventoryIndex::expired;
    if (filter == QLatin1String("stagnant"))
        return InventoryIndex::stagnant;
    return 0;
}

}  // namespace

std::shared_ptr<const InventoryIndex> InventoryIndex::build(std::shared_ptr<const ProductList> products, QDate today)
{
    auto index = std::make_shared<InventoryIndex>();
    // A null list leaves the empty default in place, so products() can be dereferenced either way.
    if (products)
        index->m_products = std::move(products);
    index->m_today = today;
    const ProductList& list = *index->m_products;
    index->m_size = list.size();
    // Rounds up: 5,000 products give (5,000 + 2,047) / 2,048 = 3 blocks, the last one holding rows
    // 4,096 to 4,999. The blocks must all exist before the workers start, since resizing later
    // would move them.
    index->m_blocks.resize((list.size() + kBlockRows - 1) / kBlockRows);
    // Spread over the workers, each block written by one: no table of every row is made (or
    // copied) on a single thread.
    WorkerPool::forEachIndex(index->m_blocks.size(), [&](std::size_t b) {
        Block& block = index->m_blocks[b];
        const std::size_t begin = b * kBlockRows;
        const std::size_t end = std::min(list.size(), begin + kBlockRows);
        block.rows.resize(end - begin);
        // One entry more than there are rows, for the closing position pushed after the loop.
        block.starts.reserve(end - begin + 1);
        block.text.reserve((end - begin) * kTextPerRow);
        for (std::size_t i = begin; i < end; ++i) {
            fillRow(block.rows[i - begin], list[i], today);
            // The start is taken before the row's text is appended. A product without search text
            // gets the same start as its successor, an empty stretch.
            block.starts.push_back(block.text.size());
            appendSearchText(block.text, list[i]);
        }
        // The end of the text closes the last row, so searchText() and the search can read
        // starts[i + 1] for it without a special case.
        block.starts.push_back(block.text.size());
    });
    // Added up after the parallel pass so that the workers share no counters.
    for (const Block& block : index->m_blocks) {
        for (const Row& made : block.rows) {
            index->m_low += (made.flags & low) ? 1 : 0;
            index->m_zero += (made.flags & out) ? 1 : 0;
            index->m_expiring += (made.flags & expiring) ? 1 : 0;
        }
    }
    return index;
}

// Starts from catalog order and sorts row numbers rather than rows, so the rows stay where row()
// expects them. An unknown key sorts by name.
std::vector<int> InventoryIndex::sorted(const QString& sortKey, bool ascending) const
{
    std::vector<int> order(m_size);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);

    // Descending swaps the two arguments instead of reversing the result. With a stable sort,
    // equal rows then keep the catalog's order in both directions; a reversal would turn them
    // round.
    auto sortBy = [&](auto less) {
        if (ascending)
            parallelStableSort(order, [&](int a, int b) { return less(row(std::size_t(a)), row(std::size_t(b))); });
        else
            parallelStableSort(order, [&](int a, int b) { return less(row(std::size_t(b)), row(std::size_t(a))); });
    };
    // Texts compare by character codes: UTF-8 bytes order as the code points they encode.
    if (sortKey == QLatin1String("stock"))
        sortBy([](const Row& a, const Row& b) { return a.quantity < b.quantity; });
    else if (sortKey == QLatin1String("expiry"))
        sortBy([](const Row& a, const Row& b) { return a.expiry < b.expiry; });
    else if (sortKey == QLatin1String("last_sale"))
        sortBy([](const Row& a, const Row& b) { return a.lastSold < b.lastSold; });
    else if (sortKey == QLatin1String("code"))
        sortBy([](const Row& a, const Row& b) { return a.code < b.code; });
    else
        sortBy([](const Row& a, const Row& b) { return a.name < b.name; });
    return order;
}

// Tests the search, stock flag, category and supplier in turn, and a row must pass all four.
// `order` may be a shortened list, but its numbers must belong to this index.
std::vector<int> InventoryIndex::filtered(const std::vector<int>& order, const InventoryFilters& filters) const
{
    // Lowered with the same helper family as the stored text, so that upper and lower case match.
    // Spaces around the query are dropped, those inside it count.
    const std::string query = lowerText(filters.search.trimmed().toStdString());
    const std::uint8_t flag = stockFlag(filters.stock);
    const bool anyCategory = filters.category == QLatin1String("all");
    const bool anySupplier = filters.supplier == QLatin1String("all");
    const std::string category = filters.category.toStdString();
    const std::string supplier = filters.supplier.toStdString();

    // The rows whose search text holds the query, found in one pass over all of it; a short
    // list (a search narrowed by one more letter) looks at its own rows instead.
    const bool scanAll = !query.empty() && order.size() >= m_size / 8;
    // Filled only when the whole text is scanned. At 50,000 products that is for lists of 6,250
    // rows or more; shorter ones search row by row in the loop below.
    std::vector<bool> matches;
    if (scanAll) {
        matches.assign(m_size, false);
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            const Block& block = m_blocks[b];
            // Rows lie end to end here, so a hit must be traced back to its row. With starts 0,
            // 10, 25 a hit at 12 makes upper_bound point to 25, entry 2, and the row is 2 - 1 = 1.
            std::size_t at = block.text.find(query);
            while (at != std::string::npos) {
                // The row that holds the match: the last one starting at or before it.
                const auto next = std::upper_bound(block.starts.begin(), block.starts.end(), at);
                const std::size_t rowEnd = *next;  // the last start is the end of the text, after any match
                // With a row ending at 10, a four-byte query found at 8 would end at 12 and is no
                // match for either row. The search then resumes one byte further on, so a real
                // match starting soon after is not missed.
                if (at + query.size() <= rowEnd) {
                    // The block's offset is added because matches is numbered by catalog row, not
                    // by position in the block or in `order`.
                    matches[b * kBlockRows + std::size_t(next - block.starts.begin()) - 1] = true;
                    at = block.text.find(query, rowEnd);  // one match is enough for a row
                } else {
                    at = block.text.find(query, at + 1);  // it ran into the next row's text
                }
            }
        }
    }

    std::vector<int> visible;
    visible.reserve(order.size());
    for (const int i : order) {
        const Row& candidate = row(std::size_t(i));
        if (!query.empty() && !(scanAll ? matches[std::size_t(i)] : searchText(i).find(query) != std::string_view::npos))
            continue;
        if (flag != 0 && !(candidate.flags & flag))
            continue;
        // A product without a category passes only while the filter is "all".
        if (!anyCategory && (candidate.category.empty() || candidate.category != category))
            continue;
        if (!anySupplier && (candidate.supplier.empty() || candidate.supplier != supplier))
            continue;
        visible.push_back(i);
    }
    return visible;
}

// The view points into the block's text and is valid only as long as the index lives. A row beyond
// the last makes at() throw std::out_of_range.
std::string_view InventoryIndex::searchText(int row) const
{
    const Block& block = m_blocks.at(std::size_t(row) / kBlockRows);
    const std::size_t i = std::size_t(row) % kBlockRows;
    const std::size_t from = block.starts.at(i);
    return std::string_view(block.text).substr(from, block.starts.at(i + 1) - from);
}

// Sorts the whole catalog on each call, so the cost does not shrink with a narrow filter.
std::vector<int> visibleRows(const InventoryIndex& index, const InventoryFilters& filters)
{
    return index.filtered(index.sorted(filters.sortKey, filters.ascending), filters);
}

}  // namespace pemu::inventory
