// The mouse wheel over a drop-down of every section of the workspace, turned as the window system
// delivers it, against the stand-in server with real data: a drop-down the user has not clicked
// into keeps its value, also when the application handed it the focus, and the page under the
// pointer scrolls instead; one the user clicked into turns.
#include "core/api/RetailApi.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/FilterPanelHeader.h"
#include "core/widgets/PemuFilterPanel.h"
#include "devserver/SalesRoutes.h"
#include "features/catalog/widgets/CatalogListView.h"
#include "features/catalog/widgets/CatalogScreenParts.h"
#include "features/catalog/widgets/ProductCatalogScreen.h"
#include "features/inventory/widgets/RetailInventoryScreen.h"
#include "features/purchases/RetailPurchasesController.h"
#include "features/purchases/widgets/ComposerParts.h"
#include "features/purchases/widgets/PurchaseComposer.h"
#include "features/purchases/widgets/RetailPurchasesScreen.h"
#include "features/reports/ReportsController.h"
#include "features/reports/widgets/ReportFilterBar.h"
#include "features/reports/widgets/RetailReportsScreen.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SalesHistoryPane.h"
#include "features/settings/widgets/RetailSettingsScreen.h"
#include "features/settings/widgets/SettingsPanels.h"
#include "features/workspace/WorkspaceScreen.h"

#include "support/DevServerFixture.h"
#include "support/WorkspaceServer.h"
#include "support/FakePlatform.h"
#include "support/WindowSystemInput.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>

using namespace std::chrono_literals;
namespace testinput = pemu::testinput;

namespace {

// The deferred deletes are sent by name because processEvents() leaves them queued when no event
// loop is running, as in a test function. One call makes one pass: an object handed to
// deleteLater() during the second line waits for the next settle().
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

WorkspaceInputs ownerInputs(const QString& token)
{
    WorkspaceInputs in;
    in.language = PemuLanguage::english;
    in.userName = QStringLiteral("Owner");
    in.companyName = QStringLiteral("Al Shifa");
    in.branchName = QStringLiteral("Mansour");
    in.branches = Json::parse(R"([{"id":1,"name":"Mansour"},{"id":2,"name":"Karrada"}])");
    in.activeBranchId = 1;
    in.companyId = 1;
    in.userId = 1;
    in.accessToken = token;
    in.permissions = {QStringLiteral("pos.use"),          QStringLiteral("sales.manage"),
                      QStringLiteral("sales.return"),     QStringLiteral("products.manage"),
                      QStringLiteral("inventory.manage"), QStringLiteral("purchases.manage"),
                      QStringLiteral("reports.view"),     QStringLiteral("reports.expenses.view"),
                      QStringLiteral("settings.view"),    QStringLiteral("settings.manage")};
    return in;
}

// The scroll areas that hold the widget, innermost first.
QList<QAbstractScrollArea*> pagesHolding(QWidget* widget)
{
    QList<QAbstractScrollArea*> pages;
    // The walk stops before the window itself. A viewport on the way up is no scroll area and is
    // passed over; the area around it is the next parent and is taken.
    for (QWidget* up = widget->parentWidget(); up != nullptr && !up->isWindow(); up = up->parentWidget()) {
        if (auto* page = qobject_cast<QAbstractScrollArea*>(up))
            pages << page;
    }
    return pages;
}

// Keeps the order of the pages, so two readings of the same list can be compared value by value.
QList<int> scrolledBy(const QList<QAbstractScrollArea*>& pages)
{
    QList<int> values;
    for (QAbstractScrollArea* page : pages)
        values << page->verticalScrollBar()->value();
    return values;
}

// Brings the widget into view in every page that holds it, near the top of each, so that the
// pages have room to scroll on under the pointer.
void bringIntoView(QWidget* widget)
{
    // Innermost first matters: scrolling an inner page moves the widget within the outer ones, so
    // its position is measured again for each page.
    for (QAbstractScrollArea* page : pagesHolding(widget)) {
        QScrollBar* bar = page->verticalScrollBar();
        const int top = widget->mapTo(page->viewport(), QPoint()).y();
        // With the bar at 50 and the widget 300 below the viewport's top, the bar goes to 342 and
        // 8 pixels stay free above the widget. The bar holds the value within its range, so a
        // widget near the end of a page stays lower down.
        bar->setValue(bar->value() + top - 8);
    }
    settle();
}

}  // namespace

