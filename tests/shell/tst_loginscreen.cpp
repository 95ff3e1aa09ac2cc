// The login screen on its own: layouts by width, the submit rule, busy, the quick-unlock offer,
// the language menu, what survives new inputs and where a click sends the typing.
#include "features/auth/RetailLoginScreen.h"

#include "core/theme/AppAssets.h"
#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "support/AwaitTask.h"
#include "support/WindowSystemInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using pemu::test::awaitTask;
namespace testinput = pemu::testinput;

namespace {

// One recorded sign-in request, holding the three arguments of onLogin exactly as the screen
// passed them, so a test can compare them with what was typed.
struct LoginCall {
    QString login;
    QString password;
    bool enableQuickUnlock;
};

// Gives onLogin a task to return. The co_return makes this a coroutine, and since QCoro tasks
// start running when called, the task is already complete when the screen receives it and no test
// has to wait for a login to end.
QCoro::Task<void> finished()
{
    co_return;
}

// A screen whose callbacks record what they were asked.
class ScreenUnderTest {
public:
    // The three callbacks set here replace any that came in with extra; the other inputs pass
    // through. They must be set before the screen is built, because the screen receives the inputs
    // in its constructor. The lambdas capture this, so the object has to stay where it was made:
    // after a move they would still write to the old one.
    explicit ScreenUnderTest(LoginScreenInputs extra = {})
    {
        inputs = std::move(extra);
        inputs.onLanguageChanged = [this](PemuLanguage language) { languages.append(language); };
        inputs.onLogin = [this](QString login, QString password, bool quickUnlock) {
            // The call is recorded before the task is returned, so a test can count calls right
            // after a click or key press.
            calls.push_back({login, password, quickUnlock});
            return finished();
        };
        inputs.onQuickUnlock = [this] { ++quickUnlocks; };
        screen = std::make_unique<RetailLoginScreen>(inputs);
        screen->resize(1000, 1100);
        screen->show();
    }

