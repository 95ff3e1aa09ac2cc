// The sales history and returns of the point of sale against the stand-in server, without a
// window: page loads and their queries, paging, the loading guard, offline rows, the sale
// detail with printing, and the return flow with its permission rules and single request.
#include "SalesTestScene.h"

#include "core/api/RetailApiException.h"
#include "devserver/Faults.h"
#include "features/sales/DetachedTask.h"
#include "support/DevServerClient.h"

using pemu::RetailSalesController;
using pemu::devserver::Fault;
using pemu::devserver::SalesData;
using pemu::test::awaitTask;
using pemu::test::SalesScene;
using pemu::test::settled;
using Action = RetailSalesController::SaleDetailAction;

// Each test builds a controller through inHistory, sets the answers its dialogs should give,
// awaits one of the controller's coroutines and then compares three things: the server's request
// log, the toasts and the controller's state. The dialogs and the printer are lambdas that record
// what they were given in the members below, so a test can tell both what was shown and how often.
class TestSalesHistory : public QObject {
    Q_OBJECT

private:
    // Owns the server and collects the toasts. The controllers are locals of the test functions,
    // so they are gone before cleanup destroys the scene they work with.
    std::unique_ptr<SalesScene> m_scene;
    std::vector<Json> m_details;        // what the detail dialog was shown
    // Read at the moment the detail is shown, so a test sets it before it calls _openSale.
    Action m_detailAnswer = Action::close;
    std::vector<pemu::sales::ReturnDialogInputs> m_returnDialogs;
    // Empty means cancelled. The asker copies it, so the same answer is given to each later return
    // dialog until a test resets it.
    std::optional<Json> m_returnAnswer;  // what the return dialog closes with
    std::vector<QString> m_printedLanguages;

    // Call it before inHistory, so that the first page already holds the new rows. Branch 1 has
    // five sales of its own: a count of 70 makes 75 in the list.
    void addHistory(long long branchId, int count)
    {
        m_scene->salesRoutes().withSales([&](SalesData& sales) {
            sales.addDemoHistory(branchId, count, "2026-12-16");
            return 0;
        });
    }

    // Shown, refreshed online and in history mode with page 1 loaded.
    std::unique_ptr<RetailSalesController> inHistory(RetailSalesInputs inputs)
    {
        // The three callbacks are set before show(), so nothing the controller starts can meet a
        // missing one. They capture this and write into the members, which init clears for the
        // next test.
        auto controller = m_scene->controller(std::move(inputs));
        controller->setSaleDetailShower([this](Json detail, long long) -> QCoro::Task<Action> {
            m_details.push_back(std::move(detail));
            co_return m_detailAnswer;
        });
        controller->setReturnAsker([this](pemu::sales::ReturnDialogInputs dialog) -> QCoro::Task<std::optional<Json>> {
            m_returnDialogs.push_back(std::move(dialog));
            co_return m_returnAnswer;
        });
        controller->setInvoicePrinter([this](Json, QString language, QString, QString) -> QCoro::Task<> {
            m_printedLanguages.push_back(language);
            co_return;
        });
        controller->show();
        // QVERIFY cannot be used in a function that returns a value, so a timeout is reported as
        // nullptr and each test checks the pointer itself.
        if (!QTest::qWaitFor([&] { return settled(*controller) && controller->state().online; }, 20000))
            return nullptr;
        // Counted after the start has settled, so list requests made until then, or by another
        // controller in the same test, do not satisfy the wait below.
        const std::size_t before = m_scene->count("GET", "/sales");
        controller->toggleHistory();
        // Both halves are needed: historyLoading alone is also false before the load begins, and
        // the request count alone rises while the answer is still on its way.
        if (!QTest::qWaitFor([&] { return m_scene->count("GET", "/sales") > before && !controller->state().historyLoading; },
                             20000))
            return nullptr;
        return controller;
    }

    // Needs at least one list request in the log, which inHistory guarantees. The path is matched
    // exactly: reading "/sales/1005" or its returnable lines does not count as "/sales".
    std::string lastSalesQuery() const { return m_scene->server->requests("GET", "/sales").back().query; }

