#include "core/localization/LanguageAware.h"
#include "features/catalog/widgets/ProductCatalogScreen.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/workspace/Dashboard.h"
#include "features/workspace/DashboardParts.h"
#include "features/workspace/SectionHost.h"
#include "features/workspace/SectionStandIn.h"
#include "features/workspace/WorkspaceNavigation.h"
#include "features/workspace/WorkspaceParts.h"
#include "features/workspace/WorkspaceScreen.h"
#include "features/workspace/WorkspaceTopBar.h"
#include "core/widgets/SnackBar.h"

#include "support/FakePlatform.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using pemu::SectionStandIn;
using pemu::workspace::Dashboard;

// Lets the language travel in a QVariant, which is how a column of a test's data table stores it.
Q_DECLARE_METATYPE(PemuLanguage)

namespace {

// User 12, company 3 and branch 7 differ from one another, so a key such as sales_12_3_7 shows
// which id stands where. Branch 8 is there for the tests that switch. The single permission leaves
// most rights off, and tests that need others replace the list.
WorkspaceInputs sampleInputs()
{
    WorkspaceInputs in;
    in.language = PemuLanguage::english;
    in.userName = QStringLiteral("Sara");
    in.companyName = QStringLiteral("Nour Pharmacy");
    in.branchName = QStringLiteral("Erbil");
    in.branches = Json::parse(R"([{"id":7,"name":"Erbil"},{"id":8,"name":"Duhok"}])");
    in.activeBranchId = 7;
    in.companyId = 3;
    in.userId = 12;
    in.accessToken = QStringLiteral("token-1");
    in.permissions = {QStringLiteral("pos.use")};
    return in;
}

// A section's own screen as a later one will be: made from its inputs, taking new ones in place.
class OwnPurchasesScreen : public QWidget {
public:
    // The list starts with the constructor's inputs and grows by one with each setInputs(), so two
    // entries mean one handover after the screen was made.
    OwnPurchasesScreen(const RetailPurchasesInputs& inputs, QWidget* parent) : QWidget(parent), seen{inputs} {}
    void setInputs(const RetailPurchasesInputs& inputs) { seen.append(inputs); }
    QList<RetailPurchasesInputs> seen;
};

// Lets deleteLater() take effect.
void settle()
{
    // The event type has to be named: outside a running event loop, processEvents() alone would
    // leave the deleted screens waiting and their QPointers set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

template <typename Inputs>
SectionStandIn<Inputs>* standIn(const WorkspaceScreen& workspace)
{
    // A class template cannot carry Q_OBJECT, so qobject_cast is no help here. The result is null
    // when the current screen is of another type, for instance when a different section is open.
    return dynamic_cast<SectionStandIn<Inputs>*>(workspace.sectionScreen());
}

// The shell's wiring is checked on stand-ins; the catalog, sales, purchases, inventory and
// settings screens would start their own server calls.
pemu::SectionScreens standInScreens()
{
    pemu::SectionScreens screens = pemu::defaultSectionScreens();
    screens.purchases = [](const RetailPurchasesInputs& inputs, QWidget* parent) -> pemu::SectionScreen<RetailPurchasesInputs>* {
        return new SectionStandIn<RetailPurchasesInputs>(WorkspaceSection::purchases, inputs, parent);
    };
    screens.sales = [](const RetailSalesInputs& inputs, QWidget* parent) -> pemu::SectionScreen<RetailSalesInputs>* {
        return new SectionStandIn<RetailSalesInputs>(WorkspaceSection::sales, inputs, parent);
    };
    screens.products = [](const ProductCatalogInputs& inputs, QWidget* parent) -> pemu::SectionScreen<ProductCatalogInputs>* {
        return new SectionStandIn<ProductCatalogInputs>(WorkspaceSection::products, inputs, parent);
    };
    screens.settings = [](const RetailSettingsInputs& inputs, QWidget* parent) -> pemu::SectionScreen<RetailSettingsInputs>* {
        return new SectionStandIn<RetailSettingsInputs>(WorkspaceSection::settings, inputs, parent);
    };
    screens.inventory = [](const RetailInventoryInputs& inputs, QWidget* parent) -> pemu::SectionScreen<RetailInventoryInputs>* {
        return new SectionStandIn<RetailInventoryInputs>(WorkspaceSection::inventory, inputs, parent);
    };
    return screens;
}

// Screens of the current section and of none other exist under the workspace.
int sectionScreensUnder(const WorkspaceScreen& workspace)
{
    // The search covers the whole tree below the workspace, so an old screen still waiting for its
    // deletion there is counted too: call settle() first. The sections' real screens are neither
    // of these types and do not count.
    return int(workspace.findChildren<pemu::SectionStandInView*>().size() + workspace.findChildren<Dashboard*>().size());
}

}  // namespace

class TestWorkspace : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<WorkspaceScreen> m_workspace;

