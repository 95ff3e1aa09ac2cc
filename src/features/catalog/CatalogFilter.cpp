#include "features/catalog/CatalogFilter.h"

#include "features/catalog/CatalogValues.h"

#include "core/util/LowerText.h"
#include "core/util/NumberText.h"
#include "core/util/WorkerPool.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace pemu {

namespace {

constexpr std::int64_t kNearExpiryMicros = 2'592'000LL * 1'000'000LL;

// Missing and null values count as absent everywhere in the filters.
bool present(const Json* value) { return value != nullptr && !value->is_null(); }

double numberOr(const Json* value, double fallback) { return present(value) ? lenientNumber(*value) : fallback; }

// Zero, missing, or a price the till does not read (negative, too large, no number): the tiles
// say "No price" for all of them, and so does the filter.
bool withoutPrice(const Json* value)
{
    const std::optional<double> price = readablePrice(value);
    return !price || *price <= 0;
}

bool isTrue(const Json* value) { return value != nullptr && value->is_boolean() && value->get<bool>(); }
bool isFalse(const Json* value) { return value != nullptr && value->is_boolean() && !value->get<bool>(); }

// A field's text for the search, after a NUL: missing or null is empty. NUL joins the texts of a
// product, so it is no searchable character.
void appendField(std::string& out, const Json* value)
{
    out.push_back('\0');
    if (!present(value))
        return;
    const std::size_t start = out.size();
    if (value->is_string())
        appendLowerText(out, value->get_ref<const std::string&>());
    else
        appendLowerText(out, valueText(*value));
    if (std::memchr(out.data() + start, '\0', out.size() - start) != nullptr)
        out.erase(std::remove(out.begin() + std::ptrdiff_t(start), out.end(), '\0'), out.end());
}

std::optional<std::int64_t> expiryMicros(const Json* value)
{
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    const std::optional<UtcTime> time = UtcTime::parse(value->get_ref<const std::string&>());
    if (!time)
        return std::nullopt;
    return time->microseconds();
}

// The product fields the filters read.
struct ProductFields {
    const Json* name = nullptr;
    const Json* code = nullptr;
    const Json* barcode = nullptr;
    const Json* description = nullptr;
    const Json* categoryName = nullptr;
    const Json* supplierName = nullptr;
    const Json* categoryId = nullptr;
    const Json* supplierId = nullptr;
    const Json* isActive = nullptr;
    const Json* stock = nullptr;
    const Json* minimum = nullptr;
    const Json* salePrice = nullptr;
    const Json* trackBatches = nullptr;
    const Json* units = nullptr;
    const Json* batches = nullptr;
};

// One walk over the product's keys (a record keeps its keys in a list, so a find() per field
// would walk it fifteen times).
ProductFields readFields(const Json& product)
{
    using Slot = const Json* ProductFields::*;
    static constexpr std::pair<std::string_view, Slot> kKeys[] = {
        {"name", &ProductFields::name},
        {"code", &ProductFields::code},
        {"barcode", &ProductFields::barcode},
        {"description", &ProductFields::description},
        {"category_name", &ProductFields::categoryName},
        {"supplier_name", &ProductFields::supplierName},
        {"category_id", &ProductFields::categoryId},
        {"supplier_id", &ProductFields::supplierId},
        {"is_active", &ProductFields::isActive},
        {"stock_quantity", &ProductFields::stock},
        {"min_stock_alert", &ProductFields::minimum},
        {"sale_price", &ProductFields::salePrice},
        {"track_batches", &ProductFields::trackBatches},
        {"units", &ProductFields::units},
        {"batches", &ProductFields::batches},
    };
    ProductFields f;
    for (const auto& [key, value] : product.get_ref<const Json::object_t&>()) {
        for (const auto& [name, slot] : kKeys) {
            if (key.size() == name.size() && key == name) {
                // The first of duplicate keys wins, as find() would give.
                if (f.*slot == nullptr)
                    f.*slot = &value;
                break;
            }
        }
    }
    return f;
}

// An id's text form, without the JSON writer for the usual integer ids.
std::string idText(const Json& value)
{
    if (value.is_number_integer())
        return value.is_number_unsigned() ? std::to_string(value.get<std::uint64_t>()) : std::to_string(value.get<std::int64_t>());
    return valueText(value);
}

// Texts as keys, looked up without making a string first.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

}  // namespace

