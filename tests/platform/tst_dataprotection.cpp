/*
 * Checks how secrets are sealed and opened on Linux: the sealed layout, the key file on disk, the
 * choice between two key stores, and a live D-Bus session. Cipher tests hand a key straight to
 * withKey, file tests give withKeyFile a path in a temporary folder, and store tests share one
 * FakeKeys between several LinuxDataProtection objects. outcomeOf turns what unprotect returns or
 * throws into an Outcome, so a test can tell data that must wait from data that is lost. The last
 * two tests change the environment of the whole process, so the tests depend on running one after
 * another.
 */
#include "core/platform/PlatformServices.h"
#include "core/platform/linux/LinuxDataProtection.h"
#include "core/platform/linux/LinuxProtectionKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <gio/gio.h>
#include <sys/stat.h>

using pemu::DataProtectionError;
using pemu::DataProtectionUnavailable;
using pemu::KeyStore;
using pemu::LinuxDataProtection;

namespace {

// The key size is 32 bytes; keyOfTheWrongSizeFails shows 16 being refused. The same letter gives
// the same key, so a test can name a key by its letter.
QByteArray keyOf(char fill)
{
    return QByteArray(32, fill);
}

int modeOf(const QString& path)
{
    struct stat info {};
    // A path that cannot be read gives -1, which no real mode equals, so a missing file fails the
    // comparison in the caller.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky: a
    // regular file's 0100600 becomes 0600.
    return static_cast<int>(info.st_mode & 07777);
}

// Sealed by the earlier version (header byte 0x01) under keyOf('a').
const QByteArray kEarlierVersionData = QByteArray::fromHex(
    "5044500135602a8493cf5fa98bfae3b0c392cec2b938f355e1bd570ddbb3947aea9800a4f5e297087b3cfe3d30a8e938a3ebd9c4"
    "7815824a6090e8a0abdac326e86128");
const QByteArray kEarlierVersionPlain = R"({"pemu.retail.device_id.v1":"kept"})";

// How an unprotect ended: the store may open later (Unavailable) or never (Gone).
enum class Outcome { Opened, Unavailable, Gone };

// Opened needs an exact match with plain; data that opens to other bytes counts as Gone.
// Unavailable is caught first so that it cannot be reported as Gone. Other exception types pass
// through and fail the test.
Outcome outcomeOf(pemu::DataProtection& protection, const QByteArray& sealed, const QByteArray& plain)
{
    try {
        return protection.unprotect(sealed) == plain ? Outcome::Opened : Outcome::Gone;
    } catch (const DataProtectionUnavailable&) {
        return Outcome::Unavailable;
    } catch (const DataProtectionError&) {
        return Outcome::Gone;
    }
}

// Lets a test pass a temporary, which cannot bind to the other overload's non-const reference.
// Inside, protection has a name and is an lvalue, so the call goes to that overload and does not
// recurse.
Outcome outcomeOf(pemu::DataProtection&& protection, const QByteArray& sealed, const QByteArray& plain)
{
    return outcomeOf(protection, sealed, plain);
}

// Two key stores under the test's control. A new LinuxDataProtection on it is a later start.
class FakeKeys : public pemu::ProtectionKeys {
public:
    // The fields are public so that a test can take the service away, or remove and swap keys,
    // between two uses of the same stores.
    bool secretServiceAnswers = true;
    std::optional<QByteArray> secretServiceKey;
    std::optional<QByteArray> keyFileKey;
    int keysMade = 0;

    // Read afresh on each call, so a change of the flag counts from the next call on.
    KeyStore sealingStore() override { return secretServiceAnswers ? KeyStore::SecretService : KeyStore::KeyFile; }

    // A missing key and a silent store are different answers: nullopt leads to Gone, the exception
    // to Unavailable. The key file is looked at before the flag, because it can be read whether or
    // not the service answers.
    std::optional<QByteArray> find(KeyStore store) override
    {
        if (store == KeyStore::KeyFile)
            return keyFileKey;
        if (!secretServiceAnswers)
            throw DataProtectionUnavailable("the Secret Service does not answer");
        return secretServiceKey;
    }