class TestWheelOverScreens : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through its layout, and so valid only from its making in the test until
    // cleanup() resets the window.
    WorkspaceScreen* m_workspace = nullptr;

    template <typename Screen>
    Screen* open(WorkspaceSection section)
    {
        m_workspace->selectSection(section);
        // Lets the switch of sections finish before the new screen is looked up. The result is
        // null when the workspace holds no screen of that type, and the callers check for it.
        settle();
        return m_workspace->findChild<Screen*>();
    }

    // The drop-down of the row's section, once that section has loaded and shows it.
    QComboBox* dropDownOf(const QString& where)
    {
        // Each branch waits for its section's data before it touches a control, and gives null
        // when the wait runs out. The test turns null into a failure that names the row.
        if (where == QLatin1String("products")) {
            auto* products = open<ProductCatalogScreen>(WorkspaceSection::products);
            if (!products || !QTest::qWaitFor([&] { return products->listModel() && products->listModel()->rowCount() > 0; }, 30000))
                return nullptr;
            testinput::clickCentre(products->filtersButton());
            return products->statusField()->box();
        }
        if (where == QLatin1String("sales history")) {
            auto* sales = open<pemu::RetailSalesScreen>(WorkspaceSection::sales);
            if (!sales || !QTest::qWaitFor([&] { return !sales->controller()->state().loading; }, 30000))
                return nullptr;
            testinput::clickCentre(sales->historyButton());
            // An ended load is not enough: with no recent sales the wait runs out and the row
            // fails.
            if (!QTest::qWaitFor([&] { return !sales->controller()->state().historyLoading
                                              && !sales->controller()->state().recentSales.empty(); }, 30000))
                return nullptr;
            return sales->historyView()->statusBox();
        }
        if (where.startsWith(QLatin1String("purchases"))) {
            auto* purchases = open<pemu::RetailPurchasesScreen>(WorkspaceSection::purchases);
            if (!purchases || !QTest::qWaitFor([&] { const auto& s = purchases->controller()->state();
                                                     // Being online is part of the wait, so a section
                                                     // that has fallen back to offline does not count as
                                                     // loaded.
                                                     return !s._loading && !s._refreshing && s._online; }, 30000))
                return nullptr;
            if (where == QLatin1String("purchases filters")) {
                testinput::clickCentre(purchases->filterPanel()->findChild<pemu::FilterPanelHeader*>());
                QTest::qWait(400);  // the body's reveal
                // Takes the first box that is on screen and has a second item to turn to; a box
                // with one item would keep its value under any wheel.
                for (QComboBox* box : purchases->filterPanel()->findChildren<QComboBox*>()) {
                    if (box->isVisible() && box->count() > 1)
                        return box;
                }
                return nullptr;
            }
            testinput::clickCentre(purchases->newPurchaseButton());
            auto* composer = purchases->findChild<pemu::PurchaseComposer*>();
            if (!composer || !QTest::qWaitFor([&] { return composer->isVisible(); }, 5000))
                return nullptr;
            // The filters row has returned above, so each purchases row other than the currency
            // one gets the payment choice.
            pemu::composer::ComposerChoice* choice =
                where == QLatin1String("purchases composer currency") ? composer->currencyChoice() : composer->paymentChoice();
            if (!QTest::qWaitFor([&] { return choice->box()->count() > 1; }, 20000))
                return nullptr;
            return choice->box();
        }
        if (where == QLatin1String("inventory")) {
            auto* inventory = open<pemu::RetailInventoryScreen>(WorkspaceSection::inventory);
            QComboBox* categories = inventory ? inventory->findChild<QComboBox*>(QStringLiteral("inventoryCategories")) : nullptr;
            if (!categories || !QTest::qWaitFor([&] { return categories->isVisible() && categories->count() > 1; }, 30000))
                return nullptr;
            return categories;
        }
        if (where == QLatin1String("reports")) {
            auto* reports = open<pemu::reports::RetailReportsScreen>(WorkspaceSection::reports);
            if (!reports || !QTest::qWaitFor([&] { return !reports->controller()->loading(); }, 30000))
                return nullptr;
            QComboBox* status = reports->findChild<pemu::reports::ReportFilterBar*>()->paymentStatusBox();
            return status->isVisible() ? status : nullptr;
        }
        if (where == QLatin1String("settings")) {
            auto* settings = open<pemu::RetailSettingsScreen>(WorkspaceSection::settings);
            // click() does nothing on a disabled button, so the chip must be enabled before it is
            // used.
            if (!settings || !QTest::qWaitFor([&] { return settings->groupChip(pemu::SettingsGroup::print)->isEnabled(); }, 30000))
                return nullptr;
            settings->groupChip(pemu::SettingsGroup::print)->click();
            QComboBox* template_ = settings->printPanel()->choiceBox(0);
            if (!QTest::qWaitFor([&] { return template_->isVisible() && template_->count() > 1; }, 20000))
                return nullptr;
            return template_;
        }
        return nullptr;
    }

    // One notch over the drop-down that it could turn (down, or up from its last item). The
    // pages that hold it and could scroll on must have scrolled.
    void wheelLeavesTheValue(QComboBox* box, const char* how)
    {
        // This scrolls the pages itself, so it has to come before the positions are read;
        // otherwise its own movement would pass for the wheel's.
        bringIntoView(box);
        const int shown = box->currentIndex();
        const QList<QAbstractScrollArea*> pages = pagesHolding(box);
        const QList<int> before = scrolledBy(pages);
        // True when at least one page has room below. If none has, only the drop-down's value is
        // checked.
        bool canScroll = false;
        for (QAbstractScrollArea* page : pages)
            canScroll = canScroll || page->verticalScrollBar()->value() < page->verticalScrollBar()->maximum();
        // At index 0 of 3 the notch goes down, towards 1; at index 2 of 3 it goes up, back towards
        // 1. A notch past either end would leave the value alone in any case and prove nothing.
        testinput::wheelOver(box, shown + 1 < box->count() ? -1 : 1);
        settle();
        QVERIFY2(box->currentIndex() == shown, how);
        // The room was measured downwards, so an upward notch is left out of this check. It is
        // enough that one of the pages has moved.
        if (canScroll && shown + 1 < box->count())
            QVERIFY2(scrolledBy(pages) != before, how);
    }

