// The sign-in gate at start (restore), on quick unlock and on sign-out, against the stand-in
// server, the fake protected store and the scripted local verification.
#include "AuthGateHarness.h"

#include "core/api/ApiAnswer.h"
#include "features/auth/RetailLoginScreen.h"

#include <QApplication>
#include <QLineEdit>

using namespace pemu::test;
using pemu::VerificationOutcome;
using Page = RetailAuthGate::Page;
using namespace std::chrono_literals;

// Lets QTest carry the outcome as a test data column: verificationErrorsCountAsRefusal_data() adds
// it and QFETCH reads it back by type. The macro has to stand outside any namespace, hence its
// place above the anonymous one.
Q_DECLARE_METATYPE(pemu::VerificationOutcome)

namespace {

// Polls, with the event loop running, until neither the restore nor a later operation is under
// way. On a timeout QTRY_VERIFY returns from this helper, so the failure is recorded here while
// the calling test goes on to its next line.
void waitSettled(const RetailAuthGate& gate)
{
    QTRY_VERIFY(!gate.state().loading && !gate.state().busy);
}

}  // namespace

// Each test builds its own harness and then the gate, so the gate is destroyed before the server,
// store and verification it uses. The restore begins with makeGate(), which means that saved
// sessions, queued outcomes and server faults meant for the start have to be set up before that
// call.
class AuthGateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startWithoutSavedSessionShowsLoginScreen()
    {
        AuthGateHarness h;
        auto gate = h.makeGate();
        // Read before the event loop has turned: the gate starts on the loading page and can reach
        // the login page only once the restore has finished.
        QCOMPARE(gate->page(), Page::loading);
        QTRY_COMPARE(gate->page(), Page::login);
        QVERIFY(gate->loginScreen());
        QVERIFY(!gate->state().error);
        QVERIFY(!gate->loginScreen()->inputs().canQuickUnlock);
        // With nothing saved there is nothing to unlock, so the device is not even asked whether
        // it supports verification.
        QCOMPARE(h.platform.verification->supportQuestions(), 0);
        // Typing starts in the login field, not on the language button before it.
        gate->activateWindow();
        // focusWidget() reports a widget only while its window is active, and activation arrives
        // through the event loop. That is why the window is activated first and the focus is
        // polled.
        QTRY_COMPARE(QApplication::focusWidget(), gate->loginScreen()->findChild<QLineEdit*>(QStringLiteral("loginField")));
    }

    void savedSessionWithoutQuickUnlockRefreshesWithoutVerification()
    {
        AuthGateHarness h;
        h.storeSignedIn(kCashier, false);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::workspace);
        // The session was stored with quick unlock off, so the gate goes straight to the server:
        // no support question and exactly one GET /auth/me.
        QCOMPARE(h.platform.verification->supportQuestions(), 0);
        QCOMPARE(h.requestCount("GET", "/auth/me"), 1);
        const WorkspaceInputs& inputs = AuthGateHarness::workspaceOf(*gate)->inputs();
        QVERIFY(!inputs.offline);
        QCOMPARE(inputs.userId, 2);
        QCOMPARE(inputs.companyId, 1);
        QCOMPARE(inputs.activeBranchId, 2);
        QCOMPARE(inputs.branchName, QStringLiteral("فرع الكرادة"));
        QCOMPARE(inputs.permissions, QStringList({QStringLiteral("pos.use"), QStringLiteral("sales.return")}));
        QVERIFY(!inputs.accessToken.isEmpty());
    }

    void savedSessionWithoutQuickUnlockOfflineShowsNoConnection()
    {
        AuthGateHarness h;
        h.storeSignedIn(kCashier, false);
        // Stopped before the gate exists, so the refresh made by the restore already finds no
        // server. With quick unlock off there is no way into an offline workspace, and the start
        // ends on the login page.
        h.stopServer();
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::login);
        QCOMPARE(gate->state().error, pemu::ApiFailureText::noConnection());
        QVERIFY(!gate->loginScreen()->inputs().canQuickUnlock);
        QCOMPARE(gate->loginScreen()->inputs().error, pemu::ApiFailureText::noConnection());
    }

    void verificationCancelledAtStartOffersQuickUnlock()
    {
        AuthGateHarness h;
        h.storeSignedIn(kCashier, true);
        // Queued before makeGate() because with quick unlock on the restore itself asks for
        // verification.
        h.platform.verification->queueOutcome(VerificationOutcome::Failure);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::login);
        QVERIFY(!gate->state().error);
        QVERIFY(gate->loginScreen()->inputs().canQuickUnlock);
        // Verification comes before the network: after a refusal the saved session is not used for
        // any request. It stays saved, though, which is why quick unlock is still offered without
        // an error.
        QCOMPARE(h.requestCount("GET", "/auth/me"), 0);
        QCOMPARE(h.platform.verification->reasons(), QStringList{QStringLiteral("تحقق من هويتك لفتح PEMU")});
    }

    void verificationErrorsCountAsRefusal_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<VerificationOutcome>("outcome");
        // Success is queued here on purpose. If the gate skipped the support question, this
        // outcome would let the verification pass and the row would fail.
        QTest::newRow("unsupported") << false << VerificationOutcome::Success;
        QTest::newRow("no hardware") << true << VerificationOutcome::NoHardware;
        QTest::newRow("not enrolled") << true << VerificationOutcome::NotEnrolled;
        QTest::newRow("busy") << true << VerificationOutcome::Busy;
        QTest::newRow("policy") << true << VerificationOutcome::DisabledByPolicy;
        QTest::newRow("other") << true << VerificationOutcome::OtherError;
    }

    // Runs once per row. Whatever stopped the verification, the result is the same as a refusal by
    // the user: the login page, no error text and no request to the server.
    void verificationErrorsCountAsRefusal()
    {
        QFETCH(bool, supported);
        QFETCH(VerificationOutcome, outcome);
        AuthGateHarness h;
        h.storeSignedIn(kCashier, true);
        h.platform.verification->setSupported(supported);
        h.platform.verification->queueOutcome(outcome);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::login);
        QVERIFY(!gate->state().error);
        QCOMPARE(h.requestCount("GET", "/auth/me"), 0);
    }

    void offlineStartWithinGraceOpensOfflineWithoutRenewingLastOnline()
    {
        AuthGateHarness h;
        // The last argument sets how long ago the server was last reached. The value 3 falls
        // within the offline grace, while the 8 used by the next test falls outside it.
        h.storeSignedIn(kCashier, true, 3);
        // Taken before the gate starts, so the comparison at the end shows whether the start
        // rewrote the stored time.
        const std::optional<QString> lastOnline = h.stored(kLastOnlineKey);
        QVERIFY(lastOnline);
        h.stopServer();
        h.platform.verification->queueOutcome(VerificationOutcome::Success);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::workspace);
        QVERIFY(gate->state().session->offline());
        QVERIFY(AuthGateHarness::workspaceOf(*gate)->inputs().offline);
        // An offline start must leave this time alone. If it were renewed here, repeated offline
        // starts could stretch the grace without limit.
        QCOMPARE(h.stored(kLastOnlineKey), lastOnline);
    }

    void offlineStartAfterGraceShowsNoConnection()
    {
        AuthGateHarness h;
        // Same steps as the test before, but with 8 in place of 3: the verification passes, yet
        // the grace is over and the missing server becomes an error.
        h.storeSignedIn(kCashier, true, 8);
        h.stopServer();
        h.platform.verification->queueOutcome(VerificationOutcome::Success);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::login);
        QCOMPARE(gate->state().error, pemu::ApiFailureText::noConnection());
        // Being unable to connect does not discard the saved session, so the user can try quick
        // unlock again once the server is back.
        QVERIFY(gate->loginScreen()->inputs().canQuickUnlock);
    }

    void refreshAnswered401ClearsStoredSession()
    {
        AuthGateHarness h;
        h.storeSignedIn(kCashier, true);
        // Applies to the next GET /auth/me alone, which is the refresh sent by the restore after
        // the verification passes.
        h.server.faults().addNext("GET", "/auth/me",
                                  {pemu::devserver::Fault::failure(401, std::nullopt, "انتهت صلاحية الجلسة.")});
        h.platform.verification->queueOutcome(VerificationOutcome::Success);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::login);
        QCOMPARE(gate->state().error, QStringLiteral("انتهت صلاحية الجلسة."));
        QVERIFY(!gate->state().savedSession);
        QVERIFY(!gate->loginScreen()->inputs().canQuickUnlock);
        // A 401 means the server no longer accepts the session, so all three entries go together:
        // session, last online time and quick unlock flag. A lost connection, by contrast, leaves
        // quick unlock on offer.
        QVERIFY(!h.stored(kSessionKey));
        QVERIFY(!h.stored(kLastOnlineKey));
        QVERIFY(!h.stored(kQuickUnlockKey));
    }

    void unreadableStoreShowsRestoreFailure()
    {
        AuthGateHarness h;
        h.storeSignedIn(kCashier, false);
        // Switched on after storeSignedIn(), which needs a working store to write the session that
        // the restore then fails to read.
        h.platform.dataProtection->setFailing(true);
        auto gate = h.makeGate(PemuLanguage::english);
        QTRY_COMPARE(gate->page(), Page::login);
        QCOMPARE(gate->state().error, QStringLiteral("Could not restore the saved session."));
    }

    void quickUnlockOfflineOpensOfflineAndKeepsLastOnline()
    {
        AuthGateHarness h;
        h.storeSignedIn(kCashier, true, 3);
        const std::optional<QString> lastOnline = h.stored(kLastOnlineKey);
        // The refusal at start is what brings the gate to the login page with the session still
        // saved, the state that quick unlock works from.
        h.platform.verification->queueOutcome(VerificationOutcome::Failure);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::login);

        h.stopServer();
        h.platform.verification->queueOutcome(VerificationOutcome::Success);
        gate->loginScreen()->inputs().onQuickUnlock();
        // Checked without waiting: busy is already set when the callback returns, before the
        // verification result or the network can have played a part.
        QVERIFY(gate->state().busy);
        QTRY_COMPARE(gate->page(), Page::workspace);
        QVERIFY(gate->state().session->offline());
        QVERIFY(!gate->state().busy);
        // The session is stored again, but only the server renews the offline grace.
        QVERIFY(h.stored(kSessionKey));
        QCOMPARE(h.stored(kLastOnlineKey), lastOnline);
    }

    void quickUnlockOnlineRefreshesAndRenewsLastOnline()
    {
        AuthGateHarness h;
        h.storeSignedIn(kCashier, true, 3);
        h.platform.verification->queueOutcome(VerificationOutcome::Failure);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::login);

        h.platform.verification->queueOutcome(VerificationOutcome::Success);
        gate->loginScreen()->inputs().onQuickUnlock();
        QTRY_COMPARE(gate->page(), Page::workspace);
        QVERIFY(!gate->state().session->offline());
        // The gate's time comes from the harness clock, so the renewed value can be compared as
        // exact text instead of within a tolerance.
        QCOMPARE(h.stored(kLastOnlineKey), QString::fromStdString(h.clock.time.toIsoString()));
    }

    void quickUnlockAnswered401ClearsStoreAndThenEndsSilently()
    {
        AuthGateHarness h;
        h.storeSignedIn(kCashier, true);
        h.platform.verification->queueOutcome(VerificationOutcome::Failure);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::login);

        h.server.faults().addNext("GET", "/auth/me", {pemu::devserver::Fault::failure(401, std::nullopt, "expired")});
        h.platform.verification->queueOutcome(VerificationOutcome::Success);
        gate->loginScreen()->inputs().onQuickUnlock();
        QTRY_COMPARE(gate->state().error, QStringLiteral("expired"));
        // The error text alone does not tell that the operation is over, so the store is read only
        // after the gate has become idle.
        waitSettled(*gate);
        QVERIFY(!h.stored(kSessionKey));
        QVERIFY(!h.stored(kQuickUnlockKey));
        // Unlike a 401 at start, the button remains offered here although the stored entries are
        // gone. The second attempt below covers what pressing it then does.
        QVERIFY(gate->loginScreen()->inputs().canQuickUnlock);

        // The flag is gone from the store: the next attempt ends before asking anyone.
        const int asked = h.platform.verification->supportQuestions();
        gate->loginScreen()->inputs().onQuickUnlock();
        // A new attempt removes the old message at once, before it has a result of its own.
        QVERIFY(!gate->state().error);
        waitSettled(*gate);
        QCOMPARE(gate->page(), Page::login);
        QVERIFY(!gate->state().error);
        QCOMPARE(h.platform.verification->supportQuestions(), asked);
        // The one request is the refresh that was answered with 401; the second attempt did not
        // reach the server.
        QCOMPARE(h.requestCount("GET", "/auth/me"), 1);
    }

    void signOutOfflineShowsLoadingUntilTheServerCallFails()
    {
        // The 300 ms limit is far below the 2 s delay put on the logout call further down, so that
        // call runs out of time instead of being answered.
        AuthGateHarness h(300ms);
        h.storeSignedIn(kCashier, false);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::workspace);

        h.server.faults().addEvery("POST", "/auth/logout", pemu::devserver::Fault::delayed(2s));
        // The coroutine runs up to its first suspension inside this call, so the loading page and
        // the missing workspace can be checked right away, while the server call is still pending.
        auto signOut = AuthGateHarness::workspaceOf(*gate)->inputs().onLogout();
        QCOMPARE(gate->page(), Page::loading);
        QVERIFY(!gate->workspace());
        QTRY_COMPARE(gate->page(), Page::login);
        QVERIFY(!gate->state().error);
        // The device forgets the session even though the server did not confirm the sign-out.
        QVERIFY(!h.stored(kSessionKey));
        QVERIFY(!h.stored(kQuickUnlockKey));
        QVERIFY(!gate->loginScreen()->inputs().canQuickUnlock);
    }

    void signOutEndsOnLoginScreenWhenTheStoreFails()
    {
        AuthGateHarness h;
        h.storeSignedIn(kCashier, false);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::workspace);

        // Set only once the workspace is open, so the restore can still read the session and the
        // sign-out is the first step to meet the failing store.
        h.platform.dataProtection->setFailing(true);
        awaitTask(AuthGateHarness::workspaceOf(*gate)->inputs().onLogout());
        QCOMPARE(gate->page(), Page::login);
        QVERIFY(!gate->state().error);
        QVERIFY(!gate->state().session);
        // The server is told once about the sign-out even though the local store could not be
        // changed.
        QCOMPARE(h.requestCount("POST", "/auth/logout"), 1);
    }

    void oneWorkspaceLivesUntilSignOut()
    {
        AuthGateHarness h;
        h.storeSignedIn(kManager, false);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::workspace);
        // Kept to compare identity: language and branch changes have to update this same widget,
        // since a new one would lose what the user has open.
        RecordingWorkspace* first = AuthGateHarness::workspaceOf(*gate);

        gate->applyLanguage(PemuLanguage::kurdish);
        QCOMPARE(AuthGateHarness::workspaceOf(*gate), first);
        QCOMPARE(first->inputs().language, PemuLanguage::kurdish);

        // An empty result means success; a refused switch returns its message instead.
        QVERIFY(!awaitTask(first->inputs().onSwitchBranch(3)));
        QCOMPARE(AuthGateHarness::workspaceOf(*gate), first);
        QCOMPARE(first->inputs().activeBranchId, 3);
        QCOMPARE(h.workspacesMade, 1);

        // The language callback is the app root's, handed through unchanged.
        first->inputs().onLanguageChanged(PemuLanguage::english);
        QCOMPARE(h.languageRequests, QList<PemuLanguage>{PemuLanguage::english});

        awaitTask(first->inputs().onLogout());
        QCOMPARE(gate->page(), Page::login);
        // The old workspace pointer is not used from here on, because the sign-in builds a second
        // workspace.
        awaitTask(gate->loginScreen()->inputs().onLogin(QString::fromLatin1(kCashier.login),
                                                        QString::fromLatin1(kCashier.password), false));
        QCOMPARE(gate->page(), Page::workspace);
        QCOMPARE(h.workspacesMade, 2);
        // Still Kurdish: applyLanguage() set it on the gate and it outlives the sign-out. The
        // English request above was merely recorded by the harness and did not change the gate.
        QCOMPARE(AuthGateHarness::workspaceOf(*gate)->inputs().language, PemuLanguage::kurdish);
    }

    void loginScreenKeepsTypedTextAcrossGateUpdates()
    {
        AuthGateHarness h;
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::login);
        RetailLoginScreen* screen = gate->loginScreen();
        auto* login = screen->findChild<QLineEdit*>(QStringLiteral("loginField"));
        login->setText(QStringLiteral("07700000002"));
        gate->applyLanguage(PemuLanguage::english);
        // A refused sign-in takes the gate through busy and then error. Together with the language
        // change, these are the updates that must reuse the screen rather than rebuild it and lose
        // the typed text.
        awaitTask(screen->inputs().onLogin(QStringLiteral("07700000002"), QStringLiteral("wrong"), true));
        QCOMPARE(gate->loginScreen(), screen);
        QCOMPARE(login->text(), QStringLiteral("07700000002"));
        QCOMPARE(screen->inputs().language, PemuLanguage::english);
        QVERIFY(screen->inputs().error);
    }

    void gateDeletedDuringOperationsStopsQuietly_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("restore") << "restore";
        QTest::newRow("login") << "login";
        QTest::newRow("switch") << "switch";
    }

    void gateDeletedDuringOperationsStopsQuietly()
    {
        QFETCH(QString, operation);
        AuthGateHarness h;
        // The login row needs an empty store, otherwise the restore would open the workspace and
        // there would be no login page to sign in from.
        if (operation != QLatin1String("login"))
            h.storeSignedIn(kManager, false);
        // Only the restore row slows this request, since there it is the one to interrupt. The
        // other rows leave it at 0 ms so that they soon reach the page they start from.
        h.server.faults().addEvery("GET", "/auth/me", pemu::devserver::Fault::delayed(operation == "restore" ? 150ms : 0ms));
        h.server.faults().addEvery("POST", "/auth/login", pemu::devserver::Fault::delayed(150ms));
        h.server.faults().addEvery("GET", "/bootstrap", pemu::devserver::Fault::delayed(150ms));
        auto gate = h.makeGate();
        // Held outside the branches below so that the unfinished coroutines are still there when
        // the gate is deleted.
        std::optional<QCoro::Task<void>> running;
        std::optional<QCoro::Task<std::optional<QString>>> switching;
        if (operation == QLatin1String("login")) {
            QTRY_COMPARE(gate->page(), Page::login);
            running.emplace(gate->loginScreen()->inputs().onLogin(QString::fromLatin1(kCashier.login),
                                                                  QString::fromLatin1(kCashier.password), false));
        } else if (operation == QLatin1String("switch")) {
            QTRY_COMPARE(gate->page(), Page::workspace);
            switching.emplace(AuthGateHarness::workspaceOf(*gate)->inputs().onSwitchBranch(3));
        }
        // At 50 ms the request delayed by 150 ms is still open, so the gate goes away in the
        // middle of it. The 300 ms wait afterwards lets the late answer arrive and resume code
        // whose gate no longer exists.
        QTest::qWait(50);
        gate.reset();
        QTest::qWait(300);
        // Nothing was saved for the gate that is gone.
        if (operation == QLatin1String("switch"))
            QCOMPARE(RetailSession::fromStorage(*h.stored(kSessionKey)).activeBranchId(), 1);
    }
};

// Supplies main() with a QApplication. The moc include has to follow because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_MAIN(AuthGateTest)
#include "tst_authgate.moc"
