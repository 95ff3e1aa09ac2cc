#pragma once

#include "core/widgets/PendingOutcome.h"

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace pemu {

struct DateRange {
    QDate start;
    QDate end;
    friend bool operator==(const DateRange&, const DateRange&) = default;
};

// How clicks on a calendar build a range: the first click sets the start, the next click on or
// after it sets the end; a click before the start, or any click once both are set, starts over.
class DateRangeSelection {
public:
    DateRangeSelection() = default;
    explicit DateRangeSelection(const std::optional<DateRange>& initial);

    void click(const QDate& date);
    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    // Start to end; a start alone is a one-day range; nothing without a start.
    std::optional<DateRange> range() const;

private:
    QDate m_start;
    QDate m_end;
};

// Picks a range of days between first and last. Open it with open() and await result(): the
// chosen range, or nothing when cancelled or closed. It deletes itself when closed.
class DateRangeDialog : public QDialog {
    Q_OBJECT
public:
    DateRangeDialog(QWidget* parent, const std::optional<DateRange>& initial, const QDate& first, const QDate& last,
                    const QString& helpText = QStringLiteral("Select range"));
    ~DateRangeDialog() override;

    QCoro::Task<std::optional<DateRange>> result() const { return m_outcome.wait(); }
    QCalendarWidget* calendar() const { return m_calendar; }
    std::optional<DateRange> selection() const { return m_selection.range(); }

Q_SIGNALS:
    void picked(const std::optional<DateRange>& range);

private:
    void onDateClicked(const QDate& date);
    void showSelection();
    void settle(std::optional<DateRange> range);

    DateRangeSelection m_selection;
    QCalendarWidget* m_calendar = nullptr;
    QLabel* m_headline = nullptr;
    QPushButton* m_save = nullptr;
    PendingOutcome<DateRange> m_outcome;
};

}  // namespace pemu