// Expiry dates read once per index build for all its threads: reading a date as local time asks
// the system's time zone, which is slow enough to matter 100,000 times over.
class CatalogSearchIndex::ExpiryDates {
public:
    std::optional<std::int64_t> read(const Json* value)
    {
        const std::string& text = value->get_ref<const std::string&>();
        std::lock_guard lock(m_lock);
        auto found = m_read.find(std::string_view(text));
        if (found == m_read.end())
            found = m_read.emplace(text, expiryMicros(value)).first;
        return found->second;
    }

private:
    std::mutex m_lock;
    TextMap<std::optional<std::int64_t>> m_read;
};

namespace {

const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

bool CatalogFilters::any() const
{
    return category != "all" || supplier != "all" || status != "all" || quick != "all";
}

ExpiryWindow ExpiryWindow::at(UtcTime now)
{
    const QDate date = now.toQDateTime().toLocalTime().date();
    const QDateTime midnight(date, QTime(0, 0), Qt::LocalTime);
    ExpiryWindow window;
    window.today = midnight.toMSecsSinceEpoch() * 1000;
    window.nearLimit = window.today + kNearExpiryMicros;
    return window;
}

// One stretch of the product list, indexed on its own (stretches are indexed in parallel) and
// then joined to the others. Its entries refer to its own id texts until then.
struct CatalogSearchIndex::Part {
    std::vector<Entry> entries;
    std::string text;
    std::vector<std::int64_t> expiries;
    std::vector<std::string> idTexts;
};

template <typename List>
CatalogSearchIndex::Part CatalogSearchIndex::indexPart(const List& products, std::size_t begin, std::size_t end,
                                                       ExpiryDates& dates)
{
    Part part;
    part.entries.reserve(end - begin);
    part.text.reserve((end - begin) * 96);
    TextMap<std::int32_t> idNumbers;
    TextMap<std::optional<std::int64_t>> expiryCache;
    auto intern = [&](const Json* value) -> std::int32_t {
        if (!present(value))
            return -1;
        const auto [it, added] = idNumbers.try_emplace(idText(*value), std::int32_t(part.idTexts.size()));
        if (added)
            part.idTexts.push_back(it->first);
        return it->second;
    };

    for (std::size_t position = begin; position < end; ++position) {
        const Json& product = products[position];
        Entry entry;
        if (!product.is_object()) {
            part.entries.push_back(entry);
            continue;
        }
        const ProductFields f = readFields(product);
        entry.valid = true;
        entry.inactive = isFalse(f.isActive);
        entry.category = intern(f.categoryId);
        entry.supplier = intern(f.supplierId);
        entry.stock = numberOr(f.stock, 0);
        entry.minimum = numberOr(f.minimum, 10);
        entry.zeroPrice = withoutPrice(f.salePrice);
        entry.hasBatches = isTrue(f.trackBatches);

        // The texts, lower-cased, each after a NUL (the first NUL is not kept).
        const std::size_t textStart = part.text.size();
        for (const Json* text : {f.name, f.code, f.barcode, f.description, f.categoryName, f.supplierName})
            appendField(part.text, text);
        if (f.units != nullptr && f.units->is_array()) {
            for (const Json& unit : *f.units) {
                if (!unit.is_object())
                    continue;
                appendField(part.text, member(unit, "name"));
                appendField(part.text, member(unit, "barcode"));
                if (withoutPrice(member(unit, "sale_price")))
                    entry.zeroPrice = true;
            }
        }
        entry.textBegin = std::uint32_t(textStart + 1);
        entry.textEnd = std::uint32_t(part.text.size());

        entry.expiryBegin = std::uint32_t(part.expiries.size());
        if (f.batches != nullptr && f.batches->is_array()) {
            for (const Json& batch : *f.batches) {
                if (!batch.is_object())
                    continue;
                entry.hasBatches = true;
                if (numberOr(member(batch, "quantity"), 0) <= 0)
                    continue;
                const Json* expiry = member(batch, "expiry_date");
                if (expiry == nullptr || !expiry->is_string())
                    continue;
                // Dates repeat across a catalog; parsing each once keeps the build short.
                const std::string& date = expiry->get_ref<const std::string&>();
                auto cached = expiryCache.find(std::string_view(date));
                if (cached == expiryCache.end())
                    cached = expiryCache.emplace(date, dates.read(expiry)).first;
                if (cached->second)
                    part.expiries.push_back(*cached->second);
            }
        }
        entry.expiryEnd = std::uint32_t(part.expiries.size());
        part.entries.push_back(entry);
    }
    return part;
}

CatalogSearchIndex::CatalogSearchIndex(const Json& products)
{
    if (products.is_array())
        build(products);
}

CatalogSearchIndex::CatalogSearchIndex(const ProductList& products)
{
    build(products);
}

template <typename List>
void CatalogSearchIndex::build(const List& products)
{
    if (products.empty())
        return;
    // Large lists are indexed in stretches on several threads; the list is only read.
    const std::size_t count = products.size();
    const std::size_t stretches = std::clamp<std::size_t>(count / kStretch, 1, 64);
    std::vector<Part> parts(stretches);
    std::vector<ByteCounts> partCounts(stretches, ByteCounts{});
    ExpiryDates dates;
    const auto indexStretch = [&](std::size_t n) {
        parts[n] = indexPart(products, count * n / stretches, count * (n + 1) / stretches, dates);
        for (const char byte : parts[n].text)
            ++partCounts[n][static_cast<unsigned char>(byte)];
    };
    if (stretches == 1)
        indexStretch(0);
    else
        WorkerPool::forEachIndex(stretches, indexStretch);

    for (const ByteCounts& counts : partCounts) {
        for (std::size_t byte = 0; byte < counts.size(); ++byte)
            m_byteCounts[byte] += counts[byte];
    }
    std::unordered_map<std::string, std::int32_t> idNumbers;
    m_entries.reserve(count);
    for (Part& part : parts) {
        std::vector<std::int32_t> ids;
        for (std::string& text : part.idTexts) {
            const auto [it, added] = idNumbers.try_emplace(text, std::int32_t(m_idTexts.size()));
            if (added)
                m_idTexts.push_back(std::move(text));
            ids.push_back(it->second);
        }
        const auto textOffset = std::uint32_t(m_text.size());
        const auto expiryOffset = std::uint32_t(m_expiries.size());
        for (Entry entry : part.entries) {
            entry.textBegin += textOffset;
            entry.textEnd += textOffset;
            entry.expiryBegin += expiryOffset;
            entry.expiryEnd += expiryOffset;
            entry.category = entry.category < 0 ? -1 : ids[std::size_t(entry.category)];
            entry.supplier = entry.supplier < 0 ? -1 : ids[std::size_t(entry.supplier)];
            m_entries.push_back(entry);
        }
        m_text += part.text;
        m_expiries.insert(m_expiries.end(), part.expiries.begin(), part.expiries.end());
    }
}

std::int32_t CatalogSearchIndex::idNumber(const std::string& text) const
{
    const auto it = std::find(m_idTexts.begin(), m_idTexts.end(), text);
    return it == m_idTexts.end() ? -1 : std::int32_t(it - m_idTexts.begin());
}

bool CatalogSearchIndex::passesQuick(const Entry& entry, const std::string& quick, const ExpiryWindow& window) const
{
    const auto expiries = [&] {
        return std::pair(m_expiries.begin() + entry.expiryBegin, m_expiries.begin() + entry.expiryEnd);
    };
    if (quick == "has_batches")
        return entry.hasBatches;
    if (quick == "near_expiry") {
        const auto [begin, end] = expiries();
        return std::any_of(begin, end, [&](std::int64_t e) { return e >= window.today && e <= window.nearLimit; });
    }
    if (quick == "expired") {
        const auto [begin, end] = expiries();
        return std::any_of(begin, end, [&](std::int64_t e) { return e < window.today; });
    }
    if (quick == "low_stock")
        return entry.stock <= entry.minimum;
    if (quick == "zero_price")
        return entry.zeroPrice;
    if (quick == "zero_stock")
        return entry.stock <= 0;
    return true;
}

std::string CatalogSearchIndex::searchKey(const QString& searchText)
{
    QString trimmed = searchText.trimmed();
    trimmed.remove(QChar(u'\0'));
    return trimmed.toLower().toStdString();
}

namespace {

// Every position of a list, in order, without making the list.
struct AllPositions {
    std::size_t count;
    struct Iterator {
        std::size_t at;
        std::size_t operator*() const { return at; }
        Iterator& operator++()
        {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    Iterator begin() const { return {0}; }
    Iterator end() const { return {count}; }
};

}  // namespace

namespace {

// Finds a search text in the index's texts by its rarest byte: the byte is sought with memchr,
// far faster than a general substring search, and only where it stands is the whole text
// compared. Most keystrokes' texts hold a byte that few products have.
class TextFinder {
public:
    TextFinder(std::string_view query, const std::array<std::uint32_t, 256>& byteCounts) : m_query(query)
    {
        for (std::size_t i = 1; i < query.size(); ++i) {
            if (byteCounts[static_cast<unsigned char>(query[i])] < byteCounts[static_cast<unsigned char>(query[m_anchor])])
                m_anchor = i;
        }
    }

