// A double click on a button that opens something, as the window system delivers it, against the
// stand-in server with real data: the first press acts once, and the second press, landing on
// what the first revealed (the list under a closed page, rows that moved under the pointer, the
// dialog of a finished sale), does nothing there. A press of its own a moment later acts.
#include "core/api/RetailApi.h"
#include "core/theme/AppAssets.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/BottomSheet.h"
#include "devserver/SalesData.h"
#include "devserver/SalesRoutes.h"
#include "features/purchases/RetailPurchasesController.h"
#include "features/purchases/widgets/ComposerParts.h"
#include "features/purchases/widgets/PurchaseComposer.h"
#include "features/purchases/widgets/PurchaseDetailsPage.h"
#include "features/purchases/widgets/PurchaseItemsSection.h"
#include "features/purchases/widgets/RetailPurchasesScreen.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/SalesValues.h"
#include "features/sales/widgets/CheckoutSheet.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SaleCompleteDialog.h"
#include "features/sales/widgets/SalesCartView.h"
#include "features/sales/widgets/SalesProductGrid.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "features/workspace/WorkspaceScreen.h"

#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"
#include "support/WindowSystemInput.h"
#include "support/WorkspaceServer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace testinput = pemu::testinput;

namespace {

// The second press follows the first by this much, press to press, as in the reports.
constexpr ulong kSecondPressAfter = 250;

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
    in.branches = Json::parse(R"([{"id":1,"name":"Mansour"}])");
    in.activeBranchId = 1;
    in.companyId = 1;
    in.userId = 1;
    in.accessToken = token;
    in.permissions = {QStringLiteral("pos.use"), QStringLiteral("sales.manage"), QStringLiteral("products.manage"),
                      QStringLiteral("purchases.manage")};
    return in;
}

template <typename Shown>
Shown* shown(QWidget* within)
{
    for (Shown* widget : within->findChildren<Shown*>()) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Whether a press at `at` (in the window) would land in `surface`.
bool landsIn(QWidget* window, QPointF at, const QWidget* surface)
{
    const QWidget* hit = window->childAt(at.toPoint());
    return hit != nullptr && surface != nullptr && (hit == surface || surface->isAncestorOf(hit));
}

}  // namespace

