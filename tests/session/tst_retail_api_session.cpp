/*
 * Runs RetailApi against a local development server and looks at both ends of each call: the
 * requests the server logged and the entries left in ProtectedStore. A sign-in settles the device
 * id first, then asks the server, and saves the session and the time of contact only after a valid
 * answer; refresh, sign-out and the offline check all work from those entries. Each test gets a
 * new platform, server and client, and time moves only when a test sets m_clock, so the limits can
 * be checked to the microsecond. Server failures are staged through the fixture's faults.
 */
#include "core/api/RetailApi.h"
#include "core/session/ProtectedStore.h"
#include "core/session/RetailSession.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using pemu::test::awaitTask;
using namespace std::chrono_literals;

namespace {

// The entries the client keeps in the store. Sign-out, clearLocalSession() and an unreadable
// session remove the first three; the device id outlives them, so the same device keeps its
// identity at the next sign-in.
const QString kSessionKey = QStringLiteral("pemu.retail.session.v1");
const QString kLastOnlineKey = QStringLiteral("pemu.retail.last_online.v1");
const QString kQuickUnlockKey = QStringLiteral("pemu.retail.quick_unlock.v1");
const QString kDeviceIdKey = QStringLiteral("pemu.retail.device_id.v1");

// Times are counted in microseconds. A day is 86,400,000,000 of them, too many for 32 bits, hence
// qint64.
constexpr qint64 kHour = 3'600'000'000LL;
constexpr qint64 kDay = 24 * kHour;

class FixedClock : public pemu::Clock {
public:
    // Tests change this directly. The client holds a pointer to the clock, so its next call sees
    // the new time.
    pemu::UtcTime time = pemu::UtcTime::fromMicroseconds(utcMicros(2026, 1, 10, 12));
    pemu::UtcTime now() const override { return time; }

    static qint64 utcMicros(int year, int month, int day, int hour)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch() * 1000;
    }
};

}  // namespace

class RetailApiSessionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    FixedClock m_clock;
    std::unique_ptr<RetailApi> m_api;

    // A new store object per call shows what is really in the file, not what the client remembers.
    // The temporary lives to the end of the full expression, so it outlasts the wait.
    std::optional<QString> stored(const QString& key) { return awaitTask(ProtectedStore().read(key)); }
    void store(const QString& key, const QString& value) { awaitTask(ProtectedStore().write(key, value)); }

    RetailSession signIn(const QString& login = QStringLiteral("07700000001"),
                         const QString& password = QStringLiteral("owner123"))
    {
        return awaitTask(m_api->login(login, password));
    }

    static QString iso(qint64 micros) { return QString::fromStdString(pemu::UtcTime::fromMicroseconds(micros).toIsoString()); }

