/*
 * Decides on the device which loaded purchase rows stay visible, and makes the small texts and
 * product suggestions around that list. `_visiblePurchases` prepares one `PurchaseRowFilter` and
 * asks its `keeps` about each row; trimming, lower-casing and number parsing of the filters happen
 * once in the constructor, so a row costs only comparisons. Rows are loosely typed JSON, so fields
 * are read through `rowMember`, and a missing field then counts as an empty text, a total of 0 or
 * no date. The product functions read the catalog list with the same helpers.
 */
#include "features/purchases/PurchaseListRules.h"

#include "core/util/NumberText.h"

#include <QDateTime>
#include <QTimeZone>

#include <limits>

namespace pemu {

namespace {

// The pointer leads into `row` itself, so it holds only while that row lives unchanged. A missing
// key, a null and a row that is no object all give a null pointer, which callers test once.
const Json* rowMember(const Json& row, const char* key)
{
    if (!row.is_object())
        return nullptr;
    const auto found = row.find(key);
    return found == row.end() || found->is_null() ? nullptr : &*found;
}

// Must fold case the same way as the search texts, which are lowered by QString before they get
// here; otherwise names with non-ASCII capitals would not be found.
std::string lowerUtf8(const std::string& text)
{
    // Plain ASCII text (ids, most names) needs no trip through QString.
    bool ascii = true;
    for (const unsigned char c : text)
        ascii = ascii && c < 0x80;
    if (!ascii)
        return QString::fromStdString(text).toLower().toStdString();
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string rowText(const Json* value) { return value ? valueText(*value) : std::string(); }

}  // namespace

PurchaseRowFilter::PurchaseRowFilter(const PurchaseListFilters& filters)
    : m_search(filters._search.trimmed().toLower().toStdString()), m_supplierId(filters._supplierId),
      m_dateRange(filters._dateRange)
{
    // An optional left unset means no condition, so `keeps` skips that test. A set one is compared
    // exactly, case included.
    if (filters._paymentStatus)
        m_paymentStatus = filters._paymentStatus->toStdString();
    if (filters._paymentType)
        m_paymentType = filters._paymentType->toStdString();
    if (filters._currency)
        m_currency = filters._currency->toStdString();
    // A text that is not empty but does not parse still sets a bound: 0 here and infinity for the
    // upper end. So "abc" as the lower bound drops only rows with a total below 0, and as the
    // upper bound it drops none for being too large.
    if (!filters._totalFrom.isEmpty())
        m_totalFrom = parseNumberText(filters._totalFrom.trimmed().toStdString()).value_or(0.0);
    if (!filters._totalTo.isEmpty())
        m_totalTo = parseNumberText(filters._totalTo.trimmed().toStdString()).value_or(std::numeric_limits<double>::infinity());
}

bool PurchaseRowFilter::keeps(const Json& row) const
{
    if (!m_search.empty()) {
        const Json* supplier = rowMember(row, "supplier");
        const std::string name = supplier ? lowerUtf8(rowText(rowMember(*supplier, "name"))) : std::string();
        // Either hit is enough, and a part of the id will do: "12" keeps purchase 312.
        if (name.find(m_search) == std::string::npos && rowText(rowMember(row, "id")).find(m_search) == std::string::npos)
            return false;
    }
    if (m_paymentStatus && rowText(rowMember(row, "payment_status")) != *m_paymentStatus)
        return false;
    if (m_supplierId) {
        const Json* supplier = rowMember(row, "supplier");
        const Json* id = supplier ? rowMember(*supplier, "id") : nullptr;
        // An id that gives no integer is an empty optional, which differs from the set supplier
        // id, so the row is dropped.
        if (!id || truncatedInteger(*id) != m_supplierId)
            return false;
    }
    if (m_paymentType && rowText(rowMember(row, "payment_type")) != *m_paymentType)
        return false;
    // Only the row's code is upper-cased here, so the filter must already hold its code in upper
    // case.
    if (m_currency && QString::fromStdString(rowText(rowMember(row, "currency"))).toUpper().toStdString() != *m_currency)
        return false;
    if (m_totalFrom || m_totalTo) {
        const Json* total = rowMember(row, "total_amount");
        // A missing or unreadable total counts as 0: it passes an upper bound of 100 but fails a
        // lower bound of 1. Both bounds are inclusive.
        const double value = total ? parseNumberText(valueText(*total)).value_or(0.0) : 0.0;
        if (m_totalFrom && value < *m_totalFrom)
            return false;
        if (m_totalTo && value > *m_totalTo)
            return false;
    }
    if (m_dateRange) {
        const std::optional<QDate> date = purchaseRowDate(row);
        // Both end days are inside the range. A row without a readable date is dropped as soon as
        // a range is set.
        if (!date || *date < m_dateRange->first || *date > m_dateRange->second)
            return false;
    }
    return true;
}

std::vector<int> _visiblePurchases(const Json& rows, const PurchaseListFilters& filters)
{
    std::vector<int> visible;
    if (!rows.is_array())
        return visible;
    const PurchaseRowFilter filter(filters);
    visible.reserve(rows.size());
    int index = 0;
    for (const Json& row : rows) {
        if (filter.keeps(row))
            visible.push_back(index);
        // Counts dropped rows too, so the result holds positions in `rows`: keeping the first and
        // third of three gives 0 and 2.
        ++index;
    }
    return visible;
}

std::optional<QDate> purchaseRowDate(const Json& row)
{
    const Json* value = rowMember(row, "date");
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
    // Ten characters are taken as a bare date, which names a day already and must not be shifted
    // by a time zone.
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    // For example "2024-05-01T22:30:00Z" on a device three hours ahead of UTC gives 2 May.
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    // A time with an offset is first brought to the device's day; one without is local already.
    if (moment.timeSpec() != Qt::LocalTime)
        moment = moment.toLocalTime();
    return moment.date();
}

// The two total texts count separately and the date range once, so a total from 100 to 500 within
// one range gives 3.
int activeFilterCount(const PurchaseListFilters& filters)
{
    int count = 0;
    count += filters._supplierId.has_value();
    count += filters._categoryId.has_value();
    count += filters._productId.has_value();
    count += filters._paymentStatus.has_value();
    count += filters._paymentType.has_value();
    count += filters._currency.has_value();
    count += filters._dateRange.has_value();
    count += !filters._totalFrom.isEmpty();
    count += !filters._totalTo.isEmpty();
    count += !filters._search.trimmed().isEmpty();
    return count;
}

QString purchaseCountLine(PemuLanguage language, int visible, int loaded, bool online, int currentPage, int lastPage)
{
    // Page 1 of 3 online with 20 rows loaded and 5 kept starts "5 / …"; offline the same list
    // starts "5 / 20". With nothing loaded it shows 0, not the dots.
    const QString loadedText =
        online && loaded > 0 && currentPage != lastPage ? QStringLiteral("…") : QString::number(loaded);
    return QString::number(visible) + QStringLiteral(" / ") + loadedText + QLatin1Char(' ')
           + t(language, "فاتورة معروضة", "invoices loaded", "پسووڵە پیشان دراوە");
}

// The pointers lead into `products`, so the list must outlive the result.
std::vector<const Json*> productFilterSuggestions(const ProductList& products, const QString& typed)
{
    std::vector<const Json*> found;
    const QString query = typed.trimmed().toLower();
    if (query.size() < 2)
        return found;
    const std::string needle = query.toStdString();
    for (const Json& product : products) {
        // The fields are joined before the search, so a typed text may run from the end of one
        // into the start of the next.
        std::string keys;
        for (const char* key : {"name", "sku", "barcode", "code", "local_code"}) {
            if (const Json* value = rowMember(product, key)) {
                if (!keys.empty())
                    keys += ' ';
                keys += valueText(*value);
            }
        }
        if (lowerUtf8(keys).find(needle) != std::string::npos) {
            found.push_back(&product);
            if (found.size() == 12)
                break;
        }
    }
    return found;
}

QString productFilterText(const ProductList& products, std::optional<long long> productId)
{
    if (!productId)
        return QString();
    for (const Json& product : products) {
        const Json* id = rowMember(product, "id");
        if (id && truncatedInteger(*id) == productId) {
            const Json* name = rowMember(product, "name");
            return name ? QString::fromStdString(valueText(*name)) : QStringLiteral("—");
        }
    }
    return QString();
}

}  // namespace pemu