    // The first sale of the branch's list.
    Json firstRow(const RetailSalesController& controller) const { return controller.state().recentSales[0]; }

private Q_SLOTS:
    // Qt Test runs all the slots on one object, so whatever a test left in the members would leak
    // into the next one without this.
    void init()
    {
        m_scene = std::make_unique<SalesScene>();
        m_details.clear();
        m_detailAnswer = Action::close;
        m_returnDialogs.clear();
        m_returnAnswer.reset();
        m_printedLanguages.clear();
    }
    void cleanup() { m_scene.reset(); }

    void historyPagesAppendAndFiltersReloadPageOne()
    {
        // 70 added and 5 existing sales give 75, which at 30 a page is 30, 30 and 15: three pages.
        addHistory(1, 70);
        auto controller = inHistory(m_scene->inputs());
        QVERIFY(controller);
        const pemu::SalesScreenState& state = controller->state();
        QCOMPARE(lastSalesQuery(), std::string("branch_id=1&page=1&per_page=30"));
        QCOMPARE(state.recentSales.size(), std::size_t(30));
        QCOMPARE(std::pair(state.currentPage, state.lastPage), std::pair(1, 3));
        QCOMPARE(state.historyMeta["summary"].size(), std::size_t(2));
        // A copy, because the state changes in place as pages arrive. It is compared after page 2
        // to show that older rows go behind the ones already there.
        const Json first = state.recentSales[0];

        // Without an argument the load asks for the page after the current one, here page 2 of 3.
        awaitTask(controller->_loadHistory());
        QCOMPARE(lastSalesQuery(), std::string("branch_id=1&page=2&per_page=30"));
        QCOMPARE(state.recentSales.size(), std::size_t(60));
        QCOMPARE(state.recentSales[0], first);
        awaitTask(controller->_loadHistory());
        QCOMPARE(state.recentSales.size(), std::size_t(75));
        QCOMPARE(state.currentPage, 3);
        const std::size_t requests = m_scene->count("GET", "/sales");
        awaitTask(controller->_loadHistory());  // past the last page: nothing asked
        QCOMPARE(m_scene->count("GET", "/sales"), requests);
        // The file holds the rows of all three pages together, not just those of the last answer.
        QCOMPARE(m_scene->salesFileJson()["sales"].size(), std::size_t(75));  // kept for the next start

        // Each setter reloads the list and is awaited before the next, since a filter changed
        // during a load sends no request of its own.
        awaitTask(controller->setHistoryPaymentStatus(QStringLiteral("unpaid")));
        awaitTask(controller->setHistoryPaymentType(QStringLiteral("card")));
        awaitTask(controller->setHistoryCurrency(QStringLiteral("USD")));
        awaitTask(controller->setHistoryRange(QStringLiteral("2026-12-01"), QStringLiteral("2026-12-16")));
        // The blanks at both ends are trimmed. Inside the text the space becomes "+" and the "&"
        // becomes "%26"; left as it is, the "&" would start a new parameter and cut the search
        // short.
        awaitTask(controller->searchHistory(QStringLiteral("  سارة & co ")));
        // The whole string is compared, so the order of the parameters counts as well. It does not
        // follow the order of the calls: the status was set before the type but comes after it.
        QCOMPARE(lastSalesQuery(), std::string("branch_id=1&page=1&per_page=30&search=%D8%B3%D8%A7%D8%B1%D8%A9+%26+co"
                                               "&from=2026-12-01&to=2026-12-16&payment_type=card&payment_status=unpaid"
                                               "&currency=USD"));
        // Three pages had been loaded; a changed filter starts again from the first.
        QCOMPARE(state.currentPage, 1);

        // "All ..." removes a filter from the query.
        awaitTask(controller->searchHistory(QString()));
        // A null string clears a text filter, and an empty optional clears each end of the date
        // range.
        awaitTask(controller->setHistoryPaymentStatus(QString()));
        awaitTask(controller->setHistoryPaymentType(QString()));
        awaitTask(controller->setHistoryCurrency(QString()));
        awaitTask(controller->setHistoryRange(std::nullopt, std::nullopt));
        QCOMPARE(lastSalesQuery(), std::string("branch_id=1&page=1&per_page=30"));
        // 30 rows and not more: page 1 replaces the rows instead of being appended to them.
        QCOMPARE(state.recentSales.size(), std::size_t(30));
    }

