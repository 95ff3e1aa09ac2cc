/*
 * Drives chips, a toggle switch and buttons with simulated clicks and keys, then checks the
 * selection, the signals and which button was pressed. The chip tests share the Chips fixture and
 * count signals with QSignalSpy, which tells a tap from a real change of selection. The Enter test
 * sends its keys to the window's QWindow instead of a widget, so the application itself picks the
 * receiver by focus. That makes an active window and a settled focus necessary before a key is
 * sent.
 */
#include "core/theme/PemuTheme.h"
#include "core/widgets/ChipGroup.h"
#include "core/widgets/DialogFrame.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/ToggleSwitch.h"

#include "support/WindowSystemInput.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using pemu::ChipGroup;
namespace testinput = pemu::testinput;

namespace {

// The order matters: the chips are added in it, and the multiple choice test expects the selected
// keys back in it.
const QStringList kKeys{QStringLiteral("all"), QStringLiteral("expired"), QStringLiteral("low_stock")};

// host is declared before group because members are built in that order and group's constructor
// takes its address.
struct Chips {
    explicit Chips(ChipGroup::Mode mode) : group(mode, &host)
    {
        auto* flow = new pemu::FlowLayout(&host, 7, 6);
        for (const QString& key : kKeys)
            group.addChip(key, key.toUpper());
        // The fixture does the layout itself, placing the chips in the order the group returns
        // them.
        for (QWidget* chip : group.chips())
            flow->addWidget(chip);
        host.show();
    }
    // Goes through a real mouse click, so the group reacts as to a user; setSelectedKey is the
    // caller's way in. The key must be one of kKeys.
    void tap(const QString& key) { QTest::mouseClick(group.chip(key), Qt::LeftButton); }
    QWidget host;
    ChipGroup group;
};

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void singleChoiceKeepsExactlyOneChipOn()
    {
        Chips chips(ChipGroup::Mode::Single);
        // Set before the spies exist, so the starting choice is not counted.
        chips.group.setSelectedKey(QStringLiteral("all"));
        QSignalSpy clicked(&chips.group, &ChipGroup::chipClicked);
        QSignalSpy changed(&chips.group, &ChipGroup::selectionChanged);

        chips.tap(QStringLiteral("expired"));
        QCOMPARE(chips.group.selectedKeys(), QStringList{QStringLiteral("expired")});
        // Tapping the selected chip keeps it on, and still reports the tap.
        chips.tap(QStringLiteral("expired"));
        QCOMPARE(chips.group.selectedKeys(), QStringList{QStringLiteral("expired")});
        // Two taps give two clicks but one change: "all" to "expired" changes the selection,
        // "expired" again does not.
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(clicked.at(1).at(0).toString(), QStringLiteral("expired"));
        QCOMPARE(changed.size(), 1);

        // The caller's state can clear it without a signal.
        chips.group.setSelectedKey(QString());
        // A tap cannot leave a single choice group without a chip, but the caller can, and the
        // count of changes stays at 1.
        QCOMPARE(chips.group.selectedKey(), QString());
        QCOMPARE(changed.size(), 1);
    }

    void multipleChoiceTogglesEachChip()
    {
        Chips chips(ChipGroup::Mode::Multiple);
        QSignalSpy changed(&chips.group, &ChipGroup::selectionChanged);
        chips.tap(QStringLiteral("low_stock"));
        chips.tap(QStringLiteral("all"));
        // "low_stock" was tapped first, yet "all" leads the list: the keys come in the order of
        // the chips, not of the taps.
        QCOMPARE(chips.group.selectedKeys(), (QStringList{QStringLiteral("all"), QStringLiteral("low_stock")}));
        chips.tap(QStringLiteral("all"));
        QCOMPARE(chips.group.selectedKeys(), QStringList{QStringLiteral("low_stock")});
        // One change for each tap: on, on, off.
        QCOMPARE(changed.size(), 3);
    }

    void selectedChipGrowsByItsCheckMark()
    {
        Chips chips(ChipGroup::Mode::Single);
        pemu::FilterChip* chip = chips.group.chip(QStringLiteral("expired"));
        // Reads the size hint, not the actual width, so the result does not depend on when the
        // layout runs. No chip is selected yet.
        const int off = chip->sizeHint().width();
        chips.tap(QStringLiteral("expired"));
        QVERIFY(chip->sizeHint().width() > off);
    }

    void switchTogglesFromTheKeyboard()
    {
        QWidget window;
        auto* toggle = new pemu::ToggleSwitch(&window);
        window.show();
        window.activateWindow();
        // A widget gets the keyboard focus only while its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        toggle->setFocus();
        QSignalSpy toggled(toggle, &QAbstractButton::toggled);
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(toggle->isChecked());
        QCOMPARE(toggled.size(), 1);
        // Strong focus means the switch can be reached by Tab as well as by a click.
        QCOMPARE(toggle->focusPolicy(), Qt::StrongFocus);
    }