    // The first place in [begin, end) where the query starts, or nullptr.
    const char* find(const char* begin, const char* end) const
    {
        const std::size_t size = m_query.size();
        if (std::size_t(end - begin) < size)
            return nullptr;
        const char anchor = m_query[m_anchor];
        const char* at = begin + m_anchor;
        const char* last = end - (size - m_anchor);  // the anchor's last possible place
        while (at <= last) {
            at = static_cast<const char*>(std::memchr(at, anchor, std::size_t(last - at) + 1));
            if (at == nullptr)
                return nullptr;
            const char* start = at - m_anchor;
            if (std::memcmp(start, m_query.data(), size) == 0)
                return start;
            ++at;
        }
        return nullptr;
    }

private:
    std::string_view m_query;
    std::size_t m_anchor = 0;
};

}  // namespace

template <typename Positions>
std::vector<int> CatalogSearchIndex::select(const Positions& positions, bool scanAhead, const CatalogFilters& filters,
                                            const QString& searchText, const ExpiryWindow& window) const
{
    std::vector<int> rows;
    const bool byCategory = filters.category != "all";
    const bool bySupplier = filters.supplier != "all";
    const std::int32_t category = byCategory ? idNumber(filters.category) : -1;
    const std::int32_t supplier = bySupplier ? idNumber(filters.supplier) : -1;
    // An id that no product carries leaves nothing to show.
    if ((byCategory && category < 0) || (bySupplier && supplier < 0))
        return rows;

    const std::string query = searchKey(searchText);
    const bool byQuick = filters.quick != "all";
    // Over the whole list the texts are searched as one: the next match at or after a product's
    // texts is found once, and every product before it is passed over without a search of its
    // own. A NUL ends each product's texts and never is in the query, so no match spans two
    // products. A few candidates are each searched within their own texts.
    std::size_t nextMatch = 0;
    bool searched = false;
    const TextFinder finder(query, m_byteCounts);
    const char* const text = m_text.data();
    const auto holdsQuery = [&](const Entry& entry) {
        if (!scanAhead)
            return finder.find(text + entry.textBegin, text + entry.textEnd) != nullptr;
        if (!searched || (nextMatch != std::string::npos && nextMatch < entry.textBegin)) {
            searched = true;
            const char* found = finder.find(text + entry.textBegin, text + m_text.size());
            nextMatch = found == nullptr ? std::string::npos : std::size_t(found - text);
        }
        return nextMatch < entry.textEnd;
    };

    for (const std::size_t i : positions) {
        const Entry& entry = m_entries[i];
        if (!entry.valid)
            continue;
        if (filters.status == "active" && entry.inactive)
            continue;
        if (filters.status == "inactive" && !entry.inactive)
            continue;
        if (byCategory && entry.category != category)
            continue;
        if (bySupplier && entry.supplier != supplier)
            continue;
        if (byQuick && !passesQuick(entry, filters.quick, window))
            continue;
        if (!query.empty() && !holdsQuery(entry))
            continue;
        rows.push_back(int(i));
    }
    return rows;
}

std::vector<int> CatalogSearchIndex::visible(const CatalogFilters& filters, const QString& searchText,
                                             const ExpiryWindow& window) const
{
    return select(AllPositions{m_entries.size()}, true, filters, searchText, window);
}

std::vector<int> CatalogSearchIndex::visibleAmong(const std::vector<int>& candidates, const CatalogFilters& filters,
                                                  const QString& searchText, const ExpiryWindow& window) const
{
    std::vector<std::size_t> positions;
    positions.reserve(candidates.size());
    for (const int candidate : candidates) {
        if (candidate >= 0 && std::size_t(candidate) < m_entries.size())
            positions.push_back(std::size_t(candidate));
    }
    // Many candidates are searched as the whole list is; a few, each on its own.
    const bool many = positions.size() * 16 > m_entries.size();
    return select(positions, many, filters, searchText, window);
}

std::vector<int> visibleProducts(const Json& products, const CatalogFilters& filters, const QString& searchText,
                                 const ExpiryWindow& window)
{
    return CatalogSearchIndex(products).visible(filters, searchText, window);
}

bool hasExpiredBatch(const Json& product, std::int64_t today)
{
    if (!product.is_object())
        return false;
    const Json* batches = member(product, "batches");
    if (batches == nullptr || !batches->is_array())
        return false;
    for (const Json& batch : *batches) {
        if (!batch.is_object() || numberOr(member(batch, "quantity"), 0) <= 0)
            continue;
        const std::optional<std::int64_t> expiry = expiryMicros(member(batch, "expiry_date"));
        if (expiry && *expiry < today)
            return true;
    }
    return false;
}

}  // namespace pemu
