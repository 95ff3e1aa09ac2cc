// The first scan after the cashier opens Sales, in the workspace as the user has it: the till is
// opened from the side bar by mouse or by keyboard and the scanner fires at once, before the till
// has made its search field or read its files. The keys come through the window system.
#include "core/theme/AppAssets.h"
#include "core/theme/PemuTheme.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/SalesValues.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SalesProductGrid.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "features/workspace/WorkspaceNavigation.h"
#include "features/workspace/WorkspaceScreen.h"
#include "features/workspace/WorkspaceTopBar.h"

#include "support/ScreenReaderBridge.h"
#include "support/WindowSystemInput.h"
#include "support/WorkspaceWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include <memory>

namespace testinput = pemu::testinput;

class TestFirstScan : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<pemu::test::WorkspaceWindow> m_shown;

    pemu::RetailSalesScreen* salesScreen() const
    {
        return m_shown->workspace->findChild<pemu::RetailSalesScreen*>();
    }

    // The barcode of the first card a scan adds at once (sellable, no batch to choose), and
    // its product; empty when the grid has none.
    static QString scannableCode(pemu::RetailSalesScreen* sales, Json& product)
    {
        for (int row = 0; row < sales->productsView()->grid()->model()->rowCount(); ++row) {
            const pemu::ProductCard& card = sales->productsView()->grid()->cards()->cardAt(row);
            const bool batches = card.product->value("track_batches", Json(false)) == Json(true);
            if (card.enabled && !batches && card.product->value("barcode", Json("")).is_string()) {
                product = *card.product;
                return QString::fromStdString(product.value("barcode", std::string()));
            }
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        pemu::AppAssets::setDataFolder(qEnvironmentVariable("PEMU_TEST_DATA"));
        PemuTheme::light().applyToApplication();
    }

    void init() { m_shown = std::make_unique<pemu::test::WorkspaceWindow>(); }
    void cleanup() { m_shown.reset(); }

    void theFirstScanAfterOpeningSalesLands_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("Sales clicked in the side bar") << false;
        QTest::newRow("Sales chosen with Return in the side bar") << true;
    }

    void theFirstScanAfterOpeningSalesLands()
    {
        QFETCH(bool, byKeyboard);
        QVERIFY(m_shown->open());
        QWindow* window = m_shown->window->windowHandle();
        WorkspaceScreen* workspace = m_shown->workspace;
        pemu::workspace::NavItem* salesItem = workspace->sidebar()->item(WorkspaceSection::sales);
        QVERIFY(salesItem);

        // Sales once, so that the device holds the branch catalog; then back to the dashboard.
        testinput::clickCentre(salesItem);
        pemu::RetailSalesScreen* sales = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sales = salesScreen()) != nullptr && sales->productsView() != nullptr
                                     && !sales->controller()->state().loading
                                     && sales->productsView()->grid()->model()->rowCount() > 0,
                                 30000);
        Json product;
        const QString code = scannableCode(sales, product);
        QVERIFY(!code.isEmpty());
        testinput::clickCentre(workspace->sidebar()->item(WorkspaceSection::dashboard));
        QTRY_VERIFY(salesScreen() == nullptr);

        // Sales again, and the scanner straight after.
        if (byKeyboard) {
            salesItem->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(salesItem->hasFocus());
            testinput::key(window, Qt::Key_Return, QStringLiteral("\r"));
        } else {
            testinput::clickCentre(salesItem);
        }
        testinput::scan(window, code);
        QTRY_VERIFY_WITH_TIMEOUT((sales = salesScreen()) != nullptr && !sales->controller()->state().cart.empty(), 30000);
        QCOMPARE(workspace->section(), WorkspaceSection::sales);
        const Json& cart = sales->controller()->state().cart;
        QCOMPARE(cart.size(), std::size_t(1));
        QCOMPARE(cart[0]["product_id"], product["id"]);
        QTRY_VERIFY(sales->productsView()->searchField()->hasFocus());
        QCOMPARE(sales->productsView()->searchField()->text(), QString());
    }

    // A scan made while the top bar's language menu is open picks no language: the menu closes
    // as it was and the product reaches the cart, wherever the scan pauses and whether or not a
    // screen reader listens.
    void aScanOverTheLanguageMenuReachesTheTill_data()
    {
        QTest::addColumn<int>("pauseAfter");  // the keys of the scan before its pause
        QTest::addColumn<int>("pause");       // ms; 0 for none
        QTest::addColumn<bool>("listening");
        for (const bool listening : {false, true}) {
            const QString heard = listening ? QStringLiteral(", a screen reader listening") : QString();
            QTest::newRow(qPrintable(QStringLiteral("at once") + heard)) << 0 << 0 << listening;
            QTest::newRow(qPrintable(QStringLiteral("a pause of 400 ms after the first key") + heard)) << 1 << 400 << listening;
            QTest::newRow(qPrintable(QStringLiteral("a pause of 1 s after the first key") + heard)) << 1 << 1000 << listening;
        }
    }

    void aScanOverTheLanguageMenuReachesTheTill()
    {
        QFETCH(int, pauseAfter);
        QFETCH(int, pause);
        QFETCH(bool, listening);
        QVERIFY(m_shown->open());
        QWindow* window = m_shown->window->windowHandle();
        WorkspaceScreen* workspace = m_shown->workspace;
        testinput::clickCentre(workspace->sidebar()->item(WorkspaceSection::sales));
        pemu::RetailSalesScreen* sales = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sales = salesScreen()) != nullptr && sales->productsView() != nullptr
                                     && !sales->controller()->state().loading
                                     && sales->productsView()->grid()->model()->rowCount() > 0,
                                 30000);
        Json product;
        const QString code = scannableCode(sales, product);
        QVERIFY(!code.isEmpty());
        const QString placeholder = sales->productsView()->searchField()->placeholderText();

        const auto bridge = listening ? std::make_unique<testinput::ScreenReaderBridge>() : nullptr;
        testinput::clickCentre(workspace->topBar()->languageButton());
        QTRY_VERIFY(workspace->topBar()->openMenu() != nullptr && workspace->topBar()->openMenu()->isVisible());
        if (pause > 0)
            testinput::scanPaced(window, code, 2, pauseAfter, ulong(pause));
        else
            testinput::scan(window, code);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QTRY_COMPARE(sales->controller()->state().cart.size(), std::size_t(1));
        QCOMPARE(sales->controller()->state().cart[0]["product_id"], product["id"]);
        QCOMPARE(sales->productsView()->searchField()->placeholderText(), placeholder);
        QCOMPARE(salesScreen(), sales);
    }
};

QTEST_MAIN(TestFirstScan)
#include "tst_firstscan.moc"
