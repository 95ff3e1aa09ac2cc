/*
 * Drives a TopBar on its own, with no server: the test inputs replace its callbacks with fakes
 * that record each request in GateCalls. A test builds its inputs, shows the bar at a chosen
 * width, clicks its buttons or triggers menu entries, then checks what was recorded and which
 * labels, menus, sheets or snack bars are on screen. The fakes are coroutines, so answers can
 * arrive on a later turn of the event loop, and tests wait for them before checking. The fake
 * platform must exist before the bar and outlive it, which init and cleanup see to.
 */
#include "core/api/ApiTransport.h"
#include "core/widgets/ElidedTextLabel.h"
#include "core/widgets/SnackBar.h"
#include "features/workspace/FullWebSystem.h"
#include "features/workspace/WorkspaceTopBar.h"

#include "support/FakePlatform.h"

#include <QCoroTimer>
#include "core/widgets/BottomSheet.h"
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <algorithm>

#include <memory>

using pemu::SnackBar;
using pemu::workspace::BranchMenu;
using pemu::workspace::TopBar;
using pemu::workspace::TopBarInputs;

namespace {

// What the bar asked the gate for.
struct GateCalls {
    // Branch ids in the order they were asked for, so a test can check both the value and that
    // there was just one request.
    QList<long long> switches;
    int logouts = 0;
    QList<PemuLanguage> languages;
};

// The gate's branch switch: records the id, waits a turn of the event loop (or `delayMs`) and
// answers `message`.
QCoro::Task<std::optional<QString>> fakeSwitch(GateCalls* calls, long long id, std::optional<QString> message, int delayMs)
{
    // Recorded before the first suspension. A QCoro task starts running when it is called, so
    // tests can check the id straight after triggering the entry, without waiting.
    calls->switches.append(id);
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delayMs);
    // Even with a delay of 0 the answer comes from the event loop, so the caller has to cope with
    // being resumed later, perhaps after the bar is gone.
    co_await timer;
    // An empty optional stands for a successful switch; a text is what the bar has to show to the
    // user.
    co_return message;
}

// Counts the call and finishes at once. The co_return is what makes this a coroutine that yields a
// task, though it waits for nothing.
QCoro::Task<void> fakeLogout(GateCalls* calls)
{
    ++calls->logouts;
    co_return;
}

// English inputs for a signed-in user on branch 7, online and not compact unless a test changes
// them. With the default arguments a switch succeeds on the next turn of the event loop.
TopBarInputs barInputs(GateCalls* calls, std::optional<QString> switchMessage = std::nullopt, int delayMs = 0)
{
    TopBarInputs in;
    in.language = PemuLanguage::english;
    in.strings = PemuStrings(PemuLanguage::english);
    in.userName = QStringLiteral("Sara");
    in.branchName = QStringLiteral("Erbil");
    // Four kinds of branch: a number with spaces around its name, an id written as text, an id
    // that is no number and has no name, and a number with an empty name. The menu tests count on
    // this order: index 0 is 7, 1 is 8, 2 cannot be chosen, 3 is 9.
    in.branches = Json::parse(R"([{"id":7,"name":"  Erbil "},{"id":"8","name":"Duhok"},{"id":"main"},{"id":9,"name":""}])");
    in.activeBranchId = 7;
    // The lambda only forwards to a coroutine that takes its arguments by value, so they live in
    // the coroutine's own frame and stay valid after the lambda has been destroyed with the bar.
    in.onSwitchBranch = [calls, switchMessage, delayMs](long long id) { return fakeSwitch(calls, id, switchMessage, delayMs); };
    in.onLogout = [calls] { return fakeLogout(calls); };
    in.onLanguageChanged = [calls](PemuLanguage language) { calls->languages.append(language); };
    return in;
}

}  // namespace

