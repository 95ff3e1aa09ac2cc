/*
 * Runs a RetailSalesController against the scene's server and sales files, then compares what it
 * did in three places: the controller's state, the requests the server logged and the JSON saved
 * on disk. Most tests get their controller from shown(), which hands it over once the first
 * refresh has asked for the sales options. They then arrange the next answer (a server fault, an
 * open register or a typed amount) and only afterwards call the controller, because the call uses
 * what is in place at that moment. Controller tasks are run to their end with awaitTask, while
 * work started by show(), tick() or setInputs() is waited for by polling.
 */
#include "SalesTestScene.h"

#include "devserver/Faults.h"

#include <QSignalSpy>

using pemu::RetailSalesController;
using pemu::devserver::Fault;
using pemu::test::SalesScene;
using pemu::test::settled;

namespace {

// Id 41 is what _sessionId() must return while this register is open. The refresh test compares
// the whole object with the state and the file, so a field added here has to come back unchanged
// from both.
const Json kOpenRegister = Json::parse(R"({"id":41,"branch_id":1,"status":"open","opening_cash":100.0})");

// The uuid is built from the state, "queued" giving "u-queued", so two entries with the same state
// in one queue would share a uuid.
Json queueEntry(const char* state)
{
    return Json{{"uuid", std::string("u-") + state}, {"state", state}, {"payload", Json{{"items", Json::array()}}}};
}

}  // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each run. A slot
// ending in _data supplies the rows for the slot of the same name, and each row gets its own
// scene.
class TestSalesController : public QObject {
    Q_OBJECT

private:
    // Controllers are locals of the test functions, so they are destroyed before cleanup() resets
    // the scene they work on.
    std::unique_ptr<SalesScene> m_scene;

    // Shown, loaded and refreshed once; nothing when that does not happen in time.
    std::unique_ptr<RetailSalesController> shown(RetailSalesInputs inputs)
    {
        auto controller = m_scene->controller(std::move(inputs));
        controller->show();
        // Being settled alone would not prove that a refresh took place, so the server must also
        // have logged the options request. A dropped request counts too, which lets a test use
        // this helper while the refresh fails.
        const bool refreshed = QTest::qWaitFor(
            [&] { return settled(*controller) && m_scene->count("GET", "/sales/options") >= 1; }, 20000);
        // QVERIFY returns without a value and cannot be used in this function, so a timeout is
        // reported as null and the caller has to check the pointer before using it.
        return refreshed ? std::move(controller) : nullptr;
    }

private Q_SLOTS:
    void init() { m_scene = std::make_unique<SalesScene>(); }
    void cleanup() { m_scene.reset(); }

