/*
 * Drives a real Dashboard widget against catalog and draft files written below a fake platform's
 * support folder, and checks what it shows. A test puts its files in place, calls open() with a
 * scope, waits for the load to end and then reads the cards, the notice and the figures. Loads run
 * asynchronously, so tests poll isLoading() or count loadFinished signals, and some queue a
 * blocking job on the catalog file first to keep a load pending. The files have to exist before
 * open(), and the platform has to outlive the dashboard. Further tests cover the callbacks to the
 * workspace and the columns of the card grids.
 */
#include "core/platform/PlatformServices.h"
#include "core/util/DeviceFiles.h"
#include "features/purchases/RetailPurchaseStore.h"
#include "features/workspace/CardGridLayout.h"
#include "features/workspace/Dashboard.h"
#include "features/workspace/DashboardParts.h"
#include "features/workspace/WorkspaceParts.h"

#include "support/AwaitTask.h"
#include "support/FakePlatform.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using pemu::workspace::CardGridLayout;
using pemu::workspace::Dashboard;

namespace {

// A catalog file as the catalog store writes it, for one scope.
void writeCatalog(const QString& supportFolder, qint64 user, qint64 company, qint64 branch, const char* products,
                  const char* pending, const char* syncedAt)
{
    // The path has to agree with catalogFile() below, because tests hold and compare the very file
    // written here: user 12, company 3, branch 7 gives u12_c3_b7.json. A failed QVERIFY returns
    // from this helper only; the test is marked as failed, but its body runs on.
    const QString folder = QDir(supportFolder).filePath(QStringLiteral("pemu_retail/catalog"));
    QVERIFY(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath(QStringLiteral("u%1_c%2_b%3.json").arg(user).arg(company).arg(branch)));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Json document = {{"schema_version", 3}, {"user_id", user}, {"company_id", company}, {"branch_id", branch}};
    // A null pointer becomes JSON null, which stands for a catalog that was never synced, even if
    // the file does hold products.
    document["synced_at"] = syncedAt ? Json(syncedAt) : Json(nullptr);
    document["pending_operations"] = Json::parse(pending);
    document["data"] = Json::parse(products);
    const std::string text = document.dump();
    // A short write fails here. The rest of the buffer reaches the disk when the QFile closes at
    // the end of this function, so a load may start only after the helper has returned.
    QCOMPARE(file.write(text.data(), qint64(text.size())), qint64(text.size()));
}

// Goes through the real store, so the drafts lie where the dashboard's own read looks for them.
// The write is awaited, so a dashboard opened next already finds them. Zero drafts would write an
// empty list.
void writeDrafts(qint64 user, qint64 company, qint64 branch, int drafts)
{
    Json list = Json::array();
    for (int i = 0; i < drafts; ++i)
        list.push_back({{"local_id", "draft-" + std::to_string(i)}});
    RetailPurchaseStore store;
    pemu::test::awaitTask(store.write(user, company, branch, list, Json::object(), Json::array()));
}

// Describes an online session in the regular layout. Tests change single fields, such as offline
// or compact, before they pass the result on.
DashboardInputs scope(qint64 user, qint64 company, qint64 branch, PemuLanguage language = PemuLanguage::english)
{
    DashboardInputs in;
    in.userId = user;
    in.companyId = company;
    in.branchId = branch;
    in.branchName = QStringLiteral("Erbil");
    in.companyName = QStringLiteral("Nour Pharmacy");
    in.strings = PemuStrings(language);
    return in;
}

// Reads the texts the cards display rather than the figures behind them, so a card that was not
// refreshed after a load is noticed too.
QStringList values(const Dashboard& dashboard)
{
    QStringList shown;
    for (auto* card : dashboard.metricCards())
        shown.append(card->value());
    return shown;
}

// Generous: the sanitizer build on a busy machine is slow.
constexpr int kLoadLimit = 20000;

// Against their alert levels these give two out of stock (0 and -2), two low (5 against 10, and 3
// against the level of 10 used when none is given) and one healthy (15 against 10).
constexpr const char* kProducts = R"([
    {"id":1,"stock_quantity":0,"min_stock_alert":10},
    {"id":2,"stock_quantity":5,"min_stock_alert":10},
    {"id":3,"stock_quantity":15,"min_stock_alert":10},
    {"id":4,"stock_quantity":3},
    {"id":5,"stock_quantity":-2}])";
