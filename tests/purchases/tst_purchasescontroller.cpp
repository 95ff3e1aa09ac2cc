// The purchases section's data side against the stand-in server with real files: loading the
// two device files, the refresh and its queue, paging, the draft sync and its merge rule, the
// connection probe, and work that ends after the section was closed or rescoped.
#include "PurchasesTestScene.h"

#include "core/util/UnsavedWork.h"
#include "devserver/Faults.h"

#include <set>
#include <thread>

using pemu::RetailPurchasesController;
using pemu::devserver::Fault;
using pemu::test::PurchasesScene;
using pemu::test::settled;

namespace {

// The rows of a list are newest first: their ids as the list holds them.
std::vector<long long> rowIds(const Json& rows)
{
    std::vector<long long> ids;
    // A row without an id counts as 0 instead of throwing, and 0 falls outside the id range that
    // the branch 2 check accepts.
    for (const Json& row : rows)
        ids.push_back(row.value("id", 0LL));
    return ids;
}

}  // namespace

class TestPurchasesController : public QObject {
    Q_OBJECT

private:
    // Rebuilt around each test. Controllers are locals of the test functions, so they are
    // destroyed before cleanup() drops the scene they were made from.
    std::unique_ptr<PurchasesScene> m_scene;

    // Shown, loaded and refreshed, with every follow-up done; nothing when that does not happen.
    std::unique_ptr<RetailPurchasesController> shown(RetailPurchasesInputs inputs,
                                                     pemu::RetailPurchasesTimings timings = {std::chrono::hours(1),
                                                                                             std::chrono::hours(1)})
    {
        // With the default timings of one hour, neither timer fires during a test, so each request
        // comes from the opening or from a call the test makes.
        auto controller = m_scene->controller(std::move(inputs), timings);
        controller->show();
        const bool done = QTest::qWaitFor([&] { return settled(*controller); }, 30000);
        // A section that does not settle within 30 s comes back as null, so callers must check the
        // pointer before they use it.
        return done ? std::move(controller) : nullptr;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so request
    // counts and toasts start fresh each time.
    void init() { m_scene = std::make_unique<PurchasesScene>(); }
    void cleanup() { m_scene.reset(); }

    void loadShowsTheFilesThenRefreshesOptionsListAndCatalog()
    {
        // This row is only in the file. If the refresh added to the old rows instead of replacing
        // them, the list would hold 41 rows below, not 40.
        const Json staleRow = Json{{"id", 9999}, {"supplier", Json{{"id", 1}, {"name", "old"}}}};
        m_scene->putPurchasesFile(Json::array(), Json{{"base_currency", "IQD"}}, Json::array({staleRow}));
        auto controller = m_scene->controller(m_scene->inputs());
        controller->show();
        // The file's content comes first, before any answer of the server.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->state()._loading, 20000);
        // Loading ends when the file has been read; settled() also covers the requests that
        // follow. The checks on server data need this second wait.
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller), 30000);

        const pemu::PurchasesScreenState& state = controller->state();
        QVERIFY(state._online);
        QVERIFY(!state._error);
        QVERIFY(state._optionsLoaded);
        QCOMPARE(state._options["suppliers"].size(), std::size_t(8));
        QCOMPARE(state._options["base_currency"], Json("IQD"));
        QCOMPARE(state._purchases.size(), std::size_t(40));
        // 100 purchases at 40 a page need three pages, and a refresh holds only the first of them.
        QCOMPARE(std::pair(state._currentPage, state._lastPage), std::pair(1, 3));
        QVERIFY(!state.products().empty());  // the catalog was pulled on the way
        QVERIFY(!state._categories.empty());

        const auto options = m_scene->server->requests("GET", "/purchase-options");
        // Opening asks for the options once. A second request here would mean that the load and
        // the refresh each fetched them.
        QCOMPARE(options.size(), std::size_t(1));
        QCOMPARE(options[0].query, std::string("branch_id=1"));
        QCOMPARE(m_scene->server->requests("GET", "/purchases")[0].query, std::string("branch_id=1&page=1&per_page=40"));

