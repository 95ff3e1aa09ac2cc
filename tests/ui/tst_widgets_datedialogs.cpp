/*
 * Drives the single-date and date-range dialogs as a user would and checks what they show and
 * answer. The answer tests open a dialog over a shown window, pass its result() task to awaitInto,
 * act on the calendar and the buttons, then poll a local outcome until the coroutine has filled
 * it. Other tests read headlines, captions, direction and colours from the live widgets, once per
 * interface language. A function ending in _data supplies the rows for the test of the same name,
 * and kFirst and kLast are the date limits that most dialogs here are given.
 */
#include "core/localization/CalendarTexts.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/DatePickerDialog.h"
#include "core/widgets/DateRangeDialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <cmath>

using pemu::DatePickerDialog;
using pemu::DateRange;
using pemu::DateRangeDialog;
using pemu::DateRangeSelection;

namespace {

// The two optionals answer different questions. An empty outer one means the dialog has not
// answered yet; a filled outer one around an empty inner one means it answered without a date, as
// on Cancel. QCoro tasks start at once, so the wait is already running when this returns, and
// `out` must outlive it.
template <typename T>
QCoro::Task<> awaitInto(QCoro::Task<std::optional<T>> wait, std::optional<std::optional<T>>* out)
{
    *out = co_await std::move(wait);
}

// Finds the button by its standard role and not by its caption, so the same call works in every
// language row.
QPushButton* button(QDialog* dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox*>()->button(which);
}

// Also the values an initial range is cut to when it reaches past them.
const QDate kFirst(2000, 1, 1);
// Lies beyond December 2026, so the language test can turn from that month to January 2027.
const QDate kLast(2027, 12, 31);

// What a user reads on a calendar: the month and year of its bar and the weekday of its first
// column, with where that column stands.
struct CalendarReading {
    QString month;
    QString year;
    QString firstWeekday;
    bool firstColumnAtTheRight = false;
};

// Relies on the object names Qt gives the inner widgets of QCalendarWidget. The result is a
// snapshot, so read again after turning the page.
CalendarReading read(QCalendarWidget* calendar)
{
    CalendarReading reading;
    reading.month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))->text();
    reading.year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"))->text();
    auto* days = calendar->findChild<QTableView*>();
    // Cell (0, 0) of Qt's calendar model is the first weekday's name only while the weekday header
    // is shown and the week-number column is not.
    const QModelIndex first = days->model()->index(0, 0);
    reading.firstWeekday = days->model()->data(first).toString();
    // The model's column 0 stays first in both directions and only its place on screen is
    // mirrored, so the direction has to be measured from geometry. This needs a calendar that has
    // been laid out.
    reading.firstColumnAtTheRight = days->visualRect(first).center().x() > days->viewport()->width() / 2;
    return reading;
}

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        // Undoes the sRGB curve, since luminance is a weighted sum of linear light. The three
        // weights add up to 1, so white has luminance 1 and black 0.
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Putting the lighter colour on top makes the argument order irrelevant and the ratio at least
    // 1. White and black give 1.05 / 0.05 = 21; two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of a painted icon: its most opaque pixel.
QColor inkOf(const QIcon& icon)
{
    const QImage image = icon.pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
    // Starts fully transparent, so the first pixel with any ink replaces it. Softened edge pixels
    // lose to solid ones, and among equally opaque pixels the first one scanned is kept. An icon
    // with nothing painted comes out as black.
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > best.alpha())
                best = pixel;
        }
    }
    best.setAlpha(255);
    return best;
}

}  // namespace

// Lets these types be test data columns for addColumn and QFETCH. The macro has to stand outside
// any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(std::optional<DateRange>)
Q_DECLARE_METATYPE(PemuLanguage)

class DateDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row lists the clicks in order and the range expected after the last one, not after
    // each.
    void clicksBuildARange_data()
    {
        QTest::addColumn<QList<QDate>>("clicks");
        QTest::addColumn<std::optional<DateRange>>("range");
        const QDate d1(2026, 3, 5), d2(2026, 3, 9), d0(2026, 3, 1);
        QTest::newRow("nothing") << QList<QDate>{} << std::optional<DateRange>();
        QTest::newRow("start only is one day") << QList<QDate>{d1} << std::optional<DateRange>(DateRange{d1, d1});
        QTest::newRow("start then end") << QList<QDate>{d1, d2} << std::optional<DateRange>(DateRange{d1, d2});
        QTest::newRow("same day twice") << QList<QDate>{d1, d1} << std::optional<DateRange>(DateRange{d1, d1});
        // A second click ends the range only if it is not before the start. 1 March comes before 5
        // March, so it becomes a new one-day range instead of the range being turned round.
        QTest::newRow("earlier day restarts") << QList<QDate>{d1, d0} << std::optional<DateRange>(DateRange{d0, d0});
        // Once start and end are set, the next click drops both and begins again from the clicked
        // day.
        QTest::newRow("third click restarts") << QList<QDate>{d1, d2, d0} << std::optional<DateRange>(DateRange{d0, d0});
    }

    void clicksBuildARange()
    {
        QFETCH(QList<QDate>, clicks);
        QFETCH(std::optional<DateRange>, range);
        DateRangeSelection selection;
        for (const QDate& day : clicks)
            selection.click(day);
        QCOMPARE(selection.range(), range);
    }

    void rangeDialogAnswersTheAwaitingCoroutine()
    {
        QWidget window;
        window.show();
        // Made on the heap because the dialog deletes itself on close, which the end of this test
        // checks.
        auto* dialog = new DateRangeDialog(&window, PemuLanguage::english, std::nullopt, kFirst, kLast, QStringLiteral("Date range"));
        dialog->open();
        std::optional<std::optional<DateRange>> outcome;
        auto task = awaitInto(dialog->result(), &outcome);
        // Without an initial range and before any click there is nothing to save.
        QVERIFY(!button(dialog, QDialogButtonBox::Save)->isEnabled());

        // Emitting the calendar's signal stands for a click on that day, without having to find
        // its cell on the page.
        Q_EMIT dialog->calendar()->clicked(QDate(2026, 3, 5));
        Q_EMIT dialog->calendar()->clicked(QDate(2026, 3, 9));
        QCOMPARE(dialog->calendar()->locale().language(), QLocale::English);
        const QPointer<QDialog> watch = dialog;
        QTest::mouseClick(button(dialog, QDialogButtonBox::Save), Qt::LeftButton);
        // Runs the event loop while it waits, so the coroutine may resume after the click has
        // returned.
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, std::optional<DateRange>(DateRange{QDate(2026, 3, 5), QDate(2026, 3, 9)}));
        QTRY_VERIFY(!watch);   // deletes itself on close
    }

    void rangeDialogStartsFromTheInitialRangeAndCancelGivesNothing()
    {
        QWidget window;
        window.show();
        const DateRange initial{QDate(2026, 2, 1), QDate(2026, 2, 20)};
        auto* dialog = new DateRangeDialog(&window, PemuLanguage::english, initial, kFirst, kLast);
        dialog->open();
        // The initial range counts as the selection before any click.
        QCOMPARE(dialog->selection(), std::optional<DateRange>(initial));

        std::optional<std::optional<DateRange>> outcome;
        auto task = awaitInto(dialog->result(), &outcome);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(outcome.has_value());
        // The outcome is filled but holds no range: cancelling does not hand back the initial one.
        QCOMPARE(*outcome, std::optional<DateRange>());
    }

    void rangeDialogKeepsTheInitialRangeInsideTheLimits()
    {
        // Both ends lie outside the limits and each is cut separately: 1 June 1999 becomes 1
        // January 2000, and 1 January 2030 becomes 31 December 2027.
        const DateRange initial{QDate(1999, 6, 1), QDate(2030, 1, 1)};
        // Never opened or closed, so unlike the other dialogs it can live on the stack.
        DateRangeDialog dialog(nullptr, PemuLanguage::english, initial, kFirst, kLast);
        QCOMPARE(dialog.selection(), std::optional<DateRange>(DateRange{kFirst, kLast}));
    }

    // Names, buttons and the direction of the week follow the interface language; numbers stay
    // in Latin digits.
    void pickersSpeakTheInterfaceLanguage_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("firstWeekday");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("rangeHeadline");
        QTest::addColumn<QString>("save");
        // The English week starts on Sunday at the left; the Arabic and Kurdish ones start on
        // Saturday at the right.
        QTest::newRow("english") << PemuLanguage::english << QStringLiteral("Tue, Dec 1") << QStringLiteral("OK")
                                 << QStringLiteral("Cancel") << QStringLiteral("December") << QStringLiteral("Sun")
                                 << Qt::LeftToRight << QStringLiteral("Dec 1, 2026 – Dec 14, 2026") << QStringLiteral("Save");
        QTest::newRow("arabic") << PemuLanguage::arabic << QStringLiteral("الثلاثاء، 1 ديسمبر") << QStringLiteral("موافق")
                                << QStringLiteral("إلغاء") << QStringLiteral("ديسمبر") << QStringLiteral("السبت")
                                << Qt::RightToLeft << QStringLiteral("1 ديسمبر 2026 – 14 ديسمبر 2026") << QStringLiteral("حفظ");
        QTest::newRow("kurdish") << PemuLanguage::kurdish << QStringLiteral("سێشەممە، 1 کانونی یەکەم") << QStringLiteral("باشە")
                                 << QStringLiteral("هەڵوەشاندنەوە") << QStringLiteral("کانونی یەکەم") << QStringLiteral("شەممە")
                                 << Qt::RightToLeft << QStringLiteral("1 کانونی یەکەم 2026 – 14 کانونی یەکەم 2026")
                                 << QStringLiteral("پاشەکەوت");
    }

    void pickersSpeakTheInterfaceLanguage()
    {
        QFETCH(PemuLanguage, language);
        QFETCH(QString, headline);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        QFETCH(QString, month);
        QFETCH(QString, firstWeekday);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, rangeHeadline);
        QFETCH(QString, save);
        QWidget window;
        window.resize(900, 700);
        window.show();

        // December is the last month of its year, so one page forward must change the year as well
        // as the month.
        auto* picker = new DatePickerDialog(&window, language, QDate(2026, 12, 1), kFirst, kLast);
        picker->open();
        QCOMPARE(picker->headline()->text(), headline);
        QCOMPARE(button(picker, QDialogButtonBox::Ok)->text(), ok);
        QCOMPARE(button(picker, QDialogButtonBox::Cancel)->text(), cancel);
        QCOMPARE(picker->layoutDirection(), direction);
        QCOMPARE(picker->calendar()->layoutDirection(), direction);
        // Read only after open(), because the column's place is taken from the laid-out table.
        CalendarReading reading = read(picker->calendar());
        QCOMPARE(reading.month, month);
        QCOMPARE(reading.year, QStringLiteral("2026"));
        QCOMPARE(reading.firstWeekday, firstWeekday);
        QCOMPARE(reading.firstColumnAtTheRight, direction == Qt::RightToLeft);
        // Turning the page keeps the year in Latin digits.
        picker->calendar()->showNextMonth();
        QCOMPARE(read(picker->calendar()).year, QStringLiteral("2027"));
        // Closes the picker before the range dialog opens over the same window.
        picker->reject();

        auto* range = new DateRangeDialog(&window, language, DateRange{QDate(2026, 12, 1), QDate(2026, 12, 14)}, kFirst, kLast);
        range->open();
        QCOMPARE(range->headline()->text(), rangeHeadline);
        QCOMPARE(button(range, QDialogButtonBox::Save)->text(), save);
        QCOMPARE(button(range, QDialogButtonBox::Cancel)->text(), cancel);
        QCOMPARE(range->calendar()->layoutDirection(), direction);
        reading = read(range->calendar());
        QCOMPARE(reading.month, month);
        QCOMPARE(reading.firstColumnAtTheRight, direction == Qt::RightToLeft);
        range->reject();
    }

    void digitsOfOtherScriptsReadAsLatin()
    {
        // Mixes Arabic-Indic digits, Extended Arabic-Indic digits and a Latin 7: both scripts are
        // converted, while the spaces and the Latin digit pass unchanged.
        QCOMPARE(pemu::calendar::latinDigits(QStringLiteral("٢٠٢٦ ۱۲ 7")), QStringLiteral("2026 12 7"));
        // The Kurdish names come from this toolkit's own locale data, not a fallback.
        QCOMPARE(pemu::calendar::namesLocale(PemuLanguage::kurdish).language(), QLocale::CentralKurdish);
    }

    // The month arrows stand on the calendar's bar in a colour that reads against it.
    void monthArrowsReadAgainstTheirBar_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("english") << PemuLanguage::english;
        QTest::newRow("arabic") << PemuLanguage::arabic;
    }

    void monthArrowsReadAgainstTheirBar()
    {
        // The language also picks the theme: the English row runs under build(), the other under
        // light(). It is applied before the window and the picker are created.
        QFETCH(PemuLanguage, language);
        (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).applyToApplication();
        QWidget window;
        window.resize(900, 700);
        window.show();
        auto* picker = new DatePickerDialog(&window, language, QDate(2026, 12, 1), kFirst, kLast);
        picker->open();
        auto* bar = picker->calendar()->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        QVERIFY(bar);
        const QColor background = bar->palette().color(bar->backgroundRole());
        // Pins the bar to the theme's primary colour, so the ratio below is measured against a
        // known background.
        QCOMPARE(background, QColor::fromRgba(PemuTheme::primary));
        for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
            auto* arrow = picker->calendar()->findChild<QToolButton*>(QLatin1String(name));
            QVERIFY(arrow);
            const double ratio = contrast(inkOf(arrow->icon()), background);
            // 3:1 is the WCAG minimum for graphical controls. On failure the message names the
            // arrow and its ratio, for example "qt_calendar_prevmonth: 2.41:1".
            QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1: %2:1").arg(QLatin1String(name)).arg(ratio, 0, 'f', 2)));
        }
        picker->reject();
    }

    void datePickerAnswersTheAwaitingCoroutine_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void datePickerAnswersTheAwaitingCoroutine()
    {
        QFETCH(bool, confirm);
        QWidget window;
        window.show();
        auto* dialog = new DatePickerDialog(&window, PemuLanguage::english, QDate(2026, 3, 5), QDate(2015, 1, 1), kLast, QStringLiteral("From date"));
        dialog->open();
        std::optional<std::optional<QDate>> outcome;
        auto task = awaitInto(dialog->result(), &outcome);
        // Changes the selection without a click signal, so OK has to answer with the calendar's
        // selected date.
        dialog->calendar()->setSelectedDate(QDate(2026, 3, 7));
        QTest::mouseClick(button(dialog, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        QTRY_VERIFY(outcome.has_value());
        // OK gives 7 March and not the initial 5 March; Cancel gives neither.
        QCOMPARE(*outcome, confirm ? std::optional<QDate>(QDate(2026, 3, 7)) : std::optional<QDate>());
    }
};

QTEST_MAIN(DateDialogsTest)
#include "tst_widgets_datedialogs.moc"
