#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/widgets/DialogFrame.h"
#include "core/widgets/PendingOutcome.h"

#include <QDate>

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

// Picks a range of days between first and last, in the interface language and its direction,
// on the app's in-window dialog card. Open it with open() and await result(): the chosen range,
// or nothing when cancelled or closed. It deletes itself when closed. An empty help text is the
// language's "Select range".
class DateRangeDialog : public DialogFrame {
    Q_OBJECT
public:
    DateRangeDialog(QWidget* parent, PemuLanguage language, const std::optional<DateRange>& initial, const QDate& first,
                    const QDate& last, const QString& helpText = QString());
    ~DateRangeDialog() override;

    QCoro::Task<std::optional<DateRange>> result() const { return m_outcome.wait(); }
    QCalendarWidget* calendar() const { return m_calendar; }
    std::optional<DateRange> selection() const { return m_selection.range(); }
    QLabel* headline() const { return m_headline; }

Q_SIGNALS:
    void picked(const std::optional<DateRange>& range);

private:
    void onDateClicked(const QDate& date);
    void showSelection();
    void settle(std::optional<DateRange> range);

    PemuLanguage m_language;
    DateRangeSelection m_selection;
    QCalendarWidget* m_calendar = nullptr;
    QLabel* m_headline = nullptr;
    QPushButton* m_save = nullptr;
    PendingOutcome<DateRange> m_outcome;
};

}  // namespace pemu