    template <typename T>
    T* child(const char* name) const
    {
        // Searches the whole widget tree by object name and gives null when the name or the type
        // does not match. The tests use most results unchecked, so renaming a widget in the screen
        // has to be matched here.
        return screen->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* loginField() const { return child<QLineEdit>("loginField"); }
    QLineEdit* passwordField() const { return child<QLineEdit>("passwordField"); }
    QPushButton* signInButton() const { return child<QPushButton>("signInButton"); }
    QPushButton* quickUnlockButton() const { return child<QPushButton>("quickUnlockButton"); }
    QCheckBox* quickUnlockCheck() const { return child<QCheckBox>("quickUnlockCheck"); }
    QLabel* errorBox() const { return child<QLabel>("errorBox"); }

    // Edits the kept inputs and hands the full set to the screen again. Earlier changes therefore
    // stay in force: a canQuickUnlock set in one update is still true in the next one that only
    // clears busy.
    void update(const std::function<void(LoginScreenInputs&)>& change)
    {
        change(inputs);
        screen->setInputs(inputs);
    }

    LoginScreenInputs inputs;
    std::unique_ptr<RetailLoginScreen> screen;
    std::vector<LoginCall> calls;
    QList<PemuLanguage> languages;
    int quickUnlocks = 0;
};

}  // namespace

// Each test builds its own ScreenUnderTest, so text, focus and recorded calls do not leak between
// tests or rows. Slots ending in _data supply the rows for the slot of the same name without that
// ending.
class LoginScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The variable overrides the data folder the fonts are registered from. Unset and empty
        // count the same, and both fall back to the application's own folder.
        const QString data = qEnvironmentVariable("PEMU_TEST_DATA");
        pemu::AppFonts::registerFrom(data.isEmpty() ? pemu::AppAssets::dataFolder() : data);
        // As the program shows it: the theme's rules for fields and the press guard in place.
        PemuTheme::light().applyToApplication();
    }

    // Pins both sides of the limit: 679 is compact, while 680 already has the roomy padding and
    // the larger glows.
    void compactBelow680_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::newRow("679") << 679 << true;
        QTest::newRow("680") << 680 << false;
    }

    void compactBelow680()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        ScreenUnderTest t;
        t.screen->resize(width, 1100);
        // Lets pending resize and layout events run before the sizes are read.
        QCoreApplication::processEvents();
        QCOMPARE(t.screen->isCompact(), compact);
        QCOMPARE(t.screen->pagePadding(), compact ? QMargins(20, 20, 20, 20) : QMargins(48, 36, 48, 36));
        QCOMPARE(t.screen->topGlowDiameter(), compact ? 220.0 : 360.0);
        QCOMPARE(t.screen->bottomGlowDiameter(), compact ? 250.0 : 390.0);
    }

    void wideAbove900_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("cardWidth");
        QTest::newRow("900") << 900 << false << 520;
        QTest::newRow("901") << 901 << true << 438;
        QTest::newRow("1400") << 1400 << true << 438;
        // Too narrow for the 520 card: the compact padding of 20 on each side leaves 400 - 40 =
        // 360. At 900 the space is 900 - 96 = 804, so the card stops at 520.
        QTest::newRow("400") << 400 << false << 360;
    }

    void wideAbove900()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(int, cardWidth);
        ScreenUnderTest t;
        t.screen->resize(width, 1100);
        QCoreApplication::processEvents();
        QCOMPARE(t.screen->isWide(), wide);
        QCOMPARE(t.screen->brandPanelWidget()->isVisible(), wide);
        QCOMPARE(t.screen->formCardWidget()->width(), cardWidth);
        if (wide) {
            QWidget* panel = t.screen->brandPanelWidget();
            QCOMPARE(panel->height(), 510);
            // The row is the brand panel, a gap of 22 and the card. It fills the width less the 48
            // padding on both sides, up to 1030. At 901 that is 805, leaving the panel 805 - 22 -
            // 438 = 345; at 1400 the cap applies and the panel gets 570.
            const int row = panel->width() + 22 + cardWidth;
            QCOMPARE(row, std::min(width - 96, 1030));
        }
    }

    // The rule differs by field: a login of only spaces blocks the submit, but a password of only
    // spaces goes through and just an empty one blocks. Spaces around a login are kept in what is
    // sent.
    void submitRule_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("submitted");
        QTest::newRow("blank login") << "   " << "secret" << false;
        QTest::newRow("empty password") << "07700000001" << "" << false;
        QTest::newRow("padded login as typed") << " 07700000001 " << "secret" << true;
        QTest::newRow("blank password submitted") << "owner@alshifa.test" << "   " << true;
    }

    void submitRule()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, submitted);
        // Return in the password field and a click on the button must obey the same rule. Each
        // pass makes a new screen, so the call count starts at zero.
        for (const bool doneKey : {false, true}) {
            ScreenUnderTest t;
            t.loginField()->setText(login);
            t.passwordField()->setText(password);
            if (doneKey)
                QTest::keyClick(t.passwordField(), Qt::Key_Return);
            else
                QTest::mouseClick(t.signInButton(), Qt::LeftButton);
            QCOMPARE(t.calls.size(), size_t(submitted ? 1 : 0));
            if (submitted) {
                QCOMPARE(t.calls[0].login, login);
                QCOMPARE(t.calls[0].password, password);
                // Nothing has touched the checkbox, so this also pins that quick unlock is on by
                // default.
                QVERIFY(t.calls[0].enableQuickUnlock);
            }
            // The fields are left as typed.
            QCOMPARE(t.loginField()->text(), login);
            QCOMPARE(t.passwordField()->text(), password);
        }
    }

    void loginFieldReturnMovesToPassword()
    {
        ScreenUnderTest t;
        t.screen->activateWindow();
        // A widget reports focus only while its window is active, so the check on hasFocus below
        // depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(t.screen.get()));
        t.loginField()->setFocus();
        t.loginField()->setText(QStringLiteral("07700000001"));
        QTest::keyClick(t.loginField(), Qt::Key_Return);
        QVERIFY(t.passwordField()->hasFocus());
        QVERIFY(t.calls.empty());
    }

    void busyDisablesEverySubmittingAction()
    {
        ScreenUnderTest t;
        // Both fields are filled so that busy is the only thing left that can stop a submit.
        t.loginField()->setText(QStringLiteral("07700000001"));
        t.passwordField()->setText(QStringLiteral("secret"));
        t.update([](LoginScreenInputs& in) {
            in.busy = true;
            // The offer is made together with busy, so the button is shown but disabled rather
            // than hidden.
            in.canQuickUnlock = true;
        });
        QVERIFY(!t.signInButton()->isEnabled());
        QVERIFY(t.child<QWidget>("signInSpinner")->isVisible());
        QVERIFY(!t.quickUnlockCheck()->isEnabled());
        QVERIFY(t.quickUnlockButton()->isVisible());
        QVERIFY(!t.quickUnlockButton()->isEnabled());
        QVERIFY(t.loginField()->isEnabled());
        QVERIFY(t.passwordField()->isEnabled());
        QVERIFY(t.child<QToolButton>("languageButton")->isEnabled());
        // The password field stays enabled while busy, so Return still reaches it. Disabling the
        // button is not enough; the submit path from the key has to refuse as well.
        QTest::keyClick(t.passwordField(), Qt::Key_Return);
        QTest::mouseClick(t.signInButton(), Qt::LeftButton);
        QTest::mouseClick(t.quickUnlockButton(), Qt::LeftButton);
        QVERIFY(t.calls.empty());
        QCOMPARE(t.quickUnlocks, 0);

        t.update([](LoginScreenInputs& in) { in.busy = false; });
        QVERIFY(t.signInButton()->isEnabled());
        QVERIFY(!t.child<QWidget>("signInSpinner")->isVisible());
        QTest::mouseClick(t.quickUnlockButton(), Qt::LeftButton);
        QCOMPARE(t.quickUnlocks, 1);
    }

    void quickUnlockButtonOnlyWhenOffered()
    {
        ScreenUnderTest t;
        // isVisible is also false while the window is hidden, so this means something only because
        // the constructor has already shown the screen.
        QVERIFY(!t.quickUnlockButton()->isVisible());
        t.update([](LoginScreenInputs& in) { in.canQuickUnlock = true; });
        QVERIFY(t.quickUnlockButton()->isVisible());
        QVERIFY(t.quickUnlockButton()->isEnabled());
    }

    void choicesAndTextSurviveLanguageChanges()
    {
        ScreenUnderTest t;
        QVERIFY(t.quickUnlockCheck()->isChecked());
        QCOMPARE(t.passwordField()->echoMode(), QLineEdit::Password);
        t.loginField()->setText(QStringLiteral("owner@alshifa.test"));
        t.passwordField()->setText(QStringLiteral("owner123"));
        // A click on the row's text toggles the box too.
        QTest::mouseClick(t.child<QWidget>("quickUnlockChoice"), Qt::LeftButton, {}, QPoint(200, 10));
        QVERIFY(!t.quickUnlockCheck()->isChecked());
        // The eye is an action owned by the field, so it is triggered directly instead of being
        // clicked.
        t.passwordField()->findChild<QAction*>(QStringLiteral("passwordEye"))->trigger();
        QCOMPARE(t.passwordField()->echoMode(), QLineEdit::Normal);

        // The language changes by both routes, first applyLanguage and then a full set of new
        // inputs that also brings an error. Neither may reset the text, the checkbox or the
        // revealed password.
        t.screen->applyLanguage(PemuLanguage::english);
        t.update([](LoginScreenInputs& in) {
            in.language = PemuLanguage::kurdish;
            in.error = QStringLiteral("x");
        });
        QCOMPARE(t.loginField()->text(), QStringLiteral("owner@alshifa.test"));
        QCOMPARE(t.passwordField()->text(), QStringLiteral("owner123"));
        QVERIFY(!t.quickUnlockCheck()->isChecked());
        QCOMPARE(t.passwordField()->echoMode(), QLineEdit::Normal);
        // Shows that the Kurdish labels really were applied, so the values above survived an
        // actual change.
        QCOMPARE(t.signInButton()->accessibleName(), QStringLiteral("چوونەژوورەوە"));

        // The unchecked box must also reach the callback, not only look unchecked.
        QTest::mouseClick(t.signInButton(), Qt::LeftButton);
        QCOMPARE(t.calls.size(), size_t(1));
        QVERIFY(!t.calls[0].enableQuickUnlock);
    }

    void languageMenuListsTheThreeLanguages()
    {
        for (const PemuLanguage current : {PemuLanguage::arabic, PemuLanguage::english, PemuLanguage::kurdish}) {
            LoginScreenInputs in;
            in.language = current;
            ScreenUnderTest t(in);
            QTest::mouseClick(t.child<QToolButton>("languageButton"), Qt::LeftButton);
            // The menu is read after the click has returned, so the button must open it without
            // blocking.
            QMenu* menu = t.screen->languageMenu();
            QVERIFY(menu);
            QStringList names;
            QList<bool> marked;
            for (QAction* action : menu->actions()) {
                names << action->text();
                marked << action->isChecked();
            }
            // Each language is named in its own script, in the same order, whichever one is
            // current.
            QCOMPARE(names, QStringList({QStringLiteral("العربية"), QStringLiteral("English"), QStringLiteral("کوردی")}));
            // The enum value doubles as the menu position: arabic 0, english 1, kurdish 2.
            // Reordering the enum or the menu alone breaks this check.
            const int index = int(current);
            QCOMPARE(marked, QList<bool>({index == 0, index == 1, index == 2}));
            // Picks Kurdish in every pass. In the last one it is already current, and the choice
            // must still be reported once.
            menu->actions().at(2)->trigger();
            QCOMPARE(t.languages, QList<PemuLanguage>{PemuLanguage::kurdish});
            // Triggering an action from code does not close a popup, so it is closed before the
            // screen goes away.
            menu->close();
        }
    }

    void errorBoxStandsBetweenPasswordAndCheckbox()
    {
        ScreenUnderTest t;
        QVERIFY(!t.errorBox()->isVisible());
        t.update([](LoginScreenInputs& in) { in.error = QStringLiteral("بيانات الدخول غير صحيحة."); });
        QCoreApplication::processEvents();
        QVERIFY(t.errorBox()->isVisible());
        QCOMPARE(t.errorBox()->text(), QStringLiteral("بيانات الدخول غير صحيحة."));
        QWidget* card = t.screen->formCardWidget();
        // Maps each widget's top edge into the card's coordinates, so the positions compare
        // correctly even if the widgets have different parents.
        auto top = [card](QWidget* w) { return w->mapTo(card, QPoint(0, 0)).y(); };
        QVERIFY(top(t.passwordField()) + t.passwordField()->height() <= top(t.errorBox()));
        QVERIFY(top(t.errorBox()) + t.errorBox()->height() <= top(t.quickUnlockCheck()));

        // The error is optional, and clearing it hides the box again.
        t.update([](LoginScreenInputs& in) { in.error.reset(); });
        QVERIFY(!t.errorBox()->isVisible());
    }

    // A click in a field takes the focus from the field the user was typing in, and the keys
    // typed next land in it; the window system delivers every press and key.
    void clickInFieldTakesTheTyping_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("clicked");
        QTest::newRow("login to password") << "loginField" << "passwordField";
        QTest::newRow("password to login") << "passwordField" << "loginField";
    }

    void clickInFieldTakesTheTyping()
    {
        QFETCH(QString, from);
        QFETCH(QString, clicked);
        ScreenUnderTest t;
        t.screen->resize(1280, 720);
        t.screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.screen.get()));
        QWindow* window = t.screen->windowHandle();
        auto* start = t.screen->findChild<QLineEdit*>(from);
        auto* target = t.screen->findChild<QLineEdit*>(clicked);
        // The screen puts the focus in the login field by itself, which may happen a little after
        // activation, hence the retry. The row that starts in the password field gets there with
        // one Tab.
        QTRY_COMPARE(QApplication::focusWidget(), t.loginField());
        if (start != t.loginField())
            testinput::key(window, Qt::Key_Tab, QString());
        QCOMPARE(QApplication::focusWidget(), start);
        testinput::type(window, QStringLiteral("abc"));
        QCOMPARE(start->text(), QStringLiteral("abc"));

        // Makes sure the centre of the target is not clipped away at a height of 720, since the
        // click is aimed there.
        QVERIFY(target->visibleRegion().contains(QRectF(target->rect()).center().toPoint()));
        testinput::clickCentre(target);
        QCOMPARE(QApplication::focusWidget(), target);
        testinput::type(window, QStringLiteral("xyz"));
        QCOMPARE(target->text(), QStringLiteral("xyz"));
        // The first field keeps just its own letters, so none of the later keys went to it. For
        // the password field, text() gives the real characters and not the mask, so both rows can
        // compare directly.
        QCOMPARE(start->text(), QStringLiteral("abc"));
    }
};

QTEST_MAIN(LoginScreenTest)
#include "tst_loginscreen.moc"
