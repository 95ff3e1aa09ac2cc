#include "core/util/DamagedFiles.h"
#include "core/util/DeviceFiles.h"
#include "support/AwaitTask.h"
#include "support/FileSizeLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

using pemu::DeviceFileError;
using pemu::DeviceFiles;
using pemu::ReplaceStep;
using pemu::test::awaitTask;

namespace {

// Thrown by the fault seam to leave a write half-done, as a process stop would.
struct ProcessStopped {};

enum class Start { MainOnly, MainAndStaleBak, BakOnly };

}  // namespace

Q_DECLARE_METATYPE(ReplaceStep)
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Json)

namespace {

// What the writer asked the disk to make durable, as it happened: on this thread only, while set.
thread_local QStringList* t_syncedPaths = nullptr;

}  // namespace

// Stands in for the C library's fsync in this program, to see what is synced and when; the
// real call still runs.
extern "C" int fsync(int fd)
{
    if (t_syncedPaths != nullptr) {
        const QString link = QStringLiteral("/proc/self/fd/%1").arg(fd);
        *t_syncedPaths << QStringLiteral("fsync ") + QFileInfo(link).symLinkTarget();
    }
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace {

std::optional<QByteArray> rawBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

Json version(const char* name)
{
    return Json{{"v", name}, {"name", "باراسيتامول"}};
}

// What the readers see: the "v" of the document read with the .bak fallback, or "none".
QString visibleVersion(const QString& path)
{
    const auto document = DeviceFiles::readJsonObjectSync(path, true);
    return QString::fromStdString(document ? document->at("v").get<std::string>() : "none");
}

// Stands in for a store: every call is a whole read-modify-write of the file, queued through
// DeviceFiles::run like the real stores; several instances address the same file.
class KeyAppender {
public:
    explicit KeyAppender(QString path) : m_path(std::move(path)) {}

    QCoro::Task<void> add(std::string key)
    {
        const QString path = m_path;
        std::function<void()> body = [path, key] {
            Json document = DeviceFiles::readJsonObjectSync(path, true).value_or(Json::object());
            QThread::msleep(2);  // a wide gap between read and write, where an overlap would lose data
            document[key] = true;
            DeviceFiles::writeJsonSync(path, document);
        };
        co_await DeviceFiles::run<void>(path, std::move(body));
    }

private:
    QString m_path;
};

}  // namespace

class TestDeviceFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("u12_c3_b7.json"));
    }
    void cleanup() { DeviceFiles::setFaultForTesting({}); }

    void writesCompactUtf8AndReadsItBack()
    {
        Json document = Json::object();
        document["schema_version"] = 3;
        document["name"] = "شراب السعال - Cough syrup";
        document["kurdish"] = "دەرمان\u200cخانە";
        document["price"] = 100.0;
        document["stock"] = 12;
        document["data"] = Json::array({Json{{"id", 5}, {"barcode", "6221"}}});

        DeviceFiles::writeJsonSync(m_path, document);

        const QByteArray expected = R"({"schema_version":3,"name":"شراب السعال - Cough syrup",)"
                                    R"("kurdish":"دەرمان‌خانە","price":100.0,"stock":12,)"
                                    R"("data":[{"id":5,"barcode":"6221"}]})";
        QCOMPARE(rawBytes(m_path).value(), expected);
        QCOMPARE(DeviceFiles::readJsonObjectSync(m_path, false).value(), document);
        QVERIFY(!QFile::exists(m_path + ".tmp"));
        QVERIFY(!QFile::exists(m_path + ".bak"));
    }

    // A document the reader would refuse is never written: the file and its .bak stay as they
    // were, so the next read still finds the old document.
    void documentTheReaderRefusesIsNotWritten_data()
    {
        QTest::addColumn<Json>("document");
        Json deep = Json::array();
        for (int level = 1; level < 513; ++level)
            deep = Json::array({std::move(deep)});
        QTest::newRow("nesting of 513 levels") << Json{{"v", "new"}, {"deep", deep}};
        Json badText = version("new");
        badText["name"] = std::string("\xff\xfe bad");
        QTest::newRow("text not UTF-8") << badText;
        Json badKey = version("new");
        badKey[std::string("\xc3(")] = 1;
        QTest::newRow("key not UTF-8") << badKey;
        QTest::newRow("discarded value") << Json{{"v", "new"}, {"x", Json(Json::value_t::discarded)}};
    }

    void documentTheReaderRefusesIsNotWritten()
    {
        QFETCH(Json, document);
        prepare(Start::MainAndStaleBak);
        const QByteArray mainBefore = rawBytes(m_path).value();
        const QByteArray bakBefore = rawBytes(m_path + ".bak").value();

        QVERIFY_THROWS_EXCEPTION(DeviceFileError, DeviceFiles::writeJsonSync(m_path, document));
        QCOMPARE(rawBytes(m_path).value(), mainBefore);
        QCOMPARE(rawBytes(m_path + ".bak").value(), bakBefore);
        QVERIFY(!QFile::exists(m_path + ".tmp"));
        QCOMPARE(visibleVersion(m_path), "old");
    }

    void deepestNestingTheReaderTakesIsWritten()
    {
        Json deep = Json::array();
        for (int level = 2; level < 512; ++level)
            deep = Json::array({std::move(deep)});
        const Json document{{"v", "new"}, {"deep", deep}};  // the object is the 512th level
        DeviceFiles::writeJsonSync(m_path, document);
        QCOMPARE(DeviceFiles::readJsonObjectSync(m_path, false).value(), document);
    }

    // A link planted at <file>.tmp or <file>.bak never takes a write somewhere else.
    void plantedLinkNeverRedirectsAWrite_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("toVictim");  // else a link to nothing
        QTest::newRow(".tmp to a file") << ".tmp" << true;
        QTest::newRow(".tmp to nothing") << ".tmp" << false;
        QTest::newRow(".bak to a file") << ".bak" << true;
        QTest::newRow(".bak to nothing") << ".bak" << false;
    }

    void plantedLinkNeverRedirectsAWrite()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, toVictim);
        const QString victim = m_dir->filePath("elsewhere/victim.txt");
        QVERIFY(QDir().mkpath(QFileInfo(victim).path()));
        if (toVictim)
            writeRaw(victim, "not yours");
        DeviceFiles::writeJsonSync(m_path, version("old"));
        QVERIFY(QFile::link(victim, m_path + suffix));

        DeviceFiles::writeJsonSync(m_path, version("new"));
        DeviceFiles::writeJsonSync(m_path, version("newer"));

        QCOMPARE(versionIn(m_path), "newer");
        QVERIFY(!QFileInfo(m_path).isSymLink());
        if (toVictim)
            QCOMPARE(rawBytes(victim).value(), QByteArray("not yours"));
        else
            QVERIFY(!QFile::exists(victim));
        QVERIFY(!QFileInfo::exists(m_path + ".tmp") && !QFileInfo(m_path + ".tmp").isSymLink());
    }

    // The reason of a failed write is the system's own text, also when the system took part of
    // the bytes before it refused more (a file size limit here; a full disk behaves the same).
    void failedWriteCarriesTheSystemsReason()
    {
        DeviceFiles::writeJsonSync(m_path, version("old"));
        Json large = version("new");
        large["padding"] = std::string(64 * 1024, 'x');

        QString message;
        {
            const pemu::test::FileSizeLimit limit(4096);
            QVERIFY(limit.isSet());
            try {
                DeviceFiles::writeJsonSync(m_path, large);
            } catch (const DeviceFileError& error) {
                message = QString::fromUtf8(error.what());
            }
        }
        QVERIFY2(message.endsWith(QString::fromStdString(std::generic_category().message(EFBIG))), qPrintable(message));
        QCOMPARE(visibleVersion(m_path), "old");
        QVERIFY(!QFile::exists(m_path + ".tmp"));

        DeviceFiles::setFaultForTesting([](ReplaceStep step, const QString&) { return step == ReplaceStep::WriteTemp; });
        try {
            DeviceFiles::writeJsonSync(m_path, large);
            QFAIL("the write should have failed");
        } catch (const DeviceFileError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).endsWith("No space left on device"), error.what());
        }
    }

    // A folder where the file belongs is reported as it is and left there, not taken for an old
    // copy and moved to .bak.
    void folderAtTheFilesPathIsReportedAndLeft()
    {
        QVERIFY(QDir().mkpath(m_path + "/inside"));
        try {
            DeviceFiles::writeJsonSync(m_path, version("new"));
            QFAIL("the write should have failed");
        } catch (const DeviceFileError& error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.endsWith(QString::fromStdString(std::generic_category().message(EISDIR))), error.what());
            QCOMPARE(message.count(m_path), 1);
        }
        QVERIFY(QFileInfo(m_path + "/inside").isDir());
        QVERIFY(!QFileInfo::exists(m_path + ".bak"));
        QVERIFY(!QFileInfo::exists(m_path + ".tmp"));
    }

    // The new bytes are synced under the .tmp name before any move, the folder after the last.
    void aReplacementSyncsTheTempFileAndThenTheFolder()
    {
        writeRaw(m_path, R"({"v":"old"})");
        QStringList events;
        DeviceFiles::setFaultForTesting([&events](ReplaceStep step, const QString&) {
            events << QStringLiteral("step %1").arg(int(step));
            return false;
        });
        t_syncedPaths = &events;
        DeviceFiles::writeJsonSync(m_path, version("new"));
        t_syncedPaths = nullptr;
        const QString file = QFileInfo(m_path).canonicalFilePath();
        const QString folder = QFileInfo(file).absolutePath();
        const auto step = [](ReplaceStep s) { return QStringLiteral("step %1").arg(int(s)); };
        QCOMPARE(events.filter(QStringLiteral("fsync ")),
                 (QStringList{QStringLiteral("fsync ") + file + QStringLiteral(".tmp"), QStringLiteral("fsync ") + folder}));
        QVERIFY(events.indexOf(QStringLiteral("fsync ") + file + QStringLiteral(".tmp")) < events.indexOf(step(ReplaceStep::MoveMainToBak)));
        QVERIFY(events.indexOf(QStringLiteral("fsync ") + folder) > events.indexOf(step(ReplaceStep::MoveTempToMain)));
        QVERIFY(events.indexOf(QStringLiteral("fsync ") + folder) < events.indexOf(step(ReplaceStep::RemoveBak)));
    }

    // Each step refused by the disk: the write either fails with the old document in place or
    // counts as done with the new one; the next write cleans up whatever was left.
    void failingStep_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<ReplaceStep>("step");
        QTest::addColumn<bool>("raises");
        QTest::addColumn<QString>("mainHolds");
        QTest::addColumn<QString>("bakHolds");

        QTest::newRow("full disk") << Start::MainOnly << ReplaceStep::WriteTemp << true << "old" << "";
        QTest::newRow("flush fails") << Start::MainOnly << ReplaceStep::SyncTemp << true << "old" << "";
        QTest::newRow("stale .bak not deletable")
            << Start::MainAndStaleBak << ReplaceStep::RemoveOldBak << true << "old" << "stale";
        QTest::newRow("main not movable") << Start::MainOnly << ReplaceStep::MoveMainToBak << true << "old" << "";
        QTest::newRow("final move fails: .bak moved back")
            << Start::MainOnly << ReplaceStep::MoveTempToMain << true << "old" << "";
        QTest::newRow("final move fails with only a .bak left by a crash")
            << Start::BakOnly << ReplaceStep::MoveTempToMain << true << "old" << "";
        QTest::newRow("folder sync fails: .bak kept")
            << Start::MainOnly << ReplaceStep::SyncFolder << false << "new" << "old";
        QTest::newRow(".bak not deletable") << Start::MainOnly << ReplaceStep::RemoveBak << false << "new" << "old";
    }

    void failingStep()
    {
        QFETCH(Start, start);
        QFETCH(ReplaceStep, step);
        QFETCH(bool, raises);
        QFETCH(QString, mainHolds);
        QFETCH(QString, bakHolds);
        prepare(start);

        if (!raises)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not"));
        bool reached = false;
        DeviceFiles::setFaultForTesting([&](ReplaceStep at, const QString& path) {
            reached = reached || at == step;
            return at == step && path == m_path;
        });
        bool raised = false;
        try {
            DeviceFiles::writeJsonSync(m_path, version("new"));
        } catch (const DeviceFileError&) {
            raised = true;
        }
        QVERIFY(reached);
        QCOMPARE(raised, raises);
        QCOMPARE(versionIn(m_path), mainHolds);
        QCOMPARE(versionIn(m_path + ".bak"), bakHolds);
        QVERIFY(!QFile::exists(m_path + ".tmp"));

        DeviceFiles::setFaultForTesting({});
        DeviceFiles::writeJsonSync(m_path, version("newer"));
        QCOMPARE(visibleVersion(m_path), "newer");
        QVERIFY(!QFile::exists(m_path + ".bak"));
    }

    // The process stops just before a step: the readers still find the old or the new document.
    void stopBeforeStep_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<ReplaceStep>("step");
        const std::pair<Start, const char*> starts[] = {
            {Start::MainOnly, "main"}, {Start::MainAndStaleBak, "main+stale .bak"}, {Start::BakOnly, ".bak only"}};
        const std::pair<ReplaceStep, const char*> steps[] = {{ReplaceStep::WriteTemp, "write tmp"},
            {ReplaceStep::SyncTemp, "sync tmp"}, {ReplaceStep::RemoveOldBak, "remove old .bak"},
            {ReplaceStep::MoveMainToBak, "main to .bak"}, {ReplaceStep::MoveTempToMain, "tmp to main"},
            {ReplaceStep::SyncFolder, "sync folder"}, {ReplaceStep::RemoveBak, "remove .bak"}};
        for (const auto& [start, startName] : starts) {
            for (const auto& [step, stepName] : steps)
                QTest::addRow("%s, before %s", startName, stepName) << start << step;
        }
    }

    void stopBeforeStep()
    {
        QFETCH(Start, start);
        QFETCH(ReplaceStep, step);
        prepare(start);

        DeviceFiles::setFaultForTesting([&](ReplaceStep at, const QString&) -> bool {
            if (at == step)
                throw ProcessStopped{};
            return false;
        });
        try {
            DeviceFiles::writeJsonSync(m_path, version("new"));
        } catch (const ProcessStopped&) {
        }
        const QString seen = visibleVersion(m_path);
        QVERIFY2(seen == "old" || seen == "new", qPrintable(seen));

        DeviceFiles::setFaultForTesting({});
        DeviceFiles::writeJsonSync(m_path, version("newer"));
        QCOMPARE(visibleVersion(m_path), "newer");
        QVERIFY(!QFile::exists(m_path + ".tmp"));
        QVERIFY(!QFile::exists(m_path + ".bak"));
    }

    void readerFallsBackToBak_data()
    {
        QTest::addColumn<QByteArray>("main");  // empty: no main file
        QTest::addColumn<bool>("fallBack");
        QTest::addColumn<QString>("expected");

        QTest::newRow("missing") << QByteArray() << true << "bak";
        QTest::newRow("not JSON") << QByteArray("{\"v\":\"main\",") << true << "bak";
        QTest::newRow("an array") << QByteArray("[1,2]") << true << "bak";
        QTest::newRow("bad UTF-8") << QByteArray("{\"v\":\"m\xff\"}") << true << "bak";
        QTest::newRow("wrong shape") << QByteArray("{\"v\":\"main\",\"data\":5}") << true << "bak";
        QTest::newRow("good main") << QByteArray("{\"v\":\"main\",\"data\":[]}") << true << "main";
        QTest::newRow("not JSON, no fallback") << QByteArray("garbage") << false << "none";
        QTest::newRow("missing, no fallback") << QByteArray() << false << "none";
    }

    void readerFallsBackToBak()
    {
        QFETCH(QByteArray, main);
        QFETCH(bool, fallBack);
        QFETCH(QString, expected);
        if (!main.isEmpty())
            writeRaw(m_path, main);
        writeRaw(m_path + ".bak", R"({"v":"bak","data":[]})");

        const auto document = DeviceFiles::readJsonObjectSync(
            m_path, fallBack, [](const Json& value) { return value.contains("data") && value["data"].is_array(); });
        QCOMPARE(QString::fromStdString(document ? document->at("v").get<std::string>() : "none"), expected);
    }

    void nothingReadableGivesNothing()
    {
        writeRaw(m_path, "not json");
        writeRaw(m_path + ".bak", "[]");
        QVERIFY(!DeviceFiles::readJsonObjectSync(m_path, true));
        QVERIFY(!DeviceFiles::readBytesSync(m_dir->filePath("absent.json")));
    }

    // No device file is near 256 MB: a larger one is refused before a byte of it is read.
    void aFileLargerThanAnyDeviceFileIsRefusedUnread()
    {
        writeRaw(m_path, "{}");
        QFile file(m_path);
        QVERIFY(file.resize(DeviceFiles::kLargestFileBytes + 1));  // sparse: nothing on disk
        QVERIFY_THROWS_EXCEPTION(DeviceFileError, DeviceFiles::readBytesSync(m_path));
        QVERIFY(file.resize(DeviceFiles::kLargestFileBytes));
        QCOMPARE(DeviceFiles::readBytesSync(m_path)->size(), DeviceFiles::kLargestFileBytes);
    }

    // What a text cut off or spoiled part-way still holds: every complete member, lists cut
    // part-way with their whole elements; a record cut part-way is never kept half.
    void salvageKeepsOnlyWholeEntries_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("salvaged");  // "" for nothing
        QTest::newRow("cut inside the second record of a list")
            << QByteArray("{\"id\":7,\"queue\":[{\"uuid\":\"a\",\"payload\":{\"items\":[1,2]}},{\"uuid\":\"b\",\"payl")
            << QByteArray(R"({"id":7,"queue":[{"uuid":"a","payload":{"items":[1,2]}}]})");
        QTest::newRow("cut after a list, before the next")
            << QByteArray(R"({"queue":[{"uuid":"a"}],"sales":[)") << QByteArray(R"({"queue":[{"uuid":"a"}],"sales":[]})");
        QTest::newRow("a number cut at the end") << QByteArray(R"({"a":"x","total":12)") << QByteArray(R"({"a":"x"})");
        QTest::newRow("spoiled part-way") << QByteArray("{\"a\":[1,2],\"b\":\x01\x02garbage")
                                          << QByteArray(R"({"a":[1,2]})");
        QTest::newRow("whole, then garbage") << QByteArray(R"({"a":1}xyz)") << QByteArray(R"({"a":1})");
        QTest::newRow("random bytes") << QByteArray("\x93\x11\xfe{\"a\":1}") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("a list, not an object") << QByteArray(R"([{"a":1},{"b")") << QByteArray();
    }

    void salvageKeepsOnlyWholeEntries()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, salvaged);
        const std::optional<Json> got = pemu::salvageJsonObject(std::string_view(text.constData(), std::size_t(text.size())));
        if (salvaged.isEmpty())
            QVERIFY(!got);
        else
            QCOMPARE(got, std::optional<Json>(Json::parse(salvaged.constData())));
    }

    // A read only reports a damaged copy; the write after it moves it aside under a name of
    // its own (never over an earlier one), while a whole copy of another scope stays.
    void damagedCopiesGoAsideBeforeTheWriteRefusedOnesStay()
    {
        const auto accept = [](const Json& value) { return value.value("scope", "") == "mine"; };
        QStringList aside;
        for (const char* damage : {"not json", "not json either"}) {
            writeRaw(m_path, damage);
            writeRaw(m_path + ".bak", R"({"scope":"other"})");
            const pemu::DeviceReadOutcome outcome = pemu::readDocumentSync(m_path, true, accept);
            QVERIFY(!outcome.document);
            QCOMPARE(outcome.damaged, QStringList{m_path});
            QCOMPARE(rawBytes(m_path), std::optional<QByteArray>(damage));

            pemu::moveDamagedCopiesAsideSync(m_path);
            QVERIFY(!QFile::exists(m_path));
            QCOMPARE(rawBytes(m_path + ".bak"), std::optional<QByteArray>(R"({"scope":"other"})"));
        }
        const QStringList names = QDir(m_dir->path()).entryList({QFileInfo(m_path).fileName() + ".damaged-*"});
        QCOMPARE(names.size(), 2);
        QStringList contents;
        for (const QString& name : names)
            contents << QString::fromUtf8(*rawBytes(m_dir->filePath(name)));
        contents.sort();
        QCOMPARE(contents, (QStringList{"not json", "not json either"}));
    }

    // The same spoiled or foreign file found at every start is kept once beside the file, not
    // once per start; other contents still get a copy of their own.
    void theSameUnusableFileFoundAgainIsKeptOnce_data()
    {
        QTest::addColumn<QByteArray>("unusable");
        QTest::addColumn<QByteArray>("another");
        QTest::addColumn<QString>("kind");
        QTest::newRow("damaged") << QByteArray("{\"scope\":\"mine\",\"queue\":[{\"uu") << QByteArray("not json") << "damaged";
        QTest::newRow("foreign") << QByteArray(R"({"scope":"other"})") << QByteArray(R"({"scope":"third"})") << "foreign";
    }

    void theSameUnusableFileFoundAgainIsKeptOnce()
    {
        QFETCH(QByteArray, unusable);
        QFETCH(QByteArray, another);
        QFETCH(QString, kind);
        const auto accept = [](const Json& value) { return value.value("scope", "") == "mine"; };
        const auto kept = [&] {
            QStringList names = QDir(m_dir->path()).entryList({QFileInfo(m_path).fileName() + "." + kind + "-*"});
            QStringList contents;
            for (const QString& name : names)
                contents << QString::fromUtf8(*rawBytes(m_dir->filePath(name)));
            contents.sort();
            return contents;
        };
        for (int start = 0; start < 3; ++start) {
            writeRaw(m_path, unusable);
            pemu::moveDamagedCopiesAsideSync(m_path, accept);
            QVERIFY(!QFile::exists(m_path));
            QCOMPARE(kept(), QStringList{QString::fromUtf8(unusable)});
        }
        writeRaw(m_path, another);
        pemu::moveDamagedCopiesAsideSync(m_path, accept);
        QStringList both{QString::fromUtf8(unusable), QString::fromUtf8(another)};
        both.sort();
        QCOMPARE(kept(), both);
        // Contents that differ in one letter only are other contents.
        QByteArray almost = unusable;
        const qsizetype letter = almost.lastIndexOf('u') > 0 ? almost.lastIndexOf('u') : almost.lastIndexOf('r');
        almost[letter] = 'x';
        writeRaw(m_path, almost);
        pemu::moveDamagedCopiesAsideSync(m_path, accept);
        QCOMPARE(kept().size(), 3);
    }

    // A damaged catalog larger than one read block, found beside an earlier kept copy of the same
    // size whose bytes differ only far into the file, is other contents: it is kept too.
    void aLargeCopyThatDiffersLateIsKeptBesideTheEarlierOne()
    {
        QByteArray earlier = R"({"products":[)";
        while (earlier.size() < 3 * 1024 * 1024) {
            earlier += R"({"id":)" + QByteArray::number(earlier.size()) + R"(,"name":"باراسيتامول 500 ملغ"},)";
        }
        earlier += R"({"id":)";  // cut inside a product
        QByteArray later = earlier;
        const qsizetype differs = later.lastIndexOf("500");
        QVERIFY(differs > 2 * 1024 * 1024);
        later[differs] = '6';  // the last product's "500 mg" reads "600 mg"

        writeRaw(m_path, earlier);
        pemu::moveDamagedCopiesAsideSync(m_path);
        writeRaw(m_path, later);
        pemu::moveDamagedCopiesAsideSync(m_path);

        QVERIFY(!QFile::exists(m_path));
        const QStringList names = QDir(m_dir->path()).entryList({QFileInfo(m_path).fileName() + ".damaged-*"});
        QCOMPARE(names.size(), 2);
        int earlierKept = 0;
        int laterKept = 0;
        for (const QString& name : names) {
            const std::optional<QByteArray> kept = rawBytes(m_dir->filePath(name));
            earlierKept += kept == earlier;
            laterKept += kept == later;
        }
        QCOMPARE(earlierKept, 1);
        QCOMPARE(laterKept, 1);
    }

    // What is left of a damaged copy never wins over a whole .bak, though the damaged copy is
    // the newer one.
    void aWholeBakWinsOverWhatIsLeftOfADamagedCopy()
    {
        const auto accept = [](const Json& value) { return value.value("scope", "") == "mine"; };
        writeRaw(m_path, R"({"scope":"mine","queue":[{"uuid":"newer"}],"sales":[{"id":)");
        writeRaw(m_path + ".bak", R"({"scope":"mine","queue":[{"uuid":"older"}]})");
        QVERIFY(pemu::salvageJsonObject(R"({"scope":"mine","queue":[{"uuid":"newer"}],"sales":[{"id":)"));
        const pemu::DeviceReadOutcome outcome = pemu::readDocumentSync(m_path, true, accept);
        QCOMPARE(outcome.document, std::optional<Json>(Json::parse(R"({"scope":"mine","queue":[{"uuid":"older"}]})")));
        QVERIFY(!outcome.salvaged);
        QCOMPARE(outcome.damaged, QStringList{m_path});
    }

    // A large file is read in blocks on several threads; the bytes come back whole and in order,
    // also when the size is no multiple of a block.
    void largeFileIsReadWhole()
    {
        QByteArray bytes(9 * 1024 * 1024 + 12345, Qt::Uninitialized);
        std::mt19937 random(7);
        for (char& byte : bytes)
            byte = char(random());
        writeRaw(m_path, bytes);
        const std::optional<QByteArray> read = DeviceFiles::readBytesSync(m_path);
        QVERIFY(read);
        QCOMPARE(read->size(), bytes.size());
        QVERIFY(*read == bytes);
    }

    // A file given in pieces holds them one after the other; a failed write of pieces leaves
    // the main file as it was.
    void filesWrittenInPieces()
    {
        DeviceFiles::replaceSync(m_path, std::vector<QByteArray>{"{\"v\":", "", "\"pieces\"", "}"});
        QCOMPARE(rawBytes(m_path), QByteArray(R"({"v":"pieces"})"));
        DeviceFiles::setFaultForTesting([](ReplaceStep step, const QString&) { return step == ReplaceStep::WriteTemp; });
        QVERIFY_THROWS_EXCEPTION(DeviceFileError, DeviceFiles::replaceSync(m_path, std::vector<QByteArray>{"{\"v\":", "\"lost\"}"}));
        QCOMPARE(rawBytes(m_path), QByteArray(R"({"v":"pieces"})"));
        QVERIFY(!QFile::exists(m_path + ".tmp"));
    }

    void runHandsBackResultsAndTypedErrors()
    {
        QCOMPARE(awaitTask(DeviceFiles::run<int>(m_path, [] { return 42; })), 42);

        QVERIFY_THROWS_EXCEPTION(DeviceFileError,
            awaitTask(DeviceFiles::run<void>(m_path, [] { throw DeviceFileError("disk gone"); })));

        // The path's queue goes on after a failed operation.
        const QString path = m_path;
        awaitTask(DeviceFiles::run<void>(path, [path] { DeviceFiles::writeJsonSync(path, version("after")); }));
        QCOMPARE(visibleVersion(m_path), "after");
    }

    void overlappingReadModifyWritesAllTakeEffect()
    {
        // Two store objects on one file, the second addressing it through another spelling.
        KeyAppender catalogScreen(m_path);
        KeyAppender salesScreen(m_dir->path() + "/./" + QFileInfo(m_path).fileName());
        std::vector<QCoro::Task<void>> running;
        for (int i = 0; i < 10; ++i) {
            running.push_back(catalogScreen.add("catalog" + std::to_string(i)));
            running.push_back(salesScreen.add("sales" + std::to_string(i)));
        }
        for (auto& task : running)
            awaitTask(std::move(task));

        const Json document = DeviceFiles::readJsonObjectSync(m_path, false).value();
        QCOMPARE(int(document.size()), 20);
        QVERIFY(document.contains("catalog9") && document.contains("sales9"));
    }

    void queuedOperationsRunOneAtATimeInCallOrder()
    {
        constexpr int count = 300;
        std::mutex mutex;
        std::vector<int> order;
        std::atomic<int> inside = 0;
        std::atomic<int> mostInside = 0;
        std::vector<QCoro::Task<void>> running;
        for (int i = 0; i < count; ++i) {
            running.push_back(DeviceFiles::run<void>(m_path, [&, i] {
                mostInside = std::max(mostInside.load(), ++inside);
                {
                    const std::lock_guard lock(mutex);
                    order.push_back(i);
                }
                --inside;
            }));
        }
        for (auto& task : running)
            awaitTask(std::move(task));

        QCOMPARE(mostInside.load(), 1);
        QCOMPARE(int(order.size()), count);
        QVERIFY(std::is_sorted(order.begin(), order.end()));
    }

    // Operations waiting for their turn hold no worker, so another path still gets one.
    void longQueueOnOnePathLeavesWorkersForOthers()
    {
        QSemaphore otherPathRan;
        bool firstSawOtherPath = false;
        std::vector<QCoro::Task<void>> running;
        running.push_back(DeviceFiles::run<void>(m_path, [&] { firstSawOtherPath = otherPathRan.tryAcquire(1, 5000); }));
        for (int i = 0; i < 4 * QThread::idealThreadCount() + 8; ++i)
            running.push_back(DeviceFiles::run<void>(m_path, [] {}));
        running.push_back(DeviceFiles::run<void>(m_path + ".other", [&] { otherPathRan.release(); }));
        for (auto& task : running)
            awaitTask(std::move(task));
        QVERIFY(firstSawOtherPath);
    }

    void ensureFolderCreatesParentsAndReportsBlockers()
    {
        const QString nested = m_dir->filePath("pemu_retail/catalog");
        DeviceFiles::ensureFolderSync(nested);
        DeviceFiles::ensureFolderSync(nested);
        QVERIFY(QFileInfo(nested).isDir());

        writeRaw(m_dir->filePath("blocker"), "x");
        QVERIFY_THROWS_EXCEPTION(DeviceFileError, DeviceFiles::ensureFolderSync(m_dir->filePath("blocker/catalog")));
    }

    void secondRunningCopyIsRefused()
    {
        const QString folder = lockRoot().filePath("support");
        QVERIFY(pemu::SingleInstanceLock::acquire(folder));
        QVERIFY(pemu::SingleInstanceLock::acquire(folder));  // this process already holds it
        QCOMPARE(probeLock(folder), ProbeRefused);
        QCOMPARE(probeLock(lockRoot().filePath("elsewhere")), ProbeAcquired);
    }

    void lockOfACrashedCopyIsTakenOver()
    {
        const QString folder = lockRoot().filePath("crashed");
        QProcess holder;
        holder.setProcessEnvironment(probeEnvironment(folder, true));
        holder.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(holder.waitForReadyRead(60000));
        QCOMPARE(holder.readAll().trimmed(), QByteArray("held"));
        QCOMPARE(probeLock(folder), ProbeRefused);

        holder.kill();
        QVERIFY(holder.waitForFinished(60000));
        QVERIFY(pemu::SingleInstanceLock::acquire(folder));
    }

    // A full disk still makes empty files, but no lock file can be written there: the folder is
    // said to refuse writes, with the system's reason, also when a copy that has ended left its
    // lock behind (taking such a lock over needs bytes too; it must not pass for a running copy).
    // Once the disk has room again the lock is taken over.
    void aFullFolderRefusesTheLockWhateverLockItHolds_data()
    {
        QTest::addColumn<bool>("staleLock");
        QTest::newRow("lock of an ended copy") << true;
        QTest::newRow("no lock") << false;
    }
    void aFullFolderRefusesTheLockWhateverLockItHolds()
    {
        QFETCH(bool, staleLock);
        const QString folder = lockRoot().filePath(staleLock ? "full-stale" : "full-empty");
        QVERIFY(QDir().mkpath(folder));
        if (staleLock) {
            QProcess holder;
            holder.setProcessEnvironment(probeEnvironment(folder, true));
            holder.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(holder.waitForReadyRead(60000));
            holder.kill();
            QVERIFY(holder.waitForFinished(60000));
            QVERIFY(QFile::exists(folder + "/pemu_retail.lock"));
        }

        QString message;
        {
            const pemu::test::FileSizeLimit full(0);
            QVERIFY(full.isSet());
            try {
                pemu::SingleInstanceLock::acquire(folder);
            } catch (const DeviceFileError& error) {
                message = QString::fromUtf8(error.what());
            }
        }
        QVERIFY2(message.endsWith(QString::fromStdString(std::generic_category().message(EFBIG))), qPrintable(message));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(".pemu_retail-write-check"), QStringList());

        QVERIFY(pemu::SingleInstanceLock::acquire(folder));
    }