// Two of these count as waiting. The one in needs_review does not, so this list adds 2 to the
// pending figure.
constexpr const char* kPending = R"([
    {"operation_uuid":"a","state":"pending"},
    {"operation_uuid":"b","state":"pending"},
    {"operation_uuid":"c","state":"needs_review"}])";

}  // namespace

// Qt Test runs the private slots below as tests. It calls init() and cleanup() around each test
// and each data row, and a slot ending in _data only supplies the rows for the test of the same
// name.
class TestDashboard : public QObject {
    Q_OBJECT

private:
    // Declared before the dashboard, so it is also destroyed after it if cleanup() has not already
    // done so.
    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<Dashboard> m_dashboard;

    QString catalogFile(qint64 user, qint64 company, qint64 branch) const
    {
        return QDir(m_platform->supportFolder())
            .filePath(QStringLiteral("pemu_retail/catalog/u%1_c%2_b%3.json").arg(user).arg(company).arg(branch));
    }

    // Shows the dashboard because isVisible() on a card is true only when its parents are shown as
    // well. The reference stays valid until the next open() or until m_dashboard is reset.
    Dashboard& open(const DashboardInputs& inputs)
    {
        m_dashboard = std::make_unique<Dashboard>(inputs);
        m_dashboard->resize(1200, 900);
        m_dashboard->show();
        return *m_dashboard;
    }

private Q_SLOTS:
    void init() { m_platform = std::make_unique<pemu::test::FakePlatform>(); }

    // The dashboard goes first, as it works with files in the folder the platform provides.
    void cleanup()
    {
        m_dashboard.reset();
        m_platform.reset();
    }

    // Follows one load from its placeholders to its final figures, with files of a neighbouring
    // scope lying beside the right ones to catch a mix-up.
    void countsComeFromTheActiveScopesFiles()
    {
        writeCatalog(m_platform->supportFolder(), 12, 3, 7, kProducts, kPending, "2026-01-02T03:04:05Z");
        writeDrafts(12, 3, 7, 3);
        // Another branch and another user of the same company: never counted here.
        writeCatalog(m_platform->supportFolder(), 12, 3, 8, R"([{"id":9,"stock_quantity":1}])", "[]", nullptr);
        writeDrafts(13, 3, 7, 4);

        // Held, so the dashboard is seen while its load runs.
        QSemaphore release;
        // The semaphore starts at zero, so the job blocks in acquire() until the test calls
        // release().
        std::function<int()> hold = [&release] {
            release.acquire();
            return 0;
        };
        // Jobs on one path run one after another. Queued before the dashboard opens, this one
        // keeps the dashboard's own read of the same file waiting, so the loading state cannot
        // pass before it is checked.
        QCoro::Task<int> holding = pemu::DeviceFiles::run<int>(catalogFile(12, 3, 7), hold);
        Dashboard& dashboard = open(scope(12, 3, 7));
        QVERIFY(dashboard.isLoading());
        // While a load runs the cards show an ellipsis, not a zero that could be taken for a real
        // count.
        QCOMPARE(values(dashboard), (QStringList{QStringLiteral("…"), QStringLiteral("…"), QStringLiteral("…")}));
        // No sync time is known before the file has been read, so the notice starts out as for a
        // catalog that was never synced.
        QCOMPARE(dashboard.notice()->text(), QStringLiteral("The catalog has not been synced to this device yet."));
        QVERIFY(!dashboard.stockCard()->isVisible());
        release.release();
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard.isLoading(), kLoadLimit);
        // A task can only be moved, not copied. Awaiting it also makes sure that the job is done
        // with the semaphore before the semaphore goes out of scope.
        QCOMPARE(pemu::test::awaitTask(std::move(holding)), 0);

