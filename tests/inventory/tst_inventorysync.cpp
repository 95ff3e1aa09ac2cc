// The inventory's saved catalog and its full download against the in-process stand-in server:
// when a download runs, its checks of every page, what it stores, the failure notices, and
// the filters that fall back when their lookup disappears.
#include "../catalog/CatalogTestSupport.h"

#include "core/api/RetailApi.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/inventory/InventoryController.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QtTest>

#include <chrono>

using pemu::devserver::CatalogRoutes;
using pemu::devserver::Fault;
using pemu::inventory::InventoryController;
using pemu::test::at;
using pemu::test::awaitTask;
using namespace std::chrono_literals;

// Lets QTest::addColumn and QFETCH carry the enum, since the data table stores its cells as
// meta-typed values. It has to stand at global scope, outside the class.
Q_DECLARE_METATYPE(CatalogRoutes::PageFault)

class InventorySyncTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    // The time the controller and seed() reckon with, held still so that ages come out exact to
    // the second. The server has its own clock starting at 10:00, so a stamp taken from a download
    // is about two hours behind this one.
    pemu::test::SettableClock m_clock{at("2026-03-01T12:00:00Z")};
    RetailCatalogStore m_store;
    QString m_token;
    std::vector<std::string> m_serverTimes;  // every reading of the server's clock, in order

    CatalogRoutes& routes() { return pemu::test::catalogRoutes(m_server->server()); }

    // The scope 1/1/1 is the one seed() saves under and file() points to; a change here has to be
    // made in all three, or the controller looks for a different copy than the test prepared.
    InventoryController::Inputs inputs(bool offline = false, bool canView = true) const
    {
        InventoryController::Inputs in;
        in.language = PemuLanguage::english;
        in.accessToken = m_token;
        in.scope = {1, 1, 1};
        in.offline = offline;
        in.canView = canView;
        return in;
    }

    // Starts a controller and runs the event loop until it neither loads nor syncs, so a load and
    // a download that follows it are both over on return. After 30 s without rest, qFail records
    // the failure but does not leave the function, so the caller still gets the controller and
    // goes on.
    std::unique_ptr<InventoryController> opened(InventoryController::Inputs in)
    {
        auto controller = std::make_unique<InventoryController>(in, nullptr, &m_clock);
        controller->start();
        if (!QTest::qWaitFor([&] { return !controller->loading() && !controller->syncing(); }, 30000))
            QTest::qFail("the controller did not settle", __FILE__, __LINE__);
        return controller;
    }

    std::size_t pageRequests() const { return m_server->requests("GET", "/catalog").size(); }
    QString file() const { return pemu::test::catalogFile(m_platform->supportFolder(), 1, 1, 1); }

    // Saves a catalog stamped ageSeconds before m_clock: at 12:00:00, an age of 900 gives
    // 11:45:00. The default holds one product, so an index of size 1 means the saved copy and 450
    // means a download. Category 77 is likewise put only into this saved copy.
    void seed(int ageSeconds, Json products = Json::array({pemu::test::product(999, "saved")}))
    {
        awaitTask(m_store.saveSync(1, 1, 1, true, std::move(products),
                                   Json(m_clock.now().plusMicroseconds(-1'000'000LL * ageSeconds).toIsoString()),
                                   Json::array({Json{{"id", 77}, {"name", "Old shelf"}}}), Json::array()));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so every row
    // gets a new platform and server.
    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        // The cache is cleared through a static call and all tests share the ids 1/1/1, so without
        // this an earlier test's catalog could stand in for the one on disk.
        pemu::CatalogFileCache::clear();
        pemu::devserver::DevServerOptions options;
        // With 200 products a page this makes three pages of 200, 200 and 50, which is the request
        // count the download tests expect.
        options.products = 450;
        // One second on per answer from 2026-03-01T10:00:00Z, so pages tell apart.
        m_serverTimes.clear();
        options.serverTime = [this] {
            // The size is read before the push, so the first reading is 10:00:01, the second
            // 10:00:02, and element n is n + 1 seconds past 10:00.
            m_serverTimes.push_back(pemu::devserver::isoMicros(1'772'359'200'000'000LL + 1'000'000LL * qint64(m_serverTimes.size() + 1)));
            return m_serverTimes.back();
        };
        m_server = std::make_unique<pemu::test::DevServerFixture>(options);
        routes();
        pemu::RetailApiOptions apiOptions;
        // The address comes from the running server, so the fixture must be built before the API
        // options are set.
        apiOptions.apiBase = m_server->apiBase();
        apiOptions.retrySecond = 1ms;
        RetailApi::setDefaultOptionsForTesting(apiOptions);
        m_token = m_server->tokenFor(1);
        m_clock.set(at("2026-03-01T12:00:00Z"));
    }

    // Pending deletions run while the server and platform still exist, as processEvents alone does
    // not carry out deleteLater here. The server goes before the platform, the reverse of how
    // init() made them.
    void cleanup()
    {
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        m_server.reset();
        m_platform.reset();
    }

    void freshness_data()
    {
        QTest::addColumn<bool>("hasProducts");
        QTest::addColumn<QString>("syncedAt");  // empty: none
        QTest::addColumn<bool>("fresh");
        QTest::newRow("899 s") << true << "2026-03-01T11:45:01Z" << true;
        QTest::newRow("exactly 900 s") << true << "2026-03-01T11:45:00Z" << true;
        QTest::newRow("901 s") << true << "2026-03-01T11:44:59Z" << false;
        // The age is negative here, minus one day, and still counts as not over 900 s.
        QTest::newRow("in the future") << true << "2026-03-02T12:00:00Z" << true;
        // 14:50 at +03:00 is 11:50 UTC, 600 s before the fixed time.
        QTest::newRow("offset read as UTC") << true << "2026-03-01T14:50:00+03:00" << true;
        QTest::newRow("no products") << false << "2026-03-01T11:59:00Z" << false;
        QTest::newRow("no time") << true << "" << false;
        QTest::newRow("unreadable time") << true << "yesterday" << false;
    }

    void freshness()
    {
        QFETCH(bool, hasProducts);
        QFETCH(QString, syncedAt);
        QFETCH(bool, fresh);
        // No time is passed as a JSON null, which is a different case from a string that cannot be
        // parsed, such as "yesterday".
        const Json stored = syncedAt.isEmpty() ? Json() : Json(syncedAt.toStdString());
        QCOMPARE(pemu::inventory::isFresh(hasProducts, stored, at("2026-03-01T12:00:00Z")), fresh);
    }

    void withoutThePermissionNothingIsReadOrDownloaded()
    {
        // The copy is present and stale, so reading it would show a product and refreshing it
        // would show requests; the checks below rule out both.
        seed(5000);
        auto controller = opened(inputs(false, false));
        QVERIFY(!controller->hasProducts());
        QCOMPARE(pageRequests(), std::size_t(0));
        QVERIFY(!controller->error());
    }

    void aMissingCopyIsDownloadedInFull()
    {
        // The server may have read its clock before this point, so the download's readings are
        // counted from here rather than from zero.
        const std::size_t readingsBefore = m_serverTimes.size();
        auto controller = opened(inputs());
        QCOMPARE(controller->index().size(), std::size_t(450));
        QVERIFY(!controller->error());
        const auto requests = m_server->requests("GET", "/catalog");
        QCOMPARE(requests.size(), std::size_t(3));
        for (const auto& request : requests)
            QVERIFY(request.query.find("updated_since") == std::string::npos);
        // Paging goes by the last id received, not by a page number: the third request asks for
        // what follows id 400.
        QCOMPARE(requests[2].query, std::string("branch_id=1&after_id=400&per_page=200"));
        // The first page's server time: what changed while later pages came is fetched next time.
        QCOMPARE(m_serverTimes.size(), readingsBefore + 3);
        QCOMPARE(controller->syncedAt().get<std::string>(), m_serverTimes[readingsBefore]);
        const CatalogSnapshot stored = awaitTask(m_store.readSnapshot(1, 1, 1));
        QCOMPARE(stored.data().size(), std::size_t(450));
        // After a full download both stamps are the same.
        QCOMPARE(stored.fullSyncedAt(), stored.syncedAt());
        QVERIFY(!controller->categories().empty());
    }

    void aCopyAtMost900SecondsOldIsNotDownloaded_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<std::size_t>("requests");
        QTest::newRow("exactly 900 s") << 900 << false << std::size_t(0);
        QTest::newRow("901 s") << 901 << false << std::size_t(3);
        QTest::newRow("stale but offline") << 5000 << true << std::size_t(0);
    }

    void aCopyAtMost900SecondsOldIsNotDownloaded()
    {
        QFETCH(int, age);
        QFETCH(bool, offline);
        QFETCH(std::size_t, requests);
        seed(age);
        auto controller = opened(inputs(offline));
        QCOMPARE(pageRequests(), requests);
        // The request count also tells which catalog must be on show: none means the single saved
        // product, three means the 450 downloaded ones.
        QCOMPARE(controller->index().size(), requests == 0 ? std::size_t(1) : std::size_t(450));
    }

    void aPageOfTheWrongShapeOrScopeStoresNothing_data()
    {
        QTest::addColumn<CatalogRoutes::PageFault>("fault");
        QTest::newRow("another company") << CatalogRoutes::PageFault::WrongCompany;
        QTest::newRow("another branch") << CatalogRoutes::PageFault::WrongBranch;
        QTest::newRow("stuck cursor") << CatalogRoutes::PageFault::StuckCursor;
        QTest::newRow("data no list") << CatalogRoutes::PageFault::DataNotList;
    }

    void aPageOfTheWrongShapeOrScopeStoresNothing()
    {
        QFETCH(CatalogRoutes::PageFault, fault);
        seed(5000);
        const QByteArray before = pemu::test::readFile(file());
        // The fault comes after a good first page, so the test also shows that pages already
        // received are not stored when a later one is refused.
        routes().addPageFault(2, fault);
        auto controller = opened(inputs());
        QCOMPARE(controller->error().value_or(QString()), QStringLiteral("Sync failed; showing the last saved copy."));
        QCOMPARE(controller->index().size(), std::size_t(1));
        // The file is compared byte for byte, so even a rewrite with the same product but a new
        // stamp would fail.
        QCOMPARE(pemu::test::readFile(file()), before);
    }

    void aServerFailureShowsItsMessage()
    {
        seed(5000);
        // Every request gets the 403, so trying again cannot succeed. The notice is then the
        // server's own text, unlike the general one shown for a malformed page.
        m_server->faults().addEvery("GET", "/catalog", Fault::failure(403, std::nullopt, "Branch closed"));
        auto controller = opened(inputs());
        QCOMPARE(controller->error().value_or(QString()), QStringLiteral("Branch closed"));
        QCOMPARE(controller->index().size(), std::size_t(1));
    }

    void aNewDownloadClearsTheNoticeAndDropsAVanishedCategory()
    {
        seed(5000);
        // Three failures are queued so that retries within the opening download fail too; the
        // later sync() then meets a working server.
        m_server->faults().addNext("GET", "/catalog", {Fault::failure(500, std::nullopt, "Down"), Fault::failure(500, std::nullopt, "Down"),
                                                       Fault::failure(500, std::nullopt, "Down")});
        auto controller = opened(inputs());
        QVERIFY(controller->error());
        controller->setCategoryFilter(QStringLiteral("77"));
        // Pages hold 50 rows, so page 20 would start at row 1000, past the end both before and
        // after the download.
        controller->setPage(20);
        awaitTask(controller->sync());
        QVERIFY(!controller->error());
        QCOMPARE(controller->filters().category, QStringLiteral("all"));
        QCOMPARE(controller->index().size(), std::size_t(450));
        QCOMPARE(controller->page(), 20);  // a download leaves the page; it may now lie past the end
        QVERIFY(controller->pageRows().empty());
    }

    void anUnreadableSavedCopyIsNoticedAndNotDownloaded()
    {
        // A folder where the catalog folder should be: the store cannot make its folder.
        const QString folder = QDir(m_platform->supportFolder()).filePath(QStringLiteral("pemu_retail"));
        QDir().mkpath(m_platform->supportFolder());
        // A plain file takes the path where the folder belongs. Unlike a missing copy, which leads
        // to a download, this failure gives a notice and no request.
        pemu::test::writeFile(folder, "not a folder");
        auto controller = opened(inputs());
        QCOMPARE(controller->error().value_or(QString()), QStringLiteral("Could not read the saved catalog."));
        QCOMPARE(pageRequests(), std::size_t(0));
    }

    // The stand-in server's demo catalog shows every state the inventory knows.
    void theDemoCatalogShowsEveryState()
    {
        InventoryController controller(inputs(), nullptr, &pemu::Clock::system());
        controller.start();
        // On a timeout this macro leaves the test at once, whereas opened() would carry on.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.loading() && !controller.syncing(), 30000);
        const auto& index = controller.index();
        QCOMPARE(index.size(), std::size_t(450));
        int flags[32] = {};
        int tracked = 0;
        int neverSold = 0;
        for (std::size_t i = 0; i < index.size(); ++i) {
            // Each bit is counted on its own: flags of 5, binary 101, add one to counts 0 and 2.
            for (int bit = 0; bit < 5; ++bit)
                flags[bit] += (index.row(i).flags >> bit) & 1;
            tracked += index.products()[i].value("track_batches", false) ? 1 : 0;
            // A null last_sold_at counts only when sales history is available; without history,
            // null does not say the product never sold.
            neverSold += index.products()[i].value("sales_history_available", false) && index.products()[i]["last_sold_at"].is_null();
        }
        for (int bit = 0; bit < 5; ++bit)
            QVERIFY2(flags[bit] > 0, qPrintable(QStringLiteral("no product with state bit %1").arg(bit)));
        QVERIFY(tracked > 0);
        QVERIFY(neverSold > 0);
    }

    void pagingAndSortingFromTheController()
    {
        Json products = Json::array();
        for (int i = 1; i <= 120; ++i)
            products.push_back(Json{{"id", i}, {"name", "P" + std::to_string(1000 + i)}, {"stock_quantity", 121 - i}});
        // Ten seconds old is fresh, so the 120 products stay and no download replaces them. Stock
        // falls as the names rise, from 120 for P1001 to 1 for P1120, so the two sort orders are
        // opposites.
        seed(10, products);
        auto controller = opened(inputs());
        QCOMPARE(controller->visible().size(), std::size_t(120));
        // Pages count from 0: 120 rows fill pages 0 and 1 with 50 each and leave 20 on page 2.
        QCOMPARE(controller->lastPage(), 2);
        QCOMPARE(controller->pageRows().size(), std::size_t(50));
        controller->setPage(2);
        QCOMPARE(controller->pageRows().size(), std::size_t(20));
        // A newly chosen column sorts ascending and goes back to page 0; choosing it again turns
        // the order round, and another column starts ascending once more.
        controller->chooseSortColumn(QStringLiteral("stock"));
        QCOMPARE(controller->page(), 0);
        QVERIFY(controller->filters().ascending);
        // pageRows() holds positions in products(), not products, so the first entry has to be
        // looked up; it is P1120 with stock 1.
        QCOMPARE(controller->index().products()[std::size_t(controller->pageRows().front())].value("stock_quantity", 0), 1);
        controller->chooseSortColumn(QStringLiteral("stock"));
        QVERIFY(!controller->filters().ascending);
        controller->chooseSortColumn(QStringLiteral("name"));
        QVERIFY(controller->filters().ascending);
        controller->setSearch(QStringLiteral("p11"));
        QCOMPARE(controller->visible().size(), std::size_t(21));  // P1100..P1120
        // Matches P1110 to P1119, ten names; the lower-case p finds the capital one.
        controller->setSearch(QStringLiteral("p111"));
        QCOMPARE(controller->visible().size(), std::size_t(10));
        // A shorter search must bring back rows the longer one had hidden, so filtering has to
        // start from all products and not from the previous result.
        controller->setSearch(QStringLiteral("p1"));
        QCOMPARE(controller->visible().size(), std::size_t(120));
    }
};

QTEST_MAIN(InventorySyncTest)
#include "tst_inventorysync.moc"