        // The file must hold what the screen shows after the refresh, or the next opening without
        // a connection would start from the old content.
        const Json file = m_scene->purchasesFileJson();
        QCOMPARE(file["options"], state._options);
        QCOMPARE(file["purchases"], state._purchases);
        QCOMPARE(file["drafts"], Json::array());
    }

    void theListQueryCarriesEveryFilter()
    {
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        pemu::PurchaseListFilters filters;
        // The spaces are there on purpose: the query below must carry the trimmed word.
        filters._search = QStringLiteral("  Julphar ");
        filters._paymentStatus = QStringLiteral("paid");
        filters._paymentType = QStringLiteral("cash");
        filters._supplierId = 7;
        filters._productId = 3;
        filters._categoryId = 2;
        filters._dateRange = std::pair(QDate(2026, 1, 1), QDate(2026, 12, 31));
        filters._currency = QStringLiteral("USD");
        filters._totalFrom = QStringLiteral(" 100 ");
        // Text that is no number is left out of the query: total_to is absent below, while " 100 "
        // is trimmed, read as a number and sent as 100.0.
        filters._totalTo = QStringLiteral("not a number");
        controller->setFilters(filters);
        pemu::test::awaitTask(controller->_refresh());
        // The opening has already asked for the list, so the filtered request is the last one in
        // the log. The comparison is on the whole string, which fixes the order of the parameters
        // too.
        QCOMPARE(m_scene->server->requests("GET", "/purchases").back().query,
                 std::string("branch_id=1&page=1&per_page=40&search=Julphar&payment_status=paid&payment_type=cash"
                             "&supplier_id=7&product_id=3&category_id=2&from=2026-01-01&to=2026-12-31&currency=USD"
                             "&total_from=100.0"));
        QVERIFY(!controller->state()._error);
        for (const Json& row : controller->state()._purchases) {
            QCOMPARE(row["supplier"]["id"], Json(7));
            QCOMPARE(row["payment_status"], Json("paid"));
        }
    }

    void aRefreshCalledWhileOneRunsMakesExactlyOneMorePass()
    {
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        // The opening has made requests of its own, so both counts are taken first and the checks
        // below compare against them.
        const std::size_t lists = m_scene->count("GET", "/purchases");
        const std::size_t options = m_scene->count("GET", "/purchase-options");
        // The 400 ms delay keeps the first refresh running while the three further calls come in.
        m_scene->server->faults().addNext("GET", "/purchases", {Fault::delayed(std::chrono::milliseconds(400))});

        const auto done = pemu::test::whenDone(controller->_refresh());
        // The flag is already up when the call hands back control, before any answer. The next
        // calls rely on that to know that they must queue.
        QVERIFY(controller->state()._refreshing);
        // The three calls share one queued pass, and their metadata wishes add up: after false,
        // true, false the queued flag is still true, because a later plain call must not cancel an
        // earlier wish.
        for (bool metadata : {false, true, false})
            pemu::test::awaitTask(controller->_refresh(metadata));  // each returns at once, queued
        QVERIFY(controller->state()._refreshQueued);
        QVERIFY(controller->state()._queuedMetadata);
        QTRY_VERIFY_WITH_TIMEOUT(*done, 20000);

        // One list request belongs to the running refresh and one to the queued pass. Running each
        // call separately would give four.
        QCOMPARE(m_scene->count("GET", "/purchases"), lists + 2);
        QCOMPARE(m_scene->count("GET", "/purchase-options"), options + 1);  // asked for by one queued call
        QVERIFY(!controller->state()._refreshQueued && !controller->state()._queuedMetadata);
        QVERIFY(!controller->state()._refreshing);
    }

    void loadMorePagesToTheLastAndADraftSyncGoesBackToPageOne()
    {
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        pemu::test::awaitTask(controller->_loadMore());
        pemu::test::awaitTask(controller->_loadMore());
        // A reference, so the checks after the draft sync read the state as it is then.
        const pemu::PurchasesScreenState& state = controller->state();
        // The opening's 40 rows plus 40 from page 2 and 20 from page 3: further pages are added to
        // the list, not put in its place.
        QCOMPARE(state._purchases.size(), std::size_t(100));
        QCOMPARE(std::pair(state._currentPage, state._lastPage), std::pair(3, 3));
        const auto pages = m_scene->server->requests("GET", "/purchases");
        QCOMPARE(pages[pages.size() - 2].query, std::string("branch_id=1&page=2&per_page=40"));
        QCOMPARE(pages.back().query, std::string("branch_id=1&page=3&per_page=40"));
        // A set drops repeated ids, so its size stays at 100 only when no page brought back a row
        // that was already listed.
        std::vector<long long> ids = rowIds(state._purchases);
        QCOMPARE(std::set<long long>(ids.begin(), ids.end()).size(), std::size_t(100));  // no row twice
        QCOMPARE(m_scene->purchasesFileJson()["purchases"].size(), std::size_t(100));

        pemu::test::awaitTask(controller->_loadMore());  // at the last page: nothing asked
        // The request log has not grown, so the call ended by itself once the current page
        // equalled the last page.
        QCOMPARE(m_scene->server->requests("GET", "/purchases").size(), pages.size());

        // A sent draft reloads the list from its first page.
        pemu::test::awaitTask(controller->addDraft(PurchasesScene::draft("d1")));
        pemu::test::awaitTask(controller->_syncDrafts());
        // The new purchase moves each older row down by one, so pages loaded before no longer line
        // up with the server's. The list drops from 100 rows to the first 40, and the file
        // follows.
        QCOMPARE(state._purchases.size(), std::size_t(40));
        QCOMPARE(std::pair(state._currentPage, state._lastPage), std::pair(1, 3));
        QCOMPARE(m_scene->purchasesFileJson()["purchases"].size(), std::size_t(40));
        QCOMPARE(m_scene->toasts.last(), QStringLiteral("1 saved purchase(s) synchronized."));
    }

    void aFailedPageKeepsTheRowsAndShowsTheMessage()
    {
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        // Only one fault is queued. If the client repeated a request refused with 403, the second
        // try would succeed and the list would grow to 80 rows.
        m_scene->server->faults().addNext("GET", "/purchases",
                                          {Fault::failure(403, std::nullopt, std::string("ممنوع"))});
        pemu::test::awaitTask(controller->_loadMore());
        QCOMPARE(controller->state()._purchases.size(), std::size_t(40));
        // The page number moves only with a page that arrived, so the next call asks for page 2
        // again and skips nothing.
        QCOMPARE(controller->state()._currentPage, 1);
        QCOMPARE(m_scene->toasts.last(), QStringLiteral("ممنوع"));
        // The flag must drop on the failure path too, not only after a page has arrived.
        QVERIFY(!controller->state()._loadingMore);
    }

    void draftSyncSendsEachPayloadAsStoredAndKeepsRefusals()
    {
        // a: accepted; b: refused with 422; c: 503 three times (the client's own retries).
        const Json a = PurchasesScene::draft("a");
        const Json b = PurchasesScene::draft("b", PurchasesScene::payload(false));
        Json c = PurchasesScene::draft("c");
        // An error from an earlier run, put there to show that a passing failure neither clears
        // nor replaces it.
        c["sync_error"] = "an earlier refusal";
        // The drafts are in the file before the section opens, so the opening itself sends them
        // and shown() returns after that run.
        m_scene->putPurchasesFile(Json::array({a, b, c}));
        // The numbers count POST requests from 1: a is request 1, b is request 2, and c's three
        // tries are requests 3, 4 and 5.
        m_scene->server->faults().add("POST", "/purchases", {3, 4, 5}, Fault::failure(503));
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);

        const auto posts = m_scene->server->requests("POST", "/purchases");
        // One request for a, one for b and three for c. The refusal of b is not repeated and does
        // not stop the run before c.
        QCOMPARE(posts.size(), std::size_t(5));
        QCOMPARE(Json::parse(posts[0].body), a["payload"]);
        QCOMPARE(Json::parse(posts[1].body), b["payload"]);
        QCOMPARE(Json::parse(posts[2].body), c["payload"]);

        const Json& drafts = controller->state()._drafts;
        QCOMPARE(PurchasesScene::draftIds(drafts), (std::vector<std::string>{"b", "c"}));
        // A refusal is written into the draft, so the user can see why it stayed, while its
        // payload is left as it was.
        QVERIFY(drafts[0]["sync_error"].is_string());
        QVERIFY(!drafts[0]["sync_error"].get<std::string>().empty());
        QCOMPARE(drafts[0]["payload"], b["payload"]);
        QCOMPARE(drafts[1], c);  // unchanged, its old error too
        QCOMPARE(m_scene->purchasesFileJson()["drafts"], drafts);
        QCOMPARE(m_scene->toasts.last(), QStringLiteral("1 saved purchase(s) synchronized."));
        // Only a was stored: 100 at the start plus one.
        QCOMPARE(m_scene->storedPurchases(), std::size_t(101));

        // The next run sends both again, each with its own operation uuid.
        pemu::test::awaitTask(controller->_syncDrafts());
        const auto again = m_scene->server->requests("POST", "/purchases");
        // Two more requests make seven, found at indexes 5 and 6. The faults covered requests 3 to
        // 5 only, so c is now accepted, while b is refused again and stays.
        QCOMPARE(again.size(), std::size_t(7));
        QCOMPARE(Json::parse(again[5].body)["operation_uuid"], b["payload"]["operation_uuid"]);
        QCOMPARE(Json::parse(again[6].body)["operation_uuid"], c["payload"]["operation_uuid"]);
        QCOMPARE(PurchasesScene::draftIds(controller->state()._drafts), (std::vector<std::string>{"b"}));
    }

    // A file cut off part-way: its whole drafts are kept and sent, the user is told, and the
    // damaged copy stays beside the file.
    void aDamagedFileKeepsItsReadableDraftsAndSaysSo()
    {
        Json rows = Json::array();
        // The numbered invoices give the test a known place to cut the file.
        for (int i = 1; i <= 4; ++i)
            rows.push_back(Json{{"id", 900 + i}, {"invoice_no", "P-" + std::to_string(i)}});
        m_scene->putPurchasesFile(Json::array({PurchasesScene::draft("a"), PurchasesScene::draft("b")}),
                                  Json::object(), rows);
        QFile file(m_scene->purchasesFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text now ends inside the third row, after both drafts, so it no longer parses as a
        // whole although each draft in it is complete.
        file.write(whole.left(whole.indexOf("\"P-3\"")));
        file.close();

        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        QVERIFY(m_scene->toasts.contains(QStringLiteral(
            "The purchases data on this device was damaged. It was set aside, and the drafts that could still be read were kept.")));
        // Both rescued drafts were sent and accepted, which is why the list of drafts is empty
        // afterwards.
        QCOMPARE(m_scene->count("POST", "/purchases"), std::size_t(2));
        QVERIFY(controller->state()._drafts.empty());
        const QFileInfo info(m_scene->purchasesFile());
        const QStringList aside = info.absoluteDir().entryList({info.fileName() + ".damaged-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // indexOf gives the number of bytes before the cut, which is the length of the shortened
        // file. An equal size shows that the damaged file was set aside whole, not as a repaired
        // copy.
        QCOMPARE(QFileInfo(info.absoluteDir().filePath(aside.front())).size(), qint64(whole.indexOf("\"P-3\"")));
    }

    // A draft kept on a full disk: never called saved, kept in memory, the window would ask
    // before closing, and written by the next tick once the disk takes it.
    void aDraftThatCannotBeSavedIsKeptAndSavedLater()
    {
        // The second argument opens the section offline, so no sync run sends the draft and takes
        // it off the list in the middle of the test.
        auto controller = shown(m_scene->inputs(1, true));
        QVERIFY(controller);
        // Returning true makes that step fail. Only the temporary write of this one file is hit,
        // so other device files can still be written.
        pemu::DeviceFiles::setFaultForTesting([](pemu::ReplaceStep step, const QString& path) {
            return step == pemu::ReplaceStep::WriteTemp && path.endsWith(QStringLiteral("purchases/u1_c1_b1.json"));
        });
        QVERIFY(!pemu::test::awaitTask(controller->addDraft(PurchasesScene::draft("kept"))));
        QVERIFY(controller->hasUnsavedChanges());
        QVERIFY(pemu::UnsavedWork::any());
        QCOMPARE(PurchasesScene::draftIds(controller->state()._drafts), (std::vector<std::string>{"kept"}));
        // No readable object and an object without drafts both pass: the point is that the draft
        // has not reached the device.
        QVERIFY(!m_scene->purchasesFileJson().is_object() || m_scene->purchasesFileJson()["drafts"].empty());

        pemu::DeviceFiles::setFaultForTesting({});
        // The section is still offline, so the tick's work here is the pending write, and the
        // draft must turn up in the file instead of being sent.
        controller->syncTick();
        QTRY_VERIFY_WITH_TIMEOUT(!controller->hasUnsavedChanges(), 20000);
        QVERIFY(!pemu::UnsavedWork::any());
        QCOMPARE(PurchasesScene::draftIds(m_scene->purchasesFileJson()["drafts"]), (std::vector<std::string>{"kept"}));
    }

    // The section closed (another section, a sign-out, a branch switch) while a draft is not
    // on the device: the draft stays bound to its own file, is counted until written, and is
    // written there once the disk takes it; a new section of the same branch takes it over.
    void aDraftNotSavedOutlivesItsSection_data()
    {
        // Both rows share the steps up to the close. They differ in who makes the later write: the
        // held work itself, or a new section that has taken the draft over.
        QTest::addColumn<bool>("reopen");
        QTest::newRow("written after the section closed") << false;
        QTest::newRow("taken over by the next section") << true;
    }
    void aDraftNotSavedOutlivesItsSection()
    {
        QFETCH(bool, reopen);
        auto controller = shown(m_scene->inputs(1, true));
        QVERIFY(controller);
        pemu::DeviceFiles::setFaultForTesting([](pemu::ReplaceStep step, const QString& path) {
            return step == pemu::ReplaceStep::WriteTemp && path.endsWith(QStringLiteral("purchases/u1_c1_b1.json"));
        });
        QVERIFY(!pemu::test::awaitTask(controller->addDraft(PurchasesScene::draft("kept"))));
        QCOMPARE(pemu::UnsavedWork::count().drafts, 1);
        controller.reset();
        // Still one: destroying the controller hands the draft over, neither dropping it nor
        // counting it a second time.
        QCOMPARE(pemu::UnsavedWork::count().drafts, 1);

        if (reopen) {
            controller = shown(m_scene->inputs(1, true));
            QVERIFY(controller);
            QCOMPARE(PurchasesScene::draftIds(controller->state()._drafts), (std::vector<std::string>{"kept"}));
            QVERIFY(controller->hasUnsavedChanges());
            // The takeover must move the draft. If the held copy stayed as well, the count would
            // be 2 and the draft would have two owners.
            QCOMPARE(pemu::UnsavedWork::count().drafts, 1);
        }
        QVERIFY(!m_scene->purchasesFileJson().is_object() || m_scene->purchasesFileJson()["drafts"].empty());

        pemu::DeviceFiles::setFaultForTesting({});
        // The new section owns the draft and writes it on its own tick. Without a section no tick
        // is left, so the held work has to be retried directly.
        if (reopen)
            controller->syncTick();
        else
            pemu::UnsavedWork::retryHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!pemu::UnsavedWork::any(), 20000);
        QCOMPARE(PurchasesScene::draftIds(m_scene->purchasesFileJson()["drafts"]), (std::vector<std::string>{"kept"}));
    }

    // The file's failure in the interface language, without the file's path.
    void aFileFailureIsShownInTheInterfaceLanguage()
    {
        RetailPurchasesInputs inputs = m_scene->inputs();
        // The language is set before the controller is built, so the message made during the
        // opening is already in Arabic.
        inputs.language = PemuLanguage::arabic;
        pemu::DeviceFiles::setFaultForTesting([](pemu::ReplaceStep step, const QString& path) {
            return step == pemu::ReplaceStep::WriteTemp && path.endsWith(QStringLiteral("purchases/u1_c1_b1.json"));
        });
        auto controller = shown(inputs);
        QVERIFY(controller);
        QCOMPARE(controller->state()._error, std::optional<QString>(PemuStrings(PemuLanguage::arabic).purchasesFileFailed()));
        QVERIFY(!controller->state()._error->contains(QLatin1Char('/')));
    }

    void aDroppedConnectionStopsTheRunAndTheResendCreatesNothingTwice()
    {
        const Json a = PurchasesScene::draft("a");
        const Json b = PurchasesScene::draft("b");
        const Json c = PurchasesScene::draft("c");
        m_scene->putPurchasesFile(Json::array({a, b, c}));
        // From the second purchase on, each is stored but its answer never arrives (also when
        // the HTTP stack sends it again on a new connection).
        m_scene->server->faults().add("POST", "/purchases", {1}, Fault{});
        // Request 1 has an entry of its own with an empty fault, so a goes through normally. From
        // b on, each request is stored and then cut off.
        m_scene->server->faults().addEvery("POST", "/purchases", Fault::droppedAfterEffect());
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);

        for (const auto& post : m_scene->server->requests("POST", "/purchases"))
            QVERIFY(Json::parse(post.body)["operation_uuid"] != c["payload"]["operation_uuid"]);  // c was not tried
        // A lost connection ends the run, unlike a refusal: b stays because its outcome is
        // unknown, and c stays because it was not tried.
        QCOMPARE(PurchasesScene::draftIds(controller->state()._drafts), (std::vector<std::string>{"b", "c"}));
        QVERIFY(!controller->state()._online);
        QCOMPARE(m_scene->toasts.last(), QStringLiteral("1 saved purchase(s) synchronized."));
        // 100 plus a and b. Any repeats of b carry the same operation uuid, so they add no further
        // purchase.
        QCOMPARE(m_scene->storedPurchases(), std::size_t(102));

        // Back online: b is resent with its uuid and answered with the purchase stored before.
        m_scene->server->faults().clear();
        pemu::test::awaitTask(controller->_probeConnection());
        // The probe's own task may end before the work it starts, so the wait covers both the
        // settled section and the empty list of drafts.
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller) && controller->state()._drafts.empty(), 30000);
        QVERIFY(controller->state()._online);
        QCOMPARE(m_scene->storedPurchases(), std::size_t(103));  // b once, c once
        QCOMPARE(m_scene->purchasesFileJson()["drafts"], Json::array());
    }

    void draftsAddedOrDeletedDuringARunStayThatWay()
    {
        // a: its answer is late and a 503 (kept); b: refused (kept with an error) but deleted
        // while the run sends; c: handed back by the composer while the run sends.
        const Json a = PurchasesScene::draft("a");
        const Json b = PurchasesScene::draft("b", PurchasesScene::payload(false));
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        pemu::test::awaitTask(controller->addDraft(a));
        pemu::test::awaitTask(controller->addDraft(b));
        Fault slow = Fault::failure(503);
        slow.delay = std::chrono::milliseconds(600);
        // Three slow 503 answers cover all three tries of a. That is at least 1.8 s in which the
        // run is still busy with its first draft, enough for the add and the delete below.
        m_scene->server->faults().addNext("POST", "/purchases", {slow, slow, slow});

        const auto done = pemu::test::whenDone(controller->_syncDrafts());
        QVERIFY(controller->state()._syncingDrafts);
        // Adding and deleting are not held back until the run ends: both finish, with their file
        // writes, while a is still being sent.
        QVERIFY(pemu::test::awaitTask(controller->addDraft(PurchasesScene::draft("c"))));
        QVERIFY(pemu::test::awaitTask(controller->deleteDraft(QStringLiteral("b"))));
        QCOMPARE(PurchasesScene::draftIds(controller->state()._drafts), (std::vector<std::string>{"a", "c"}));
        QTRY_VERIFY_WITH_TIMEOUT(*done, 30000);

        // The run applies its results to the list as it is at the end. Writing back the list it
        // started with, which was a and b, would bring b back and lose c.
        QCOMPARE(PurchasesScene::draftIds(controller->state()._drafts), (std::vector<std::string>{"a", "c"}));
        QCOMPARE(controller->state()._drafts[0], a);
        QCOMPARE(PurchasesScene::draftIds(m_scene->purchasesFileJson()["drafts"]), (std::vector<std::string>{"a", "c"}));
    }

    void aReloadWaitsForTheWriteAlreadyStarted()
    {
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        // Both sides of the comparison below go through absoluteKey, so a different spelling of
        // the same path still matches. startsWith also accepts a temporary name that has something
        // added at the end.
        const QString file = pemu::DeviceFiles::absoluteKey(m_scene->purchasesFile());
        pemu::DeviceFiles::setFaultForTesting([file](pemu::ReplaceStep step, const QString& path) {
            if (step == pemu::ReplaceStep::WriteTemp && pemu::DeviceFiles::absoluteKey(path).startsWith(file))
                std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a slow disk
            // Returning false lets the step go on, so the write is late but succeeds.
            return false;
        });
        // Not awaited, so the write is still under way when the reload begins.
        const auto saved = pemu::test::resultOf(controller->addDraft(PurchasesScene::draft("late")));
        pemu::test::awaitTask(controller->_load());
        // The reload has returned and the save already has its result, so the read came after the
        // write. Reading earlier would have replaced the list with the file's old one, without the
        // draft.
        QCOMPARE(*saved, std::optional<bool>(true));
        QCOMPARE(PurchasesScene::draftIds(controller->state()._drafts), (std::vector<std::string>{"late"}));
    }

    void workEndingAfterARescopeOrACloseChangesNothing()
    {
        auto controller = shown(m_scene->inputs());
        QVERIFY(controller);
        // The file's bytes are kept, not its parsed content, so even a rewrite that only changed
        // the layout would be noticed.
        const QByteArray branchOneBefore = [&] {
            QFile f(m_scene->purchasesFile(1));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        m_scene->server->faults().addNext("GET", "/purchases", {Fault::delayed(std::chrono::milliseconds(400))});
        const auto done = pemu::test::whenDone(controller->_refresh());
        controller->setInputs(m_scene->inputs(2));  // another branch while branch 1's answer is on its way
        // Both ends are needed: the old refresh has finished with its late answer, and branch 2
        // has done its own loading.
        QTRY_VERIFY_WITH_TIMEOUT(*done && settled(*controller), 30000);
        for (long long id : rowIds(controller->state()._purchases))
            QVERIFY2(id > 100 && id <= 200, "only branch 2's invoices");
        QFile one(m_scene->purchasesFile(1));
        QVERIFY(one.open(QIODevice::ReadOnly));
        QCOMPARE(one.readAll(), branchOneBefore);  // the late answer wrote nothing

        // Closed while a draft is on its way: the state and the file keep the draft.
        pemu::test::awaitTask(controller->addDraft(PurchasesScene::draft("d", PurchasesScene::payload(true, 2))));
        // The delay leaves the request open while close() runs.
        m_scene->server->faults().addNext("POST", "/purchases", {Fault::delayed(std::chrono::milliseconds(300))});
        auto sending = controller->_syncDrafts();
        controller->close();
        // The server does store the purchase, 100 plus one, so what is tested is how the closed
        // section treats an answer that really comes.
        QTRY_COMPARE_WITH_TIMEOUT(m_scene->storedPurchases(2), std::size_t(101), 20000);
        // Time for the answer to get back after the server has stored the purchase. Without this
        // wait the checks could pass before it arrived.
        QTest::qWait(200);
        // The draft stays although the server has the purchase. A later resend carries the same
        // operation uuid, so it creates no second one.
        QCOMPARE(PurchasesScene::draftIds(controller->state()._drafts), (std::vector<std::string>{"d"}));
        QCOMPARE(PurchasesScene::draftIds(m_scene->purchasesFileJson(2)["drafts"]), (std::vector<std::string>{"d"}));
        QVERIFY(m_scene->toasts.isEmpty());
    }

    void openedOfflineTheProbeBringsItBackAndSendsTheDrafts()
    {
        // The stored options have an empty supplier list, so the eight suppliers found later can
        // only have come from the server.
        m_scene->putPurchasesFile(Json::array({PurchasesScene::draft("a")}), Json{{"suppliers", Json::array()}});
        // The first interval drives the probe. Two seconds leave room to read the file and check
        // that nothing was asked before the first tick.
        auto controller = m_scene->controller(m_scene->inputs(1, true),
                                              {std::chrono::milliseconds(2000), std::chrono::hours(1)});
        controller->show();
        QTRY_VERIFY_WITH_TIMEOUT(!controller->state()._loading, 20000);
        QVERIFY(!controller->state()._online);
        QCOMPARE(controller->state()._drafts.size(), std::size_t(1));
        QCOMPARE(m_scene->count("POST", "/purchases"), std::size_t(0));
        QCOMPARE(m_scene->count("GET", "/purchases"), std::size_t(0));

        // The 35 s tick (here 2 s) probes; the answer turns the section online.
        QTRY_VERIFY_WITH_TIMEOUT(controller->state()._online, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller) && controller->state()._drafts.empty(), 30000);
        QCOMPARE(controller->state()._options["suppliers"].size(), std::size_t(8));
        QCOMPARE(controller->state()._purchases.size(), std::size_t(40));
        QVERIFY(!controller->state().products().empty());
        // One request in all: coming back online must not start two runs that both send the draft.
        QCOMPARE(m_scene->count("POST", "/purchases"), std::size_t(1));
    }

    void withoutThePermissionNothingIsAsked()
    {
        m_scene->putPurchasesFile(Json::array({PurchasesScene::draft("a")}));
        // The third argument takes the permission away. The 20 ms intervals let both timers fire
        // several times within the wait below.
        auto controller = m_scene->controller(m_scene->inputs(1, false, false),
                                              {std::chrono::milliseconds(20), std::chrono::milliseconds(20)});
        controller->show();
        QTRY_VERIFY_WITH_TIMEOUT(!controller->state()._loading, 20000);
        QTest::qWait(200);  // several ticks of both timers
        // The calls are also made directly, so each entry point has to check the permission itself
        // and cannot lean on the timers doing so.
        pemu::test::awaitTask(controller->_refresh(true));
        pemu::test::awaitTask(controller->_loadMore());
        pemu::test::awaitTask(controller->_syncDrafts());
        pemu::test::awaitTask(controller->_syncCatalog());
        // The whole log is checked, not just the purchase paths, so a connection probe would show
        // up here as well.
        QCOMPARE(m_scene->server->log().all().size(), std::size_t(0));
        QCOMPARE(controller->state()._drafts.size(), std::size_t(1));
    }

    void categoriesComeFromTheProducts()
    {
        // Each product tests one rule: without a category it adds nothing, 2.0 counts as the whole
        // number 2, the text "7" is skipped, a repeated category takes the later name, and a
        // missing name becomes a dash. The result runs 2, 4, 9, although the products bring 4
        // first.
        const auto list = pemu::ProductList::fromJson(Json::parse(R"([
            {"id": 1, "category_id": 4, "category_name": "Vitamins"},
            {"id": 2},
            {"id": 3, "category_id": 2.0, "category_name": "Antibiotics"},
            {"id": 4, "category_id": "7", "category_name": "text id"},
            {"id": 5, "category_id": 4, "category_name": "Supplements"},
            {"id": 6, "category_id": 9}
        ])"));
        QCOMPARE(pemu::_buildPurchaseCategories(list), Json::parse(R"([
            {"id": 2, "name": "Antibiotics"}, {"id": 4, "name": "Supplements"}, {"id": 9, "name": "—"}
        ])"));
    }
};

// The macro creates the application object whose event loop the timers, the network and the waits
// need. The moc include follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPurchasesController)
#include "tst_purchasescontroller.moc"
