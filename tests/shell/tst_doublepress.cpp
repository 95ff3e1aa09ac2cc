// Presses and keys repeated quickly, as the window system delivers them, against the stand-in
// server with real data. On a button that opens something the first press acts once, and the
// presses after it in the burst, landing on what the first revealed (the list under a closed
// page, rows that moved under the pointer, the dialog of a finished sale), do nothing there; so
// does Escape again over what closing a card uncovered. A press or key of its own a moment later
// acts. A control that opens nothing takes every press of the burst.
#include "core/api/RetailApi.h"
#include "core/theme/AppAssets.h"
#include "core/theme/PemuTheme.h"
#include "core/util/UnsavedWork.h"
#include "core/widgets/BottomSheet.h"
#include "devserver/SalesData.h"
#include "devserver/SalesRoutes.h"
#include "features/purchases/RetailPurchasesController.h"
#include "features/purchases/widgets/ComposerParts.h"
#include "features/purchases/widgets/PurchaseComposer.h"
#include "features/purchases/widgets/PurchaseDetailsPage.h"
#include "features/purchases/widgets/PurchaseItemsSection.h"
#include "features/purchases/widgets/PurchaseLineDialogs.h"
#include "features/purchases/widgets/RetailPurchasesScreen.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/SalesValues.h"
#include "features/sales/widgets/CheckoutSheet.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SaleCompleteDialog.h"
#include "features/sales/widgets/SaleHistoryDialogs.h"
#include "features/sales/widgets/SalesHistoryList.h"
#include "features/sales/widgets/SalesHistoryPane.h"
#include "features/sales/widgets/SalesCartView.h"
#include "features/sales/widgets/SalesDialogs.h"
#include "features/sales/widgets/SalesProductGrid.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "features/workspace/WorkspaceScreen.h"

#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"
#include "support/ScreenReaderBridge.h"
#include "support/WindowSystemInput.h"
#include "support/WorkspaceWindow.h"
#include "support/WorkspaceServer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleHints>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace testinput = pemu::testinput;

namespace {

// The longest time between the presses of a burst in these cases, as in the reports.
constexpr ulong kSecondPressAfter = 250;
// A click presses 1 ms after its move and releases 40 ms later: the gap before the next click
// that puts its press `apart` ms after the last one.
constexpr ulong clickGap(ulong apart)
{
    return apart - 41;
}

using pemu::test::ownerInputs;
using pemu::test::settle;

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

    // The till of a branch whose register is open, its products shown.
    pemu::RetailSalesScreen* openTill()
    {
        m_server->server().module<pemu::devserver::SalesRoutes>()->withSales([](pemu::devserver::SalesData& sales) {
            sales.setOpenRegister(1, Json::parse(R"({"id":41,"branch_id":1,"status":"open"})"));
            return 0;
        });
        openWindow();
        m_workspace->selectSection(WorkspaceSection::sales);
        settle();
        auto* sales = m_workspace->findChild<pemu::RetailSalesScreen*>();
        const bool ready = sales != nullptr && QTest::qWaitFor([&] {
            return !sales->controller()->state().loading && sales->controller()->_sessionId() == 41
                   && sales->productsView()->grid()->model()->rowCount() > 0;
        }, 30000);
        return ready ? sales : nullptr;
    }

