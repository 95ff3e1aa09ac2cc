/*
 * Checks how the purchases of one user, company and branch are kept in a JSON file of their own,
 * and what is left of it when a write is interrupted. Each test gets a new temporary support
 * folder and a fixed clock, so paths and times are predictable. The read and write helpers create
 * a new store per call, which makes a read depend on the disk and not on what a store object
 * remembers. Failures are injected into single steps of the file replacement through a static
 * hook, which has to be cleared before the result is read and again after the test.
 */
#include "core/platform/PlatformServices.h"
#include "core/util/DeviceFiles.h"
#include "features/purchases/RetailPurchaseStore.h"

#include "support/AwaitTask.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>
#include <vector>

using pemu::DeviceFiles;
using pemu::ReplaceStep;

namespace {

// Time stands still unless a test sets it, so saved_at can be compared exactly.
class FixedClock final : public pemu::Clock {
public:
    pemu::UtcTime time = pemu::UtcTime::fromMicroseconds(1767322800123000);  // 2026-01-02T03:00:00.123Z
    pemu::UtcTime now() const override { return time; }
};

Json parse(const char* text)
{
    return Json::parse(text);
}

// A record with the contents most easily altered on the way to disk and back: Arabic text, a real
// number without a fraction, and a nested object.
Json draft(const char* id)
{
    Json record = Json::object();
    record["draft_id"] = id;
    record["created_at"] = "2026-01-02T03:04:05.000Z";
    record["supplier_name"] = "مذخر الشفاء";
    record["total"] = 1250.0;
    record["currency"] = "IQD";
    record["payload"] = parse(R"({"branch_id":9,"operation_uuid":"0f8e2c1a-3b4d-4e5f-8a6b-7c8d9e0f1a2b","items":[]})");
    return record;
}

// A file that cannot be opened and an empty one both give an empty array.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Truncates first, so a shorter text leaves no tail of the old one behind. The folder must exist
// already.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class TestRetailPurchaseStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_support;
    FixedClock m_clock;

    QString folder() const { return m_support->filePath(QStringLiteral("pemu_retail/purchases")); }
    // Repeats the store's naming, u7_c8_b9.json for scope 7/8/9, so that tests can plant and
    // inspect files. The two have to change together.
    QString fileOf(qint64 user, qint64 company, qint64 branch) const
    {
        return QDir(folder()).filePath(QStringLiteral("u%1_c%2_b%3.json").arg(user).arg(company).arg(branch));
    }

    // The temporary store lives until the end of the full expression. The task is awaited inside
    // it, so the store outlives the coroutine that uses it.
    Json read(qint64 user, qint64 company, qint64 branch)
    {
        return pemu::test::awaitTask(RetailPurchaseStore(m_clock).read(user, company, branch));
    }
    void write(qint64 user, qint64 company, qint64 branch, const Json& drafts, const Json& options = Json::object(),
               const Json& purchases = Json::array())
    {
        pemu::test::awaitTask(RetailPurchaseStore(m_clock).write(user, company, branch, drafts, options, purchases));
    }

private Q_SLOTS:
    // The support folder must be set before a store is used. The clock is renewed because a test
    // may have moved it.
    void init()
    {
        m_support = std::make_unique<QTemporaryDir>();
        QVERIFY(m_support->isValid());
        pemu::PlatformServices::setApplicationSupportFolderForTesting(m_support->path());
        m_clock = FixedClock();
    }

    // The hook is static: a test that stopped halfway would otherwise pass its fault on to the
    // next one.
    void cleanup() { DeviceFiles::setFaultForTesting({}); }

    // Reading is enough to create the folder, and a missing file counts as empty, not as damaged.
    void aScopeNeverWrittenReadsEmptyAndGetsItsFolder()
    {
        QVERIFY(!QDir(folder()).exists());
        QCOMPARE(read(7, 8, 9), parse(R"({"options":{},"drafts":[],"purchases":[]})"));
        QVERIFY(QDir(folder()).exists());
    }

    void writtenRecordsReadBackUnchanged()
    {
        Json refused = draft("2b1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b");
        refused["sync_error"] = "المورد غير موجود";
        const Json drafts = Json::array({draft("5d1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b"), refused});
        const Json options = parse(R"({"suppliers":[{"id":3,"name":"Al Shifa"}],"currencies":[],"base_currency":"IQD"})");
        // One total is a text and the other a number; each has to come back in its own form,
        // without being normalised.
        const Json purchases = parse(R"([{"id":41,"total":"100.50"},{"id":40,"total":12.0}])");

        write(7, 8, 9, drafts, options, purchases);

        Json expected = Json::object();
        expected["options"] = options;
        expected["drafts"] = drafts;
        expected["purchases"] = purchases;
        QCOMPARE(read(7, 8, 9), expected);
    }