class TestDoublePress : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    std::unique_ptr<QWidget> m_window;
    WorkspaceScreen* m_workspace = nullptr;

    void openWindow()
    {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_workspace = new WorkspaceScreen(ownerInputs(m_server->tokenFor(1)));
        layout->addWidget(m_workspace);
        m_window->resize(1500, 860);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // A press and release at `at` in the window, `gap` ms after the last input.
    void clickAt(QPointF at, ulong gap) { testinput::click(m_window.get(), at, gap); }

    // The purchases section with its first page, and the catalog when `withProducts`.
    pemu::RetailPurchasesScreen* purchasesLoaded(bool withProducts)
    {
        m_workspace->selectSection(WorkspaceSection::purchases);
        settle();
        auto* purchases = m_workspace->findChild<pemu::RetailPurchasesScreen*>();
        const bool loaded = purchases != nullptr && QTest::qWaitFor([&] {
            const auto& state = purchases->controller()->state();
            return !state._loading && !state._refreshing && state._online && !state._purchases.empty()
                   && (!withProducts || !state._products->empty());
        }, 30000);
        if (!loaded && purchases != nullptr) {
            const auto& state = purchases->controller()->state();
            qWarning("purchases: loading %d refreshing %d online %d rows %d products %d", state._loading, state._refreshing,
                     state._online, int(state._purchases.size()), int(state._products->size()));
        }
        return loaded ? purchases : nullptr;
    }

    // An invoice of one catalog line from the first supplier, ready to confirm; its Confirm
    // button's centre in the window.
    std::optional<QPointF> composeInvoice(pemu::RetailPurchasesScreen* purchases)
    {
        testinput::clickCentre(purchases->newPurchaseButton());
        pemu::PurchaseComposer* composer = nullptr;
        if (!QTest::qWaitFor([&] { return (composer = shown<pemu::PurchaseComposer>(purchases)) != nullptr; }, 10000)) {
            qWarning("no composer");
            return std::nullopt;
        }
        QComboBox* supplier = composer->supplierChoice()->box();
        if (!QTest::qWaitFor([&] { return supplier->count() > 1; }, 10000)) {
            qWarning("no suppliers");
            return std::nullopt;
        }
        supplier->setFocus();
        QTest::keyClick(supplier, Qt::Key_Down);
        // A product bought without batches, found by its barcode or code.
        QString barcode;
        for (const Json& product : purchases->controller()->state().products()) {
            const auto tracks = [&product](const char* key) { return product.contains(key) && product[key] == Json(true); };
            for (const char* key : {"barcode", "sku"}) {
                if (barcode.isEmpty() && !tracks("track_batches") && product.contains(key) && product[key].is_string())
                    barcode = QString::fromStdString(product[key].get<std::string>());
            }
            if (!barcode.isEmpty())
                break;
        }
        if (barcode.isEmpty()) {
            qWarning("no product");
            return std::nullopt;
        }
        QLineEdit* search = composer->items()->searchEdit();
        search->setFocus();
        QTest::keyClicks(search, barcode);
        QTest::keyClick(search, Qt::Key_Return);
        if (!composer->state().supplierId || composer->state().items.size() != 1) {
            qWarning("composer: supplier %d, %d lines", int(composer->state().supplierId.has_value()),
                     int(composer->state().items.size()));
            return std::nullopt;
        }
        QPushButton* confirm = composer->confirmButton();
        composer->scrollArea()->ensureWidgetVisible(confirm);
        settle();
        return testinput::inWindow(confirm, QRectF(confirm->rect()).center());
    }

    // A sellable card tapped into the cart and the checkout sheet open, slid into place; the
    // centre of its "Complete sale" in the window.
    std::optional<QPointF> readyToCompleteASale(pemu::RetailSalesScreen* sales)
    {
        pemu::SalesProductGrid* grid = sales->productsView()->grid();
        const auto sellable = [grid](int row) {
            const pemu::ProductCard& card = grid->cards()->cardAt(row);
            const Json& product = *card.product;
            return card.enabled && !(product.contains("track_batches") && product["track_batches"] == Json(true))
                   && pemu::sales::num(product.value("stock_quantity", Json())) >= 2;
        };
        int row = 0;
        while (row < grid->model()->rowCount() && !sellable(row))
            ++row;
        if (row == grid->model()->rowCount())
            return std::nullopt;
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        testinput::click(grid->viewport(), grid->cardDelegate()->cardRect(cell, grid->layoutDirection()).center());
        QPushButton* checkout = sales->cartView()->checkoutButton();
        if (!QTest::qWaitFor([&] { return sales->controller()->state().cart.size() == 1 && checkout->isEnabled(); }, 20000)) {
            qWarning("cart of %d", int(sales->controller()->state().cart.size()));
            return std::nullopt;
        }
        testinput::clickCentre(checkout);
        pemu::BottomSheet* sheet = nullptr;
        if (!QTest::qWaitFor([&] { return (sheet = shown<pemu::BottomSheet>(m_window.get())) != nullptr; }, 10000)) {
            qWarning("no sheet");
            return std::nullopt;
        }
        auto* form = qobject_cast<pemu::CheckoutSheet*>(sheet->content());
        const bool ready = form != nullptr && QTest::qWaitFor([&] {
            return form->completeButton()->isEnabled() && sheet->panel()->geometry().bottom() == sheet->height() - 1;
        }, 10000);
        if (!ready) {
            qWarning("sheet not ready: %d", form != nullptr);
            return std::nullopt;
        }
        return testinput::inWindow(form->completeButton(), QRectF(form->completeButton()->rect()).center());
    }

private Q_SLOTS:
    void initTestCase()
    {
        pemu::AppAssets::setDataFolder(qEnvironmentVariable("PEMU_TEST_DATA"));
        PemuTheme::light().applyToApplication();
        // The presses of every case make a double click by the window system's own rule.
        QVERIFY(ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval()) > kSecondPressAfter);
    }

    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        m_server = pemu::test::startWorkspaceServer();
    }

    void cleanup()
    {
        m_window.reset();
        settle();
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        m_server.reset();
        m_platform.reset();
    }

    void theSecondPressLeavesWhatTheFirstRevealed_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Load more, then the rows it brought") << QStringLiteral("load more");
        QTest::newRow("Confirm invoice, then the list under the page") << QStringLiteral("confirm invoice");
        QTest::newRow("Complete sale, then its dialog") << QStringLiteral("complete sale");
    }

    void theSecondPressLeavesWhatTheFirstRevealed()
    {
        QFETCH(QString, button);
        if (button == QLatin1String("complete sale")) {
            m_server->server().module<pemu::devserver::SalesRoutes>()->withSales([](pemu::devserver::SalesData& sales) {
                sales.setOpenRegister(1, Json::parse(R"({"id":41,"branch_id":1,"status":"open"})"));
                return 0;
            });
        }
        openWindow();
        const ulong firstGap = 1000;
        const ulong secondGap = kSecondPressAfter - 41;  // a click presses 1 ms after its move, releases 40 ms later

        if (button == QLatin1String("complete sale")) {
            m_workspace->selectSection(WorkspaceSection::sales);
            settle();
            auto* sales = m_workspace->findChild<pemu::RetailSalesScreen*>();
            QVERIFY(sales);
            QTRY_VERIFY_WITH_TIMEOUT(!sales->controller()->state().loading && sales->controller()->_sessionId() == 41
                                         && sales->productsView()->grid()->model()->rowCount() > 0,
                                     30000);
            const std::optional<QPointF> complete = readyToCompleteASale(sales);
            QVERIFY(complete);

            clickAt(*complete, firstGap);
            pemu::SaleCompleteDialog* dialog = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((dialog = shown<pemu::SaleCompleteDialog>(m_window.get())) != nullptr, 20000);
            QVERIFY(landsIn(m_window.get(), *complete, dialog));
            clickAt(*complete, secondGap);
            settle();
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_server->requests("POST", "/sales").size(), std::size_t(1));

            // The receipt can still be printed.
            testinput::clickCentre(dialog->printButton(), firstGap);
            QTRY_COMPARE_WITH_TIMEOUT(m_platform->printing->jobs().size(), 1, 20000);
            QTRY_VERIFY(shown<pemu::SaleCompleteDialog>(m_window.get()) == nullptr);
            return;
        }

        pemu::RetailPurchasesScreen* purchases = purchasesLoaded(button == QLatin1String("confirm invoice"));
        QVERIFY(purchases);
        QListView* list = purchases->listView();
        QPointF at;
        if (button == QLatin1String("confirm invoice")) {
            const std::optional<QPointF> confirm = composeInvoice(purchases);
            QVERIFY(confirm);
            at = *confirm;
            clickAt(at, firstGap);
            QTRY_VERIFY_WITH_TIMEOUT(shown<pemu::PurchaseComposer>(purchases) == nullptr, 20000);
            QCOMPARE(m_server->requests("POST", "/purchases").size(), std::size_t(1));
        } else {
            QPushButton* more = purchases->loadMoreButton();
            QVERIFY(more->isVisible());
            // Once the page has stopped moving (the filter panel's reveal), the button in view.
            QPointF before(-1, -1);
            for (int i = 0; i < 100 && at != before; ++i) {
                before = at;
                purchases->page()->ensureWidgetVisible(more);
                QTest::qWait(50);
                at = testinput::inWindow(more, QRectF(more->rect()).center());
            }
            const int rows = list->model()->rowCount();
            clickAt(at, firstGap);
            QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() > rows && !purchases->controller()->state()._loadingMore, 20000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!purchases->controller()->state()._refreshing, 20000);
        settle();
        // What the first press revealed under the pointer is a purchase, which a press opens.
        QVERIFY(landsIn(m_window.get(), at, list->viewport()));
        QVERIFY(list->indexAt(list->viewport()->mapFrom(m_window.get(), at.toPoint())).isValid());

        clickAt(at, secondGap);
        settle();
        QVERIFY(shown<pemu::PurchaseDetailsPage>(purchases) == nullptr);

        // A press of its own opens the purchase.
        clickAt(at, firstGap);
        QTRY_VERIFY(shown<pemu::PurchaseDetailsPage>(purchases) != nullptr);
    }
};

QTEST_MAIN(TestDoublePress)
#include "tst_doublepress.moc"