    // The default width is above the 1100 pixels from which the sidebar shows; tests of the bottom
    // navigation pass a narrower size. The reference holds until the next open() or cleanup(), as
    // either destroys the workspace.
    WorkspaceScreen& open(const WorkspaceInputs& inputs = sampleInputs(), QSize size = QSize(1280, 720))
    {
        m_workspace = std::make_unique<WorkspaceScreen>(inputs, nullptr, standInScreens());
        m_workspace->resize(size);
        m_workspace->show();
        return *m_workspace;
    }

private Q_SLOTS:
    void init() { m_platform = std::make_unique<pemu::test::FakePlatform>(); }

    void cleanup()
    {
        // Destroying the workspace may leave objects to deleteLater(), so settle() runs while the
        // platform still exists.
        m_workspace.reset();
        settle();
        m_platform.reset();
    }

    void theProductsSectionShowsTheCatalogScreen()
    {
        // Built without standInScreens(), as this test is about the real catalog screen that the
        // workspace makes by default.
        m_workspace = std::make_unique<WorkspaceScreen>(sampleInputs());
        m_workspace->resize(1280, 720);
        m_workspace->show();
        m_workspace->selectSection(WorkspaceSection::products);
        settle();
        auto* catalog = m_workspace->findChild<ProductCatalogScreen*>();
        QVERIFY(catalog);
        QCOMPARE(catalog->inputs().branchId, sampleInputs().activeBranchId);
    }

    void theSalesSectionShowsThePointOfSale()
    {
        WorkspaceInputs inputs = sampleInputs();
        inputs.offline = true;  // no server calls
        m_workspace = std::make_unique<WorkspaceScreen>(inputs);
        m_workspace->resize(1280, 720);
        m_workspace->show();
        m_workspace->selectSection(WorkspaceSection::sales);
        settle();
        auto* sales = m_workspace->findChild<pemu::RetailSalesScreen*>();
        QVERIFY(sales);
        // The sales screen keeps its inputs in the controller, so the branch and the offline flag
        // are read there.
        QCOMPARE(sales->controller()->inputs().branchId, inputs.activeBranchId);
        QVERIFY(sales->controller()->inputs().offline);
    }