    void aPageWithoutMetaEndsThePaging()
    {
        auto controller = inHistory(m_scene->inputs());
        QVERIFY(controller);
        // Queued after inHistory, because the fault answers the next list request and the first
        // page load would otherwise use it up.
        m_scene->server->server().faults().addNext(
            "GET", "/sales", {Fault::withBody(200, "application/json", R"({"data":[{"id":1,"total":5}]})")});
        // The choice of filter does not matter here; it is a way to trigger a reload that receives
        // the prepared answer.
        awaitTask(controller->setHistoryPaymentType(QStringLiteral("cash")));
        const pemu::SalesScreenState& state = controller->state();
        QCOMPARE(state.recentSales, Json::parse(R"([{"id":1,"total":5}])"));
        // With no meta to read, the last page becomes 1, equal to the current page, so a further
        // load has no page left to ask for.
        QCOMPARE(std::pair(state.currentPage, state.lastPage), std::pair(1, 1));
        QCOMPARE(state.historyMeta, Json::object());
    }

    void failuresKeepTheRowsAndClearTheGuard()
    {
        // 45 sales make two pages. With the five existing ones alone page 1 would be the last, and
        // the load below would send nothing that could fail.
        addHistory(1, 40);
        auto controller = inHistory(m_scene->inputs());
        QVERIFY(controller);
        const Json rows = controller->state().recentSales;
        m_scene->server->server().faults().addNext("GET", "/sales",
                                                   {Fault::failure(422, std::nullopt, std::string("bad filter"))});
        awaitTask(controller->_loadHistory());
        QCOMPARE(m_scene->toasts.back(), QStringLiteral("bad filter"));
        // The page number stays at 1 along with the rows, so trying again asks for page 2 instead
        // of skipping it.
        QCOMPARE(controller->state().recentSales, rows);
        QVERIFY(!controller->state().historyLoading);
        QCOMPARE(controller->state().currentPage, 1);

        // Rows of the wrong type: no notice, nothing taken.
        const int toasts = static_cast<int>(m_scene->toasts.size());
        // Here "data" is an object where a list of rows is expected. The status is 200, so the
        // rows have to be checked apart from the request's success.
        m_scene->server->server().faults().addNext("GET", "/sales",
                                                   {Fault::withBody(200, "application/json", R"({"data":{"id":1}})")});
        awaitTask(controller->_loadHistory(true));
        QCOMPARE(controller->state().recentSales, rows);
        QCOMPARE(static_cast<int>(m_scene->toasts.size()), toasts);
        QVERIFY(!controller->state().historyLoading);
    }

    void oneLoadAtATime()
    {
        auto controller = inHistory(m_scene->inputs());
        QVERIFY(controller);
        const std::size_t before = m_scene->count("GET", "/sales");
        // The delay keeps the first load in flight while the next two calls are made.
        m_scene->server->server().faults().addNext("GET", "/sales", {Fault::delayed(std::chrono::milliseconds(400))});
        // A detached coroutine runs up to its first suspension before this call returns, so the
        // guard is already set on the next line. The argument true makes it load even though the
        // five rows fit on one page.
        pemu::sales::startDetached(controller->_loadHistory(true), "test");
        QVERIFY(controller->state().historyLoading);
        awaitTask(controller->setHistoryPaymentStatus(QStringLiteral("paid")));  // ignored while loading
        awaitTask(controller->_loadHistory(true));
        QTRY_VERIFY_WITH_TIMEOUT(!controller->state().historyLoading, 20000);
        // Three attempts, one request: the filter change and the second load both came back
        // without asking.
        QCOMPARE(m_scene->count("GET", "/sales"), before + 1);
    }