    void writtenFileIsOneCompactDocumentInKeyOrder()
    {
        write(7, 8, 9, Json::array({draft("5d1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b")}), parse(R"({"base_currency":"IQD"})"));

        // Hidden files are listed too, so a leftover temporary or ".bak" file would show up here.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("u7_c8_b9.json")});
        const QByteArray bytes = fileBytes(fileOf(7, 8, 9));
        const Json document = Json::parse(bytes.constData());
        // Collects the keys in the order of the document, so a reordering fails even when the
        // values are right.
        QStringList keys;
        for (const auto& item : document.items())
            keys << QString::fromStdString(item.key());
        QCOMPARE(keys, QStringList({"schema_version", "user_id", "company_id", "branch_id", "saved_at", "options", "drafts",
                                    "purchases"}));
        QCOMPARE(document["schema_version"], Json(1));
        QCOMPARE(document["user_id"], Json(7));
        QCOMPARE(document["branch_id"], Json(9));
        // Compact, with Arabic text written as it is rather than escaped.
        QCOMPARE(bytes, QByteArray::fromStdString(document.dump()));
        QVERIFY(bytes.contains("\"supplier_name\":\"مذخر الشفاء\""));
        // Searched in the raw bytes, where 1250 and 1250.0 differ.
        QVERIFY(bytes.contains("\"total\":1250.0"));
    }

