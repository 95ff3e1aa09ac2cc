/*
 * Lays a help line, a headline, a month calendar and two buttons on the card, and hands back one
 * day. The calendar holds the chosen date: each change of its selection rewrites the headline, and
 * the date is read from it once the dialog is accepted. Every finish runs through settle(), which
 * fills the outcome behind result() before it emits picked().
 */
#include "core/widgets/DatePickerDialog.h"

#include "core/localization/CalendarTexts.h"
#include "core/localization/PemuStrings.h"
#include "core/widgets/DateDialogParts.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace pemu {

DatePickerDialog::DatePickerDialog(QWidget* parent, PemuLanguage language, const QDate& initial, const QDate& first,
                                   const QDate& last, const QString& helpText)
    : DialogFrame(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setLayoutDirection(textDirection(language));
    setCardWidth(380);
    const QString help = helpText.isEmpty() ? PemuStrings(language).dateSelect() : helpText;
    setWindowTitle(help);

    QWidget* content = body();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 18, 20, 12);
    layout->addWidget(datedialog::makeHelpLabel(content, help));
    m_headline = datedialog::makeHeadline(content);
    layout->addWidget(m_headline);
    m_calendar = datedialog::makeCalendar(content, language, first, last);
    layout->addWidget(m_calendar);
    QDialogButtonBox* buttons = datedialog::makeButtons(content, language, false);
    layout->addWidget(buttons);

    const auto showDate = [this, language](const QDate& date) { m_headline->setText(calendar::headline(language, date)); };
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this, showDate] { showDate(m_calendar->selectedDate()); });
    // An invalid initial date becomes today, then the limits apply: with a range ending on 10
    // March, 15 March opens on the 10th.
    m_calendar->setSelectedDate(datedialog::clampDate(initial.isValid() ? initial : QDate::currentDate(), first, last));
    // Setting the date the calendar already has emits no selectionChanged, so without this call
    // the headline could stay empty.
    showDate(m_calendar->selectedDate());

    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this](int code) {
        settle(code == QDialog::Accepted ? std::optional<QDate>(m_calendar->selectedDate()) : std::nullopt);
    });
    setInitialFocus(m_calendar);
}

DatePickerDialog::~DatePickerDialog()
{
    // Ends the wait with nothing when the dialog is destroyed; picked() is not emitted from here.
    m_outcome.settle(std::nullopt);
}

void DatePickerDialog::settle(std::optional<QDate> date)
{
    if (m_outcome.settle(date))
        Q_EMIT picked(date);
}

}  // namespace pemu
