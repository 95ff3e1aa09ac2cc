// The reports section's data side against the stand-in server: the request of every kind with
// its query bytes, reading the answer, the request counter, the failure texts and the kind
// switch.
#include "ReportsTestScene.h"

#include "core/util/DetachedTask.h"

#include "support/AwaitTask.h"

using pemu::devserver::Fault;
using pemu::test::awaitTask;
using pemu::test::ReportsScene;
using namespace std::chrono_literals;

namespace {

// The condition to poll after start() and setInputs(), which return before the answer is in. It
// relies on loading() being true by the time they return; otherwise a wait would end at once. A
// failed load settles too, so tests that need success check error() separately. The 20 second
// waits are longer than the 10 second limit the scene gives a request.
bool settled(const pemu::reports::ReportsController& controller)
{
    return !controller.loading();
}

}  // namespace

class TestReportsController : public QObject {
    Q_OBJECT

private:
    // Holds the server for one test. The controllers are local to the test functions and so are
    // gone before the server is taken down.
    std::unique_ptr<ReportsScene> m_scene;

private Q_SLOTS:
    void init() { m_scene = std::make_unique<ReportsScene>(); }
    // The scene must be released before init() makes the next one. Assigning over a live scene
    // would construct the new one first and then run the old destructor, which clears the default
    // API options that the new scene has just set.
    void cleanup() { m_scene.reset(); }

    // Sales and purchases use their list routes and the other kinds use /reports/. Sales asks for
    // 100 rows a page and the others for 40; inventory, sessions and returns also send status=all.
    // The default period runs from the first of the month to the scene's fixed day.
    void startLoadsTheFirstOfferedKind_data()
    {
        QTest::addColumn<QString>("only");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::newRow("sales") << "sales" << "/sales"
                               << "branch_id=1&page=1&per_page=100&from=2026-12-01&to=2026-12-17";
        QTest::newRow("purchases") << "purchases" << "/purchases"
                                   << "branch_id=1&page=1&per_page=40&from=2026-12-01&to=2026-12-17";
        QTest::newRow("inventory") << "inventory" << "/reports/inventory"
                                   << "branch_id=1&page=1&per_page=40&from=2026-12-01&to=2026-12-17&status=all";
        QTest::newRow("expenses") << "expenses" << "/reports/expenses"
                                  << "branch_id=1&page=1&per_page=40&from=2026-12-01&to=2026-12-17";
        QTest::newRow("sessions") << "sessions" << "/reports/sessions"
                                  << "branch_id=1&page=1&per_page=40&from=2026-12-01&to=2026-12-17&status=all";
        QTest::newRow("returns") << "returns" << "/reports/returns"
                                 << "branch_id=1&page=1&per_page=40&from=2026-12-01&to=2026-12-17&status=all";
    }

