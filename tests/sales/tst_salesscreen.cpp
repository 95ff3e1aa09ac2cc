/*
 * Checks the retail sales screen and its dialogs as a user sees them, with a scene that supplies
 * the screen's inputs, a device folder for the saved sales file and a test server. A test first
 * arranges the scene (rights, offline flag, saved document, server faults), then builds the screen
 * with open(), since the screen starts loading from what it finds. The work behind it runs on the
 * event loop, so the tests wait with QTRY macros until the controller has settled before they
 * compare texts. Keys and clicks go either straight to a widget or through the window system,
 * where the window must be active first. The last test method writes pictures instead of checking.
 */
#include "SalesTestScene.h"

#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/ElidedTextLabel.h"
#include "core/widgets/SnackBar.h"
#include "devserver/Faults.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SalesDialogs.h"
#include "features/sales/widgets/SaleQueueDialog.h"
#include "features/sales/widgets/SalesNotice.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using pemu::RetailSalesScreen;
using pemu::SalesAmountDialog;
using pemu::SessionSummaryDialog;
using pemu::devserver::Fault;
using pemu::test::SalesScene;
using pemu::test::settled;
namespace testinput = pemu::testinput;

namespace {

// Serves both as the session in a saved document and as the register already open on the server;
// its branch_id 1 matches the branch it is set for there.
const Json kOpenRegister = Json::parse(R"({"id":41,"branch_id":1,"status":"open","opening_cash":100.0})");

// Returns the first visible widget of the wanted class, or null when there is none, so the same
// call can wait for a dialog to appear and, negated, to go away. The search order is not defined,
// so a test should have one such dialog on screen at a time.
template <typename Dialog>
Dialog* visibleDialog()
{
    // Dialogs are drawn inside their window: look among all widgets, not only windows.
    for (QWidget* widget : QApplication::allWidgets()) {
        // The visibility test matters after a dialog closes: the object can still exist, hidden,
        // until it is deleted.
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

SalesAmountDialog* openAmountDialog()
{
    return visibleDialog<SalesAmountDialog>();
}

}  // namespace

class TestSalesScreen : public QObject {
    Q_OBJECT

private:
    // Declared before the screen so that it is destroyed after it; the screen works with inputs
    // taken from this scene.
    std::unique_ptr<SalesScene> m_scene;
    std::unique_ptr<RetailSalesScreen> m_screen;

    // Builds and shows a screen of the given width, replacing the one from an earlier call. The
    // returned reference is valid until the next open() or until m_screen is reset, which matters
    // in the loops that open several screens.
    RetailSalesScreen& open(RetailSalesInputs inputs, int width = 1280)
    {
        // The timing value of one hour is far longer than the 20-second waits in these tests.
        m_screen = std::make_unique<RetailSalesScreen>(std::move(inputs), pemu::RetailSalesTimings{std::chrono::hours(1)},
                                                       pemu::Clock::system());
        m_screen->resize(width, 760);
        m_screen->show();
        return *m_screen;
    }
    // Keeps the event loop running until the controller reports that it is settled, for up to 20
    // seconds. Needs open() first, because it goes through m_screen.
    void waitSettled()
    {
        QTRY_VERIFY_WITH_TIMEOUT(settled(*m_screen->controller()), 20000);
    }

private Q_SLOTS:
    void init()
    {
        m_scene = std::make_unique<SalesScene>();
        // Longer than the waits below, so a message shown during a test does not time out while
        // the test is still running.
        pemu::SnackBar::setDisplayDuration(std::chrono::seconds(60));
    }
    void cleanup()
    {
        // The screen goes first, together with the dialogs it owns, while the scene behind its
        // inputs is still there; the scene goes last.
        m_screen.reset();
        // Removes dialogs a failed or finished test left open, so that visibleDialog() cannot find
        // them in the next test. For other widgets the cast gives null, and deleting null does
        // nothing.
        for (QWidget* widget : QApplication::topLevelWidgets())
            delete qobject_cast<QDialog*>(widget);
        m_scene.reset();
    }

    void withoutTheRightOnlyThePermissionTextShows()
    {
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.canSell = false;
        RetailSalesScreen& screen = open(inputs);
        QCOMPARE(screen.pages()->currentWidget(), screen.deniedLabel());
        QCOMPARE(screen.deniedLabel()->text(), QStringLiteral("You do not have permission to use Sales."));
        // A request that must not happen cannot be waited for, so the event loop gets 50 ms in
        // which one could have been started before the count is taken.
        QTest::qWait(50);
        QCOMPARE(m_scene->salesRequests(), std::size_t(0));
    }

    void anOfflineSessionShowsTheSavedCopyAndNoRegisterButton()
    {
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = true;
        // The saved session has an open register, so the missing button below comes from being
        // offline and not from the lack of a session.
        m_scene->putSalesFile(SalesScene::document(kOpenRegister));
        RetailSalesScreen& screen = open(inputs);
        waitSettled();
        QCOMPARE(screen.statusText()->text(), QStringLiteral("Offline • Using the copy saved on this device"));
        QVERIFY(!screen.sessionButton()->isVisible());
        QCOMPARE(screen.titleLabel()->text(), QStringLiteral("Sales"));
        QVERIFY(!screen.errorNotice()->isVisible());
    }

    void theQueueNoticeCountsBothStates()
    {
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = true;
        // Two entries are queued and one needs review, which gives the 2 and the 1 in the text.
        // They share the uuid "x", so the notice counts entries, not distinct uuids.
        Json queue = Json::array();
        for (const char* state : {"queued", "needs_review", "queued"})
            queue.push_back(Json{{"uuid", "x"}, {"state", state}});
        m_scene->putSalesFile(SalesScene::document(Json::object(), queue));
        RetailSalesScreen& screen = open(inputs);
        waitSettled();
        QVERIFY(screen.queueNotice()->isVisible());
        QCOMPARE(screen.queueNotice()->text(), QStringLiteral("Sales waiting to sync: 2  •  Needs review: 1"));
    }

    // The queue notice is a Tab stop: reached with Tab it shows the app's focus ring, and
    // Return there opens the queue.
    void theQueueNoticeShowsTheKeyboardFocus()
    {
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = true;
        m_scene->putSalesFile(SalesScene::document(kOpenRegister, Json::array({Json{{"uuid", "x"}, {"state", "needs_review"}}})));
        RetailSalesScreen& screen = open(inputs);
        // Tab moves the focus within the active window, and focusWidget() reports the focus of
        // that window, so the window has to be active before the first key.
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QTRY_VERIFY_WITH_TIMEOUT(screen.queueNotice()->isVisible() && settled(*screen.controller()), 20000);
        QWidget* notice = screen.queueNotice();
        // The reference picture has to be taken before the first Tab, while the notice does not
        // yet have the focus.
        const QImage unfocused = notice->grab().toImage();

        QWindow* window = screen.windowHandle();
        // Tabs on until the notice has the focus, without fixing its place in the Tab order. The
        // limit of 60 ends the loop if the notice cannot be reached, and the comparison after it
        // then fails.
        for (int tabs = 0; tabs < 60 && QApplication::focusWidget() != notice; ++tabs)
            testinput::key(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), notice);
        const QImage focused = notice->grab().toImage();
        // The loop below reads both pictures at the same coordinates, so their sizes have to agree
        // first.
        QCOMPARE(focused.size(), unfocused.size());
        // A ring all round: at least the length of the top and bottom edges changes.
        int changed = 0;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x)
                changed += focused.pixel(x, y) != unfocused.pixel(x, y) ? 1 : 0;
        }
        // For a notice 400 wide at least 800 pixels must differ. A change in one corner or along a
        // single thin edge stays below that.
        QVERIFY2(changed >= 2 * notice->width(), qPrintable(QString::number(changed)));