    // A card of a product sold without batches, with at least `stock` in stock, tapped into the
    // empty cart: one line of quantity 1.
    bool tapIntoCart(pemu::RetailSalesScreen* sales, double stock)
    {
        pemu::SalesProductGrid* grid = sales->productsView()->grid();
        const auto sellable = [grid, stock](int row) {
            const pemu::ProductCard& card = grid->cards()->cardAt(row);
            const Json& product = *card.product;
            return card.enabled && !(product.contains("track_batches") && product["track_batches"] == Json(true))
                   && pemu::sales::num(product.value("stock_quantity", Json())) >= stock;
        };
        int row = 0;
        while (row < grid->model()->rowCount() && !sellable(row))
            ++row;
        if (row == grid->model()->rowCount()) {
            qWarning("no product with %g in stock", stock);
            return false;
        }
        // An earlier case's cart may still reach the branch's sales file after that case ended.
        if (!sales->controller()->state().cart.empty())
            sales->controller()->setCart(Json::array());
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        testinput::click(grid->viewport(), grid->cardDelegate()->cardRect(cell, grid->layoutDirection()).center());
        QPushButton* checkout = sales->cartView()->checkoutButton();
        if (!QTest::qWaitFor([&] { return sales->controller()->state().cart.size() == 1 && checkout->isEnabled(); }, 20000)) {
            qWarning("cart of %d", int(sales->controller()->state().cart.size()));
            return false;
        }
        return true;
    }

    static double quantityOfFirstLine(const pemu::RetailSalesScreen* sales)
    {
        const Json& cart = sales->controller()->state().cart;
        return cart.empty() ? 0 : pemu::sales::num(pemu::sales::field(cart[0], "quantity"));
    }

    // The till of a branch without an open register, loaded and online.
    pemu::RetailSalesScreen* openTillWithoutRegister()
    {
        openWindow();
        m_workspace->selectSection(WorkspaceSection::sales);
        settle();
        auto* sales = m_workspace->findChild<pemu::RetailSalesScreen*>();
        const bool ready = sales != nullptr && QTest::qWaitFor([&] {
            const auto& state = sales->controller()->state();
            return !state.loading && !state.busy && state.online && sales->controller()->_sessionId() == 0
                   && sales->productsView() != nullptr && sales->productsView()->grid()->model()->rowCount() > 0
                   && sales->sessionButton()->isVisible();
        }, 30000);
        return ready ? sales : nullptr;
    }

