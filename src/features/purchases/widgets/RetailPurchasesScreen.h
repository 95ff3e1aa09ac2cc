/*
 * Declares a widget that keeps one controller and the controls of its page as plain pointers, and
 * hands many of them out through inline accessors. The operations that can wait return QCoro
 * tasks, so a caller can await their end, while clearing the filters is a plain call. Apart from
 * the constructors, the two ways in for outside changes are setInputs for new workspace inputs and
 * applyLanguage for a language change.
 */
#pragma once

#include "core/localization/LanguageAware.h"
#include "features/purchases/RetailPurchasesController.h"

#include <QWidget>

// This class lives in the global namespace. Declared inside pemu, the same name would mean a
// different, incomplete type and the pointers below would not match.
class PemuFilterPanel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace pemu {

class CircularSpinner;
class PurchaseListModel;
class PurchaseProductFilterField;
class PurchasesConnectionView;

namespace composer {
class ComposerChoice;
class ComposerField;
}

// The purchases section of the workspace. The data side is RetailPurchasesController (files,
// server, drafts, timers); this view shows the header, the connection strip, the search and the
// filters, the count line, the error strip, the drafts on the device and the loaded purchases
// (model/view) with "Load more", and opens the composer and the purchase details over itself.
class RetailPurchasesScreen : public QWidget, public LanguageAware {
    Q_OBJECT
public:
    // Chosen when no timings are given. The inputs are taken by value, so the caller's own object
    // may change or go away afterwards.
    explicit RetailPurchasesScreen(RetailPurchasesInputs inputs, QWidget* parent = nullptr);
    // The timer periods and the clock are for tests.
    RetailPurchasesScreen(RetailPurchasesInputs inputs, RetailPurchasesTimings timings, const Clock& clock,
                          QWidget* parent = nullptr);
    ~RetailPurchasesScreen() override;

    // New inputs from the workspace (same key: language, token, offline flag).
    void setInputs(RetailPurchasesInputs inputs);
    void applyLanguage(PemuLanguage language) override;

    // ---- Operations of the controls (tests await them) ----
    QCoro::Task<> _newPurchase();
    // The index is copied into the coroutine and stays readable after a suspension, but it is only
    // a number: it does not follow a purchase whose row moves in the meantime.
    QCoro::Task<> _openPurchase(int rowIndex);
    void _clearFilters();
    QCoro::Task<> _choosePurchaseDates();

    // The accessors return borrowed pointers. Callers must not delete them, nor use them after
    // this screen is gone.
    RetailPurchasesController* controller() const { return m_controller; }
    PurchasesConnectionView* connectionView() const { return m_connection; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* errorLabel() const { return m_error; }
    QToolButton* refreshButton() const { return m_refresh; }
    QPushButton* newPurchaseButton() const { return m_new; }
    QLineEdit* searchEdit() const { return m_search; }
    PemuFilterPanel* filterPanel() const { return m_panel; }
    composer::ComposerChoice* supplierChoice() const { return m_supplier; }
    composer::ComposerChoice* paymentStatusChoice() const { return m_status; }
    composer::ComposerField* totalFromField() const { return m_totalFrom; }
    PurchaseProductFilterField* productField() const { return m_product; }
    QPushButton* applyButton() const { return m_apply; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* retryButton() const { return m_retry; }
    QListView* listView() const { return m_list; }
    QScrollArea* page() const { return m_page; }
    QLabel* emptyLabel() const { return m_empty; }
    QPushButton* loadMoreButton() const { return m_loadMore; }
    QList<QWidget*> draftTiles() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFilters();
    QWidget* buildBody();
    void applyTexts();
    void redraw();
    void refreshList();
    void rebuildDrafts();
    void fillChoices();
    void rebuildProductField();
    // The callback receives the filters by mutable reference and changes them in place; it returns
    // nothing.
    void editFilters(const std::function<void(PurchaseListFilters&)>& change);
    void panelInputs();

    RetailPurchasesController* m_controller = nullptr;
    // No starting value is written here, unlike the flag below, which starts as false.
    PemuLanguage m_textsLanguage;
    bool m_textsApplied = false;
    // Both Json values are held by value, so they keep their content when the object they were
    // copied from changes later.
    Json m_shownDrafts;
    Json m_shownOptions;
    // Holds an address, not a copy. An equal address does not prove equal contents, and the
    // pointer must not be followed once the list it points to is destroyed.
    const ProductList* m_shownProducts = nullptr;

    // The pointers from here down start as null, so code that runs while the page is still being
    // built must not assume that a later control exists. Widgets with a Qt parent are deleted by
    // that parent.
    QScrollArea* m_page = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_refresh = nullptr;
    CircularSpinner* m_refreshSpinner = nullptr;
    QPushButton* m_new = nullptr;
    PurchasesConnectionView* m_connection = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clearSearch = nullptr;
    PemuFilterPanel* m_panel = nullptr;
    composer::ComposerChoice* m_supplier = nullptr;
    composer::ComposerChoice* m_category = nullptr;
    QWidget* m_productHost = nullptr;
    PurchaseProductFilterField* m_product = nullptr;
    composer::ComposerChoice* m_status = nullptr;
    composer::ComposerChoice* m_type = nullptr;
    composer::ComposerChoice* m_currency = nullptr;
    composer::ComposerField* m_totalFrom = nullptr;
    composer::ComposerField* m_totalTo = nullptr;
    QWidget* m_footer = nullptr;
    QPushButton* m_dates = nullptr;
    QPushButton* m_clearFilters = nullptr;
    QPushButton* m_apply = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_errorStrip = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_retry = nullptr;
    CircularSpinner* m_spinner = nullptr;
    QWidget* m_drafts = nullptr;
    QLabel* m_draftsHeading = nullptr;
    QVBoxLayout* m_draftRows = nullptr;
    QLabel* m_empty = nullptr;
    QListView* m_list = nullptr;
    PurchaseListModel* m_model = nullptr;
    QPushButton* m_loadMore = nullptr;
    CircularSpinner* m_loadMoreSpinner = nullptr;
};

}  // namespace pemu