// Qt Test runs init and cleanup around each test function, and around each data row of one, so no
// bar, platform or recorded call carries over between rows.
class TestTopBar : public QObject {
    Q_OBJECT

private:
    // Declared before the bar, so that even plain member destruction takes the bar down first.
    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<TopBar> m_bar;
    // The callbacks hold a pointer to this member. It is reset by assignment, which keeps its
    // address the same for the whole run.
    GateCalls m_calls;

    // Replaces any bar from an earlier call, so a reference returned before is no longer valid.
    // The inputs go in before the bar is shown, and the pending events are run so that sizes and
    // visibility are settled when the test reads them.
    TopBar& open(const TopBarInputs& inputs, int width = 1200)
    {
        m_bar = std::make_unique<TopBar>();
        m_bar->setInputs(inputs);
        m_bar->resize(width, 68);
        m_bar->show();
        QCoreApplication::processEvents();
        return *m_bar;
    }

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        m_calls = {};
    }

    // The order matters: the snack bar goes first, then the bar, then the objects waiting in
    // deleteLater, and last the platform they may still use. Without the explicit DeferredDelete
    // pass those objects could live on into the next test.
    void cleanup()
    {
        if (SnackBar* bar = SnackBar::current())
            bar->dismiss();
        m_bar.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_platform.reset();
    }

    // Pairs of widths on both sides of each limit: the title appears from 340 and the branch label
    // from 410, so an off-by-one in either comparison fails a row.
    void compactBarShowsLabelsByItsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("title");
        QTest::addColumn<bool>("branchLabel");
        QTest::newRow("339") << 339 << false << false;
        QTest::newRow("340") << 340 << true << false;
        QTest::newRow("409") << 409 << true << false;
        QTest::newRow("410") << 410 << true << true;
    }

    void compactBarShowsLabelsByItsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, title);
        QFETCH(bool, branchLabel);
        TopBarInputs inputs = barInputs(&m_calls);
        inputs.compact = true;
        TopBar& bar = open(inputs, width);
        // open() asks for a height of 68, so 64 shows that the compact bar sets its own height.
        QCOMPARE(bar.height(), 64);
        QCOMPARE(bar.titleLabel()->isVisible(), title);
        QCOMPARE(bar.branchMenu()->isLabelShown(), branchLabel);
        // The menu may take up to 190 pixels with its label and 64 as a bare icon, whatever the
        // length of the branch name.
        QVERIFY(bar.branchMenu()->width() <= (branchLabel ? 190 : 64));
        QVERIFY(!bar.statusPill()->isVisible());
        QVERIFY(!bar.logoutButton()->isVisible());
        QVERIFY(!bar.languageButton()->isLabelShown());
    }

    // Resizes one live bar across the limit, from 1119 to 1120, which proves that the label
    // follows a resize and not just the width at creation. While the label is hidden, the tooltip
    // carries its text.
    void webButtonLabelNeeds1120()
    {
        TopBar& bar = open(barInputs(&m_calls), 1119);
        QVERIFY(!bar.webButton()->isLabelShown());
        QCOMPARE(bar.webButton()->toolTip(), QStringLiteral("Open full web system"));
        bar.resize(1120, 68);
        QCoreApplication::processEvents();
        QVERIFY(bar.webButton()->isLabelShown());
        QCOMPARE(bar.height(), 68);
        QVERIFY(bar.statusPill()->isVisible());
        QCOMPARE(bar.statusPill()->text(), QStringLiteral("Local-first foundation"));
        QVERIFY(bar.logoutButton()->isVisible());
        QCOMPARE(bar.languageButton()->visibleLabel(), QStringLiteral("English"));
    }

    // Names are trimmed, and a missing or empty one becomes a dash. Whether an entry can be chosen
    // depends on its id alone: "8" as text counts, "main" does not, and 9 can be chosen though it
    // has no name.
    void branchMenuListsEveryBranch()
    {
        TopBar& bar = open(barInputs(&m_calls));
        BranchMenu* menu = bar.branchMenu();
        QVERIFY(menu->isEnabled());
        QVERIFY(menu->hasTrailing());
        QCOMPARE(menu->toolTip(), QStringLiteral("Switch branch"));
        // The click returns while the menu is still open, so its entries can be read here; it is
        // closed by hand at the end.
        menu->click();
        QVERIFY(menu->menu());
        const QList<QAction*> entries = menu->menu()->actions();
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("Erbil"));
        QCOMPARE(entries.at(1)->text(), QStringLiteral("Duhok"));
        QCOMPARE(entries.at(2)->text(), QStringLiteral("—"));
        QCOMPARE(entries.at(3)->text(), QStringLiteral("—"));
        QVERIFY(entries.at(0)->isEnabled());
        QVERIFY(entries.at(1)->isEnabled());
        QVERIFY(!entries.at(2)->isEnabled());
        QVERIFY(entries.at(3)->isEnabled());
        menu->menu()->close();
    }

    // The offline row has three good ids, so the missing connection alone disables the menu. In
    // the other row "main" does not count as an id, which leaves one branch and nothing to switch
    // to.
    void branchMenuIsDisabledOfflineOrWithoutTwoIds_data()
    {
        QTest::addColumn<QByteArray>("branches");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("offline") << QByteArray(R"([{"id":1},{"id":2},{"id":3}])") << true
                                 << QStringLiteral("Switching branches requires an internet connection");
        QTest::newRow("one usable id") << QByteArray(R"([{"id":1},{"id":"main"}])") << false << QStringLiteral("Switch branch");
    }

    void branchMenuIsDisabledOfflineOrWithoutTwoIds()
    {
        QFETCH(QByteArray, branches);
        QFETCH(bool, offline);
        QFETCH(QString, tooltip);
        TopBarInputs inputs = barInputs(&m_calls);
        inputs.branches = Json::parse(branches.constData());
        inputs.offline = offline;
        TopBar& bar = open(inputs);
        QVERIFY(!bar.branchMenu()->isEnabled());
        QVERIFY(!bar.branchMenu()->hasTrailing());
        QCOMPARE(bar.branchMenu()->toolTip(), tooltip);
        // Qt ignores clicks on a disabled button, so the method is called directly to show that it
        // refuses to build a menu by itself.
        bar.branchMenu()->openMenu();
        QVERIFY(!bar.branchMenu()->menu());
    }

    // Entry 0 has id 7, the same as activeBranchId, so choosing it must end in the bar without a
    // request.
    void choosingTheActiveBranchCallsNobody()
    {
        TopBar& bar = open(barInputs(&m_calls));
        bar.branchMenu()->click();
        bar.branchMenu()->menu()->actions().at(0)->trigger();
        QCoreApplication::processEvents();
        QVERIFY(m_calls.switches.isEmpty());
    }

    void gateMessageShowsInASnackBar()
    {
        const QString message = QStringLiteral("Please wait for the current request to finish.");
        TopBar& bar = open(barInputs(&m_calls, message));
        bar.branchMenu()->click();
        bar.branchMenu()->menu()->actions().at(1)->trigger();  // "8" as text
        // Compared without waiting because the fake records the id before it suspends; it also
        // shows that the text "8" reached the gate as the number 8. The snack bar needs the event
        // loop, hence the retry below.
        QCOMPARE(m_calls.switches, QList<long long>{8});
        QTRY_VERIFY(SnackBar::current());
        QCOMPARE(SnackBar::current()->text(), message);
    }

    void successfulSwitchShowsNothing()
    {
        TopBar& bar = open(barInputs(&m_calls));
        bar.branchMenu()->click();
        bar.branchMenu()->menu()->actions().at(3)->trigger();
        QCOMPARE(m_calls.switches, QList<long long>{9});
        // The wait gives the zero-delay answer time to arrive and be handled. Checked at once, the
        // absence of a snack bar would prove nothing.
        QTest::qWait(20);
        QVERIFY(!SnackBar::current());
    }

    // The answer takes 30 ms and the bar is destroyed before it comes. Waiting 60 ms lets the
    // pending switch finish, which must neither touch the dead bar nor show its message. The
    // reference to the bar must not be used after the reset.
    void noSnackBarOnceTheBarIsGone()
    {
        TopBar& bar = open(barInputs(&m_calls, QStringLiteral("Could not switch branches."), 30));
        bar.branchMenu()->click();
        bar.branchMenu()->menu()->actions().at(1)->trigger();
        m_bar.reset();
        QTest::qWait(60);
        QCOMPARE(m_calls.switches.size(), 1);
        QVERIFY(!SnackBar::current());
    }

    // The click on the sign-out button opens a sheet and returns, so its parts can be found by
    // object name while it is open. The gate is called from the confirm button, and the count is
    // awaited rather than read at once.
    void confirmedSignOutCallsTheGate()
    {
        TopBar& bar = open(barInputs(&m_calls));
        bar.logoutButton()->click();
        pemu::BottomSheet* dialog = bar.logoutDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("logoutText"))->text(), QStringLiteral("Sign out from this device?"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("logoutTitle"))->text(), QStringLiteral("Sign out"));
        auto* confirm = dialog->findChild<pemu::workspace::PaintedButton*>(QStringLiteral("logoutConfirm"));
        auto* cancel = dialog->findChild<pemu::workspace::PaintedButton*>(QStringLiteral("logoutCancel"));
        QCOMPARE(cancel->label(), QStringLiteral("Cancel"));
        QCOMPARE(confirm->label(), QStringLiteral("Sign out"));
        confirm->click();
        QTRY_COMPARE(m_calls.logouts, 1);
    }

    void signOutNotConfirmedLeavesTheUserSignedIn_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("escape") << true;
    }

    void signOutNotConfirmedLeavesTheUserSignedIn()
    {
        QFETCH(bool, escape);
        TopBar& bar = open(barInputs(&m_calls));
        bar.logoutButton()->click();
        // QPointer becomes null when the sheet is deleted, so the test can wait for it to be
        // really gone and not merely hidden.
        QPointer<pemu::BottomSheet> dialog = bar.logoutDialog();
        QVERIFY(dialog);
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->findChild<QAbstractButton*>(QStringLiteral("logoutCancel"))->click();
        QTRY_VERIFY(!dialog);
        // Leaves time for a sign-out started late by the closing sheet, which would otherwise slip
        // past the check for 0.
        QTest::qWait(10);
        QCOMPARE(m_calls.logouts, 0);
    }

    // The compact bar hides its sign-out button, so the avatar opens a menu with that one entry.
    // It leads to the same confirmation sheet, and nothing is signed out until that is confirmed.
    void compactSignOutGoesThroughTheAvatarMenu()
    {
        TopBarInputs inputs = barInputs(&m_calls);
        inputs.compact = true;
        TopBar& bar = open(inputs, 500);
        QCOMPARE(bar.avatar()->toolTip(), QStringLiteral("Sara"));
        bar.avatar()->click();
        QMenu* menu = bar.openMenu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Sign out"));
        menu->actions().at(0)->trigger();
        QVERIFY(bar.logoutDialog());
        bar.logoutDialog()->findChild<QAbstractButton*>(QStringLiteral("logoutConfirm"))->click();
        QTRY_COMPARE(m_calls.logouts, 1);
    }

    void signOutDismissedByAClickOutsideLeavesTheUserSignedIn()
    {
        TopBar& bar = open(barInputs(&m_calls), 1200);
        bar.resize(1200, 600);   // room for the card in the middle of the bar's window
        bar.logoutButton()->click();
        QPointer<pemu::BottomSheet> dialog = bar.logoutDialog();
        QVERIFY(dialog);
        // Half of the 600 high window is 300, with one pixel allowed for rounding. The check is
        // retried because the card need not be in place as soon as the sheet opens.
        QTRY_VERIFY(dialog->panel()->geometry().center().y() <= 300 + 1);
        QVERIFY(qAbs(dialog->panel()->geometry().center().x() - 600) <= 1);
        // A point near the top left corner, far from the card centred at about x 600, so the press
        // lands on the sheet around it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!dialog);
        QTest::qWait(10);
        QCOMPARE(m_calls.logouts, 0);
    }

    // Menus and the sign-out card read in the interface's direction, not the toolkit's.
    void popupsFollowTheInterfaceDirection_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("Arabic") << 0 << Qt::RightToLeft;
        QTest::newRow("English") << 1 << Qt::LeftToRight;
        QTest::newRow("Kurdish") << 2 << Qt::RightToLeft;
    }

    // Builds the bar by hand instead of through open(), because the direction has to be set before
    // the inputs arrive. The language menu, the branch menu and the sign-out sheet are opened one
    // after another, and each is closed before the next.
    void popupsFollowTheInterfaceDirection()
    {
        QFETCH(int, language);
        QFETCH(Qt::LayoutDirection, direction);
        const PemuLanguage chosen = pemu::languageFromIndex(language);
        TopBarInputs inputs = barInputs(&m_calls);
        inputs.language = chosen;
        inputs.strings = PemuStrings(chosen);
        m_bar = std::make_unique<TopBar>();
        m_bar->setLayoutDirection(pemu::textDirection(chosen));   // as the home sets it
        m_bar->setInputs(inputs);
        m_bar->resize(1200, 600);
        m_bar->show();
        TopBar& bar = *m_bar;

        bar.languageButton()->click();
        QVERIFY(bar.openMenu());
        QCOMPARE(bar.openMenu()->layoutDirection(), direction);
        bar.openMenu()->close();

        bar.branchMenu()->click();
        QMenu* branches = bar.branchMenu()->menu();
        QVERIFY(branches);
        QCOMPARE(branches->layoutDirection(), direction);
        branches->close();

        bar.logoutButton()->click();
        QVERIFY(bar.logoutDialog());
        QCOMPARE(bar.logoutDialog()->layoutDirection(), direction);
        auto* title = bar.logoutDialog()->findChild<QLabel*>(QStringLiteral("logoutTitle"));
        QCOMPARE(title->text(), inputs.strings.logout());
        // The label is checked as well as the sheet, since a child can have a direction of its
        // own.
        QCOMPARE(title->layoutDirection(), direction);
        bar.logoutDialog()->dismiss();
    }

    // Between the compact width and the width where everything fits, the bar gives way in a
    // fixed order; at every width and in every language no label is cut and no part touches
    // another.
    void barGivesWayWithoutCuttingText_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("brand");   // no sidebar: the brand and the app's name
        for (int language : {0, 1, 2}) {
            const char* name = language == 0 ? "Arabic" : language == 1 ? "English" : "Kurdish";
            for (int width : {760, 800, 900, 1000, 1099})
                QTest::addRow("%s %d", name, width) << language << width << true;
            // With the sidebar beside it: windows 1100 and 1440 wide.
            for (int width : {852, 1192})
                QTest::addRow("%s %d beside the sidebar", name, width) << language << width << false;
        }
    }

    void barGivesWayWithoutCuttingText()
    {
        QFETCH(int, language);
        QFETCH(int, width);
        QFETCH(bool, brand);
        const PemuLanguage chosen = pemu::languageFromIndex(language);
        TopBarInputs inputs = barInputs(&m_calls);
        inputs.language = chosen;
        inputs.strings = PemuStrings(chosen);
        inputs.showBack = true;
        inputs.showBrand = brand;
        // A long name in each language, so that the branch label is the part most pressed for
        // room.
        inputs.branchName = pemu::t(chosen, "صيدلية النور - الفرع الرئيسي في أربيل", "Nour Pharmacy - Erbil main branch",
                                    "دەرمانخانەی نوور - لقی سەرەکیی هەولێر");
        m_bar = std::make_unique<TopBar>();
        m_bar->setLayoutDirection(pemu::textDirection(chosen));
        m_bar->setInputs(inputs);
        m_bar->resize(width, 68);
        m_bar->show();
        QCoreApplication::processEvents();
        TopBar& bar = *m_bar;

        if (brand) {
            QVERIFY(bar.titleLabel()->isVisible());
            QCOMPARE(bar.titleLabel()->visibleLines(), QStringList{QStringLiteral("PEMU Retail")});
        }
        // Every label is whole, but the branch name, which keeps whole words before its ellipsis.
        const QList<pemu::workspace::PaintedButton*> buttons = bar.findChildren<pemu::workspace::PaintedButton*>();
        for (const pemu::workspace::PaintedButton* button : buttons) {
            // A button reduced to its icon has no text on screen to be cut, so it is passed over.
            if (!button->isVisible() || !button->isLabelShown())
                continue;
            const QString shown = button->visibleLabel();
            if (button == bar.branchMenu()) {
                // Drops the ellipsis (U+2026) and requires the rest to end at a word of the full
                // name. "Nour Pharmacy…" passes, as the character at index 13 is a space; "Nour
                // Pharm…" fails, as index 10 is a letter. The full name is compared first, because
                // at() would then read past its end.
                const QString stem = shown.endsWith(QChar(0x2026)) ? shown.chopped(1) : shown;
                QVERIFY2(!stem.isEmpty() && inputs.branchName.startsWith(stem)
                             && (stem == inputs.branchName || inputs.branchName.at(stem.size()) == QLatin1Char(' ')),
                         qPrintable(shown));
            } else {
                QCOMPARE(shown, button->label());
            }
        }
        QVERIFY(!bar.languageButton()->visibleLabel().isEmpty());
        // The status pill may be left out, but if it stays it must have at least the width its
        // text asks for.
        QVERIFY(bar.statusPill()->isHidden() || bar.statusPill()->width() >= bar.statusPill()->sizeHint().width());

        // The shown parts, in their order along the bar, do not touch and stay inside it.
        QList<QRect> parts;
        // Direct children only: a nested widget lies inside its parent and would be counted as
        // touching it.
        for (QWidget* part : bar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Gaps are one pixel high: they hold parts apart and are not parts themselves.
            if (part->isVisible() && part->width() > 0 && part->height() > 1)
                parts.append(part->geometry());
        }
        // findChildren does not return widgets by position, so they are sorted from the left. This
        // serves both directions, as geometry is counted from the left in either.
        std::sort(parts.begin(), parts.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        // Guards against an empty pass: with few or no parts found, the gap checks below would
        // have nothing to compare.
        QVERIFY(parts.size() >= 6);
        QVERIFY(parts.first().left() >= 0 && parts.last().right() < width);
        // QRect::right() is left + width - 1, so neighbours touch when left equals right + 1. A
        // part at 10 that is 20 wide has right 29: the next one at 30 fails, and at 31, with one
        // free pixel, it passes.
        for (qsizetype i = 1; i < parts.size(); ++i)
            QVERIFY2(parts.at(i).left() > parts.at(i - 1).right() + 1,
                     qPrintable(QStringLiteral("part %1 touches the one before it").arg(i)));
    }

    // Narrows one bar per language from 1110 to 760 in steps of 10, 36 widths in all, and compares
    // what giveWay() reports with what the buttons show.
    void barGivesWayInItsOrder()
    {
        for (PemuLanguage language : pemu::menuLanguages) {
            TopBarInputs inputs = barInputs(&m_calls);
            inputs.language = language;
            inputs.strings = PemuStrings(language);
            inputs.showBack = true;
            inputs.branchName = QStringLiteral("Nour Pharmacy Erbil main branch");
            // Below 1120 the web button keeps to its icon, so the rest only ever gets less room.
            TopBar& bar = open(inputs, 1110);
            int before = 0;
            for (int width = 1110; width >= 760; width -= 10) {
                bar.resize(width, 68);
                QCoreApplication::processEvents();
                // Makes sure that no minimum size stopped the resize; otherwise the smaller widths
                // would be checked on a wider bar.
                QCOMPARE(bar.width(), width);
                const pemu::TopBarGiveWay way = bar.giveWay();
                QVERIFY(way.step >= before);   // narrower never gives back
                before = way.step;
                // The language button shows the language's own name until the step that cuts it to
                // a code; the flag and the label have to change at the same width.
                QCOMPARE(bar.languageButton()->label() == pemu::ownName(language), !way.languageCodeOnly);
                QCOMPARE(bar.logoutButton()->isLabelShown(), !way.logoutIconOnly);
                // The tooltip is there at every step, so the button still says what it does once
                // it is only an icon.
                QCOMPARE(bar.logoutButton()->toolTip(), inputs.strings.logout());
            }
            QVERIFY(before >= 1);   // at 760 the branch name at least is shortened
        }
    }

    // Each language is listed under its own name whatever the interface language is. Kurdish, the
    // current one, is checked at index 2, and choosing index 1 reports English through
    // onLanguageChanged.
    void languageMenuListsTheThreeLanguages()
    {
        TopBarInputs inputs = barInputs(&m_calls);
        inputs.language = PemuLanguage::kurdish;
        inputs.strings = PemuStrings(PemuLanguage::kurdish);
        TopBar& bar = open(inputs);
        QCOMPARE(bar.languageButton()->toolTip(), QStringLiteral("کوردی"));
        bar.languageButton()->click();
        QMenu* menu = bar.openMenu();
        QVERIFY(menu);
        QStringList names;
        for (QAction* action : menu->actions())
            names.append(action->text());
        QCOMPARE(names, (QStringList{QStringLiteral("العربية"), QStringLiteral("English"), QStringLiteral("کوردی")}));
        QVERIFY(menu->actions().at(2)->isChecked());
        menu->actions().at(1)->trigger();
        QCOMPARE(m_calls.languages, QList<PemuLanguage>{PemuLanguage::english});
    }

    void backButtonOnlyOutsideTheDashboard()
    {
        TopBarInputs inputs = barInputs(&m_calls);
        int backs = 0;
        inputs.onBack = [&backs] { ++backs; };
        TopBar& bar = open(inputs);
        QVERIFY(!bar.backButton()->isVisible());
        inputs.showBack = true;
        // Sends the inputs a second time to a bar already on screen; the button must appear at
        // once, without a new bar.
        bar.setInputs(inputs);
        QVERIFY(bar.backButton()->isVisible());
        QCOMPARE(bar.backButton()->toolTip(), QStringLiteral("Back"));
        bar.backButton()->click();
        QCOMPARE(backs, 1);
    }

    void webButtonOpensTheHomePage()
    {
        // The address ends in a slash, and the expected page has a single one before "home", so
        // joining the two must not double it.
        qputenv("PEMU_SERVER_URL", "https://shop.example.test/");
        TopBar& bar = open(barInputs(&m_calls));
        bar.webButton()->click();
        // Unset before the comparisons, because a failed QCOMPARE leaves the function and would
        // pass the variable on to later tests.
        qunsetenv("PEMU_SERVER_URL");
        QCOMPARE(m_platform->webOpener->addresses(), QList<QUrl>{QUrl(QStringLiteral("https://shop.example.test/home"))});
        QVERIFY(!SnackBar::current());
    }

    // The failing opener belongs to this test's platform, which cleanup discards. The snack bar is
    // checked without waiting, so the failure must be reported within the click itself.
    void webButtonFailureShowsTheText()
    {
        m_platform->webOpener->setFailing(true);
        TopBar& bar = open(barInputs(&m_calls));
        bar.webButton()->click();
        QVERIFY(SnackBar::current());
        QCOMPARE(SnackBar::current()->text(),
                 QStringLiteral("Could not open the full system. Check your browser settings."));
    }
};

// QTEST_MAIN supplies main() with the application object the widgets need. The class with Q_OBJECT
// is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestTopBar)
#include "tst_topbar.moc"
