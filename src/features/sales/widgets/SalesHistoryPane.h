#pragma once

#include "core/util/Json.h"

#include <QCoroTask>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace pemu {

class CircularSpinner;
class FlowLayout;
class RetailSalesController;
class SalesHistoryModel;

// The body of the sales screen in history mode: the search field, the date and payment
// filters (and the currency filter when the branch sells in two or more currencies), one
// summary card per currency, the invoice list and "Load older invoices". It keeps no data of
// its own: refresh() redraws it from the controller's state, and every control calls the
// controller.
class SalesHistoryPane : public QWidget {
    Q_OBJECT
public:
    SalesHistoryPane(RetailSalesController& controller, QWidget* parent = nullptr);

    // Redraws from the controller's state (texts, enabled states, cards, list).
    void refresh();

    // The date-range picker of the filters; loads page 1 when a range is picked.
    QCoro::Task<> _chooseHistoryRange();

    // ---- Parts, for checks ----
    QLineEdit* searchField() const { return m_search; }
    QToolButton* clearSearchButton() const { return m_clearSearch; }
    QPushButton* dateButton() const { return m_date; }
    QToolButton* clearDatesButton() const { return m_clearDates; }
    QComboBox* statusBox() const { return m_status; }
    QComboBox* typeBox() const { return m_type; }
    QComboBox* currencyBox() const { return m_currency; }
    QWidget* summaryCards() const { return m_cards; }
    QListView* list() const { return m_list; }
    QScrollArea* page() const { return m_page; }
    SalesHistoryModel* model() const { return m_model; }
    QLabel* emptyLabel() const { return m_empty; }
    QPushButton* loadMoreButton() const { return m_loadMore; }
    CircularSpinner* listSpinner() const { return m_listSpinner; }

private:
    void build();
    void fillChoices();
    void rebuildCards();
    void runFilter(QCoro::Task<> task);

    RetailSalesController& m_controller;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clearSearch = nullptr;
    QPushButton* m_date = nullptr;
    QToolButton* m_clearDates = nullptr;
    QComboBox* m_status = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_currency = nullptr;
    QWidget* m_cards = nullptr;
    FlowLayout* m_cardsLayout = nullptr;
    QScrollArea* m_page = nullptr;
    QStackedWidget* m_listArea = nullptr;
    QListView* m_list = nullptr;
    SalesHistoryModel* m_model = nullptr;
    QLabel* m_empty = nullptr;
    CircularSpinner* m_listSpinner = nullptr;
    QPushButton* m_loadMore = nullptr;
    CircularSpinner* m_loadMoreSpinner = nullptr;

    // What the drop-downs and cards were last filled from, so a redraw keeps them when unchanged.
    Json m_shownSummaries;
    Json m_shownCurrencies;
    Json m_shownOptions;
    int m_shownLanguage = -1;
    bool m_filling = false;
};

}  // namespace pemu