private Q_SLOTS:
    // Runs once, before the first init(). The zoneless rows of canOpenOffline are worked out for
    // UTC+3; read as UTC, the one that is a microsecond too late would still be inside the limit.
    void initTestCase()
    {
        // Local time several hours away from UTC, so a time without a zone is told apart.
        qputenv("TZ", "Asia/Baghdad");
    }

    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        m_server = std::make_unique<pemu::test::DevServerFixture>();
        // The clock is reset in place, not recreated, and its address is handed to the client in
        // the next statement, so it has to outlive the client.
        m_clock = FixedClock();
        m_api = std::make_unique<RetailApi>(
            pemu::RetailApiOptions{.apiBase = m_server->apiBase(), .timeLimit = 5s, .retrySecond = 1ms, .clock = &m_clock});
    }

    void cleanup()
    {
        // The client goes first, while the server it calls and the platform behind its store still
        // exist.
        m_api.reset();
        m_server.reset();
        m_platform.reset();
    }

    void loginSendsTheBodyInOrderAndSavesTheSession()
    {
        // The blanks and the tab around the login must not reach the server; the body below shows
        // it trimmed.
        const RetailSession session = signIn(QStringLiteral(" \t07700000001  "));

        const QString deviceId = stored(kDeviceIdKey).value_or(QString());
        // The shape of a random (version 4) UUID: the third group starts with 4 and the fourth
        // with 8, 9, a or b.
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$").match(deviceId).hasMatch());
        const auto requests = m_server->requests("POST", "/auth/login");
        QCOMPARE(requests.size(), 1u);
        // Compared as bytes, not as parsed JSON, so the order of the members and the absence of
        // blanks count too.
        QCOMPARE(QByteArray::fromStdString(requests[0].body),
                 "{\"login\":\"07700000001\",\"password\":\"owner123\",\"device_uuid\":\"" + deviceId.toLatin1()
                     + "\",\"device_name\":\"PEMU windows\",\"platform\":\"windows\",\"app_version\":\"1.1.0\"}");
        QVERIFY(!requests[0].header("Authorization"));

        QVERIFY(!session.accessToken().isEmpty());
        QCOMPARE(session.branches().size(), 3u);
        QCOMPARE(session.activeBranchId(), 1);
        QCOMPARE(session.companyName(), QStringLiteral("صيدلية الشفاء"));
        QCOMPARE(stored(kSessionKey), std::optional(session.toStorage()));
        QCOMPARE(stored(kLastOnlineKey), std::optional(iso(m_clock.time.microseconds())));
        // The trailing Z marks UTC. Without a zone, canOpenOffline() would read the time as local,
        // here three hours off.
        QVERIFY(stored(kLastOnlineKey)->endsWith("Z"));
    }

    void refusedLoginSavesNothing()
    {
        try {
            // The password holds a quote, a letter outside ASCII and a backslash. In the body, the
            // quote and the backslash are escaped while the letter stays plain UTF-8.
            signIn(QStringLiteral("07700000001"), QStringLiteral("p\"ä\\"));
            QFAIL("the login should have been refused");
        } catch (const RetailApiException& error) {
            QCOMPARE(error.statusCode(), std::optional<int>(422));
            QCOMPARE(error.message(), QStringLiteral("بيانات الدخول غير صحيحة."));
        }
        const auto requests = m_server->requests("POST", "/auth/login");
        QVERIFY(QByteArray::fromStdString(requests.at(0).body).contains("\"password\":\"p\\\"ä\\\\\","));
        QCOMPARE(stored(kSessionKey), std::nullopt);
        QCOMPARE(stored(kLastOnlineKey), std::nullopt);
    }

    void loginAnswerOfWrongShapeIsAFormatError()
    {
        // Status 200 and valid JSON are not enough: the answer is checked as a session before
        // anything is saved, so this incomplete one leaves no session entry.
        m_server->faults().addEvery("POST", "/auth/login",
                                    pemu::devserver::Fault::withBody(200, "application/json", R"({"access_token":"t","user":{}})"));
        QVERIFY_THROWS_EXCEPTION(SessionFormatError, signIn());
        QCOMPARE(stored(kSessionKey), std::nullopt);
    }

    void deviceIdIsMadeOnceAndKeptBySignOut()
    {
        const RetailSession first = signIn();
        // Dereferencing is allowed because a sign-in always stores an id. The copy is taken before
        // the sign-out to show that the entry survives it.
        const QString deviceId = *stored(kDeviceIdKey);
        awaitTask(m_api->logout(first.accessToken()));
        QCOMPARE(stored(kDeviceIdKey), std::optional(deviceId));
        QCOMPARE(stored(kSessionKey), std::nullopt);
        QCOMPARE(m_server->requests("POST", "/auth/logout").at(0).header("Authorization"),
                 std::optional("Bearer " + first.accessToken().toStdString()));

        // The server ended that session.
        try {
            // The session object still carries its token after sign-out, but the server no longer
            // accepts it, so the request reached the server and was not just a local clean-up.
            awaitTask(m_api->refresh(first));
            QFAIL("the old token should be refused");
        } catch (const RetailApiException& error) {
            QCOMPARE(error.statusCode(), std::optional<int>(401));
        }

        signIn();
        const auto logins = m_server->requests("POST", "/auth/login");
        QCOMPARE(logins.size(), 2u);
        for (const auto& login : logins)
            QVERIFY(Json::parse(login.body)["device_uuid"] == deviceId.toStdString());
    }

    void storedDeviceIdIsUsed_data()
    {
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<bool>("kept");
        QTest::newRow("stored") << "2f1c6a1e-0d7b-4e5a-9f3c-8a6b5c4d3e2f" << true;
        // An empty stored id counts as none and is replaced.
        QTest::newRow("empty text") << "" << false;
    }

    void storedDeviceIdIsUsed()
    {
        QFETCH(QString, storedId);
        QFETCH(bool, kept);
        store(kDeviceIdKey, storedId);
        signIn();
        const std::string sent = Json::parse(m_server->requests("POST", "/auth/login").at(0).body)["device_uuid"];
        // For the UUID the id sent equals the stored one; for the empty text a new id was sent, so
        // the comparison is false, as expected in that row. Either way, the store ends with
        // exactly the id that was sent.
        QCOMPARE(QString::fromStdString(sent) == storedId, kept);
        QCOMPARE(stored(kDeviceIdKey), std::optional(QString::fromStdString(sent)));
    }

    void refreshMergesTheServerAnswerAndSaves()
    {
        // Branch 2 is chosen on the device only. It has to survive the refresh, because the
        // server's answer still contains that branch.
        const RetailSession session = signIn().withBranch(2);
        m_clock.time = m_clock.time.plusMicroseconds(kHour);
        const RetailSession refreshed = awaitTask(m_api->refresh(session));
        QCOMPARE(refreshed.activeBranchId(), 2);
        QCOMPARE(refreshed.accessToken(), session.accessToken());
        QCOMPARE(stored(kSessionKey), std::optional(refreshed.toStorage()));
        // A successful refresh counts as contact with the server: the saved time is now one hour
        // after the sign-in, which extends offline use.
        QCOMPARE(stored(kLastOnlineKey), std::optional(iso(m_clock.time.microseconds())));
        QCOMPARE(m_server->requests("GET", "/auth/me").at(0).header("Authorization"),
                 std::optional("Bearer " + session.accessToken().toStdString()));
    }

    void refreshMovesToTheFirstBranchWhenTheActiveOneIsGone()
    {
        // The owner starts in branch 1, which the answer below no longer lists, so the session
        // moves to 3, the first one that is left.
        const RetailSession session = signIn().asOffline();
        m_server->faults().addEvery(
            "GET", "/auth/me",
            pemu::devserver::Fault::withBody(200, "application/json",
                                             R"({"access_token":"other","expires_at":"2099-01-01T00:00:00Z",)"
                                             R"("branches":[{"id":3,"name":"فرع زيونة"}],"permissions":["pos.use",7]})"));
        const RetailSession refreshed = awaitTask(m_api->refresh(session));
        QCOMPARE(refreshed.activeBranchId(), 3);
        QCOMPARE(refreshed.branchName(), QStringLiteral("فرع زيونة"));
        // Token and expiry keep their old values although the answer carries others, and the user
        // name stays because the answer has none. Branches and permissions are taken from the
        // answer, without the 7, which is not text.
        QCOMPARE(refreshed.accessToken(), session.accessToken());
        QCOMPARE(refreshed.expiresAt(), session.expiresAt());
        QCOMPARE(refreshed.permissions(), QStringList({"pos.use"}));
        QCOMPARE(refreshed.userName(), session.userName());
        // An answer from the server ends the offline state the session started with.
        QVERIFY(!refreshed.offline());
        QCOMPARE(stored(kSessionKey), std::optional(refreshed.toStorage()));
    }

    void failedRefreshSavesNothing()
    {
        const RetailSession session = signIn();
        m_clock.time = m_clock.time.plusMicroseconds(kHour);
        m_server->faults().addEvery("GET", "/auth/me", pemu::devserver::Fault::failure(401));
        // Branch 3 is set only in the session passed in. The store must keep the one saved at
        // sign-in, with its old branch.
        QVERIFY_THROWS_EXCEPTION(RetailApiException, awaitTask(m_api->refresh(session.withBranch(3))));
        QCOMPARE(stored(kSessionKey), std::optional(session.toStorage()));
        // The clock is an hour ahead by now, so the sign-in time is the present minus one hour. A
        // failed refresh must not extend the time allowed offline.
        QCOMPARE(stored(kLastOnlineKey), std::optional(iso(m_clock.time.microseconds() - kHour)));
    }

    void signOutIgnoresEveryServerFailure_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("server error") << 0;
        QTest::newRow("dropped connection") << 1;
        QTest::newRow("refused token") << 2;
    }

    void signOutIgnoresEveryServerFailure()
    {
        QFETCH(int, kind);
        const RetailSession session = signIn();
        // Makes sure that the quick unlock entry exists, so that its absence after the sign-out
        // proves a removal.
        awaitTask(m_api->setQuickUnlock(true));
        using pemu::devserver::Fault;
        // Indexed by the kind column, so the order has to match the rows: server error, dropped
        // connection, refused token.
        const Fault faults[] = {Fault::failure(500), Fault::droppedBeforeEffect(), Fault::failure(401)};
        m_server->faults().addEvery("POST", "/auth/logout", faults[kind]);

        // No exception may escape. The user is signed out on this device even when the server
        // could not be told or refused.
        awaitTask(m_api->logout(session.accessToken()));
        QCOMPARE(stored(kSessionKey), std::nullopt);
        QCOMPARE(stored(kLastOnlineKey), std::nullopt);
        QCOMPARE(stored(kQuickUnlockKey), std::nullopt);
        QVERIFY(stored(kDeviceIdKey));
    }

    void verifyBranchAsksTheServer()
    {
        const RetailSession session = signIn(QStringLiteral("07700000002"), QStringLiteral("cashier123"));
        awaitTask(m_api->verifyBranch(session));
        const auto requests = m_server->server().log().all();
        // The cashier's session starts in branch 2, and the query names the active branch of the
        // session passed in. back() is the right entry because the check was the latest request.
        QCOMPARE(requests.back().target, std::string("/api/v1/retail/bootstrap?branch_id=2"));

        try {
            awaitTask(m_api->verifyBranch(session.withBranch(3)));
            QFAIL("branch 3 is not the cashier's");
        } catch (const RetailApiException& error) {
            QCOMPARE(error.statusCode(), std::optional<int>(403));
        }

        // Set for every request, so a repeated attempt would fail as well.
        m_server->faults().addEvery("GET", "/bootstrap", pemu::devserver::Fault::droppedBeforeEffect());
        try {
            awaitTask(m_api->verifyBranch(session));
            QFAIL("no answer came");
        } catch (const RetailApiException& error) {
            // Without an answer there is no status. Callers can tell a missing connection from a
            // refusal such as the 403 above by this.
            QCOMPARE(error.statusCode(), std::nullopt);
        }
    }

    void readSavedSessionReadsWhatWasSaved()
    {
        QCOMPARE(awaitTask(m_api->readSavedSession()).has_value(), false);
        const RetailSession session = signIn();
        // The offline mark is not saved: the session comes back online, and its storage text
        // equals that of the same session without the mark, while branch 3 is kept.
        awaitTask(m_api->saveSession(session.withBranch(3).asOffline()));
        const auto restored = awaitTask(m_api->readSavedSession());
        QVERIFY(restored);
        QCOMPARE(restored->activeBranchId(), 3);
        QVERIFY(!restored->offline());
        QCOMPARE(restored->toStorage(), session.withBranch(3).toStorage());
    }

    void unreadableStoredSessionIsCleared_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("not JSON") << "{\"access_token\":" << true;
        QTest::newRow("a list") << "[]" << true;
        QTest::newRow("wrong type") << R"({"access_token":"t","user":{},"company":{},"active_branch_id":"1"})" << true;
        // An empty text counts as no saved session, not as a damaged one, so the other entries
        // stay.
        QTest::newRow("empty text") << "" << false;
    }

    void unreadableStoredSessionIsCleared()
    {
        QFETCH(QString, text);
        QFETCH(bool, cleared);
        store(kDeviceIdKey, "device");
        store(kSessionKey, text);
        store(kLastOnlineKey, iso(m_clock.time.microseconds()));
        store(kQuickUnlockKey, "true");

        // Damage is not reported as an error: the caller just gets no session, as on a device that
        // was never used. The time and the quick unlock flag go with the session they belong to.
        QCOMPARE(awaitTask(m_api->readSavedSession()).has_value(), false);
        QCOMPARE(stored(kSessionKey).has_value(), !cleared);
        QCOMPARE(stored(kLastOnlineKey).has_value(), !cleared);
        QCOMPARE(stored(kQuickUnlockKey).has_value(), !cleared);
        QCOMPARE(stored(kDeviceIdKey), std::optional<QString>("device"));
    }

    void storeOfAnotherUserFailsAndIsDeleted()
    {
        const QString path = ProtectedStore::filePath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pemu::test::FakeDataProtection("user-b").protect(R"({"pemu.retail.device_id.v1":"other"})"));
        // Closed before the client reads, so that the sealed bytes are in the file and not in a
        // buffer.
        file.close();

        // Reading the session passes the error on once and deletes the store; the second read then
        // finds nothing and throws nothing. The sign-in test below differs in that login() deals
        // with the damage itself.
        QVERIFY_THROWS_EXCEPTION(pemu::DataProtectionError, awaitTask(m_api->readSavedSession()));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(awaitTask(m_api->readSavedSession()).has_value(), false);
        signIn();
        QVERIFY(stored(kDeviceIdKey) != std::optional<QString>("other"));
    }

    // A store that can never be used (another user's key, a folder in its place) is moved aside
    // by the sign-in itself, which goes on with a new store: the user is never locked out.
    void aStoreThatCanNeverBeUsedDoesNotStopTheSignIn_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("sealed under another user's key") << false;
        QTest::newRow("a folder in its place") << true;
    }

    void aStoreThatCanNeverBeUsedDoesNotStopTheSignIn()
    {
        QFETCH(bool, folder);
        const QString path = ProtectedStore::filePath();
        if (folder) {
            // A folder with the store's name can be neither read as a file nor replaced by one
            // until it is moved away.
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pemu::test::FakeDataProtection("user-b").protect(R"({"pemu.retail.device_id.v1":"other"})"));
        }
        const RetailSession session = signIn();
        // The store is put right before the server is asked, so the repair does not send the login
        // twice.
        QCOMPARE(m_server->requests("POST", "/auth/login").size(), 1u);
        QCOMPARE(awaitTask(m_api->readSavedSession()).value().toStorage(), session.toStorage());
        const std::optional<QString> deviceId = stored(kDeviceIdKey);
        QVERIFY(deviceId && !deviceId->isEmpty() && *deviceId != "other");
        const QFileInfo info(path);
        // AllEntries covers both rows, as the thing moved aside is a folder in one and a file in
        // the other. Exactly one means it was kept and moved once.
        QCOMPARE(info.absoluteDir().entryList({info.fileName() + ".damaged-*"}, QDir::AllEntries).size(), 1);
    }

    // A key store that is away for now keeps everything: the sign-in fails instead of starting
    // a new store under another key, and the old one opens once the key is back.
    void storeWhoseKeyIsAwayIsKept()
    {
        const RetailSession session = signIn();
        const std::optional<QString> deviceId = stored(kDeviceIdKey);
        m_platform->dataProtection->setFailing(true);
        QVERIFY_THROWS_EXCEPTION(pemu::DataProtectionUnavailable, awaitTask(m_api->readSavedSession()));
        QVERIFY_THROWS_EXCEPTION(pemu::DataProtectionUnavailable, signIn());
        // Still the one request of the first sign-in: the second failed while reading the device
        // id, before anything was sent. Going on with a new id would have replaced the store that
        // is only locked for now.
        QCOMPARE(m_server->requests("POST", "/auth/login").size(), 1u);

        m_platform->dataProtection->setFailing(false);
        QCOMPARE(awaitTask(m_api->readSavedSession()).value().toStorage(), session.toStorage());
        QCOMPARE(stored(kDeviceIdKey), deviceId);
    }

    // The screen that owns a client may go while a login waits; the call finishes on its own.
    void clientDestroyedWhileLoginWaits_data()
    {
        QTest::addColumn<bool>("atServer");  // else while the device id is read
        QTest::newRow("reading the device id") << false;
        QTest::newRow("waiting for the server") << true;
    }

    void clientDestroyedWhileLoginWaits()
    {
        QFETCH(bool, atServer);
        if (atServer)
            m_server->faults().addNext("POST", "/auth/login", {pemu::devserver::Fault::delayed(300ms)});
        // The task starts running at once and is held here, not awaited, so the client can be
        // destroyed while it is under way.
        QCoro::Task<RetailSession> login = m_api->login(QStringLiteral("07700000001"), QStringLiteral("owner123"));
        if (atServer)
            QTRY_COMPARE(m_server->requests("POST", "/auth/login").size(), 1u);
        m_api.reset();
        // The task may not touch the destroyed client any more, yet it still has to save the
        // session and send the login just once.
        const RetailSession session = awaitTask(std::move(login));
        QCOMPARE(stored(kSessionKey), std::optional(session.toStorage()));
        QCOMPARE(m_server->requests("POST", "/auth/login").size(), 1u);
    }

    void clearLocalSessionKeepsTheDeviceId()
    {
        signIn();
        // Even the value false is stored as an entry, so there is something for
        // clearLocalSession() to remove.
        awaitTask(m_api->setQuickUnlock(false));
        awaitTask(m_api->clearLocalSession());
        QCOMPARE(stored(kSessionKey), std::nullopt);
        QCOMPARE(stored(kLastOnlineKey), std::nullopt);
        QCOMPARE(stored(kQuickUnlockKey), std::nullopt);
        QVERIFY(stored(kDeviceIdKey));
    }

    void quickUnlockIsOnOnlyForTrue_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("TRUE") << "TRUE" << false;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("false") << "false" << false;
        // A null QString stands for no entry at all; the test writes the flag only when it is not
        // null.
        QTest::newRow("absent") << QString() << false;
    }

    void quickUnlockIsOnOnlyForTrue()
    {
        QFETCH(QString, flag);
        QFETCH(bool, enabled);
        if (!flag.isNull())
            store(kQuickUnlockKey, flag);
        QCOMPARE(awaitTask(m_api->quickUnlockEnabled()), enabled);
    }

    void setQuickUnlockStoresTheFlag()
    {
        awaitTask(m_api->setQuickUnlock(true));
        QCOMPARE(stored(kQuickUnlockKey), std::optional<QString>("true"));
        awaitTask(m_api->setQuickUnlock(false));
        QCOMPARE(stored(kQuickUnlockKey), std::optional<QString>("false"));
    }

    void canOpenOffline_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("lastOnline");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("allowed");
        const qint64 utc = FixedClock::utcMicros(2026, 1, 10, 12);
        const QString utcText = "2026-01-10T12:00:00.000000Z";
        QTest::newRow("6 days 23 hours") << "true" << utcText << utc + 6 * kDay + 23 * kHour << true;
        // The limit is inclusive: exactly 7 days are allowed, one microsecond more is not.
        QTest::newRow("exactly 7 days") << "true" << utcText << utc + 7 * kDay << true;
        QTest::newRow("7 days and 1 µs") << "true" << utcText << utc + 7 * kDay + 1 << false;
        // A last contact later than the present gives a negative age, here minus 30 days, which is
        // below the limit and so allowed.
        QTest::newRow("in the future") << "true" << utcText << utc - 30 * kDay << true;
        QTest::newRow("flag off") << "false" << utcText << utc + kHour << false;
        QTest::newRow("flag absent") << QString() << utcText << utc + kHour << false;
        QTest::newRow("last online absent") << "true" << QString() << utc << false;
        QTest::newRow("not a time") << "true" << "yesterday" << utc << false;
        // 15:00 at +03:00 is 12:00 UTC, so this is one microsecond too late. Ignoring the offset
        // would leave three hours to spare and wrongly allow it.
        QTest::newRow("with an offset") << "true" << "2026-01-10T15:00:00+03:00" << utc + 7 * kDay + 1 << false;

        // Baghdad is three hours ahead of UTC, so the same wall time is three hours earlier.
        const qint64 local = utc - 3 * kHour;
        QTest::newRow("no zone: local, 7 days") << "true" << "2026-01-10T12:00:00" << local + 7 * kDay << true;
        QTest::newRow("no zone: local, 7 days and 1 µs") << "true" << "2026-01-10T12:00:00" << local + 7 * kDay + 1 << false;
    }

    void canOpenOffline()
    {
        QFETCH(QString, flag);
        QFETCH(QString, lastOnline);
        QFETCH(qint64, now);
        QFETCH(bool, allowed);
        if (!flag.isNull())
            store(kQuickUnlockKey, flag);
        if (!lastOnline.isNull())
            store(kLastOnlineKey, lastOnline);
        m_clock.time = pemu::UtcTime::fromMicroseconds(now);
        QCOMPARE(awaitTask(m_api->canOpenOffline()), allowed);
    }

    void savedSessionOpensOfflineWithinTheGrace()
    {
        // Switched on before the sign-in, which therefore must not reset the flag.
        awaitTask(m_api->setQuickUnlock(true));
        signIn();
        // Here the time of contact is the text the sign-in itself wrote, so writing and reading it
        // back have to agree to the microsecond: 7 days pass, one microsecond more does not.
        m_clock.time = m_clock.time.plusMicroseconds(7 * kDay);
        QVERIFY(awaitTask(m_api->canOpenOffline()));
        m_clock.time = m_clock.time.plusMicroseconds(1);
        QVERIFY(!awaitTask(m_api->canOpenOffline()));
    }
};

QTEST_GUILESS_MAIN(RetailApiSessionTest)
#include "tst_retail_api_session.moc"
