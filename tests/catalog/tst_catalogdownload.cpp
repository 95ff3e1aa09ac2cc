// Downloading the branch catalog against the in-process stand-in server: when a download is
// due and whether it is full, paging, the checks of every page, the stored sync time, the
// failure texts, the shared download per scope, the timer and the screen's hooks.
#include "CatalogTestSupport.h"

#include "core/api/RetailApi.h"
#include "core/util/DeviceFiles.h"
#include "features/catalog/CatalogDownload.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/ForegroundReturn.h"
#include "features/catalog/ProductCatalogController.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QCoroFuture>
#include <QPromise>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>

using pemu::devserver::CatalogRoutes;
using pemu::devserver::Fault;
using pemu::test::at;
using pemu::test::awaitTask;
using namespace std::chrono_literals;

namespace {

// Two hours behind the 12:00 device clock that init() sets, so a stored time shows which of the
// two clocks it came from.
constexpr long long kServerStart = 1'772'359'200'000'000;  // 2026-03-01T10:00:00Z

// Readings of the server's clock, one second apart, remembered in order.
struct ServerClock {
    // Guards ticks and readings together, so that the order of the list agrees with the order of
    // the times even when the server and the test call in from different threads.
    std::mutex mutex;
    long long ticks = 0;
    std::vector<std::string> readings;

    std::string read()
    {
        const std::lock_guard lock(mutex);
        // ticks is raised before it is used, so the first reading is 10:00:01 and no two readings
        // are equal.
        readings.push_back(pemu::devserver::isoMicros(kServerStart + 1'000'000 * ++ticks));
        return readings.back();
    }
    std::vector<std::string> since(std::size_t first)
    {
        const std::lock_guard lock(mutex);
        // An index past the end is clamped and gives an empty list. The readings are copied out
        // under the lock, so the caller can use them while the server adds more.
        return {readings.begin() + long(std::min(first, readings.size())), readings.end()};
    }
    std::size_t count()
    {
        const std::lock_guard lock(mutex);
        return readings.size();
    }
};

// The parameter is what tells the two kinds of download apart in the request log: an incremental
// request carries it, a full one does not.
bool hasUpdatedSince(const pemu::devserver::LoggedRequest& request)
{
    return request.query.find("updated_since=") != std::string::npos;
}

}  // namespace

// QTest::addColumn and QFETCH carry values as QVariant, so these types must be declared as
// metatypes here at global scope, ahead of the test class that uses them.
Q_DECLARE_METATYPE(CatalogRoutes::PageFault)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(pemu::PagingLimits)

class CatalogDownloadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    // Shared with the lambda given to the server, so the clock lives for as long as the server can
    // still ask it for the time.
    std::shared_ptr<ServerClock> m_serverClock;
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    pemu::test::SettableClock m_clock{at("2026-03-01T12:00:00Z")};
    RetailCatalogStore m_store;
    QString m_token;

    CatalogRoutes& routes() { return pemu::test::catalogRoutes(m_server->server()); }

    // User and company are 1 here, in file(), in saved() and in the token made by init(). They
    // have to change together, or the helpers look at a different scope from the one the screen
    // uses.
    ProductCatalogController::Inputs inputs(qint64 branch = 1) const
    {
        ProductCatalogController::Inputs in;
        in.language = PemuLanguage::english;
        in.accessToken = m_token;
        in.userId = 1;
        in.companyId = 1;
        in.branchId = branch;
        in.canView = true;
        in.canManage = false;  // no upload passes here
        return in;
    }

    std::unique_ptr<ProductCatalogController> controller(ProductCatalogController::Inputs in,
                                                         ProductCatalogController::Timings timings = {})
    {
        return std::make_unique<ProductCatalogController>(in, timings, m_clock);
    }

    std::vector<pemu::devserver::LoggedRequest> pageRequests() const { return m_server->requests("GET", "/catalog"); }

    QString file(qint64 branch = 1) const { return pemu::test::catalogFile(m_platform->supportFolder(), 1, 1, branch); }

    CatalogSnapshot saved(qint64 branch = 1) const { return awaitTask(m_store.readSnapshot(1, 1, branch)); }

    // A catalog as if downloaded `syncAge` and `fullAge` seconds ago.
    void seedCatalog(int syncAge, int fullAge)
    {
        // The full save comes first because it sets both times; the empty incremental save then
        // moves the sync time alone. With seedCatalog(600, 10800) at 12:00 the full time is 09:00
        // and the sync time 11:50. Product 999 lies outside the server's 450 products, so it shows
        // whether the saved list is still in place.
        awaitTask(m_store.saveSync(1, 1, 1, true, Json::array({pemu::test::product(999, "old")}),
                                   Json(m_clock.now().plusMicroseconds(-1'000'000LL * fullAge).toIsoString())));
        if (syncAge != fullAge)
            awaitTask(m_store.saveSync(1, 1, 1, false, Json::array(),
                                       Json(m_clock.now().plusMicroseconds(-1'000'000LL * syncAge).toIsoString())));
    }

    // Runs the event loop while it waits, which the downloads need in order to progress. On a
    // timeout the macro records the failure and returns from this helper, not from the calling
    // test.
    static void waitIdle(const ProductCatalogController& c)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!c.loading() && !c.syncing(), 20000);
    }

    // The catalog as stored after a download whose one page is these bytes, which the screen
    // took without a message.
    CatalogSnapshot savedFromOnePage(const std::string& page)
    {
        // Queued for the next request alone, so the page should say has_more false; a request for
        // a second page would be answered by the normal routes.
        m_server->faults().addNext("GET", "/catalog", {Fault::withBody(200, "application/json", page)});
        auto screen = controller(inputs());
        screen->show();
        waitIdle(*screen);
        // The message goes to the log and an empty snapshot goes back, so the caller's comparisons
        // fail with the reason visible next to them.
        if (screen->message())
            qWarning("the download said: %s", qPrintable(*screen->message()));
        return screen->message() ? CatalogSnapshot() : saved();
    }