        testinput::key(window, Qt::Key_Return, QStringLiteral("\r"));
        QTRY_VERIFY(visibleDialog<pemu::SaleQueueDialog>());
    }

    // The rows sit on both sides of two limits: the cart stands beside the products from 900 up,
    // and the layout is compact below 600.
    void theBodyFollowsTheScreenWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cartBeside");
        QTest::addColumn<bool>("compact");
        QTest::newRow("899") << 899 << false << false;
        QTest::newRow("900") << 900 << true << false;
        QTest::newRow("599") << 599 << false << true;
        QTest::newRow("600") << 600 << false << false;
    }

    void theBodyFollowsTheScreenWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, cartBeside);
        QFETCH(bool, compact);
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = true;
        RetailSalesScreen& screen = open(inputs, width);
        waitSettled();
        QCOMPARE(screen.cartPane()->isVisible(), cartBeside);
        // The pane and the bar stand in for each other: at 900 the pane shows and the bar is
        // hidden, at 899 the other way round.
        QCOMPARE(screen.cartBar()->isVisible(), !cartBeside);
        QCOMPARE(screen.isCompact(), compact);
        // The narrow layout gives the status text more lines to wrap into: 4 at width 599, but 2
        // at width 600.
        QCOMPARE(screen.statusText()->maximumLines(), compact ? 4 : 2);

        // History mode shows neither products nor cart.
        screen.historyButton()->click();
        // Compared straight after the click without waiting, so the change to history has to
        // happen within the click itself.
        QCOMPARE(screen.titleLabel()->text(), QStringLiteral("Recent sales"));
        QVERIFY(screen.historyPane()->isVisible());
        QVERIFY(!screen.cartPane()->isVisible() && !screen.cartBar()->isVisible());
    }

    void aRefusedRefreshShowsTheServerMessage()
    {
        // The fault answers each GET of the options, not just the first, so a repeated refresh is
        // refused as well.
        m_scene->server->faults().addEvery("GET", "/sales/options",
                                           Fault::failure(403, std::nullopt, "You may not sell in this branch."));
        RetailSalesScreen& screen = open(m_scene->inputs());
        QTRY_VERIFY_WITH_TIMEOUT(screen.errorNotice()->isVisible(), 20000);
        QCOMPARE(screen.errorNotice()->text(), QStringLiteral("You may not sell in this branch."));
        // The inputs do not ask for offline here; the refusal alone makes the screen fall back to
        // the saved copy and say so.
        QCOMPARE(screen.statusText()->text(), QStringLiteral("Offline • Using the copy saved on this device"));
    }

    void theRegisterIsOpenedAndClosedFromTheHeader()
    {
        RetailSalesScreen& screen = open(m_scene->inputs());
        QTRY_VERIFY_WITH_TIMEOUT(screen.sessionButton()->isVisible() && settled(*screen.controller()), 20000);
        QCOMPARE(screen.statusText()->text(), QStringLiteral("Online • Open a register to start"));
        QCOMPARE(screen.sessionButton()->text(), QStringLiteral("Open register"));

        // Escape cancels: nothing is sent.
        screen.sessionButton()->click();
        QTRY_VERIFY(openAmountDialog());
        SalesAmountDialog* dialog = openAmountDialog();
        QCOMPARE(dialog->field()->text(), QStringLiteral("0"));
        // The dialog is visible before its field necessarily has the focus, so this is waited for
        // rather than compared at once.
        QTRY_COMPARE(QApplication::focusWidget(), dialog->field());
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Complete sale"));
        QCOMPARE(dialog->field()->accessibleName(), QStringLiteral("Opening cash (IQD)"));
        QTest::keyClick(dialog->field(), Qt::Key_Escape);
        QTRY_VERIFY(!openAmountDialog());
        // Gives a wrongly sent request time to reach the server before the count of zero is taken.
        QTest::qWait(20);
        QCOMPARE(m_scene->count("POST", "/sales/session/open"), std::size_t(0));

        // A typed amount and Enter open the register.
        screen.sessionButton()->click();
        QTRY_VERIFY(openAmountDialog());
        // The first dialog has been closed, so its pointer must not be used again; the second
        // click opened another one.
        dialog = openAmountDialog();
        dialog->field()->selectAll();
        // The spaces around the amount have to be dropped: the request body below carries the
        // number 150.5, not a text.
        QTest::keyClicks(dialog->field(), QStringLiteral(" 150.5 "));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(screen.sessionButton()->text(), QStringLiteral("Close register"), 20000);
        // The button text changed after the server's answer, so the request is already recorded.
        // Index 0 is this one because the cancelled dialog sent none. The body is compared as
        // text, which also fixes its key order.
        QCOMPARE(m_scene->server->requests("POST", "/sales/session/open")[0].body,
                 std::string(R"({"branch_id":1,"opening_cash":150.5})"));
        QCOMPARE(screen.statusText()->text(), QStringLiteral("Online • Register session"));

        // Closing asks for the counted cash and shows the server's summary.
        screen.sessionButton()->click();
        QTRY_VERIFY(openAmountDialog());
        dialog = openAmountDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Counted cash at close"));
        dialog->field()->setText(QStringLiteral("100"));
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(visibleDialog<SessionSummaryDialog>(), 20000);
        auto* summary = visibleDialog<SessionSummaryDialog>();
        // The difference is 100 - 150.5 = -50.5, written without decimals as -51: a half is
        // rounded away from zero.
        QCOMPARE(summary->valueTexts().last(), QStringLiteral("-51 IQD"));  // 100 counted, 150.5 expected
        QVERIFY(!screen.sessionButton()->isEnabled());  // busy while the summary is open
        summary->backButton()->click();
        QTRY_VERIFY(screen.sessionButton()->isEnabled());
        QCOMPARE(screen.sessionButton()->text(), QStringLiteral("Open register"));
    }

    // Every dialog of the register, however it is closed, gives the keyboard back to the search
    // field with its text selected, so that the next scan replaces it: presses and keys through
    // the window system.
    void theRegisterDialogsGiveTheFocusBackToTheSearch_data()
    {
        // The text picks the path through the test below: the register's starting state, the way
        // the dialog is closed, and whether a summary follows.
        QTest::addColumn<QString>("dialog");
        QTest::newRow("opening, confirmed with Enter") << QStringLiteral("open");
        QTest::newRow("opening, cancelled with Escape") << QStringLiteral("open cancelled");
        QTest::newRow("closing, then its summary") << QStringLiteral("close");
        QTest::newRow("the queue of sales waiting") << QStringLiteral("queue");
    }

    void theRegisterDialogsGiveTheFocusBackToTheSearch()
    {
        QFETCH(QString, dialog);
        // Must be set before the screen loads, so that the header button closes a register instead
        // of opening one.
        if (dialog == QLatin1String("close"))
            m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        RetailSalesInputs inputs = m_scene->inputs();
        if (dialog == QLatin1String("queue")) {
            inputs.offline = true;
            m_scene->putSalesFile(SalesScene::document(kOpenRegister, Json::array({Json{{"uuid", "x"}, {"state", "needs_review"}}})));
        }
        RetailSalesScreen& screen = open(inputs);
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QWindow* window = screen.windowHandle();
        if (dialog == QLatin1String("queue"))
            QTRY_VERIFY_WITH_TIMEOUT(screen.queueNotice()->isVisible() && settled(*screen.controller()), 20000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(screen.sessionButton()->isVisible() && settled(*screen.controller()), 20000);
        QLineEdit* search = screen.productsView()->searchField();
        search->setFocus();
        // Typed without selecting it, so the selection found at the end can come only from the
        // return of the focus.
        testinput::type(window, QStringLiteral("pan"));
        QCOMPARE(search->text(), QStringLiteral("pan"));

        if (dialog == QLatin1String("queue")) {
            testinput::clickCentre(screen.queueNotice());
            QTRY_VERIFY(visibleDialog<pemu::SaleQueueDialog>());
            pemu::SaleQueueDialog* queue = visibleDialog<pemu::SaleQueueDialog>();
            // Read while the dialog still exists; after the click on its close button the pointer
            // may no longer be valid.
            const bool ownWindow = queue->isWindow();
            testinput::clickCentre(queue->closeButton());
            QTRY_VERIFY(!visibleDialog<pemu::SaleQueueDialog>());
            if (ownWindow) {
                screen.activateWindow();  // as the window manager gives the activation back
                QVERIFY(QTest::qWaitForWindowActive(&screen));
            }
        } else {
            testinput::clickCentre(screen.sessionButton());
            QTRY_VERIFY(openAmountDialog());
            // Keys sent through the window go to whichever widget has the focus. Without this wait
            // the Return or Escape could still land in the search field.
            QTRY_COMPARE(QApplication::focusWidget(), openAmountDialog()->field());
            // Sent to the screen's own window, since the amount dialog is drawn inside it. Return
            // accepts the amount the field already holds, and like a real key it carries the text
            // "\r".
            testinput::key(window, dialog == QLatin1String("open cancelled") ? Qt::Key_Escape : Qt::Key_Return,
                           dialog == QLatin1String("open cancelled") ? QString() : QStringLiteral("\r"));
            QTRY_VERIFY(!openAmountDialog());
        }
        // Closing a register brings a second dialog, and the focus may go back to the search only
        // after this one is closed too.
        if (dialog == QLatin1String("close")) {
            QTRY_VERIFY_WITH_TIMEOUT(visibleDialog<SessionSummaryDialog>(), 20000);
            testinput::key(window, Qt::Key_Escape);
            QTRY_VERIFY(!visibleDialog<SessionSummaryDialog>());
        }
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen.controller()), 20000);
        // Shows that Return really opened the register, and did not merely close the dialog.
        if (dialog == QLatin1String("open"))
            QVERIFY(screen.controller()->_sessionId() > 0);
        // The focus can come back a little after the dialog has gone, hence the wait. The
        // selection is checked next, because with the focus alone a scan would be added to "pan".
        QTRY_VERIFY(search->hasFocus());
        QCOMPARE(search->selectedText(), QStringLiteral("pan"));
    }

    void theSummaryWritesEveryAmountInTheBaseCurrency()
    {
        QWidget parent;
        // Amounts come as numbers, as texts and as null, and one of the seven rows has no key here
        // at all. Null and the missing key both give "0 IQD", and 350000.4 is rounded to 350000
        // because base_decimals is 0.
        const Json summary = Json::parse(
            R"({"opening_cash":100000,"cash_sales_total":"250000","expenses_total":null,"expected_cash":350000.4,"counted_cash":347500,"difference":"-2500"})");
        // The parent on the stack owns the dialog, so it is also freed when a failed comparison
        // leaves the test before the delete.
        auto* dialog = new SessionSummaryDialog(&parent, PemuLanguage::english, summary,
                                                Json::parse(R"({"base_currency":"IQD","base_decimals":0})"));
        QCOMPARE(dialog->valueTexts(),
                 QStringList({"100000 IQD", "250000 IQD", "0 IQD", "0 IQD", "350000 IQD", "347500 IQD", "-2500 IQD"}));
        QCOMPARE(dialog->card()->width(), 420);  // the card inside the window it dims
        delete dialog;
    }

    void iconButtonsAreNamedInTheInterfaceLanguage()
    {
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = true;
        RetailSalesScreen& screen = open(inputs);
        waitSettled();
        QCOMPARE(screen.refreshButton()->accessibleName(), QStringLiteral("Refresh data"));
        QCOMPARE(screen.historyButton()->toolTip(), QStringLiteral("Recent sales"));

        // Changes the language of the screen already shown: names, status text and layout
        // direction follow at once, without opening it again.
        screen.applyLanguage(PemuLanguage::kurdish);
        QCOMPARE(screen.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(screen.refreshButton()->accessibleName(), QStringLiteral("نوێکردنەوەی داتا"));
        QCOMPARE(screen.historyButton()->accessibleName(), QStringLiteral("فرۆشتنەکانی پێشوو"));
        QCOMPARE(screen.statusText()->text(),
                 QStringLiteral("بێ ئینتەرنێت • لە کۆپی پاشەکەوتکراوی ئەم ئامێرە کار دەکات"));
    }

    // Not a check: PEMU_SALES_SHOTS=<folder> saves the screen and its dialogs as PNGs, in every
    // language, wide and narrow, offline, refused and online, to be looked at.
    void lookAtTheScreen()
    {
        // Without the variable the method is skipped, so a normal run writes no pictures.
        const QString folder = qEnvironmentVariable("PEMU_SALES_SHOTS");
        if (folder.isEmpty())
            QSKIP("set PEMU_SALES_SHOTS to a folder to save the pictures");
        QDir().mkpath(folder);
        pemu::AppFonts::registerFrom(qEnvironmentVariable("PEMU_TEST_DATA"));
        Json queue = Json::array();
        for (const char* state : {"queued", "queued", "needs_review"})
            queue.push_back(Json{{"uuid", "x"}, {"state", state}});
        for (PemuLanguage language : {PemuLanguage::arabic, PemuLanguage::kurdish, PemuLanguage::english}) {
            (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).applyToApplication();
            const QString code = pemu::localeCode(language);
            // Names a picture by language code, state and width, as in <code>_offline_1440.png. A
            // failed save marks the test as failed but returns from this lambda only, so the
            // remaining pictures are still tried.
            auto save = [&](QWidget* widget, const QString& name) {
                QVERIFY(widget->grab().save(QDir(folder).filePath(code + QLatin1Char('_') + name + QStringLiteral(".png"))));
            };
            RetailSalesInputs inputs = m_scene->inputs();
            inputs.language = language;

            // Offline, with sales waiting.
            RetailSalesInputs offline = inputs;
            offline.offline = true;
            m_scene->putSalesFile(SalesScene::document(kOpenRegister, queue));
            // The two widths lie on either side of 900, so one picture has the cart beside the
            // products and the other has the cart bar.
            for (int width : {1440, 800}) {
                RetailSalesScreen& screen = open(offline, width);
                waitSettled();
                // Lets pending layout and painting finish before the picture is taken.
                QTest::qWait(30);
                save(&screen, QStringLiteral("offline_%1").arg(width));
            }

            // Refused by the server.
            m_scene->server->faults().addEvery("GET", "/sales/options",
                                               Fault::failure(403, std::nullopt, "لا تملك صلاحية الوصول إلى هذا الفرع."));
            for (int width : {1440, 800}) {
                RetailSalesScreen& screen = open(inputs, width);
                QTRY_VERIFY_WITH_TIMEOUT(screen.errorNotice()->isVisible() && settled(*screen.controller()), 20000);
                QTest::qWait(30);
                save(&screen, QStringLiteral("error_%1").arg(width));
            }
            // Without this the online pictures below, and the next language, would be refused as
            // well.
            m_scene->server->faults().clear();

            // Online without a register, then the opening dialog and a closing summary.
            m_scene->putSalesFile(SalesScene::document(Json::object()));
            for (int width : {1440, 800}) {
                RetailSalesScreen& screen = open(inputs, width);
                QTRY_VERIFY_WITH_TIMEOUT(screen.sessionButton()->isVisible() && settled(*screen.controller()), 20000);
                QTest::qWait(30);
                save(&screen, QStringLiteral("online_%1").arg(width));
            }
            // Uses the screen left by the last round of the loop, the one 800 wide.
            m_screen->sessionButton()->click();
            QTRY_VERIFY(openAmountDialog());
            QTest::qWait(30);
            save(openAmountDialog(), QStringLiteral("dialog_opening"));
            // Closed before the summary is shown, so that the two dialogs do not end up in one
            // picture.
            openAmountDialog()->reject();
            // The figures agree with each other: 100000 + 250000 - 12000 - 5000 = 333000 expected,
            // and 330500 - 333000 = -2500.
            const Json summary = Json::parse(
                R"({"opening_cash":100000,"cash_sales_total":250000,"returns_cash_total":12000,"expenses_total":5000,"expected_cash":333000,"counted_cash":330500,"difference":-2500})");
            auto* dialog = new SessionSummaryDialog(m_screen.get(), language, summary, Json::parse(R"({"base_currency":"IQD"})"));
            dialog->show();
            QTest::qWait(30);
            save(dialog, QStringLiteral("dialog_summary"));
            dialog->close();
            // Ends this language's screen, and the summary dialog it owns, before the next round
            // changes the theme.
            m_screen.reset();
        }
    }
};

// Widgets need a QApplication, which this main creates. The moc file is included below because the
// test class is declared in a .cpp file.
QTEST_MAIN(TestSalesScreen)
#include "tst_salesscreen.moc"
