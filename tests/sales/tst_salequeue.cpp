// The sale queue against the stand-in server with real device files: sales sent in order with
// their stored bodies, the failure table, the resend after a lost answer, a crash between the
// server's answer and the save, overlapping pass requests and a failed save.
#include "SalesTestScene.h"
#include "support/SaleFixtures.h"

#include "devserver/Faults.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SaleQueueDialog.h"
#include "features/sales/widgets/SalesNotice.h"

#include <QPushButton>
#include <QSignalSpy>

using pemu::RetailSalesController;
using pemu::devserver::Fault;
using pemu::test::SalesScene;
using pemu::test::queuedSale;
using pemu::test::salePayload;
using pemu::test::settled;

namespace {

// The one open register that both sides share: init() gives it to the server for branch 1, and
// putQueue() writes the same row into the device's sales file, so the two agree before a screen
// starts.
const Json kOpenRegister = Json::parse(R"({"id":41,"branch_id":1,"status":"open","opening_cash":0.0})");

// Gives -1 when the product is not in the list, so a product that went missing shows up as a wrong
// stock in the comparison instead of as an exception.
double stockOf(const pemu::ProductList& products, const Json& id)
{
    for (const Json& product : products) {
        if (product["id"] == id)
            return product["stock_quantity"].get<double>();
    }
    return -1;
}

}  // namespace

// The tests follow one path: write a queue into the sales file, set faults on the server, start a
// controller, then compare its state, the device files and the server's own records. The order
// matters, because the queue and the faults must be in place before the screen's first refresh
// starts a pass. Sales are told apart by client uuid, and stock is measured against the value
// noted in init().
class TestSaleQueue : public QObject {
    Q_OBJECT

private:
    // Made anew in init() and dropped in cleanup(). The controllers are locals of the tests, so
    // they are gone before the scene whose server and files they use.
    std::unique_ptr<SalesScene> m_scene;
    Json m_product;
    // The product's stock before any sale; the stock checks subtract from it what the accepted
    // sales took.
    double m_serverStock = 0;

