#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"
#include "core/util/UtcTime.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/inventory/InventoryIndex.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class RetailApi;

namespace pemu::inventory {

inline constexpr int kRowsPerPage = 50;

// The saved catalog counts as fresh while it holds products and its sync time is at most 900
// seconds old (exactly 900 s, and a time in the future, still count).
bool isFresh(bool hasProducts, const Json& syncedAt, UtcTime now);

// What the inventory screen shows, without widgets: the branch's saved catalog (one shared
// snapshot, never copied), the full download that replaces it, and the view's filters, sort
// and page. The screen rebuilds from it on its signals.
class InventoryController : public QObject {
    Q_OBJECT
public:
    struct Scope {
        qint64 userId = 0;
        qint64 companyId = 0;
        qint64 branchId = 0;
        friend bool operator==(const Scope&, const Scope&) = default;
    };

    struct Inputs {
        PemuLanguage language = PemuLanguage::arabic;
        QString accessToken;
        Scope scope;
        bool offline = false;
        bool canView = false;
    };

    explicit InventoryController(Inputs inputs, std::shared_ptr<RetailApi> api = nullptr,
                                 const Clock* clock = &Clock::system(), QObject* parent = nullptr);
    ~InventoryController() override;

    // A new scope resets the filters and the page and reads again; coming back online downloads.
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    // Starts load() without waiting for it (the screen's first show).
    void start() { startDetachedLoad(); }
    void startDetachedLoad();
    void startDetachedSync();

    // Read the saved catalog, then download when online and the copy is missing or stale.
    QCoro::Task<> load();
    // The full download; returns at once when offline, not allowed, or one is running.
    QCoro::Task<> sync();

    bool loading() const { return m_loading; }
    bool syncing() const { return m_syncing; }
    const std::optional<QString>& error() const { return m_error; }
    const Json& syncedAt() const { return m_syncedAt; }
    const Json& categories() const { return m_categories; }
    const Json& suppliers() const { return m_suppliers; }
    const InventoryIndex& index() const { return *m_index; }
    std::shared_ptr<const InventoryIndex> sharedIndex() const { return m_index; }
    bool hasProducts() const { return m_index->size() > 0; }

    const InventoryFilters& filters() const { return m_filters; }
    void setSearch(const QString& text);
    void setStockFilter(const QString& value);
    void setCategoryFilter(const QString& value);
    void setSupplierFilter(const QString& value);
    // A column heading: another column sorts ascending, the sorted one reverses.
    void chooseSortColumn(const QString& key);
    void setSort(const QString& key, bool ascending);

    // Indexes into index().products() of the visible products, in sort order.
    const std::vector<int>& visible() const { return m_visible; }
    int page() const { return m_page; }
    int lastPage() const;
    void setPage(int page);
    // The rows of the current page; none beyond the last page.
    std::vector<int> pageRows() const;

Q_SIGNALS:
    // The saved rows or the lookups changed (a read or a download was applied).
    void productsReloaded();
    // Filters, search, sort or page changed.
    void viewChanged();
    // loading, syncing or the failure notice changed.
    void activityChanged();

private:
    // Reads the snapshot and applies it; false when the controller's scope moved on meanwhile.
    QCoro::Task<bool> readAndApply(Scope scope, bool afterDownload);
    void refilter();
    void resort();

    Inputs m_inputs;
    std::shared_ptr<RetailApi> m_api;
    RetailCatalogStore m_store;
    const Clock* m_clock;

    std::shared_ptr<const InventoryIndex> m_index = std::make_shared<const InventoryIndex>();
    Json m_categories = Json::array();
    Json m_suppliers = Json::array();
    Json m_syncedAt;
    bool m_loading = true;
    bool m_syncing = false;
    std::optional<QString> m_error;
    InventoryFilters m_filters;
    int m_page = 0;
    std::vector<int> m_sorted;
    std::vector<int> m_visible;
};

}  // namespace pemu::inventory