    void savedAtIsUtcWithMilliseconds_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("savedAt");
        // The fraction has three digits when the microseconds make whole milliseconds, and six
        // otherwise: 120000 gives .120, while 123456 gives .123456 and 1 gives .000001.
        const qint64 second = 1767322805000000;  // 2026-01-02T03:00:05Z
        QTest::newRow("whole second") << second << "2026-01-02T03:00:05.000Z";
        QTest::newRow("milliseconds") << second + 120000 << "2026-01-02T03:00:05.120Z";
        QTest::newRow("microseconds") << second + 123456 << "2026-01-02T03:00:05.123456Z";
        QTest::newRow("one microsecond") << second + 1 << "2026-01-02T03:00:05.000001Z";
    }

    void savedAtIsUtcWithMilliseconds()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, savedAt);
        m_clock.time = pemu::UtcTime::fromMicroseconds(micros);
        write(7, 8, 9, Json::array());
        QCOMPARE(Json::parse(fileBytes(fileOf(7, 8, 9)).constData())["saved_at"], Json(savedAt.toStdString()));
    }

    void storedContentIsTakenOnlyWhenItCounts_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("result");
        const QByteArray empty = R"({"options":{},"drafts":[],"purchases":[]})";
        // The ids of the scope being read, spliced into the rows where something other than the
        // ids is tested.
        const QByteArray ids = R"("user_id":7,"company_id":8,"branch_id":9)";

        // Damaged: said so (the next write moves it aside).
        const QByteArray damaged = R"({"options":{},"drafts":[],"purchases":[],"damaged_copies":1})";
        QTest::newRow("not JSON") << QByteArray(R"({"schema_version":1,"user_id":7,)") << damaged;
        QTest::newRow("empty file") << QByteArray() << damaged;
        QTest::newRow("list") << QByteArray(R"([{"user_id":7,"company_id":8,"branch_id":9}])") << damaged;
        QTest::newRow("text") << QByteArray(R"("drafts")") << damaged;
        // This document is a readable object, so it is not damaged. Without three numeric ids that
        // match, it does not belong to the scope and reads as empty, with no damaged_copies.
        QTest::newRow("ids as texts") << QByteArray(R"({"user_id":"7","company_id":8,"branch_id":9,"drafts":[{"a":1}]})")
                                      << empty;
        QTest::newRow("id missing") << QByteArray(R"({"user_id":7,"company_id":8,"drafts":[{"a":1}]})") << empty;
        QTest::newRow("id null") << QByteArray(R"({"user_id":7,"company_id":8,"branch_id":null,"drafts":[{"a":1}]})")
                                 << empty;
        // Ids are compared as numbers, so 7.0 matches 7, unlike the text "7" above.
        QTest::newRow("ids as reals") << QByteArray(R"({"user_id":7.0,"company_id":8,"branch_id":9.0,"drafts":[{"a":1}]})")
                                      << QByteArray(R"({"options":{},"drafts":[{"a":1}],"purchases":[]})");
        // The schema version does not decide whether a document is taken; with matching ids,
        // version 2 reads like version 1.
        QTest::newRow("other schema version")
            << QByteArray(R"({"schema_version":2,)" + ids + R"(,"options":{"x":1},"drafts":[{"a":1}],"purchases":[{"id":4}]})")
            << QByteArray(R"({"options":{"x":1},"drafts":[{"a":1}],"purchases":[{"id":4}]})");
        // Only objects survive in the two lists: of five drafts one is left, of two purchases one.
        // The bad entries do not make the whole file count as damaged.
        QTest::newRow("non-object drafts dropped")
            << QByteArray("{" + ids + R"(,"drafts":[{"draft_id":"a"},3,"x",null,[1]],"purchases":[5,{"id":1}]})")
            << QByteArray(R"({"options":{},"drafts":[{"draft_id":"a"}],"purchases":[{"id":1}]})");
        QTest::newRow("options a list") << QByteArray("{" + ids + R"(,"options":[{"x":1}],"drafts":[{"a":1}]})")
                                        << QByteArray(R"({"options":{},"drafts":[{"a":1}],"purchases":[]})");
        // A part of the wrong type falls back to its own empty value, an object for the options
        // and a list for the other two.
        QTest::newRow("lists of the wrong type")
            << QByteArray("{" + ids + R"(,"options":null,"drafts":{"a":1},"purchases":"rows"})") << empty;
        QTest::newRow("only ids") << QByteArray("{" + ids + "}") << empty;
    }

    void storedContentIsTakenOnlyWhenItCounts()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, result);
        // No write comes first here, so the folder has to be made by hand.
        QVERIFY(QDir().mkpath(folder()));
        putFile(fileOf(7, 8, 9), content);
        QCOMPARE(read(7, 8, 9), Json::parse(result.constData()));
    }

    void aFileOfAnotherScopeReadsEmpty_data()
    {
        QTest::addColumn<qint64>("user");
        QTest::addColumn<qint64>("company");
        QTest::addColumn<qint64>("branch");
        // Each row differs from the written scope 7/8/5 in exactly one id, so a check that left
        // out one of the three would be caught.
        QTest::newRow("other branch") << qint64(7) << qint64(8) << qint64(6);
        QTest::newRow("other company") << qint64(7) << qint64(3) << qint64(5);
        QTest::newRow("other user") << qint64(2) << qint64(8) << qint64(5);
    }

    void aFileOfAnotherScopeReadsEmpty()
    {
        QFETCH(qint64, user);
        QFETCH(qint64, company);
        QFETCH(qint64, branch);
        write(7, 8, 5, Json::array({draft("5d1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b")}));
        const Json empty = RetailPurchaseStore::emptyResult();
        QCOMPARE(read(user, company, branch), empty);

        // Even under the other scope's name, a document naming scope 7/8/5 does not count.
        QVERIFY(QFile::copy(fileOf(7, 8, 5), fileOf(user, company, branch)));
        QCOMPARE(read(user, company, branch), empty);
        // Reading under other scopes must leave the original as it was.
        QCOMPARE(read(7, 8, 5)["drafts"].size(), std::size_t(1));
    }

    void draftsSurviveACrashBetweenTheTwoRenames()
    {
        const Json kept = Json::array({draft("5d1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b"), draft("6e1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b")});
        write(7, 8, 9, kept);

        // The process stops right after the old file was moved aside.
        DeviceFiles::setFaultForTesting([](ReplaceStep step, const QString&) -> bool {
            // Throwing is not the same as returning true. A fault reported by true becomes a
            // DeviceFileError, and the store's old file is back in place afterwards; the exception
            // passes straight through, so the files stay as a stopped process would leave them.
            if (step == ReplaceStep::MoveTempToMain)
                throw std::runtime_error("power cut");
            return false;
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, write(7, 8, 9, Json::array()));
        DeviceFiles::setFaultForTesting({});
        QVERIFY(!QFile::exists(fileOf(7, 8, 9)));
        QVERIFY(QFile::exists(fileOf(7, 8, 9) + ".bak"));

        // With the main file gone, the read has to fall back to the ".bak".
        QCOMPARE(read(7, 8, 9)["drafts"], kept);

        // A write that fails again while only the ".bak" is left must not throw that copy away.
        DeviceFiles::setFaultForTesting([](ReplaceStep step, const QString&) { return step == ReplaceStep::MoveTempToMain; });
        QVERIFY_THROWS_EXCEPTION(pemu::DeviceFileError, write(7, 8, 9, Json::array()));
        DeviceFiles::setFaultForTesting({});
        QCOMPARE(read(7, 8, 9)["drafts"], kept);

        // The next good write replaces it and tidies up.
        const Json next = Json::array({draft("7f1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b")});
        write(7, 8, 9, next);
        QCOMPARE(read(7, 8, 9)["drafts"], next);
        // Neither the ".bak" nor a temporary file may remain after a good write.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("u7_c8_b9.json")});
    }

    // The ".bak" also serves when the main file exists but cannot be parsed, not only when it is
    // missing.
    void aDamagedFileFallsBackToItsBak()
    {
        const Json kept = Json::array({draft("5d1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b")});
        write(7, 8, 9, kept);
        QVERIFY(QFile::copy(fileOf(7, 8, 9), fileOf(7, 8, 9) + ".bak"));
        putFile(fileOf(7, 8, 9), QByteArray("{\"schema_version\":1,\"user_id\":7,\"comp"));  // cut off mid-write
        QCOMPARE(read(7, 8, 9)["drafts"], kept);
    }

    void aFailedWriteLeavesOneWholeDocument_data()
    {
        QTest::addColumn<ReplaceStep>("step");
        QTest::addColumn<bool>("raised");
        QTest::addColumn<bool>("newDocument");
        // The move into place is the turning point. A fault up to and including it raises an error
        // and keeps the old document; a later one is swallowed, because the new document can
        // already be read.
        QTest::newRow("disk full") << ReplaceStep::WriteTemp << true << false;
        QTest::newRow("flush") << ReplaceStep::SyncTemp << true << false;
        QTest::newRow("old bak delete") << ReplaceStep::RemoveOldBak << true << false;
        QTest::newRow("move aside") << ReplaceStep::MoveMainToBak << true << false;
        QTest::newRow("move into place") << ReplaceStep::MoveTempToMain << true << false;
        // Once the new file is in place the write is done.
        QTest::newRow("folder sync") << ReplaceStep::SyncFolder << false << true;
        QTest::newRow("bak delete") << ReplaceStep::RemoveBak << false << true;
    }

    void aFailedWriteLeavesOneWholeDocument()
    {
        QFETCH(ReplaceStep, step);
        QFETCH(bool, raised);
        QFETCH(bool, newDocument);
        const Json before = Json::array({draft("5d1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b")});
        const Json after = Json::array({draft("6e1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b"), draft("7f1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b")});
        write(7, 8, 9, Json::array());
        write(7, 8, 9, before);
        // A stale ".bak" from an earlier interrupted clean-up, so every step has work to do.
        putFile(fileOf(7, 8, 9) + ".bak", fileBytes(fileOf(7, 8, 9)).replace("5d1f", "0000"));

        DeviceFiles::setFaultForTesting([step](ReplaceStep current, const QString&) { return current == step; });
        bool threw = false;
        // Only the store's own file error is expected; another exception type would escape and
        // fail the test.
        try {
            write(7, 8, 9, after);
        } catch (const pemu::DeviceFileError&) {
            threw = true;
        }
        DeviceFiles::setFaultForTesting({});
        QCOMPARE(threw, raised);
        // Holds for the failed move into place as well, where the old file had already been set
        // aside and must have been brought back.
        QVERIFY(QFile::exists(fileOf(7, 8, 9)));
        // The stale copy has a draft id starting with 0000, so a read that wrongly fell back to it
        // would match neither document.
        QCOMPARE(read(7, 8, 9)["drafts"], newDocument ? after : before);
    }

    void writesLandInCallOrder()
    {
        // One store for all calls, since the order is kept among calls made on it. It is declared
        // before the tasks and so outlives them.
        RetailPurchaseStore store(m_clock);
        std::vector<QCoro::Task<>> writes;
        // Write number n holds n drafts, so the size of the result tells which write came last.
        for (int count = 1; count <= 12; ++count) {
            Json drafts = Json::array();
            for (int i = 0; i < count; ++i)
                drafts.push_back(draft("5d1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b"));
            writes.push_back(store.write(7, 8, 9, drafts, Json::object(), Json::array()));
        }
        // Asked for before a single write has been awaited, yet it must see all twelve, so reads
        // take their turn behind the writes.
        QCoro::Task<Json> readBehind = store.read(7, 8, 9);
        for (auto& task : writes)
            pemu::test::awaitTask(std::move(task));
        QCOMPARE(pemu::test::awaitTask(std::move(readBehind))["drafts"].size(), std::size_t(12));
        // A new store confirms that the twelfth write is also what lies on disk.
        QCOMPARE(read(7, 8, 9)["drafts"].size(), std::size_t(12));
    }

    void aFolderThatCannotBeMadeIsRaised()
    {
        // A plain file stands where a parent folder would be needed, so the folder cannot be
        // created. Both calls must raise an error here, as an empty result would look like a scope
        // without drafts.
        putFile(m_support->filePath(QStringLiteral("blocker")), "not a folder");
        pemu::PlatformServices::setApplicationSupportFolderForTesting(m_support->filePath(QStringLiteral("blocker/support")));
        QVERIFY_THROWS_EXCEPTION(std::exception, read(7, 8, 9));
        QVERIFY_THROWS_EXCEPTION(std::exception, write(7, 8, 9, Json::array()));
    }
};

// The coroutines need an event loop but no widgets, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestRetailPurchaseStore)
#include "tst_retailpurchasestore.moc"