private Q_SLOTS:
    void initTestCase() { PemuTheme::light().applyToApplication(); }

    void init()
    {
        // The platform is set up before the server and taken down after it.
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        m_server = pemu::test::startWorkspaceServer();
    }

    void cleanup()
    {
        // The screens go first, while the server they call is still there, and settle() then frees
        // what they left to deleteLater(). Only after that are the default API options cleared, so
        // that none carry over into the next row.
        m_window.reset();
        settle();
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        m_server.reset();
        m_platform.reset();
    }

    void onlyADropDownClickedIntoTurns_data()
    {
        QTest::addColumn<QString>("where");
        // The dashboard has no drop-down.
        for (const char* where : {"products", "sales history", "purchases filters", "purchases composer currency",
                                  "purchases composer payment", "inventory", "reports", "settings"})
            QTest::newRow(where) << QString::fromLatin1(where);
    }

    void onlyADropDownClickedIntoTurns()
    {
        QFETCH(QString, where);
        // The window as the host makes it, small enough that the pages scroll.
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Made without a parent; adding it to the layout gives it to the window, which deletes it.
        m_workspace = new WorkspaceScreen(ownerInputs(m_server->tokenFor(1)));
        layout->addWidget(m_workspace);
        m_window->resize(800, 600);
        m_window->show();
        m_window->activateWindow();
        // A widget reports focus only in the active window, so the focus checks below depend on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        QComboBox* box = dropDownOf(where);
        QVERIFY2(box, qPrintable(where + QStringLiteral(": no drop-down shown")));
        // Not each branch of dropDownOf() counts the items, and without a second one the last step
        // could not turn the box.
        QVERIFY(box->count() > 1);
        settle();

        // Not chosen by the user: the wheel scrolls the page, the value stays, no focus is taken.
        if (box->hasFocus())
            box->clearFocus();
        wheelLeavesTheValue(box, "unfocused");
        QVERIFY(!box->hasFocus());

        // Handed the focus by the application, as Qt does when the focused button before it is
        // disabled during a load or hidden: still not the user's choice.
        box->setFocus(Qt::TabFocusReason);
        // The second wheel step means something only once the box really has the focus.
        QTRY_VERIFY(box->hasFocus());
        wheelLeavesTheValue(box, "focus handed on");

        // Clicked into (its list opens and is closed with Escape): now the wheel turns it.
        bringIntoView(box);
        // The box was brought into view again because the earlier notches may have scrolled it
        // away from where the click would land.
        testinput::clickCentre(box);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        // The open list is a window of its own, so the key goes to that window's handle and not to
        // the test's window. Escape closes the list without choosing an item.
        testinput::key(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QTRY_VERIFY(box->hasFocus());
        // Read after the list has closed, so that only the notch can account for a difference. The
        // direction follows the same rule as in wheelLeavesTheValue().
        const int chosen = box->currentIndex();
        testinput::wheelOver(box, chosen + 1 < box->count() ? -1 : 1);
        QVERIFY(box->currentIndex() != chosen);
    }
};

QTEST_MAIN(TestWheelOverScreens)
#include "tst_wheeloverscreens.moc"
