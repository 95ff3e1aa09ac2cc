/*
 * Checks how the filter panel lays out its fields, shows its badge and chips, folds on header taps
 * and treats the caller's widgets when its inputs change. Every test puts a panel in a Host, which
 * shows a window and settles the layout, then reads the panel's state or finds its parts by object
 * name. To change a live panel, a test copies inputs(), edits the copy and passes it to
 * setInputs(), settling again where geometry matters. Folding takes time to show, so the tap test
 * polls for angles and heights but reads the expanded state at once.
 */
#include "core/widgets/ElidedTextLabel.h"
#include "core/widgets/FilterPanelHeader.h"
#include "core/widgets/PemuFilterPanel.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Border and padding on each side of the panel's content.
constexpr int kInset = 14;

// A shown window holding one panel at a given width, laid out like a screen would.
struct Host {
    explicit Host(const PemuFilterPanel::Inputs& inputs, int panelWidth = 700)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Keeps the layout from forcing its minimum size on the window, so the panel gets the
        // width the test asked for, even a narrow one.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        panel = new PemuFilterPanel(inputs, &window);
        layout->addWidget(panel);
        // Takes up the spare height of the 900 pixel window. Without it the panel could be
        // stretched, and comparing panel heights would say nothing about their content.
        layout->addStretch();
        window.resize(panelWidth, 900);
        window.show();
        settle();
    }
    // The first pass delivers pending layout requests, activate() recomputes the geometry, and the
    // second pass delivers the events that caused. It does not wait for an animation to end; use
    // the QTRY macros for that.
    void settle()
    {
        QCoreApplication::processEvents();
        window.layout()->activate();
        QCoreApplication::processEvents();
    }
    QWidget window;
    // Owned by the window as its child, so it goes away with the Host.
    PemuFilterPanel* panel = nullptr;
};

// The fields have no parent when they are returned. `created` receives the same widgets in the
// same order with their own type, for tests that compare positions or lifetimes.
QList<QWidget*> lineEdits(int count, QList<QLineEdit*>* created = nullptr)
{
    QList<QWidget*> fields;
    for (int i = 0; i < count; ++i) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("field%1").arg(i));
        fields.append(edit);
        if (created)
            created->append(edit);
    }
    return fields;
}

pemu::FilterPanelHeader* headerOf(PemuFilterPanel* panel)
{
    return panel->findChild<pemu::FilterPanelHeader*>(QStringLiteral("filterPanelHeader"));
}

// Sends a real mouse click to the centre of the header, so the panel reacts through its own event
// handling.
void tap(PemuFilterPanel* panel)
{
    QTest::mouseClick(headerOf(panel), Qt::LeftButton);
}

int bodyHeight(PemuFilterPanel* panel)
{
    // Measures the widget around the body, the one whose height goes to 0 when the panel is
    // folded.
    return panel->findChild<QWidget*>(QStringLiteral("filterPanelBody"))->parentWidget()->height();
}

}  // namespace

class FilterPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columnsFollowThePanelsOwnWidth_data()
    {
        // The width left for the fields, without the panel's inset.
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("columns");
        // The rows stand on both sides of each step: one column up to 649, two from 650 to 999,
        // three from 1000.
        QTest::newRow("649") << 649 << 1;
        QTest::newRow("650") << 650 << 2;
        QTest::newRow("999") << 999 << 2;
        QTest::newRow("1000") << 1000 << 3;
    }

    void columnsFollowThePanelsOwnWidth()
    {
        QFETCH(int, gridWidth);
        QFETCH(int, columns);
        PemuFilterPanel::Inputs inputs{.title = QStringLiteral("Filters"), .fields = lineEdits(4)};
        // The inset is added on both sides, so a grid of 1000 needs a window of 1000 + 2 * 14 =
        // 1028.
        Host host(inputs, gridWidth + 2 * kInset);
        QCOMPARE(host.panel->columnCount(), columns);

        // Every box is (W - (C - 1) * 9) / C wide.
        const auto* first = host.panel->findChild<QLineEdit*>(QStringLiteral("field0"));
        // At 650 with two columns a box is (650 - 9) / 2 = 320.5 wide. Widgets have whole pixel
        // widths, so a difference of up to 1 is accepted.
        QVERIFY(std::abs(first->width() - (gridWidth - (columns - 1) * 9.0) / columns) <= 1.0);
    }

    void aFullRowWrapsToTheStartEdge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void aFullRowWrapsToTheStartEdge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QList<QLineEdit*> edits;
        PemuFilterPanel::Inputs inputs{.title = QStringLiteral("Filters"), .fields = lineEdits(3, &edits)};
        Host host(inputs, 700 + 2 * kInset);
        // The direction changes after the Host's first layout, so the positions are valid only
        // after settling again.
        host.window.setLayoutDirection(direction);
        host.settle();

        QCOMPARE(host.panel->columnCount(), 2);
        QCOMPARE(edits[1]->y(), edits[0]->y());
        // The third field starts a new row, at least the 9 pixel gap below the first.
        QVERIFY(edits[2]->y() >= edits[0]->y() + edits[0]->height() + 9);
        // x is the left edge in both directions, but boxes of equal width in the same column share
        // it, so one comparison serves both rows.
        QCOMPARE(edits[2]->x(), edits[0]->x());
        if (direction == Qt::LeftToRight)
            QVERIFY(edits[0]->x() < edits[1]->x());
        else
            QVERIFY(edits[0]->x() > edits[1]->x());
    }

    void badgeShowsOnlyPositiveCounts_data()
    {
        QTest::addColumn<std::optional<int>>("count");
        QTest::addColumn<QString>("badge");
        // No count, zero and a negative count all give an empty text, and the test expects the
        // badge itself to be hidden then, not shown empty.
        QTest::newRow("absent") << std::optional<int>() << QString();
        QTest::newRow("zero") << std::optional<int>(0) << QString();
        QTest::newRow("negative") << std::optional<int>(-1) << QString();
        QTest::newRow("one") << std::optional<int>(1) << QStringLiteral("1");
        QTest::newRow("twelve") << std::optional<int>(12) << QStringLiteral("12");
    }

    void badgeShowsOnlyPositiveCounts()
    {
        QFETCH(std::optional<int>, count);
        QFETCH(QString, badge);
        Host host({.title = QStringLiteral("Filters"), .activeCount = count});
        QCOMPARE(host.panel->badgeText(), badge);
        QCOMPARE(host.panel->findChild<QWidget*>(QStringLiteral("filterPanelBadge"))->isVisible(), !badge.isEmpty());
    }

    void emptyChipsHideTheirLabelAndGap()
    {
        Host withLabel({.title = QStringLiteral("Filters"), .fields = lineEdits(1), .chipsLabel = QStringLiteral("Quick filters")});
        Host without({.title = QStringLiteral("Filters"), .fields = lineEdits(1)});
        // A label text alone is not enough: with no chips to stand over, it stays hidden.
        QVERIFY(!withLabel.panel->findChild<QWidget*>(QStringLiteral("filterPanelChipsLabel"))->isVisible());
        // Equal heights show that the hidden label leaves no gap behind, which visibility alone
        // would not tell.
        QCOMPARE(withLabel.panel->height(), without.panel->height());

        // With chips, label and chips both show.
        auto* chip = new QLineEdit;
        // Starting from the current inputs keeps the title, the field and the label, so the chip
        // is the only difference.
        auto inputs = withLabel.panel->inputs();
        inputs.chips = {chip};
        withLabel.panel->setInputs(inputs);
        withLabel.settle();
        QVERIFY(withLabel.panel->findChild<QWidget*>(QStringLiteral("filterPanelChipsLabel"))->isVisible());
        QVERIFY(chip->isVisible());
        QTRY_VERIFY(withLabel.panel->height() > without.panel->height());
    }

    void collapsiblePanelFoldsAndUnfoldsOnTaps()
    {
        Host host({.title = QStringLiteral("Purchases"),
                   .subtitle = QStringLiteral("Supplier, payment and dates"),
                   .fields = lineEdits(2),
                   .collapsible = true,
                   .initiallyExpanded = false});
        auto* subtitle = host.panel->findChild<pemu::ElidedTextLabel*>(QStringLiteral("filterPanelSubtitle"));
        // A panel that starts folded is folded from the first layout on, with no tap or wait
        // needed.
        QVERIFY(!host.panel->isExpanded());
        QCOMPARE(bodyHeight(host.panel), 0);
        QVERIFY(host.panel->findChild<QWidget*>(QStringLiteral("filterPanelChevron"))->isVisible());
        QCOMPARE(headerOf(host.panel)->chevronAngle(), 0.0);
        QCOMPARE(subtitle->maximumLines(), 1);

        tap(host.panel);
        // The state, the toggle mark and the subtitle's line limit change with the tap itself,
        // while the chevron and the body get there later and are polled.
        QVERIFY(host.panel->isExpanded());
        QVERIFY(host.panel->isUserToggled());
        QCOMPARE(subtitle->maximumLines(), 2);
        QTRY_COMPARE(headerOf(host.panel)->chevronAngle(), 180.0);
        QTRY_VERIFY(bodyHeight(host.panel) > 0);
        QTRY_VERIFY(host.panel->findChild<QLineEdit*>(QStringLiteral("field0"))->isVisible());

        tap(host.panel);
        QVERIFY(!host.panel->isExpanded());
        QTRY_COMPARE(headerOf(host.panel)->chevronAngle(), 0.0);
        QTRY_COMPARE(bodyHeight(host.panel), 0);
        // The folded field must end up hidden, not just squeezed into a body of height 0.
        QTRY_VERIFY(!host.panel->findChild<QLineEdit*>(QStringLiteral("field0"))->isVisible());
    }

    void callerFollowsInitiallyExpandedOnlyUntilTheUserToggles_data()
    {
        QTest::addColumn<bool>("userTapsFirst");
        QTest::newRow("before any tap") << false;
        QTest::newRow("after the user folded it") << true;
    }

    void callerFollowsInitiallyExpandedOnlyUntilTheUserToggles()
    {
        QFETCH(bool, userTapsFirst);
        Host host({.title = QStringLiteral("Filters"), .fields = lineEdits(1), .collapsible = true, .initiallyExpanded = false});
        // Two taps leave the panel folded, just as in the other row. The rows then differ only in
        // whether the user has toggled it, which is what decides below.
        if (userTapsFirst) {
            tap(host.panel);   // open
            tap(host.panel);   // folded again by the user
        }
        QVERIFY(!host.panel->isExpanded());

        auto inputs = host.panel->inputs();
        inputs.initiallyExpanded = true;
        host.panel->setInputs(inputs);
        // Untouched, the panel opens as the caller now asks; once the user has toggled it, it
        // stays folded.
        QCOMPARE(host.panel->isExpanded(), !userTapsFirst);

        // A rebuild with the same value changes nothing either way.
        host.panel->setInputs(inputs);
        QCOMPARE(host.panel->isExpanded(), !userTapsFirst);
    }

    void nonCollapsiblePanelIgnoresTaps()
    {
        Host host({.title = QStringLiteral("Filters"), .fields = lineEdits(1), .collapsible = false, .initiallyExpanded = true});
        QVERIFY(!host.panel->findChild<QWidget*>(QStringLiteral("filterPanelChevron"))->isVisible());
        tap(host.panel);
        QVERIFY(host.panel->isExpanded());
        // A tap without effect must not count as the user's choice, or the panel would stop
        // following the caller in the next step.
        QVERIFY(!host.panel->isUserToggled());

        // It keeps following the caller.
        auto inputs = host.panel->inputs();
        inputs.initiallyExpanded = false;
        host.panel->setInputs(inputs);
        QVERIFY(!host.panel->isExpanded());
    }

    void longSubtitleIsCutAfterTwoLinesOpenAndOneFolded()
    {
        const QString longText = QStringLiteral("Supplier, category, product, payment status, payment type, currency, "
                                                "totals and dates can all be combined here to narrow the list down");
        // At 260 pixels wide the text needs more than two lines, so it is cut both when open and
        // when folded.
        Host host({.title = QStringLiteral("Filters"), .subtitle = longText, .collapsible = true, .initiallyExpanded = true}, 260);
        auto* subtitle = host.panel->findChild<pemu::ElidedTextLabel*>(QStringLiteral("filterPanelSubtitle"));
        QStringList lines = subtitle->visibleLines();
        QCOMPARE(lines.size(), 2);
        // U+2026 is the single ellipsis character, which marks the last visible line as cut.
        QVERIFY(lines.last().endsWith(QChar(0x2026)));

        tap(host.panel);
        // Folding lowers the limit to one line; the layout has to run before the visible lines are
        // read again.
        host.settle();
        lines = subtitle->visibleLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
    }

    void widgetsLeftOutAreHiddenButKeptForTheCaller()
    {
        QList<QLineEdit*> edits;
        Host host({.title = QStringLiteral("Filters"), .fields = lineEdits(2, &edits)});
        // A QPointer becomes null when its widget is deleted, so it can tell a hidden field from a
        // destroyed one.
        const QPointer<QLineEdit> second = edits[1];
        auto inputs = host.panel->inputs();
        inputs.fields = {edits[0]};
        host.panel->setInputs(inputs);
        host.settle();
        QVERIFY(second);
        QVERIFY(!second->isVisible());

        // The same widget is put back, and it must show again without the caller calling show().
        inputs.fields = {edits[0], second.data()};
        host.panel->setInputs(inputs);
        host.settle();
        QVERIFY(second->isVisible());
    }
};

QTEST_MAIN(FilterPanelTest)
#include "tst_widgets_filterpanel.moc"
