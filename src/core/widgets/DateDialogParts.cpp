#include "core/widgets/DateDialogParts.h"

#include "core/localization/CalendarTexts.h"
#include "core/localization/PemuStrings.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/WidgetPalette.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QEvent>
#include <QItemDelegate>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace pemu::datedialog {

namespace {

// The calendar's cells with the names of its locale but Latin digits.
class LatinDigitsDelegate : public QItemDelegate {
public:
    using QItemDelegate::QItemDelegate;

protected:
    void drawDisplay(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                     const QString& text) const override
    {
        QItemDelegate::drawDisplay(painter, option, rect, calendar::latinDigits(text));
    }
};

// A calendar whose navigation bar reads in the app's way. The toolkit writes the year anew in
// the locale's digits whenever the page or the locale changes: it is put back in Latin digits.
// The month arrows stand on the bar, which has the selection colour, and take the bar's text
// colour as its month and year do (the style's dark chevrons would hardly show on it); the
// toolkit sets them anew when the direction or the style changes.
class PickerCalendar : public QCalendarWidget {
public:
    explicit PickerCalendar(QWidget* parent) : QCalendarWidget(parent)
    {
        connect(this, &QCalendarWidget::currentPageChanged, this, [this] { showYearInLatinDigits(); });
    }

    void showYearInLatinDigits()
    {
        if (auto* year = findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")))
            year->setText(QString::number(yearShown()));
    }

    void paintMonthArrows()
    {
        const QColor ink = palette().color(QPalette::HighlightedText);
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        if (auto* previous = findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
            previous->setIcon(icons::icon(rightToLeft ? icons::paintChevronRight : icons::paintChevronLeft, ink, 20));
        if (auto* next = findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
            next->setIcon(icons::icon(rightToLeft ? icons::paintChevronLeft : icons::paintChevronRight, ink, 20));
    }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QCalendarWidget::event(event);
        switch (event->type()) {
        case QEvent::LocaleChange:
            showYearInLatinDigits();
            break;
        case QEvent::LayoutDirectionChange:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
            paintMonthArrows();
            break;
        default:
            break;
        }
        return handled;
    }
};

}  // namespace

QCalendarWidget* makeCalendar(QWidget* parent, PemuLanguage language, const QDate& first, const QDate& last)
{
    auto* calendar = new PickerCalendar(parent);
    const QLocale names = calendar::namesLocale(language);
    calendar->setLayoutDirection(textDirection(language));
    calendar->setLocale(names);
    calendar->setFirstDayOfWeek(names.firstDayOfWeek());
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    calendar->setDateRange(first, last);
    if (auto* days = calendar->findChild<QTableView*>())
        days->setItemDelegate(new LatinDigitsDelegate(days));
    // Typing a year takes Latin digits too.
    if (auto* yearEdit = calendar->findChild<QSpinBox*>())
        yearEdit->setLocale(QLocale::c());
    calendar->showYearInLatinDigits();
    calendar->paintMonthArrows();
    // No day is marked as a weekend: the weekend differs from shop to shop (Friday and Saturday
    // in most of the region), and red Saturdays and Sundays would be wrong here.
    QTextCharFormat plain;
    plain.setForeground(palette::ink());
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), plain);
    // The month arrows show only an arrow: name them for screen readers.
    const PemuStrings strings(language);
    for (const auto& [name, tip] : {std::pair{"qt_calendar_prevmonth", strings.datePreviousMonth()},
                                    std::pair{"qt_calendar_nextmonth", strings.dateNextMonth()}}) {
        if (auto* arrow = calendar->findChild<QToolButton*>(QLatin1String(name)))
            arrow->setToolTip(tip);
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

QDialogButtonBox* makeButtons(QWidget* parent, PemuLanguage language, bool saves)
{
    const PemuStrings strings(language);
    const QDialogButtonBox::StandardButton confirm = saves ? QDialogButtonBox::Save : QDialogButtonBox::Ok;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | confirm, parent);
    buttons->button(QDialogButtonBox::Cancel)->setText(strings.cancel());
    buttons->button(confirm)->setText(saves ? strings.dateSave() : strings.dateOk());
    return buttons;
}

QDate clampDate(const QDate& date, const QDate& first, const QDate& last)
{
    if (first.isValid() && date < first)
        return first;
    if (last.isValid() && date > last)
        return last;
    return date;
}

}  // namespace pemu::datedialog
