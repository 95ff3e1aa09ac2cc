// The sign-in gate's password sign-in with the branch chooser, and its branch switch.
#include "AuthGateHarness.h"

#include "core/api/ApiAnswer.h"
#include "core/auth/BranchChooser.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/SnackBar.h"
#include "features/auth/RetailLoginScreen.h"

#include <QLabel>

using namespace pemu::test;
using pemu::VerificationOutcome;
using pemu::devserver::Fault;
using Page = RetailAuthGate::Page;
using namespace std::chrono_literals;

namespace {

// Starts the sign-in through the login screen's own callback and hands back the running task.
// Callers either await it at once or keep it while they check the busy state or use the chooser.
// The gate has to be on the login page, as the screen pointer is not checked.
QCoro::Task<void> signIn(RetailAuthGate& gate, DemoLogin account, bool enableQuickUnlock = false)
{
    return gate.loginScreen()->inputs().onLogin(QString::fromLatin1(account.login),
                                                QString::fromLatin1(account.password), enableQuickUnlock);
}

// Gives null while no sheet is open or its content is something else, so tests can poll it with
// QTRY_VERIFY until the sign-in reaches the chooser.
pemu::BranchChooserCard* chooserCard(const RetailAuthGate& gate)
{
    pemu::BottomSheet* sheet = gate.branchChooser();
    return sheet ? qobject_cast<pemu::BranchChooserCard*>(sheet->content()) : nullptr;
}

// Returns a gate that has settled on the login page, or null after 30 seconds, which callers check
// with QVERIFY. It uses qWaitFor because the QTRY macros leave with a plain return, which a
// function with a result cannot have. The harness has to outlive the gate.
std::unique_ptr<RetailAuthGate> signedOutGate(AuthGateHarness& h, PemuLanguage language = PemuLanguage::arabic)
{
    auto gate = h.makeGate(language);
    if (!QTest::qWaitFor([&] { return gate->page() == Page::login; }, 30000))
        return nullptr;
    return gate;
}


}  // namespace