    void startLoadsTheFirstOfferedKind()
    {
        QFETCH(QString, only);
        QFETCH(QString, path);
        QFETCH(QString, query);
        // Starts with all rights off and grants one, so the first kind offered is the one under
        // test.
        RetailReportsInputs in = m_scene->inputs(false);
        in.canViewSales = only == "sales";
        in.canViewPurchases = only == "purchases";
        in.canViewInventory = only == "inventory";
        in.canViewExpenses = only == "expenses";
        in.canViewSessions = only == "sessions";
        in.canViewReturns = only == "returns";
        auto controller = m_scene->controller(in);
        controller->start();
        // Checked before waiting: the kind is chosen within start() itself, not when the answer
        // arrives.
        QCOMPARE(controller->query().kind, only);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 20000);
        QVERIFY2(!controller->error(), qPrintable(controller->error().value_or("")));
        // Comparing the whole list also proves that start() sends one request to the path and not
        // two.
        QCOMPARE(m_scene->queries(path.toStdString()), std::vector<std::string>{query.toStdString()});
        QVERIFY(!controller->page().summary.empty());
    }

    // Without any right the query keeps its "sales" kind, but no load begins. The short wait gives
    // a late request time to show up in the server's log, which covers all paths.
    void withNoKindNothingIsAsked()
    {
        auto controller = m_scene->controller(m_scene->inputs(false));
        controller->start();
        QCOMPARE(controller->query().kind, "sales");
        QVERIFY(!controller->loading());
        QTest::qWait(200);
        QCOMPARE(m_scene->server->log().size(), std::size_t(0));
    }

    void invoiceKindsSendEveryFilterInOrder()
    {
        auto controller = m_scene->controller(m_scene->inputs());
        controller->start();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 20000);
        // setTexts only stores the three texts; the request goes out with changeFilter. The outer
        // spaces are trimmed, inner ones become "+", and "&" becomes %26 so that it cannot split
        // the query.
        controller->setTexts(QStringLiteral("  حسين علي & co "), QStringLiteral("100"), QStringLiteral(" 98000.5 "));
        awaitTask(controller->changeFilter([](pemu::reports::ReportQuery& q) {
            q.paymentType = "partial";
            q.paymentStatus = "partial";
            q.currency = "IQD";
        }));
        QVERIFY(!controller->error());
        // Bounds are sent as decimal numbers: "100" becomes 100.0 and " 98000.5 " becomes 98000.5.
        QCOMPARE(m_scene->queries("/sales").back(),
                 std::string("branch_id=1&page=1&per_page=100&search=%D8%AD%D8%B3%D9%8A%D9%86+%D8%B9%D9%84%D9%8A+%26+co"
                             "&from=2026-12-01&to=2026-12-17&payment_type=partial&payment_status=partial&currency=IQD"
                             "&total_from=100.0&total_to=98000.5"));

        awaitTask(controller->selectKind("purchases"));
        // The texts are set again because a change of kind clears the total bounds. The empty
        // upper bound is left out of the query altogether.
        controller->setTexts(QStringLiteral("x"), QStringLiteral("5"), QString());
        awaitTask(controller->changeFilter([](pemu::reports::ReportQuery& q) {
            q.paymentStatus = "unpaid";
            q.paymentType = "credit";
            q.currency = "USD";
        }));
        // Purchases have an order of their own: payment_status comes before payment_type and both
        // before the dates, whereas sales put the dates first and payment_type before
        // payment_status.
        QCOMPARE(m_scene->queries("/purchases").back(),
                 std::string("branch_id=1&page=1&per_page=40&search=x&payment_status=unpaid&payment_type=credit"
                             "&from=2026-12-01&to=2026-12-17&currency=USD&total_from=5.0"));
    }

    // "1e400" is beyond the range of a double and "inf" is infinity by name. Both are treated as
    // if no bound was given: the load goes ahead without an error, and neither field appears in
    // the query.
    void boundsThatAreNoFiniteNumbersAreNeverSent()
    {
        auto controller = m_scene->controller(m_scene->inputs());
        controller->start();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 20000);
        controller->setTexts(QString(), QStringLiteral("1e400"), QStringLiteral("inf"));
        awaitTask(controller->load(1));
        QVERIFY(!controller->error());
        QCOMPARE(m_scene->queries("/sales").back(),
                 std::string("branch_id=1&page=1&per_page=100&from=2026-12-01&to=2026-12-17"));
    }

    void reversedTotalsAskNothingAndDropTheRequestInFlight()
    {
        auto controller = m_scene->controller(m_scene->inputs());
        controller->start();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 20000);
        // A copy taken before the next loads, to compare with the page after the late answer.
        const Json rowsBefore = controller->page().rows;
        QCOMPARE(rowsBefore.size(), std::size_t(5));

        m_scene->server->faults().addNext("GET", "/sales", {Fault::delayed(400ms)});
        controller->setTexts(QStringLiteral("caller"), QString(), QString());
        // Started detached so that the test can go on while the request is in flight; awaiting it
        // here would leave nothing to drop.
        pemu::startDetached(controller->load(1), "test", "load");
        // The second request counted after the one from start(). Waiting for it ensures that the
        // delayed answer belongs to this load.
        QTRY_COMPARE_WITH_TIMEOUT(m_scene->server->faults().requestCount("GET", "/sales"), 2, 20000);
        controller->setTexts(QStringLiteral("caller"), QStringLiteral("100"), QStringLiteral("50"));
        // 100 is above 50, so the load ends with an error before asking the server. It also makes
        // the running request outdated, which is why loading() is already false below while that
        // answer is still on its way.
        awaitTask(controller->load(1));
        QCOMPARE(controller->error().value_or(""), "The minimum total exceeds the maximum.");
        QVERIFY(!controller->loading());
        QTest::qWait(800);  // the delayed answer (no rows for "caller") arrives and is dropped
        QCOMPARE(controller->page().rows, rowsBefore);
        QCOMPARE(controller->error().value_or(""), "The minimum total exceeds the maximum.");
        // Still two, so the refused load sent no request.
        QCOMPARE(m_scene->server->faults().requestCount("GET", "/sales"), 2);

        controller->setTexts(QString(), QStringLiteral("100"), QStringLiteral("100"));
        awaitTask(controller->load(1));
        QVERIFY(!controller->error());  // equal bounds pass
    }

    void onlyTheLatestOfTwoLoadsIsApplied()
    {
        auto controller = m_scene->controller(m_scene->inputs());
        controller->start();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 20000);
        // The fault applies to one request only, so the first load waits 500 ms and the second is
        // answered normally, before it.
        m_scene->server->faults().addNext("GET", "/sales", {Fault::delayed(500ms)});
        controller->setTexts(QStringLiteral("nobody-matches"), QString(), QString());
        pemu::startDetached(controller->load(1), "test", "first load");
        // The slow answer must go to the first load: the second asks only once the server has it.
        QTRY_COMPARE_WITH_TIMEOUT(m_scene->server->faults().requestCount("GET", "/sales"), 2, 20000);
        controller->setTexts(QStringLiteral("سارة"), QString(), QString());
        awaitTask(controller->load(1));
        QCOMPARE(controller->page().rows.size(), std::size_t(1));
        // Longer than the delay, so the first answer has come in by now. Its search matches no
        // sale, and applying it would turn the single row into none.
        QTest::qWait(900);
        QCOMPARE(controller->page().rows.size(), std::size_t(1));
        QCOMPARE(controller->page().rows[0]["customer_name"], Json("سارة محمود"));
    }

    // Three ways to fail: a refusal whose message is shown as it is, an answer with status 200
    // whose data is not a list, which gives the general text, and a connection dropped before an
    // answer.
    void failuresKeepThePreviousPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("server message") << 0 << "Report unavailable";
        QTest::newRow("rows that are a map") << 1 << "Could not load the report. Try again.";
        QTest::newRow("no connection") << 2 << QString::fromUtf8("تعذر الاتصال بالإنترنت.");
    }

    void failuresKeepThePreviousPage()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        auto controller = m_scene->controller(m_scene->inputs());
        controller->start();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 20000);
        const pemu::reports::ReportPage before = controller->page();
        const Fault fault = kind == 0   ? Fault::failure(422, std::nullopt, "Report unavailable")
                            : kind == 1 ? Fault::withBody(200, "application/json", R"({"data":{"id":1},"meta":{}})")
                                        : Fault::droppedBeforeEffect();
        // Applied to every request and not just the next one, so that a retry cannot succeed and
        // hide the failure.
        m_scene->server->faults().addEvery("GET", "/sales", fault);
        awaitTask(controller->load(1));
        // Without this the last load of the test would fail as well and could not show the error
        // being cleared.
        m_scene->server->faults().clear();
        QCOMPARE(controller->error().value_or(""), text);
        QCOMPARE(controller->page().rows, before.rows);
        QCOMPARE(controller->page().summary, before.summary);
        awaitTask(controller->load(1));  // the next load clears the error
        QVERIFY(!controller->error());
    }

    void changingTheKindClearsThePreviousRowsAtOnce()
    {
        auto controller = m_scene->controller(m_scene->inputs());
        controller->start();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 20000);
        QVERIFY(!controller->page().rows.empty());
        // Sets one filter of each sort, so the checks after the switch can tell which of them are
        // kept.
        controller->setTexts(QStringLiteral("abc"), QStringLiteral("1"), QStringLiteral("2"));
        awaitTask(controller->changeFilter([](pemu::reports::ReportQuery& q) { q.currency = "USD"; }));

        // -1 means that no change with the new kind was seen, 0 that the old page was still there
        // at the first one, and 1 that it was already empty. Only the first signal is judged,
        // because later ones may come with the new answer.
        int emptyOnSwitch = -1;
        QObject::connect(controller.get(), &pemu::reports::ReportsController::changed, controller.get(), [&] {
            if (emptyOnSwitch < 0 && controller->query().kind == "returns")
                emptyOnSwitch = controller->page().rows.empty() && controller->page().summary.empty() &&
                                controller->page().total == 0;
        });
        awaitTask(controller->selectKind("returns"));
        QCOMPARE(emptyOnSwitch, 1);
        // The search and the period carry over to the new kind, while the total bounds and the
        // currency are reset.
        QCOMPARE(controller->query().search, "abc");
        QCOMPARE(controller->query().totalFrom, "");
        QCOMPARE(controller->query().currency, "");
        QCOMPARE(controller->query().from, QDate(2026, 12, 1));
        QCOMPARE(m_scene->queries("/reports/returns").back(),
                 std::string("branch_id=1&page=1&per_page=40&search=abc&from=2026-12-01&to=2026-12-17&status=all"));
        // The kind on screen and a switch while loading are ignored.
        const std::size_t asked = m_scene->server->log().size();
        awaitTask(controller->selectKind("returns"));
        // The log counts requests to all paths, so an unchanged size means that the repeated
        // choice asked for no data at all.
        QCOMPARE(m_scene->server->log().size(), asked);
    }

    void periodsFromQuickRangesAndPickedDates()
    {
        auto controller = m_scene->controller(m_scene->inputs());
        controller->start();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 20000);
        awaitTask(controller->setQuickRange("week"));
        // A week is seven days with today included: 17 minus 6 is 11.
        QCOMPARE(controller->query().from, QDate(2026, 12, 11));
        QCOMPARE(controller->query().to, QDate(2026, 12, 17));
        awaitTask(controller->setQuickRange("today"));
        QCOMPARE(controller->query().from, QDate(2026, 12, 17));
        // The first argument tells which end is picked, true for the start and false for the end.
        // The date picked wins and the other end moves to it: here the start goes from 17 back to
        // 3, and in the next pick the end goes from 3 up to 9.
        awaitTask(controller->pickDate(false, QDate(2026, 12, 3)));  // an end before the start
        QCOMPARE(controller->query().from, QDate(2026, 12, 3));
        QCOMPARE(controller->query().to, QDate(2026, 12, 3));
        awaitTask(controller->pickDate(true, QDate(2026, 12, 9)));  // a start after the end
        QCOMPARE(controller->query().to, QDate(2026, 12, 9));
        awaitTask(controller->setQuickRange("month"));
        QCOMPARE(controller->query().from, QDate(2026, 12, 1));
        // The end was at 9 before this range and is sent as 17, so a quick range sets both ends
        // and not only the start.
        QCOMPARE(m_scene->queries("/sales").back(),
                 std::string("branch_id=1&page=1&per_page=100&from=2026-12-01&to=2026-12-17"));
    }

    void aNewBranchOrTokenReloadsWithTheFiltersKept()
    {
        auto controller = m_scene->controller(m_scene->inputs());
        controller->start();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 20000);
        awaitTask(controller->changeFilter([](pemu::reports::ReportQuery& q) { q.paymentType = "cash"; }));
        RetailReportsInputs in = m_scene->inputs();
        in.branchId = 2;
        // No load is called here: setInputs starts one itself when the branch differs, and the
        // payment type chosen before is sent along.
        controller->setInputs(in);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 20000);
        QCOMPARE(m_scene->queries("/sales").back(),
                 std::string("branch_id=2&page=1&per_page=100&from=2026-12-01&to=2026-12-17&payment_type=cash"));
        in.language = PemuLanguage::arabic;  // only a new language: no request
        const std::size_t asked = m_scene->server->log().size();
        controller->setInputs(in);
        // Gives an unwanted request time to reach the log before its size is compared.
        QTest::qWait(100);
        QCOMPARE(m_scene->server->log().size(), asked);
    }

    // After close() a late answer changes no state, so loading() stays true and the page stays
    // empty even once the delay has passed.
    void anAnswerAfterCloseIsDropped()
    {
        auto controller = m_scene->controller(m_scene->inputs());
        // Has to be in place before start(), which sends the request that is to be delayed. The
        // 700 ms wait below outlasts the 300 ms delay.
        m_scene->server->faults().addNext("GET", "/sales", {Fault::delayed(300ms)});
        controller->start();
        controller->close();
        QTest::qWait(700);
        QVERIFY(controller->loading());
        QVERIFY(controller->page().rows.empty());
    }
};

QTEST_MAIN(TestReportsController)
#include "tst_reportscontroller.moc"
