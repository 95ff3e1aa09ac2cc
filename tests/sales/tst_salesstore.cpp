/*
 * Checks how the sales store keeps one JSON document per user, company and branch on the device,
 * and what it gives back when that file is missing, damaged, foreign or half replaced. The tests
 * go through the store's asynchronous read and write, look at the files directly, and place broken
 * content there themselves. A fault hook in DeviceFiles makes a chosen step of the file
 * replacement fail, which shows that a whole document, old or new, can still be read afterwards.
 * Each test gets its own temporary support folder and a clock that stands still, so paths and save
 * times are known exactly.
 */
#include "core/platform/PlatformServices.h"
#include "core/util/DeviceFiles.h"
#include "features/sales/RetailSalesStore.h"

#include "support/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>
#include <vector>

using pemu::DeviceFiles;
using pemu::ReplaceStep;
using pemu::RetailSalesStore;
using pemu::SalesDocumentParts;

namespace {

// Returns the same time until a test assigns another, so the saved_at text can be compared as a
// whole.
class FixedClock final : public pemu::Clock {
public:
    pemu::UtcTime time = pemu::UtcTime::fromMicroseconds(1767322800123000);  // 2026-01-02T03:00:00.123Z
    pemu::UtcTime now() const override { return time; }
};

Json parse(const char* text)
{
    return Json::parse(text);
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes past the store, replacing what was there, to set up content the store itself would not
// write.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A point of sale in mid-work: options, an open register, a cart, one queued sale, a recent sale.
SalesDocumentParts sampleParts(const char* uuid = "5d1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b")
{
    SalesDocumentParts parts;
    // The "extra" key stands for content the store has no part for; it has to come back unchanged
    // with the options.
    parts.options = parse(R"({"base_currency":"IQD","base_decimals":0,"register_session":{"id":4},"extra":[1]})");
    parts.session = parse(R"({"id":4,"opening_cash":150.5})");
    parts.cart = parse(R"([{"product_id":12,"product_name":"باراسيتامول","quantity":2,"price":1500.0}])");
    Json queued = Json::object();
    // The uuid is the one thing that differs between two sample documents, so comparing the queue
    // tells which of them was read.
    queued["uuid"] = uuid;
    queued["state"] = "queued";
    queued["payload"] = parse(R"({"branch_id":9,"items":[{"product_id":12,"quantity":1}]})");
    parts.queue = Json::array({queued});
    parts.sales = parse(R"([{"id":41,"invoice_no":"S-41","total":"2500"}])");
    return parts;
}

}  // namespace

class TestSalesStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_support;
    FixedClock m_clock;

    QString folder() const { return m_support->filePath(QStringLiteral("pemu_retail/sales")); }
    // The name the store is expected to use: user 7, company 2 and branch 3 give u7_c2_b3.json.
    QString fileOf(qint64 user, qint64 company, qint64 branch) const
    {
        return QDir(folder()).filePath(QStringLiteral("u%1_c%2_b%3.json").arg(user).arg(company).arg(branch));
    }
    // Makes a new store for the call, as write() does, so what is read has come through the file
    // and not from the memory of an earlier store.
    Json read(qint64 user, qint64 company, qint64 branch)
    {
        return pemu::test::awaitTask(RetailSalesStore(m_clock).read(user, company, branch));
    }
    void write(qint64 user, qint64 company, qint64 branch, const SalesDocumentParts& parts)
    {
        pemu::test::awaitTask(RetailSalesStore(m_clock).write(user, company, branch, parts));
    }
    // Builds what read() should return for these parts: the default result with the five parts and
    // the save time filled in. The schema version and the ids stay in the file and are not part of
    // the result.
    static Json resultOf(const SalesDocumentParts& parts, const char* savedAt)
    {
        Json result = RetailSalesStore::defaultResult();
        result["options"] = parts.options;
        result["session"] = parts.session;
        result["cart"] = parts.cart;
        result["queue"] = parts.queue;
        result["sales"] = parts.sales;
        result["saved_at"] = savedAt;
        return result;
    }

private Q_SLOTS:
    void init()
    {
        m_support = std::make_unique<QTemporaryDir>();
        QVERIFY(m_support->isValid());
        // Has to come before the first use of a store, which finds its folder through this
        // setting.
        pemu::PlatformServices::setApplicationSupportFolderForTesting(m_support->path());
        // Undoes a time set by an earlier test or data row.
        m_clock = FixedClock();
    }

