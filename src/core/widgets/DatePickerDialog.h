#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/widgets/DialogFrame.h"
#include "core/widgets/PendingOutcome.h"

#include <QDate>

class QCalendarWidget;
class QLabel;

namespace pemu {

// Picks one day between first and last, in the interface language and its direction, on the
// app's in-window dialog card. Open it with open() and await result(): the chosen date, or
// nothing when cancelled or closed. It deletes itself when closed. An empty help text is the
// language's "Select date".
class DatePickerDialog : public DialogFrame {
    Q_OBJECT
public:
    DatePickerDialog(QWidget* parent, PemuLanguage language, const QDate& initial, const QDate& first, const QDate& last,
                     const QString& helpText = QString());
    ~DatePickerDialog() override;

    QCoro::Task<std::optional<QDate>> result() const { return m_outcome.wait(); }
    QCalendarWidget* calendar() const { return m_calendar; }
    QLabel* headline() const { return m_headline; }

Q_SIGNALS:
    void picked(const std::optional<QDate>& date);

private:
    void settle(std::optional<QDate> date);

    QCalendarWidget* m_calendar = nullptr;
    QLabel* m_headline = nullptr;
    PendingOutcome<QDate> m_outcome;
};

}  // namespace pemu