    void theRefreshTakesOptionsRegisterAndRecentSales()
    {
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        auto controller = m_scene->controller(m_scene->inputs());
        // Attached before show(), otherwise the pass that follows the first refresh could be
        // missed.
        QSignalSpy passes(controller.get(), &RetailSalesController::queuePassStarted);
        controller->show();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller) && controller->state().online, 20000);

        const auto options = m_scene->server->requests("GET", "/sales/options");
        QCOMPARE(options.size(), std::size_t(1));
        QCOMPARE(options[0].query, std::string("branch_id=1"));
        QCOMPARE(m_scene->server->requests("GET", "/sales")[0].query, std::string("branch_id=1&page=1&per_page=30"));

        const pemu::SalesScreenState& state = controller->state();
        // From here on the state must hold what the server answered, and the file must hold the
        // same data.
        QCOMPARE(state.options["base_currency"], Json("IQD"));
        QCOMPARE(state.options["tender_currencies"].size(), std::size_t(2));
        QCOMPARE(state.session, kOpenRegister);
        QCOMPARE(controller->_sessionId(), 41LL);
        QCOMPARE(state.recentSales.size(), std::size_t(5));
        QCOMPARE(std::pair(state.currentPage, state.lastPage), std::pair(1, 1));
        QVERIFY(!state.errorText);
        QVERIFY(!state.products().empty());  // the catalog was downloaded on the way
        QCOMPARE(passes.size(), 1);           // and the queue pass followed

        const Json file = m_scene->salesFileJson();
        QCOMPARE(file["options"], state.options);
        QCOMPARE(file["session"], kOpenRegister);
        QCOMPARE(file["sales"].size(), std::size_t(5));
    }

    void ticksSendTheQueueWhileOnlineAndRetryTheRefreshOtherwise()
    {
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        // Created after the first refresh has settled, so the expected count of 2 is one pass for
        // each of the two ticks.
        QSignalSpy passes(controller.get(), &RetailSalesController::queuePassStarted);
        controller->tick();
        controller->tick();
        QCOMPARE(passes.size(), 2);
        QCOMPARE(m_scene->count("GET", "/sales/options"), std::size_t(1));

        m_scene->server->faults().addEvery("GET", "/sales/options", Fault::droppedBeforeEffect());
        pemu::test::awaitTask(controller->refreshRemote());
        QVERIFY(!controller->state().online);
        m_scene->server->faults().clear();
        // Read after the failed refresh, whose dropped request is in the log as well. The one
        // extra request expected below therefore belongs to the tick.
        const std::size_t asked = m_scene->count("GET", "/sales/options");
        controller->tick();
        QTRY_COMPARE_WITH_TIMEOUT(m_scene->count("GET", "/sales/options"), asked + 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller) && controller->state().online, 20000);
    }

    // The notice is both the message the server sends and the text expected on screen. It is empty
    // for the rows where the failure must stay unexplained to the cashier.
    void aFailedRefreshGoesOfflineAndShowsOnlyClientErrors_data()
    {
        QTest::addColumn<int>("kind");  // 0: 403 with a message, 1: no answer, 2: 503, 3: 401
        QTest::addColumn<QString>("notice");
        QTest::newRow("403") << 0 << QStringLiteral("لا تملك صلاحية هذا الفرع.");
        QTest::newRow("no answer") << 1 << QString();
        QTest::newRow("server error") << 2 << QString();
        QTest::newRow("401") << 3 << QStringLiteral("Unauthenticated.");
    }

    void aFailedRefreshGoesOfflineAndShowsOnlyClientErrors()
    {
        QFETCH(int, kind);
        QFETCH(QString, notice);
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        const Json optionsBefore = controller->state().options;
        const Fault fault = kind == 0   ? Fault::failure(403, std::nullopt, notice.toStdString())
                            : kind == 1 ? Fault::droppedBeforeEffect()
                            : kind == 2 ? Fault::failure(503)
                                        : Fault::failure(401, std::nullopt, notice.toStdString());
        // Added after shown() has loaded the data, so there are options and five recent sales that
        // the failed refresh must leave alone.
        m_scene->server->faults().addEvery("GET", "/sales/options", fault);
        pemu::test::awaitTask(controller->refreshRemote());

        const pemu::SalesScreenState& state = controller->state();
        QVERIFY(!state.online);
        QVERIFY(!state.busy);
        // An unset error text is read as an empty string, which is what the rows without a notice
        // expect.
        QCOMPARE(state.errorText.value_or(QString()), notice);
        QCOMPARE(state.options, optionsBefore);
        QCOMPARE(state.recentSales.size(), std::size_t(5));
    }

    void aRefreshWithoutRegisterEmptiesTheStoredOne()
    {
        // Register 9 exists only in the saved file. The server has no open one, so its answer must
        // replace the saved register with an empty object, both in the state and on disk.
        m_scene->putSalesFile(SalesScene::document(Json{{"id", 9}}));
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        QCOMPARE(controller->state().session, Json::object());
        QCOMPARE(m_scene->salesFileJson()["session"], Json::object());
    }

    void anOfflineSessionNeverCallsTheServer()
    {
        m_scene->putSalesFile(SalesScene::document(kOpenRegister));
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = true;
        auto controller = m_scene->controller(inputs);
        controller->show();
        QTRY_VERIFY(settled(*controller));
        QCOMPARE(controller->state().session, kOpenRegister);  // the saved register, as it was
        // Each of these four calls is another way to reach the server, and none may do so while
        // the session is offline.
        controller->tick();
        controller->returnedToForeground();
        pemu::test::awaitTask(controller->refreshRemote());
        pemu::test::awaitTask(controller->openSession());
        // A missing request cannot be waited for, so a stray one gets 50 ms to arrive before the
        // log is read.
        QTest::qWait(50);
        QCOMPARE(m_scene->server->log().all().size(), std::size_t(0));
        QVERIFY(!controller->state().online);

        // When the session comes online the screen refreshes.
        inputs.offline = false;
        // The new inputs alone must start the refresh; no tick or refreshRemote() follows.
        controller->setInputs(inputs);
        QTRY_VERIFY_WITH_TIMEOUT(controller->state().online && settled(*controller), 20000);
    }

    void withoutTheSalesRightTheRefreshMakesNoCall()
    {
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.canSell = false;
        auto controller = m_scene->controller(inputs);
        controller->show();
        QTRY_VERIFY(settled(*controller));
        controller->tick();
        pemu::test::awaitTask(controller->refreshRemote());
        // Counts sales requests only, unlike the offline test, which expects the whole server log
        // to be empty.
        QCOMPARE(m_scene->salesRequests(), std::size_t(0));
    }

    void openingAndClosingTheRegister()
    {
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        QCOMPARE(controller->_sessionId(), 0LL);

        // Zero is a valid opening amount and must be sent as 0.0, not be taken for a missing
        // answer.
        m_scene->typed = {QStringLiteral("0")};
        pemu::test::awaitTask(controller->openSession());
        const auto opened = m_scene->server->requests("POST", "/sales/session/open");
        QCOMPARE(opened.size(), std::size_t(1));
        // The body is compared as text, so the order of the keys and the form of the number count
        // too.
        QCOMPARE(opened[0].body, std::string(R"({"branch_id":1,"opening_cash":0.0})"));
        QCOMPARE(m_scene->askedTitles, QStringList{QStringLiteral("Opening cash")});
        const long long id = controller->_sessionId();
        QVERIFY(id > 0);
        QCOMPARE(m_scene->salesFileJson()["session"]["id"], Json(id));
        QVERIFY(!controller->state().busy);

        // The spaces around the amount must not matter: "  2500.5 " is sent as 2500.5.
        m_scene->typed = {QStringLiteral("  2500.5 ")};
        pemu::test::awaitTask(controller->closeSession());
        const auto closed = m_scene->server->requests("POST", "/sales/session/close");
        QCOMPARE(closed.size(), std::size_t(1));
        QCOMPARE(closed[0].body, std::string(R"({"branch_id":1,"closing_cash_counted":2500.5})"));
        QCOMPARE(controller->_sessionId(), 0LL);
        QCOMPARE(m_scene->salesFileJson()["session"], Json::object());
        QCOMPARE(m_scene->summaries.size(), std::size_t(1));
        // The register was opened with 0.0 and nothing was sold in this test, so the whole counted
        // amount is the difference: 2500.5 - 0.0 = 2500.5.
        QCOMPARE(m_scene->summaries[0]["difference"], Json(2500.5));
        // The server's register is really closed: the next refresh agrees.
        pemu::test::awaitTask(controller->refreshRemote());
        QCOMPARE(controller->_sessionId(), 0LL);
    }

    void anAmountThatIsNoNumberSendsNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << "abc";
        // The largest double is about 1.8e308, so this text looks like a number but has no finite
        // value.
        QTest::newRow("too large") << "1e400";
        // Common text-to-number conversions accept "inf" and "nan", so a successful conversion is
        // not enough to send an amount.
        QTest::newRow("infinity") << "inf";
        QTest::newRow("not a number") << "nan";
        QTest::newRow("cancelled") << QString();
    }

    void anAmountThatIsNoNumberSendsNothing()
    {
        QFETCH(QString, text);
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        // The null string of the "cancelled" row leaves the scene without a typed answer.
        if (!text.isNull())
            m_scene->typed = {text};
        pemu::test::awaitTask(controller->openSession());
        QCOMPARE(m_scene->count("POST", "/sales/session/open"), std::size_t(0));
        QCOMPARE(controller->_sessionId(), 0LL);
        QVERIFY(!controller->state().busy);
    }

    void aQueuedSaleBlocksClosingAndOneUnderReviewDoesNot()
    {
        // The server must have the register open as well, or the refresh inside shown() would
        // empty the saved one and there would be nothing to close.
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        m_scene->putSalesFile(SalesScene::document(kOpenRegister, Json::array({queueEntry("queued")})));
        {
            auto controller = shown(m_scene->inputs());
            QVERIFY(controller);
            m_scene->typed = {QStringLiteral("10")};
            pemu::test::awaitTask(controller->closeSession());
            QCOMPARE(m_scene->toasts, QStringList{QStringLiteral("Sync pending sales before closing the register.")});
            // The refusal has to come before the cashier is asked to count the cash, so no prompt
            // may have appeared although an amount was ready.
            QVERIFY(m_scene->askedTitles.isEmpty());
            QCOMPARE(m_scene->count("POST", "/sales/session/close"), std::size_t(0));
            QCOMPARE(controller->_sessionId(), 41LL);
        }
        // The first controller is gone by now, as its block has ended, so it cannot write over
        // this file.
        m_scene->putSalesFile(SalesScene::document(kOpenRegister, Json::array({queueEntry("needs_review")})));
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        // No amount is set here: the "10" from above was not asked for and is still waiting for
        // this prompt.
        pemu::test::awaitTask(controller->closeSession());
        QCOMPARE(m_scene->count("POST", "/sales/session/close"), std::size_t(1));
        QCOMPARE(controller->_sessionId(), 0LL);
    }

    void aRefusedOpeningShowsTheServerMessage()
    {
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        m_scene->server->faults().addNext("POST", "/sales/session/open",
                                          {Fault::failure(422, std::nullopt, "الصندوق مغلق مؤقتاً.")});
        m_scene->typed = {QStringLiteral("100")};
        pemu::test::awaitTask(controller->openSession());
        QCOMPARE(m_scene->toasts, QStringList{QStringLiteral("الصندوق مغلق مؤقتاً.")});
        QCOMPARE(controller->_sessionId(), 0LL);
        QVERIFY(!controller->state().busy);
        // A refused opening is still an answer from the server, so it must not turn the screen
        // offline as a failed refresh does.
        QVERIFY(controller->state().online);
    }

    void aClosingAnswerWithoutSummaryShowsNoSummary()
    {
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        m_scene->server->faults().addNext("POST", "/sales/session/close",
                                          {Fault::withBody(200, "application/json", R"({"message":"closed"})")});
        m_scene->typed = {QStringLiteral("5")};
        pemu::test::awaitTask(controller->closeSession());
        // The register counts as closed on the strength of the 200 answer, even though its body
        // has no summary to show.
        QCOMPARE(controller->_sessionId(), 0LL);
        QVERIFY(m_scene->summaries.empty());
    }

    void aFailedSaveIsShownAndWrittenAgainOnTheNextTick()
    {
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        // Set after shown() has saved once, so the file holds an empty session while the coming
        // refresh brings register 41. From here each write fails at its WriteTemp step until the
        // empty function below replaces this one.
        pemu::DeviceFiles::setFaultForTesting(
            [](pemu::ReplaceStep step, const QString&) { return step == pemu::ReplaceStep::WriteTemp; });
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        pemu::test::awaitTask(controller->refreshRemote());
        // The refresh counts as failed, the data stays on screen and the failure is shown.
        QVERIFY(!controller->state().online);
        QCOMPARE(controller->_sessionId(), 41LL);
        QVERIFY(controller->hasUnsavedChanges());
        QCOMPARE(m_scene->toasts, QStringList{QStringLiteral("Could not save the sales data on this device. It will be tried again.")});
        // The failed write must leave the previously saved file readable and unchanged.
        QCOMPARE(m_scene->salesFileJson()["session"], Json::object());

        pemu::DeviceFiles::setFaultForTesting({});
        controller->tick();
        QTRY_VERIFY_WITH_TIMEOUT(!controller->hasUnsavedChanges() && settled(*controller), 20000);
        QCOMPARE(m_scene->salesFileJson()["session"]["id"], Json(41));
    }

    void aChangeOfBranchEmptiesTheListsAndLoadsTheNewBranch()
    {
        m_scene->putSalesFile(SalesScene::document(Json::object(), Json::array({queueEntry("queued")})), 1);
        m_scene->putSalesFile(SalesScene::document(Json{{"id", 7}}, Json::array(), 2), 2);
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(2, Json{{"id", 7}}); });
        // The first refresh has to fail here, so that branch 1 shows just its saved data: one
        // queued entry and no recent sales.
        m_scene->server->faults().addEvery("GET", "/sales/options", Fault::droppedBeforeEffect());
        auto controller = shown(m_scene->inputs(1));
        QVERIFY(controller);
        QCOMPARE(controller->state().queue.size(), std::size_t(1));
        QCOMPARE(controller->state().recentSales.size(), std::size_t(0));

        m_scene->server->faults().clear();
        controller->setInputs(m_scene->inputs(2));
        // Checked straight after setInputs() without waiting: the first branch's entries must be
        // gone before the second branch has loaded, or they would appear under the wrong branch.
        QVERIFY(controller->state().queue.empty());
        QVERIFY(controller->state().historyMeta.empty());
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller) && controller->state().online, 20000);
        QCOMPARE(controller->_sessionId(), 7LL);
        QVERIFY(controller->state().queue.empty());
        QCOMPARE(m_scene->server->requests("GET", "/sales").back().query, std::string("branch_id=2&page=1&per_page=30"));
        // The first branch's file keeps its queue.
        QCOMPARE(m_scene->salesFileJson(1)["queue"].size(), std::size_t(1));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestSalesController)
#include "tst_salescontroller.moc"
