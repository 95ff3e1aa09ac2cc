#pragma once

#include "core/api/RetailApiQueries.h"
#include "core/util/Json.h"
#include "features/catalog/CatalogSnapshot.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace pemu {

// The list filters of the purchases section. They live in memory only and start empty.
struct PurchaseListFilters {
    QString _search;
    std::optional<QString> _paymentStatus;
    std::optional<QString> _paymentType;
    std::optional<QString> _currency;
    std::optional<long long> _supplierId;
    std::optional<long long> _productId;
    std::optional<long long> _categoryId;
    QString _totalFrom;
    QString _totalTo;
    std::optional<std::pair<QDate, QDate>> _dateRange;
};

// The server query of the list for a page: the search text as typed (the client trims it) and
// the filters; the totals only when their texts read as numbers.
pemu::PurchasesQuery purchaseListQuery(const PurchaseListFilters& filters, int page);

// The data of the purchases section: what the purchases file and the catalog file hold, the
// server's answers, and the flags of the work in progress.
struct PurchasesScreenState {
    Json _purchases = Json::array();  // rows of pages 1 to _currentPage
    Json _drafts = Json::array();     // drafts on the device, oldest first
    // The branch catalog: the catalog store's shared read-only list, never a private copy.
    std::shared_ptr<const ProductList> _products = std::make_shared<const ProductList>();
    Json _categories = Json::array();  // {"id", "name"} found in _products
    Json _options = Json::object();
    bool _loading = true;
    bool _refreshing = false;
    bool _online = true;
    bool _syncingDrafts = false;
    std::optional<QString> _error;
    int _currentPage = 1;
    int _lastPage = 1;
    bool _loadingMore = false;
    bool _syncingCatalog = false;
    bool _optionsLoaded = false;
    bool _refreshQueued = false;
    bool _queuedMetadata = false;

    const ProductList& products() const { return *_products; }
};

// One entry {"id", "name"} per distinct numeric "category_id" of the products, named after the
// last product of that category ("—" without "category_name"), sorted by name code by code.
Json _buildPurchaseCategories(const ProductList& products);

}  // namespace pemu