    // A screen on the sales file as it is now, shown until its first refresh and queue pass end.
    std::unique_ptr<RetailSalesController> shown()
    {
        auto controller = m_scene->controller(m_scene->inputs());
        controller->show();
        // All three conditions are needed: without the count of option requests the wait could end
        // before the refresh has asked the server, and without the last one the checks could run
        // in the middle of a pass. On a timeout the result is null, which is why callers verify
        // the pointer first.
        const bool ready = QTest::qWaitFor(
            [&] { return settled(*controller) && m_scene->count("GET", "/sales/options") >= 1
                         && !controller->queuePass().isRunning(); },
            60000);
        return ready ? std::move(controller) : nullptr;
    }
    // Has to come before the controller is shown, since the screen takes its queue from this file.
    void putQueue(Json queue)
    {
        m_scene->putSalesFile(SalesScene::document(kOpenRegister, std::move(queue)));
    }
    // Sales the server recorded for branch 1 with this client uuid.
    std::size_t serverSales(const std::string& uuid)
    {
        // Counts instead of just searching, so that a sale recorded twice shows as 2. A row
        // without a client uuid reads as null here and matches no uuid.
        return m_scene->salesRoutes().withSales([&](pemu::devserver::SalesData& sales) {
            return std::size_t(std::count_if(sales.sales(1).begin(), sales.sales(1).end(),
                                             [&](const Json& row) { return row.value("client_sale_uuid", Json()) == uuid; }));
        });
    }
    double serverStock() { return pemu::test::serverProduct(*m_scene->server, m_product["id"])["stock_quantity"].get<double>(); }
    double fileStock()
    {
        // Read through a store object of its own and not from the controller's state, so a
        // lowering that reached only the screen would be noticed.
        const CatalogSnapshot snapshot = pemu::test::awaitTask(RetailCatalogStore().readSnapshot(1, 1, 1));
        return stockOf(snapshot.data(), m_product["id"]);
    }
    // Only the first catalog download (the refresh's) reaches the server, so what the device
    // shows afterwards is its own lowering.
    void onlyTheFirstCatalogDownload()
    {
        // The numbers pick requests by their place in the order of arrival: the first passes, the
        // second to the sixth are dropped. A test that causes more downloads than that needs a
        // longer list.
        m_scene->server->faults().add("GET", "/catalog", {2, 3, 4, 5, 6}, Fault::droppedBeforeEffect());
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so no queue,
    // fault or request count carries over.
    void init()
    {
        m_scene = std::make_unique<SalesScene>();
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        m_product = pemu::test::sellableProduct(*m_scene->server, 10);
        // When a check fails in init(), Qt Test does not run the test function, so no test goes on
        // with a null product.
        QVERIFY(!m_product.is_null());
        m_serverStock = m_product["stock_quantity"].get<double>();
    }
    void cleanup() { m_scene.reset(); }

    void twoQueuedSalesAreBothAccepted()
    {
        // Quantity 2, factor 1, price 1000: this is where the total of 2000 checked below comes
        // from.
        const Json first = salePayload("uuid-first", m_product, 2, 1, 1000);
        // The second sale uses a larger unit so that the factor has to be applied to the stock.
        // With a factor of 12, one unit sold takes 12 off, and both sales together take 2 + 12 =
        // 14.
        const double factor = pemu::test::largerUnitFactor(m_product);
        const Json second = salePayload("uuid-second", m_product, 1, factor, 2500);
        putQueue(Json::array({queuedSale(first), queuedSale(second)}));
        onlyTheFirstCatalogDownload();
        auto controller = shown();
        QVERIFY(controller);

        // One request each, in queue order, with the stored body.
        const auto posts = m_scene->server->requests("POST", "/sales");
        QCOMPARE(posts.size(), std::size_t(2));
        // Compared as parsed JSON, so spacing does not matter, but an added, missing or changed
        // member fails.
        QCOMPARE(Json::parse(posts[0].body), first);
        QCOMPARE(Json::parse(posts[1].body), second);

        const pemu::SalesScreenState& state = controller->state();
        QVERIFY(state.queue.empty());
        // Recent sales run from newest to oldest, so the sale sent last is at index 0.
        QCOMPARE(state.recentSales[0]["client_sale_uuid"], Json("uuid-second"));
        QCOMPARE(state.recentSales[1]["client_sale_uuid"], Json("uuid-first"));
        const Json& row = state.recentSales[1];
        QVERIFY(row["id"].is_number_integer());
        // The invoice number is built on the id the server gave: id 57 would give S-1-57.
        QCOMPARE(row["invoice_no"], Json("S-1-" + std::to_string(row["id"].get<long long>())));
        QCOMPARE(row["total"], Json(2000.0));
        QCOMPARE(row["currency"], Json("IQD"));
        QCOMPARE(row["payment_type"], Json("cash"));
        // Counts the lines of the sale, not the pieces: one line with quantity 2 gives 1.
        QCOMPARE(row["item_count"], Json(1));
        // Ten characters is the length of a bare date such as 2026-12-16, with no time after it.
        QCOMPARE(row["date"].get<std::string>().size(), std::size_t(10));
        QCOMPARE(state.recentSales.size(), std::size_t(7));  // five from the server, two local

        // Stock: 2 x 1 + 1 x the unit's factor off, on the screen and in the catalog file, as on
        // the server.
        QCOMPARE(stockOf(state.products(), m_product["id"]), m_serverStock - 2 - factor);
        QCOMPARE(fileStock(), m_serverStock - 2 - factor);
        QCOMPARE(serverStock(), m_serverStock - 2 - factor);
        // After the sales, one incremental download of what changed since the oldest was queued.
        const auto downloads = m_scene->server->requests("GET", "/catalog");
        // The server also lists requests it dropped, so the download after the sales is counted
        // here although the fault kept it from being answered.
        QVERIFY(downloads.size() >= 2);
        QVERIFY(downloads.back().receivedAt > m_scene->server->requests("POST", "/sales").back().receivedAt);
        // The colons are percent-encoded as %3A, so the time asked for is 08:00:00 on 2026-12-16.
        // Only part of the query is matched, which leaves room for other parameters.
        QVERIFY(downloads.back().query.find("updated_since=2026-12-16T08%3A00%3A00.000000Z") != std::string::npos);

        const Json file = m_scene->salesFileJson();
        QVERIFY(file["queue"].empty());
        QCOMPARE(file["sales"][0]["client_sale_uuid"], Json("uuid-second"));
    }

    void aRefusedSaleNeedsReviewAndHoldsBackTheNextUntilTheNextPass()
    {
        Json unknown = salePayload("uuid-refused", m_product, 1, 1, 1000);
        // A product id the server does not have makes it refuse the sale. That is an answer about
        // this one sale, unlike the failures in the table below, which say nothing about it.
        unknown["items"][0]["product_id"] = 987654;
        const Json good = salePayload("uuid-good", m_product, 1, 1, 1000);
        putQueue(Json::array({queuedSale(unknown), queuedSale(good)}));
        auto controller = shown();
        QVERIFY(controller);

        const pemu::SalesScreenState& state = controller->state();
        // One request for two queued sales: the refusal ended the pass before the good sale's
        // turn.
        QCOMPARE(m_scene->count("POST", "/sales"), std::size_t(1));
        QCOMPARE(state.queue.size(), std::size_t(2));
        // The refused sale keeps its place in the queue and carries its own reason, so that the
        // user can deal with it.
        QCOMPARE(state.queue[0]["state"], Json("needs_review"));
        QCOMPARE(state.queue[0]["error"], Json("أحد الأصناف غير موجود على الخادم."));
        QCOMPARE(state.queue[1]["state"], Json("queued"));
        QVERIFY(!state.errorText);
        // A refusal is still an answer, so the screen stays online and shows no general error.
        QVERIFY(state.online);
        // The mark has to be in the file as well, or a restart would take the sale for a queued
        // one and send it again.
        QCOMPARE(m_scene->salesFileJson()["queue"][0]["state"], Json("needs_review"));

        // The next pass sends only the one still queued; the refused one is never sent again.
        pemu::test::awaitTask(controller->syncQueue());
        // With the good sale gone, this pass has nothing left to send. The count of 2 is one
        // request for each sale, so neither of the two passes sent the refused one.
        pemu::test::awaitTask(controller->syncQueue());
        QCOMPARE(m_scene->count("POST", "/sales"), std::size_t(2));
        QCOMPARE(state.queue.size(), std::size_t(1));
        QCOMPARE(state.queue[0]["uuid"], Json("uuid-refused"));
        QCOMPARE(serverSales("uuid-good"), std::size_t(1));
    }

    void failuresKeepTheSaleQueued_data()
    {
        QTest::addColumn<int>("status");  // 0: no answer
        // Requests one pass makes for the first sale. 429 and 503 are tried three times within the
        // pass, while 401 and a missing answer end it after one try.
        QTest::addColumn<int>("attempts");
        // Only the 401 takes the screen offline; this also decides what the next tick does.
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("notice");
        QTest::newRow("401") << 401 << 1 << false << QStringLiteral("انتهت الجلسة.");
        QTest::newRow("429") << 429 << 3 << true << QString();
        QTest::newRow("503") << 503 << 3 << true << QString();
        QTest::newRow("no answer") << 0 << 1 << true << QString();
    }

    void failuresKeepTheSaleQueued()
    {
        // The names and types must match the columns added in the _data function, or the fetch
        // aborts the test.
        QFETCH(int, status);
        QFETCH(int, attempts);
        QFETCH(bool, online);
        QFETCH(QString, notice);
        const Json first = salePayload("uuid-a", m_product, 1, 1, 1000);
        const Json second = salePayload("uuid-b", m_product, 1, 1, 1000);
        putQueue(Json::array({queuedSale(first), queuedSale(second)}));
        // The notice goes into the server's answer as its message and is later expected word for
        // word on the screen. An empty notice means that the fault sends no message and the screen
        // must show none.
        const Fault fault = status == 0 ? Fault::droppedBeforeEffect()
                                        : Fault::failure(status, std::nullopt,
                                                         notice.isEmpty() ? std::nullopt : std::optional(notice.toStdString()));
        // Set for each request and not just the next one, so the retries inside a pass fail too
        // and cannot get the sale through.
        m_scene->server->faults().addEvery("POST", "/sales", fault);
        auto controller = shown();
        QVERIFY(controller);

        const pemu::SalesScreenState& state = controller->state();
        // The pass stopped at the first sale: the second was never sent. (Without an answer the
        // network layer may resend once on a connection the server closed.)
        const auto posts = m_scene->server->requests("POST", "/sales");
        QVERIFY(posts.size() == std::size_t(attempts) || (status == 0 && posts.size() == 2));
        for (const auto& post : posts)
            QCOMPARE(Json::parse(post.body)["client_sale_uuid"], Json("uuid-a"));
        QCOMPARE(state.queue.size(), std::size_t(2));
        QCOMPARE(state.queue[0]["state"], Json("queued"));
        // An error text belongs to a refused sale. A failure that may pass leaves the entry as it
        // was, ready to be sent again.
        QVERIFY(!state.queue[0].contains("error"));
        QCOMPARE(state.online, online);
        QCOMPARE(state.errorText.value_or(QString()), notice);
        QCOMPARE(stockOf(state.products(), m_product["id"]), m_serverStock);
        QCOMPARE(m_scene->salesFileJson()["queue"].size(), std::size_t(2));

        // The next tick: an online screen sends again, one that went offline refreshes instead.
        m_scene->server->faults().clear();
        // Noted after the failed pass, so the difference below comes from the tick alone.
        const std::size_t options = m_scene->count("GET", "/sales/options");
        controller->tick();
        QTRY_VERIFY_WITH_TIMEOUT(state.queue.empty() && settled(*controller) && !controller->queuePass().isRunning(), 20000);
        // Online, the tick goes straight to the queue and the count stays the same. After the 401
        // it has risen by one, because the refresh comes first and the queue follows it.
        QCOMPARE(m_scene->count("GET", "/sales/options"), options + (online ? 0 : 1));
        QCOMPARE(serverSales("uuid-a"), std::size_t(1));
        QCOMPARE(serverSales("uuid-b"), std::size_t(1));
    }

    void aLostAnswerIsResentAndAnsweredOnce()
    {
        const Json sale = salePayload("uuid-lost", m_product, 2, 1, 1000);
        putQueue(Json::array({queuedSale(sale)}));
        onlyTheFirstCatalogDownload();
        // The server commits the sale, then the connection drops before the answer (also when
        // the network layer sends it again at once).
        m_scene->server->faults().addEvery("POST", "/sales", Fault::droppedAfterEffect());
        auto controller = shown();
        QVERIFY(controller);
        const pemu::SalesScreenState& state = controller->state();
        // The server has the sale but the device cannot know that, so the sale has to stay queued
        // and the stock untouched.
        QCOMPARE(serverSales("uuid-lost"), std::size_t(1));
        QCOMPARE(state.queue.size(), std::size_t(1));
        QCOMPARE(stockOf(state.products(), m_product["id"]), m_serverStock);  // not lowered yet
        // This may be 1 or more, depending on whether the network layer repeated the request by
        // itself, so the later check counts from here.
        const std::size_t sent = m_scene->count("POST", "/sales");

        m_scene->server->faults().clear();
        pemu::test::awaitTask(controller->syncQueue());
        QVERIFY(state.queue.empty());
        // Exactly one more request clears the sale, and the server recognises the uuid: still one
        // sale, and 2 off the stock rather than 4.
        QCOMPARE(m_scene->count("POST", "/sales"), sent + 1);
        QCOMPARE(serverSales("uuid-lost"), std::size_t(1));
        QCOMPARE(serverStock(), m_serverStock - 2);
        QCOMPARE(stockOf(state.products(), m_product["id"]), m_serverStock - 2);
        QCOMPARE(fileStock(), m_serverStock - 2);
        QCOMPARE(state.recentSales[0]["client_sale_uuid"], Json("uuid-lost"));
    }

    void aCrashBetweenTheAnswerAndTheSaveIsMendedByTheRestart()
    {
        const Json sale = salePayload("uuid-crash", m_product, 3, 1, 1000);
        putQueue(Json::array({queuedSale(sale)}));
        {
            // The block ends this controller's life before the second one opens the same files, as
            // a real restart would.
            auto controller = m_scene->controller(m_scene->inputs());
            // The process ends right after the server's answer: nothing is changed or saved.
            controller->queuePass().setAbandonAfterAnswerForTesting([] { return true; });
            controller->show();
            // Waiting for the request as well keeps this from succeeding before the pass has even
            // begun.
            QTRY_VERIFY_WITH_TIMEOUT(m_scene->count("POST", "/sales") == 1 && !controller->queuePass().isRunning(), 20000);
            QCOMPARE(controller->state().queue.size(), std::size_t(1));
        }
        QCOMPARE(serverSales("uuid-crash"), std::size_t(1));
        QCOMPARE(m_scene->salesFileJson()["queue"].size(), std::size_t(1));

        // The restart reads the files, downloads the catalog (the sale is in it already), resends
        // the sale and gets the first answer again.
        auto controller = shown();
        QVERIFY(controller);
        const pemu::SalesScreenState& state = controller->state();
        QVERIFY(state.queue.empty());
        // One request from the abandoned pass and one from the restart.
        QCOMPARE(m_scene->count("POST", "/sales"), std::size_t(2));
        QCOMPARE(serverSales("uuid-crash"), std::size_t(1));
        QCOMPARE(serverStock(), m_serverStock - 3);
        // 3 off and not 6, although the catalog downloaded by the restart already had the sale
        // taken off. The downloads are left working here so that this case really arises.
        QCOMPARE(stockOf(state.products(), m_product["id"]), m_serverStock - 3);
        QCOMPARE(fileStock(), m_serverStock - 3);
        QVERIFY(m_scene->salesFileJson()["queue"].empty());
    }

    void overlappingPassRequestsSendEachSaleOnce()
    {
        const Json first = salePayload("uuid-1", m_product, 1, 1, 1000);
        putQueue(Json::array({queuedSale(first)}));
        onlyTheFirstCatalogDownload();
        auto controller = shown();
        QVERIFY(controller);
        QVERIFY(controller->state().queue.empty());

        // Checkout queues a sale (as it appends to the screen's queue); the server is slow with it.
        auto& queue = const_cast<Json&>(controller->state().queue);
        // Pushed into the controller's state in memory only, so no pass starts until the test asks
        // for one.
        queue.push_back(queuedSale(salePayload("uuid-2", m_product, 1, 1, 1000)));
        // The delay applies to the next sale only and keeps the first pass busy while the requests
        // below come in.
        m_scene->server->faults().addNext("POST", "/sales", {Fault::delayed(std::chrono::milliseconds(300))});
        // Created after shown(), so the pass that sent uuid-1 at the start is not counted.
        QSignalSpy passes(controller.get(), &RetailSalesController::queuePassStarted);
        bool firstDone = false;
        bool laterDone = false;
        // The coroutine uses the captures through the lambda object, so firstPass must outlive the
        // task. Both stay in scope until the wait below is over; the same goes for laterPass.
        auto firstPass = [&]() -> QCoro::Task<> {
            co_await controller->syncQueue();
            firstDone = true;
        };
        // A QCoro task starts running when it is called, so the pass is already under way on the
        // next line, with no turn of the event loop in between.
        QCoro::Task<> running = firstPass();
        QVERIFY(controller->queuePass().isRunning());
        // Meanwhile a sale is queued and the tick, a refresh's end and a checkout ask for passes.
        queue.push_back(queuedSale(salePayload("uuid-3", m_product, 1, 1, 1000)));
        controller->tick();
        controller->tick();
        auto laterPass = [&]() -> QCoro::Task<> {
            co_await controller->syncQueue();
            laterDone = true;
        };
        QCoro::Task<> later = laterPass();
        // The later caller must be released too: its await ends only once the pass it asked for is
        // done, not when it finds another one running.
        QTRY_VERIFY_WITH_TIMEOUT(firstDone && laterDone, 20000);

        // The remembered pass ran once after the first and sent the sale queued meanwhile.
        QCOMPARE(passes.size(), 2);
        QVERIFY(controller->state().queue.empty());
        // uuid-1 at the start, then uuid-2 and uuid-3 with one request each.
        QCOMPARE(m_scene->count("POST", "/sales"), std::size_t(3));
        for (const char* uuid : {"uuid-1", "uuid-2", "uuid-3"})
            QCOMPARE(serverSales(uuid), std::size_t(1));
        QCOMPARE(stockOf(controller->state().products(), m_product["id"]), m_serverStock - 3);
        QCOMPARE(controller->state().recentSales[0]["client_sale_uuid"], Json("uuid-3"));
        QCOMPARE(controller->state().recentSales[1]["client_sale_uuid"], Json("uuid-2"));
    }

    void aFailedSaveStopsThePassAndTheStockFollowsTheNextWrite()
    {
        const Json first = salePayload("uuid-s1", m_product, 2, 1, 1000);
        const Json second = salePayload("uuid-s2", m_product, 1, 1, 1000);
        putQueue(Json::array({queuedSale(first), queuedSale(second)}));
        onlyTheFirstCatalogDownload();
        // Everything after the refresh's own save fails to reach the disk.
        m_scene->server->faults().addNext("POST", "/sales", {Fault::delayed(std::chrono::milliseconds(1500))});
        // Not made with shown(), which waits for the pass to end: the disk fault below must be set
        // while the pass is still running.
        auto controller = m_scene->controller(m_scene->inputs());
        controller->show();
        // From here the server holds its answer back for 1.5 seconds. In that time the fault is
        // set, after the refresh has saved and before the pass does.
        QTRY_VERIFY_WITH_TIMEOUT(m_scene->count("POST", "/sales") == 1, 20000);
        // Returning true makes the step fail. Writing the temporary file comes before the real one
        // is touched, so the old sales file stays whole. Only paths containing "sales" are hit.
        pemu::DeviceFiles::setFaultForTesting(
            [](pemu::ReplaceStep step, const QString& file) { return step == pemu::ReplaceStep::WriteTemp && file.contains("sales"); });
        QTRY_VERIFY_WITH_TIMEOUT(!controller->queuePass().isRunning() && settled(*controller), 20000);

        const pemu::SalesScreenState& state = controller->state();
        QCOMPARE(m_scene->count("POST", "/sales"), std::size_t(1));  // the pass stopped
        QCOMPARE(state.queue.size(), std::size_t(1));                 // the sale left the queue
        QCOMPARE(state.queue[0]["uuid"], Json("uuid-s2"));
        QCOMPARE(m_scene->toasts, QStringList{QStringLiteral("Could not save the sales data on this device. It will be tried again.")});
        // The memory is now ahead of the file, with one sale queued against two. This flag is what
        // tells the next tick that a save is still owed.
        QVERIFY(controller->hasUnsavedChanges());
        QCOMPARE(m_scene->salesFileJson()["queue"].size(), std::size_t(2));      // the file: as before
        QCOMPARE(stockOf(state.products(), m_product["id"]), m_serverStock);  // not lowered before it is saved

        // An empty function takes the fault away; it is set for the whole process and not for this
        // controller.
        pemu::DeviceFiles::setFaultForTesting({});
        controller->tick();
        QTRY_VERIFY_WITH_TIMEOUT(!controller->hasUnsavedChanges() && state.queue.empty()
                                     && !controller->queuePass().isRunning(), 20000);
        // Polled, because the stock is lowered only after the save and may lag behind the queue
        // becoming empty. 3 is 2 from the first sale and 1 from the second.
        QTRY_COMPARE_WITH_TIMEOUT(stockOf(state.products(), m_product["id"]), m_serverStock - 3, 20000);
        QCOMPARE(serverSales("uuid-s1"), std::size_t(1));
        QCOMPARE(serverSales("uuid-s2"), std::size_t(1));
        QVERIFY(m_scene->salesFileJson()["queue"].empty());
    }

    void theCatalogDownloadRefusesPagesOfTheWrongShape_data()
    {
        // Holds the PageFault value as a plain int; the test casts it back before giving it to the
        // routes.
        QTest::addColumn<int>("fault");
        QTest::newRow("another company") << int(pemu::devserver::CatalogRoutes::PageFault::WrongCompany);
        QTest::newRow("another branch") << int(pemu::devserver::CatalogRoutes::PageFault::WrongBranch);
        QTest::newRow("stuck cursor") << int(pemu::devserver::CatalogRoutes::PageFault::StuckCursor);
        QTest::newRow("data not a list") << int(pemu::devserver::CatalogRoutes::PageFault::DataNotList);
    }

    void theCatalogDownloadRefusesPagesOfTheWrongShape()
    {
        QFETCH(int, fault);
        auto controller = shown();
        QVERIFY(controller);
        const CatalogSnapshot before = controller->state().catalog;
        // Taken before the bad download, to show that the stored sync time does not move. If it
        // did, later incremental downloads would skip changes that were never received.
        const Json syncedAt = pemu::test::awaitTask(RetailCatalogStore().readSyncedAt(1, 1, 1));
        auto* catalogRoutes = m_scene->server->server().module<pemu::devserver::CatalogRoutes>();
        // Pages are numbered from the server's start, so the fault goes on the next one: after 2
        // pages it hits the third, the first page that synchronizeCatalog() asks for.
        catalogRoutes->addPageFault(catalogRoutes->pageRequests() + 1, pemu::devserver::CatalogRoutes::PageFault(fault));
        pemu::test::awaitTask(controller->synchronizeCatalog());
        // Nothing saved, the screen's list unchanged, and no message.
        QCOMPARE(pemu::test::awaitTask(RetailCatalogStore().readSyncedAt(1, 1, 1)), syncedAt);
        QVERIFY(controller->state().catalog.isSameAs(before));
        QVERIFY(!controller->state().errorText);
        QVERIFY(m_scene->toasts.isEmpty());
    }

    void theQueueNoticeOpensTheQueueDialog()
    {
        Json refused = queuedSale(salePayload("uuid-r", m_product, 1, 1, 1000));
        // Gives the entry the same state and error members that a refusal leaves behind, without
        // needing a pass.
        refused["state"] = "needs_review";
        refused["error"] = "المنتج غير موجود.";
        putQueue(Json::array({queuedSale(salePayload("uuid-q", m_product, 1, 1, 1000)), refused}));
        RetailSalesInputs inputs = m_scene->inputs();
        // Offline, so the queued sale is not sent and both entries are still there when the notice
        // is read.
        inputs.offline = true;
        pemu::RetailSalesScreen screen(inputs, pemu::RetailSalesTimings{std::chrono::hours(1)}, pemu::Clock::system());
        screen.resize(1000, 700);
        screen.show();
        QTRY_VERIFY(!screen.controller()->state().loading);
        // A widget counts as visible in Qt only when its parents are shown too, hence the show()
        // above.
        QVERIFY(screen.queueNotice()->isVisible());
        // The two kinds are counted apart: one queued and one refused, not two waiting.
        QCOMPARE(screen.queueNotice()->text(), QStringLiteral("Sales waiting to sync: 1  •  Needs review: 1"));
        QVERIFY(screen.queueNotice()->isTappable());

        QTest::mouseClick(screen.queueNotice(), Qt::LeftButton);
        pemu::SaleQueueDialog* dialog = nullptr;
        // The assignment inside the condition is repeated on each try, so dialog points to the
        // found dialog once the check passes.
        QTRY_VERIFY((dialog = screen.findChild<pemu::SaleQueueDialog*>()) != nullptr);
        // A queued row has the general text, while a refused one shows its own stored error. The
        // rows keep the order of the queue.
        QCOMPARE(dialog->rowSubtitles(),
                 (QStringList{QStringLiteral("Sale saved locally and waiting to sync"), QStringLiteral("المنتج غير موجود.")}));
        QCOMPARE(dialog->rowsRefused(), (QList<bool>{false, true}));
        dialog->closeButton()->click();
        // The dialog must be destroyed and not just hidden, since a hidden child would still be
        // found.
        QTRY_VERIFY(screen.findChild<pemu::SaleQueueDialog*>() == nullptr);
    }
};

QTEST_MAIN(TestSaleQueue)
#include "tst_salequeue.moc"
