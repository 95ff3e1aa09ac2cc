#pragma once

#include "core/localization/LanguageAware.h"
#include "core/util/UtcTime.h"
#include "features/catalog/CatalogFilter.h"
#include "features/catalog/CatalogSearchMemo.h"
#include "features/catalog/ForegroundReturn.h"
#include "features/catalog/ProductCatalogController.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class PemuFilterPanel;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace pemu {
class CappedScrollArea;
class CatalogListView;
class CatalogProductModel;
class CatalogStatusLine;
class ChipGroup;
class CircularSpinner;
class EmptyCatalogView;
class LabeledComboBox;
class ProductImageCache;
class ProductTileDelegate;
class TitleIconButton;
}  // namespace pemu

// The products section of the workspace: the branch catalog saved on this device, searched and
// filtered, with the download, the product editor and the upload of changes behind its buttons.
// The data side is ProductCatalogController; this is the view. Every change of the search text
// or a filter redraws at once from the full product list.
//
// The screen starts its timers when first shown and stops them when it is destroyed, so the
// workspace destroys it when another section is chosen or the scope changes.
class ProductCatalogScreen : public QWidget, public pemu::LanguageAware {
    Q_OBJECT
public:
    // The screen is compact below this width (its own width).
    static constexpr int kCompactBelow = 720;
    static constexpr int kMaximumContentWidth = 1380;

    explicit ProductCatalogScreen(ProductCatalogInputs inputs, QWidget* parent = nullptr);
    // Timer periods and the clock are for tests.
    ProductCatalogScreen(ProductCatalogInputs inputs, ProductCatalogTimings timings, const pemu::Clock& clock,
                         QWidget* parent = nullptr);
    ~ProductCatalogScreen() override;

    // New inputs from the workspace (same scope key: language, token, offline, permissions).
    void setInputs(ProductCatalogInputs inputs);
    const ProductCatalogInputs& inputs() const;
    void applyLanguage(PemuLanguage language) override;

    ProductCatalogController* controller() const { return m_controller; }

    // ---- View state ----
    const pemu::CatalogFilters& filters() const { return m_filters; }
    bool showFilters() const { return m_showFilters; }
    bool isCompact() const { return m_compact; }
    // Positions in the shown product list (the snapshot's once its index is ready) of the
    // products shown, in order.
    const std::vector<int>& visibleRows() const { return m_visible; }

    // ---- Actions (the controls call these) ----
    void setSearchText(const QString& text);
    void setCategoryFilter(const QString& value);
    void setSupplierFilter(const QString& value);
    void setStatusFilter(const QString& value);
    void setQuickFilter(const QString& key);
    void toggleFilters();
    void clearFilters();
    // Opens the product's details sheet and returns at once.
    void showDetails(const CatalogProduct& product);

    // ---- Parts, for checks ----
    QLabel* titleLabel() const { return m_title; }
    QLabel* deniedLabel() const { return m_denied; }
    pemu::TitleIconButton* addButton() const { return m_add; }
    pemu::TitleIconButton* syncChangesButton() const { return m_syncChanges; }
    pemu::TitleIconButton* syncProductsButton() const { return m_syncProducts; }
    pemu::CatalogStatusLine* statusLine() const { return m_status; }
    QLineEdit* searchField() const { return m_search; }
    QAction* clearSearchAction() const { return m_clearSearch; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* filtersButton() const { return m_filtersButton; }
    QPushButton* clearFiltersButton() const { return m_clearFilters; }
    PemuFilterPanel* filterPanel() const { return m_panel; }
    pemu::LabeledComboBox* categoryField() const { return m_categoryField; }
    pemu::LabeledComboBox* supplierField() const { return m_supplierField; }
    pemu::LabeledComboBox* statusField() const { return m_statusField; }
    pemu::ChipGroup* quickChips() const { return m_chips; }
    pemu::CircularSpinner* loadingSpinner() const { return m_spinner; }
    pemu::CatalogListView* listView() const { return m_list; }
    pemu::CatalogProductModel* listModel() const { return m_model; }
    pemu::ProductTileDelegate* tileDelegate() const { return m_delegate; }
    pemu::EmptyCatalogView* emptyView() const { return m_empty; }
    QWidget* topBlock() const { return m_top; }
    // Holds the top block; scrolls it on a short window.
    pemu::CappedScrollArea* topScroll() const { return m_topScroll; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QWidget* buildTitleRow();
    QWidget* buildCountRow();
    void buildFilters();
    void applyTexts();
    void applyLayout();
    void fillLookupBox(pemu::LabeledComboBox* field, const Json& lookups, Json& shown);
    void selectValue(pemu::LabeledComboBox* field, const std::string& value);
    void redraw();
    // Starts indexing the controller's list when it is new; true while the shown list is not it.
    bool refreshIndex();
    void watchWindow();
    void keepOverlay(QWidget* overlay);

    ProductCatalogController* m_controller = nullptr;
    const pemu::Clock* m_clock;
    pemu::ProductImageCache* m_pictures = nullptr;

    // What the view owns.
    pemu::CatalogFilters m_filters;
    bool m_showFilters = false;
    std::optional<bool> m_filtersIconOpen;  // what the filters button's icon shows
    bool m_compact = false;
    bool m_shownOnce = false;

    // The product list shown and its search index, swapped in together. A large list is indexed
    // on a worker while the previous one stays on screen; a build for a list that is no longer
    // the controller's by the time it ends is dropped.
    std::shared_ptr<const pemu::ProductList> m_shownProducts;
    std::shared_ptr<const pemu::CatalogSearchIndex> m_index;
    pemu::CatalogSearchMemo m_searchMemo;
    std::shared_ptr<const pemu::ProductList> m_indexing;
    pemu::ForegroundReturn m_foreground;
    QPointer<QWidget> m_watchedWindow;
    std::vector<int> m_visible;
    Json m_shownCategories;
    Json m_shownSuppliers;
    QList<QPointer<QWidget>> m_overlays;

    QLabel* m_denied = nullptr;
    QWidget* m_page = nullptr;
    QWidget* m_topHost = nullptr;
    pemu::CappedScrollArea* m_topScroll = nullptr;
    QWidget* m_top = nullptr;
    QLabel* m_title = nullptr;
    pemu::TitleIconButton* m_add = nullptr;
    pemu::TitleIconButton* m_syncChanges = nullptr;
    pemu::TitleIconButton* m_syncProducts = nullptr;
    pemu::CatalogStatusLine* m_status = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_clearSearch = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_filtersButton = nullptr;
    QPushButton* m_clearFilters = nullptr;
    PemuFilterPanel* m_panel = nullptr;
    pemu::LabeledComboBox* m_categoryField = nullptr;
    pemu::LabeledComboBox* m_supplierField = nullptr;
    pemu::LabeledComboBox* m_statusField = nullptr;
    pemu::ChipGroup* m_chips = nullptr;
    QStackedWidget* m_listStack = nullptr;
    pemu::CircularSpinner* m_spinner = nullptr;
    pemu::CatalogListView* m_list = nullptr;
    pemu::CatalogProductModel* m_model = nullptr;
    pemu::ProductTileDelegate* m_delegate = nullptr;
    pemu::EmptyCatalogView* m_empty = nullptr;
};

// The products section's screen for the workspace, built from the workspace's inputs.
QWidget* makeProductCatalogScreen(const ProductCatalogInputs& inputs, QWidget* parent);