    // The hook belongs to DeviceFiles and not to this object, so it would outlast a test that
    // stopped early and break the next one.
    void cleanup() { DeviceFiles::setFaultForTesting({}); }

    void noFileReadsTheDefaultAndMakesTheFolder()
    {
        // Checked first, so that the folder found at the end must have been made by the read.
        QVERIFY(!QDir(folder()).exists());
        const Json result = read(7, 2, 3);
        QCOMPARE(result, parse(R"({"options":{},"session":{},"cart":[],"queue":[],"sales":[]})"));
        // A missing saved_at, rather than an empty one, is how the result says that nothing has
        // been saved yet.
        QVERIFY(!result.contains("saved_at"));
        QVERIFY(QDir(folder()).exists());
    }

    void writtenPartsReadBackWithTheirSaveTime()
    {
        write(7, 2, 3, sampleParts());
        QCOMPARE(read(7, 2, 3), resultOf(sampleParts(), "2026-01-02T03:00:00.123Z"));
        // Only the new file is left: no ".tmp", no ".bak".
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("u7_c2_b3.json")});
    }

    void theFileIsOneCompactDocumentInKeyOrder()
    {
        write(7, 2, 3, sampleParts());
        const QByteArray bytes = fileBytes(fileOf(7, 2, 3));
        const Json document = Json::parse(bytes.constData());
        QStringList keys;
        for (const auto& item : document.items())
            keys << QString::fromStdString(item.key());
        QCOMPARE(keys, QStringList({"schema_version", "user_id", "company_id", "branch_id", "saved_at", "options",
                                    "session", "cart", "queue", "sales"}));
        QCOMPARE(document["schema_version"], Json(1));
        QCOMPARE(std::tuple(document["user_id"], document["company_id"], document["branch_id"]),
                 std::tuple(Json(7), Json(2), Json(3)));
        // Parsing and dumping again gives the same bytes, so the file has no indentation and no
        // newline at its end.
        QCOMPARE(bytes, QByteArray::fromStdString(document.dump()));
        QVERIFY(bytes.contains("\"product_name\":\"باراسيتامول\""));
        QVERIFY(bytes.contains("\"opening_cash\":150.5"));
    }

    void savedAtHasFractionalSecondsAndZ_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("savedAt");
        // The fraction has three digits, or six when there is something below the millisecond: 0
        // gives .000, 120000 gives .120 and 123456 gives .123456.
        const qint64 second = 1767322805000000;  // 2026-01-02T03:00:05Z
        QTest::newRow("whole second") << second << "2026-01-02T03:00:05.000Z";
        QTest::newRow("milliseconds") << second + 120000 << "2026-01-02T03:00:05.120Z";
        QTest::newRow("microseconds") << second + 123456 << "2026-01-02T03:00:05.123456Z";
    }

    void savedAtHasFractionalSecondsAndZ()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, savedAt);
        m_clock.time = pemu::UtcTime::fromMicroseconds(micros);
        write(7, 2, 3, SalesDocumentParts{});
        QCOMPARE(Json::parse(fileBytes(fileOf(7, 2, 3)).constData())["saved_at"], Json(savedAt.toStdString()));
    }

    void storedContentCountsOnlyForItsScope_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("result");
        const QByteArray empty = R"({"options":{},"session":{},"cart":[],"queue":[],"sales":[]})";
        // The ids of the scope that is read below. Rows built with it have no schema_version, and
        // their content is still used.
        const QByteArray ids = R"("user_id":7,"company_id":2,"branch_id":3)";

        // Damaged: said so (the next write moves it aside).
        const QByteArray damaged = R"({"options":{},"session":{},"cart":[],"queue":[],"sales":[],"damaged_copies":1})";
        QTest::newRow("not JSON") << QByteArray(R"({"schema_version":1,"user_id":7,)") << damaged;
        QTest::newRow("not an object") << QByteArray(R"([{"user_id":7,"company_id":2,"branch_id":3}])") << damaged;
        // Another scope's: not used, said so (the next write moves it aside).
        const QByteArray foreign = R"({"options":{},"session":{},"cart":[],"queue":[],"sales":[],"foreign_copies":1})";
        QTest::newRow("other user") << QByteArray(R"({"user_id":8,"company_id":2,"branch_id":3,"cart":[{"a":1}]})")
                                    << foreign;
        // The text "7" does not count as the number 7, so the file is treated as another scope's.
        QTest::newRow("id as a text") << QByteArray(R"({"user_id":"7","company_id":2,"branch_id":3,"cart":[{"a":1}]})")
                                      << foreign;
        QTest::newRow("id missing") << QByteArray(R"({"user_id":7,"company_id":2,"cart":[{"a":1}]})") << foreign;
        // Ids are compared by value: 7.0 and 3.0 match 7 and 3, and the cart is used.
        QTest::newRow("ids as reals")
            << QByteArray(R"({"user_id":7.0,"company_id":2,"branch_id":3.0,"cart":[{"a":1}]})")
            << QByteArray(R"({"options":{},"session":{},"cart":[{"a":1}],"queue":[],"sales":[]})");
        // Each part of the wrong type falls back to its own empty value. The file still counts as
        // readable, so there is no damaged_copies.
        QTest::newRow("lists of the wrong type")
            << QByteArray("{" + ids + R"(,"options":[1],"session":"open","cart":{"a":1},"queue":null,"sales":7})")
            << empty;
        // The 3 and the "x" are left out, while the maps around them stay in their order.
        QTest::newRow("non-maps dropped")
            << QByteArray("{" + ids + R"(,"queue":[3,{"uuid":"a"},{"uuid":"b"}],"sales":["x",{"id":1}]})")
            << QByteArray(R"({"options":{},"session":{},"cart":[],"queue":[{"uuid":"a"},{"uuid":"b"}],"sales":[{"id":1}]})");
        // One digit after the seconds is not a form the store writes itself; it comes back as it
        // stands instead of being formatted again.
        QTest::newRow("saved_at kept as text")
            << QByteArray("{" + ids + R"(,"saved_at":"2026-01-02T03:00:00.5Z","session":{"id":4}})")
            << QByteArray(R"({"options":{},"session":{"id":4},"cart":[],"queue":[],"sales":[],"saved_at":"2026-01-02T03:00:00.5Z"})");
    }

    void storedContentCountsOnlyForItsScope()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, result);
        // No store has run yet in this test, so the folder does not exist and has to be made here.
        QVERIFY(QDir().mkpath(folder()));
        putFile(fileOf(7, 2, 3), content);
        QCOMPARE(read(7, 2, 3), Json::parse(result.constData()));
    }

    void aDamagedFileFallsBackToItsBak()
    {
        write(7, 2, 3, sampleParts());
        // A finished write leaves no ".bak", so one is copied by hand before the main file is
        // spoilt.
        QVERIFY(QFile::copy(fileOf(7, 2, 3), fileOf(7, 2, 3) + ".bak"));
        putFile(fileOf(7, 2, 3), QByteArray("{\"schema_version\":1,\"user_id\":7,\"comp"));  // cut off mid-write
        QCOMPARE(read(7, 2, 3)["queue"], sampleParts().queue);
    }

    void theQueueSurvivesACrashBetweenTheTwoRenames()
    {
        write(7, 2, 3, sampleParts());
        // The process stops right after the old file was moved aside.
        DeviceFiles::setFaultForTesting([](ReplaceStep step, const QString&) -> bool {
            // Throwing is not the same as returning true: true reports a failed step, which the
            // store answers with its own cleaning up, while the exception cuts the write off
            // there, as a stopped process would.
            if (step == ReplaceStep::MoveTempToMain)
                throw std::runtime_error("power cut");
            return false;
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, write(7, 2, 3, SalesDocumentParts{}));
        DeviceFiles::setFaultForTesting({});
        // The state between the two renames: the old document is there under its ".bak" name only,
        // and the read below has to find it there.
        QVERIFY(!QFile::exists(fileOf(7, 2, 3)));
        QVERIFY(QFile::exists(fileOf(7, 2, 3) + ".bak"));
        QCOMPARE(read(7, 2, 3)["queue"], sampleParts().queue);

        // A write that fails again while only the ".bak" is left keeps that copy.
        DeviceFiles::setFaultForTesting([](ReplaceStep step, const QString&) { return step == ReplaceStep::MoveTempToMain; });
        // Here the step fails in the ordinary way and raises DeviceFileError. With no main file to
        // move aside, the existing ".bak" is the last copy and must not be removed or replaced.
        QVERIFY_THROWS_EXCEPTION(pemu::DeviceFileError, write(7, 2, 3, SalesDocumentParts{}));
        DeviceFiles::setFaultForTesting({});
        QCOMPARE(read(7, 2, 3)["queue"], sampleParts().queue);
    }

    void aFailedWriteLeavesOneWholeDocument_data()
    {
        QTest::addColumn<ReplaceStep>("step");
        QTest::addColumn<bool>("raised");
        QTest::addColumn<bool>("newDocument");
        QTest::newRow("disk full") << ReplaceStep::WriteTemp << true << false;
        QTest::newRow("flush") << ReplaceStep::SyncTemp << true << false;
        QTest::newRow("move aside") << ReplaceStep::MoveMainToBak << true << false;
        // The hardest row: the old file has already been moved aside when this step fails, so it
        // has to be put back under its own name.
        QTest::newRow("move into place") << ReplaceStep::MoveTempToMain << true << false;
        // Once the new file is in place the write is done.
        QTest::newRow("bak delete") << ReplaceStep::RemoveBak << false << true;
    }

    void aFailedWriteLeavesOneWholeDocument()
    {
        QFETCH(ReplaceStep, step);
        QFETCH(bool, raised);
        QFETCH(bool, newDocument);
        const SalesDocumentParts before = sampleParts("11111111-9a4d-4c7e-b1a2-3c4d5e6f7a8b");
        const SalesDocumentParts after = sampleParts("22222222-9a4d-4c7e-b1a2-3c4d5e6f7a8b");
        write(7, 2, 3, before);
        // Set after the first write, so that this one succeeds and leaves a document to lose.
        DeviceFiles::setFaultForTesting([step](ReplaceStep current, const QString&) { return current == step; });
        bool threw = false;
        try {
            write(7, 2, 3, after);
        } catch (const pemu::DeviceFileError&) {
            threw = true;
        }
        DeviceFiles::setFaultForTesting({});
        QCOMPARE(threw, raised);
        // The document must be under its main name; a copy left only as ".bak" is not enough here.
        QVERIFY(QFile::exists(fileOf(7, 2, 3)));
        QCOMPARE(read(7, 2, 3)["queue"], (newDocument ? after : before).queue);
    }

    void unawaitedWritesLandInCallOrder()
    {
        RetailSalesStore store(m_clock);
        // Holds the tasks so that the twelve writes are started before the first is awaited. The
        // store is declared earlier and so outlives them.
        std::vector<QCoro::Task<>> writes;
        // Write number n has n cart lines, so the size of the cart tells which write came last.
        for (int count = 1; count <= 12; ++count) {
            SalesDocumentParts parts;
            for (int i = 0; i < count; ++i)
                parts.cart.push_back(Json{{"product_id", i}, {"quantity", 1}});
            writes.push_back(store.write(7, 2, 3, parts));
        }
        // Asked for while the writes may still be running. It has to queue behind them: 12 lines
        // means it saw the last one, fewer would mean it overtook some.
        QCoro::Task<Json> readBehind = store.read(7, 2, 3);
        for (auto& task : writes)
            pemu::test::awaitTask(std::move(task));
        QCOMPARE(pemu::test::awaitTask(std::move(readBehind))["cart"].size(), std::size_t(12));
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("u7_c2_b3.json")});
    }

    void aFolderThatCannotBeMadeIsRaised()
    {
        // A plain file stands where a parent folder is needed, so no folder can be made below it.
        putFile(m_support->filePath(QStringLiteral("blocker")), "not a folder");
        pemu::PlatformServices::setApplicationSupportFolderForTesting(m_support->filePath(QStringLiteral("blocker/support")));
        // A read has to raise here as well. Returning the empty default would look the same as
        // having nothing saved.
        QVERIFY_THROWS_EXCEPTION(std::exception, read(7, 2, 3));
        QVERIFY_THROWS_EXCEPTION(std::exception, write(7, 2, 3, SalesDocumentParts{}));
    }
};

// The store needs an event loop for its tasks but no widgets, so the test runs without a display.
QTEST_GUILESS_MAIN(TestSalesStore)
#include "tst_salesstore.moc"
