#include "core/widgets/SnackBar.h"

#include "core/widgets/BottomSheet.h"
#include "core/widgets/DialogFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

using pemu::SnackBar;
using namespace std::chrono_literals;

namespace {

QCoro::Task<> awaitHidden(SnackBar* bar, bool* hidden)
{
    co_await bar->waitHidden();
    *hidden = true;
}

// A shown window with a panel holding the button that asks for the snack bar.
struct Scene {
    Scene()
    {
        window.resize(900, 600);
        auto* layout = new QVBoxLayout(&window);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        panel = new QWidget(&window);
        layout->addWidget(panel);
        opener = new QPushButton(QStringLiteral("Sync"), panel);
        window.show();
    }
    QList<SnackBar*> bars() const { return window.findChildren<SnackBar*>(); }
    QWidget window;
    QWidget* panel = nullptr;
    QPointer<QPushButton> opener;
};

enum class OpenerState { HiddenItself, ParentHidden, Deleted };

QRect areaOf(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

QString where(const QWidget* widget)
{
    const QRect r = areaOf(widget);
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether the bar is what the user sees at its own centre, above everything else of the window.
bool onTop(const SnackBar* bar)
{
    const QWidget* seen = bar->window()->childAt(bar->geometry().center());
    return seen == bar || bar->isAncestorOf(seen);
}

// A narrow till's foot: the products above, then a pane with the Total line over the Pay
// button, then (hidden until asked) a strip under the pane, as a notice would stand.
struct TillFoot {
    TillFoot()
    {
        window.resize(800, 600);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        products = new QWidget(&window);
        opener = new QPushButton(QStringLiteral("Sync"), products);
        column->addWidget(products, 1);
        pane = new QWidget(&window);
        auto* paneColumn = new QVBoxLayout(pane);
        paneColumn->setContentsMargins(12, 8, 12, 10);
        paneColumn->setSpacing(8);
        total = new QLabel(QStringLiteral("Total 27,500 IQD"), pane);
        total->setMinimumHeight(40);
        paneColumn->addWidget(total);
        pay = new QPushButton(QStringLiteral("Pay"), pane);
        pay->setMinimumHeight(46);
        paneColumn->addWidget(pay);
        column->addWidget(pane);
        strip = new QWidget(&window);
        strip->setFixedHeight(100);
        strip->hide();
        column->addWidget(strip);
        window.show();
    }
    QWidget window;
    QWidget* products = nullptr;
    QPushButton* opener = nullptr;
    QWidget* pane = nullptr;
    QLabel* total = nullptr;
    QPushButton* pay = nullptr;
    QWidget* strip = nullptr;
};

}  // namespace

Q_DECLARE_METATYPE(OpenerState)

class SnackBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { SnackBar::setDisplayDuration(4000ms); }

    void shownAtTheBottomOfTheWindowWhileTheOpenerIsShown()
    {
        Scene scene;
        SnackBar* bar = SnackBar::show(scene.opener, QStringLiteral("<b>Saved</b>"));
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->parentWidget(), &scene.window);
        QCOMPARE(SnackBar::current(), bar);
        // Plain text, never markup.
        QCOMPARE(bar->findChild<QLabel*>()->textFormat(), Qt::PlainText);
        QCOMPARE(bar->text(), QStringLiteral("<b>Saved</b>"));
        // Floating: off the bottom edge, centred, not wider than a desktop message needs.
        QVERIFY(bar->geometry().bottom() < scene.window.height() - 1);
        QVERIFY(bar->width() <= 600);
        QCOMPARE(bar->geometry().center().x(), scene.window.rect().center().x());

        scene.window.resize(500, 400);
        QCOMPARE(bar->width(), 500 - 30);
        QVERIFY(bar->geometry().bottom() < 400 - 1);
    }

    // A bottom navigation keeps snack bars above it, also as the window changes size and when it
    // appears or goes.
    void floatsAboveWhatItKeepsClearOf()
    {
        Scene scene;
        auto* navigation = new QWidget(&scene.window);
        navigation->setFixedHeight(73);
        scene.window.layout()->addWidget(navigation);
        SnackBar::keepClearOf(navigation);
        QTRY_COMPARE(navigation->y(), scene.window.height() - 73 - scene.window.layout()->contentsMargins().bottom());
        SnackBar* bar = SnackBar::show(scene.opener, QStringLiteral("Saved"));
        QVERIFY(bar->geometry().bottom() < navigation->y());
        scene.window.resize(900, 420);
        QTRY_VERIFY(navigation->y() < 420 - 73);
        QVERIFY(bar->geometry().bottom() < navigation->y());
        navigation->hide();
        QVERIFY(bar->geometry().bottom() > navigation->geometry().top());
        QVERIFY(bar->geometry().bottom() < 420 - 1);
        navigation->show();
        QTRY_VERIFY(bar->geometry().bottom() < navigation->y());
    }