    void startsOnTheDashboardInPharmacyMode()
    {
        WorkspaceScreen& workspace = open();
        QCOMPARE(workspace.section(), WorkspaceSection::dashboard);
        QCOMPARE(workspace.mode(), WorkspaceMode::pharmacy);
        // The section's name alone would not show that the right screen was made, so the widget's
        // type is checked too.
        QVERIFY(qobject_cast<Dashboard*>(workspace.sectionScreen()));
        QVERIFY(!workspace.topBar()->inputs().showBack);
    }

    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<bool>("compact");
        // The rows stand on both sides of each limit. Compact ends at 760 and the sidebar begins
        // at 1100, so 760 and 1099 fall in the band between them that has neither.
        QTest::newRow("759") << 759 << false << true;
        QTest::newRow("760") << 760 << false << false;
        QTest::newRow("1099") << 1099 << false << false;
        QTest::newRow("1100") << 1100 << true << false;
    }

    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sidebar);
        QFETCH(bool, compact);
        // Opened wider than any row, so that each width is reached by resizing a living workspace
        // and not by its first layout.
        WorkspaceScreen& workspace = open(sampleInputs(), QSize(1400, 800));
        workspace.resize(width, 800);
        QCoreApplication::processEvents();

        // Exactly one of the two navigations shows. The top bar carries the brand when the sidebar
        // is away, and the workspace label when it is there.
        QCOMPARE(workspace.sidebar()->isVisible(), sidebar);
        QCOMPARE(workspace.bottomNavigation()->isVisible(), !sidebar);
        const pemu::workspace::TopBarInputs& bar = workspace.topBar()->inputs();
        QCOMPARE(bar.compact, compact);
        QCOMPARE(bar.showBrand, !sidebar);
        QCOMPARE(workspace.topBar()->brandTile()->isVisible(), !sidebar);
        QCOMPARE(workspace.topBar()->workspaceLabel()->isVisible(), sidebar);
        auto* dashboard = qobject_cast<Dashboard*>(workspace.sectionScreen());
        QVERIFY(dashboard);
        // The same compact flag has to reach the dashboard through its inputs; otherwise the top
        // bar and the content would switch at different widths.
        QCOMPARE(dashboard->inputs().compact, compact);
        if (sidebar)
            QCOMPARE(workspace.sidebar()->width(), 248);
    }

    void eachSectionGetsItsScreenUnderItsKey_data()
    {
        // Passed as int and cast back in the test, since only the language is declared as a
        // metatype here.
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("key");
        // A key is built from user, company and branch, in that order, with a prefix for some
        // sections. Purchases and products have the same key, so it tells screens apart only
        // within one section. Settings leaves the branch out, which is why its screen outlives a
        // branch switch.
        QTest::newRow("sales") << int(WorkspaceSection::sales) << QStringLiteral("sales_12_3_7");
        QTest::newRow("purchases") << int(WorkspaceSection::purchases) << QStringLiteral("12_3_7");
        QTest::newRow("products") << int(WorkspaceSection::products) << QStringLiteral("12_3_7");
        QTest::newRow("inventory") << int(WorkspaceSection::inventory) << QStringLiteral("inventory_12_3_7");
        QTest::newRow("reports") << int(WorkspaceSection::reports) << QStringLiteral("reports_12_3_7");
        QTest::newRow("settings") << int(WorkspaceSection::settings) << QStringLiteral("settings_12_3");
    }

    void eachSectionGetsItsScreenUnderItsKey()
    {
        QFETCH(int, section);
        QFETCH(QString, key);
        WorkspaceScreen& workspace = open();
        workspace.selectSection(WorkspaceSection(section));
        settle();
        QCOMPARE(workspace.sectionHost()->key(), std::optional<QString>(key));
        auto* view = qobject_cast<pemu::SectionStandInView*>(workspace.sectionScreen());
        QVERIFY(view);
        QCOMPARE(view->section(), WorkspaceSection(section));
        QCOMPARE(view->title(), pemu::sectionTitle(WorkspaceSection(section), workspace.s()));
        // After settle() the dashboard from the start must be gone, which leaves the new section's
        // screen alone.
        QCOMPARE(sectionScreensUnder(workspace), 1);
        QVERIFY(workspace.topBar()->inputs().showBack);
    }

    void emptyPermissionsStillReachEverySection()
    {
        WorkspaceInputs inputs = sampleInputs();
        // An empty list takes away rights inside the sections but does not lock the navigation:
        // each item must still open its section.
        inputs.permissions = {};
        WorkspaceScreen& workspace = open(inputs);
        for (WorkspaceSection section : {WorkspaceSection::sales, WorkspaceSection::purchases, WorkspaceSection::products,
                                         WorkspaceSection::inventory, WorkspaceSection::reports, WorkspaceSection::settings}) {
            workspace.sidebar()->item(section)->click();
            QCOMPARE(workspace.section(), section);
        }
        settle();
        QVERIFY(!standIn<RetailSettingsInputs>(workspace)->inputs().canView);
        workspace.selectSection(WorkspaceSection::sales);
        QVERIFY(!standIn<RetailSalesInputs>(workspace)->inputs().canSell);
        workspace.selectSection(WorkspaceSection::reports);
        const RetailReportsInputs& reports = standIn<RetailReportsInputs>(workspace)->inputs();
        QVERIFY(!reports.canViewSales && !reports.canViewPurchases && !reports.canViewInventory && !reports.canViewExpenses
                && !reports.canViewSessions && !reports.canViewReturns);
    }

    void onlyReturnsPermissionReachesTheScreens()
    {
        WorkspaceInputs inputs = sampleInputs();
        // The right to take returns must open the returns report and nothing beside it: neither
        // the other reports checked below nor selling.
        inputs.permissions = {QStringLiteral("sales.return")};
        WorkspaceScreen& workspace = open(inputs);
        workspace.selectSection(WorkspaceSection::reports);
        const RetailReportsInputs& reports = standIn<RetailReportsInputs>(workspace)->inputs();
        QVERIFY(reports.canViewReturns);
        QVERIFY(!reports.canViewSales && !reports.canViewExpenses && !reports.canViewSessions);
        workspace.selectSection(WorkspaceSection::sales);
        QVERIFY(!standIn<RetailSalesInputs>(workspace)->inputs().canSell);
    }

    void zeroIdsShowInKeysAndInputs()
    {
        WorkspaceInputs inputs = sampleInputs();
        inputs.userId = 0;
        inputs.companyId = 0;
        WorkspaceScreen& workspace = open(inputs);
        workspace.selectSection(WorkspaceSection::sales);
        // Zero is written into the key like any other id. The branch keeps its 7, so the result is
        // sales_0_0_7.
        QCOMPARE(workspace.sectionHost()->key(), std::optional<QString>(QStringLiteral("sales_0_0_7")));
        const RetailSalesInputs& sales = standIn<RetailSalesInputs>(workspace)->inputs();
        QCOMPARE(std::tuple(sales.userId, sales.companyId, sales.branchId), std::tuple(0LL, 0LL, 7LL));
    }

    void branchSwitchReplacesTheSalesScreenAndKeepsTheSection()
    {
        WorkspaceScreen& workspace = open();
        workspace.selectSection(WorkspaceSection::sales);
        // A QPointer turns null when its widget is destroyed, which is how the test sees that the
        // old screen is really gone.
        const QPointer<QWidget> before = workspace.sectionScreen();

        WorkspaceInputs switched = workspace.inputs();
        // The branch is part of the sales key, so 12_3_7 becomes 12_3_8 and the host has to make a
        // new screen instead of passing the inputs to the old one.
        switched.activeBranchId = 8;
        switched.branchName = QStringLiteral("Duhok");
        workspace.setInputs(switched);
        settle();

        QCOMPARE(workspace.section(), WorkspaceSection::sales);
        // Holds only after settle(), as the replaced screen is deleted later.
        QVERIFY(!before);
        QCOMPARE(workspace.sectionHost()->key(), std::optional<QString>(QStringLiteral("sales_12_3_8")));
        const RetailSalesInputs& sales = standIn<RetailSalesInputs>(workspace)->inputs();
        QCOMPARE(sales.branchId, 8LL);
        QCOMPARE(sales.branchName, QStringLiteral("Duhok"));
        QCOMPARE(sectionScreensUnder(workspace), 1);
    }

    void settingsScreenSurvivesABranchSwitch()
    {
        WorkspaceScreen& workspace = open();
        workspace.selectSection(WorkspaceSection::settings);
        auto* settings = standIn<RetailSettingsInputs>(workspace);
        QVERIFY(settings);
        const QPointer<QWidget> kept = settings;
        // Stands for something the user has typed. As a child of the screen it would be destroyed
        // with it, so its text survives only if the screen itself was kept.
        auto* typed = new QLineEdit(settings);
        typed->setText(QStringLiteral("typed"));

        WorkspaceInputs switched = workspace.inputs();
        // Both changes lie outside the settings key, which stays settings_12_3, so the screen must
        // be kept and given the new company name.
        switched.activeBranchId = 8;
        switched.companyName = QStringLiteral("Nour Renamed");
        workspace.setInputs(switched);
        settle();

        QCOMPARE(workspace.sectionScreen(), kept.data());
        QCOMPARE(typed->text(), QStringLiteral("typed"));
        QCOMPARE(settings->inputsHandedOver(), 1);
        QCOMPARE(settings->inputs().companyName, QStringLiteral("Nour Renamed"));
    }

    void newInputsUnderTheSameKeyKeepTheScreen()
    {
        WorkspaceScreen& workspace = open();
        workspace.selectSection(WorkspaceSection::products);
        const QPointer<QWidget> kept = workspace.sectionScreen();
        WorkspaceInputs changed = workspace.inputs();
        // Neither the offline flag nor the token is part of the key. A renewed token must reach
        // the open screen without costing the user what is on it.
        changed.offline = true;
        changed.accessToken = QStringLiteral("token-2");
        workspace.setInputs(changed);
        settle();
        QCOMPARE(workspace.sectionScreen(), kept.data());
        const ProductCatalogInputs& products = standIn<ProductCatalogInputs>(workspace)->inputs();
        QVERIFY(products.offline);
        QCOMPARE(products.accessToken, QStringLiteral("token-2"));
        // The sample's one permission lets the user see products but not manage them, and the
        // second handover must work that out as the first did.
        QVERIFY(products.canView);
        QVERIFY(!products.canManage);
    }

    void leavingASectionClosesItsScreen()
    {
        WorkspaceScreen& workspace = open();
        // Both pointers are taken while their screens are alive: the dashboard goes when purchases
        // opens, and purchases when the back button is used.
        const QPointer<QWidget> dashboard = workspace.sectionScreen();
        workspace.selectSection(WorkspaceSection::purchases);
        const QPointer<QWidget> purchases = workspace.sectionScreen();
        workspace.topBar()->backButton()->click();
        settle();
        QCOMPARE(workspace.section(), WorkspaceSection::dashboard);
        QVERIFY(!dashboard);
        QVERIFY(!purchases);
        // This is a newly made dashboard, since the first one was destroyed on leaving.
        QVERIFY(qobject_cast<Dashboard*>(workspace.sectionScreen()));
        QCOMPARE(sectionScreensUnder(workspace), 1);
    }

    void choosingTheCurrentSectionAgainKeepsItsScreen()
    {
        WorkspaceScreen& workspace = open();
        workspace.selectSection(WorkspaceSection::inventory);
        const QPointer<QWidget> kept = workspace.sectionScreen();
        // Clicking the item of the section already open must not rebuild it, or a stray second
        // click would lose the state of the screen.
        workspace.sidebar()->item(WorkspaceSection::inventory)->click();
        settle();
        QCOMPARE(workspace.sectionScreen(), kept.data());
    }

    void modeSurvivesLeavingTheDashboard()
    {
        WorkspaceScreen& workspace = open();
        auto* dashboard = qobject_cast<Dashboard*>(workspace.sectionScreen());
        // The choice is made on the dashboard but has to be stored in the workspace, because the
        // dashboard is destroyed when another section opens.
        dashboard->modeSelector()->segment(WorkspaceMode::retail)->click();
        QCOMPARE(workspace.mode(), WorkspaceMode::retail);
        workspace.selectSection(WorkspaceSection::sales);
        workspace.selectSection(WorkspaceSection::dashboard);
        settle();
        auto* again = qobject_cast<Dashboard*>(workspace.sectionScreen());
        QVERIFY(again && again != dashboard);
        // The new dashboard gets the mode through its inputs, and its selector must show it too;
        // checking just one would miss a break between them.
        QCOMPARE(again->inputs().mode, WorkspaceMode::retail);
        QCOMPARE(again->modeSelector()->mode(), WorkspaceMode::retail);
    }

    void dashboardCardsOpenTheirSections()
    {
        WorkspaceScreen& workspace = open();
        auto* dashboard = qobject_cast<Dashboard*>(workspace.sectionScreen());
        QCOMPARE(dashboard->moduleCards().size(), 6);
        dashboard->moduleCards().at(4)->click();  // reports
        settle();
        QCOMPARE(workspace.section(), WorkspaceSection::reports);
    }

    void bottomNavigationShowsMoreAsCurrentForItsSections()
    {
        // At 700 pixels the width is below the sidebar's 1100, so the bottom navigation is in use.
        WorkspaceScreen& workspace = open(sampleInputs(), QSize(700, 800));
        auto* nav = workspace.bottomNavigation();
        nav->salesTab()->click();
        QCOMPARE(workspace.section(), WorkspaceSection::sales);
        QVERIFY(nav->salesTab()->isCurrent());
        // The sales button is raised at all times and stands higher while it is current: 7 against
        // 3 further down.
        QCOMPARE(nav->salesTab()->elevation(), 7);
        QVERIFY(!nav->moreTab()->isCurrent());
        workspace.selectSection(WorkspaceSection::settings);
        // Settings has no tab of its own, so the "More" tab is marked for it and the sales tab has
        // to give up both its mark and its height.
        QVERIFY(nav->moreTab()->isCurrent());
        QVERIFY(!nav->salesTab()->isCurrent());
        QCOMPARE(nav->salesTab()->elevation(), 3);
        nav->tab(WorkspaceSection::products)->click();
        QCOMPARE(workspace.section(), WorkspaceSection::products);
        QVERIFY(!nav->moreTab()->isCurrent());
    }

    void moreSheetDismissedWithoutAChoiceChangesNothing_data()
    {
        QTest::addColumn<int>("how");   // 0 escape, 1 click outside, 2 drag the handle down
        QTest::newRow("escape") << 0;
        QTest::newRow("click outside") << 1;
        QTest::newRow("dragged down") << 2;
    }

    void moreSheetDismissedWithoutAChoiceChangesNothing()
    {
        QFETCH(int, how);
        WorkspaceScreen& workspace = open(sampleInputs(), QSize(700, 800));
        workspace.selectSection(WorkspaceSection::purchases);
        const QPointer<QWidget> screen = workspace.sectionScreen();
        workspace.bottomNavigation()->moreTab()->click();
        // Held in a QPointer because the sheet deletes itself once it is dismissed; the wait at
        // the end relies on that.
        QPointer<pemu::BottomSheet> sheet = workspace.bottomNavigation()->moreSheet();
        QVERIFY(sheet);
        if (how == 0) {
            QTest::keyClick(sheet, Qt::Key_Escape);
        } else if (how == 1) {
            // The panel sits at the bottom edge, so a point near the top left corner of the sheet
            // is outside it.
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            // Waits until the panel has slid all the way in. QRect::bottom() is top plus height
            // minus one, so in a sheet 800 high the resting value is 799. A drag begun earlier
            // would start from a moving handle.
            QTRY_COMPARE(sheet->panel()->geometry().bottom(), 799);
            QVERIFY(sheet->dragHandle()->isVisible());
            // On the handle, whose presses reach the sheet; the sheet stays put while the panel moves.
            const QPoint start = sheet->panel()->geometry().topLeft() + QPoint(sheet->panel()->width() / 2, 20);
            QTest::mousePress(sheet, Qt::LeftButton, {}, start);
            // Two moves with pauses make the sheet see a drag in progress: first 60, then 160
            // pixels below the press. The release is at the last point, so it adds no movement.
            QTest::mouseMove(sheet, start + QPoint(0, 60), 20);
            QTest::mouseMove(sheet, start + QPoint(0, 160), 20);
            QTest::mouseRelease(sheet, Qt::LeftButton, {}, start + QPoint(0, 160), 20);
        }
        // The sheet may close with an animation, so its end is waited for and not expected at
        // once.
        QTRY_VERIFY(!sheet);
        settle();
        QCOMPARE(workspace.section(), WorkspaceSection::purchases);
        QCOMPARE(workspace.sectionScreen(), screen.data());
    }

    // Popups follow the interface's direction: the "More" sheet with its rows and chevrons.
    void moreSheetReadsInTheInterfaceDirection_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // Arabic and Kurdish both read from right to left; English is the opposite case, without
        // which a fixed direction could pass.
        QTest::newRow("Arabic") << PemuLanguage::arabic << Qt::RightToLeft;
        QTest::newRow("Kurdish") << PemuLanguage::kurdish << Qt::RightToLeft;
        QTest::newRow("English") << PemuLanguage::english << Qt::LeftToRight;
    }

    void moreSheetReadsInTheInterfaceDirection()
    {
        QFETCH(PemuLanguage, language);
        QFETCH(Qt::LayoutDirection, direction);
        WorkspaceInputs inputs = sampleInputs();
        inputs.language = language;
        WorkspaceScreen& workspace = open(inputs, QSize(700, 800));
        workspace.bottomNavigation()->moreTab()->click();
        pemu::BottomSheet* sheet = workspace.bottomNavigation()->moreSheet();
        QVERIFY(sheet);
        // The sheet and the row are checked separately, since a child could be given a direction
        // of its own.
        QCOMPARE(sheet->layoutDirection(), direction);
        auto* row = sheet->findChild<QAbstractButton*>(QStringLiteral("moreRow_settings"));
        QCOMPARE(row->layoutDirection(), direction);
        // The icon stands at the start edge, the chevron at the end: look at the row's pixels.
        QTRY_COMPARE(sheet->panel()->geometry().bottom(), 799);
        const QImage image = row->grab().toImage();
        // Looks for one clearly visible, fairly dark pixel in the columns from fromX up to but not
        // including toX; the limit of 200 leaves a light background out.
        auto inkAt = [&image](int fromX, int toX) {
            for (int x = fromX; x < toX; ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 200)
                        return true;
            return false;
        };
        const int w = image.width();
        // Both strips are 24 pixels wide and start 16 from their edge: in a row 300 wide they are
        // columns 16 to 39 and 260 to 283.
        QVERIFY(inkAt(16, 40) && inkAt(w - 40, w - 16));  // something at both edges
        const bool rtl = direction == Qt::RightToLeft;
        // The chevron is grey, the section icon primary blue: the blue one is at the start.
        auto blueAt = [&image](int fromX, int toX) {
            for (int x = fromX; x < toX; ++x)
                for (int y = 0; y < image.height(); ++y) {
                    const QColor c = image.pixelColor(x, y);
                    // A grey has nearly equal channels, so one with blue above 120 also has red
                    // above 60 and fails: 130, 130, 130 does not match. Only a real blue passes.
                    if (c.alpha() > 128 && c.blue() > 120 && c.red() < 60)
                        return true;
                }
            return false;
        };
        // From right to left the start edge is on the right, so the blue icon is there and must be
        // missing on the left. The second check is the mirror image and catches an icon that did
        // not move.
        QCOMPARE(blueAt(w - 40, w - 16), rtl);
        QCOMPARE(blueAt(16, 40), !rtl);
        sheet->dismiss();
    }

    void snackBarFloatsAboveTheBottomNavigation()
    {
        // 800 pixels is below the sidebar's limit, so the bottom navigation is there for the bar
        // to avoid.
        WorkspaceScreen& workspace = open(sampleInputs(), QSize(800, 700));
        auto* nav = workspace.bottomNavigation();
        QVERIFY(nav->isVisible());
        // The bar is asked for from a small widget inside the top bar, yet it has to be placed
        // against the whole workspace.
        pemu::SnackBar* bar = pemu::SnackBar::show(workspace.topBar()->branchMenu(), QStringLiteral("Please wait."));
        QVERIFY(bar);
        // The top edge of the navigation is mapped into the workspace's coordinates so that it can
        // be compared with the bar's geometry.
        QVERIFY(bar->geometry().bottom() < nav->mapTo(&workspace, QPoint(0, 0)).y());
        // With the sidebar there is no bottom navigation to keep clear of.
        workspace.resize(1280, 700);
        QTRY_VERIFY(!nav->isVisible());
        // In a height of 700 the bar's lower edge must be below 660, the space the navigation gave
        // up.
        QTRY_VERIFY(bar->geometry().bottom() > 700 - 40);
        workspace.resize(800, 700);
        // The way back is tested as well: a bar already on screen has to move up again when the
        // navigation returns.
        QTRY_VERIFY(bar->geometry().bottom() < nav->mapTo(&workspace, QPoint(0, 0)).y());
        bar->dismiss();
    }

    // The raised sales button's label stands on the same baseline as the other labels: the
    // lowest row of ink of each English label (no descenders) is the same.
    void salesLabelSharesTheBaseline()
    {
        WorkspaceScreen& workspace = open(sampleInputs(), QSize(800, 700));
        auto* nav = workspace.bottomNavigation();
        // Gives the first layout and painting a moment before the cells are grabbed.
        QTest::qWait(10);
        // Scans from the bottom row upwards and returns the first row with a visible dark pixel,
        // or -1 for a blank cell. The row is counted within the cell, so the values compare only
        // between cells that share top and height.
        auto lowestInk = [](QWidget* cell) {
            const QImage image = cell->grab().toImage();
            for (int y = image.height() - 1; y >= 0; --y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 190)
                        return y;
            return -1;
        };
        const int home = lowestInk(nav->tab(WorkspaceSection::dashboard));
        // Rules out the -1 of a blank cell and ink that ends high up in it, so that the
        // comparisons below rest on a label that was really drawn.
        QVERIFY(home > 40);
        QCOMPARE(lowestInk(nav->salesTab()), home);
        QCOMPARE(lowestInk(nav->tab(WorkspaceSection::purchases)), home);
    }

    void moreSheetRowOpensItsSection()
    {
        WorkspaceScreen& workspace = open(sampleInputs(), QSize(700, 800));
        workspace.bottomNavigation()->moreTab()->click();
        pemu::BottomSheet* sheet = workspace.bottomNavigation()->moreSheet();
        QVERIFY(sheet);
        // Each row of the sheet is found by its object name, "moreRow_" followed by the section.
        auto* row = sheet->findChild<QAbstractButton*>(QStringLiteral("moreRow_inventory"));
        QVERIFY(row);
        row->click();
        // The section may change only after the sheet has begun to close, so the check is repeated
        // until it holds.
        QTRY_COMPARE(workspace.section(), WorkspaceSection::inventory);
        QVERIFY(workspace.bottomNavigation()->moreTab()->isCurrent());
    }

    void languageChangeKeepsScreensAndTypedText()
    {
        WorkspaceScreen& workspace = open();
        workspace.selectSection(WorkspaceSection::sales);
        auto* sales = standIn<RetailSalesInputs>(workspace);
        // As in the settings test, text in a child of the screen shows whether the screen was kept
        // or made again.
        auto* typed = new QLineEdit(sales);
        typed->setText(QStringLiteral("3 boxes"));

        // The change goes through the widget tree and not through setInputs(), so the workspace
        // has to pass it on to the section, the top bar and the sidebar.
        pemu::applyLanguageToTree(&workspace, PemuLanguage::arabic);
        settle();

        QCOMPARE(workspace.sectionScreen(), static_cast<QWidget*>(sales));
        QCOMPARE(typed->text(), QStringLiteral("3 boxes"));
        QCOMPARE(sales->inputs().language, PemuLanguage::arabic);
        QCOMPARE(sales->title(), QStringLiteral("المبيعات"));
        QCOMPARE(workspace.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(workspace.topBar()->inputs().strings.language(), PemuLanguage::arabic);
        QCOMPARE(workspace.topBar()->backButton()->toolTip(), QStringLiteral("رجوع"));
        QCOMPARE(workspace.sidebar()->item(WorkspaceSection::sales)->text(), QStringLiteral("المبيعات"));

        // The gate hands the same language again with its own rebuild: still no new screen.
        WorkspaceInputs again = workspace.inputs();
        // By now inputs() already holds Arabic, so this handover changes nothing and the screen
        // must stay.
        workspace.setInputs(again);
        settle();
        QCOMPARE(workspace.sectionScreen(), static_cast<QWidget*>(sales));
    }

    void languageChangeKeepsTheDashboardAndItsFigures()
    {
        WorkspaceScreen& workspace = open();
        auto* dashboard = qobject_cast<Dashboard*>(workspace.sectionScreen());
        // The first load has to end before the spy is attached, or its own finish would be counted
        // as a reload.
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard->isLoading(), 20000);
        QSignalSpy loads(dashboard, &Dashboard::loadFinished);
        pemu::applyLanguageToTree(&workspace, PemuLanguage::kurdish);
        settle();
        QCOMPARE(workspace.sectionScreen(), static_cast<QWidget*>(dashboard));
        // A change of language must only rewrite the texts: no load has finished since the spy was
        // attached, and the same dashboard is still there.
        QCOMPARE(loads.size(), 0);
        QCOMPARE(dashboard->welcomeCard()->title(), PemuStrings(PemuLanguage::kurdish).welcomeTitle());
    }

    void aSectionsOwnScreenReplacesItsStandIn()
    {
        pemu::SectionScreens screens = standInScreens();
        // The factory takes a plain widget with a constructor of inputs and parent and a
        // setInputs(), and makes it usable as a section screen without deriving from that type
        // itself.
        screens.purchases = pemu::screenFactory<RetailPurchasesInputs, OwnPurchasesScreen>();
        m_workspace = std::make_unique<WorkspaceScreen>(sampleInputs(), nullptr, screens);
        m_workspace->show();
        m_workspace->selectSection(WorkspaceSection::purchases);
        // The class has no Q_OBJECT macro, so the cast has to be a dynamic_cast.
        auto* own = dynamic_cast<OwnPurchasesScreen*>(m_workspace->sectionScreen());
        QVERIFY(own);
        WorkspaceInputs offline = m_workspace->inputs();
        offline.offline = true;
        m_workspace->setInputs(offline);
        settle();
        QCOMPARE(m_workspace->sectionScreen(), static_cast<QWidget*>(own));
        // One entry from the constructor and one from the handover: the screen was neither rebuilt
        // nor told twice. The first is still online and the second offline, which also shows their
        // order.
        QCOMPARE(own->seen.size(), 2);
        QVERIFY(!own->seen.first().offline);
        QVERIFY(own->seen.last().offline);
        QVERIFY(!own->seen.last().canManage);
        m_workspace->selectSection(WorkspaceSection::settings);
        QVERIFY(standIn<RetailSettingsInputs>(*m_workspace));
    }

    void factoryMakesTheWorkspaceView()
    {
        // The parent lives on the stack and owns the view, so both are gone at the end of the test
        // without a reset.
        QWidget parent;
        WorkspaceView* view = makeWorkspace(sampleInputs(), &parent);
        QVERIFY(view);
        // The view is an interface; its widget() is what has to hang under the given parent so
        // that it is deleted with it.
        QCOMPARE(view->widget()->parentWidget(), &parent);
        QVERIFY(dynamic_cast<WorkspaceScreen*>(view));
    }
};

QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
