#include "core/widgets/DateDialogParts.h"

#include "core/widgets/WidgetPalette.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
#include <QTextCharFormat>
#include <QToolButton>

namespace pemu::datedialog {

QLocale englishLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QCalendarWidget* makeCalendar(QWidget* parent, const QDate& first, const QDate& last)
{
    auto* calendar = new QCalendarWidget(parent);
    calendar->setLocale(englishLocale());
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    calendar->setDateRange(first, last);
    // No day is marked as a weekend: the weekend differs from shop to shop (Friday and Saturday
    // in most of the region), and red Saturdays and Sundays would be wrong here.
    QTextCharFormat plain;
    plain.setForeground(palette::ink());
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), plain);
    // The month arrows show only an arrow: name them, in the dialogs' English, for screen readers.
    for (const auto& [name, tip] : {std::pair{"qt_calendar_prevmonth", "Previous month"}, std::pair{"qt_calendar_nextmonth", "Next month"}}) {
        if (auto* arrow = calendar->findChild<QToolButton*>(QLatin1String(name)))
            arrow->setToolTip(QLatin1String(tip));
    }
    return calendar;
}

QLabel* makeHelpLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(palette::sized(12, 700));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, palette::mutedInk());
    label->setPalette(colours);
    return label;
}

QLabel* makeHeadline(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(palette::sized(22, 700));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, palette::ink());
    label->setPalette(colours);
    return label;
}

QDate clampDate(const QDate& date, const QDate& first, const QDate& last)
{
    if (first.isValid() && date < first)
        return first;
    if (last.isValid() && date > last)
        return last;
    return date;
}

QString mediumDate(const QDate& date)
{
    return englishLocale().toString(date, QStringLiteral("MMM d, yyyy"));
}

}  // namespace pemu::datedialog
