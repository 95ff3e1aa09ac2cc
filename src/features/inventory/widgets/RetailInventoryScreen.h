#pragma once

#include "core/localization/LanguageAware.h"
#include "features/workspace/SectionInputs.h"

#include <QCoroTask>
#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace pemu {

class ChipGroup;
class CircularSpinner;
class FlowLayout;

namespace inventory {
class InventoryController;
class InventoryRowsModel;
}

// The inventory section: the branch's stock from the saved catalog, its metrics, search and
// filters, the rows of one page as cards (compact) or a sortable table (wide), the product
// sheet and the printed report. The rules live in InventoryController and InventoryRules.
class RetailInventoryScreen : public QWidget, public LanguageAware {
    Q_OBJECT
public:
    explicit RetailInventoryScreen(RetailInventoryInputs inputs, QWidget* parent = nullptr);
    // Tests hand in their clock; the controller reads the catalog at once either way.
    RetailInventoryScreen(RetailInventoryInputs inputs, const Clock* clock, QWidget* parent = nullptr);
    ~RetailInventoryScreen() override;

    void setInputs(RetailInventoryInputs inputs);
    void applyLanguage(PemuLanguage language) override;

    inventory::InventoryController& controller() const { return *m_controller; }
    // Below 760 logical pixels of the screen's own width.
    bool compact() const { return m_compact; }

    // The print action: the report of every visible row, with a progress bar while it is made.
    QCoro::Task<> printReport();
    // Opens the sheet of the page row; resumes when it is closed.
    QCoro::Task<> showProduct(int pageRow);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildHeader();
    QWidget* buildMetrics();
    QWidget* buildFilters();
    QWidget* buildResults();

    void retranslate();
    void redrawHeader();
    void redrawMetrics();
    void redrawLookups();
    void redrawRows();
    void redrawActivity();
    void applyCompact();
    // The table's columns to its width: each whole where the room allows, see fitColumnWidths.
    void fitColumns();
    // The table as tall as its rows, at most the page's visible height less the page controls.
    void sizeTable();
    QString updatedLabel() const;

    RetailInventoryInputs m_inputs;
    inventory::InventoryController* m_controller = nullptr;
    inventory::InventoryRowsModel* m_rowsModel = nullptr;
    bool m_compact = false;

    QStackedWidget* m_root = nullptr;
    QLabel* m_deniedIcon = nullptr;
    QLabel* m_denied = nullptr;
    QScrollArea* m_scroll = nullptr;

    QLabel* m_headerIcon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_print = nullptr;
    QProgressBar* m_printProgress = nullptr;
    QToolButton* m_refresh = nullptr;
    CircularSpinner* m_refreshSpinner = nullptr;

    FlowLayout* m_metricsLayout = nullptr;
    std::array<QWidget*, 4> m_metricCards{};
    std::array<QLabel*, 4> m_metricValues{};
    std::array<QLabel*, 4> m_metricLabels{};

    QLineEdit* m_search = nullptr;
    QToolButton* m_clearSearch = nullptr;
    ChipGroup* m_chips = nullptr;
    QComboBox* m_categories = nullptr;
    QComboBox* m_suppliers = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_pageSizeNote = nullptr;
    QLabel* m_notice = nullptr;

    QStackedWidget* m_body = nullptr;
    CircularSpinner* m_loadingSpinner = nullptr;
    QLabel* m_messageIcon = nullptr;
    QLabel* m_message = nullptr;
    QListView* m_cards = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_range = nullptr;
    QToolButton* m_previous = nullptr;
    QLabel* m_pageLabel = nullptr;
    QToolButton* m_next = nullptr;
    int m_printsRunning = 0;
};

}  // namespace pemu