    // The register opened by mouse: "Open register", then the amount dialog's confirm button.
    bool openRegisterByMouse(pemu::RetailSalesScreen* sales)
    {
        testinput::clickCentre(sales->sessionButton());
        pemu::SalesAmountDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = shown<pemu::SalesAmountDialog>(m_window.get())) != nullptr; }, 10000))
            return false;
        testinput::clickCentre(dialog->confirmButton());
        return QTest::qWaitFor([&] {
            return sales->controller()->_sessionId() > 0 && !sales->controller()->state().busy
                   && shown<pemu::SalesAmountDialog>(m_window.get()) == nullptr;
        }, 20000);
    }

    // Tab pressed, a second apart, until `target` has the keyboard focus.
    bool tabTo(QWidget* target)
    {
        for (int step = 0; step < 150 && QApplication::focusWidget() != target; ++step)
            testinput::key(m_window->windowHandle(), Qt::Key_Tab, QString(), 1000);
        return QApplication::focusWidget() == target;
    }

    // Two lines from the grid's first two cards of products sold without batches and with at
    // least 5 in stock, tapped a second apart: the first `quantity` times, the second once.
    bool twoLinesInTheCart(pemu::RetailSalesScreen* sales, int quantity)
    {
        // An earlier case's cart may still be in the branch's sales file.
        sales->controller()->setCart(Json::array());
        settle();
        pemu::SalesProductGrid* grid = sales->productsView()->grid();
        int tapped = 0;
        for (int row = 0; row < grid->model()->rowCount() && tapped < 2; ++row) {
            const pemu::ProductCard& card = grid->cards()->cardAt(row);
            const Json& product = *card.product;
            if (!card.enabled || (product.contains("track_batches") && product["track_batches"] == Json(true))
                || pemu::sales::num(product.value("stock_quantity", Json())) < 5)
                continue;
            const QRect cell = grid->visualRect(grid->model()->index(row, 0));
            const QPointF at = grid->cardDelegate()->cardRect(cell, grid->layoutDirection()).center();
            for (int tap = 0; tap < (tapped == 0 ? quantity : 1); ++tap) {
                const std::size_t before = sales->controller()->state().cart.size();
                testinput::click(grid->viewport(), at, 1000);
                if (!QTest::qWaitFor([&] {
                        const Json& cart = sales->controller()->state().cart;
                        return cart.size() == std::size_t(tapped + 1)
                               && pemu::sales::num(pemu::sales::field(cart[std::size_t(tapped)], "quantity")) == tap + 1;
                    }, 10000)) {
                    qWarning("cart of %d lines after tap %d (%d before)", int(sales->controller()->state().cart.size()),
                             tap + 1, int(before));
                    return false;
                }
            }
            ++tapped;
        }
        settle();
        return tapped == 2 && sales->cartView()->rows().size() == 2;
    }

    // A sellable card tapped into the cart and the checkout sheet open, slid into place; the
    // centre of its "Complete sale" in the window.
    std::optional<QPointF> readyToCompleteASale(pemu::RetailSalesScreen* sales)
    {
        if (!tapIntoCart(sales, 2))
            return std::nullopt;
        testinput::clickCentre(sales->cartView()->checkoutButton());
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
        // The presses (and keys) of every case make one burst by the window system's own rule.
        QVERIFY(ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval()) > kSecondPressAfter);
        QVERIFY(ulong(QGuiApplication::styleHints()->keyboardInputInterval()) > kSecondPressAfter);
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
        // A cart still being saved as its folder went: the next case starts from its own files.
        pemu::UnsavedWork::forgetHeldForTesting();
    }

    void theLaterPressesLeaveWhatTheFirstRevealed_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("presses");
        QTest::addColumn<ulong>("apart");  // press to press, ms
        QTest::newRow("Load more, then the rows it brought") << QStringLiteral("load more") << 2 << kSecondPressAfter;
        QTest::newRow("Load older invoices, then the invoices it brought")
            << QStringLiteral("load older invoices") << 2 << kSecondPressAfter;
        QTest::newRow("Confirm invoice, then the list under the page")
            << QStringLiteral("confirm invoice") << 2 << kSecondPressAfter;
        QTest::newRow("Complete sale, then its dialog") << QStringLiteral("complete sale") << 2 << kSecondPressAfter;
        QTest::newRow("Complete sale three times 200 ms apart") << QStringLiteral("complete sale") << 3 << 200ul;
        QTest::newRow("Complete sale three times 250 ms apart") << QStringLiteral("complete sale") << 3 << 250ul;
    }

    void theLaterPressesLeaveWhatTheFirstRevealed()
    {
        QFETCH(QString, button);
        QFETCH(int, presses);
        QFETCH(ulong, apart);
        const ulong firstGap = 1000;

        if (button == QLatin1String("complete sale")) {
            pemu::RetailSalesScreen* sales = openTill();
            QVERIFY(sales);
            const std::optional<QPointF> complete = readyToCompleteASale(sales);
            QVERIFY(complete);

            clickAt(*complete, firstGap);
            QPointer<pemu::SaleCompleteDialog> dialog;
            QTRY_VERIFY_WITH_TIMEOUT((dialog = shown<pemu::SaleCompleteDialog>(m_window.get())) != nullptr, 20000);
            QVERIFY(landsIn(m_window.get(), *complete, dialog));
            for (int press = 1; press < presses; ++press) {
                clickAt(*complete, clickGap(apart));
                settle();
                QVERIFY2(dialog && dialog->isVisible(), qPrintable(QStringLiteral("press %1").arg(press + 1)));
            }
            QCOMPARE(m_server->requests("POST", "/sales").size(), std::size_t(1));

            // The receipt can still be printed.
            testinput::clickCentre(dialog->printButton(), firstGap);
            QTRY_COMPARE_WITH_TIMEOUT(m_platform->printing->jobs().size(), 1, 20000);
            QTRY_VERIFY(shown<pemu::SaleCompleteDialog>(m_window.get()) == nullptr);
            return;
        }

        if (button == QLatin1String("load older invoices")) {
            pemu::RetailSalesScreen* sales = openTill();
            QVERIFY(sales);
            testinput::clickCentre(sales->historyButton());
            pemu::SalesHistoryPane* history = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((history = sales->historyView()) != nullptr && history->isVisible()
                                         && !sales->controller()->state().historyLoading && history->model()->rowCount() > 0,
                                     20000);
            QPushButton* more = history->loadMoreButton();
            QVERIFY(more->isVisible());
            QPointF at(-1, -1);
            QPointF before;
            for (int i = 0; i < 100 && at != before; ++i) {
                before = at;
                history->page()->ensureWidgetVisible(more);
                QTest::qWait(50);
                at = testinput::inWindow(more, QRectF(more->rect()).center());
            }
            const int rows = history->model()->rowCount();
            clickAt(at, firstGap);
            QTRY_VERIFY_WITH_TIMEOUT(history->model()->rowCount() > rows && !sales->controller()->state().historyLoading,
                                     20000);
            settle();
            QListView* list = history->list();
            QVERIFY(landsIn(m_window.get(), at, list->viewport()));
            QVERIFY(list->indexAt(list->viewport()->mapFrom(m_window.get(), at.toPoint())).isValid());
            for (int press = 1; press < presses; ++press) {
                clickAt(at, clickGap(apart));
                settle();
                QTest::qWait(300);
                QVERIFY(shown<pemu::SaleDetailDialog>(m_window.get()) == nullptr);
            }
            clickAt(at, firstGap);
            QTRY_VERIFY_WITH_TIMEOUT(shown<pemu::SaleDetailDialog>(m_window.get()) != nullptr, 20000);
            return;
        }

        openWindow();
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

        for (int press = 1; press < presses; ++press) {
            clickAt(at, clickGap(apart));
            settle();
            QVERIFY(shown<pemu::PurchaseDetailsPage>(purchases) == nullptr);
        }

        // A press of its own opens the purchase.
        clickAt(at, firstGap);
        QTRY_VERIFY(shown<pemu::PurchaseDetailsPage>(purchases) != nullptr);
    }

    // A cashier tapping "+" on a cart line: every tap is one more, however quick.
    void aControlThatOpensNothingTakesEveryPress_data()
    {
        QTest::addColumn<bool>("card");  // the product's card in the grid, else "+" on its line
        QTest::addColumn<int>("presses");
        QTest::addColumn<ulong>("apart");  // press to press, ms
        QTest::newRow("+ twice 150 ms apart") << false << 2 << 150ul;
        QTest::newRow("+ twice 250 ms apart") << false << 2 << 250ul;
        QTest::newRow("+ three times 200 ms apart") << false << 3 << 200ul;
        QTest::newRow("a product card twice 150 ms apart") << true << 2 << 150ul;
        QTest::newRow("a product card three times 250 ms apart") << true << 3 << 250ul;
    }

    void aControlThatOpensNothingTakesEveryPress()
    {
        QFETCH(bool, card);
        QFETCH(int, presses);
        QFETCH(ulong, apart);
        pemu::RetailSalesScreen* sales = openTill();
        QVERIFY(sales);
        QVERIFY(tapIntoCart(sales, 1 + presses));
        QCOMPARE(quantityOfFirstLine(sales), 1.0);
        QToolButton* plus = sales->cartView()->rows().front()->plusButton();
        QPointF at = testinput::inWindow(plus, QRectF(plus->rect()).center());
        QVERIFY(landsIn(m_window.get(), at, plus));
        if (card) {
            pemu::SalesProductGrid* grid = sales->productsView()->grid();
            const Json& line = sales->controller()->state().cart[0];
            int row = 0;
            while (row < grid->model()->rowCount() && (*grid->cards()->cardAt(row).product)["id"] != line["product_id"])
                ++row;
            QVERIFY(row < grid->model()->rowCount());
            const QRect cell = grid->visualRect(grid->model()->index(row, 0));
            at = testinput::inWindow(grid->viewport(),
                                     QRectF(grid->cardDelegate()->cardRect(cell, grid->layoutDirection())).center());
        }

        for (int press = 0; press < presses; ++press)
            clickAt(at, press == 0 ? 1000 : clickGap(apart));
        settle();
        QTRY_COMPARE(quantityOfFirstLine(sales), double(1 + presses));
        QCOMPARE(sales->cartView()->rows().front()->quantityText(), QString::number(1 + presses));
    }

    // Return on a button that opens a dialog or a sheet, and Return again within the burst: the
    // second lands in what the first opened (the amount field, the sheet) and confirms nothing
    // there. A Return of its own a moment later confirms.
    void returnAgainConfirmsNothingTheFirstOpened_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<ulong>("apart");  // key to key, ms
        QTest::addColumn<bool>("listening");  // a screen reader's bridge hands every key back
        for (const bool listening : {false, true}) {
            const char* heard = listening ? ", a screen reader listening" : "";
            QTest::newRow(qPrintable(QStringLiteral("Close register, 60 ms apart") + heard))
                << QStringLiteral("close register") << 60ul << listening;
            QTest::newRow(qPrintable(QStringLiteral("Close register, 150 ms apart") + heard))
                << QStringLiteral("close register") << 150ul << listening;
            QTest::newRow(qPrintable(QStringLiteral("Close register, 300 ms apart") + heard))
                << QStringLiteral("close register") << 300ul << listening;
            QTest::newRow(qPrintable(QStringLiteral("Open register, 150 ms apart") + heard))
                << QStringLiteral("open register") << 150ul << listening;
            QTest::newRow(qPrintable(QStringLiteral("Checkout, 150 ms apart") + heard))
                << QStringLiteral("checkout") << 150ul << listening;
        }
    }

    void returnAgainConfirmsNothingTheFirstOpened()
    {
        QFETCH(QString, button);
        QFETCH(ulong, apart);
        QFETCH(bool, listening);
        QWindow* window = nullptr;
        pemu::RetailSalesScreen* sales = nullptr;
        if (button == QLatin1String("checkout")) {
            sales = openTill();
            QVERIFY(sales);
            QVERIFY(tapIntoCart(sales, 2));
        } else {
            sales = openTillWithoutRegister();
            QVERIFY(sales);
            if (button == QLatin1String("close register"))
                QVERIFY(openRegisterByMouse(sales));
        }
        window = m_window->windowHandle();
        QWidget* target = button == QLatin1String("checkout") ? static_cast<QWidget*>(sales->cartView()->checkoutButton())
                                                              : sales->sessionButton();
        QVERIFY(tabTo(target));
        const std::string path = button == QLatin1String("checkout")         ? "/sales"
                                 : button == QLatin1String("open register") ? "/sales/session/open"
                                                                            : "/sales/session/close";
        const std::size_t sent = m_server->requests("POST", path).size();

        const auto bridge = listening ? std::make_unique<testinput::ScreenReaderBridge>() : nullptr;
        testinput::key(window, Qt::Key_Return, QStringLiteral("\r"), 1000);
        QPointer<QWidget> opened;
        if (button == QLatin1String("checkout"))
            QTRY_VERIFY_WITH_TIMEOUT((opened = shown<pemu::BottomSheet>(m_window.get())) != nullptr, 10000);
        else
            QTRY_VERIFY_WITH_TIMEOUT((opened = shown<pemu::SalesAmountDialog>(m_window.get())) != nullptr, 10000);
        QVERIFY(opened->isAncestorOf(QApplication::focusWidget()));
        testinput::key(window, Qt::Key_Return, QStringLiteral("\r"), apart - 1);  // a key releases 1 ms after its press
        settle();
        QTest::qWait(200);
        QVERIFY(opened && opened->isVisible());
        QCOMPARE(m_server->requests("POST", path).size(), sent);

        if (button == QLatin1String("checkout"))
            return;
        // A Return of its own takes the amount the dialog offers.
        testinput::key(window, Qt::Key_Return, QStringLiteral("\r"), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests("POST", path).size(), sent + 1, 20000);
        const Json body = Json::parse(m_server->requests("POST", path).back().body);
        QCOMPARE(body.value(button == QLatin1String("open register") ? "opening_cash" : "closing_cash_counted", Json()),
                 Json(0.0));
    }

    // "−" on a line pressed once more than its quantity, by mouse or by key: the presses that
    // remove the line count, the one after lands on the line that moved up and leaves it. A
    // press of its own a moment later takes that line too.
    void minusPastItsLineLeavesTheLineBelow_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<ulong>("apart");  // press to press, ms
        QTest::addColumn<bool>("listening");  // a screen reader's bridge hands every key back
        QTest::newRow("mouse, 150 ms apart") << false << 150ul << false;
        QTest::newRow("mouse, 200 ms apart") << false << 200ul << false;
        QTest::newRow("mouse, 300 ms apart") << false << 300ul << false;
        QTest::newRow("key, 150 ms apart") << true << 150ul << false;
        QTest::newRow("key, 150 ms apart, a screen reader listening") << true << 150ul << true;
        QTest::newRow("key, 300 ms apart, a screen reader listening") << true << 300ul << true;
    }

    void minusPastItsLineLeavesTheLineBelow()
    {
        QFETCH(bool, byKey);
        QFETCH(ulong, apart);
        QFETCH(bool, listening);
        constexpr int quantity = 2;
        pemu::RetailSalesScreen* sales = openTill();
        QVERIFY(sales);
        QVERIFY(twoLinesInTheCart(sales, quantity));
        const Json below = sales->controller()->state().cart[1];
        QWindow* window = m_window->windowHandle();
        pemu::SalesCartRow* first = sales->cartView()->rows().front();
        QToolButton* minus = first->minusButton();
        const QPointF at = testinput::inWindow(minus, QRectF(minus->rect()).center());
        QVERIFY(landsIn(m_window.get(), at, minus));
        if (byKey)
            QVERIFY(tabTo(first));
        const auto bridge = listening ? std::make_unique<testinput::ScreenReaderBridge>() : nullptr;

        const auto press = [&](ulong gap) {
            if (byKey)
                testinput::key(window, Qt::Key_Minus, QStringLiteral("-"), gap - 1);  // released 1 ms after its press
            else
                clickAt(at, clickGap(gap));
        };
        // Each of the presses that take the line down to none counts.
        for (int step = 0; step < quantity; ++step)
            press(step == 0 ? 1000 : apart);
        settle();
        const Json& cart = sales->controller()->state().cart;
        QCOMPARE(cart.size(), std::size_t(1));
        QCOMPARE(cart[0]["product_id"], below["product_id"]);
        press(apart);
        settle();
        QCOMPARE(cart.size(), std::size_t(1));
        QCOMPARE(cart[0]["product_id"], below["product_id"]);
        QCOMPARE(pemu::sales::num(cart[0]["quantity"]), pemu::sales::num(below["quantity"]));
        QCOMPARE(sales->cartView()->rows().size(), std::size_t(1));

        press(1000);  // one of its own
        QTRY_VERIFY(sales->controller()->state().cart.empty());
    }

    // "Delete line" of the first of three lines clicked twice: within the burst the second press
    // lands on the line that moved up and leaves it; a press of its own deletes that one too.
    void deleteLineTwiceLeavesTheLineThatMovedUp_data()
    {
        QTest::addColumn<ulong>("apart");  // press to press, ms
        QTest::addColumn<std::size_t>("left");
        QTest::newRow("150 ms apart") << 150ul << std::size_t(2);
        QTest::newRow("300 ms apart") << 300ul << std::size_t(2);
        QTest::newRow("600 ms apart") << 600ul << std::size_t(1);
    }

    void deleteLineTwiceLeavesTheLineThatMovedUp()
    {
        QFETCH(ulong, apart);
        QFETCH(std::size_t, left);
        openWindow();
        pemu::RetailPurchasesScreen* purchases = purchasesLoaded(true);
        QVERIFY(purchases);
        QVERIFY(composeInvoice(purchases));
        QPointer<pemu::PurchaseComposer> composer = shown<pemu::PurchaseComposer>(purchases);
        QVERIFY(composer);
        QLineEdit* search = composer->items()->searchEdit();
        for (const Json& product : purchases->controller()->state().products()) {
            if (composer->state().items.size() == 3)
                break;
            if (!product.contains("barcode") || !product["barcode"].is_string()
                || (product.contains("track_batches") && product["track_batches"] == Json(true))
                || product["id"] == composer->state().items[0]["product_id"])
                continue;
            search->setFocus();
            QTest::keyClicks(search, QString::fromStdString(product["barcode"].get<std::string>()));
            QTest::keyClick(search, Qt::Key_Return);
        }
        QCOMPARE(composer->state().items.size(), std::size_t(3));
        const Json second = composer->state().items[1];
        QToolButton* remove = composer->items()->rows().value(0)->deleteButton();
        composer->scrollArea()->ensureWidgetVisible(remove);
        settle();
        const QPointF at = testinput::inWindow(remove, QRectF(remove->rect()).center());
        QVERIFY(landsIn(m_window.get(), at, remove));

        clickAt(at, 1000);
        clickAt(at, clickGap(apart));
        settle();
        QCOMPARE(composer->state().items.size(), left);
        if (left == 2)
            QCOMPARE(composer->state().items[0]["product_id"], second["product_id"]);
    }

    // Escape pressed again right after it closed a card of the composer falls on the composer,
    // which the card uncovered: the composer stays with its line. An Escape of its own leaves it.
    void escapeAgainLeavesTheComposerUnderTheCard_data()
    {
        QTest::addColumn<ulong>("apart");  // key to key, ms
        QTest::newRow("150 ms apart") << 150ul;
        QTest::newRow("250 ms apart") << 250ul;
    }

    void escapeAgainLeavesTheComposerUnderTheCard()
    {
        QFETCH(ulong, apart);
        openWindow();
        pemu::RetailPurchasesScreen* purchases = purchasesLoaded(true);
        QVERIFY(purchases);
        QVERIFY(composeInvoice(purchases));
        QPointer<pemu::PurchaseComposer> composer = shown<pemu::PurchaseComposer>(purchases);
        QVERIFY(composer);
        QToolButton* edit = composer->items()->rows().value(0)->editButton();
        composer->scrollArea()->ensureWidgetVisible(edit);
        settle();
        testinput::clickCentre(edit);
        QPointer<pemu::PurchaseLineDialog> card;
        QTRY_VERIFY((card = shown<pemu::PurchaseLineDialog>(m_window.get())) != nullptr);
        QTRY_VERIFY(card->isAncestorOf(QApplication::focusWidget()));

        QWindow* window = m_window->windowHandle();
        testinput::key(window, Qt::Key_Escape, QString(), 1000);
        QVERIFY(!card || !card->isVisible());
        testinput::key(window, Qt::Key_Escape, QString(), apart - 1);  // a key releases 1 ms after its press
        settle();
        QVERIFY(composer && composer->isVisible());
        QCOMPARE(composer->state().items.size(), std::size_t(1));

        testinput::key(window, Qt::Key_Escape, QString(), 1000);
        QTRY_VERIFY(shown<pemu::PurchaseComposer>(purchases) == nullptr);
    }
};

QTEST_MAIN(TestDoublePress)
#include "tst_doublepress.moc"