// Tests with the chooser share one pattern: start the sign-in and keep its task, poll until the
// card is there, click a tile or dismiss the sheet, then await the moved task. Awaiting it earlier
// would hang, as the sign-in is itself waiting for the choice. The cashier has a single branch and
// skips the chooser; the owner has three.
class AuthGateSignInTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneBranchOpensWorkspaceWithoutChooserOrCheck()
    {
        AuthGateHarness h;
        auto gate = signedOutGate(h);
        QVERIFY(gate);
        auto attempt = signIn(*gate, kCashier);
        // Visible at once because the sign-in has already run up to its first suspension; the
        // login screen has been given the same state.
        QVERIFY(gate->state().busy);
        QVERIFY(gate->loginScreen()->inputs().busy);
        awaitTask(std::move(attempt));
        QCOMPARE(gate->page(), Page::workspace);
        QVERIFY(!gate->state().busy);
        QVERIFY(!gate->branchChooser());
        // GET /bootstrap is the check of a chosen branch. With one branch nothing was chosen, so
        // no check is sent.
        QCOMPARE(h.requestCount("GET", "/bootstrap"), 0);
        QCOMPARE(AuthGateHarness::workspaceOf(*gate)->inputs().activeBranchId, 2);
        // The flag is written as false rather than left out when the user did not ask for quick
        // unlock.
        QCOMPARE(h.stored(kQuickUnlockKey), QStringLiteral("false"));
        QVERIFY(!gate->state().quickUnlockOn);
    }

    void wrongPasswordShowsServerMessage()
    {
        AuthGateHarness h;
        auto gate = signedOutGate(h);
        QVERIFY(gate);
        // Quick unlock is asked for here, yet the device is not consulted: verification comes up
        // only after the server has accepted the password.
        awaitTask(gate->loginScreen()->inputs().onLogin(QStringLiteral("07700000002"), QStringLiteral("nope"), true));
        QCOMPARE(gate->page(), Page::login);
        QCOMPARE(gate->loginScreen()->inputs().error, QStringLiteral("بيانات الدخول غير صحيحة."));
        QVERIFY(!gate->loginScreen()->inputs().busy);
        QCOMPARE(h.platform.verification->supportQuestions(), 0);
    }

    void chooserListsEveryBranchAndTheChoiceIsCheckedAndStored()
    {
        AuthGateHarness h;
        auto gate = signedOutGate(h, PemuLanguage::english);
        QVERIFY(gate);
        auto attempt = signIn(*gate, kOwner);
        QTRY_VERIFY(chooserCard(*gate));
        pemu::BranchChooserCard* card = chooserCard(*gate);
        QStringList names;
        for (pemu::BranchTile* tile : card->tiles())
            names << tile->text();
        // The tiles carry the full branch names in the order expected from the server, which the
        // index used for the click below relies on.
        QCOMPARE(names, QStringList({QStringLiteral("الفرع الرئيسي - المنصور"), QStringLiteral("فرع الكرادة"),
                                     QStringLiteral("فرع زيونة")}));
        QVERIFY(card->findChild<QLabel*>()->text() == QStringLiteral("Choose a branch"));

        // Index 2 is the third tile, the branch with id 3. The same id then has to turn up in the
        // check's query, in the stored session and, as a name, in the workspace.
        card->tiles().at(2)->click();
        awaitTask(std::move(attempt));
        QCOMPARE(gate->page(), Page::workspace);
        const auto checks = h.server.requests("GET", "/bootstrap");
        QCOMPARE(checks.size(), size_t(1));
        QCOMPARE(checks.front().query, std::string("branch_id=3"));
        QCOMPARE(RetailSession::fromStorage(*h.stored(kSessionKey)).activeBranchId(), 3);
        QCOMPARE(AuthGateHarness::workspaceOf(*gate)->inputs().branchName, QStringLiteral("فرع زيونة"));
    }

    void chooserReadsInTheInterfaceDirection()
    {
        AuthGateHarness h;
        auto gate = signedOutGate(h, PemuLanguage::kurdish);
        QVERIFY(gate);
        auto attempt = signIn(*gate, kOwner);
        QTRY_VERIFY(chooserCard(*gate));
        // The direction is checked on the sheet and again on a tile, since a child widget can have
        // a direction of its own.
        QCOMPARE(gate->branchChooser()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(chooserCard(*gate)->tiles().at(0)->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(chooserCard(*gate)->findChild<QLabel*>()->text(), QStringLiteral("لق هەڵبژێرە"));
        // Closing the sheet gives the waiting sign-in its answer, so the task can finish before
        // the gate and harness are destroyed.
        gate->branchChooser()->dismiss();
        awaitTask(std::move(attempt));
    }

    // Names as the top bar's menu shows them; a tile without a whole-number id cannot be chosen.
    void chooserTilesNameAndIdRules()
    {
        // Six cases in order: a name with spaces around it, no name, a blank name, a null name, a
        // fractional id given as text and a whole id given as text.
        const Json branches = Json::parse(R"([{"id":1,"name":"  Erbil  "},{"id":2},{"id":3,"name":"   "},
                                              {"id":4,"name":null},{"id":"7.5","name":"Duhok"},{"id":"7","name":"Zakho"}])");
        // The card is built directly from the list, without a gate or server, so that only its own
        // rules are under test.
        pemu::BranchChooserCard card(QStringLiteral("Choose a branch"),
                                     std::vector<SessionBranch>(branches.begin(), branches.end()));
        QStringList names;
        QList<bool> enabled;
        for (pemu::BranchTile* tile : card.tiles()) {
            names << tile->text();
            enabled << tile->isEnabled();
        }
        // Surrounding spaces are cut, and a missing, blank or null name becomes a dash. The extra
        // parentheses keep the preprocessor from splitting the braced list at its commas.
        QCOMPARE(names, (QStringList{QStringLiteral("Erbil"), QStringLiteral("—"), QStringLiteral("—"),
                                     QStringLiteral("—"), QStringLiteral("Duhok"), QStringLiteral("Zakho")}));
        // Only the id "7.5" disables its tile. A branch without a usable name can still be chosen.
        QCOMPARE(enabled, (QList<bool>{true, true, true, true, false, true}));
        QList<long long> chosen;
        connect(&card, &pemu::BranchChooserCard::chosen, this, [&chosen](long long id) { chosen << id; });
        // The tile with id "7" reports the number 7. The click on the disabled "7.5" tile that
        // follows reports nothing, so the list holds a single entry.
        card.tiles().at(5)->click();
        card.tiles().at(4)->click();
        QCOMPARE(chosen, QList<long long>{7});
    }

    void closingTheChooserSignsOutWithoutMessage()
    {
        AuthGateHarness h;
        auto gate = signedOutGate(h);
        QVERIFY(gate);
        // Quick unlock is asked for so that the last check means something: closing the chooser
        // ends the sign-in before any verification.
        auto attempt = signIn(*gate, kOwner, true);
        QTRY_VERIFY(chooserCard(*gate));
        gate->branchChooser()->dismiss();
        awaitTask(std::move(attempt));
        QCOMPARE(gate->page(), Page::login);
        QVERIFY(!gate->state().error);
        QVERIFY(!gate->state().busy);
        // The password was already accepted when the chooser opened, so the session on the server
        // has to be ended as well.
        QCOMPARE(h.requestCount("POST", "/auth/logout"), 1);
        QVERIFY(!h.stored(kSessionKey));
        QCOMPARE(h.platform.verification->supportQuestions(), 0);
    }

    void refusedBranchSignsOutAndShowsTheServerMessage()
    {
        AuthGateHarness h;
        // Can be set this early because GET /bootstrap is not sent until a branch has been chosen,
        // so the fault waits for that check.
        h.server.faults().addNext("GET", "/bootstrap", {Fault::failure(403, std::nullopt, "no access")});
        auto gate = signedOutGate(h);
        QVERIFY(gate);
        auto attempt = signIn(*gate, kOwner);
        QTRY_VERIFY(chooserCard(*gate));
        chooserCard(*gate)->tiles().at(1)->click();
        awaitTask(std::move(attempt));
        QCOMPARE(gate->page(), Page::login);
        QCOMPARE(gate->state().error, QStringLiteral("no access"));
        // A refused branch undoes the whole sign-in: the server session is ended once, nothing
        // stays stored, and the server's own text is kept as the error through the sign-out.
        QCOMPARE(h.requestCount("POST", "/auth/logout"), 1);
        QVERIFY(!h.stored(kSessionKey));
        QVERIFY(!h.stored(kLastOnlineKey));
    }

    void storeFailureAfterSignInSignsOutOnTheServer()
    {
        AuthGateHarness h;
        auto gate = signedOutGate(h, PemuLanguage::english);
        QVERIFY(gate);
        auto attempt = signIn(*gate, kOwner);
        QTRY_VERIFY(chooserCard(*gate));
        // Switched on only after the chooser is up, so the password step passes normally and the
        // failure hits the saving that follows the choice.
        h.platform.dataProtection->setFailing(true);
        chooserCard(*gate)->tiles().at(0)->click();
        awaitTask(std::move(attempt));
        QCOMPARE(gate->page(), Page::login);
        // The connection was fine: the message names the device's store.
        QCOMPARE(gate->state().error,
                 QStringLiteral("The sign-in could not be kept in this device's protected store. Try again."));
        // Without a stored session the sign-in does not count, so the session just opened on the
        // server is closed again.
        QCOMPARE(h.requestCount("POST", "/auth/logout"), 1);
        h.platform.dataProtection->setFailing(false);
    }

    void refusedVerificationStillSignsInAndSaysSo()
    {
        AuthGateHarness h;
        // May be queued before the gate starts: with no saved session the start asks for no
        // verification, so the outcome is left for the sign-in.
        h.platform.verification->queueOutcome(VerificationOutcome::Failure);
        auto gate = signedOutGate(h, PemuLanguage::english);
        QVERIFY(gate);
        awaitTask(signIn(*gate, kCashier, true));
        QCOMPARE(gate->page(), Page::workspace);
        // The refusal costs only quick unlock. The session is kept, the flag is stored as false,
        // and the notice appears in a snack bar instead of the gate's error.
        QCOMPARE(h.stored(kQuickUnlockKey), QStringLiteral("false"));
        QVERIFY(!gate->state().quickUnlockOn);
        QVERIFY(!gate->state().error);
        QVERIFY(pemu::SnackBar::current());
        QCOMPARE(pemu::SnackBar::current()->text(), QStringLiteral("Signed in. Quick unlock was not enabled on this device."));
        // The notice belongs to the workspace and not to the login screen, which has been left by
        // the time it is read.
        QCOMPARE(pemu::SnackBar::current()->opener(), gate->workspaceWidget());
        QCOMPARE(h.platform.verification->reasons(), QStringList{QStringLiteral("Verify your identity to open PEMU")});
    }

    void passedVerificationTurnsQuickUnlockOn()
    {
        AuthGateHarness h;
        h.platform.verification->queueOutcome(VerificationOutcome::Success);
        auto gate = signedOutGate(h);
        QVERIFY(gate);
        awaitTask(signIn(*gate, kCashier, true));
        QCOMPARE(gate->page(), Page::workspace);
        QCOMPARE(h.stored(kQuickUnlockKey), QStringLiteral("true"));
        QVERIFY(gate->state().quickUnlockOn);
        // SnackBar::current() is shared by the whole program and may still hold a bar from an
        // earlier test, so only one opened by this gate's workspace counts as a failure.
        QVERIFY(!pemu::SnackBar::current() || pemu::SnackBar::current()->opener() != gate->workspaceWidget());
    }

    void switchBranchRules()
    {
        AuthGateHarness h;
        auto gate = signedOutGate(h, PemuLanguage::english);
        QVERIFY(gate);
        // Taken while signed out and used again after the sign-in below, so the callback has to
        // look at the gate's session at the time of the call.
        auto onSwitch = gate->workspaceInputs().onSwitchBranch;
        QCOMPARE(awaitTask(onSwitch(1)), QStringLiteral("Your session has ended. Please sign in again."));

        awaitTask(signIn(*gate, kCashier));
        // Branch 2 is already active for the cashier, so the switch succeeds without asking the
        // server.
        QVERIFY(!awaitTask(onSwitch(2)));
        QCOMPARE(h.requestCount("GET", "/bootstrap"), 0);
        // Branch 3 is not among the account's branches and is refused with a message.
        QCOMPARE(awaitTask(onSwitch(3)), QStringLiteral("This branch is not available to your account."));
    }

    // Moves to branch 2 once and then tries branch 3 under four different obstacles. After each
    // failure the active branch must still be 2, and the reason comes back as the call's result.
    void switchBranchWhileBusyOrFailing()
    {
        AuthGateHarness h;
        h.storeSignedIn(kOwner, false);
        auto gate = h.makeGate(PemuLanguage::english);
        QTRY_COMPARE(gate->page(), Page::workspace);
        auto onSwitch = gate->workspaceInputs().onSwitchBranch;

        // The 200 ms delay keeps the first switch open long enough for the second call to find the
        // gate busy.
        h.server.faults().addNext("GET", "/bootstrap", {Fault::delayed(200ms)});
        auto first = onSwitch(2);
        QVERIFY(gate->state().busy);
        QCOMPARE(awaitTask(onSwitch(3)), QStringLiteral("Please wait for the current request to finish."));
        // The call turned away in between must not disturb the first switch, which still succeeds
        // and is stored.
        QVERIFY(!awaitTask(std::move(first)));
        QCOMPARE(gate->state().session->activeBranchId(), 2);
        QCOMPARE(RetailSession::fromStorage(*h.stored(kSessionKey)).activeBranchId(), 2);

        h.server.faults().addNext("GET", "/bootstrap", {Fault::failure(403, std::nullopt, "refused")});
        QCOMPARE(awaitTask(onSwitch(3)), QStringLiteral("refused"));
        QCOMPARE(gate->state().session->activeBranchId(), 2);
        QVERIFY(!gate->state().busy);

        // Here the server would accept the branch, but the result cannot be saved. The session in
        // memory must then stay on branch 2 too, or it would differ from the stored one.
        h.platform.dataProtection->setFailing(true);
        QCOMPARE(awaitTask(onSwitch(3)), QStringLiteral("Could not switch branches. Check the connection and try again."));
        h.platform.dataProtection->setFailing(false);
        QCOMPARE(gate->state().session->activeBranchId(), 2);

        // Comes last because the server is not started again in this test.
        h.stopServer();
        QCOMPARE(awaitTask(onSwitch(3)), pemu::ApiFailureText::noConnection());
        QCOMPARE(gate->state().session->activeBranchId(), 2);
        QVERIFY(!gate->state().busy);
    }

    void switchBranchAcceptsDecimalTextIds()
    {
        AuthGateHarness h;
        h.storeSignedIn(kManager, false);
        // The branch ids are text here, "1" and "3", while the user and company ids are numbers.
        // The switch below asks for the number 3 and has to match it to "3".
        const std::string me = R"({"user":{"id":3,"name":"مريم خالد"},"company":{"id":1,"name":"صيدلية الشفاء"},)"
                               R"("branches":[{"id":"1","name":"A"},{"id":"3","name":"B"}],"permissions":[]})";
        h.server.faults().addNext("GET", "/auth/me", {Fault::withBody(200, "application/json", me)});
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::workspace);
        QVERIFY(!awaitTask(gate->workspaceInputs().onSwitchBranch(3)));
        QCOMPARE(gate->state().session->activeBranchId(), 3);
        QCOMPARE(AuthGateHarness::workspaceOf(*gate)->inputs().branchName, QStringLiteral("B"));
    }

    void switchBranchOfflineIsRefused()
    {
        AuthGateHarness h;
        // A last contact of 1 is within the offline grace, so with the server stopped and the
        // verification passed the workspace opens offline.
        h.storeSignedIn(kOwner, true, 1);
        h.stopServer();
        h.platform.verification->queueOutcome(VerificationOutcome::Success);
        auto gate = h.makeGate(PemuLanguage::kurdish);
        QTRY_COMPARE(gate->page(), Page::workspace);
        QCOMPARE(awaitTask(gate->workspaceInputs().onSwitchBranch(2)),
                 QStringLiteral("گۆڕینی لق پێویستی بە پەیوەندی ئینتەرنێت هەیە."));
    }

    void signOutDuringBranchCheckKeepsTheSessionEnded()
    {
        AuthGateHarness h;
        h.storeSignedIn(kOwner, false);
        auto gate = h.makeGate();
        QTRY_COMPARE(gate->page(), Page::workspace);
        // A copy, so both callbacks remain usable after the sign-out has removed the workspace.
        const WorkspaceInputs inputs = gate->workspaceInputs();
        h.server.faults().addNext("GET", "/bootstrap", {Fault::delayed(200ms)});
        auto switching = inputs.onSwitchBranch(2);
        // The sign-out runs to its end while the branch check is still held back by its 200 ms
        // delay.
        awaitTask(inputs.onLogout());
        // The overtaken switch ends without a message, although it did not change the branch: the
        // session it belonged to is gone, so there is nothing to report to the user.
        QVERIFY(!awaitTask(std::move(switching)));
        QCOMPARE(gate->page(), Page::login);
        QVERIFY(!gate->state().session);
        // The late answer to the branch check must not save the session again, or the next start
        // would restore a session the user has ended.
        QVERIFY(!h.stored(kSessionKey));
    }
};

QTEST_MAIN(AuthGateSignInTest)
#include "tst_authgate_signin.moc"
