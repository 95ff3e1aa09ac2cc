#include "features/sales/SalesProductSearch.h"

#include "core/util/LowerText.h"
#include "features/sales/SalesProductRules.h"
#include "features/sales/SalesValues.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pemu::sales {

namespace {

bool listedProduct(const Json& product)
{
    if (!product.is_object())
        return false;
    const Json& active = field(product, "is_active");
    return !(active.is_boolean() && !active.get<bool>());
}

void appendLowerField(std::string& out, const Json& value)
{
    if (value.is_string())
        appendLowerText(out, value.get_ref<const std::string&>());
    else
        appendLowerText(out, textOf(value));
}

// "<name> <code> <barcode>", then "\0<unit barcode>" for each unit: NUL is no searchable
// character, so a search never runs from one part into the next.
void appendSearchKey(std::string& out, const Json& product)
{
    appendLowerField(out, field(product, "name"));
    out.push_back(' ');
    appendLowerField(out, field(product, "code"));
    out.push_back(' ');
    appendLowerField(out, field(product, "barcode"));
    const Json& units = field(product, "units");
    if (units.is_array()) {
        for (const Json& unit : units) {
            if (!unit.is_object())
                continue;
            out.push_back('\0');
            const std::size_t barcodeStart = out.size();
            appendLowerField(out, field(unit, "barcode"));
            // A NUL inside a stored text would join two parts.
            std::replace(out.begin() + std::ptrdiff_t(barcodeStart), out.end(), '\0', '\x01');
        }
    }
}

std::string searchQuery(const QString& searchText)
{
    QString query = searchText.trimmed().toLower();
    query.remove(QChar(u'\0'));
    return query.toStdString();
}

bool holds(std::string_view key, std::string_view query)
{
    return query.size() <= key.size() && ::memmem(key.data(), key.size(), query.data(), query.size()) != nullptr;
}

}  // namespace

SalesProductSearch::SalesProductSearch(const ProductList& products)
{
    m_entries.reserve(products.size());
    m_text.reserve(products.size() * 48);
    for (const Json& product : products) {
        Entry entry;
        entry.listed = listedProduct(product);
        entry.begin = std::uint32_t(m_text.size());
        // Inactive products get a key too: a scan finds them.
        if (product.is_object())
            appendSearchKey(m_text, product);
        entry.end = std::uint32_t(m_text.size());
        m_entries.push_back(entry);
    }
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

std::optional<std::vector<std::size_t>> SalesProductSearch::holding(const QString& text) const
{
    // The keys hold no NUL or \x01 of a stored text: a code with them is looked up the long way.
    if (text.contains(QChar(u'\0')) || text.contains(QChar(u'\x01')))
        return std::nullopt;
    const std::string query = searchQuery(text);
    if (query.empty())
        return std::nullopt;
    const std::string_view keys(m_text);
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        if (holds(keys.substr(entry.begin, entry.end - entry.begin), query))
            rows.push_back(i);
    }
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
        key.clear();
        appendSearchKey(key, products[i]);
        if (query.empty() || holds(key, query))
            rows.push_back(i);
    }
    return rows;
}

}  // namespace pemu::sales
