/*
 * Drives ProtectedStore through reads, writes and removals and then inspects the file behind it:
 * one JSON object sealed by the installed DataProtection. The cases split failures by outcome:
 * content that cannot be opened or parsed is given up so that a new store can start, while a key
 * store that is away or a failed file replacement leaves the old values readable. init() gives
 * each test a new platform, but one store object serves them all, so it has to follow whatever
 * PlatformServices currently holds. Tests swap the key source by calling install() again, and the
 * faults set in DeviceFiles are static state that cleanup() has to clear.
 */
#include "core/platform/PlatformServices.h"
#include "core/platform/linux/LinuxDataProtection.h"
#include "core/session/ProtectedStore.h"
#include "core/util/DeviceFiles.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <atomic>
#include <vector>

using pemu::test::awaitTask;

namespace {

// Lets the store be read while sealing fails.
class SealingFails : public pemu::DataProtection {
public:
    explicit SealingFails(std::shared_ptr<pemu::DataProtection> inner) : m_inner(std::move(inner)) {}
    QByteArray protect(const QByteArray&) override { throw pemu::DataProtectionError("no key store"); }
    // Opening is passed on to the real protection, because a write has to load the existing
    // entries before it reaches the failing protect().
    QByteArray unprotect(const QByteArray& sealed) override { return m_inner->unprotect(sealed); }

private:
    std::shared_ptr<pemu::DataProtection> m_inner;
};

}  // namespace

class ProtectedStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    // Lives as long as the test object, across all test functions, while m_platform is replaced
    // before each one.
    ProtectedStore m_store;

    QString path() const { return m_platform->supportFolder() + QStringLiteral("/protected_store.dat"); }

    // Opens the file with the fake platform's own protection, whatever is installed at the moment,
    // so it suits only files sealed by that one. QVERIFY cannot be used in a function that returns
    // a value; a file that does not open gives an empty array, which then fails the caller's
    // comparison.
    QByteArray plainFile() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return m_platform->dataProtection->unprotect(file.readAll());
    }

    // The store file as sealed by the given user's key.
    void putFile(const QByteArray& plain, const QByteArray& user = "user-a") const
    {
        // A failed QVERIFY returns from this helper only, not from the calling test. The file is
        // closed, and its bytes flushed, when the QFile goes out of scope.
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pemu::test::FakeDataProtection(user).protect(plain));
    }

    // These three wait for the task to finish, so the tests can be written step by step.
    // Operations that have to overlap call m_store directly instead.
    std::optional<QString> read(const QString& key) { return awaitTask(m_store.read(key)); }
    void write(const QString& key, const QString& value) { awaitTask(m_store.write(key, value)); }
    void remove(const QString& key) { awaitTask(m_store.remove(key)); }

