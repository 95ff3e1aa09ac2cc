// A damaged sales file never costs a queued sale silently: the point of sale on a real file
// damaged on disk, against the stand-in server, counting what reaches the server and what the
// cashier is told.
#include "SalesTestScene.h"
#include "support/SaleFixtures.h"

#include <QDir>
#include <QRandomGenerator>

using pemu::RetailSalesController;
using pemu::test::SalesScene;
using pemu::test::queuedSale;
using pemu::test::salePayload;
using pemu::test::settled;

namespace {

const Json kOpenRegister = Json::parse(R"({"id":41,"branch_id":1,"status":"open","opening_cash":0.0})");
const QString kNotice = QStringLiteral(
    "The sales data on this device was damaged. It was set aside, and the sales that could still be read were kept.");

const QString kForeignNotice = QStringLiteral(
    "Sales data of another user or branch was found on this device. It was set aside unchanged and is not used here.");

enum class Damage {
    cutInTheRecentSales,
    randomBytes,
    emptied,
    hugeSparse,
    folder,
    mainDamagedBakWhole,
    cutAfterTheFirstQueuedBesideABakOfThree,  // what is left holds one queued sale, the .bak three
};

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What lies beside the file under a moved-aside name.
QStringList movedAside(const QString& file, const QString& kind = QStringLiteral("damaged"))
{
    const QFileInfo info(file);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral("*.") + kind + QStringLiteral("-*")},
                                                QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
}

}  // namespace

Q_DECLARE_METATYPE(Damage)

class TestSalesFileDamage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SalesScene> m_scene;
    Json m_product;

    // The file as checkout leaves it: an open register, two queued sales, five recent sales.
    Json document() const
    {
        Json queue = Json::array({queuedSale(salePayload("uuid-first", m_product, 1, 1, 1000)),
                                  queuedSale(salePayload("uuid-second", m_product, 2, 1, 1000))});
        Json doc = SalesScene::document(kOpenRegister, std::move(queue));
        for (int i = 1; i <= 5; ++i)
            doc["sales"].push_back(Json{{"id", i}, {"invoice_no", "S-" + std::to_string(i)}, {"total", 1000.0}});
        return doc;
    }

    void damage(Damage kind)
    {
        const QString file = m_scene->salesFile();
        const QByteArray whole = QByteArray::fromStdString(document().dump());
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        switch (kind) {
        case Damage::cutInTheRecentSales:
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(whole.left(whole.indexOf("\"S-3\"") + 3));
            break;
        case Damage::randomBytes: {
            QVERIFY(out.open(QIODevice::WriteOnly));
            QByteArray noise(4096, Qt::Uninitialized);
            QRandomGenerator generator(26);
            for (char& byte : noise)
                byte = char(generator.bounded(256));
            noise[0] = '\x93';  // never the start of a JSON text
            out.write(noise);
            break;
        }
        case Damage::emptied:
            QVERIFY(out.open(QIODevice::WriteOnly));
            break;
        case Damage::hugeSparse:
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(whole);
            QVERIFY(out.resize(qint64(1) << 30));  // no real sales file is near this
            break;
        case Damage::folder:
            QVERIFY(QDir().mkpath(file));
            break;
        case Damage::mainDamagedBakWhole: {
            QFile bak(file + QStringLiteral(".bak"));
            QVERIFY(bak.open(QIODevice::WriteOnly));
            bak.write(whole);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(whole.left(40));
            break;
        }
        case Damage::cutAfterTheFirstQueuedBesideABakOfThree: {
            Json three = document();
            three["queue"].push_back(queuedSale(salePayload("uuid-third", m_product, 3, 1, 1000)));
            QFile bak(file + QStringLiteral(".bak"));
            QVERIFY(bak.open(QIODevice::WriteOnly));
            bak.write(QByteArray::fromStdString(three.dump()));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(whole.left(whole.indexOf("\"uuid-second\"")));
            break;
        }
        }
    }

