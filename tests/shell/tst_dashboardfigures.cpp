/*
 * Checks the plain functions behind the dashboard without creating a widget: judging a product's
 * stock, adding up the figures, choosing the notice, formatting the sync time and dividing a row
 * among cards. JSON texts go in and plain values come out, so nearly everything is a direct call
 * and a comparison. The exception is the draft test, which writes and reads real purchase files in
 * a temporary folder. The local time zone is set once before the tests run, and the expected sync
 * times depend on it.
 */
#include "core/platform/PlatformServices.h"
#include "features/purchases/RetailPurchaseStore.h"
#include "features/workspace/DashboardFigures.h"

#include "support/AwaitTask.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using pemu::DashboardFigures;
using pemu::DashboardNotice;
using pemu::StockState;

namespace {

Json products(const char* text)
{
    return Json::parse(text);
}

}  // namespace

class TestDashboardFigures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the tests. In a TZ value the sign is the reverse of the usual one: -3
    // means local time is three hours ahead of UTC. tzset() makes the C library take up the new
    // value.
    void initTestCase()
    {
        // A fixed zone without summer time, so local times in the expectations are exact.
        qputenv("TZ", "<+03>-3");
        ::tzset();
    }

    // A stock of zero or less is out, whatever the alert level. Otherwise stock up to and
    // including the level is low, and more than the level is healthy. A missing or null stock
    // counts as none and a missing or null level as 10. A value of another type gives no verdict
    // at all.
    void stockIsJudgedAgainstTheAlertLevel_data()
    {
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<int>("state");  // -1: left out
        const int healthy = int(StockState::healthy), low = int(StockState::low), out = int(StockState::outOfStock);
        QTest::newRow("zero") << QByteArray(R"({"stock_quantity":0,"min_stock_alert":10})") << out;
        QTest::newRow("negative") << QByteArray(R"({"stock_quantity":-2})") << out;
        QTest::newRow("below alert") << QByteArray(R"({"stock_quantity":5,"min_stock_alert":10})") << low;
        // Exactly at the level is still low, and 10.0 and 10 compare as equal numbers.
        QTest::newRow("at alert") << QByteArray(R"({"stock_quantity":10.0,"min_stock_alert":10})") << low;
        QTest::newRow("above alert") << QByteArray(R"({"stock_quantity":15,"min_stock_alert":10})") << healthy;
        QTest::newRow("no alert means 10") << QByteArray(R"({"stock_quantity":3})") << low;
        QTest::newRow("no alert, above 10") << QByteArray(R"({"stock_quantity":10.5})") << healthy;
        // A level of 0 is a real setting and is not replaced by 10, with which 0.5 would be low.
        QTest::newRow("alert 0, a little stock") << QByteArray(R"({"stock_quantity":0.5,"min_stock_alert":0})") << healthy;
        QTest::newRow("no stock") << QByteArray(R"({"name":"x"})") << out;
        QTest::newRow("null stock is absent") << QByteArray(R"({"stock_quantity":null,"min_stock_alert":4})") << out;
        // 7 is low only because the null level turns into 10; taken as 0 it would make the product
        // healthy.
        QTest::newRow("null alert is absent") << QByteArray(R"({"stock_quantity":7,"min_stock_alert":null})") << low;
        // Text is not converted, not even when it reads as a number.
        QTest::newRow("stock as text") << QByteArray(R"({"stock_quantity":"5","min_stock_alert":10})") << -1;
        QTest::newRow("alert as text") << QByteArray(R"({"stock_quantity":5,"min_stock_alert":"3"})") << -1;
        // A boolean is not taken for 1, although C++ would convert it.
        QTest::newRow("stock as yes/no") << QByteArray(R"({"stock_quantity":true})") << -1;
        QTest::newRow("alert as list") << QByteArray(R"({"stock_quantity":5,"min_stock_alert":[1]})") << -1;
        QTest::newRow("not a record") << QByteArray(R"(12)") << -1;
    }

    void stockIsJudgedAgainstTheAlertLevel()
    {
        QFETCH(QByteArray, product);
        QFETCH(int, state);
        const std::optional<StockState> judged = pemu::judgeStock(Json::parse(product.constData()));
        // An empty optional is mapped to -1, the mark the rows use for a product without a
        // verdict.
        QCOMPARE(judged ? int(*judged) : -1, state);
    }

    void figuresCountTheSavedCatalogAndTheDrafts()
    {
        // One product is out (0), two are low (5, and 3 against the assumed level of 10) and one
        // is healthy (15).
        const Json catalog = products(R"([
            {"id":1,"stock_quantity":0,"min_stock_alert":10},
            {"id":2,"stock_quantity":5,"min_stock_alert":10},
            {"id":3,"stock_quantity":15,"min_stock_alert":10},
            {"id":4,"stock_quantity":3}])");
        const Json purchases = Json::parse(R"({"options":{},"drafts":[{"draft_id":"a"},{"draft_id":"b"},{"draft_id":"c"}],"purchases":[]})");
        // The entry under review does not count as waiting. Two of the four are expected to count,
        // so the list also covers an entry without a state and one that is not a record.
        const Json operations = Json::parse(R"([{"state":"pending"},{"state":"needs_review"},{"operation_uuid":"x"},7])");

        const DashboardFigures figures =
            pemu::computeDashboardFigures(catalog, pemu::waitingProductChanges(operations), QStringLiteral("2026-01-02T03:04:05Z"), purchases);

        QCOMPARE(figures.savedCount, 4);
        QCOMPARE(figures.outOfStockCount, 1);
        QCOMPARE(figures.lowStockCount, 2);
        QCOMPARE(figures.healthyCount(), 1);
        QCOMPARE(figures.pendingCount, 5);  // two waiting changes and three drafts
        QCOMPARE(figures.syncedAt, std::optional<QString>(QStringLiteral("2026-01-02T03:04:05Z")));
    }

    // Such a product is missing from the saved count as well, not just from the stock groups, so
    // the groups still add up to the total. Of five entries only -1 (out) and the 40 without an
    // alert level (healthy) remain.
    void aProductWithAnUnreadableFigureIsLeftOut()
    {
        const Json catalog = products(R"([
            {"id":1,"stock_quantity":"5","min_stock_alert":10},
            {"id":2,"stock_quantity":-1},
            "not a record",
            {"id":3,"stock_quantity":40,"min_stock_alert":"ten"},
            {"id":4,"stock_quantity":40}])");
        const DashboardFigures figures = pemu::computeDashboardFigures(catalog, 0, std::nullopt, RetailPurchaseStore::emptyResult());
        QCOMPARE(figures.savedCount, 2);
        QCOMPARE(figures.outOfStockCount, 1);
        QCOMPARE(figures.lowStockCount, 0);
        QCOMPARE(figures.healthyCount(), 1);
        QCOMPARE(figures.pendingCount, 0);
    }

    // An empty catalog, no waiting changes and the store's empty result must equal a default
    // DashboardFigures, so a device without files looks the same as one that has nothing to count.
    void noCatalogAndNoPurchasesFileGiveZeroes()
    {
        const DashboardFigures figures = pemu::computeDashboardFigures(Json::array(), 0, std::nullopt, RetailPurchaseStore::emptyResult());
        QCOMPARE(figures, DashboardFigures());
        QVERIFY(!pemu::showsStockCard(false, figures.savedCount));
        QCOMPARE(pemu::dashboardNotice(false, figures.syncedAt), DashboardNotice::catalogNotSyncedYet);
    }

    // Writes two branches of the same user and company through the store and reads each back, so a
    // file name that ignored the branch would mix the counts.
    void draftsComeFromThePurchasesFileOfTheActiveScopeOnly()
    {
        QTemporaryDir support;
        QVERIFY(support.isValid());
        pemu::PlatformServices::setApplicationSupportFolderForTesting(support.path());
        RetailPurchaseStore store;
        const Json two = Json::parse(R"([{"draft_id":"a"},{"draft_id":"b"}])");
        const Json three = Json::parse(R"([{"draft_id":"c"},{"draft_id":"d"},{"draft_id":"e"}])");
        pemu::test::awaitTask(store.write(7, 8, 5, two, Json::object(), Json::array()));
        pemu::test::awaitTask(store.write(7, 8, 6, three, Json::object(), Json::array()));

        // Passes 1 as the number of waiting changes, so each result is the branch's drafts plus
        // one. Branch 5 gives 2 + 1 and branch 6 gives 3 + 1.
        const auto pendingFor = [&store](qint64 branch) {
            const Json purchases = pemu::test::awaitTask(store.read(7, 8, branch));
            return pemu::computeDashboardFigures(Json::array(), 1, std::nullopt, purchases).pendingCount;
        };
        QCOMPARE(pendingFor(5), 3);
        QCOMPARE(pendingFor(6), 4);
        // Nothing was written for branch 4. Reading it has to yield no drafts rather than an
        // error, which leaves the one waiting change.
        QCOMPARE(pendingFor(4), 1);
    }

    // Healthy is what remains of the saved products after low and out are taken off, as in 10 - 4
    // - 3 = 3. It never drops below zero: 2 - 2 - 1 would be -1 and gives 0.
    void healthyStaysWithinTheSavedCount_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("out");
        QTest::addColumn<int>("healthy");
        QTest::newRow("all healthy") << 3 << 0 << 0 << 3;
        QTest::newRow("mixed") << 10 << 4 << 3 << 3;
        QTest::newRow("more flagged than saved") << 2 << 2 << 1 << 0;
        QTest::newRow("empty") << 0 << 0 << 0 << 0;
    }

    void healthyStaysWithinTheSavedCount()
    {
        QFETCH(int, saved);
        QFETCH(int, low);
        QFETCH(int, out);
        QFETCH(int, healthy);
        DashboardFigures figures;
        figures.savedCount = saved;
        figures.lowStockCount = low;
        figures.outOfStockCount = out;
        QCOMPARE(figures.healthyCount(), healthy);
    }

    // The offline state is looked at first and decides alone. Only online does it matter whether
    // there is a sync time.
    void noticeFollowsTheSessionAndTheSync_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<DashboardNotice>("notice");
        QTest::newRow("offline, synced") << true << true << DashboardNotice::offlineSession;
        QTest::newRow("offline, never synced") << true << false << DashboardNotice::offlineSession;
        QTest::newRow("online, never synced") << false << false << DashboardNotice::catalogNotSyncedYet;
        QTest::newRow("online, synced") << false << true << DashboardNotice::localSnapshotOnly;
    }

    void noticeFollowsTheSessionAndTheSync()
    {
        QFETCH(bool, offline);
        QFETCH(bool, synced);
        QFETCH(DashboardNotice, notice);
        // Only the presence of a time counts here, so one fixed value serves all synced rows.
        const std::optional<QString> syncedAt = synced ? std::optional<QString>(QStringLiteral("2026-01-02T03:04:05Z")) : std::nullopt;
        QCOMPARE(pemu::dashboardNotice(offline, syncedAt), notice);
    }

    // The first argument says whether a load is running and the second how many products are
    // saved. A running load hides the card even when older figures are at hand.
    void stockCardNeedsAFinishedLoadWithProducts()
    {
        QVERIFY(pemu::showsStockCard(false, 1));
        QVERIFY(!pemu::showsStockCard(true, 5));
        QVERIFY(!pemu::showsStockCard(false, 0));
    }

    // Expectations are in the zone set by initTestCase(), three hours ahead of UTC. Text that is
    // not a valid time comes back unchanged.
    void syncTimeIsShownInLocalTime_data()
    {
        QTest::addColumn<QString>("syncedAt");
        QTest::addColumn<QString>("shown");
        // 22:04 plus three hours passes midnight, so the date has to move on too.
        QTest::newRow("UTC") << "2026-01-02T22:04:05Z" << "2026-01-03 01:04:05";
        QTest::newRow("fraction dropped") << "2026-01-02T03:04:05.987654Z" << "2026-01-02 06:04:05";
        // 03:04 at +01:00 is 02:04 in UTC and therefore 05:04 here.
        QTest::newRow("offset") << "2026-01-02T03:04:05+01:00" << "2026-01-02 05:04:05";
        QTest::newRow("no zone is local") << "2026-01-02T03:04:05" << "2026-01-02 03:04:05";
        // A bare date means local midnight; read as UTC it would show 03:00.
        QTest::newRow("date alone") << "2026-01-02" << "2026-01-02 00:00:00";
        QTest::newRow("not a time") << "yesterday" << "yesterday";
        // Well formed, but February has no 30th. It is shown as stored and not rolled over into
        // March.
        QTest::newRow("impossible date") << "2026-02-30T03:04:05Z" << "2026-02-30T03:04:05Z";
    }

    void syncTimeIsShownInLocalTime()
    {
        QFETCH(QString, syncedAt);
        QFETCH(QString, shown);
        QCOMPARE(pemu::syncTimeText(syncedAt), shown);
    }

    // The rows pin both sides of the switching points: metric cards go from two to three above
    // 980, module cards from one to two above 650 and to three above 1020. A width exactly on such
    // a limit still gets the smaller number.
    void cardsPerRowFollowTheAvailableWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("metrics");
        QTest::addColumn<int>("modules");
        QTest::newRow("1000") << 1000.0 << 3 << 2;
        QTest::newRow("1021") << 1021.0 << 3 << 3;
        QTest::newRow("1020") << 1020.0 << 3 << 2;
        QTest::newRow("980") << 980.0 << 2 << 2;
        QTest::newRow("651") << 651.0 << 2 << 2;
        QTest::newRow("650") << 650.0 << 2 << 1;
        QTest::newRow("600") << 600.0 << 1 << 1;
    }

    void cardsPerRowFollowTheAvailableWidth()
    {
        QFETCH(double, width);
        QFETCH(int, metrics);
        QFETCH(int, modules);
        QCOMPARE(pemu::metricColumns(width), metrics);
        QCOMPARE(pemu::moduleColumns(width), modules);
    }

    // The gaps come off before dividing: three cards have two gaps, so (1000 - 24) / 3, and two
    // have one, so (700 - 12) / 2 = 344. A single card has no gap and takes the full width.
    void cardsShareTheRowWithTwelveBetween()
    {
        QCOMPARE(pemu::cardWidth(1000, 3), 976.0 / 3);
        QCOMPARE(pemu::cardWidth(700, 2), 344.0);
        QCOMPARE(pemu::cardWidth(500, 1), 500.0);
    }
};

// No widgets are involved, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestDashboardFigures)
#include "tst_dashboardfigures.moc"