private Q_SLOTS:
    // Runs before every test and every data row. The file cache is static and outlives a single
    // test, so it is cleared here; otherwise a catalog remembered from an earlier row could stand
    // in for the file of the new support folder.
    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        pemu::CatalogFileCache::clear();
        m_serverClock = std::make_shared<ServerClock>();
        pemu::devserver::DevServerOptions options;
        // At 200 products a page this makes three requests, of 200, 200 and 50 products. The tests
        // that expect 3 or 4 requests, or put a fault on page 3, depend on it.
        options.products = 450;
        options.serverTime = [clock = m_serverClock] { return clock->read(); };
        m_server = std::make_unique<pemu::test::DevServerFixture>(options);
        // Called for its effect: it adds the catalog routes to the new server, so tests that do
        // not touch routes() themselves get answers too.
        routes();
        pemu::RetailApiOptions apiOptions;
        apiOptions.apiBase = m_server->apiBase();
        apiOptions.retrySecond = 1ms;
        RetailApi::setDefaultOptionsForTesting(apiOptions);
        m_token = m_server->tokenFor(1);
        m_clock.set(at("2026-03-01T12:00:00Z"));
    }

    void cleanup()
    {
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        // Let the clients' connections close, so the server does not wait out its keep-alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Handles what the deletions above have posted while the server still exists; it goes
        // next, and the platform that was made first goes last.
        QCoreApplication::processEvents();
        m_server.reset();
        m_platform.reset();
    }

    // The two answers are independent. A catalog synced a minute ago whose full download is 25
    // hours old is not due, yet when a download does run it has to be full. The full limit is
    // reached at exactly 24 hours, and having no products outweighs recent times in both answers.
    void whenADownloadIsDueAndFull_data()
    {
        QTest::addColumn<bool>("hasProducts");
        QTest::addColumn<int>("syncAgeMinutes");  // -1: no time stored
        QTest::addColumn<int>("fullAgeMinutes");
        QTest::addColumn<bool>("due");
        QTest::addColumn<bool>("full");
        QTest::newRow("nothing saved") << false << -1 << -1 << true << true;
        QTest::newRow("saved 10 minutes ago") << true << 10 << 10 << false << false;
        QTest::newRow("14:59 ago") << true << 14 << 14 << false << false;
        QTest::newRow("20 minutes ago, full 3 hours ago") << true << 20 << 180 << true << false;
        QTest::newRow("full 25 hours ago") << true << 1 << 1500 << false << true;
        QTest::newRow("exactly 24 hours") << true << 30 << 1440 << true << true;
        QTest::newRow("no products, recent times") << false << 1 << 1 << true << true;
        QTest::newRow("no full time") << true << 1 << -1 << false << true;
    }

    void whenADownloadIsDueAndFull()
    {
        QFETCH(bool, hasProducts);
        QFETCH(int, syncAgeMinutes);
        QFETCH(int, fullAgeMinutes);
        QFETCH(bool, due);
        QFETCH(bool, full);
        const pemu::UtcTime now = at("2026-03-01T12:00:00Z");
        auto ago = [&](int minutes) {
            // A negative age stands for a time that was never stored, which is passed on as JSON
            // null.
            if (minutes < 0)
                return Json();
            // The column holds whole minutes, so 14 stands for 14:59, which is 899 seconds, to
            // test close below the limit.
            const int seconds = minutes == 14 ? 14 * 60 + 59 : minutes * 60;
            return Json(now.plusMicroseconds(-1'000'000LL * seconds).toIsoString());
        };
        QCOMPARE(pemu::catalogSyncIsDue(hasProducts, ago(syncAgeMinutes), now), due);
        QCOMPARE(pemu::catalogFullSyncIsDue(hasProducts, ago(fullAgeMinutes), now), full);
    }

    void theFirstShowWithoutACatalogDownloadsItInFull()
    {
        const std::size_t readingsBefore = m_serverClock->count();
        auto screen = controller(inputs());
        screen->show();
        waitIdle(*screen);

        QCOMPARE(screen->products().size(), std::size_t(450));
        QCOMPARE(screen->categories().size(), std::size_t(12));
        QVERIFY(!screen->message());
        const auto requests = pageRequests();
        QCOMPARE(requests.size(), std::size_t(3));
        for (const auto& request : requests)
            QVERIFY(!hasUpdatedSince(request));
        // The cursor is the last id already received: page 1 brings products 1 to 200, so page 2
        // asks for those after 200.
        QCOMPARE(requests[1].query, std::string("branch_id=1&after_id=200&per_page=200"));

        // The time of the first page, not of the last: products changed while the later
        // pages were fetched come with the next download.
        const std::vector<std::string> pageTimes = m_serverClock->since(readingsBefore);
        // The server clock is read once per page, which is why front() can stand for the time of
        // the first page in the checks below.
        QCOMPARE(pageTimes.size(), std::size_t(3));
        QCOMPARE(screen->syncedAt(), Json(pageTimes.front()));
        QCOMPARE(screen->fullSyncedAt(), Json(pageTimes.front()));
        QCOMPARE(pemu::test::readJsonFile(file())["synced_at"], Json(pageTimes.front()));
    }

    void aProductChangedBetweenPagesComesWithTheNextDownload()
    {
        // Product 5 was already sent with page 1 when it changes, so this download ends with its
        // old name; the changed name ends in a star. Storing the time of page 3 would place the
        // change before the next updated_since, and it would be missed.
        routes().changeProductAfterPage(1, 5);
        auto screen = controller(inputs());
        screen->show();
        waitIdle(*screen);
        QCOMPARE(screen->products()[4]["name"].get<std::string>().back() == '*', false);

        // The stored full time is the server's, shortly after 10:00, and the device clock now says
        // 12:20. That is far below 24 hours, so the download is incremental and adds a single
        // request to the first three.
        m_clock.advanceSeconds(20 * 60);
        awaitTask(screen->synchronize());
        const auto requests = pageRequests();
        QCOMPARE(requests.size(), std::size_t(4));
        QVERIFY(hasUpdatedSince(requests.back()));
        QCOMPARE(screen->products().size(), std::size_t(450));
        QCOMPARE(screen->products()[4]["name"].get<std::string>().back(), '*');
    }

    void aCatalogSavedMinutesAgoWaitsForTheTimer()
    {
        seedCatalog(10 * 60, 10 * 60);
        ProductCatalogController::Timings timings;
        // The device clock stands still in this test, so the catalog is still 10 minutes old when
        // the timer fires. The timer therefore starts a download that show() did not consider due.
        timings.download = 500ms;
        auto screen = controller(inputs(), timings);
        screen->show();
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(screen->products().size(), std::size_t(1));
        QCOMPARE(pageRequests().size(), std::size_t(0));

        QTRY_VERIFY_WITH_TIMEOUT(!pageRequests().empty(), 5000);
        waitIdle(*screen);
        QVERIFY(hasUpdatedSince(pageRequests().front()));  // incremental: the full one is recent
        QCOMPARE(screen->products().size(), std::size_t(1));  // nothing changed since
        screen->close();
        // Counted after close(), then watched for 1200 ms, more than two periods of the 500 ms
        // timer.
        const std::size_t sent = pageRequests().size();
        QTest::qWait(1200);
        QCOMPARE(pageRequests().size(), sent);  // a closed screen's timer is stopped
    }

    void theScreensHooksStartADownload()
    {
        seedCatalog(10 * 60, 10 * 60);
        ProductCatalogController::Inputs offline = inputs();
        offline.offline = true;
        auto screen = controller(offline);
        screen->show();
        QTRY_VERIFY(!screen->loading());
        screen->returnedToForeground();
        QTest::qWait(50);
        QCOMPARE(pageRequests().size(), std::size_t(0));  // offline: nothing is sent

        // The saved sync is 10 minutes old, which show() alone would leave as it is. Coming back
        // online sends a request all the same.
        screen->setInputs(inputs());  // online again
        QTRY_COMPARE(pageRequests().size(), std::size_t(1));
        // The first download has to end before the next hook is called. A hook that fires during
        // it could join the running download, and the count would stay at 1.
        waitIdle(*screen);
        screen->returnedToForeground();
        QTRY_COMPARE(pageRequests().size(), std::size_t(2));
        waitIdle(*screen);
    }

    void whatCountsAsAReturnToTheForeground_data()
    {
        QTest::addColumn<int>("awaySeconds");  // -1: never left
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<bool>("counts");
        QTest::newRow("focus never left") << -1 << false << false;
        QTest::newRow("another window for a minute") << 60 << false << false;
        QTest::newRow("away just under five minutes") << 299 << false << false;
        QTest::newRow("away five minutes") << 300 << false << true;
        QTest::newRow("restored from minimized at once") << 0 << true << true;
    }

    // Five minutes away or having been minimized is enough on its own: 299 seconds does not count,
    // 300 does, and a minimized window counts after 0 seconds.
    void whatCountsAsAReturnToTheForeground()
    {
        QFETCH(int, awaySeconds);
        QFETCH(bool, minimized);
        QFETCH(bool, counts);
        pemu::ForegroundReturn watch;
        const pemu::UtcTime left = at("2026-03-01T12:00:00Z");
        if (awaySeconds >= 0)
            watch.wentToBackground(left);
        if (minimized)
            watch.wasMinimizedOrHidden();
        // The -1 of the row that never left is raised to 0, so coming back is not placed before
        // the starting time.
        const pemu::UtcTime back = left.plusMicroseconds(1'000'000LL * std::max(awaySeconds, 0));
        QCOMPARE(watch.cameBack(back), counts);
        // cameBack() uses up what was noted, so a second activation at the same time does not
        // start another download.
        QVERIFY(!watch.cameBack(back));  // the second event of the same coming-back
    }

    void aDownloadAskedForWhileLoadingWaitsForTheList()
    {
        seedCatalog(10 * 60, 3 * 3600);  // nothing due at the first show
        // Read before the cache is cleared, so that no read by the test itself comes between the
        // clearing and the screen's first load.
        const Json fullBefore = saved().fullSyncedAt();
        pemu::CatalogFileCache::clear();  // as after a restart
        // The file's queue is held busy, so the first load is surely still running when the
        // window is activated (a fast worker would otherwise finish it within show()).
        std::atomic<bool> release{false};
        std::function<int()> hold = [&release] {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0;
        };
        // Queued under the catalog file's own path and before show(), so the screen's load of that
        // file has to wait behind it.
        QCoro::Task<int> holding = pemu::DeviceFiles::run<int>(file(), hold);
        auto screen = controller(inputs());
        screen->show();
        QVERIFY(screen->loading());
        screen->returnedToForeground();  // the window is activated during the first load
        // Must be set before the wait on the next line, since the held job ends only once it sees
        // this flag.
        release = true;
        awaitTask(std::move(holding));
        QTRY_VERIFY(!screen->loading());
        waitIdle(*screen);
        const auto requests = pageRequests();
        // The saved full download is 3 hours old, so one incremental request is right. Had the
        // hook looked at the list before it was loaded, it would have found no products, and that
        // makes a download full whatever the stored times say.
        QCOMPARE(requests.size(), std::size_t(1));
        QVERIFY(hasUpdatedSince(requests.front()));  // not taken for the full download of an empty list
        QCOMPARE(saved().fullSyncedAt(), fullBefore);
        QCOMPARE(screen->products().size(), std::size_t(1));
    }

    void aRepeatedFullDownloadKeepsTheProductsThatDidNotChange()
    {
        routes().changeProductAfterPage(3, 5);  // after the first download, product 5 changes
        auto screen = controller(inputs());
        screen->show();
        waitIdle(*screen);
        const CatalogSnapshot first = screen->snapshot();
        QCOMPARE(first.data().size(), std::size_t(450));

        // The stored full time is shortly after 10:00 on the first day and the clock moves to
        // 13:00 on the next, about 27 hours later.
        m_clock.advanceSeconds(25 * 3600);  // a full download is due
        awaitTask(screen->synchronize());
        QVERIFY(!hasUpdatedSince(pageRequests().back()));
        const CatalogSnapshot second = screen->snapshot();
        QCOMPARE(second.data().size(), std::size_t(450));
        for (std::size_t i = 0; i < second.data().size(); ++i) {
            // The left side tells whether both snapshots hold the same entry, the right side
            // whether they should. One comparison thus checks that 449 entries were kept and that
            // product 5, at index 4, was replaced.
            const bool changed = second.data()[i]["id"] == Json(5);
            QCOMPARE(second.data().shared()[i] == first.data().shared()[i], !changed);
        }
        // The snapshot the screen showed before is whole while someone holds it.
        QCOMPARE(first.data()[4]["name"].get<std::string>().back() == '*', false);
        QCOMPARE(second.data()[4]["name"].get<std::string>().back(), '*');
    }

    // The page number is both where the fault is placed and how many requests are expected,
    // because the download has to stop at the page that fails its check.
    void aBadPageLeavesTheSavedCatalogAsItWas_data()
    {
        QTest::addColumn<CatalogRoutes::PageFault>("fault");
        QTest::addColumn<int>("page");
        QTest::newRow("another company") << CatalogRoutes::PageFault::WrongCompany << 1;
        QTest::newRow("another branch on page 2") << CatalogRoutes::PageFault::WrongBranch << 2;
        QTest::newRow("a cursor that does not advance") << CatalogRoutes::PageFault::StuckCursor << 2;
        QTest::newRow("data that is not a list") << CatalogRoutes::PageFault::DataNotList << 3;
    }

    void aBadPageLeavesTheSavedCatalogAsItWas()
    {
        QFETCH(CatalogRoutes::PageFault, fault);
        QFETCH(int, page);
        seedCatalog(25 * 3600, 25 * 3600);  // a full download is due
        // Comparing raw bytes also catches a rewrite that keeps the products but changes a stored
        // time.
        const QByteArray before = pemu::test::readFile(file());
        routes().addPageFault(page, fault);

        auto screen = controller(inputs());
        screen->show();
        waitIdle(*screen);
        QCOMPARE(screen->message(), std::optional<QString>(QStringLiteral("Sync failed; the saved catalog was kept unchanged.")));
        QCOMPARE(pageRequests().size(), std::size_t(page));  // no endless paging
        QCOMPARE(pemu::test::readFile(file()), before);
        QCOMPARE(pemu::test::ids(screen->products()), Json::array({999}));
    }

    // A server that answers "more" for ever, its cursor creeping on by one: the download ends
    // after a handful of pages with the sync-failed text, and the saved catalog stays.
    void aServerThatNeverEndsItsPagesIsStopped()
    {
        seedCatalog(25 * 3600, 25 * 3600);
        const QByteArray before = pemu::test::readFile(file());
        // The cursor does move forward here, so the check that stops a stuck cursor does not apply
        // and the download has to be ended in another way.
        routes().setEndlessPages(true);

        auto screen = controller(inputs());
        screen->show();
        waitIdle(*screen);
        QCOMPARE(screen->message(), std::optional<QString>(QStringLiteral("Sync failed; the saved catalog was kept unchanged.")));
        QVERIFY2(pageRequests().size() <= 10, qPrintable(QString::number(pageRequests().size())));
        QCOMPARE(pemu::test::readFile(file()), before);
        QCOMPARE(pemu::test::ids(screen->products()), Json::array({999}));
    }

    // A pager that brings fresh products on every page and claims two million of them: the
    // download is stopped at the first bound it reaches (smaller here than in the app, so the
    // test is quick), with the sync-failed text, and the saved catalog stays as it was.
    void aHostilePagerIsStoppedAndTheSavedCatalogKept_data()
    {
        // Each row tightens one limit and leaves the others at their defaults, so it shows which
        // one stops the download. With 1000 items at 200 a page, page 5 reaches the limit and page
        // 6 goes past it, hence at most 6 requests; 30 pages allow for a 31st request in the same
        // way. The memory limit is 4 MiB, and its 40 pages are a loose upper bound.
        QTest::addColumn<int>("perPage");
        QTest::addColumn<pemu::PagingLimits>("limits");
        QTest::addColumn<int>("lastPage");  // the last page asked for, at most
        pemu::PagingLimits items;
        items.items = 1000;
        QTest::newRow("200 a page, more products than any catalog") << 200 << items << 6;
        pemu::PagingLimits pages;
        pages.pages = 30;
        QTest::newRow("pages of one, more pages than any catalog") << 1 << pages << 31;
        pemu::PagingLimits memory;
        memory.heldBytes = std::size_t(4) << 20;
        QTest::newRow("200 a page, more memory than any catalog") << 200 << memory << 40;
    }

    void aHostilePagerIsStoppedAndTheSavedCatalogKept()
    {
        QFETCH(int, perPage);
        QFETCH(pemu::PagingLimits, limits);
        QFETCH(int, lastPage);
        seedCatalog(25 * 3600, 25 * 3600);
        const QByteArray before = pemu::test::readFile(file());
        routes().setHostilePager(CatalogRoutes::HostilePager{perPage, 2'000'000});

        ProductCatalogController::Timings timings;
        timings.downloadLimits = limits;
        auto screen = controller(inputs(), timings);
        screen->show();
        waitIdle(*screen);
        QCOMPARE(screen->message(), std::optional<QString>(QStringLiteral("Sync failed; the saved catalog was kept unchanged.")));
        // The lower bound shows that paging really went on and was then stopped by a limit,
        // instead of failing at the first page.
        QVERIFY2(pageRequests().size() >= 2 && pageRequests().size() <= std::size_t(lastPage),
                 qPrintable(QString::number(pageRequests().size())));
        QCOMPARE(pemu::test::readFile(file()), before);
        QCOMPARE(pemu::test::ids(screen->products()), Json::array({999}));
    }

    // A number beyond a double in the server's bytes spoils its own value only: the page is
    // read, that price is kept as its text (which no price reader takes) and every product arrives.
    void aNumberBeyondADoubleSpoilsOnlyItsProduct()
    {
        // The largest double is about 1.8e308, so 1e400 and -1E+999 do not fit. One stands
        // directly in the product and the other inside its units, so nested values are covered as
        // well.
        const std::string page = R"({"data": [{"id": 1, "name": "a", "sale_price": 250},
            {"id": 2, "name": "b", "sale_price": 1e400, "units": [{"id": 5, "factor": 10, "sale_price": -1E+999}]},
            {"id": 3, "name": "c", "sale_price": 750.5}], "lookups": {"categories": [], "suppliers": []},
            "meta": {"company_id": 1, "branch_id": 1, "has_more": false, "server_time": "2026-03-01T12:00:00Z"}})";
        const CatalogSnapshot stored = savedFromOnePage(page);
        QCOMPARE(pemu::test::ids(stored.data()), Json::array({1, 2, 3}));
        QCOMPARE(stored.data()[0]["sale_price"], Json(250));
        QCOMPARE(stored.data()[1]["sale_price"], Json("1e400"));
        // The text is kept as the server spelled it, with its sign, capital E and plus.
        QCOMPARE(stored.data()[1]["units"][0]["sale_price"], Json("-1E+999"));
        QCOMPARE(stored.data()[2]["sale_price"], Json(750.5));
    }

    // The same in a page large enough to be read in parts on the workers (over 1 MiB), the
    // number three quarters in, far past the part read first: every other product arrives.
    void aNumberBeyondADoubleInALargePageSpoilsOnlyItsProduct()
    {
        constexpr int kProducts = 4000;
        constexpr int kSpoiled = 3001;
        // The padding alone brings 4000 times 300, or 1,200,000 bytes, which is already more than
        // the 1,048,576 of 1 MiB.
        const std::string padding(300, 'x');
        std::string page = "{\"data\": [";
        for (int id = 1; id <= kProducts; ++id) {
            page += id > 1 ? ", " : "";
            // Prices end in .5 because a double holds such values exactly, so the comparison with
            // id + 0.5 below needs no tolerance.
            page += "{\"id\": " + std::to_string(id) + ", \"name\": \"p" + std::to_string(id) + padding
                    + "\", \"sale_price\": " + (id == kSpoiled ? std::string("1e400") : std::to_string(id) + ".5") + "}";
        }
        page += "], \"lookups\": {\"categories\": [], \"suppliers\": []}, \"meta\": {\"company_id\": 1, "
                "\"branch_id\": 1, \"has_more\": false, \"server_time\": \"2026-03-01T12:00:00Z\"}}";
        // Guards the test's own setup: with fewer products or less padding the page could drop
        // below the size meant here and the test would still pass.
        QVERIFY(page.size() > (std::size_t(1) << 20));
        const CatalogSnapshot stored = savedFromOnePage(page);
        QCOMPARE(stored.data().size(), std::size_t(kProducts));
        for (int id = 1; id <= kProducts; ++id) {
            const Json& product = stored.data()[std::size_t(id - 1)];
            QCOMPARE(product["id"], Json(id));
            QCOMPARE(product["sale_price"], id == kSpoiled ? Json("1e400") : Json(id + 0.5));
        }
    }

    void aCursorThatIsNoNumberFailsTheDownload_data()
    {
        QTest::addColumn<QString>("cursor");
        // The raw string keeps the inner quotes, so the page carries the JSON text "200" and not
        // the number 200, which would be a valid cursor.
        QTest::newRow("text") << R"("200")";
        QTest::newRow("boolean") << "true";
    }

    void aCursorThatIsNoNumberFailsTheDownload()
    {
        QFETCH(QString, cursor);
        seedCatalog(25 * 3600, 25 * 3600);
        const QByteArray before = pemu::test::readFile(file());
        // has_more is true so that the cursor is needed. With false the download could end with
        // this page and the bad value might not matter.
        const std::string page = R"({"data": [{"id": 1, "name": "a"}], "lookups": {"categories": [], "suppliers": []},
            "meta": {"company_id": 1, "branch_id": 1, "has_more": true, "server_time": "2026-03-01T12:00:00Z",
                     "next_after_id": )" + cursor.toStdString() + "}}";
        m_server->faults().addNext("GET", "/catalog", {Fault::withBody(200, "application/json", page)});

        auto screen = controller(inputs());
        screen->show();
        waitIdle(*screen);
        QCOMPARE(screen->message(), std::optional<QString>(QStringLiteral("Sync failed; the saved catalog was kept unchanged.")));
        // The bad answer was queued for one request, so going on to a second page would reach the
        // normal routes and show up here as a higher count.
        QCOMPARE(pageRequests().size(), std::size_t(1));
        QCOMPARE(pemu::test::readFile(file()), before);
    }

    void aFirstPageWithoutServerTimeStoresTheDevicesStartTime()
    {
        // Page 2 still carries a time, so this also shows that a later page's time does not fill
        // in for the missing one of page 1.
        routes().addPageFault(1, CatalogRoutes::PageFault::NoServerTime);
        routes().addPageFault(3, CatalogRoutes::PageFault::NoServerTime);
        auto screen = controller(inputs());
        screen->show();
        waitIdle(*screen);
        // The device clock is not moved during the test, so now() still equals the time at which
        // the download started.
        QCOMPARE(screen->syncedAt(), Json(m_clock.now().toIsoString()));
        QCOMPARE(screen->products().size(), std::size_t(450));
    }

    void failedRequestsGiveTheirTexts_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("rate limited") << Fault::failure(429, std::string("45"))
                                      << "The server asked us to slow down. Your saved catalog is safe; sync will retry later.";
        // The server's own text has to reach the screen unchanged, even though inputs() sets the
        // language to English.
        QTest::newRow("refused with a message") << Fault::failure(403, std::nullopt, std::string("الفرع موقوف"))
                                                << QStringLiteral("الفرع موقوف");
        QTest::newRow("no connection") << Fault::droppedBeforeEffect() << QStringLiteral("تعذر الاتصال بالإنترنت.");
    }

    void failedRequestsGiveTheirTexts()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        // Set for every request, so a retry meets the same fault and cannot turn the failure into
        // a success.
        m_server->faults().addEvery("GET", "/catalog", fault);
        auto screen = controller(inputs());
        screen->show();
        waitIdle(*screen);
        QCOMPARE(screen->message(), std::optional<QString>(message));
        // A failed first download must not leave a catalog file behind, not even an empty one.
        QVERIFY(!QFile::exists(file()));
    }

    void twoScreensOfOneScopeShareOneDownload()
    {
        auto first = controller(inputs());
        auto second = controller(inputs());
        first->show();
        second->show();
        waitIdle(*first);
        waitIdle(*second);
        // Two separate downloads would have made six requests.
        QCOMPARE(pageRequests().size(), std::size_t(3));
        QCOMPARE(first->products().size(), std::size_t(450));
        QCOMPARE(second->products().size(), std::size_t(450));
        QVERIFY(!pemu::CatalogDownloads::isRunning(QStringLiteral("1:1:1")));
    }

    // Promises take the place of real downloads, so the test decides when each one ends. Removing
    // an entry by its key alone would let a late waiter of the first download delete the entry of
    // the third, and another join would then start a parallel download.
    void onlyTheDownloadThatRegisteredAKeyRemovesIt()
    {
        const QString key = QStringLiteral("9:9:9");
        auto finishFirst = std::make_shared<QPromise<pemu::CatalogSyncResult>>();
        finishFirst->start();
        auto finishThird = std::make_shared<QPromise<pemu::CatalogSyncResult>>();
        finishThird->start();
        // The promise is taken by value, so the coroutine's frame keeps it alive while it is
        // suspended. The lambda captures nothing, so the coroutine does not depend on the closure
        // object.
        auto waitFor = [](std::shared_ptr<QPromise<pemu::CatalogSyncResult>> promise) -> QCoro::Task<pemu::CatalogSyncResult> {
            co_return co_await promise->future();
        };
        int started = 0;
        auto first = pemu::CatalogDownloads::join(key, [&] { ++started; return waitFor(finishFirst); });
        // Joins the running entry, so its start function is not called and started stays at 1.
        auto second = pemu::CatalogDownloads::join(key, [&] { ++started; return waitFor(finishFirst); });
        QCOMPARE(started, 1);

        finishFirst->addResult(pemu::CatalogSyncResult{});
        finishFirst->finish();
        QTRY_VERIFY(!pemu::CatalogDownloads::isRunning(key));
        // A new download for the key starts before the waiter has seen the first result.
        auto third = pemu::CatalogDownloads::join(key, [&] { ++started; return waitFor(finishThird); });
        QCOMPARE(started, 2);
        QVERIFY(awaitTask(std::move(second)).succeeded());
        QVERIFY(awaitTask(std::move(first)).succeeded());
        QVERIFY(pemu::CatalogDownloads::isRunning(key));  // the waiter left the new entry alone

        // Ends with a failure on purpose: it cannot be mistaken for the first download's success,
        // and it shows that a failed download is removed from the register as well.
        finishThird->addResult(pemu::CatalogSyncResult{pemu::CatalogSyncResult::Failure::other, {}});
        finishThird->finish();
        QCOMPARE(awaitTask(std::move(third)).failure, pemu::CatalogSyncResult::Failure::other);
        QVERIFY(!pemu::CatalogDownloads::isRunning(key));
    }

    void syncingEndsAlsoWhenTheScopeChangedMeanwhile()
    {
        // The delay keeps the download for branch 1 running long enough for the scope to change in
        // the middle of it.
        m_server->faults().addNext("GET", "/catalog", {Fault::delayed(400ms)});
        auto screen = controller(inputs(1));
        screen->show();
        QTRY_VERIFY(screen->syncing());
        screen->setInputs(inputs(2));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->syncing(), 20000);
        QTRY_VERIFY(!screen->loading());

        // The first download stored branch 1; the screen shows branch 2's (empty) file.
        QCOMPARE(saved(1).data().size(), std::size_t(450));
        QCOMPARE(screen->products().size(), std::size_t(0));
        awaitTask(screen->synchronize());  // not stuck: the next download runs
        QCOMPARE(screen->products().size(), std::size_t(450));
        // rfind with position 0 tests for a prefix: it gives 0 when the query begins with this
        // text and npos otherwise.
        QCOMPARE(pageRequests().back().query.rfind("branch_id=2", 0), std::size_t(0));
    }

    void withoutPermissionNothingIsRead()
    {
        ProductCatalogController::Inputs in = inputs();
        in.canView = false;
        ProductCatalogController::Timings timings;
        // The wait of 200 ms below covers several periods of this timer, so a timer running
        // without permission would show up as a request.
        timings.download = 50ms;
        auto screen = controller(in, timings);
        screen->show();
        QVERIFY(!screen->loading());
        QTest::qWait(200);
        QCOMPARE(pageRequests().size(), std::size_t(0));
        // Checks the folder and not just the file, so that even preparing the place for a catalog
        // would be noticed.
        QVERIFY(!QFileInfo::exists(QFileInfo(file()).absolutePath()));
    }
};

// Supplies a main() with an event loop but no GUI, so the tests run without a display. The
// generated moc file is included after it because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(CatalogDownloadTest)
#include "tst_catalogdownload.moc"
