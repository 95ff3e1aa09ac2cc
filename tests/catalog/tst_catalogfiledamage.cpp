// A catalog file that cannot be used as it is never costs a product change made on the device:
// the products screen on a real file spoiled on disk (or another branch's file put in its
// place), against the stand-in server, counting what reaches the server and what the user is
// told.
#include "CatalogTestSupport.h"

#include "core/api/RetailApi.h"
#include "core/platform/PlatformServices.h"
#include "core/util/DeviceFiles.h"
#include "core/widgets/BidiText.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/ProductCatalogController.h"
#include "features/catalog/ProductChanges.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

using pemu::test::at;
using pemu::test::awaitTask;
using pemu::test::readFile;
using pemu::test::writeFile;
using namespace std::chrono_literals;

namespace {

const QString kDamaged = QStringLiteral(
    "The catalog saved on this device was damaged. It was set aside, and the product changes that could still be read were kept.");
// Said instead when changes were lost: the products they changed, by name.
const QString kLost = QStringLiteral(
    "The catalog saved on this device was damaged. It was set aside, and the changes to these products could not be read and were lost: %1");
// Said after the names when the damage took the ends of both lists: others may have gone unseen.
const QString kMore = QStringLiteral(" Other changes made on this device that were not sent yet may have been lost too.");
// Said when more products lost their changes than are named: how many, and the first few.
const QString kLostCounted = QStringLiteral(
    "The catalog saved on this device was damaged. It was set aside, and the changes to %2 products could not be read and were lost, among them: %1");
const QString kMayBeLost = QStringLiteral(
    "The catalog saved on this device was damaged. It was set aside, and product changes made on this device that were not sent yet may have been lost.");
const QString kForeign = QStringLiteral(
    "A catalog of another user or branch was found on this device. It was set aside unchanged, and this branch's catalog will be downloaded again.");

enum class Spoil {
    byteChangedInTheProducts,  // one byte in the middle of the product list
    cutInTheSecondChange,      // the file ends part-way through its second waiting change
    cutInTheSecondDeviceCopy,  // ... inside its device copy: uuid, action, product and state whole
    cutInTheExpectedTime,      // ... inside the time the server checks
    cutInTheState,             // ... inside its state
    cutInANewProductsValues,   // ... the second change makes a product: cut inside its values
    cutInANewProductsDeviceCopy,  // ... inside its device copy: its request and state whole
    cutInTheProductsAfterTheChangedOnes,  // the product list cut after the changed products' device copies
    cutInTheFirstProduct,      // the product list cut before any change can be seen
    cutAfterTheChanges,        // the file ends in the lookups written after the changes
    anotherBranchsFile,        // whole, but written for branch 3
    damagedBesideAWholeBak,    // the main file spoiled, its .bak whole with other changes
};

// The place of a product made on the device among a test's changes.
constexpr std::size_t kNewProduct = std::numeric_limits<std::size_t>::max();
const char* const kNewProductName = "Offline Cough Syrup";

// Copies lying beside the file under a moved-aside name.
QStringList movedAside(const QString& file, const char* kind)
{
    const QFileInfo info(file);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral("*.") + kind + QStringLiteral("-*")},
                                                QDir::Files);
}

// One byte in the middle of the product list: the colon after a key, so the text is no JSON.
void spoilAKey(QByteArray& bytes)
{
    bytes[bytes.indexOf("\":", bytes.size() / 3) + 1] = '#';
}

}  // namespace

Q_DECLARE_METATYPE(Spoil)

class CatalogFileDamageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    pemu::test::SettableClock m_clock{at("2026-03-01T12:00:00Z")};
    RetailCatalogStore m_store;
    QString m_token;

    ProductCatalogController::Inputs inputs() const
    {
        ProductCatalogController::Inputs in;
        in.language = PemuLanguage::english;
        in.accessToken = m_token;
        in.userId = 1;
        in.companyId = 1;
        in.branchId = 1;
        in.canView = true;
        in.canManage = true;
        return in;
    }

    QString file(qint64 branch = 1) const
    {
        return pemu::test::catalogFile(pemu::PlatformServices::applicationSupportFolder(), 1, 1, branch);
    }

    // A products screen; upload passes run only when the test starts them.
    std::unique_ptr<ProductCatalogController> screen()
    {
        ProductCatalogController::Timings timings;
        timings.firstUpload = 1h;
        auto controller = std::make_unique<ProductCatalogController>(inputs(), timings, m_clock);
        return controller;
    }

    static bool settled(const ProductCatalogController& controller)
    {
        return !controller.loading() && !controller.syncing();
    }

    // The branch's catalog as a download leaves it, with the deactivation of each given product
    // (by its place in the list) waiting to be sent: the bytes of the file.
    QByteArray catalogWithChanges(qint64 branch, const std::vector<std::pair<std::size_t, std::string>>& changes)
    {
        ProductCatalogController::Inputs in = inputs();
        in.branchId = branch;
        {
            auto downloading = std::make_unique<ProductCatalogController>(in, ProductCatalogController::Timings{}, m_clock);
            downloading->show();
            if (!QTest::qWaitFor([&] { return settled(*downloading) && !downloading->products().empty(); }, 60000))
                qFatal("the catalog was not downloaded");
            downloading->close();
        }
        const CatalogSnapshot saved = awaitTask(m_store.readSnapshot(1, 1, branch));
        for (const auto& [place, uuid] : changes) {
            if (place == kNewProduct) {
                const Json values{{"name", kNewProductName}, {"code", "OFF-1"}, {"barcode", "6260009990001"},
                                  {"base_unit_name", "bottle"}, {"cost_price", "1000"}, {"sale_price", "2500"},
                                  {"category_id", nullptr}, {"supplier_id", nullptr}, {"extra_units", Json::array()}};
                awaitTask(m_store.enqueue(1, 1, branch,
                                          pemu::productChangeOperation(std::nullopt, values, saved.categories(),
                                                                       saved.suppliers(), 1772366400000000, uuid)));
            } else {
                awaitTask(m_store.enqueue(1, 1, branch, *pemu::deactivationOperation(saved.data()[place], uuid)));
            }
        }
        return readFile(file(branch));
    }

    // The name of the product at `place` in the branch's catalog as downloaded.
    QString nameAt(std::size_t place)
    {
        const CatalogSnapshot saved = awaitTask(m_store.readSnapshot(1, 1, 1));
        return QString::fromStdString(saved.data()[place]["name"].get<std::string>());
    }

    // How many times each change reached the server.
    std::map<std::string, int> sent() const
    {
        std::map<std::string, int> count;
        for (const auto& request : m_server->requests("POST", "/catalog/products/sync")) {
            const Json body = Json::parse(request.body);
            for (const Json& operation : body["operations"])
                ++count[operation["operation_uuid"].get<std::string>()];
        }
        return count;
    }

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        pemu::CatalogFileCache::clear();
        pemu::devserver::DevServerOptions options;
        options.products = 20;
        m_server = std::make_unique<pemu::test::DevServerFixture>(options);
        pemu::test::catalogRoutes(m_server->server());
        pemu::RetailApiOptions apiOptions;
        apiOptions.apiBase = m_server->apiBase();
        apiOptions.retrySecond = 1ms;
        RetailApi::setDefaultOptionsForTesting(apiOptions);
        m_token = m_server->tokenFor(1);
    }

    void cleanup()
    {
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        m_server.reset();
        m_platform.reset();
    }

    void theChangesThatStillReadAreSentOnceAndTheFileIsKeptAside_data()
    {
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QList<qsizetype>>("lost");   // places of the products whose change is named lost
        QTest::addColumn<QString>("asideAs");         // the moved-aside copy's kind
        QTest::addColumn<QStringList>("sentOnce");    // changes that reach the server, once each
        using Places = QList<qsizetype>;
        QTest::newRow("a byte changed in the product list")
            << Spoil::byteChangedInTheProducts << kDamaged << Places{} << "damaged" << QStringList{"op-a", "op-b"};
        QTest::newRow("cut off in the second change")
            << Spoil::cutInTheSecondChange << kLost << Places{3} << "damaged" << QStringList{"op-a"};
        // All its request needs came through: the deactivation is still the one that was made.
        QTest::newRow("cut off in the second change's device copy")
            << Spoil::cutInTheSecondDeviceCopy << kDamaged << Places{} << "damaged" << QStringList{"op-a", "op-b"};
        QTest::newRow("cut off in the second change's expected time")
            << Spoil::cutInTheExpectedTime << kLost << Places{3} << "damaged" << QStringList{"op-a"};
        QTest::newRow("cut off in the second change's state")
            << Spoil::cutInTheState << kLost << Places{3} << "damaged" << QStringList{"op-a"};
        // A product made on the device: its name is read from its device copy in the product list.
        QTest::newRow("cut off in a new product's values")
            << Spoil::cutInANewProductsValues << kLost << Places{qsizetype(kNewProduct)} << "damaged"
            << QStringList{"op-a"};
        QTest::newRow("cut off in a new product's device copy")
            << Spoil::cutInANewProductsDeviceCopy << kDamaged << Places{} << "damaged" << QStringList{"op-a", "op-new"};
        // The changes followed the products: those whose device copy came after the cut left no trace.
        QTest::newRow("cut off in the product list after the changed products")
            << Spoil::cutInTheProductsAfterTheChangedOnes << kLost + kMore << Places{2, 3} << "damaged" << QStringList{};
        QTest::newRow("cut off in the first product")
            << Spoil::cutInTheFirstProduct << kMayBeLost << Places{} << "damaged" << QStringList{};
        QTest::newRow("cut off after the changes")
            << Spoil::cutAfterTheChanges << kDamaged << Places{} << "damaged" << QStringList{"op-a", "op-b"};
        QTest::newRow("branch 3's file at branch 1's place")
            << Spoil::anotherBranchsFile << kForeign << Places{} << "foreign" << QStringList{};
        // What is left of a damaged file never wins over a whole .bak; the change that only the
        // damaged file held is said lost.
        QTest::newRow("damaged, beside a whole .bak")
            << Spoil::damagedBesideAWholeBak << kLost << Places{2} << "damaged" << QStringList{"op-bak"};
    }

    void theChangesThatStillReadAreSentOnceAndTheFileIsKeptAside()
    {
        QFETCH(Spoil, spoil);
        QFETCH(QString, notice);
        QFETCH(QList<qsizetype>, lost);
        QFETCH(QString, asideAs);
        QFETCH(QStringList, sentOnce);

        QByteArray bytes;
        const auto cutAfter = [&bytes](const char* text, const char* within, int more) {
            bytes.truncate(bytes.indexOf(text, bytes.indexOf(within)) + qsizetype(std::strlen(text)) + more);
        };
        switch (spoil) {
        case Spoil::byteChangedInTheProducts:
            bytes = catalogWithChanges(1, {{2, "op-a"}, {3, "op-b"}});
            spoilAKey(bytes);
            break;
        case Spoil::cutInTheSecondChange: {
            bytes = catalogWithChanges(1, {{2, "op-a"}, {3, "op-b"}});
            bytes.truncate(bytes.indexOf("\"op-b\"") + 40);
            break;
        }
        case Spoil::cutInTheSecondDeviceCopy: {
            bytes = catalogWithChanges(1, {{2, "op-a"}, {3, "op-b"}});
            bytes.truncate(bytes.indexOf("\"local_product\"", bytes.indexOf("\"op-b\"")) + 60);
            break;
        }
        case Spoil::cutInTheExpectedTime:
            bytes = catalogWithChanges(1, {{2, "op-a"}, {3, "op-b"}});
            cutAfter("\"expected_updated_at\":\"", "\"op-b\"", 10);
            break;
        case Spoil::cutInTheState:
            bytes = catalogWithChanges(1, {{2, "op-a"}, {3, "op-b"}});
            cutAfter("\"state\":\"", "\"op-b\"", 3);
            break;
        case Spoil::cutInANewProductsValues:
            bytes = catalogWithChanges(1, {{2, "op-a"}, {kNewProduct, "op-new"}});
            cutAfter("\"sale_price\":", "\"op-new\"", 2);
            break;
        case Spoil::cutInANewProductsDeviceCopy:
            bytes = catalogWithChanges(1, {{2, "op-a"}, {kNewProduct, "op-new"}});
            cutAfter("\"local_product\":", "\"op-new\"", 30);
            break;
        case Spoil::cutInTheProductsAfterTheChangedOnes:
            bytes = catalogWithChanges(1, {{2, "op-a"}, {3, "op-b"}});
            // Inside the eleventh product: every device copy of a change stands before it.
            cutAfter(("\"name\":\"" + nameAt(10)).toUtf8().constData(), "\"data\":[", -2);
            break;
        case Spoil::cutInTheFirstProduct:
            bytes = catalogWithChanges(1, {{2, "op-a"}, {3, "op-b"}});
            cutAfter("\"name\":", "\"data\":[", 3);
            break;
        case Spoil::cutAfterTheChanges:
            bytes = catalogWithChanges(1, {{2, "op-a"}, {3, "op-b"}});
            cutAfter("\"categories\":[", "\"pending_operations\":", 5);
            break;
        case Spoil::anotherBranchsFile: {
            // Branch 3's catalog, its stock set to 777, with a change of its own.
            Json foreign = Json::parse(catalogWithChanges(3, {{2, "op-a"}}).toStdString());
            for (Json& product : foreign["data"])
                product["stock_quantity"] = 777.0;
            bytes = QByteArray::fromStdString(foreign.dump());
            QFile::remove(file(3));
            break;
        }
        case Spoil::damagedBesideAWholeBak: {
            const QByteArray whole = catalogWithChanges(1, {{4, "op-bak"}});
            // The main file's own change would still read from what is left of it.
            awaitTask(m_store.acknowledge(1, 1, 1, "op-bak", false, std::nullopt));
            awaitTask(m_store.enqueue(1, 1, 1, *pemu::deactivationOperation(awaitTask(m_store.read(1, 1, 1))[2], "op-a")));
            bytes = readFile(file());
            spoilAKey(bytes);
            writeFile(file() + QStringLiteral(".bak"), whole);
            break;
        }
        }
        if (notice.startsWith(kLost.left(kLost.indexOf(QLatin1Char('%'))))) {
            QStringList names;
            for (const qsizetype place : lost)
                names << (std::size_t(place) == kNewProduct ? QString::fromUtf8(kNewProductName) : nameAt(std::size_t(place)));
            notice = notice.arg(pemu::bidi::joinIsolated(names, QStringLiteral(", ")));
        }
        writeFile(file(), bytes);
        pemu::CatalogFileCache::clear();
        const std::size_t requestsBefore = m_server->requests("POST", "/catalog/products/sync").size();
        QCOMPARE(requestsBefore, std::size_t(0));

        auto controller = screen();
        QSignalSpy notices(controller.get(), &ProductCatalogController::fileNotice);
        controller->show();
        QVERIFY(QTest::qWaitFor([&] { return settled(*controller); }, 60000));
        awaitTask(controller->syncPendingOperations());
        awaitTask(controller->syncPendingOperations());  // nothing is left to send twice

        // Told once, in the interface language.
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices[0][0].toString(), notice);

        std::map<std::string, int> expected;
        for (const QString& uuid : sentOnce)
            expected[uuid.toStdString()] = 1;
        QCOMPARE(sent(), expected);

        // The spoiled copy lies beside the file, byte for byte; the file is whole and this branch's.
        const QStringList aside = movedAside(file(), asideAs.toLatin1().constData());
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(QFileInfo(file()).absoluteDir().filePath(aside.front())), bytes);
        const Json stored = pemu::test::readJsonFile(file());
        QVERIFY(stored.is_object());
        QCOMPARE(stored["branch_id"], Json(1));
        QCOMPARE(stored["pending_operations"], Json::array());
        QVERIFY(!QFile::exists(file() + QStringLiteral(".bak")));
        // A product made on the device and sent is the server's product now.
        const bool created = sentOnce.contains(QStringLiteral("op-new"));
        QCOMPARE(controller->products().size(), std::size_t(created ? 21 : 20));
        const auto named = std::count_if(controller->products().begin(), controller->products().end(),
                                         [](const Json& product) { return product.value("name", "") == kNewProductName; });
        QCOMPARE(named, created ? 1 : 0);
        for (const Json& product : controller->products())
            QVERIFY2(product.value("stock_quantity", 0.0) != 777.0, product.dump().c_str());
    }

    // A file cut part-way through, with its changes waiting: changes to existing products (their
    // device copies stand in the product list, each at its product's place) and products made
    // on the device (theirs at the end of the list). What is lost is named, products made on the
    // device first, five at most; past five the notice counts them; and when the cut took the
    // product list and every change after it, it says that others may be lost unseen.
    void aCutFileNamesAndCountsWhatItLost_data()
    {
        QTest::addColumn<int>("changed");     // existing products changed, from the first on
        QTest::addColumn<int>("made");        // products made on the device
        QTest::addColumn<double>("cutAt");    // where in the product list the file ends; past 1: in the changes
        QTest::addColumn<QStringList>("named");  // the names, in the notice's order (p<n>: product n; new<n>)
        QTest::addColumn<int>("counted");     // the count said; 0 when the names are all
        QTest::addColumn<bool>("more");
        QTest::newRow("nine changes, cut 30% into the products")
            << 6 << 3 << 0.3 << QStringList{"p0", "p1", "p2", "p3", "p4"} << 6 << true;
        QTest::newRow("nine changes, cut at the start of the changes")
            << 6 << 3 << 1.0 << QStringList{"new0", "new1", "new2", "p0", "p1"} << 9 << false;
        QTest::newRow("exactly five lost: all named, nothing hidden")
            << 3 << 2 << 1.0 << QStringList{"new0", "new1", "p0", "p1", "p2"} << 0 << false;
        QTest::newRow("six lost: five named and counted")
            << 4 << 2 << 1.0 << QStringList{"new0", "new1", "p0", "p1", "p2"} << 6 << false;
    }

    void aCutFileNamesAndCountsWhatItLost()
    {
        QFETCH(int, changed);
        QFETCH(int, made);
        QFETCH(double, cutAt);
        QFETCH(QStringList, named);
        QFETCH(int, counted);
        QFETCH(bool, more);
        // Enough products that the changed ones all stand in the first fifth of the list.
        m_server.reset();
        pemu::devserver::DevServerOptions options;
        options.products = 60;
        m_server = std::make_unique<pemu::test::DevServerFixture>(options);
        pemu::test::catalogRoutes(m_server->server());
        pemu::RetailApiOptions apiOptions;
        apiOptions.apiBase = m_server->apiBase();
        apiOptions.retrySecond = 1ms;
        RetailApi::setDefaultOptionsForTesting(apiOptions);
        m_token = m_server->tokenFor(1);

        std::vector<std::pair<std::size_t, std::string>> deactivations;
        for (int i = 0; i < changed; ++i)
            deactivations.emplace_back(std::size_t(i), "op-" + std::to_string(i));
        QByteArray bytes = catalogWithChanges(1, deactivations);
        const CatalogSnapshot saved = awaitTask(m_store.readSnapshot(1, 1, 1));
        for (int i = 0; i < made; ++i) {
            const Json values{{"name", "Made here " + std::to_string(i)}, {"code", "NEW-" + std::to_string(i)},
                              {"barcode", ""}, {"base_unit_name", "box"}, {"cost_price", "1"}, {"sale_price", "2"},
                              {"category_id", nullptr}, {"supplier_id", nullptr}, {"extra_units", Json::array()}};
            awaitTask(m_store.enqueue(1, 1, 1,
                                      pemu::productChangeOperation(std::nullopt, values, saved.categories(), saved.suppliers(),
                                                                   1772366400000000 + i, "op-new-" + std::to_string(i))));
        }
        bytes = readFile(file());
        const qsizetype products = bytes.indexOf("\"data\":[") + 8;
        const qsizetype changes = bytes.indexOf("\"pending_operations\":");
        QVERIFY(products > 8 && changes > products);  // the changes follow the products
        bytes.truncate(cutAt > 1 - 1e-9 ? changes + 24 : products + qsizetype(double(changes - products) * cutAt));
        QStringList names;
        for (const QString& key : named) {
            names << (key.startsWith(QStringLiteral("new")) ? QStringLiteral("Made here ") + key.mid(3)
                                                            : nameAt(std::size_t(key.mid(1).toInt())));
        }
        writeFile(file(), bytes);
        pemu::CatalogFileCache::clear();

        auto controller = screen();
        QSignalSpy notices(controller.get(), &ProductCatalogController::fileNotice);
        controller->show();
        QVERIFY(QTest::qWaitFor([&] { return settled(*controller); }, 60000));
        awaitTask(controller->syncPendingOperations());

        QCOMPARE(notices.count(), 1);
        const QString isolatedNames = pemu::bidi::joinIsolated(names, QStringLiteral(", "));
        const QString expected = (counted > 0 ? kLostCounted.arg(isolatedNames).arg(counted) : kLost.arg(isolatedNames))
                                 + (more ? kMore : QString());
        QCOMPARE(notices[0][0].toString(), expected);
        QVERIFY(!notices[0][0].toString().contains(QStringLiteral("…")));
        QCOMPARE(sent(), (std::map<std::string, int>{}));
    }

    // A large catalog whose end was overwritten with zeros (a write the disk never finished) is
    // read over and over, as every start reads it: what can be read is kept each time, the
    // changes before the zeros among it, and nothing of the read outlives it.
    void aLargeFileEndingInZerosReadsTheSameEveryTime()
    {
        // Enough that the product list is read on several threads.
        constexpr int kProducts = 8000;
        Json products = Json::array();
        for (int i = 1; i <= kProducts; ++i) {
            Json product = pemu::test::product(i, "Product " + std::to_string(i));
            product["barcode"] = std::to_string(6260000000000 + i);
            product["units"] = Json::array({Json{{"id", i}, {"name", "box"}, {"factor", 1}, {"sale_price", 1000.0}}});
            products.push_back(std::move(product));
        }
        awaitTask(m_store.saveSync(1, 1, 1, true, products, Json("2026-03-01T12:00:00Z"),
                                   Json::array({Json{{"id", 1}, {"name", "Tablets"}}}), Json::array()));
        // The last change's product stands where the zeros are.
        for (int place : {10, 4000, kProducts - 2})
            awaitTask(m_store.enqueue(1, 1, 1, *pemu::deactivationOperation(products[std::size_t(place)], "op-" + std::to_string(place))));
        QByteArray bytes = readFile(file());
        const qsizetype zeros = 3000;
        QVERIFY(bytes.indexOf("\"suppliers\"") > bytes.size() - zeros);
        bytes.replace(bytes.size() - zeros, zeros, QByteArray(zeros, '\0'));

        std::optional<std::size_t> kept;
        for (int start = 0; start < 5; ++start) {
            writeFile(file(), bytes);
            pemu::CatalogFileCache::clear();
            const CatalogSnapshot read = awaitTask(m_store.readSnapshot(1, 1, 1));
            QCOMPARE(read.findings().main, CatalogCopyState::damaged);
            QVERIFY(read.data().size() > std::size_t(kProducts - 50));
            QVERIFY(read.data().size() < std::size_t(kProducts));
            if (!kept)
                kept = read.data().size();
            QCOMPARE(read.data().size(), *kept);
            // The changes' list lay in the zeros; the changes before them are named lost.
            QVERIFY(read.pendingOperations().empty());
            QCOMPARE(read.findings().lostChanges.size(), std::size_t(2));
            QVERIFY(read.findings().changesMayBeLost);
        }
    }

    // Offline nothing is written: the spoiled file stays where it is, its changes show and wait,
    // and the notice is given once, whichever screen reads the file first.
    void offlineTheDamagedFileWaitsAndIsToldOnce_data()
    {
        QTest::addColumn<Spoil>("spoil");
        QTest::newRow("a byte changed in the product list") << Spoil::byteChangedInTheProducts;
        QTest::newRow("cut off in the change's device copy") << Spoil::cutInTheSecondDeviceCopy;
    }

    void offlineTheDamagedFileWaitsAndIsToldOnce()
    {
        QFETCH(Spoil, spoil);
        QByteArray bytes = catalogWithChanges(1, {{2, "op-a"}});
        if (spoil == Spoil::byteChangedInTheProducts)
            spoilAKey(bytes);
        else
            bytes.truncate(bytes.indexOf("\"local_product\"", bytes.indexOf("\"op-a\"")) + 60);
        writeFile(file(), bytes);
        pemu::CatalogFileCache::clear();

        ProductCatalogController::Inputs in = inputs();
        in.offline = true;
        ProductCatalogController first(in, {}, m_clock);
        ProductCatalogController second(in, {}, m_clock);
        QSignalSpy firstNotices(&first, &ProductCatalogController::fileNotice);
        QSignalSpy secondNotices(&second, &ProductCatalogController::fileNotice);
        first.show();
        QTRY_VERIFY_WITH_TIMEOUT(!first.loading(), 30000);
        second.show();
        QTRY_VERIFY_WITH_TIMEOUT(!second.loading(), 30000);

        QCOMPARE(firstNotices.count() + secondNotices.count(), 1);
        QCOMPARE(readFile(file()), bytes);
        QVERIFY(movedAside(file(), "damaged").isEmpty());
        const Json waiting = awaitTask(m_store.pendingOperations(1, 1, 1));
        QCOMPARE(waiting.size(), std::size_t(1));
        const Json deactivated = waiting[0]["local_product"];
        bool shown = false;
        for (const Json& product : first.products())
            shown = shown || (product["id"] == deactivated["id"] && product["is_active"] == Json(false));
        QVERIFY(shown);
    }
};

QTEST_MAIN(CatalogFileDamageTest)
#include "tst_catalogfiledamage.moc"
