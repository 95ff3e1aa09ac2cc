/*
 * Drives a bottom sheet over a plain window and checks how it ends, what it hands back and where
 * its panel lies. Most tests build a Scene, which opens a sheet and starts awaitResult on it; the
 * coroutine writes to an Outcome once the sheet's result arrives. The test then closes the sheet
 * by key, click, drag or call and polls that Outcome from the event loop. Positions are read only
 * after the panel has finished sliding in, as it moves until then.
 */
#include "core/widgets/BottomSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using pemu::BottomSheet;

namespace {

using Outcome = std::optional<std::optional<QVariant>>;   // outer: the wait has ended

// Takes pointers because the coroutine outlives this call: whatever out points to must still exist
// when the sheet answers. Assigning an empty result still fills the outer optional, so "ended with
// nothing" differs from "still waiting".
QCoro::Task<> awaitResult(BottomSheet* sheet, Outcome* out)
{
    *out = co_await sheet->result();
}

// A sheet with a text field and a button over a shown window.
struct Scene {
    // With awaitIt false neither outcome nor task is used, for a test whose wait must outlast the
    // scene.
    explicit Scene(bool awaitIt = true)
    {
        window.resize(800, 600);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        field = new QLineEdit(content);
        button = new QPushButton(QStringLiteral("Choose"), content);
        layout->addWidget(field);
        layout->addWidget(button);
        window.show();
        sheet = new BottomSheet(&window);
        sheet->setContent(content);
        sheet->open();
        if (awaitIt)
            task = std::make_unique<QCoro::Task<>>(awaitResult(sheet, &outcome));
    }
    QWidget window;
    // Turns null when the sheet deletes itself, which is how the tests see that it has gone.
    QPointer<BottomSheet> sheet;
    // This pointer and the next lead into the sheet's content and dangle once the sheet is
    // deleted.
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    Outcome outcome;
    std::unique_ptr<QCoro::Task<>> task;
};

enum class Close { Escape, ScrimClick, Done, CloseCall };

}  // namespace

// The macro specialises a Qt template, so it has to stand outside the anonymous namespace that
// holds Close.
Q_DECLARE_METATYPE(Close)

class BottomSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resultReachesTheAwaitingCoroutine_data()
    {
        QTest::addColumn<Close>("close");
        QTest::addColumn<std::optional<QVariant>>("expected");
        // An empty optional is the expected answer for each way of leaving without a choice; only
        // done() carries a value.
        QTest::newRow("escape") << Close::Escape << std::optional<QVariant>();
        QTest::newRow("click on the scrim") << Close::ScrimClick << std::optional<QVariant>();
        QTest::newRow("content chooses") << Close::Done << std::optional<QVariant>(QVariant(42));
        QTest::newRow("close()") << Close::CloseCall << std::optional<QVariant>();
    }

    void resultReachesTheAwaitingCoroutine()
    {
        QFETCH(Close, close);
        QFETCH(std::optional<QVariant>, expected);
        Scene scene;
        // The sheet is looked up from the button inside it, as content that holds no pointer to
        // its sheet would do. Only the Done row clicks this button.
        QObject::connect(scene.button, &QPushButton::clicked, scene.sheet,
                         [&scene] { BottomSheet::of(scene.button)->done(42); });
        switch (close) {
        case Close::Escape:
            // From the focused field up to the sheet.
            QTest::keyClick(scene.field, Qt::Key_Escape);
            break;
        case Close::ScrimClick:
            // The panel is 640 wide and centred in the 800 wide window, so it starts at x = 80; a
            // click at x = 20 falls beside it.
            QTest::mouseClick(scene.sheet, Qt::LeftButton, {}, QPoint(20, 20));
            break;
        case Close::Done:
            QTest::mouseClick(scene.button, Qt::LeftButton);
            break;
        case Close::CloseCall:
            scene.sheet->close();
            break;
        }
        QTRY_VERIFY(scene.outcome.has_value());
        QCOMPARE(*scene.outcome, expected);
        // It slides away and deletes itself.
        QTRY_VERIFY(!scene.sheet);
    }

    void pressesInsideThePanelDoNotDismiss()
    {
        Scene scene;
        // QRect::bottom() is top + height - 1, so a panel resting on the lower edge of the 600
        // high window reports 599.
        QTRY_COMPARE(scene.sheet->panel()->geometry().bottom(), scene.window.height() - 1);
        QTest::mouseClick(scene.sheet->panel(), Qt::LeftButton, {}, QPoint(2, 2));
        QTest::keyClick(scene.field, Qt::Key_A);
        // Gives a wrongly sent result the chance to arrive before the test claims there is none.
        QCoreApplication::processEvents();
        QVERIFY(!scene.outcome.has_value());
        QVERIFY(scene.sheet->isVisible());
    }

    void onlyTheFirstCloseCounts()
    {
        Scene scene;
        // Both calls come before the event loop runs again, so the second one meets a sheet that
        // is already closing.
        scene.sheet->done(QStringLiteral("first"));
        scene.sheet->dismiss();
        QTRY_VERIFY(scene.outcome.has_value());
        QCOMPARE(*scene.outcome, std::optional<QVariant>(QStringLiteral("first")));
    }

    void aSheetDeletedWithItsWindowEndsTheWaitWithNothing()
    {
        // The outcome and the task are locals here because the coroutine writes its answer after
        // the scene has been destroyed.
        auto scene = std::make_unique<Scene>(false);
        Outcome outcome;
        auto task = awaitResult(scene->sheet, &outcome);
        // Destroys the window, and the sheet as its child, while the coroutine is still suspended.
        scene.reset();
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, std::optional<QVariant>());
    }

    void panelSlidesUpWithinTheDesktopLimits()
    {
        Scene scene;
        QTRY_COMPARE(scene.sheet->panel()->geometry().bottom(), scene.window.height() - 1);
        const QRect panel = scene.sheet->panel()->geometry();
        QCOMPARE(panel.width(), 640);
        QCOMPARE(panel.center().x(), scene.window.rect().center().x());
        // For the 600 high window the limit is 600 * 9 / 16 = 337 in whole pixels.
        QVERIFY(panel.height() <= scene.window.height() * 9 / 16);
        QCOMPARE(scene.sheet->geometry(), scene.window.rect());
    }

    void sheetsAreLeftToRightUnlessTheCallerSaysOtherwise()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.show();
        auto* sheet = new BottomSheet(&window);
        QCOMPARE(sheet->layoutDirection(), Qt::LeftToRight);
        auto* content = new QLabel(QStringLiteral("x"));
        sheet->setContent(content);
        QCOMPARE(content->layoutDirection(), Qt::LeftToRight);
        // Set after the content went in, the direction must still reach it.
        sheet->setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(content->layoutDirection(), Qt::RightToLeft);
    }

    // Dragging the handle down far enough closes the sheet like a click outside it: with nothing.
    // A short drag lets it spring back.
    void draggingTheHandleDown_data()
    {
        QTest::addColumn<bool>("handle");
        QTest::addColumn<qreal>("share");   // of the panel's height
        QTest::addColumn<bool>("closes");
        QTest::newRow("most of the way") << true << 0.6 << true;
        QTest::newRow("a little") << true << 0.1 << false;
    }

    void draggingTheHandleDown()
    {
        QFETCH(bool, handle);
        QFETCH(qreal, share);
        QFETCH(bool, closes);
        Scene scene;
        scene.sheet->setDragHandleVisible(handle);
        QTRY_COMPARE(scene.sheet->panel()->geometry().bottom(), scene.window.height() - 1);
        const int top = scene.sheet->panel()->y();
        // Grab the handle (or, without one, the panel's top edge) and pull down in steps. What
        // the handle does not take reaches the sheet, which covers the window and stays put.
        QWidget* window = scene.sheet;
        // Six pixels below the panel's top edge, halfway across, in the sheet's coordinates.
        const QPoint start = scene.sheet->panel()->geometry().topLeft() + QPoint(scene.sheet->panel()->width() / 2, 6);
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        const int distance = int(scene.sheet->panel()->height() * share);
        // Multiplying before dividing makes the last step land exactly on distance: a 200 high
        // panel with share 0.6 moves 30, 60, 90, then 120 pixels.
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(window, start + QPoint(0, distance * step / 4), 20);
            if (handle)
                QTRY_COMPARE(scene.sheet->panel()->y(), top + distance * step / 4);
        }
        if (!handle)
            QCOMPARE(scene.sheet->panel()->y(), top);
        QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(0, distance), 20);
        if (closes) {
            QTRY_VERIFY(scene.outcome.has_value());
            QCOMPARE(*scene.outcome, std::optional<QVariant>());
            QTRY_VERIFY(!scene.sheet);
        } else {
            QTRY_COMPARE(scene.sheet->panel()->y(), top);
            // Back at its old place the sheet could still close late, so the wait comes before the
            // checks that it has not.
            QTest::qWait(50);
            QVERIFY(!scene.outcome.has_value());
            QVERIFY(scene.sheet->isVisible());
        }
    }

    void centredSheetIsACardInTheMiddle()
    {
        Scene scene;
        // The sheet is already open here, so both settings must take effect on a panel that is
        // showing.
        scene.sheet->setPlacement(BottomSheet::Placement::centre);
        scene.sheet->setMaximumPanelWidth(400);
        QTRY_COMPARE(scene.sheet->panel()->geometry().center(), scene.window.rect().center());
        QCOMPARE(scene.sheet->panel()->width(), 400);
        QTest::keyClick(scene.field, Qt::Key_Escape);
        QTRY_VERIFY(scene.outcome.has_value());
        QCOMPARE(*scene.outcome, std::optional<QVariant>());
    }

    void tabKeepsFocusInsideThePanel()
    {
        // A tab stop outside the sheet, for the focus to escape to if the sheet did not hold it.
        auto* before = new QLineEdit;
        Scene scene;
        scene.window.setLayout(new QVBoxLayout);
        scene.window.layout()->addWidget(before);
        // The field added last would otherwise be stacked above the sheet.
        scene.sheet->raise();
        scene.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&scene.window));
        scene.field->setFocus();
        // Five tabs are more than the two widgets of the content, so the focus has to wrap round.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(scene.sheet->isAncestorOf(QApplication::focusWidget()));
        }
    }
};

QTEST_MAIN(BottomSheetTest)
#include "tst_widgets_bottomsheet.moc"