private Q_SLOTS:
    void init()
    {
        m_scene = std::make_unique<SalesScene>();
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        m_product = pemu::test::sellableProduct(*m_scene->server, 10);
        QVERIFY(!m_product.is_null());
    }
    void cleanup() { m_scene.reset(); }

    void aDamagedFileIsMovedAsideSaidAndWhatReadsIsSent_data()
    {
        QTest::addColumn<Damage>("kind");
        QTest::addColumn<int>("sent");  // queued sales that still reach the server
        QTest::newRow("cut off in the recent sales") << Damage::cutInTheRecentSales << 2;
        QTest::newRow("random bytes") << Damage::randomBytes << 0;
        QTest::newRow("emptied") << Damage::emptied << 0;
        QTest::newRow("1 GB sparse") << Damage::hugeSparse << 0;
        QTest::newRow("a folder in its place") << Damage::folder << 0;
        QTest::newRow("damaged, with a whole .bak") << Damage::mainDamagedBakWhole << 2;
        // What is left of the file never wins over a whole .bak, though it is the newer copy.
        QTest::newRow("cut after its first queued sale, a whole .bak of three")
            << Damage::cutAfterTheFirstQueuedBesideABakOfThree << 3;
    }

    void aDamagedFileIsMovedAsideSaidAndWhatReadsIsSent()
    {
        QFETCH(Damage, kind);
        QFETCH(int, sent);
        damage(kind);
        const QString file = m_scene->salesFile();
        const qint64 damagedSize = QFileInfo(file).size();  // read now: the file is replaced below

        auto controller = m_scene->controller(m_scene->inputs());
        controller->show();
        QVERIFY(QTest::qWaitFor(
            [&] { return settled(*controller) && m_scene->count("GET", "/sales/options") >= 1
                         && !controller->queuePass().isRunning(); },
            60000));

        // Told, in the interface language, without a path.
        QVERIFY2(m_scene->fileNotices.contains(kNotice), qPrintable(m_scene->fileNotices.join(" | ")));
        QCOMPARE(int(m_scene->server->requests("POST", "/sales").size()), sent);

        // The refresh's write kept the damaged copy beside the file, as it was.
        const QStringList aside = movedAside(file);
        QCOMPARE(aside.size(), 1);
        const QFileInfo kept(QFileInfo(file).absoluteDir().filePath(aside.front()));
        QCOMPARE(kept.isDir(), kind == Damage::folder);
        if (!kept.isDir())
            QCOMPARE(kept.size(), kind == Damage::mainDamagedBakWhole ? qint64(40) : damagedSize);
        QVERIFY(QFileInfo(file).isFile());
        if (sent > 0)
            QVERIFY(m_scene->salesFileJson()["queue"].empty());
    }

    // Offline, the file is not written until the cashier changes something: until then the
    // damaged copy stays where it is; the first change keeps it aside, then writes.
    void theFirstWriteKeepsTheDamagedCopyAside_data()
    {
        QTest::addColumn<Damage>("kind");
        QTest::addColumn<int>("queued");  // queued sales shown and kept
        QTest::newRow("cut off in the recent sales") << Damage::cutInTheRecentSales << 2;
        QTest::newRow("cut after its first queued sale, a whole .bak of three")
            << Damage::cutAfterTheFirstQueuedBesideABakOfThree << 3;
    }

    void theFirstWriteKeepsTheDamagedCopyAside()
    {
        QFETCH(Damage, kind);
        QFETCH(int, queued);
        damage(kind);
        const QString file = m_scene->salesFile();
        const QByteArray damaged = bytesOf(file);
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = true;
        auto controller = m_scene->controller(inputs);
        controller->show();
        QTRY_VERIFY_WITH_TIMEOUT(!controller->state().loading, 20000);
        QVERIFY(m_scene->fileNotices.contains(kNotice));
        QCOMPARE(controller->state().queue.size(), std::size_t(queued));
        QCOMPARE(bytesOf(file), damaged);
        QVERIFY(movedAside(file).isEmpty());

        pemu::test::awaitTask(controller->persist());
        QCOMPARE(bytesOf(QFileInfo(file).absoluteDir().filePath(movedAside(file).value(0))), damaged);
        QCOMPARE(m_scene->salesFileJson()["queue"].size(), std::size_t(queued));
    }

    // The same damaged file found at every start (put back by hand, or by a tool that restores
    // it) is kept once beside the file, not once per start.
    void theSameDamagedFileFoundAtEveryStartIsKeptOnce()
    {
        const QString file = m_scene->salesFile();
        QByteArray damaged;
        for (int start = 0; start < 3; ++start) {
            QFile::remove(file);
            damage(Damage::cutInTheRecentSales);
            damaged = bytesOf(file);
            RetailSalesInputs inputs = m_scene->inputs();
            inputs.offline = true;
            auto controller = m_scene->controller(inputs);
            controller->show();
            QTRY_VERIFY_WITH_TIMEOUT(!controller->state().loading, 20000);
            pemu::test::awaitTask(controller->persist());
            const QStringList aside = movedAside(file);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(bytesOf(QFileInfo(file).absoluteDir().filePath(aside.front())), damaged);
        }
    }

    // A whole file that names another user or branch is not this cashier's: its sales are
    // neither sent nor buried by the next write. It is kept aside as it was, and said.
    void aFileOfAnotherUserOrBranchIsKeptAsideAndSaid_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("another user") << QStringLiteral("user_id");
        QTest::newRow("another branch") << QStringLiteral("branch_id");
    }

    void aFileOfAnotherUserOrBranchIsKeptAsideAndSaid()
    {
        QFETCH(QString, key);
        Json foreign = document();
        foreign[key.toStdString()] = 9;
        const QByteArray bytes = QByteArray::fromStdString(foreign.dump());
        const QString file = m_scene->salesFile();
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();

        auto controller = m_scene->controller(m_scene->inputs());
        controller->show();
        QVERIFY(QTest::qWaitFor(
            [&] { return settled(*controller) && m_scene->count("GET", "/sales/options") >= 1
                         && !controller->queuePass().isRunning(); },
            60000));

        QVERIFY2(m_scene->fileNotices.contains(kForeignNotice), qPrintable(m_scene->fileNotices.join(" | ")));
        QVERIFY(controller->state().queue.empty());
        QCOMPARE(int(m_scene->server->requests("POST", "/sales").size()), 0);

        // The refresh's write kept the two queued sales, byte for byte, beside the file.
        const QStringList aside = movedAside(file, QStringLiteral("foreign"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(bytesOf(QFileInfo(file).absoluteDir().filePath(aside.front())), bytes);
        QVERIFY(movedAside(file).isEmpty());
        const Json written = m_scene->salesFileJson();
        QCOMPARE(written["user_id"], Json(1));
        QCOMPARE(written["branch_id"], Json(1));
    }
};

QTEST_MAIN(TestSalesFileDamage)
#include "tst_salesfiledamage.moc"
