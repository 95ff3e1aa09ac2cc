#include "core/widgets/DateRangeDialog.h"

#include "core/widgets/DateDialogParts.h"
#include "core/widgets/WidgetPalette.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace pemu {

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

DateRangeDialog::DateRangeDialog(QWidget* parent, const std::optional<DateRange>& initial, const QDate& first,
                                 const QDate& last, const QString& helpText)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::LeftToRight);
    setWindowTitle(helpText);

    std::optional<DateRange> start = initial;
    if (start) {
        start->start = datedialog::clampDate(start->start, first, last);
        start->end = datedialog::clampDate(start->end, first, last);
    }
    m_selection = DateRangeSelection(start);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 12);
    layout->addWidget(datedialog::makeHelpLabel(this, helpText));
    m_headline = datedialog::makeHeadline(this);
    layout->addWidget(m_headline);
    m_calendar = datedialog::makeCalendar(this, first, last);
    layout->addWidget(m_calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Save, this);
    m_save = buttons->button(QDialogButtonBox::Save);
    layout->addWidget(buttons);

    if (m_selection.start().isValid())
        m_calendar->setSelectedDate(m_selection.start());
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangeDialog::onDateClicked);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this](int code) {
        settle(code == QDialog::Accepted ? m_selection.range() : std::nullopt);
    });
    showSelection();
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
    m_headline->setText((start.isValid() ? datedialog::mediumDate(start) : QStringLiteral("Start Date"))
                        + QStringLiteral(" – ")
                        + (end.isValid() ? datedialog::mediumDate(end) : QStringLiteral("End Date")));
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
