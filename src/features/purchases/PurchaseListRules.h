#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"
#include "features/catalog/CatalogSnapshot.h"
#include "features/purchases/PurchasesScreenState.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace pemu {

// The local filter of the loaded purchases, prepared once per change of the filters so one
// keystroke costs a pass over the rows and nothing more.
class PurchaseRowFilter {
public:
    explicit PurchaseRowFilter(const PurchaseListFilters& filters);

    bool keeps(const Json& row) const;

private:
    std::string m_search;  // trimmed, lower case (Unicode)
    std::optional<std::string> m_paymentStatus;
    std::optional<std::string> m_paymentType;
    std::optional<std::string> m_currency;
    std::optional<long long> m_supplierId;
    std::optional<double> m_totalFrom;
    std::optional<double> m_totalTo;
    std::optional<std::pair<QDate, QDate>> m_dateRange;
};

// The indexes of the rows that every set filter keeps, in row order. The product and category
// filters act through the server query only.
std::vector<int> _visiblePurchases(const Json& rows, const PurchaseListFilters& filters);

// The local calendar date of a row's "date" ("YYYY-MM-DD" or an ISO date-time); nothing when
// absent or unreadable.
std::optional<QDate> purchaseRowDate(const Json& row);

// Set filters, plus one each for a Total from text, a Total to text and a search not blank.
int activeFilterCount(const PurchaseListFilters& filters);

// "visible / loaded invoices loaded"; the loaded count is "…" while online with more pages to come.
QString purchaseCountLine(PemuLanguage language, int visible, int loaded, bool online, int currentPage, int lastPage);

// Up to 12 products whose name, sku, barcode, code and local code contain the typed text (two
// characters at least), in list order.
std::vector<const Json*> productFilterSuggestions(const ProductList& products, const QString& typed);

// The text the product filter shows for a chosen id: the product's name ("—" without one), or
// empty when no product has that id.
QString productFilterText(const ProductList& products, std::optional<long long> productId);

}  // namespace pemu
