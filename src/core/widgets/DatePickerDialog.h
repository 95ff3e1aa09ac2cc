#pragma once

#include "core/widgets/PendingOutcome.h"

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;

namespace pemu {

// Picks one day between first and last. Open it with open() and await result(): the chosen
// date, or nothing when cancelled or closed. It deletes itself when closed.
class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    DatePickerDialog(QWidget* parent, const QDate& initial, const QDate& first, const QDate& last,
                     const QString& helpText = QStringLiteral("Select date"));
    ~DatePickerDialog() override;

    QCoro::Task<std::optional<QDate>> result() const { return m_outcome.wait(); }
    QCalendarWidget* calendar() const { return m_calendar; }

Q_SIGNALS:
    void picked(const std::optional<QDate>& date);

private:
    void settle(std::optional<QDate> date);

    QCalendarWidget* m_calendar = nullptr;
    QLabel* m_headline = nullptr;
    PendingOutcome<QDate> m_outcome;
};

}  // namespace pemu
