#pragma once

#include "features/catalog/CatalogSnapshot.h"
#include "features/sales/SalesProductRules.h"
#include "features/sales/SalesProductSearch.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pemu {

class RetailSalesController;

// What the unit sheet shows: the base unit row and one row per canonical unit.
struct UnitSheetChoice {
    QString productTitle;
    QString baseUnitName;
    double basePrice = 0;
    Json baseUnit;             // the base unit choice the base row closes the sheet with
    Json units;                // the canonical units
    std::vector<double> unitPrices;  // the price of each unit, in the same order
};

// The products pane and the cart of the point of sale, on the controller's state: the product
// search, adding a product (batch and unit choice, price, stock check), the scanner's codes, the
// quantity steps and emptying the cart. It holds no widget: the screen supplies the two sheets.
class RetailSalesCart : public QObject {
    Q_OBJECT
public:
    // The batch sheet: the product and its sellable batches; the chosen batch, or nothing.
    using BatchChooser = std::function<QCoro::Task<std::optional<Json>>(Json product, Json batches)>;
    // The unit sheet; the chosen unit (a canonical unit or the base unit choice), or nothing.
    using UnitChooser = std::function<QCoro::Task<std::optional<Json>>(UnitSheetChoice choice)>;

    explicit RetailSalesCart(RetailSalesController& controller, QObject* parent = nullptr);
    ~RetailSalesCart() override;

    void setBatchChooser(BatchChooser chooser) { m_chooseBatch = std::move(chooser); }
    void setUnitChooser(UnitChooser chooser) { m_chooseUnit = std::move(chooser); }

    // ---- Products ----
    // The search text; unless shown now, the grid follows it at its next refresh (the field
    // holds back the search while a scanner's burst is still arriving).
    void setSearchText(const QString& text, bool showNow = true);
    const QString& searchText() const;
    // The products the grid shows: the first 150 that pass the search, in catalog order.
    std::vector<SharedProduct> _visibleProducts() const;
    // The search keys of the present catalog are ready (until then a search reads the products).
    bool indexReady() const { return m_index != nullptr; }
    // Makes the search keys on this thread at once (benchmarks and tests).
    void buildIndexNow();

    static double _effectivePrice(const Json& product);
    static Json _canonicalUnits(const Json& product);

    // Adds one unit of the product; completes when the line was added or grown, or the add gave
    // up (out of stock, a sheet closed without a choice, the screen closed).
    QCoro::Task<> _add(Json product, bool chooseUnit = false, std::optional<Json> preselectedUnit = std::nullopt);
    // A scanned code (the search field's text on Enter): the first product it names is added
    // and the field cleared; a code that names nothing changes nothing. True when it named one.
    QCoro::Task<bool> _scanBarcode(QString text);
    // The first of a scan's possible codes that names a product, longest first.
    std::optional<QString> firstNamingCode(const std::vector<QString>& codes) const;

    // ---- Cart ----
    double _total() const;
    long long itemCount() const;
    bool checkoutOffered() const;
    double _stockLimit(const Json& line) const;
    double _reservedQuantity(const std::string& productId, const Json& batchId,
                             std::optional<std::size_t> excludeCartIndex = std::nullopt) const;
    // A step of +1 or -1 on one line; refused with "Out of stock" when the stock has no room.
    void _changeQuantity(std::size_t index, double step);
    void clearCart();

Q_SIGNALS:
    // The products the grid shows may have changed (search text or catalog).
    void productsChanged();
    // The search text was changed here (a scan clears it); the field follows.
    void searchTextChanged(const QString& text);

private:
    std::optional<sales::ScanMatch> scanMatch(const QString& text) const;
    void followCatalog();
    bool serves(quint64 generation) const;

    RetailSalesController& m_controller;
    BatchChooser m_chooseBatch;
    UnitChooser m_chooseUnit;
    CatalogSnapshot m_indexed;  // the catalog the index is (being) made for
    std::shared_ptr<const sales::SalesProductSearch> m_index;
    quint64 m_indexBuild = 0;
};

}  // namespace pemu
