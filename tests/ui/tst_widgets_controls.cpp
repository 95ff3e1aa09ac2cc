#include "core/widgets/ChipGroup.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/ToggleSwitch.h"

#include <QSignalSpy>
#include <QtTest>

using pemu::ChipGroup;

namespace {

const QStringList kKeys{QStringLiteral("all"), QStringLiteral("expired"), QStringLiteral("low_stock")};

struct Chips {
    explicit Chips(ChipGroup::Mode mode) : group(mode, &host)
    {
        auto* flow = new pemu::FlowLayout(&host, 7, 6);
        for (const QString& key : kKeys)
            group.addChip(key, key.toUpper());
        for (QWidget* chip : group.chips())
            flow->addWidget(chip);
        host.show();
    }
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
        chips.group.setSelectedKey(QStringLiteral("all"));
        QSignalSpy clicked(&chips.group, &ChipGroup::chipClicked);
        QSignalSpy changed(&chips.group, &ChipGroup::selectionChanged);

        chips.tap(QStringLiteral("expired"));
        QCOMPARE(chips.group.selectedKeys(), QStringList{QStringLiteral("expired")});
        // Tapping the selected chip keeps it on, and still reports the tap.
        chips.tap(QStringLiteral("expired"));
        QCOMPARE(chips.group.selectedKeys(), QStringList{QStringLiteral("expired")});
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(clicked.at(1).at(0).toString(), QStringLiteral("expired"));
        QCOMPARE(changed.size(), 1);

        // The caller's state can clear it without a signal.
        chips.group.setSelectedKey(QString());
        QCOMPARE(chips.group.selectedKey(), QString());
        QCOMPARE(changed.size(), 1);
    }

    void multipleChoiceTogglesEachChip()
    {
        Chips chips(ChipGroup::Mode::Multiple);
        QSignalSpy changed(&chips.group, &ChipGroup::selectionChanged);
        chips.tap(QStringLiteral("low_stock"));
        chips.tap(QStringLiteral("all"));
        QCOMPARE(chips.group.selectedKeys(), (QStringList{QStringLiteral("all"), QStringLiteral("low_stock")}));
        chips.tap(QStringLiteral("all"));
        QCOMPARE(chips.group.selectedKeys(), QStringList{QStringLiteral("low_stock")});
        QCOMPARE(changed.size(), 3);
    }

    void selectedChipGrowsByItsCheckMark()
    {
        Chips chips(ChipGroup::Mode::Single);
        pemu::FilterChip* chip = chips.group.chip(QStringLiteral("expired"));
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
        QVERIFY(QTest::qWaitForWindowActive(&window));
        toggle->setFocus();
        QSignalSpy toggled(toggle, &QAbstractButton::toggled);
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(toggle->isChecked());
        QTest::keyClick(toggle, Qt::Key_Return);
        QVERIFY(!toggle->isChecked());
        QCOMPARE(toggled.size(), 2);
        QCOMPARE(toggle->focusPolicy(), Qt::StrongFocus);
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_widgets_controls.moc"