    void offlineShowsTheStoredRowsAndNeverAsks()
    {
        // inHistory is no use here, as it waits for the controller to be online and for a list
        // request. The file is written before the controller is created, so the stored row is
        // there when it starts.
        Json document = SalesScene::document(Json::object());
        document["sales"] = Json::parse(R"([{"id":1005,"invoice_no":"S-1-1005","total":27500}])");
        m_scene->putSalesFile(document);
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = true;
        auto controller = m_scene->controller(inputs);
        controller->show();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 20000);
        controller->toggleHistory();
        awaitTask(controller->_loadHistory(true));
        QCOMPARE(controller->state().recentSales.size(), std::size_t(1));
        // The list can be shown from the file, but the detail has to come from the server, so
        // opening a row ends in a notice.
        awaitTask(controller->_openSale(controller->state().recentSales[0]));
        QCOMPARE(m_scene->toasts.back(), QStringLiteral("Offline"));
        // Covers the whole test, including the start, the toggle and the explicit load.
        QCOMPARE(m_scene->salesRequests(), std::size_t(0));
    }

    void aSaleOpensAndPrintsItsDetail()
    {
        auto controller = inHistory(m_scene->inputs());
        QVERIFY(controller);
        m_detailAnswer = Action::print;
        // The print answer makes _openSale go on to the printer with the detail it fetched, so a
        // single await covers the request, the dialog and the printing.
        awaitTask(controller->_openSale(firstRow(*controller)));
        QCOMPARE(m_scene->server->requests("GET", "/sales/1005").back().query, std::string("branch_id=1"));
        QCOMPARE(m_details.size(), std::size_t(1));
        QCOMPARE(m_details[0]["invoice_no"], Json("S-1-1005"));
        QCOMPARE(m_printedLanguages, std::vector<QString>{QStringLiteral("en")});

        // A row without an id opens nothing; a missing sale is the server's message.
        awaitTask(controller->_openSale(Json::parse(R"({"invoice_no":"S-1"})")));
        QCOMPARE(m_details.size(), std::size_t(1));
        // The toast is Arabic although this controller prints in English: the server's text is
        // passed on as it came.
        awaitTask(controller->_openSale(Json::parse(R"({"id":999999})")));
        QCOMPARE(m_scene->toasts.back(), QStringLiteral("الفاتورة غير موجودة."));
    }

    void printingNeedsTheRight()
    {
        auto controller = inHistory(m_scene->inputs());
        QVERIFY(controller);
        // Printing fails: the print-failed text; printing without can_print: the permission text.
        controller->setInvoicePrinter([](Json, QString, QString, QString) -> QCoro::Task<> {
            throw std::runtime_error("no printer");
            co_return;
        });
        awaitTask(controller->_printHistoricalSale(Json::object()));
        QCOMPARE(m_scene->toasts.back(), QStringLiteral("Could not open printing. Check printer settings and try again."));
        m_scene->server->server().faults().addNext(
            "GET", "/sales/options",
            {Fault::withBody(200, "application/json", R"({"data":{"base_currency":"IQD","can_print":false}})")});
        // The right is read from the options, so the new answer takes effect only once they have
        // been fetched again.
        awaitTask(controller->refreshRemote());
        // The printer that throws is still set; the permission text as the last toast shows that
        // the right is checked first.
        awaitTask(controller->_printHistoricalSale(Json::object()));
        QCOMPARE(m_scene->toasts.back(), QStringLiteral("You do not have permission to use Sales."));
    }

    void aReturnIsSentOnceAndReloadsTheHistory()
    {
        // The added sales have lines that can be returned, which sale 1005 has not, and they come
        // first in the list.
        addHistory(1, 3);
        auto controller = inHistory(m_scene->inputs());
        QVERIFY(controller);
        const long long saleId = firstRow(*controller)["id"].get<long long>();
        const std::string path = "/sales/" + std::to_string(saleId);
        // m_returnAnswer is still empty, so the return dialog reached from the detail is
        // cancelled. That is why exactly one POST is expected after the second dialog.
        m_detailAnswer = Action::returnItems;
        awaitTask(controller->_openSale(firstRow(*controller)));
        QTRY_COMPARE_WITH_TIMEOUT(m_returnDialogs.size(), std::size_t(1), 20000);
        // A copy, since the later returns append to m_returnDialogs and may move its elements.
        const pemu::sales::ReturnDialogInputs dialog = m_returnDialogs[0];
        QCOMPARE(m_scene->server->requests("GET", path + "/returnable").back().query, std::string("branch_id=1"));
        QCOMPARE(dialog.invoiceText, QString::fromStdString(firstRow(*controller)["invoice_no"].get<std::string>()));
        const Json line = dialog.items[0];
        const long long lineId = line["sale_item_id"].get<long long>();

        // The dialog closes with a body; it goes to the server once, byte for byte.
        m_returnAnswer = std::get<Json>(pemu::sales::returnRequestBody(1, dialog.items, {"1"}, QStringLiteral("damaged"),
                                                                       QStringLiteral("cash")));
        // Cleared so that front() is the first notice of this return and not an older one.
        m_scene->toasts.clear();
        const std::size_t pages = m_scene->count("GET", "/sales");
        awaitTask(controller->_startReturn(saleId));
        const auto posted = m_scene->server->requests("POST", path + "/returns");
        QCOMPARE(posted.size(), std::size_t(1));
        // The raw text is compared, so the order of the keys and the number format count: the
        // typed "1" is sent as 1.0.
        QCOMPARE(posted[0].body, R"({"branch_id":1,"reason":"damaged","refund_payment_type":"cash","items":[{"sale_item_id":)"
                                     + std::to_string(lineId) + R"(,"quantity":1.0}]})");
        QCOMPARE(m_scene->toasts.front(), QStringLiteral("Return recorded; stock and account were updated."));
        QCOMPARE(m_scene->count("GET", "/sales"), pages + 1);
        QCOMPARE(lastSalesQuery(), std::string("branch_id=1&page=1&per_page=30"));
        QVERIFY(!controller->state().recentSales.empty());
        // A separate client reads the line back, so the remaining quantity comes from the server
        // and not from what the controller believes.
        pemu::test::DevServerClient owner(*m_scene->server, 1);
        const Json after = owner.get(path + "/returnable?branch_id=1").second;
        QCOMPARE(after["data"]["items"][0]["remaining_quantity"].get<double>(), line["remaining_quantity"].get<double>() - 1);

        // A server error is shown and never repeated: one tap, one request.
        m_scene->server->server().faults().addNext("POST", path + "/returns", {Fault::failure(500, std::nullopt, std::string("busy"))});
        awaitTask(controller->_startReturn(saleId));
        QCOMPARE(m_scene->server->requests("POST", path + "/returns").size(), std::size_t(2));
        QCOMPARE(m_scene->toasts.back(), QStringLiteral("busy"));
        // When the connection drops, the client cannot tell whether the return was recorded, and
        // sending it again could return the goods twice. The count may go from 2 to 3, no further.
        m_scene->server->server().faults().addNext("POST", path + "/returns", {Fault::droppedAfterEffect()});
        awaitTask(controller->_startReturn(saleId));
        QCOMPARE(m_scene->server->requests("POST", path + "/returns").size(), std::size_t(3));

        // Cancelled: nothing sent.
        m_returnAnswer.reset();
        awaitTask(controller->_startReturn(saleId));
        QCOMPARE(m_scene->server->requests("POST", path + "/returns").size(), std::size_t(3));
    }

    void returnsAreRefusedWithoutTheRightOrWithoutLines()
    {
        // The cashier may return sales of the open register only; these are older.
        addHistory(2, 2);
        // The argument selects the branch. The user and the token are set to match, because the
        // server judges rights by the token.
        RetailSalesInputs cashier = m_scene->inputs(2);
        cashier.userId = 2;
        cashier.accessToken = m_scene->server->tokenFor(2);
        auto controller = inHistory(cashier);
        QVERIFY(controller);
        const long long saleId = firstRow(*controller)["id"].get<long long>();
        awaitTask(controller->_startReturn(saleId));
        QCOMPARE(m_scene->toasts.back(), QStringLiteral("You do not have permission to use Sales."));
        QVERIFY(m_returnDialogs.empty());
        // The returnable lines are asked for once, and the refusal comes before a dialog opens.
        QCOMPARE(m_scene->count("GET", "/sales/" + std::to_string(saleId) + "/returnable"), std::size_t(1));

        // A demo row without lines has nothing to return.
        auto owner = inHistory(m_scene->inputs());
        QVERIFY(owner);
        awaitTask(owner->_startReturn(1005));
        QCOMPARE(m_scene->toasts.back(), QStringLiteral("No remaining quantities can be returned."));
        QVERIFY(m_returnDialogs.empty());
    }
};

// The include below it brings in the moc output, which a Q_OBJECT class declared in a .cpp file
// needs to link.
QTEST_MAIN(TestSalesHistory)
#include "tst_saleshistory.moc"
