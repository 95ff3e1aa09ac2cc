/*
 * Lets the user build a range of days by clicking on one calendar. The calendar only reports
 * clicks and shows colours; the range itself lives in m_selection, which knows nothing of widgets.
 * Each click goes to m_selection first, and showSelection() then redraws the headline, the Save
 * button and the day colours from it. On finishing, the range or nothing goes through settle() to
 * the waiting result and to picked().
 */
#include "core/widgets/DateRangeDialog.h"

#include "core/localization/CalendarTexts.h"
#include "core/localization/PemuStrings.h"
#include "core/widgets/DateDialogParts.h"
#include "core/widgets/WidgetPalette.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace pemu {

// A range without a valid start leaves the selection empty. An end that is invalid or before the
// start is dropped and the start kept, so the end is never before the start.
DateRangeSelection::DateRangeSelection(const std::optional<DateRange>& initial)
{
    if (initial && initial->start.isValid()) {
        m_start = initial->start;
        if (initial->end.isValid() && initial->end >= initial->start)
            m_end = initial->end;
    }
}

void DateRangeSelection::click(const QDate& date)
{
    if (!date.isValid())
        return;
    // Clicks on the 5th and the 9th give 5 to 9; a click on the 7th then starts over at the 7th,
    // and one on the 3rd moves the start there. A second click on the start itself sets the end to
    // the same day.
    if (!m_start.isValid() || m_end.isValid() || date < m_start) {
        m_start = date;
        m_end = QDate();
    } else {
        m_end = date;
    }
}

std::optional<DateRange> DateRangeSelection::range() const
{
    if (!m_start.isValid())
        return std::nullopt;
    return DateRange{m_start, m_end.isValid() ? m_end : m_start};
}

DateRangeDialog::DateRangeDialog(QWidget* parent, PemuLanguage language, const std::optional<DateRange>& initial,
                                 const QDate& first, const QDate& last, const QString& helpText)
    : DialogFrame(parent), m_language(language)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setLayoutDirection(textDirection(language));
    setCardWidth(380);
    const QString help = helpText.isEmpty() ? PemuStrings(language).dateRangeSelect() : helpText;
    setWindowTitle(help);

    // Each end is clamped by itself: with limits 10 to 20, a range of 5 to 15 becomes 10 to 15,
    // and one of 2 to 5 shrinks to the 10th alone.
    std::optional<DateRange> start = initial;
    if (start) {
        start->start = datedialog::clampDate(start->start, first, last);
        start->end = datedialog::clampDate(start->end, first, last);
    }
    m_selection = DateRangeSelection(start);

    QWidget* content = body();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 18, 20, 12);
    layout->addWidget(datedialog::makeHelpLabel(content, help));
    m_headline = datedialog::makeHeadline(content);
    layout->addWidget(m_headline);
    m_calendar = datedialog::makeCalendar(content, language, first, last);
    layout->addWidget(m_calendar);
    QDialogButtonBox* buttons = datedialog::makeButtons(content, language, true);
    m_save = buttons->button(QDialogButtonBox::Save);
    layout->addWidget(buttons);

    // This emits no clicked(), so it turns the calendar to the start without altering m_selection.
    if (m_selection.start().isValid())
        m_calendar->setSelectedDate(m_selection.start());
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangeDialog::onDateClicked);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this](int code) {
        settle(code == QDialog::Accepted ? m_selection.range() : std::nullopt);
    });
    // Needs the headline, the calendar and the Save button, so it comes after all three are set.
    showSelection();
    setInitialFocus(m_calendar);
}

DateRangeDialog::~DateRangeDialog()
{
    m_outcome.settle(std::nullopt);
}

void DateRangeDialog::onDateClicked(const QDate& date)
{
    m_selection.click(date);
    showSelection();
}

void DateRangeDialog::showSelection()
{
    const QDate start = m_selection.start();
    const QDate end = m_selection.end();
    const PemuStrings strings(m_language);
    m_headline->setText((start.isValid() ? calendar::mediumDate(m_language, start) : strings.dateStart())
                        + QStringLiteral(" – ")
                        + (end.isValid() ? calendar::mediumDate(m_language, end) : strings.dateEnd()));
    // A start alone is enough to save, because range() then gives a one-day range.
    m_save->setEnabled(start.isValid());

    // Mark the range on the calendar: the ends in full colour, the days between tinted.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    if (!start.isValid())
        return;
    QTextCharFormat inside;
    inside.setBackground(palette::withAlpha(palette::primary(), 0x2E));
    QTextCharFormat edge;
    edge.setBackground(palette::primary());
    edge.setForeground(Qt::white);
    // Without an end both edges fall on the start and the loop has no days. For 5 to 9 it tints
    // the 6th, 7th and 8th.
    const QDate last = end.isValid() ? end : start;
    for (QDate day = start.addDays(1); day < last; day = day.addDays(1))
        m_calendar->setDateTextFormat(day, inside);
    m_calendar->setDateTextFormat(start, edge);
    m_calendar->setDateTextFormat(last, edge);
}

void DateRangeDialog::settle(std::optional<DateRange> range)
{
    if (m_outcome.settle(range))
        Q_EMIT picked(range);
}

}  // namespace pemu
