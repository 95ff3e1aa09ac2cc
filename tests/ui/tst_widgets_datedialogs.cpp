#include "core/widgets/DatePickerDialog.h"
#include "core/widgets/DateRangeDialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

using pemu::DatePickerDialog;
using pemu::DateRange;
using pemu::DateRangeDialog;
using pemu::DateRangeSelection;

namespace {

template <typename T>
QCoro::Task<> awaitInto(QCoro::Task<std::optional<T>> wait, std::optional<std::optional<T>>* out)
{
    *out = co_await std::move(wait);
}

QPushButton* button(QDialog* dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox*>()->button(which);
}

const QDate kFirst(2000, 1, 1);
const QDate kLast(2027, 12, 31);

}  // namespace

Q_DECLARE_METATYPE(std::optional<DateRange>)

class DateDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clicksBuildARange_data()
    {
        QTest::addColumn<QList<QDate>>("clicks");
        QTest::addColumn<std::optional<DateRange>>("range");
        const QDate d1(2026, 3, 5), d2(2026, 3, 9), d0(2026, 3, 1);
        QTest::newRow("nothing") << QList<QDate>{} << std::optional<DateRange>();
        QTest::newRow("start only is one day") << QList<QDate>{d1} << std::optional<DateRange>(DateRange{d1, d1});
        QTest::newRow("start then end") << QList<QDate>{d1, d2} << std::optional<DateRange>(DateRange{d1, d2});
        QTest::newRow("same day twice") << QList<QDate>{d1, d1} << std::optional<DateRange>(DateRange{d1, d1});
        QTest::newRow("earlier day restarts") << QList<QDate>{d1, d0} << std::optional<DateRange>(DateRange{d0, d0});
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
        auto* dialog = new DateRangeDialog(&window, std::nullopt, kFirst, kLast, QStringLiteral("Date range"));
        dialog->open();
        std::optional<std::optional<DateRange>> outcome;
        auto task = awaitInto(dialog->result(), &outcome);
        QVERIFY(!button(dialog, QDialogButtonBox::Save)->isEnabled());

        Q_EMIT dialog->calendar()->clicked(QDate(2026, 3, 5));
        Q_EMIT dialog->calendar()->clicked(QDate(2026, 3, 9));
        QCOMPARE(dialog->calendar()->locale().language(), QLocale::English);
        const QPointer<QDialog> watch = dialog;
        QTest::mouseClick(button(dialog, QDialogButtonBox::Save), Qt::LeftButton);
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, std::optional<DateRange>(DateRange{QDate(2026, 3, 5), QDate(2026, 3, 9)}));
        QTRY_VERIFY(!watch);   // deletes itself on close
    }

    void rangeDialogStartsFromTheInitialRangeAndCancelGivesNothing()
    {
        QWidget window;
        window.show();
        const DateRange initial{QDate(2026, 2, 1), QDate(2026, 2, 20)};
        auto* dialog = new DateRangeDialog(&window, initial, kFirst, kLast);
        dialog->open();
        QCOMPARE(dialog->selection(), std::optional<DateRange>(initial));

        std::optional<std::optional<DateRange>> outcome;
        auto task = awaitInto(dialog->result(), &outcome);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, std::optional<DateRange>());
    }

    void rangeDialogKeepsTheInitialRangeInsideTheLimits()
    {
        const DateRange initial{QDate(1999, 6, 1), QDate(2030, 1, 1)};
        DateRangeDialog dialog(nullptr, initial, kFirst, kLast);
        QCOMPARE(dialog.selection(), std::optional<DateRange>(DateRange{kFirst, kLast}));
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
        auto* dialog = new DatePickerDialog(&window, QDate(2026, 3, 5), QDate(2015, 1, 1), kLast, QStringLiteral("From date"));
        dialog->open();
        std::optional<std::optional<QDate>> outcome;
        auto task = awaitInto(dialog->result(), &outcome);
        dialog->calendar()->setSelectedDate(QDate(2026, 3, 7));
        QTest::mouseClick(button(dialog, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, confirm ? std::optional<QDate>(QDate(2026, 3, 7)) : std::optional<QDate>());
    }
};

QTEST_MAIN(DateDialogsTest)
#include "tst_widgets_datedialogs.moc"