    QByteArray findOrCreate(KeyStore store) override
    {
        // When the service is away, find throws here, so no key is made in a store that cannot be
        // reached.
        if (auto key = find(store))
            return *key;
        std::optional<QByteArray>& kept = store == KeyStore::KeyFile ? keyFileKey : secretServiceKey;
        // The counter also fills the key: the first key made is 32 times '1', the second 32 times
        // '2'. Keys of the two stores therefore differ, and data cannot open under the wrong one
        // by chance.
        kept = QByteArray(32, static_cast<char>('0' + ++keysMade));
        return *kept;
    }
};

// Holds the zero byte and the bytes from 0x80 up, which would be lost or changed if sealed data
// were handled as text somewhere.
QByteArray allByteValues()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

}  // namespace

// Lets addColumn and QFETCH carry an Outcome in a test table. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Outcome)

class TestDataProtection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        // No plain bytes still give a sealed form of 32 bytes (4 + 12 + 0 + 16), and it must open
        // to nothing rather than fail.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("session json") << QByteArray("{\"pemu.retail.session.v1\":\"{\\\"access_token\\\":\\\"t\\\"}\"}");
        QTest::newRow("arabic") << QString::fromUtf8("{\"name\":\"صيدلية\"}").toUtf8();
        QTest::newRow("every byte value") << allByteValues();
        QTest::newRow("one megabyte") << QByteArray(1 << 20, 'x');
    }

    void roundTrip()
    {
        QFETCH(QByteArray, plain);
        const auto protection = LinuxDataProtection::withKey(keyOf('a'));
        const QByteArray sealed = protection->protect(plain);
        QCOMPARE(protection->unprotect(sealed), plain);
        // A second object knows only the key, so this shows that the sealed bytes carry all else
        // that opening needs.
        QCOMPARE(LinuxDataProtection::withKey(keyOf('a'))->unprotect(sealed), plain);
    }

    void sealedFormHidesThePlainTextAndNeverRepeats()
    {
        const auto protection = LinuxDataProtection::withKey(keyOf('a'));
        const QByteArray plain("access_token=secret-token-value");
        const QByteArray first = protection->protect(plain);
        const QByteArray second = protection->protect(plain);
        QVERIFY(first != second);  // a fresh nonce every time
        QVERIFY(!first.contains("secret-token-value"));
        // Header, nonce, cipher text and tag. The cipher text is as long as the plain text,
        // without padding: 31 bytes of plain text give 63.
        QCOMPARE(first.size(), 4 + 12 + plain.size() + 16);
        QVERIFY(first.startsWith(QByteArray("PDP\x03", 4)));  // a single key is kept like a key file's
    }

    // The plain text in the test is 24 bytes, so the sealed form is 56: header 0 to 3, nonce 4 to
    // 15, cipher text 16 to 39, tag 40 to 55. Each flip position falls in the part its row names.
    // A change to the layout moves these borders.
    void damagedDataFails_data()
    {
        QTest::addColumn<int>("flipAt");  // -1: no flip
        QTest::addColumn<int>("keep");    // bytes kept; -1: all
        QTest::addColumn<QByteArray>("append");
        QTest::newRow("header") << 1 << -1 << QByteArray();
        // The flip turns 0x03 into 0x02, the byte for the Secret Service, so even a header that is
        // valid in itself must not open here.
        QTest::newRow("version") << 3 << -1 << QByteArray();
        QTest::newRow("nonce") << 6 << -1 << QByteArray();
        QTest::newRow("cipher text") << 20 << -1 << QByteArray();
        QTest::newRow("tag") << -2 << -1 << QByteArray();
        // One byte below the 32 that header, nonce and tag take together, so there is no room even
        // for empty plain text.
        QTest::newRow("cut short") << -1 << 31 << QByteArray();
        QTest::newRow("last byte missing") << -1 << -2 << QByteArray();
        QTest::newRow("extra byte") << -1 << -1 << QByteArray("x");
        QTest::newRow("nothing") << -1 << 0 << QByteArray();
    }

    void damagedDataFails()
    {
        QFETCH(int, flipAt);
        QFETCH(int, keep);
        QFETCH(QByteArray, append);
        const auto protection = LinuxDataProtection::withKey(keyOf('a'));
        QByteArray sealed = protection->protect("the session of a cashier");
        if (flipAt != -1) {
            // Negative positions count from the end: -2 gives 56 - 2 = 54, the last byte but one.
            // The very last byte cannot be named, since -1 means no flip.
            const qsizetype at = flipAt < 0 ? sealed.size() + flipAt : flipAt;
            // XOR with 1 changes the byte whatever its value. Writing a fixed value could hit the
            // byte already there, as nonce and tag differ on each run.
            sealed[at] = static_cast<char>(sealed[at] ^ 0x01);
        }
        // Since -1 means all, -2 stands for one byte less: 56 - 2 + 1 = 55.
        if (keep != -1)
            sealed.truncate(keep < 0 ? sealed.size() + keep + 1 : keep);
        sealed.append(append);
        QVERIFY_THROWS_EXCEPTION(DataProtectionError, protection->unprotect(sealed));
    }

    // A wrong key has to end in an exception and not in garbage bytes, because callers have no
    // other way to notice it.
    void anotherKeyFails()
    {
        const QByteArray sealed = LinuxDataProtection::withKey(keyOf('a'))->protect("{}");
        QVERIFY_THROWS_EXCEPTION(DataProtectionError, LinuxDataProtection::withKey(keyOf('b'))->unprotect(sealed));
    }

    void keyOfTheWrongSizeFails()
    {
        // The whole chain is inside the macro, so the test holds whether withKey or protect
        // refuses the key.
        QVERIFY_THROWS_EXCEPTION(DataProtectionError, LinuxDataProtection::withKey(QByteArray(16, 'a'))->protect("{}"));
    }

    void keyFileIsMadePrivateAndReused()
    {
        QTemporaryDir temporary;
        // Neither "private" nor "keys" exists yet, so the first seal has to make the folders as
        // well as the key.
        const QString keyFile = temporary.filePath(QStringLiteral("private/keys/user.key"));
        const QByteArray sealed = LinuxDataProtection::withKeyFile(keyFile)->protect("kept across starts");

        QCOMPARE(modeOf(keyFile), 0600);
        QCOMPARE(QFileInfo(keyFile).size(), 32);
        QCOMPARE(modeOf(QFileInfo(keyFile).path()), 0700);
        // Hidden is in the filter so that a leftover whose name starts with a dot would be listed
        // too.
        QCOMPARE(QDir(QFileInfo(keyFile).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("user.key")});  // no temporary file left behind

        // A later start reads the same key...
        QCOMPARE(LinuxDataProtection::withKeyFile(keyFile)->unprotect(sealed), QByteArray("kept across starts"));
        // ...and data whose key file is lost is gone, as after a change of user.
        QVERIFY(QFile::remove(keyFile));
        QCOMPARE(outcomeOf(*LinuxDataProtection::withKeyFile(keyFile), sealed, "kept across starts"), Outcome::Gone);
        QVERIFY(!QFile::exists(keyFile));  // opening never makes a key
    }

    void keyFileOpenToOthersIsTightened()
    {
        QTemporaryDir temporary;
        const QString keyFile = temporary.filePath(QStringLiteral("user.key"));
        const QByteArray sealed = LinuxDataProtection::withKeyFile(keyFile)->protect("x");
        // chmod is not subject to the umask, so the file is readable by others for certain before
        // the next step.
        QVERIFY(::chmod(QFile::encodeName(keyFile).constData(), 0644) == 0);
        // Opening alone must tighten the file, without a new seal. The mode is checked after this
        // line because reading the key is what changes it.
        QCOMPARE(LinuxDataProtection::withKeyFile(keyFile)->unprotect(sealed), QByteArray("x"));
        QCOMPARE(modeOf(keyFile), 0600);
    }

    // A key file of the wrong size was never written by a key store: it can never open anything.
    // Data under it is gone, and the next seal moves it aside and makes a new key.
    void damagedKeyFileIsMovedAsideAndReplaced_data()
    {
        // Sizes 0, 5 and 33 lie on both sides of the 32 bytes a key has. The last one shows that a
        // longer file is not simply cut to size.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray("short");
        QTest::newRow("one byte too many") << QByteArray(33, 'k');
    }

    void damagedKeyFileIsMovedAsideAndReplaced()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir temporary;
        const QString keyFile = temporary.filePath(QStringLiteral("user.key"));
        QFile file(keyFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        const QByteArray underOldKey = LinuxDataProtection::withKey(keyOf('a'))->protect("x");
        // Gone rather than Unavailable, since waiting cannot mend the file. This comes before the
        // seal below, which replaces the file.
        QCOMPARE(outcomeOf(*LinuxDataProtection::withKeyFile(keyFile), underOldKey, "x"), Outcome::Gone);

        const QByteArray sealed = LinuxDataProtection::withKeyFile(keyFile)->protect("new");
        QCOMPARE(QFileInfo(keyFile).size(), 32);
        QCOMPARE(modeOf(keyFile), 0600);
        // The end of the name is left open by the pattern; the test relies only on the prefix and
        // on there being exactly one such file.
        const QStringList asideNames = QDir(temporary.path()).entryList({QStringLiteral("user.key.damaged-*")}, QDir::Files);
        QCOMPARE(asideNames.size(), 1);
        QFile aside(temporary.filePath(asideNames.front()));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The old content must survive byte for byte: the file is renamed or copied, not emptied.
        QCOMPARE(aside.readAll(), content);
        QCOMPARE(LinuxDataProtection::withKeyFile(keyFile)->unprotect(sealed), QByteArray("new"));
    }

    // A folder or a link in the key file's place can never be the key, and left there it would
    // lock the user out for good: it is moved aside (kept) and a new key made.
    void keyFileThatIsAFolderOrALinkIsMovedAside_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("folder") << true;
        QTest::newRow("link to a key-sized file") << false;
    }

    void keyFileThatIsAFolderOrALinkIsMovedAside()
    {
        QFETCH(bool, folder);
        QTemporaryDir temporary;
        const QString keyFile = temporary.filePath(QStringLiteral("user.key"));
        if (folder) {
            QVERIFY(QDir().mkpath(keyFile));
        } else {
            QFile target(temporary.filePath(QStringLiteral("elsewhere")));
            QVERIFY(target.open(QIODevice::WriteOnly));
            // The target is a usable key, and the data below is sealed under that same key.
            // Following the link would give Opened, so Gone proves that the link is not followed.
            target.write(keyOf('a'));
            target.close();
            QVERIFY(QFile::link(target.fileName(), keyFile));
        }
        const QByteArray sealed = LinuxDataProtection::withKey(keyOf('a'))->protect("x");
        QCOMPARE(outcomeOf(*LinuxDataProtection::withKeyFile(keyFile), sealed, "x"), Outcome::Gone);

        const QByteArray fresh = LinuxDataProtection::withKeyFile(keyFile)->protect("new");
        // isFile looks through a link at its target, so the link check is needed to show that a
        // real file took the place.
        QVERIFY(QFileInfo(keyFile).isFile() && !QFileInfo(keyFile).isSymLink());
        QCOMPARE(QFileInfo(keyFile).size(), 32);
        QCOMPARE(LinuxDataProtection::withKeyFile(keyFile)->unprotect(fresh), QByteArray("new"));
        // The filter must take in folders as well as files, and System adds links that cannot be
        // resolved.
        const QStringList aside = QDir(temporary.path()).entryList({QStringLiteral("user.key.damaged-*")},
                                                                  QDir::AllEntries | QDir::System);
        QCOMPARE(aside.size(), 1);
        // Tells that the thing itself was moved: a folder is still a folder, while the link leads
        // to a plain file and gives false.
        QCOMPARE(QFileInfo(temporary.filePath(aside.front())).isDir(), folder);
    }

    void newDataGoesUnderTheStoreThatAnswers()
    {
        const auto keys = std::make_shared<FakeKeys>();
        // Each temporary object chooses its store anew. The first finds the service and makes key
        // '1' there; the second, made after the switch below, makes key '2' in the key file.
        const QByteArray underService = LinuxDataProtection(keys).protect("a");
        QVERIFY(underService.startsWith(QByteArray("PDP\x02", 4)));
        keys->secretServiceAnswers = false;
        const QByteArray underFile = LinuxDataProtection(keys).protect("b");
        QVERIFY(underFile.startsWith(QByteArray("PDP\x03", 4)));
        QCOMPARE(keys->keysMade, 2);

        keys->secretServiceAnswers = true;
        LinuxDataProtection later(keys);
        // One object opens both, so the store is chosen by the version byte of the data and not by
        // where new data would go.
        QCOMPARE(later.unprotect(underService), QByteArray("a"));
        QCOMPARE(later.unprotect(underFile), QByteArray("b"));
    }

    // The key lives in the Secret Service and a later start finds no bus: the data waits for the
    // service instead of meeting a new key file.
    void keyStoreAwayIsNotAWrongKey()
    {
        const auto keys = std::make_shared<FakeKeys>();
        const QByteArray sealed = LinuxDataProtection(keys).protect("device id");
        keys->secretServiceAnswers = false;
        LinuxDataProtection later(keys);
        QCOMPARE(outcomeOf(later, sealed, "device id"), Outcome::Unavailable);
        // Asked twice because the first failure must not change the answer, for instance by
        // leaving a new key behind.
        QCOMPARE(outcomeOf(later, sealed, "device id"), Outcome::Unavailable);
        // The one key is from the seal above; neither failed opening made another.
        QCOMPARE(keys->keysMade, 1);
        QVERIFY(!keys->keyFileKey);

        keys->secretServiceAnswers = true;
        // The same object succeeds once the service is back, so a failed lookup must not be
        // remembered.
        QCOMPARE(outcomeOf(later, sealed, "device id"), Outcome::Opened);
    }

    void secretServiceGoingAwayMidRunKeepsItsKey()
    {
        const auto keys = std::make_shared<FakeKeys>();
        LinuxDataProtection protection(keys);
        // This seal makes the object fetch the service's key. From here on it has to work from the
        // key it holds, as find would throw once the flag is off.
        protection.protect("first");
        keys->secretServiceAnswers = false;
        // sealingStore would now answer KeyFile, but an object that has begun with one store stays
        // with it. Otherwise one run would spread its data over two keys.
        const QByteArray sealed = protection.protect("second");
        QVERIFY(sealed.startsWith(QByteArray("PDP\x02", 4)));
        QCOMPARE(protection.unprotect(sealed), QByteArray("second"));
        QVERIFY(!keys->keyFileKey);
    }

    void dataWhoseStoreKeepsNoKeyIsGone_data()
    {
        QTest::addColumn<bool>("underSecretService");
        QTest::addColumn<bool>("keyReplaced");  // else removed
        QTest::newRow("Secret Service without the key") << true << false;
        QTest::newRow("Secret Service with another key") << true << true;
        QTest::newRow("key file removed") << false << false;
        QTest::newRow("key file with another key") << false << true;
    }

    void dataWhoseStoreKeepsNoKeyIsGone()
    {
        QFETCH(bool, underSecretService);
        QFETCH(bool, keyReplaced);
        const auto keys = std::make_shared<FakeKeys>();
        keys->secretServiceAnswers = underSecretService;
        const QByteArray sealed = LinuxDataProtection(keys).protect("x");
        // The service answers in all rows, so the key file rows also show that data sealed under
        // the file does not turn to the service or wait for it.
        keys->secretServiceAnswers = true;
        std::optional<QByteArray>& key = underSecretService ? keys->secretServiceKey : keys->keyFileKey;
        // 'z' cannot match a key made by FakeKeys, since those are filled with digits.
        key = keyReplaced ? std::optional(keyOf('z')) : std::nullopt;
        // A new object is needed here: one that had already sealed could still hold the old key
        // and open the data.
        QCOMPARE(outcomeOf(LinuxDataProtection(keys), sealed, "x"), Outcome::Gone);
    }

    // Earlier versions wrote 0x01 for every key: the key file when one existed, else the Secret
    // Service's key.
    void earlierVersionDataOpensUnderItsKey_data()
    {
        QTest::addColumn<QByteArray>("keyFileKey");  // empty: no key file
        QTest::addColumn<bool>("secretServiceAnswers");
        QTest::addColumn<QByteArray>("secretServiceKey");  // empty: none kept
        QTest::addColumn<Outcome>("outcome");
        // Both stores hold a key and only the file's fits, so the file has to be tried rather than
        // the service.
        QTest::newRow("key file") << keyOf('a') << true << keyOf('b') << Outcome::Opened;
        QTest::newRow("Secret Service") << QByteArray() << true << keyOf('a') << Outcome::Opened;
        // The right key exists but cannot be reached, so the data waits and is not given up.
        QTest::newRow("Secret Service away") << QByteArray() << false << keyOf('a') << Outcome::Unavailable;
        QTest::newRow("no key anywhere") << QByteArray() << true << QByteArray() << Outcome::Gone;
        // The service holds the fitting key, yet the result is Gone: once a key file exists it
        // alone decides, and there is no second try with the other store.
        QTest::newRow("key file of another key") << keyOf('b') << true << keyOf('a') << Outcome::Gone;
    }

    void earlierVersionDataOpensUnderItsKey()
    {
        QFETCH(QByteArray, keyFileKey);
        QFETCH(bool, secretServiceAnswers);
        QFETCH(QByteArray, secretServiceKey);
        QFETCH(Outcome, outcome);
        const auto keys = std::make_shared<FakeKeys>();
        // An empty column leaves the optional unset, which means no key. Storing the empty array
        // would instead mean a key of the wrong size.
        if (!keyFileKey.isEmpty())
            keys->keyFileKey = keyFileKey;
        if (!secretServiceKey.isEmpty())
            keys->secretServiceKey = secretServiceKey;
        keys->secretServiceAnswers = secretServiceAnswers;
        QCOMPARE(outcomeOf(LinuxDataProtection(keys), kEarlierVersionData, kEarlierVersionPlain), outcome);
        // Opening old data must not make a key in either store, whatever the outcome.
        QCOMPARE(keys->keysMade, 0);
    }

    void racingFirstUsesAgreeOnOneKey()
    {
        QTemporaryDir temporary;
        const QString keyFile = temporary.filePath(QStringLiteral("user.key"));
        QList<QFuture<QByteArray>> racers;
        // Each task has its own object, so they can meet only through the file. The path is
        // captured by value because the tasks run on other threads.
        for (int i = 0; i < 8; ++i)
            racers.append(QtConcurrent::run([keyFile] { return LinuxDataProtection::withKeyFile(keyFile)->protect("same key?"); }));
        const auto reader = LinuxDataProtection::withKeyFile(keyFile);
        // result waits for the task and rethrows what it threw. If two racers had each sealed
        // under a key of their own, the file could hold only one of them and the other's data
        // would not open here.
        for (QFuture<QByteArray>& racer : racers)
            QCOMPARE(reader->unprotect(racer.result()), QByteArray("same key?"));
    }

    void secretServiceIsSeenOnlyWhenItRuns_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("bus without the service") << false;
        QTest::newRow("bus with the service") << true;
    }

    void secretServiceIsSeenOnlyWhenItRuns()
    {
        QFETCH(bool, running);
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed");
        QProcess bus;
        // With --nofork the daemon stays this process's child, so kill reaches it. The address is
        // printed to descriptor 1, the output that readLine reads.
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // The printed address is also the sign that the bus is up; reading earlier would give an
        // empty line.
        QVERIFY(bus.waitForReadyRead(30000));
        const QByteArray address = bus.readLine().trimmed();
        const QByteArray oldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        // Stands in for a keyring daemon: it only takes the service's name.
        GDBusConnection* service = nullptr;
        if (running) {
            // A connection of its own, apart from the one the tested code uses. The message bus
            // flag makes it register with the bus, without which it could not own a name.
            service = g_dbus_connection_new_for_address_sync(
                address.constData(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
            QVERIFY(service);
            GVariant* reply = g_dbus_connection_call_sync(service, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                          "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 0u),
                                                          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
            QVERIFY(reply);
            g_variant_unref(reply);
        }

        QElapsedTimer timer;
        timer.start();
        const bool answers = pemu::secretServiceAnswers();
        // Taken before the clean-up, so that closing the connection and stopping the bus do not
        // count.
        const qint64 elapsed = timer.elapsed();

        if (service) {
            g_dbus_connection_close_sync(service, nullptr, nullptr);
            g_object_unref(service);
        }
        // An unset variable and an empty one are different, so a variable that was not there is
        // removed again.
        if (oldAddress.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", oldAddress);
        bus.kill();
        bus.waitForFinished(5000);
        // The checks come after the clean-up because a failing QCOMPARE returns at once, which
        // would leave later tests pointed at a dead bus.
        QCOMPARE(answers, running);
        QVERIFY(elapsed < 10000);  // far below the bus's own 25 s limit, with room for a busy machine
    }

    void withoutSecretServiceTheKeyFileIsInTheSupportFolder()
    {
        // No session bus: the Secret Service is not even asked.
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // GLib falls back to a socket named "bus" in this folder when no address is set, so
        // clearing the address alone could still reach the user's real bus.
        qunsetenv("XDG_RUNTIME_DIR");
        QTemporaryDir support;
        pemu::PlatformServices::setApplicationSupportFolderForTesting(support.path());

        QElapsedTimer timer;
        timer.start();
        // The default constructor uses the real stores. With no bus it settles on the key file in
        // the support folder set above.
        const QByteArray sealed = LinuxDataProtection().protect("device id");
        QVERIFY(timer.elapsed() < 10000);  // no wait for the bus's 25 s limit
        const QString keyFile = support.filePath(QStringLiteral(".protection-key"));
        QCOMPARE(modeOf(keyFile), 0600);
        QVERIFY(sealed.startsWith(QByteArray("PDP\x03", 4)));
        QCOMPARE(LinuxDataProtection().unprotect(sealed), QByteArray("device id"));

        // Data of an earlier version without a key file was sealed under the Secret Service: it
        // waits for the service, and no key file is made for it.
        QVERIFY(QFile::remove(keyFile));
        // The key file has to be removed first: with one present, old data would be tried under it
        // and end as Gone.
        QCOMPARE(outcomeOf(LinuxDataProtection(), kEarlierVersionData, kEarlierVersionPlain), Outcome::Unavailable);
        QVERIFY(!QFile::exists(keyFile));

        pemu::PlatformServices::setApplicationSupportFolderForTesting(QString());
        if (!bus.isNull())
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        if (!runtime.isNull())
            qputenv("XDG_RUNTIME_DIR", runtime);
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDataProtection)
#include "tst_dataprotection.moc"