    // A till: products on the start side, the cart pane with its Pay button at the bottom of the
    // end side. Whatever the width and direction, the bar never covers Pay; it stays at the
    // window's bottom where it would not reach it, and follows as the window changes size.
    void neverCoversAControlItKeepsClearOf_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("paneWidth");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("1440 x 900") << QSize(1440, 900) << 520 << Qt::LeftToRight;
        QTest::newRow("1440 x 900, right to left") << QSize(1440, 900) << 520 << Qt::RightToLeft;
        QTest::newRow("narrow, the pane the whole width") << QSize(420, 800) << 0 << Qt::LeftToRight;
        QTest::newRow("wide, the pane out of reach") << QSize(1440, 900) << 300 << Qt::LeftToRight;
    }
    void neverCoversAControlItKeepsClearOf()
    {
        QFETCH(QSize, size);
        QFETCH(int, paneWidth);
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(size);
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto* products = new QWidget(&window);
        row->addWidget(products, 1);
        auto* pane = new QWidget(&window);
        auto* paneLayout = new QVBoxLayout(pane);
        auto* opener = new QPushButton(QStringLiteral("Sync"), pane);
        paneLayout->addWidget(opener);
        paneLayout->addStretch();
        auto* pay = new QPushButton(QStringLiteral("Pay"), pane);
        pay->setMinimumHeight(46);
        paneLayout->addWidget(pay);
        if (paneWidth > 0) {
            pane->setFixedWidth(paneWidth);
            row->addWidget(pane);
        } else {
            products->hide();
            row->addWidget(pane, 1);
        }
        SnackBar::keepClearOf(pay);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.layout()->activate();
        const auto payArea = [&] { return QRect(pay->mapTo(&window, QPoint(0, 0)), pay->size()); };
        SnackBar* bar = SnackBar::show(opener, QStringLiteral("Could not save the sales data on this device. It will be tried again."));
        QVERIFY(bar);
        QVERIFY2(!bar->geometry().intersects(payArea()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(bar->x()).arg(bar->y()).arg(bar->width()).arg(bar->height())));
        // Where the bar's columns miss Pay, it stays at the window's bottom.
        if (bar->geometry().right() < payArea().left() || payArea().right() < bar->geometry().left())
            QCOMPARE(bar->geometry().bottom(), window.height() - 1 - 10);
        else
            QVERIFY(bar->geometry().bottom() < payArea().top());
        QCOMPARE(paneWidth == 300, bar->geometry().bottom() == window.height() - 1 - 10);

        // Taller, then narrower: the pane moves and Pay with it.
        window.resize(size.width(), size.height() + 120);
        QTRY_VERIFY(payArea().bottom() > size.height());
        QVERIFY(!bar->geometry().intersects(payArea()));
        window.resize(std::max(360, size.width() * 2 / 3), size.height());
        QTRY_VERIFY(payArea().bottom() < size.height());
        QVERIFY(!bar->geometry().intersects(payArea()));
        QVERIFY(bar->geometry().top() > 0);
    }

    // Two controls kept clear, one above the other (the Total over Pay): lifted over the lower,
    // the bar would cover the upper, so it is lifted over both.
    void twoKeptClearControlsStackedBothStayUncovered()
    {
        TillFoot till;
        SnackBar::keepClearOf(till.total);
        SnackBar::keepClearOf(till.pay);
        QVERIFY(QTest::qWaitForWindowExposed(&till.window));
        till.window.layout()->activate();
        SnackBar* bar = SnackBar::show(till.opener, QStringLiteral("Could not save the sales data on this device."));
        QVERIFY(bar);
        QVERIFY2(!bar->geometry().intersects(areaOf(till.pay)), qPrintable(where(bar) + QStringLiteral(" over Pay ") + where(till.pay)));
        QVERIFY2(!bar->geometry().intersects(areaOf(till.total)),
                 qPrintable(where(bar) + QStringLiteral(" over the Total ") + where(till.total)));
        QVERIFY(bar->geometry().bottom() < areaOf(till.total).top());
    }

    // The pane that carries the Total and Pay moves (a strip appears under it) while neither
    // moves within the pane: the bar follows the pane, and covers neither where they now stand.
    void aPaneCarryingPayThatMovesTakesTheBarWithIt()
    {
        TillFoot till;
        SnackBar::keepClearOf(till.total);
        SnackBar::keepClearOf(till.pay);
        QVERIFY(QTest::qWaitForWindowExposed(&till.window));
        till.window.layout()->activate();
        SnackBar* bar = SnackBar::show(till.opener, QStringLiteral("Saved"));
        QVERIFY(bar);
        const QRect payBefore = areaOf(till.pay);
        const QPoint payInPane = till.pay->pos();
        till.strip->show();
        QTRY_VERIFY(areaOf(till.pay).bottom() < payBefore.bottom() - 50);
        QCOMPARE(till.pay->pos(), payInPane);
        QVERIFY2(!bar->geometry().intersects(areaOf(till.pay)), qPrintable(where(bar) + QStringLiteral(" over Pay ") + where(till.pay)));
        QVERIFY2(!bar->geometry().intersects(areaOf(till.total)),
                 qPrintable(where(bar) + QStringLiteral(" over the Total ") + where(till.total)));
        // And back down as the strip goes: the bar is not left hanging above where they were.
        till.strip->hide();
        QTRY_COMPARE(areaOf(till.pay), payBefore);
        QVERIFY(!bar->geometry().intersects(areaOf(till.total)));
        QVERIFY(bar->geometry().bottom() > areaOf(till.total).top() - 60);
    }

    // A sheet or a dialog card opened after the bar (a damaged-data notice, then the cart sheet)
    // does not hide it: the bar stays on top, still clear of what it keeps clear.
    void staysAboveASheetOrCardOpenedAfterIt_data()
    {
        QTest::addColumn<bool>("card");
        QTest::newRow("bottom sheet") << false;
        QTest::newRow("dialog card") << true;
    }
    void staysAboveASheetOrCardOpenedAfterIt()
    {
        QFETCH(bool, card);
        TillFoot till;
        SnackBar::keepClearOf(till.pay);
        QVERIFY(QTest::qWaitForWindowExposed(&till.window));
        till.window.layout()->activate();
        const QPointer<SnackBar> bar = SnackBar::showLasting(till.opener, QStringLiteral("Damaged sales data was set aside."));
        QVERIFY(bar);
        QVERIFY(onTop(bar));
        QPushButton* checkout = nullptr;
        if (card) {
            auto* dialog = new pemu::DialogFrame(till.opener);
            auto* layout = new QVBoxLayout(dialog->body());
            for (int i = 0; i < 14; ++i)
                layout->addWidget(new QLabel(QStringLiteral("Line %1").arg(i), dialog->body()));
            layout->addWidget(new QPushButton(QStringLiteral("Close"), dialog->body()));
            dialog->open();
            QTRY_VERIFY(dialog->isVisible());
        } else {
            auto* sheet = new pemu::BottomSheet(till.opener);
            auto* content = new QWidget;
            auto* layout = new QVBoxLayout(content);
            layout->addStretch(1);
            checkout = new QPushButton(QStringLiteral("Checkout"), content);
            checkout->setMinimumHeight(46);
            layout->addWidget(checkout);
            content->setFixedHeight(300);
            sheet->setContent(content);
            SnackBar::keepClearOf(checkout);
            sheet->open();
            QTRY_COMPARE(sheet->panel()->geometry().bottom(), till.window.height() - 1);
        }
        QVERIFY(bar && bar->isVisible());
        QVERIFY(onTop(bar));
        QVERIFY(!bar->geometry().intersects(areaOf(till.pay)));
        if (checkout != nullptr)
            QVERIFY2(!bar->geometry().intersects(areaOf(checkout)),
                     qPrintable(where(bar) + QStringLiteral(" over Checkout ") + where(checkout)));
    }

    void nothingIsShownForAnOpenerThatIsNotShown_data()
    {
        QTest::addColumn<OpenerState>("state");
        QTest::newRow("opener hidden") << OpenerState::HiddenItself;
        QTest::newRow("its parent hidden") << OpenerState::ParentHidden;
        QTest::newRow("opener deleted") << OpenerState::Deleted;
    }

    void nothingIsShownForAnOpenerThatIsNotShown()
    {
        QFETCH(OpenerState, state);
        Scene scene;
        switch (state) {
        case OpenerState::HiddenItself: scene.opener->hide(); break;
        case OpenerState::ParentHidden: scene.panel->hide(); break;
        case OpenerState::Deleted: delete scene.opener.data(); break;
        }
        QCOMPARE(SnackBar::show(scene.opener.data(), QStringLiteral("Saved")), nullptr);
        QVERIFY(scene.bars().isEmpty());
        QCOMPARE(SnackBar::current(), nullptr);
    }

    void goesWhenItsOpenerGoes_data() { nothingIsShownForAnOpenerThatIsNotShown_data(); }

    void goesWhenItsOpenerGoes()
    {
        QFETCH(OpenerState, state);
        Scene scene;
        const QPointer<SnackBar> bar = SnackBar::show(scene.opener, QStringLiteral("Saved"));
        bool hidden = false;
        auto task = awaitHidden(bar, &hidden);
        switch (state) {
        case OpenerState::HiddenItself: scene.opener->hide(); break;
        case OpenerState::ParentHidden: scene.panel->hide(); break;
        case OpenerState::Deleted: delete scene.opener.data(); break;
        }
        QVERIFY(!bar || !bar->isVisible());
        QTRY_VERIFY(hidden);
        QTRY_VERIFY(!bar);
    }

    void hidesItselfAfterTheDisplayDuration()
    {
        SnackBar::setDisplayDuration(30ms);
        Scene scene;
        const QPointer<SnackBar> bar = SnackBar::show(scene.opener, QStringLiteral("Saved"));
        bool hidden = false;
        auto task = awaitHidden(bar, &hidden);
        QVERIFY(!hidden);
        QTRY_VERIFY(hidden);
        QTRY_VERIFY(!bar);
    }

    void aNewSnackBarReplacesTheOneOnScreen()
    {
        Scene scene;
        const QPointer<SnackBar> first = SnackBar::show(scene.opener, QStringLiteral("First"));
        bool firstHidden = false;
        auto task = awaitHidden(first, &firstHidden);
        SnackBar* second = SnackBar::show(scene.opener, QStringLiteral("Second"));
        QVERIFY(second && second != first);
        QCOMPARE(SnackBar::current(), second);
        QTRY_VERIFY(firstHidden);
        QTRY_COMPARE(scene.bars().size(), 1);
        QVERIFY(second->isVisible());
    }

    // A notice that must be seen is not replaced: the message asked for meanwhile follows it
    // once it has gone (by its time or by hand), so both are seen.
    void aLastingNoticeIsFollowedNotReplaced_data()
    {
        QTest::addColumn<bool>("byTime");
        QTest::newRow("its time ends") << true;
        QTest::newRow("dismissed") << false;
    }
    void aLastingNoticeIsFollowedNotReplaced()
    {
        QFETCH(bool, byTime);
        SnackBar::setDisplayDuration(1000ms);
        Scene scene;
        const QPointer<SnackBar> routine = SnackBar::show(scene.opener, QStringLiteral("Routine"));
        const QPointer<SnackBar> notice = SnackBar::showLasting(scene.opener, QStringLiteral("Damaged data set aside"));
        QVERIFY(notice);
        QCOMPARE(SnackBar::current(), notice.data());
        QTRY_VERIFY(!routine || !routine->isVisible());

        QVERIFY(!SnackBar::show(scene.opener, QStringLiteral("1 saved purchase(s) synchronized.")));
        QVERIFY(!SnackBar::show(scene.opener, QStringLiteral("2 saved purchase(s) synchronized.")));
        QCOMPARE(SnackBar::current(), notice.data());
        QVERIFY(notice->isVisible());

        if (byTime)
            QTRY_VERIFY_WITH_TIMEOUT(!notice || !notice->isVisible(), 20000);
        else
            notice->dismiss();
        QTRY_VERIFY(SnackBar::current());
        QCOMPARE(SnackBar::current()->text(), QStringLiteral("2 saved purchase(s) synchronized."));
    }
};

QTEST_MAIN(SnackBarTest)
#include "tst_widgets_snackbar.moc"
