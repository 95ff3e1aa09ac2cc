// The history mode of the sales screen as a user meets it: the filters, the summary cards, the
// invoice list with "Load older invoices", the sale-detail dialog and the return dialog.
#include "core/theme/PemuTheme.h"
#include "core/widgets/BidiText.h"
#include "SalesTestScene.h"

#include "core/widgets/DateRangeDialog.h"
#include "core/widgets/SnackBar.h"
#include "devserver/Faults.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SaleHistoryDialogs.h"
#include "features/sales/widgets/SalesHistoryList.h"
#include "features/sales/widgets/SalesHistoryPane.h"
#include "support/AccessibilityWalk.h"
#include "support/PdfInspection.h"
#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

using pemu::RetailSalesScreen;
using pemu::SaleDetailDialog;
using pemu::SaleReturnDialog;
using pemu::SalesHistoryPane;
using pemu::devserver::SalesData;
using pemu::test::SalesScene;
using pemu::test::settled;

namespace {

// Returns null when none is visible, so it can be polled inside QTRY_VERIFY until the dialog
// appears. The type must have Q_OBJECT for qobject_cast; subclasses match too.
template <typename Dialog>
Dialog* visibleDialog()
{
    // Dialogs are drawn inside their window: look among all widgets, not only windows.
    for (QWidget* widget : QApplication::allWidgets()) {
        // The visibility check skips dialogs that are closed but not yet deleted, which would
        // otherwise be found again.
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Saves what the user sees when PEMU_SCREENSHOTS names a folder.
void keepScreenshot(QWidget* widget, const QString& name)
{
    // An unset variable reads as an empty string and nothing is saved. With the folder
    // "/tmp/shots" and the name "detail-en" the picture is "/tmp/shots/detail-en.png". The result
    // of save() is not checked, so a picture that cannot be written does not fail the test.
    const QString folder = qEnvironmentVariable("PEMU_SCREENSHOTS");
    if (!folder.isEmpty())
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace

// Most tests open the real screen through openHistory, act on its widgets, and wait for the effect
// in the widgets, the controller's state or the request log. Requests and dialogs finish later in
// the event loop, so results are polled with QTRY macros rather than checked right after a click.
// Two tests build the detail dialog directly, because they need texts and rights of their own.
class TestSalesHistoryScreen : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SalesScene> m_scene;
    // Declared after the scene and reset before it: its controller was built from the scene's
    // inputs.
    std::unique_ptr<RetailSalesScreen> m_screen;

    // The pane belongs to the screen, so the pointer is good until cleanup. Null means that one of
    // the waits ran out, and the tests check it before they use it.
    SalesHistoryPane* openHistory(PemuLanguage language = PemuLanguage::english, int width = 1280)
    {
        // Added before the screen exists. With the five sales branch 1 already has this makes 45:
        // a first page of 30 and a second of 15.
        m_scene->salesRoutes().withSales([](SalesData& sales) {
            sales.addDemoHistory(1, 40, "2026-12-16");
            return 0;
        });
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.language = language;
        m_screen = std::make_unique<RetailSalesScreen>(inputs, pemu::RetailSalesTimings{std::chrono::hours(1)},
                                                       pemu::Clock::system());
        // Sized before it is shown, so the first layout is already the wide or the narrow one
        // under test.
        m_screen->resize(width, 820);
        m_screen->show();
        if (!QTest::qWaitFor([&] { return settled(*m_screen->controller()) && m_screen->controller()->state().online; },
                             20000))
            return nullptr;
        m_screen->historyButton()->click();
        // One list request is not enough: the screen has already asked once while starting, so the
        // second is the sign that the click led to a load.
        if (!QTest::qWaitFor([&] { return !m_screen->controller()->state().historyLoading
                                          && m_scene->count("GET", "/sales") >= 2; },
                             20000))
            return nullptr;
        return m_screen->historyView();
    }

private Q_SLOTS:
    // As in the app: the theme names the icons in fields and the controls for screen readers.
    void initTestCase() { PemuTheme::light().applyToApplication(); }
    void init()
    {
        m_scene = std::make_unique<SalesScene>();
        // Longer than the 20 seconds the tests wait, so a message cannot vanish before it has been
        // compared. The setting is static and holds for every snack bar.
        pemu::SnackBar::setDisplayDuration(std::chrono::seconds(60));
    }
    void cleanup()
    {
        // The screen goes first, while the server its controller talks to still exists; the scene
        // goes last.
        m_screen.reset();
        // Removes dialogs without a parent that a test left behind, also after a failure. The cast
        // gives null for other widgets, and deleting null does nothing.
        for (QWidget* widget : QApplication::topLevelWidgets())
            delete qobject_cast<QDialog*>(widget);
        m_scene.reset();
    }

    void historyModeShowsFiltersCardsAndTheList()
    {
        SalesHistoryPane* opened = openHistory();
        QVERIFY(opened);
        SalesHistoryPane& pane = *opened;
        QVERIFY(pane.isVisible());
        QVERIFY(!m_screen->productsPane()->isVisible());
        QCOMPARE(m_screen->titleLabel()->text(), PemuStrings(PemuLanguage::english).saleHistory());
        QCOMPARE(pane.model()->rowCount(), 30);
        // The row text carries invisible direction marks, so they are removed before comparing.
        // "Invoice #" is nine characters long; the number after it is left out of the check.
        QCOMPARE(pemu::bidi::withoutMarks(pane.model()->data(pane.model()->index(0), Qt::DisplayRole).toString()).left(9), QStringLiteral("Invoice #"));
        QVERIFY(pane.summaryCards()->isVisible());
        QCOMPARE(pane.summaryCards()->findChildren<QFrame*>(QStringLiteral("salesSummaryCard")).size(), 2);
        QVERIFY(pane.currencyBox()->isVisible());  // IQD and USD
        QCOMPARE(pane.currencyBox()->itemText(0), QStringLiteral("All currencies"));
        QCOMPARE(pane.dateButton()->text(), QStringLiteral("All dates"));
        // No range is chosen yet, so there is nothing to clear. The date test sees this button
        // appear.
        QVERIFY(!pane.clearDatesButton()->isVisible());
        keepScreenshot(m_screen.get(), QStringLiteral("history-en-wide"));

        // Page 1 of 2 is loaded, so there are older invoices to offer.
        QVERIFY(pane.loadMoreButton()->isVisible());
        QCOMPARE(pane.loadMoreButton()->text(), QStringLiteral("Load older invoices"));
        pane.loadMoreButton()->click();
        // 30 rows and the 15 of the second page; after that the last page is reached and the
        // button goes away.
        QTRY_COMPARE_WITH_TIMEOUT(pane.model()->rowCount(), 45, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.loadMoreButton()->isVisible(), 20000);

        // A filter reloads page 1.
        pane.statusBox()->setCurrentIndex(pane.statusBox()->findData(QStringLiteral("paid")));
        // QComboBox sends activated() for a user's choice but not for setCurrentIndex(), so the
        // signal is emitted by hand.
        Q_EMIT pane.statusBox()->activated(pane.statusBox()->currentIndex());
        QTRY_VERIFY_WITH_TIMEOUT(m_scene->server->requests("GET", "/sales").back().query.find("payment_status=paid")
                                     != std::string::npos,
                                 20000);
        // A request is logged before its answer has been shown. The row count must also come down
        // from 45 to one page at most, which proves that the filtered rows replaced the old ones.
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen->controller()->state().historyLoading && pane.model()->rowCount() <= 30, 20000);
        QCOMPARE(std::size_t(pane.model()->rowCount()), m_screen->controller()->state().recentSales.size());

        // Joined into the failure message, so a failing run names the controls without an
        // accessible name.
        const QStringList unnamed = pemu::test::unnamedControls(m_screen.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    }

    void theSearchClearsAndTheEmptyListSaysSo()
    {
        SalesHistoryPane* opened = openHistory();
        QVERIFY(opened);
        SalesHistoryPane& pane = *opened;
        QTest::keyClicks(pane.searchField(), QStringLiteral("no such invoice"));
        // Return sends the search; the text typed before it just fills the field.
        QTest::keyClick(pane.searchField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(pane.emptyLabel()->isVisible(), 20000);
        QCOMPARE(pane.emptyLabel()->text(), QStringLiteral("No sales recorded yet."));
        // The spaces of the typed text arrive as "+".
        QVERIFY(m_scene->server->requests("GET", "/sales").back().query.find("search=no+such+invoice") != std::string::npos);
        // The button does both steps at once: it empties the field and loads the unfiltered list,
        // with no Return needed.
        pane.clearSearchButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.list()->isVisible(), 20000);
        QCOMPARE(pane.searchField()->text(), QString());
    }

    void theDetailDialogLeadsToTheReturnDialog()
    {
        SalesHistoryPane* opened = openHistory();
        QVERIFY(opened);
        SalesHistoryPane& pane = *opened;
        QListView* list = pane.list();
        // visualRect() is in viewport coordinates, which is why the click below goes to the
        // viewport and not to the list.
        const QRect first = list->visualRect(pane.model()->index(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        SaleDetailDialog* detail = nullptr;
        // The pointer is assigned inside the polled condition, so it still holds the dialog once
        // the wait is over.
        QTRY_VERIFY_WITH_TIMEOUT((detail = visibleDialog<SaleDetailDialog>()) != nullptr, 20000);
        // A button the user has no right to is not created at all, so a null check is enough here.
        QVERIFY(detail->printButton() != nullptr);
        QVERIFY(detail->returnButton() != nullptr);
        QVERIFY(pemu::bidi::withoutMarks(detail->lineTexts().front()).startsWith(QStringLiteral("Invoice #S-1-")));
        keepScreenshot(detail, QStringLiteral("detail-en"));
        detail->returnButton()->click();

        SaleReturnDialog* dialog = nullptr;
        // The returnable lines have to be fetched between the two dialogs, so the second one does
        // not open at once.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = visibleDialog<SaleReturnDialog>()) != nullptr, 20000);
        QVERIFY(pemu::bidi::withoutMarks(dialog->windowTitle()).startsWith(QStringLiteral("Return items • #S-1-")));
        QCOMPARE(dialog->refundBox()->currentData().toString(), QStringLiteral("cash"));
        // The reason takes 255 characters, not a 256th.
        dialog->reasonField()->setFocus();
        // 256 characters are typed and 255 stay; the counter shows the limit reached.
        QTest::keyClicks(dialog->reasonField(), QString(256, QLatin1Char('r')));
        QCOMPARE(dialog->reasonField()->text().size(), 255);
        QCOMPARE(dialog->reasonCounter()->text(), QStringLiteral("255/255"));
        const QStringList unnamed = pemu::test::unnamedControls(dialog);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
        keepScreenshot(dialog, QStringLiteral("return-en"));

        // Too much: the hint, the dialog stays; then a valid quantity sends the return.
        dialog->quantityFields().front()->setText(QStringLiteral("1e400"));
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(pemu::SnackBar::current() != nullptr, 20000);
        QCOMPARE(pemu::SnackBar::current()->text(), QStringLiteral("Enter the return quantity, up to the remaining amount."));
        QVERIFY(dialog->isVisible());
        // The same dialog goes on after the hint, so the user corrects one field without entering
        // the reason again.
        dialog->quantityFields().front()->setText(QStringLiteral("1"));
        dialog->confirmButton()->click();
        // The earlier hint may still be on show, so the wait compares the text and not just the
        // presence of a snack bar. The null check comes first because there may be none between
        // the two messages.
        QTRY_VERIFY_WITH_TIMEOUT(pemu::SnackBar::current() != nullptr
                                     && pemu::SnackBar::current()->text()
                                            == QStringLiteral("Return recorded; stock and account were updated."),
                                 20000);
        // Counts over the whole log by a part of the path, so the sale's id is not needed. It
        // covers both presses of the confirm button: the refused quantity must not have sent
        // anything.
        int returns = 0;
        for (const auto& request : m_scene->server->log().all())
            returns += request.method == "POST" && request.path.find("/returns") != std::string::npos ? 1 : 0;
        QCOMPARE(returns, 1);
    }

    void aPastSaleIsPrintedFromItsDetail()
    {
        SalesHistoryPane* opened = openHistory();
        QVERIFY(opened);
        SalesHistoryPane& pane = *opened;
        // Taken from the controller's first row, which is also row 0 of the list model, to be
        // looked for in the printed page.
        const QString invoice = QString::fromStdString(m_screen->controller()->state().recentSales[0]["invoice_no"].get<std::string>());
        // The key acts on the current row of the focused list, so both have to be set before
        // Return is pressed.
        pane.list()->setFocus();
        pane.list()->setCurrentIndex(pane.model()->index(0));
        QTest::keyClick(pane.list(), Qt::Key_Return);  // the keyboard opens it as a tap does
        SaleDetailDialog* detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = visibleDialog<SaleDetailDialog>()) != nullptr, 20000);
        detail->printButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_scene->platform.printing->jobs().size(), 1, 20000);
        // Waited for separately, since a job can be listed before its PDF has been filled in.
        QTRY_VERIFY_WITH_TIMEOUT(!m_scene->platform.printing->jobs().first().pdf.isEmpty(), 20000);
        const QString text = pemu::test::pdfText(m_scene->platform.printing->jobs().first().pdf);
        QVERIFY2(text.contains(invoice), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Mansour")));
        // One request for the detail: printing uses what the dialog already loaded and does not
        // fetch the sale again.
        QCOMPARE(m_scene->count("GET", "/sales/" + std::to_string(m_screen->controller()->state().recentSales[0]["id"].get<long long>())),
                 std::size_t(1));
    }

    // A scan over a past sale's detail card, the till hidden behind the history: its Enter presses
    // none of the card's buttons, and nothing reaches the cart, then or once the card is cancelled.
    void aScanOverAPastSaleAddsNothingToTheHiddenTill()
    {
        SalesHistoryPane* opened = openHistory();
        QVERIFY(opened);
        // The scan below is typed into the window through the window system, so the window has to
        // be active to pass the keys on to the focused widget.
        m_screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
        QWindow* window = m_screen->windowHandle();
        QString code;
        // Takes the first product with a text barcode. The type check skips null values, on which
        // get<std::string>() would throw.
        for (const auto& product : m_screen->controller()->state().products()) {
            if (code.isEmpty() && product.contains("barcode") && product["barcode"].is_string())
                code = QString::fromStdString(product["barcode"].get<std::string>());
        }
        // An empty code would scan nothing, and the test would then pass without testing anything.
        QVERIFY(!code.isEmpty());
        QListView* list = opened->list();
        pemu::testinput::click(list->viewport(), list->visualRect(opened->model()->index(0)).center());
        SaleDetailDialog* detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = visibleDialog<SaleDetailDialog>()) != nullptr, 20000);
        // Waits until the focus is inside the dialog. Earlier keys could go to the list behind it
        // and the test would not show what the dialog does with them.
        QTRY_VERIFY(detail->isAncestorOf(QApplication::focusWidget()));

        pemu::testinput::scan(window, code);
        // Something that must not happen cannot be polled for, so half a second is allowed for a
        // wrong reaction to show up.
        QTest::qWait(500);
        // The same pointer as before the scan: the card was neither closed nor replaced by another
        // one.
        QVERIFY(visibleDialog<SaleDetailDialog>() == detail);
        QVERIFY(visibleDialog<SaleReturnDialog>() == nullptr);
        pemu::testinput::clickCentre(detail->cancelButton());
        QTRY_VERIFY(visibleDialog<SaleDetailDialog>() == nullptr);
        // The second wait is for a scan that was held back while the card was open and would reach
        // the cart once it is gone.
        QTest::qWait(500);
        QVERIFY(m_screen->controller()->state().cart.empty());
    }

    void theDateRangeIsPickedWithinItsLimits()
    {
        SalesHistoryPane* opened = openHistory();
        QVERIFY(opened);
        SalesHistoryPane& pane = *opened;
        pane.dateButton()->click();
        pemu::DateRangeDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = visibleDialog<pemu::DateRangeDialog>()) != nullptr, 20000);
        const QDate today = QDate::currentDate();
        QCOMPARE(dialog->calendar()->minimumDate(), QDate(2000, 1, 1));
        // The calendar ends with the next year: opened on a day in 2026, it reaches to 2027-12-31.
        QCOMPARE(dialog->calendar()->maximumDate(), QDate(today.year() + 1, 12, 31));
        // Without a chosen range the dialog suggests the first of the current month up to today.
        QCOMPARE(dialog->selection(), std::optional(pemu::DateRange{QDate(today.year(), today.month(), 1), today}));
        // The signal is emitted directly, so the calendar need not be turned to that month. The
        // first click gives the start of the range and the second its end.
        Q_EMIT dialog->calendar()->clicked(QDate(2026, 12, 1));
        Q_EMIT dialog->calendar()->clicked(QDate(2026, 12, 14));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        // The clicks alone change just the selection; Save hands it to the pane, which then
        // reloads.
        QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_scene->server->requests("GET", "/sales").back().query.find("from=2026-12-01&to=2026-12-14")
                                     != std::string::npos,
                                 20000);
        QTRY_COMPARE_WITH_TIMEOUT(pemu::bidi::withoutMarks(pane.dateButton()->text()), QStringLiteral("2026-12-01 — 2026-12-14"), 20000);
        QVERIFY(pane.clearDatesButton()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(pane.clearDatesButton()->isEnabled(), 20000);  // disabled while the page loads
        pane.clearDatesButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(pane.dateButton()->text(), QStringLiteral("All dates"), 20000);
        // Compared as a whole, so both "from" and "to" must be gone and the list must be back on
        // page 1.
        QTRY_VERIFY_WITH_TIMEOUT(m_scene->server->requests("GET", "/sales").back().query == "branch_id=1&page=1&per_page=30",
                                 20000);
    }

    void withoutRightsTheDetailHasOnlyCancel()
    {
        const Json options = Json::parse(R"({"base_currency":"IQD","can_print":false,"can_return":false,
                                             "can_historical_return":false})");
        // The detail is an empty object, so there is no invoice number to show and the title falls
        // back to the id: "Invoice #12".
        const pemu::sales::SaleDetailTexts texts =
            pemu::sales::saleDetailTexts(PemuStrings(PemuLanguage::english), Json::object(), 12, options);
        // The two false arguments are the rights to print and to return. Both buttons are left
        // out, not just disabled. The dialog has no parent, so cleanup deletes it if it is still
        // there.
        auto* dialog = new SaleDetailDialog(nullptr, PemuLanguage::english, texts, false, false);
        dialog->open();
        QVERIFY(dialog->printButton() == nullptr);
        QVERIFY(dialog->returnButton() == nullptr);
        QCOMPARE(pemu::bidi::withoutMarks(dialog->windowTitle()), QStringLiteral("Invoice #12"));
        dialog->cancelButton()->click();
    }

    // An Arabic detail dialog over its window: every line starts at the right edge, whether the
    // item's name is Latin or Arabic, and the quantity line under it too; the dialog is a card
    // inside the window, not a window of its own.
    void detailLinesStartAtTheReadingEdge()
    {
        // On the stack, and parent of the dialog, so leaving the test destroys both, also when a
        // check fails halfway.
        QWidget window;
        window.resize(900, 700);
        window.setLayoutDirection(Qt::RightToLeft);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The amounts agree with each other: 2 times 1500 is 3000, and with the 250 of the second
        // item the total is 3250.
        const Json detail = Json::parse(R"({"invoice_no":"S-1-5901","currency":"IQD","total":3250,"due_amount":0,
            "items":[{"name":"Amoxicillin 500","quantity":2,"price":1500,"line_total":3000},
                     {"name":"باراسيتامول","quantity":1,"price":250,"line_total":250}]})");
        const pemu::sales::SaleDetailTexts texts = pemu::sales::saleDetailTexts(
            PemuStrings(PemuLanguage::arabic), detail, 5901, Json::parse(R"({"base_currency":"IQD"})"));
        auto* dialog = new SaleDetailDialog(&window, PemuLanguage::arabic, texts, false, false);
        dialog->open();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(!dialog->isWindow());
        // The dialog itself covers more than the card, so it is the card that is held against the
        // window's area.
        QVERIFY(window.rect().contains(dialog->card()->geometry()));
        // A Latin name, an Arabic one and the quantity line: text that begins with Latin letters
        // or digits is what would slip to the left if the alignment followed the text and not the
        // language.
        for (const QString& text : {QStringLiteral("Amoxicillin 500"), QStringLiteral("باراسيتامول"),
                                    QStringLiteral("2 × 1500 IQD")}) {
            QLabel* found = nullptr;
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (pemu::bidi::withoutMarks(label->text()) == text)
                    found = label;
            }
            QVERIFY2(found, qPrintable(text));
            const QImage image = found->grab().toImage();
            // Becomes the rightmost column with a dark pixel, a grey value under 160. It stays -1
            // if the label drew nothing dark, and the check then fails for a label of ordinary
            // width.
            int last = -1;
            for (int x = 0; x < image.width(); ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    if (qGray(image.pixel(x, y)) < 160)
                        last = std::max(last, x);
                }
            }
            // Ink up to the label's right edge, and the label at the card's right side.
            QVERIFY2(last > image.width() - 12, qPrintable(QStringLiteral("%1: %2 of %3").arg(text).arg(last).arg(image.width())));
            // The other half of the check: a narrow label is filled by its text wherever it
            // stands, so its right edge must also lie in the last third of the card, beyond 400 in
            // a card 600 wide.
            const QPoint right = found->mapTo(dialog->card(), QPoint(found->width(), 0));
            QVERIFY2(right.x() > dialog->card()->width() * 2 / 3, qPrintable(text));
        }
        dialog->cancelButton()->click();
    }

    void arabicAndNarrowScreensLookRight()
    {
        // Arabic and a narrow width are tried together, so the mirrored layout is also the one
        // with the least room.
        SalesHistoryPane* opened = openHistory(PemuLanguage::arabic, 520);
        QVERIFY(opened);
        SalesHistoryPane& pane = *opened;
        QCOMPARE(m_screen->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(pane.loadMoreButton()->text(), QStringLiteral("تحميل فواتير أقدم"));
        keepScreenshot(m_screen.get(), QStringLiteral("history-ar-narrow"));
        // The names for screen readers are checked again here, since they are translated and the
        // narrow layout may show other controls.
        const QStringList unnamed = pemu::test::unnamedControls(m_screen.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    }
};

// Creates the application object before the tests run; the widgets and the event loop behind the
// waits depend on it.
QTEST_MAIN(TestSalesHistoryScreen)
#include "tst_saleshistoryscreen.moc"
