// The queue's promise across a real crash: a second process sends the queued sale and is killed
// (SIGKILL) at a point of the pass; a restart on the same files ends with exactly one sale on the
// server, the queue empty and the device stock lowered once.
#include "SalesTestScene.h"
#include "support/SaleFixtures.h"

#include "core/platform/PlatformServices.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

using pemu::RetailSalesController;
using pemu::test::SalesScene;
using pemu::test::queuedSale;
using pemu::test::salePayload;
using pemu::test::settled;

namespace {

const Json kOpenRegister = Json::parse(R"({"id":41,"branch_id":1,"status":"open","opening_cash":0.0})");
const char* const kApiVariable = "PEMU_KILLED_PASS_API";
const char* const kTokenVariable = "PEMU_KILLED_PASS_TOKEN";
const char* const kFolderVariable = "PEMU_KILLED_PASS_FOLDER";
const char* const kPointVariable = "PEMU_KILLED_PASS_POINT";

double stockOf(const pemu::ProductList& products, const Json& id)
{
    for (const Json& product : products) {
        if (product["id"] == id)
            return product["stock_quantity"].get<double>();
    }
    return -1;
}

[[noreturn]] void killed()
{
    std::raise(SIGKILL);
    std::abort();
}

}  // namespace

// Runs only as the child of TestSaleQueueKill (it is not a test of its own): shows the sales
// screen on the parent's files and server and dies where the parent asked.
class SaleQueueKilledPass : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sendUntilKilled()
    {
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!environment.contains(QString::fromLatin1(kApiVariable)))
            QSKIP("started without the test that kills it");
        pemu::test::FakePlatform platform;
        pemu::PlatformServices::setApplicationSupportFolderForTesting(environment.value(QString::fromLatin1(kFolderVariable)));
        pemu::RetailApiOptions api;
        api.apiBase = environment.value(QString::fromLatin1(kApiVariable));
        api.retrySecond = std::chrono::milliseconds(1);
        RetailApi::setDefaultOptionsForTesting(api);

        RetailSalesInputs inputs;
        inputs.language = PemuLanguage::english;
        inputs.accessToken = environment.value(QString::fromLatin1(kTokenVariable));
        inputs.userId = 1;
        inputs.companyId = 1;
        inputs.branchId = 1;
        inputs.canSell = true;
        RetailSalesController controller(inputs, pemu::RetailSalesTimings{std::chrono::hours(1)});

        const QString point = environment.value(QString::fromLatin1(kPointVariable));
        static bool answered = false;
        controller.queuePass().setAbandonAfterAnswerForTesting([point] {
            if (point == QLatin1String("answer"))
                killed();
            answered = true;
            return false;
        });
        // The save that follows the answer is the sales file's first replacement after it.
        const pemu::ReplaceStep dyingStep =
            point == QLatin1String("save") ? pemu::ReplaceStep::MoveTempToMain : pemu::ReplaceStep::SyncFolder;
        pemu::DeviceFiles::setFaultForTesting([dyingStep](pemu::ReplaceStep step, const QString& path) {
            if (answered && step == dyingStep && path.contains(QLatin1String("pemu_retail/sales/")))
                killed();
            return false;
        });
        controller.show();
        QTest::qWait(60000);
        QFAIL("the pass ended without reaching the point where this process dies");
    }
};

PEMU_REGISTER_TEST_CLASS(SaleQueueKilledPass, QTEST_MAIN_SETUP())

class TestSaleQueueKill : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SalesScene> m_scene;

    std::size_t serverSales(const std::string& uuid)
    {
        return m_scene->salesRoutes().withSales([&](pemu::devserver::SalesData& sales) {
            return std::size_t(std::count_if(sales.sales(1).begin(), sales.sales(1).end(),
                                             [&](const Json& row) { return row.value("client_sale_uuid", Json()) == uuid; }));
        });
    }

private Q_SLOTS:
    void init()
    {
        m_scene = std::make_unique<SalesScene>();
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
    }
    void cleanup() { m_scene.reset(); }

    void aSaleSurvivesTheProcessBeingKilled_data()
    {
        QTest::addColumn<QString>("point");
        QTest::newRow("after the server's answer") << QStringLiteral("answer");
        QTest::newRow("half-way through saving the sales file") << QStringLiteral("save");
        QTest::newRow("after the save, before the stock is lowered") << QStringLiteral("saved");
    }

    void aSaleSurvivesTheProcessBeingKilled()
    {
        QFETCH(QString, point);
        const Json product = pemu::test::sellableProduct(*m_scene->server, 10);
        QVERIFY(!product.is_null());
        const double stockBefore = product["stock_quantity"].get<double>();
        m_scene->putSalesFile(SalesScene::document(
            kOpenRegister, Json::array({queuedSale(salePayload("uuid-killed", product, 3, 1, 1000))})));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kApiVariable), m_scene->server->apiBase());
        environment.insert(QString::fromLatin1(kTokenVariable), m_scene->token);
        environment.insert(QString::fromLatin1(kFolderVariable), m_scene->platform.supportFolder());
        environment.insert(QString::fromLatin1(kPointVariable), point);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("SaleQueueKilledPass")});
        QVERIFY(child.waitForStarted(60000));
        // The child runs its own event loop; this one keeps serving its requests meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 120000);
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(serverSales("uuid-killed"), std::size_t(1));
        if (point == QLatin1String("save")) {
            // Killed with the old file moved aside and the new one not yet in its place.
            QVERIFY(!QFile::exists(m_scene->salesFile()));
            QVERIFY(QFile::exists(m_scene->salesFile() + QStringLiteral(".bak")));
        }

        // The restart: the files as the killed process left them, the same server.
        auto controller = m_scene->controller(m_scene->inputs());
        controller->show();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*controller) && !controller->queuePass().isRunning()
                                     && controller->state().queue.empty(),
                                 60000);
        QCOMPARE(serverSales("uuid-killed"), std::size_t(1));
        const double serverStock =
            pemu::test::serverProduct(*m_scene->server, product["id"])["stock_quantity"].get<double>();
        QCOMPARE(serverStock, stockBefore - 3);
        QCOMPARE(stockOf(controller->state().products(), product["id"]), stockBefore - 3);
        const CatalogSnapshot snapshot = pemu::test::awaitTask(RetailCatalogStore().readSnapshot(1, 1, 1));
        QCOMPARE(stockOf(snapshot.data(), product["id"]), stockBefore - 3);
        const Json file = m_scene->salesFileJson();
        QVERIFY(file["queue"].empty());
        QCOMPARE(file["sales"][0]["client_sale_uuid"], Json("uuid-killed"));
    }
};

QTEST_MAIN(TestSaleQueueKill)
#include "tst_salequeuekill.moc"