    // Enter or Return, from the window system, presses the focused button once, as Space does:
    // a push button, an icon button, a chip, a switch, and a push button of a dialog card (not
    // the card's default one instead); a check box is ticked by Space alone, a field's Enter
    // stays the field's, and a held key presses once.
    void enterPressesTheFocusedButton()
    {
        // This class has no initTestCase to apply the theme, so the test does it before it makes
        // its widgets.
        PemuTheme::light().applyToApplication();
        QWidget window;
        window.resize(500, 400);
        auto* column = new QVBoxLayout(&window);
        auto* push = new QPushButton(QStringLiteral("Sign in"), &window);
        auto* icon = new QToolButton(&window);
        icon->setFocusPolicy(Qt::StrongFocus);
        auto* chip = new pemu::FilterChip(QStringLiteral("Expired"), &window);
        chip->setCheckable(true);
        auto* toggle = new pemu::ToggleSwitch(&window);
        auto* box = new QCheckBox(QStringLiteral("Remember"), &window);
        auto* field = new QLineEdit(&window);
        for (QWidget* widget : std::initializer_list<QWidget*>{push, icon, chip, toggle, box, field})
            column->addWidget(widget);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A top-level widget has its QWindow only once it has been created natively, which show()
        // has done by now.
        QWindow* handle = window.windowHandle();

        QList<QObject*> pressed;
        // Every button of the window reports to one list, so comparing the whole list shows a
        // press of the wrong button or a second press too. The dialog's buttons do not exist yet
        // and are connected further down.
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
            connect(button, &QAbstractButton::clicked, this, [&pressed, button] { pressed.append(button); });
        int submitted = 0;
        connect(field, &QLineEdit::returnPressed, this, [&submitted] { ++submitted; });

        // Each row gives the widget with the focus, the key sent and the exact list of clicks
        // expected; an empty list means that no button may react.
        const struct {
            const char* name;
            QWidget* focused;
            int key;
            QList<QObject*> pressed;
        } cases[] = {
            {"push button, Return", push, Qt::Key_Return, {push}},
            {"push button, Enter of the number pad", push, Qt::Key_Enter, {push}},
            {"icon button", icon, Qt::Key_Return, {icon}},
            {"chip", chip, Qt::Key_Return, {chip}},
            {"switch", toggle, Qt::Key_Return, {toggle}},
            {"check box", box, Qt::Key_Return, {}},
            {"text field", field, Qt::Key_Return, {}},
        };
        for (const auto& test : cases) {
            test.focused->setFocus(Qt::TabFocusReason);
            QVERIFY2(test.focused->hasFocus(), test.name);
            // Cleared for each row, after the focus has moved, so that only this key's clicks are
            // compared.
            pressed.clear();
            testinput::key(handle, test.key, QStringLiteral("\r"));
            QCOMPARE(pressed, test.pressed);
        }
        // The chip and the switch each had one press, so they are on; a second press would have
        // turned them off again.
        QVERIFY(chip->isChecked());
        QVERIFY(toggle->isChecked());
        QVERIFY(!box->isChecked());
        // Only the text field's row submits: keys sent to the buttons must not reach the field.
        QCOMPARE(submitted, 1);

        // Held down: the key repeats, the button is pressed once.
        push->setFocus(Qt::TabFocusReason);
        pressed.clear();
        // Sent as raw events because a held key needs one press, repeats marked as such by the
        // last argument, and a single release at the end.
        QWindowSystemInterface::handleKeyEvent<testinput::Sync>(handle, testinput::later(200), QEvent::KeyPress,
                                                                Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        for (int repeat = 0; repeat < 3; ++repeat)
            QWindowSystemInterface::handleKeyEvent<testinput::Sync>(handle, testinput::later(30), QEvent::KeyPress,
                                                                    Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QWindowSystemInterface::handleKeyEvent<testinput::Sync>(handle, testinput::later(30), QEvent::KeyRelease,
                                                                Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // Lets any click still queued arrive before the presses are counted.
        QCoreApplication::processEvents();
        QCOMPARE(pressed, QList<QObject*>{push});

        // A dialog drawn in the window: Enter on a button that is not auto-default presses that
        // button, not the default one; on the default one it presses it once.
        auto* dialog = new pemu::DialogFrame(&window);
        auto* buttons = new QHBoxLayout(dialog->body());
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog->body());
        // An auto-default button takes over as default when it gets the focus. With that off,
        // confirm stays the default while cancel has the focus, the case in which Enter could
        // press the wrong one.
        cancel->setAutoDefault(false);
        auto* confirm = new QPushButton(QStringLiteral("Confirm"), dialog->body());
        confirm->setDefault(true);
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        // A list of its own, since the loop above ran before these buttons were made.
        QList<QObject*> inDialog;
        connect(cancel, &QPushButton::clicked, this, [&inDialog, cancel] { inDialog.append(cancel); });
        connect(confirm, &QPushButton::clicked, this, [&inDialog, confirm] { inDialog.append(confirm); });
        dialog->open();
        QTRY_VERIFY(dialog->isVisible());
        cancel->setFocus(Qt::TabFocusReason);
        // A Return of its own: one right after the held one would fall on the dialog that
        // appeared since, and be refused.
        testinput::key(handle, Qt::Key_Return, QStringLiteral("\r"), 1000);
        // A single entry shows both that cancel was pressed and that confirm was not.
        QCOMPARE(inDialog, QList<QObject*>{cancel});
        confirm->setFocus(Qt::TabFocusReason);
        inDialog.clear();
        testinput::key(handle, Qt::Key_Return, QStringLiteral("\r"), 1000);
        // Here the focused button is also the default one, so handling Enter for both roles would
        // show up as two entries.
        QCOMPARE(inDialog, QList<QObject*>{confirm});
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_widgets_controls.moc"
