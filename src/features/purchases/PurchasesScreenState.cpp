/*
 * Turns the section's filters into the server's list query and derives the category choices from
 * the catalog. `purchaseListQuery` hands the chosen values on and converts the date range and
 * total texts, leaving a bound unset when it has no usable value. `_buildPurchaseCategories`
 * collects names in a map keyed by id, which removes duplicates, and then sorts the pairs by name.
 */
#include "features/purchases/PurchasesScreenState.h"

#include "core/util/NumberText.h"

#include <algorithm>
#include <map>

namespace pemu {

namespace {

// The total filters: a text that reads as a real number (blanks around allowed), else none.
std::optional<double> totalBound(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return parseNumberText(text.trimmed().toStdString());
}

// Both ends come from the one optional range, so the query gets either both dates or neither.
std::optional<QString> dateText(const std::optional<std::pair<QDate, QDate>>& range, bool start)
{
    if (!range)
        return std::nullopt;
    return (start ? range->first : range->second).toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

PurchasesQuery purchaseListQuery(const PurchaseListFilters& filters, int page)
{
    PurchasesQuery query;
    query.paymentStatus = filters._paymentStatus;
    query.paymentType = filters._paymentType;
    query.supplierId = filters._supplierId;
    query.productId = filters._productId;
    query.categoryId = filters._categoryId;
    query.from = dateText(filters._dateRange, true);
    query.to = dateText(filters._dateRange, false);
    query.currency = filters._currency;
    query.totalFrom = totalBound(filters._totalFrom);
    query.totalTo = totalBound(filters._totalTo);
    query.page = page;
    return query;
}

Json _buildPurchaseCategories(const ProductList& products)
{
    std::map<long long, std::string> names;  // by id; a later product renames its category
    for (const Json& product : products) {
        const auto id = product.find("category_id");
        if (id == product.end() || !id->is_number())
            continue;
        const std::optional<long long> categoryId = truncatedInteger(*id);
        if (!categoryId)
            continue;
        const auto name = product.find("category_name");
        // The last product wins even when it has no name, so it can turn an earlier name into "—".
        names[*categoryId] = name == product.end() || name->is_null() ? std::string("—") : valueText(*name);
    }
    std::vector<std::pair<std::string, long long>> sorted;
    // The map is walked in ascending id order and the sort below is stable, so categories with
    // equal names stay ordered by id: 7 and 3, both "Drinks", come out as 3, 7.
    for (const auto& [id, name] : names)
        sorted.emplace_back(name, id);
    // Byte order of UTF-8 is code point order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Json entries = Json::array();
    for (const auto& [name, id] : sorted)
        entries.push_back(Json{{"id", id}, {"name", name}});
    return entries;
}

}  // namespace pemu
