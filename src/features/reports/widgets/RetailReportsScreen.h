#pragma once

#include "features/reports/RetailReportsInputs.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace pemu {
class CircularSpinner;
}

namespace pemu::reports {

class ReportFilterBar;
class ReportRowListModel;
class ReportTableModel;
class ReportsController;

// The reports section: header with print and refresh, the kind selector, the filter bar, the
// error banner, the summary cards, the rows of the page and the page buttons. The data side
// is the ReportsController; this widget only shows its state and forwards the controls.
class RetailReportsScreen : public QWidget {
    Q_OBJECT
public:
    explicit RetailReportsScreen(const RetailReportsInputs& inputs, QWidget* parent = nullptr,
                                 std::function<QDate()> today = {});
    ~RetailReportsScreen() override;

    void setInputs(const RetailReportsInputs& inputs);
    ReportsController* controller() const { return m_controller; }
    bool isCompact() const { return m_compact; }

    // The print action: prints the page on screen; a failure is told in a snack bar.
    QCoro::Task<> printReport();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFrame();
    void buildTabs();
    void showState();
    void showSummary();
    void showRows();
    void applyCompact(bool compact);

    ReportsController* m_controller;
    bool m_compact = false;
    bool m_started = false;
    QString m_tabsLanguageKey;
    QString m_tabsStyledFor;
    QString m_cardsKey;
    Json m_cardsSummary;
    std::optional<bool> m_chevronsRightToLeft;

    QLabel* m_permission = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_print = nullptr;
    QToolButton* m_printIcon = nullptr;
    QToolButton* m_refresh = nullptr;
    QFrame* m_selector = nullptr;
    QScrollArea* m_tabScroll = nullptr;
    QHBoxLayout* m_tabs = nullptr;
    QList<QPushButton*> m_tabButtons;
    ReportFilterBar* m_filters = nullptr;
    QFrame* m_errorBanner = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_summary = nullptr;
    QLabel* m_summaryTitle = nullptr;
    CircularSpinner* m_summarySpinner = nullptr;
    QGridLayout* m_cards = nullptr;
    QFrame* m_tableCard = nullptr;
    QLabel* m_tableTitle = nullptr;
    QLabel* m_tableCount = nullptr;
    CircularSpinner* m_tableSpinner = nullptr;
    QLabel* m_empty = nullptr;
    QTableView* m_table = nullptr;
    QListView* m_list = nullptr;
    ReportTableModel* m_tableModel = nullptr;
    ReportRowListModel* m_listModel = nullptr;
    QLabel* m_pageLabel = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
};

}  // namespace pemu::reports
