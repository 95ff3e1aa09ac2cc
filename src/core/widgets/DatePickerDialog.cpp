#include "core/widgets/DatePickerDialog.h"

#include "core/widgets/DateDialogParts.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace pemu {

DatePickerDialog::DatePickerDialog(QWidget* parent, const QDate& initial, const QDate& first, const QDate& last,
                                   const QString& helpText)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::LeftToRight);
    setWindowTitle(helpText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 12);
    layout->addWidget(datedialog::makeHelpLabel(this, helpText));
    m_headline = datedialog::makeHeadline(this);
    layout->addWidget(m_headline);
    m_calendar = datedialog::makeCalendar(this, first, last);
    layout->addWidget(m_calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);

    const auto showDate = [this](const QDate& date) {
        m_headline->setText(datedialog::englishLocale().toString(date, QStringLiteral("ddd, MMM d")));
    };
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this, showDate] { showDate(m_calendar->selectedDate()); });
    m_calendar->setSelectedDate(datedialog::clampDate(initial.isValid() ? initial : QDate::currentDate(), first, last));
    showDate(m_calendar->selectedDate());

    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this](int code) {
        settle(code == QDialog::Accepted ? std::optional<QDate>(m_calendar->selectedDate()) : std::nullopt);
    });
}

DatePickerDialog::~DatePickerDialog()
{
    m_outcome.settle(std::nullopt);
}

void DatePickerDialog::settle(std::optional<QDate> date)
{
    if (m_outcome.settle(date))
        Q_EMIT picked(date);
}

}  // namespace pemu
