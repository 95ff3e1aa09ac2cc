/*
 * Finds products by typed text or scanned code through lower-cased keys. The constructor writes
 * the keys into one text, notes each product's slice of it and sorts a table of code hashes;
 * visible searches the slices and codeCandidates the table. Results are positions in the list the
 * index was built from, so they fit only that list in that order. visibleProducts makes the same
 * keys on the fly and needs no index.
 */
#include "features/sales/SalesProductSearch.h"

#include "core/util/LowerText.h"
#include "features/sales/SalesProductRules.h"
#include "features/sales/SalesValues.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace pemu::sales {

namespace {

bool listedProduct(const Json& product)
{
    if (!product.is_object())
        return false;
    const Json& active = field(product, "is_active");
    // Just a stored false hides a product; a missing, null or non-boolean is_active leaves it
    // listed.
    return !(active.is_boolean() && !active.get<bool>());
}

void appendLowerField(std::string& out, const Json& value)
{
    if (value.is_string())
        appendLowerText(out, value.get_ref<const std::string&>());
    else
        appendLowerText(out, textOf(value));
}

using CodeSink = std::function<void(std::string_view)>;

// Appends a field and hands the lower-cased text to the sink, when there is one.
void appendCodeField(std::string& out, const Json& value, const CodeSink* codes)
{
    const std::size_t start = out.size();
    appendLowerField(out, value);
    if (codes == nullptr || out.size() == start)
        return;
    // Points into `out`, whose buffer may move at the next append, so the sink must use the view
    // at once and not keep it.
    const std::string_view code = std::string_view(out).substr(start);
    (*codes)(code);
    // A unit's barcode also counts trimmed, as the merged units keep it.
    const std::size_t first = code.find_first_not_of(" \t\r\n\f\v");
    // A barcode " 123 " is handed on twice, as stored and as "123"; one without outer blanks goes
    // once.
    const std::size_t last = code.find_last_not_of(" \t\r\n\f\v");
    if (first != std::string_view::npos && (first > 0 || last + 1 < code.size()))
        (*codes)(code.substr(first, last - first + 1));
}

// "<name> <code> <barcode>", then "\0<unit barcode>" for each unit: NUL is no searchable
// character, so a search never runs from one part into the next. The codes a scan compares
// whole (code, barcode, unit barcodes) go to `codes` as well.
void appendSearchKey(std::string& out, const Json& product, const CodeSink* codes = nullptr)
{
    appendLowerField(out, field(product, "name"));
    out.push_back(' ');
    appendCodeField(out, field(product, "code"), codes);
    out.push_back(' ');
    appendCodeField(out, field(product, "barcode"), codes);
    const Json& units = field(product, "units");
    if (units.is_array()) {
        for (const Json& unit : units) {
            if (!unit.is_object())
                continue;
            out.push_back('\0');
            const std::size_t barcodeStart = out.size();
            // The sink sees the barcode before NULs are replaced below, so the hash is that of the
            // stored text in lower case.
            appendCodeField(out, field(unit, "barcode"), codes);
            // A NUL inside a stored text would join two parts.
            std::replace(out.begin() + std::ptrdiff_t(barcodeStart), out.end(), '\0', '\x01');
        }
    }
}

std::string searchQuery(const QString& searchText)
{
    QString query = searchText.trimmed().toLower();
    // A NUL in the query could otherwise match the separator between two parts of a key.
    query.remove(QChar(u'\0'));
    return query.toStdString();
}

std::size_t codeHash(std::string_view code)
{
    return std::hash<std::string_view>{}(code);
}

bool holds(std::string_view key, std::string_view query)
{
    // memmem works by length; a C string search would stop at the first NUL and miss the unit
    // barcodes.
    return query.size() <= key.size() && ::memmem(key.data(), key.size(), query.data(), query.size()) != nullptr;
}

}  // namespace

SalesProductSearch::SalesProductSearch(const ProductList& products)
{
    m_entries.reserve(products.size());
    m_text.reserve(products.size() * 48);
    m_codes.reserve(products.size() * 2);
    std::uint32_t position = 0;
    // Captures `position` by reference, so the counter must still stand at the current product
    // while its key is appended.
    const CodeSink codes = [&](std::string_view code) { m_codes.emplace_back(codeHash(code), position); };
    for (const Json& product : products) {
        Entry entry;
        entry.listed = listedProduct(product);
        // Offsets rather than pointers, because m_text may move as it grows.
        entry.begin = std::uint32_t(m_text.size());
        // Inactive products get a key too: a scan finds them.
        if (product.is_object())
            appendSearchKey(m_text, product, &codes);
        entry.end = std::uint32_t(m_text.size());
        m_entries.push_back(entry);
        ++position;
    }
    // Orders by hash, then position: codeCandidates needs the first for its binary search and the
    // second for rows in list order.
    std::sort(m_codes.begin(), m_codes.end());
}

std::vector<std::size_t> SalesProductSearch::visible(const QString& searchText, std::size_t limit) const
{
    const std::string query = searchQuery(searchText);
    const std::string_view text(m_text);
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < m_entries.size() && rows.size() < limit; ++i) {
        const Entry& entry = m_entries[i];
        if (entry.listed && (query.empty() || holds(text.substr(entry.begin, entry.end - entry.begin), query)))
            rows.push_back(i);
    }
    return rows;
}

std::optional<std::vector<std::size_t>> SalesProductSearch::codeCandidates(const QString& text) const
{
    const std::string code = text.trimmed().toLower().toStdString();
    if (code.empty())
        return std::nullopt;
    const std::size_t hash = codeHash(code);
    // Position 0 is the smallest, so this lands on the first entry of the hash.
    auto first = std::lower_bound(m_codes.begin(), m_codes.end(), std::pair<std::size_t, std::uint32_t>(hash, 0));
    std::vector<std::size_t> rows;
    for (; first != m_codes.end() && first->first == hash; ++first) {
        // Repeats are neighbours after the sort: a product at position 4 whose code and barcode
        // are both "123" gives one row 4.
        if (rows.empty() || rows.back() != first->second)
            rows.push_back(first->second);
    }
    // An empty list means no product can match, unlike the nullopt of a blank text.
    return rows;
}

std::vector<std::size_t> visibleProducts(const ProductList& products, const QString& searchText, std::size_t limit)
{
    const std::string query = searchQuery(searchText);
    std::vector<std::size_t> rows;
    std::string key;
    for (std::size_t i = 0; i < products.size() && rows.size() < limit; ++i) {
        if (!listedProduct(products[i]))
            continue;
        // One buffer serves all products, so it must be emptied before each key.
        key.clear();
        appendSearchKey(key, products[i]);
        if (query.empty() || holds(key, query))
            rows.push_back(i);
    }
    return rows;
}

}  // namespace pemu::sales