private Q_SLOTS:
    void init() { m_platform = std::make_unique<pemu::test::FakePlatform>(); }

    void cleanup()
    {
        // The fault hook is static and may hold references to locals of the test that set it. A
        // test that fails early never reaches its own reset, so it is cleared here before the next
        // store call.
        pemu::DeviceFiles::setFaultForTesting({});
        m_platform.reset();
    }

    void fileIsOneSealedCompactObjectInFirstWrittenOrder()
    {
        QCOMPARE(ProtectedStore::filePath(), path());
        write("b", "1");
        write("a", "نور \"x\"");
        // Writing b again changes its value but keeps its place: the order stays b, a, not a, b.
        write("b", "2");
        QCOMPARE(read("a"), std::optional<QString>("نور \"x\""));
        QCOMPARE(read("b"), std::optional<QString>("2"));
        QCOMPARE(read("c"), std::nullopt);
        QCOMPARE(plainFile(), QByteArray("{\"b\":\"2\",\"a\":\"نور \\\"x\\\"\"}"));

        remove("b");
        QCOMPARE(read("b"), std::nullopt);
        QCOMPARE(plainFile(), QByteArray("{\"a\":\"نور \\\"x\\\"\"}"));
    }

    void removingAnAbsentKeyWritesNothing()
    {
        // The file would be created if removal saved without a change to save.
        remove("nothing");
        QVERIFY(!QFile::exists(path()));
    }

    void nonTextEntriesAreDroppedAtTheNextSave()
    {
        // Of five entries only a and b hold text. The number, the object and the null read as
        // absent, and the write of c saves the remaining texts in their old order with c at the
        // end.
        putFile(R"({"a":"1","n":5,"o":{"x":"y"},"z":null,"b":"2"})");
        QCOMPARE(read("n"), std::nullopt);
        QCOMPARE(read("b"), std::optional<QString>("2"));
        write("c", "3");
        QCOMPARE(plainFile(), QByteArray(R"({"a":"1","b":"2","c":"3"})"));
    }

    // A file that does not open under this user's key, or opens to something other than a JSON
    // object, is deleted and the operation fails; the next operation finds an empty store.
    void badFileIsDeletedAndTheOperationFails_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("protectionError");
        QTest::addColumn<QString>("message");
        // An empty message means that only the kind of error is checked, not its text.
        QTest::newRow("another user's key") << QByteArray(R"({"pemu.retail.device_id.v1":"x"})") << QByteArray("user-b")
                                            << true << "";
        QTest::newRow("a JSON list") << QByteArray(R"(["a"])") << QByteArray("user-a") << false << "JSON is not an object.";
        QTest::newRow("not JSON") << QByteArray("{\"a\":") << QByteArray("user-a") << false << "";
        // The byte 0xff can never occur in UTF-8, so the object is refused although its JSON
        // structure is complete.
        QTest::newRow("not UTF-8") << QByteArray("{\"a\":\"\xff\"}") << QByteArray("user-a") << false << "";
    }

    void badFileIsDeletedAndTheOperationFails()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, user);
        QFETCH(bool, protectionError);
        QFETCH(QString, message);
        // Read, write and remove each have to load the file first, so each meets the damage. The
        // file is laid down again every round because the round before deleted it.
        for (int operation = 0; operation < 3; ++operation) {
            putFile(plain, user);
            // QFile::copy does not overwrite, so later rounds get their copy only because the
            // previous round's .bak was deleted. Were the copy left behind, the next operation
            // could take it for the store.
            QFile::copy(path(), path() + ".bak");  // an older copy left beside it goes too
            try {
                if (operation == 0)
                    read("a");
                else if (operation == 1)
                    write("a", "1");
                else
                    remove("a");
                QFAIL("the operation should have failed");
            } catch (const pemu::DataProtectionError&) {
                QVERIFY(protectionError);
            } catch (const ProtectedStoreFormatError& error) {
                QVERIFY(!protectionError);
                if (!message.isEmpty())
                    QCOMPARE(QString::fromUtf8(error.what()), message);
            }
            QVERIFY(!QFile::exists(path()));
            QVERIFY(!QFile::exists(path() + ".bak"));
            // The failure happens once: with file and copy gone, the key is simply absent and
            // nothing is thrown.
            QCOMPARE(read("a"), std::nullopt);
        }
        write("a", "fresh");
        QCOMPARE(plainFile(), QByteArray(R"({"a":"fresh"})"));
    }

    // Damage that no later start mends by itself (a folder or a link where the store or its key
    // file belongs, a header naming a Secret Service that does not run here) never locks the
    // user out: the thing is moved aside and kept, and the next sign-in's writes work.
    void damageThatWouldLockTheUserOutIsMovedAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("store replaced by a folder") << "store folder";
        QTest::newRow("store replaced by a link to itself") << "store link";
        QTest::newRow("key file replaced by a folder") << "key folder";
        QTest::newRow("key file replaced by a link") << "key link";
        QTest::newRow("header names the Secret Service, none runs") << "secret service header";
    }

    void damageThatWouldLockTheUserOutIsMovedAside()
    {
        QFETCH(QString, damage);
        // The present user's keys: with no Secret Service here, a key file in the support folder.
        const QString folder = m_platform->supportFolder();
        const QString keyFile = folder + QStringLiteral("/.protection-key");
        pemu::PlatformServices::install({.dataProtection = std::make_shared<pemu::LinuxDataProtection>()});
        // This first write makes both things that are damaged below, the sealed store and the
        // 32-byte key file.
        write("pemu.retail.device_id.v1", "id-1");
        QCOMPARE(QFileInfo(keyFile).size(), 32);

        if (damage == "store folder") {
            QVERIFY(QFile::remove(path()));
            QVERIFY(QDir().mkpath(path()));
        } else if (damage == "store link") {
            QVERIFY(QFile::remove(path()));
            // A link to itself never resolves: opening it fails, and exists() reports false
            // although something occupies the name.
            QVERIFY(QFile::link(path(), path()));
        } else if (damage == "key folder") {
            QVERIFY(QFile::remove(keyFile));
            QVERIFY(QDir().mkpath(keyFile));
        } else if (damage == "key link") {
            QFile elsewhere(folder + QStringLiteral("/elsewhere"));
            QVERIFY(elsewhere.open(QIODevice::WriteOnly));
            // The target has the right length of 32 bytes, so a length check alone would accept
            // it. The key file has to be refused because it is a link.
            elsewhere.write(QByteArray(32, 'x'));
            elsewhere.close();
            QVERIFY(QFile::remove(keyFile));
            QVERIFY(QFile::link(elsewhere.fileName(), keyFile));
        } else {
            QFile file(path());
            // ReadWrite keeps the content; WriteOnly would truncate the file. One byte at offset 3
            // is then overwritten and the rest of the sealed data stays as it was.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(3));
            file.write("\x02", 1);
        }
        // A new start: nothing cached of the old key.
        pemu::PlatformServices::install({.dataProtection = std::make_shared<pemu::LinuxDataProtection>()});

        // The next sign-in reads the device id (the store may fail once, for good reason) and
        // saves the session.
        try {
            read("pemu.retail.device_id.v1");
        } catch (const pemu::DataProtectionUnavailable& error) {
            QFAIL(error.what());
        } catch (const pemu::DataProtectionError&) {
        }
        write("pemu.retail.session.v1", "{}");
        QCOMPARE(read("pemu.retail.session.v1"), std::optional<QString>("{}"));
        // Whichever part was damaged, the user ends up with a regular key file of full length in
        // the expected place, not one reached through a link.
        QCOMPARE(QFileInfo(keyFile).size(), 32);
        QVERIFY(!QFileInfo(keyFile).isSymLink());

        // The two key rows look for the moved key file, the other three for the moved store.
        // QDir::Hidden is needed because the key file's name starts with a dot, and so does the
        // name it is moved to.
        const QString damaged = QFileInfo(damage.startsWith("key") ? keyFile : path()).fileName();
        const QStringList aside = QDir(folder).entryList({damaged + QStringLiteral(".damaged-*")},
                                                         QDir::AllEntries | QDir::Hidden | QDir::System);
        QCOMPARE(aside.size(), 1);
    }

    // A key store that does not answer now is not a wrong key: the operation fails, the file
    // stays as it was, and everything reads again once the key is back.
    void keyStoreAwayKeepsTheStore_data()
    {
        QTest::addColumn<int>("operation");  // 0 read, 1 write, 2 remove
        QTest::newRow("read") << 0;
        QTest::newRow("write") << 1;
        QTest::newRow("remove") << 2;
    }

    void keyStoreAwayKeepsTheStore()
    {
        QFETCH(int, operation);
        const QByteArray key(32, 'k');
        pemu::PlatformServices::install({.dataProtection = pemu::LinuxDataProtection::withKey(key)});
        write("pemu.retail.device_id.v1", "id-1");
        write("pemu.retail.session.v1", "{}");
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The sealed bytes are kept for comparison, so that even saving the same entries again in
        // another sealed form would be noticed.
        const QByteArray sealed = file.readAll();
        file.close();

        // Counts how often the key is asked for. The first request fails as if the keyring were
        // locked and later ones succeed; the count is shared with the callback and atomic, so it
        // holds whichever thread asks.
        auto asks = std::make_shared<std::atomic<int>>(0);
        pemu::PlatformServices::install({.dataProtection = std::make_shared<pemu::LinuxDataProtection>([key, asks] {
            if (++*asks == 1)
                throw pemu::DataProtectionUnavailable("the keyring is locked");
            return key;
        })});
        if (operation == 0)
            QVERIFY_THROWS_EXCEPTION(pemu::DataProtectionUnavailable, read("pemu.retail.device_id.v1"));
        else if (operation == 1)
            QVERIFY_THROWS_EXCEPTION(pemu::DataProtectionUnavailable, write("pemu.retail.quick_unlock.v1", "true"));
        else
            QVERIFY_THROWS_EXCEPTION(pemu::DataProtectionUnavailable, remove("pemu.retail.session.v1"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), sealed);
        file.close();

        QCOMPARE(read("pemu.retail.device_id.v1"), std::optional<QString>("id-1"));
        QCOMPARE(read("pemu.retail.session.v1"), std::optional<QString>("{}"));
        // One request failed in the operation and one succeeded in the first read. The second read
        // used the key already obtained, so a key is remembered but a failure is not.
        QCOMPARE(asks->load(), 2);
    }

    // A store that can never be opened, because its key file was damaged or its header names no
    // key store, is deleted; the user signs in again and the store works from then on.
    void storeThatCanNeverOpenIsDeletedAndWritesWorkAgain_data()
    {
        QTest::addColumn<bool>("damageKeyFile");  // else: a header byte no key store writes
        QTest::newRow("damaged key file") << true;
        QTest::newRow("unknown header") << false;
    }

    void storeThatCanNeverOpenIsDeletedAndWritesWorkAgain()
    {
        QFETCH(bool, damageKeyFile);
        const QString keyFile = m_platform->supportFolder() + QStringLiteral("/keys/user.key");
        pemu::PlatformServices::install({.dataProtection = pemu::LinuxDataProtection::withKeyFile(keyFile)});
        write("pemu.retail.device_id.v1", "id-1");
        if (damageKeyFile) {
            QFile key(keyFile);
            // Leaves 5 of the 32 key bytes. No key can be rebuilt from them, so waiting would not
            // help.
            QVERIFY(key.resize(5));
            // A new start: nothing cached of the old key.
            pemu::PlatformServices::install({.dataProtection = pemu::LinuxDataProtection::withKeyFile(keyFile)});
        } else {
            QFile file(path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(3));
            // Only the header byte changes, and the key in memory is still right. Nothing needs
            // installing again in this branch, as the damage is in the store file itself.
            file.write("\x7f", 1);
        }

        try {
            read("pemu.retail.device_id.v1");
            QFAIL("the read should have failed");
        } catch (const pemu::DataProtectionUnavailable&) {
            QFAIL("a store that can never open is not just unavailable");
        } catch (const pemu::DataProtectionError&) {
        }
        QVERIFY(!QFile::exists(path()));
        write("pemu.retail.session.v1", "{}");
        write("pemu.retail.device_id.v1", "id-2");
        QCOMPARE(read("pemu.retail.session.v1"), std::optional<QString>("{}"));
        QCOMPARE(read("pemu.retail.device_id.v1"), std::optional<QString>("id-2"));
        // In the damaged key row a complete key has replaced the 5-byte rest; in the other row the
        // key file was never touched.
        QCOMPARE(QFileInfo(keyFile).size(), 32);
    }

    void storeUnderAnotherKeyIsDeleted()
    {
        // Both keys are well formed and at hand, so the only thing wrong is that the second did
        // not seal this file.
        pemu::PlatformServices::install({.dataProtection = pemu::LinuxDataProtection::withKey(QByteArray(32, 'a'))});
        write("pemu.retail.device_id.v1", "id-1");
        pemu::PlatformServices::install({.dataProtection = pemu::LinuxDataProtection::withKey(QByteArray(32, 'b'))});
        try {
            read("pemu.retail.device_id.v1");
            QFAIL("the read should have failed");
        } catch (const pemu::DataProtectionUnavailable&) {
            QFAIL("another key is not a key store that is away");
        } catch (const pemu::DataProtectionError&) {
        }
        QVERIFY(!QFile::exists(path()));
        QCOMPARE(read("pemu.retail.device_id.v1"), std::nullopt);
    }

    void failedProtectionLeavesTheFile()
    {
        write("a", "1");
        // The wrapped protection still opens the file, so the write loads {"a":"1"} and fails only
        // when sealing the new content. The old file must not have been touched by then.
        pemu::PlatformServices::install({.dataProtection = std::make_shared<SealingFails>(m_platform->dataProtection)});
        QVERIFY_THROWS_EXCEPTION(pemu::DataProtectionError, write("b", "2"));
        QCOMPARE(plainFile(), QByteArray(R"({"a":"1"})"));
    }

    void failedReplacementKeepsTheOldStoreReadable_data()
    {
        QTest::addColumn<int>("step");
        // The enum values travel as int, a type that test columns take without registration.
        QTest::newRow("write") << int(pemu::ReplaceStep::WriteTemp);
        QTest::newRow("sync") << int(pemu::ReplaceStep::SyncTemp);
        QTest::newRow("move aside") << int(pemu::ReplaceStep::MoveMainToBak);
        QTest::newRow("move in") << int(pemu::ReplaceStep::MoveTempToMain);
    }

    void failedReplacementKeepsTheOldStoreReadable()
    {
        QFETCH(int, step);
        write("pemu.retail.device_id.v1", "id-1");
        std::atomic<int> tries{0};
        // Answering true makes the step fail. The hook refers to step and tries on this stack
        // frame, so it must not be used after the test returns.
        pemu::DeviceFiles::setFaultForTesting([&](pemu::ReplaceStep at, const QString&) {
            if (int(at) != step)
                return false;
            ++tries;
            return true;
        });
        QVERIFY_THROWS_EXCEPTION(pemu::DeviceFileError, write("pemu.retail.session.v1", "{}"));
        // The step is tried three times in all before the write gives up with DeviceFileError.
        QCOMPARE(tries.load(), 3);
        pemu::DeviceFiles::setFaultForTesting({});
        // In the "move in" row the main file has already been moved aside when the last step
        // fails, so the old entry has to survive that as well.
        QCOMPARE(read("pemu.retail.device_id.v1"), std::optional<QString>("id-1"));
        QCOMPARE(read("pemu.retail.session.v1"), std::nullopt);
    }

    void passingFaultIsRetried()
    {
        write("a", "1");
        std::atomic<int> tries{0};
        pemu::DeviceFiles::setFaultForTesting([&](pemu::ReplaceStep at, const QString&) {
            // The count rises only at the final move, because && skips the increment for other
            // steps. The first attempt gives 1 and fails, the second gives 2 and goes through.
            return at == pemu::ReplaceStep::MoveTempToMain && ++tries == 1;
        });
        write("b", "2");
        QCOMPARE(tries.load(), 2);
        QCOMPARE(plainFile(), QByteArray(R"({"a":"1","b":"2"})"));
    }

    void storeLeftOnlyAsBackupIsRead()
    {
        write("pemu.retail.device_id.v1", "id-1");
        QVERIFY(QFile::rename(path(), path() + ".bak"));  // a power loss between the two moves
        QCOMPARE(read("pemu.retail.device_id.v1"), std::optional<QString>("id-1"));
        // The write has to build on the entries found in the backup. Starting from an empty store
        // would lose the device id once the new main file is in place.
        write("a", "1");
        QCOMPARE(plainFile(), QByteArray(R"({"pemu.retail.device_id.v1":"id-1","a":"1"})"));
        QVERIFY(!QFile::exists(path() + ".bak"));
    }

    void overlappingOperationsAllLand()
    {
        // The tasks are started without waiting for each other. Every write replaces the whole
        // file, so two that loaded the same old content would lose one key; all 20 surviving shows
        // that they run one after another.
        std::vector<QCoro::Task<void>> writes;
        for (int i = 0; i < 20; ++i)
            writes.push_back(m_store.write(QStringLiteral("k%1").arg(i), QString::number(i)));
        ProtectedStore other;  // another store object on the same file
        // Started after the write of k19 and expected to see it, so the order has to hold across
        // store objects, not just within one. The object stays alive until its task has been
        // awaited.
        auto lastRead = other.read("k19");
        for (auto& task : writes)
            awaitTask(std::move(task));
        QCOMPARE(awaitTask(std::move(lastRead)), std::optional<QString>("19"));
        for (int i = 0; i < 20; ++i)
            QCOMPARE(read(QStringLiteral("k%1").arg(i)), std::optional<QString>(QString::number(i)));
    }
};

QTEST_GUILESS_MAIN(ProtectedStoreTest)
#include "tst_protected_store.moc"