        const pemu::DashboardFigures& f = dashboard.figures();
        // Branch 8's product would have made this 6.
        QCOMPARE(f.savedCount, 5);
        QCOMPARE(f.outOfStockCount, 2);
        QCOMPARE(f.lowStockCount, 2);
        QCOMPARE(f.healthyCount(), 1);
        // Two pending operations plus three drafts. The four drafts of user 13 would have raised
        // it to 9.
        QCOMPARE(f.pendingCount, 2 + 3);
        QCOMPARE(values(dashboard), (QStringList{QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("2")}));
        QCOMPARE(dashboard.notice()->text(), QStringLiteral("Figures below come from the copy saved on this device."));
        QVERIFY(dashboard.stockCard()->isVisible());
        QCOMPARE(dashboard.stockCard()->legendTexts(),
                 (QStringList{QStringLiteral("Healthy stock: 1"), QStringLiteral("Low stock: 2"), QStringLiteral("Out of stock: 2")}));
        // Only checked for being there, since the text is in local time and this test sets no
        // zone.
        QVERIFY(!dashboard.stockCard()->syncTimeText().isEmpty());
    }

    // A missing file counts as an empty catalog: the load ends normally, the cards go from
    // placeholders to zeroes and the notice is the same before and after.
    void noCatalogFileMeansNoProducts()
    {
        Dashboard& dashboard = open(scope(1, 1, 1));
        QCOMPARE(dashboard.notice()->text(), QStringLiteral("The catalog has not been synced to this device yet."));
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard.isLoading(), kLoadLimit);
        QCOMPARE(values(dashboard), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
        QVERIFY(!dashboard.stockCard()->isVisible());
        QCOMPARE(dashboard.notice()->text(), QStringLiteral("The catalog has not been synced to this device yet."));
    }

    // The catalog has a sync time, so online the notice would speak of the saved copy. Being
    // offline takes precedence for the notice but leaves the counting alone.
    void offlineSessionSaysSoAndStillCounts()
    {
        writeCatalog(m_platform->supportFolder(), 12, 3, 7, kProducts, "[]", "2026-01-02T03:04:05Z");
        DashboardInputs inputs = scope(12, 3, 7);
        inputs.offline = true;
        Dashboard& dashboard = open(inputs);
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard.isLoading(), kLoadLimit);
        QCOMPARE(dashboard.notice()->text(),
                 QStringLiteral("You are offline • full operational data has not been downloaded to this device yet"));
        QCOMPARE(dashboard.figures().savedCount, 5);
    }

    void unreadableSyncTimeShowsAsStored()
    {
        writeCatalog(m_platform->supportFolder(), 12, 3, 7, kProducts, "[]", "yesterday");
        Dashboard& dashboard = open(scope(12, 3, 7));
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard.isLoading(), kLoadLimit);
        QCOMPARE(dashboard.stockCard()->syncTimeText(), QStringLiteral("yesterday"));
    }

    // Two loads overlap and end in the reverse order of their start. Branch 7 has five products
    // and branch 8 has one, so a savedCount of 5 at the end would mean that the late result had
    // replaced the current one.
    void aNewScopeLoadsAgainAndDropsTheOlderLoad()
    {
        writeCatalog(m_platform->supportFolder(), 12, 3, 7, kProducts, kPending, "2026-01-02T03:04:05Z");
        writeCatalog(m_platform->supportFolder(), 12, 3, 8, R"([{"id":9,"stock_quantity":1}])", "[]", nullptr);
        // Hold the first scope's catalog file so its load ends only after the second one.
        QSemaphore release;
        std::function<int()> hold = [&release] {
            release.acquire();
            return 0;
        };
        // Only branch 7's file is held, so the read for branch 8 can finish ahead of it.
        QCoro::Task<int> holding = pemu::DeviceFiles::run<int>(catalogFile(12, 3, 7), hold);

        Dashboard& dashboard = open(scope(12, 3, 7));
        // The first load is still held at this point, so the spy cannot have missed its signal.
        QSignalSpy loads(&dashboard, &Dashboard::loadFinished);
        dashboard.setInputs(scope(12, 3, 8));
        QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 1, kLoadLimit);
        QVERIFY(!dashboard.isLoading());
        // Branch 8's single product, with 1 in stock and no alert level, counts as saved and as
        // low.
        QCOMPARE(dashboard.figures().savedCount, 1);

        release.release();
        // The outdated load still emits loadFinished. That is what lets the test know it has ended
        // before checking that the figures did not move.
        QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 2, kLoadLimit);
        QCOMPARE(dashboard.figures().savedCount, 1);
        QCOMPARE(dashboard.figures().lowStockCount, 1);
        QCOMPARE(dashboard.figures().pendingCount, 0);
        QCOMPARE(dashboard.notice()->text(), QStringLiteral("The catalog has not been synced to this device yet."));
        QCOMPARE(pemu::test::awaitTask(std::move(holding)), 0);
    }

    // Language, offline state and compact layout change while user, company and branch stay the
    // same. The texts and the layout have to follow without reading the files again.
    void otherChangesDoNotReload()
    {
        Dashboard& dashboard = open(scope(12, 3, 7));
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard.isLoading(), kLoadLimit);
        QSignalSpy loads(&dashboard, &Dashboard::loadFinished);
        DashboardInputs inputs = scope(12, 3, 7, PemuLanguage::arabic);
        inputs.offline = true;
        inputs.compact = true;
        dashboard.setInputs(inputs);
        // The absence of a signal cannot be waited for, so the event loop gets 30 ms in which an
        // unwanted load could show itself.
        QTest::qWait(30);
        QCOMPARE(loads.size(), 0);
        QVERIFY(!dashboard.isLoading());
        QCOMPARE(dashboard.notice()->text(), PemuStrings(PemuLanguage::arabic).offlineSessionNotice());
        // Compact layout hides the brand tile.
        QVERIFY(!dashboard.welcomeCard()->brandTile()->isVisible());
    }

    // An error must end the loading state and emit loadFinished, yet leave the last good figures
    // in place instead of showing zeroes.
    void aFailedLoadKeepsTheFigures()
    {
        writeCatalog(m_platform->supportFolder(), 12, 3, 7, kProducts, kPending, "2026-01-02T03:04:05Z");
        Dashboard& dashboard = open(scope(12, 3, 7));
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard.isLoading(), kLoadLimit);
        // A copy, not a reference, or the comparison at the end would compare the figures with
        // themselves.
        const pemu::DashboardFigures before = dashboard.figures();

        // The store folder cannot be made below a plain file.
        const QString blocker = QDir(m_platform->supportFolder()).filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        pemu::PlatformServices::setApplicationSupportFolderForTesting(blocker);
        QSignalSpy loads(&dashboard, &Dashboard::loadFinished);
        // Branch 9 is a new scope, which forces a load now that the support folder points at a
        // plain file.
        dashboard.setInputs(scope(12, 3, 9));
        QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 1, kLoadLimit);
        QVERIFY(!dashboard.isLoading());
        QCOMPARE(dashboard.figures(), before);
    }

    void closingDuringALoadTouchesNothing()
    {
        writeCatalog(m_platform->supportFolder(), 12, 3, 7, kProducts, kPending, "2026-01-02T03:04:05Z");
        const QString file = catalogFile(12, 3, 7);
        QFile before(file);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // Kept to prove at the end that the abandoned load did not rewrite the catalog.
        const QByteArray bytes = before.readAll();
        before.close();

        // The load waits behind a held read until the dashboard is gone.
        QSemaphore release;
        std::function<int()> hold = [&release] {
            release.acquire();
            return 0;
        };
        QCoro::Task<int> holding = pemu::DeviceFiles::run<int>(file, hold);
        Dashboard& dashboard = open(scope(12, 3, 7));
        QVERIFY(dashboard.isLoading());
        int finishedLoads = 0;
        // The listener is an object of its own, so the connection does not depend on a part of the
        // dashboard being alive.
        QObject listener;
        connect(&dashboard, &Dashboard::loadFinished, &listener, [&finishedLoads] { ++finishedLoads; });
        // Destroys the dashboard while its read is still queued. The reference above dangles from
        // here on and must not be used again.
        m_dashboard.reset();
        release.release();
        QCOMPARE(pemu::test::awaitTask(std::move(holding)), 0);

        // Everything queued on the file after the dashboard's read has run, so its read has ended;
        // what the load does next arrives as posted events, handed out here.
        std::function<int()> after = [] { return 1; };
        QCOMPARE(pemu::test::awaitTask(pemu::DeviceFiles::run<int>(file, after)), 1);
        // Several rounds, because handling one event may post another.
        for (int round = 0; round < 20; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        // A load that went on would have touched the freed dashboard (the sanitizer stops there)
        // or been heard; the file is as it was, with nothing beside it.
        QCOMPARE(finishedLoads, 0);
        QFile now(file);
        QVERIFY(now.open(QIODevice::ReadOnly));
        QCOMPARE(now.readAll(), bytes);
        QVERIFY(!QFile::exists(file + QStringLiteral(".tmp")));
        QVERIFY(!QFile::exists(file + QStringLiteral(".bak")));
    }

    // An empty branch name is replaced by a default text, while an empty company name simply stays
    // empty.
    void welcomeCardFallsBackToMainBranch()
    {
        DashboardInputs inputs = scope(1, 1, 1);
        inputs.branchName.clear();
        inputs.companyName.clear();
        Dashboard& dashboard = open(inputs);
        QCOMPARE(dashboard.welcomeCard()->branchText(), QStringLiteral("Main branch"));
        QVERIFY(dashboard.welcomeCard()->companyText().isEmpty());
        QCOMPARE(dashboard.welcomeCard()->title(), QStringLiteral("A clearer way to run your business"));
    }

    // A click only reports the wish through onModeChanged. The selector keeps its mode until it is
    // told otherwise, so the callback firing once and the mode staying put are both checked.
    void modeSelectorReportsTheChoice()
    {
        DashboardInputs inputs = scope(1, 1, 1);
        QList<WorkspaceMode> chosen;
        inputs.onModeChanged = [&chosen](WorkspaceMode mode) { chosen.append(mode); };
        Dashboard& dashboard = open(inputs);
        QCOMPARE(dashboard.modeSelector()->segment(WorkspaceMode::pharmacy)->label(), QStringLiteral("Pharmacy"));
        QCOMPARE(dashboard.modeSelector()->segment(WorkspaceMode::retail)->label(), QStringLiteral("Retail & Units"));
        dashboard.modeSelector()->segment(WorkspaceMode::retail)->click();
        QCOMPARE(chosen, QList<WorkspaceMode>{WorkspaceMode::retail});
        QCOMPARE(dashboard.modeSelector()->mode(), WorkspaceMode::pharmacy);  // the workspace decides
    }

    // Clicks the cards in list order, so the recorded sections prove both which section each card
    // opens and how the cards are arranged.
    void moduleCardsOpenSectionsInOrder()
    {
        DashboardInputs inputs = scope(1, 1, 1);
        QList<WorkspaceSection> opened;
        inputs.onOpenSection = [&opened](WorkspaceSection section) { opened.append(section); };
        Dashboard& dashboard = open(inputs);
        for (auto* card : dashboard.moduleCards())
            card->click();
        QCOMPARE(opened, (QList<WorkspaceSection>{WorkspaceSection::sales, WorkspaceSection::purchases, WorkspaceSection::products,
                                                   WorkspaceSection::inventory, WorkspaceSection::reports,
                                                   WorkspaceSection::settings}));
        QCOMPARE(dashboard.moduleCards().at(2)->text(), QStringLiteral("Products"));
    }

    // The widths are those of the content column, not of the window. They sit around the switching
    // points: 981 fits three metric cards and 980 only two, and 1021 is wide enough for three
    // module cards.
    void cardGridsChooseColumnsByTheirWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("metricColumns");
        QTest::addColumn<int>("moduleColumns");
        QTest::newRow("1000") << 1000 << 3 << 2;
        QTest::newRow("981") << 981 << 3 << 2;
        QTest::newRow("980") << 980 << 2 << 2;
        QTest::newRow("650") << 650 << 2 << 1;
        QTest::newRow("600") << 600 << 1 << 1;
        QTest::newRow("1021") << 1021 << 3 << 3;
    }

    void cardGridsChooseColumnsByTheirWidth()
    {
        QFETCH(int, width);
        QFETCH(int, metricColumns);
        QFETCH(int, moduleColumns);
        Dashboard& dashboard = open(scope(1, 1, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard.isLoading(), kLoadLimit);
        // Size the dashboard so that its content column is exactly `width` wide.
        QWidget* column = dashboard.metricCards().first()->parentWidget();
        // Adds the missing width to the dashboard's own. If the dashboard is 1200 wide, its column
        // 1140 and 650 is wanted, it becomes 1200 + 650 - 1140 = 710. What lies around the column
        // may itself change with the size, hence up to four attempts.
        for (int attempt = 0; attempt < 4 && column->width() != width; ++attempt) {
            dashboard.resize(dashboard.width() + width - column->width(), 900);
            QCoreApplication::processEvents();
        }
        QCOMPARE(column->width(), width);
        QCOMPARE(dashboard.metricColumns(), metricColumns);
        QCOMPARE(dashboard.moduleColumns(), moduleColumns);
        const int cardWidth = dashboard.metricCards().first()->width();
        // Twelve pixels lie between neighbouring cards: at 1000 with three columns, (1000 - 24) /
        // 3 gives 325. One pixel of tolerance covers the rounding.
        QVERIFY(qAbs(cardWidth - (width - 12 * (metricColumns - 1)) / metricColumns) <= 1);
    }

    // Tests the layout alone, without a dashboard. In a right-to-left host the first card belongs
    // at the right edge, so its x is 700 - 344 = 356, and the third card starts the second row at
    // y = 100 + 12.
    void cardGridPlacesCardsFromTheStartEdge()
    {
        QWidget host;
        host.setLayoutDirection(Qt::RightToLeft);
        auto* grid = new CardGridLayout([](double width) { return pemu::metricColumns(width); }, &host);
        QList<QWidget*> cards;
        for (int i = 0; i < 3; ++i) {
            auto* card = new QWidget(&host);
            // A fixed height makes the row positions exact, and the expanding width lets a card
            // fill its column.
            card->setFixedHeight(100);
            card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            cards.append(card);
            grid->addWidget(card);
        }
        grid->setGeometry(QRect(0, 0, 700, grid->heightForWidth(700)));
        QCOMPARE(grid->columnCount(), 2);
        QCOMPARE(cards.at(0)->geometry(), QRect(356, 0, 344, 100));  // (700 − 12) / 2 = 344
        QCOMPARE(cards.at(1)->geometry(), QRect(0, 0, 344, 100));
        QCOMPARE(cards.at(2)->geometry(), QRect(356, 112, 344, 100));
        // Two rows of 100 with 12 between them. At 1000 the three cards fit into one row.
        QCOMPARE(grid->heightForWidth(700), 212);
        QCOMPARE(grid->heightForWidth(1000), 100);
    }
};

// Widgets need a full QApplication, which this macro creates. The moc output is included because a
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
