#pragma once

#include <QFrame>
#include <QPointer>

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pemu::reports {

class ReportsController;
struct Option;

// The filter bar of the reports screen: period chips and dates (not for inventory), the branch
// when there are several, the kind's drop-downs and totals, then search and "Apply". Choices
// load page 1 at once; typed text counts from the next load.
class ReportFilterBar : public QFrame {
    Q_OBJECT
public:
    ReportFilterBar(ReportsController* controller, QWidget* parent = nullptr);

    // Shows the controller's state: texts of the language, the kind's fields, values, enabled.
    void refresh();
    void setCompact(bool compact);

    QLineEdit* searchField() const { return m_search; }
    QLineEdit* totalFromField() const { return m_totalFrom; }
    QLineEdit* totalToField() const { return m_totalTo; }
    QPushButton* applyButton() const { return m_apply; }
    QComboBox* paymentStatusBox() const { return m_paymentStatus; }

private:
    QComboBox* makeBox();
    void fill(QComboBox* box, const QList<Option>& options, const QString& value);
    void pushTexts();
    void pickDate(bool isFrom);
    void layoutFields();

    ReportsController* m_controller;
    bool m_syncing = false;
    bool m_compact = false;
    QWidget* m_period = nullptr;
    QPushButton* m_today = nullptr;
    QPushButton* m_week = nullptr;
    QPushButton* m_month = nullptr;
    QPushButton* m_from = nullptr;
    QPushButton* m_to = nullptr;
    QGridLayout* m_fields = nullptr;
    QLabel* m_branchLabel = nullptr;
    QComboBox* m_branch = nullptr;
    QComboBox* m_paymentStatus = nullptr;
    QComboBox* m_paymentMethod = nullptr;
    QComboBox* m_currency = nullptr;
    QLineEdit* m_totalFrom = nullptr;
    QLineEdit* m_totalTo = nullptr;
    QComboBox* m_itemStatus = nullptr;
    QComboBox* m_sessionStatus = nullptr;
    QComboBox* m_returnType = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_searchIcon = nullptr;
    QPushButton* m_apply = nullptr;
    QList<QPair<QLabel*, QWidget*>> m_labelled;
};

}  // namespace pemu::reports