private:
    enum Probe { ProbeAcquired = 0, ProbeRefused = 3 };

    // Locks are held until the process ends, so their folders must outlive them.
    static QTemporaryDir& lockRoot()
    {
        static QTemporaryDir root;
        return root;
    }

    void prepare(Start start)
    {
        if (start != Start::BakOnly)
            writeRaw(m_path, QByteArray::fromStdString(version("old").dump()));
        if (start == Start::MainAndStaleBak)
            writeRaw(m_path + ".bak", QByteArray::fromStdString(version("stale").dump()));
        if (start == Start::BakOnly)
            writeRaw(m_path + ".bak", QByteArray::fromStdString(version("old").dump()));
    }

    // The "v" of one file exactly (no fallback), or "" when it is missing.
    static QString versionIn(const QString& path)
    {
        const auto document = DeviceFiles::readJsonObjectSync(path, false);
        return QString::fromStdString(document ? document->at("v").get<std::string>() : "");
    }

    static QProcessEnvironment probeEnvironment(const QString& folder, bool hold)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PEMU_LOCK_PROBE", folder);
        environment.insert("PEMU_LOCK_HOLD", hold ? "1" : "0");
        return environment;
    }

    // Runs this program as a second copy that tries to take the lock.
    static int probeLock(const QString& folder)
    {
        QProcess probe;
        probe.setProcessEnvironment(probeEnvironment(folder, false));
        probe.start(QCoreApplication::applicationFilePath(), {});
        if (!probe.waitForFinished(60000))
            return -1;
        return probe.exitCode();
    }

    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const QString folder = qEnvironmentVariable("PEMU_LOCK_PROBE"); !folder.isEmpty()) {
        if (!pemu::SingleInstanceLock::acquire(folder))
            return 3;
        if (qEnvironmentVariable("PEMU_LOCK_HOLD") == "1") {
            std::fputs("held\n", stdout);
            std::fflush(stdout);
            QThread::sleep(60);
        }
        return 0;
    }
    TestDeviceFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_devicefiles.moc"
