#include "SalesTestScene.h"

#include "core/theme/AppFonts.h"
#include "core/localization/LanguageAware.h"
#include "core/localization/PemuStrings.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/ElidedTextLabel.h"
#include "core/widgets/ScanWatch.h"
#include "core/widgets/SnackBar.h"
#include "devserver/Faults.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/sales/RetailSalesCart.h"
#include "features/sales/widgets/CheckoutSheet.h"
#include "features/sales/widgets/SaleCompleteDialog.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SalesCartSheets.h"
#include "features/sales/widgets/SalesCartView.h"
#include "features/sales/widgets/SalesProductGrid.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "support/AccessibilityWalk.h"
#include "support/AwaitTask.h"
#include "support/ScreenReaderBridge.h"
#include "support/WindowSystemInput.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using pemu::BottomSheet;
using pemu::RetailSalesScreen;
using pemu::SalesCartView;
using pemu::SalesProductGrid;
using pemu::devserver::Fault;
using pemu::test::awaitTask;
using pemu::test::SalesScene;
namespace testinput = pemu::testinput;

namespace {

const Json kProducts = Json::parse(R"([
    {"id":1,"name":"Panadol Extra","code":"1001","barcode":"ABC123","stock_quantity":40,"sale_price":250,
     "units":[{"id":7,"name":"Box","factor":10,"sale_price":2400,"barcode":"B1"}]},
    {"id":2,"name":"Insulin","stock_quantity":20,"sale_price":9000,"track_batches":true,
     "batches":[{"id":31,"batch_no":"A-1","quantity":4,"sale_price":8000,"expiry_date":"2999-01-01"},
                {"id":32,"quantity":6,"expiry_date":"2998-05-01"}]},
    {"id":3,"name":"Out of stock cream","stock_quantity":0,"sale_price":1000},
    {"id":4,"name":"بنادول أقراص","stock_quantity":12,"sale_price":1500,"units":[{"id":11,"name":"علبة","factor":20,"sale_price":28000}]},
    {"id":5,"name":"Gauze","barcode":"6001234500013","stock_quantity":3,"sale_price":300}
])");

const Json kOpenRegister = Json::parse(R"({"id":41,"branch_id":1,"status":"open"})");

BottomSheet* openSheet(QWidget* screen)
{
    for (BottomSheet* sheet : screen->window()->findChildren<BottomSheet*>()) {
        if (sheet->isVisible() && !sheet->isClosing())
            return sheet;
    }
    return nullptr;
}

QString plain(const QString& text)
{
    return pemu::bidi::withoutMarks(text);
}

// The sale-complete dialog, wherever it is shown.
pemu::SaleCompleteDialog* saleCompleteDialog()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* dialog = qobject_cast<pemu::SaleCompleteDialog*>(widget); dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Keys as a scanner sends them: each character `gaps[i]` ms after the one before (the first after
// the last input), a Shift press before each capital, then Enter `enterGap` ms after the last.
void scanKeys(QWindow* window, const QString& code, const QList<int>& gaps, int enterGap)
{
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A');
        if (c.isUpper()) {
            testinput::key(window, Qt::Key_Shift, QString(), ulong(gaps[i]), Qt::ShiftModifier);
            testinput::key(window, key, QString(c), 1, Qt::ShiftModifier);
        } else {
            testinput::key(window, key, QString(c), ulong(gaps[i]));
        }
    }
    testinput::key(window, Qt::Key_Return, QStringLiteral("\r"), ulong(enterGap));
}

// Adds the row twice: with keys as the window system delivers them, and with a screen reader
// listening, its bridge handing every key back late and unstamped.
template <typename... Values>
void rowBothWays(const QString& name, Values... values)
{
    (QTest::newRow(qPrintable(name)) << 0 << ... << values);
    (QTest::newRow(qPrintable(name + QStringLiteral(", a screen reader listening"))) << 1 << ... << values);
}

// The row once more with the screen reader's bus a key behind.
template <typename... Values>
void rowWithALaggingBus(const QString& name, Values... values)
{
    (QTest::newRow(qPrintable(name + QStringLiteral(", a screen reader listening, its bus a key behind"))) << 2 << ...
     << values);
}

// Whether a screen reader listens: 0 none, 1 with a quick bus, 2 with a bus a key behind.
std::unique_ptr<testinput::ScreenReaderBridge> bridgeIf(int listening)
{
    return listening > 0 ? std::make_unique<testinput::ScreenReaderBridge>(listening == 2) : nullptr;
}

// A scanner's keys 2 ms apart, a Shift before each capital.
void scanCapitals(QWindow* window, const QString& code)
{
    QList<int> gaps(code.size(), 2);
    gaps[0] = 500;
    scanKeys(window, code, gaps, 2);
}

}  // namespace

class TestSalesCartScreen : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SalesScene> m_scene;
    std::unique_ptr<RetailSalesScreen> m_screen;
    bool m_cartOnTheDevice = false;  // the case put a cart in the sales file

    // Offline on the catalog of kProducts, unless `online`: then against the stand-in server and
    // its catalog.
    void open(int width, PemuLanguage language = PemuLanguage::english, bool register_ = false, bool online = false)
    {
        if (register_)
            m_scene->putSalesFile(SalesScene::document(kOpenRegister));
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = !online;
        inputs.language = language;
        m_screen = std::make_unique<RetailSalesScreen>(inputs, pemu::RetailSalesTimings{std::chrono::hours(1)},
                                                       pemu::Clock::system());
        m_screen->resize(width, 760);
        m_screen->show();
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen->controller()->state().loading, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->cart()->indexReady(), 20000);
        // An earlier case's cart may still be in the branch's sales file: its last save can land
        // after the case has ended.
        if (!online && !m_cartOnTheDevice && !m_screen->controller()->state().cart.empty())
            m_screen->controller()->setCart(Json::array());
    }
    SalesProductGrid* grid() const { return m_screen->productsView()->grid(); }
    const Json& cart() const { return m_screen->controller()->state().cart; }
    QPoint cardPoint(int row, bool unitButton) const
    {
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        const QRect card = grid()->cardDelegate()->cardRect(cell, grid()->layoutDirection());
        if (unitButton)
            return grid()->cardDelegate()->unitButtonRect(card, grid()->layoutDirection()).center();
        return card.center();
    }
    void clickCard(int row, bool unitButton = false)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cardPoint(row, unitButton));
    }
    // The screen as the cashier has it: its window active, input from the window system.
    QWindow* activeWindow()
    {
        m_screen->activateWindow();
        if (!QTest::qWaitForWindowActive(m_screen.get()))
            return nullptr;
        return m_screen->windowHandle();
    }
    QLineEdit* searchField() const { return m_screen->productsView()->searchField(); }
    double quantityOf(const Json& productId) const
    {
        for (const Json& line : cart()) {
            if (line["product_id"] == productId)
                return line["quantity"].get<double>();
        }
        return 0;
    }
    double quantityOf(int productId) const { return quantityOf(Json(productId)); }
    // A card of the grid that a tap or a scan adds at once, several times: in stock, no batches
    // to choose, a barcode to scan.
    bool sellable(int row) const
    {
        const pemu::ProductCard& card = grid()->cards()->cardAt(row);
        const Json& product = *card.product;
        const bool batches = product.contains("track_batches") && product["track_batches"] == Json(true);
        const bool barcode = product.contains("barcode") && product["barcode"].is_string()
                             && !product["barcode"].get<std::string>().empty();
        return card.enabled && !batches && barcode && pemu::sales::num(product.value("stock_quantity", Json())) >= 3;
    }
    // The first sellable row from `row` on in the direction of `step`, -1 when none.
    int sellableRow(int row, int step) const
    {
        while (row >= 0 && row < grid()->model()->rowCount() && !sellable(row))
            row += step;
        return row >= 0 && row < grid()->model()->rowCount() ? row : -1;
    }
    // Online against the stand-in server, its register 41 open.
    QWindow* openOnlineWithARegister()
    {
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        open(1280, PemuLanguage::english, false, true);
        if (!QTest::qWaitFor([this] { return m_screen->controller()->_sessionId() == 41
                                             && pemu::test::settled(*m_screen->controller()); }, 20000))
            return nullptr;
        // An earlier case's cart may still be in the branch's sales file: its last save can land
        // after the case has ended.
        if (!m_screen->controller()->state().cart.empty())
            m_screen->controller()->setCart(Json::array());
        return activeWindow();
    }
    // Checkout clicked once the screen is idle: the checkout sheet, slid into place.
    pemu::CheckoutSheet* openCheckoutWithTheMouse()
    {
        if (!QTest::qWaitFor([this] { return pemu::test::settled(*m_screen->controller())
                                             && m_screen->cartView()->checkoutButton()->isEnabled(); }, 20000))
            return nullptr;
        testinput::clickCentre(m_screen->cartView()->checkoutButton());
        BottomSheet* sheet = nullptr;
        if (!QTest::qWaitFor([&] { return (sheet = openSheet(m_screen.get())) != nullptr
                                          && sheet->panel()->geometry().bottom() + 1 == sheet->height(); }, 20000))
            return nullptr;
        return qobject_cast<pemu::CheckoutSheet*>(sheet->content());
    }
    // Panadol Extra in the cart, the checkout sheet open, "Amount received" clicked and `amount`
    // typed over what it held (the field emptied when `amount` is empty).
    pemu::CheckoutSheet* checkoutWithAnAmount(QWindow* window, const QString& amount)
    {
        testinput::click(grid()->viewport(), cardPoint(0, false));
        if (!QTest::qWaitFor([this] { return cart().size() == 1 && m_screen->cartView()->checkoutButton()->isEnabled(); }, 20000))
            return nullptr;
        testinput::clickCentre(m_screen->cartView()->checkoutButton());
        BottomSheet* sheet = nullptr;
        pemu::CheckoutSheet* form = nullptr;
        if (!QTest::qWaitFor([&] { return (sheet = openSheet(m_screen.get())) != nullptr
                                          && (form = qobject_cast<pemu::CheckoutSheet*>(sheet->content())) != nullptr
                                          && sheet->panel()->geometry().bottom() == sheet->height() - 1; }, 20000))
            return nullptr;
        testinput::clickCentre(form->amountField());
        if (!QTest::qWaitFor([&] { return form->amountField()->hasFocus(); }, 20000))
            return nullptr;
        form->amountField()->selectAll();
        if (amount.isEmpty())
            form->amountField()->clear();
        else
            testinput::type(window, amount);
        return form->amountField()->text() == amount ? form : nullptr;
    }
    // Online with a register, the first sellable card tapped and the checkout sheet opened by
    // mouse; `window` is the screen's, active.
    pemu::CheckoutSheet* checkoutOfOneLineOnline(QWindow*& window)
    {
        window = openOnlineWithARegister();
        const int row = window != nullptr ? sellableRow(0, 1) : -1;
        if (row < 0)
            return nullptr;
        testinput::click(grid()->viewport(), cardPoint(row, false));
        if (!QTest::qWaitFor([this] { return cart().size() == 1; }, 20000))
            return nullptr;
        return openCheckoutWithTheMouse();
    }
    // Checkout with the mouse and "Complete sale" for the amount the sheet offers.
    bool completeASaleWithTheMouse()
    {
        pemu::CheckoutSheet* checkout = openCheckoutWithTheMouse();
        if (checkout == nullptr || !QTest::qWaitFor([&] { return checkout->completeButton()->isEnabled(); }, 20000))
            return false;
        testinput::clickCentre(checkout->completeButton());
        return true;
    }
private Q_SLOTS:
    // The theme is what keeps the wheel off unfocused drop-downs, as in the app.
    void initTestCase() { PemuTheme::light().applyToApplication(); }
    void init()
    {
        m_scene = std::make_unique<SalesScene>();
        m_cartOnTheDevice = false;
        pemu::SnackBar::setDisplayDuration(std::chrono::seconds(60));
        RetailCatalogStore store;
        awaitTask(store.saveSync(1, 1, 1, true, kProducts, Json()));
    }
    void cleanup()
    {
        m_screen.reset();
        m_scene.reset();
    }

    void gridAddsAndTheCartPanelFollows()
    {
        open(1280);
        QCOMPARE(grid()->model()->rowCount(), 5);
        QCOMPARE(grid()->columns(), 2);  // the products take 6 of 11 parts of 1280
        QCOMPARE(plain(grid()->model()->index(0, 0).data(pemu::SalesProductModel::DetailRole).toString()),
                 QStringLiteral("250 IQD • Available: 40"));
        SalesCartView* panel = m_screen->cartView();
        QVERIFY(panel->isVisible());
        QVERIFY(panel->emptyLabel()->isVisible());
        QCOMPARE(panel->emptyLabel()->text(), QStringLiteral("The sale is empty. Add a product to begin."));
        QVERIFY(!panel->clearButton()->isVisible());
        QVERIFY(!panel->checkoutButton()->isEnabled());

        clickCard(0);
        clickCard(0);
        clickCard(2);  // no stock: the card does nothing
        QCOMPARE(cart().size(), std::size_t(1));
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Current sale (1)"));
        QCOMPARE(panel->rows().size(), std::size_t(1));
        pemu::SalesCartRow* row = panel->rows()[0];
        QCOMPARE(row->nameText(), QStringLiteral("Panadol Extra"));
        QCOMPARE(plain(row->detailText()), QStringLiteral("250 IQD • Piece"));
        QCOMPARE(row->quantityText(), QStringLiteral("2"));
        QCOMPARE(row->lineTotalText(), QStringLiteral("500"));
        QCOMPARE(plain(panel->totalAmount()->text()), QStringLiteral("500 IQD"));
        // No register open: no checkout.
        QVERIFY(!panel->checkoutButton()->isEnabled());

        QTest::mouseClick(row->minusButton(), Qt::LeftButton);
        QCOMPARE(row->quantityText(), QStringLiteral("1"));
        QTest::mouseClick(row->minusButton(), Qt::LeftButton);
        QVERIFY(cart().empty());
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Current sale (0)"));

        clickCard(4);
        QVERIFY(panel->clearButton()->isVisible());
        QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
        QVERIFY(cart().empty());
        QVERIFY(panel->emptyLabel()->isVisible());
    }

    // A cart of ten lines as the device file holds it: "Line 1" to "Line 10", line n at quantity
    // n and price 100 × n.
    void putTenLineCart()
    {
        Json document = SalesScene::document(Json::object());
        for (int n = 1; n <= 10; ++n) {
            document["cart"].push_back(Json{{"product_id", 100 + n}, {"product_unit_id", nullptr}, {"stock_batch_id", nullptr},
                                            {"product_name", "Line " + std::to_string(n)}, {"unit_name", "Piece"},
                                            {"quantity", n}, {"price", 100.0 * n}, {"factor", 1.0},
                                            {"stock_quantity", 50.0}, {"barcode", ""}});
        }
        m_scene->putSalesFile(document);
        m_cartOnTheDevice = true;
    }
    // The cart panel has a row for each line of the cart, each showing its own line.
    bool everyLineHasItsRow() const
    {
        const std::vector<pemu::SalesCartRow*>& rows = m_screen->cartView()->rows();
        if (rows.size() != cart().size())
            return false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] == nullptr
                || rows[i]->nameText() != QString::fromStdString(cart()[i]["product_name"].get<std::string>()))
                return false;
        }
        return true;
    }

    void aCartReadFromTheDeviceShowsEveryLine()
    {
        putTenLineCart();
        open(1280);
        QCOMPARE(cart().size(), std::size_t(10));
        QTRY_VERIFY(everyLineHasItsRow());
        SalesCartView* panel = m_screen->cartView();
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Current sale (10)"));
        pemu::SalesCartRow* last = panel->rows()[9];
        QCOMPARE(plain(last->detailText()), QStringLiteral("1000 IQD • Piece"));
        QCOMPARE(last->quantityText(), QStringLiteral("10"));
        QCOMPARE(last->lineTotalText(), QStringLiteral("10000"));
        QCOMPARE(plain(panel->totalAmount()->text()), QStringLiteral("38500 IQD"));  // 100 × (1² + … + 10²)
    }

    // A change of language reaches every row, those made on later turns too.
    void aLanguageChangeRewritesEveryRow_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("arabic") << PemuLanguage::arabic;
        QTest::newRow("kurdish") << PemuLanguage::kurdish;
    }
    void aLanguageChangeRewritesEveryRow()
    {
        QFETCH(PemuLanguage, language);
        putTenLineCart();
        open(1280);
        QTRY_VERIFY(everyLineHasItsRow());
        pemu::applyLanguageToTree(m_screen.get(), language);
        const PemuStrings s(language);
        SalesCartView* panel = m_screen->cartView();
        QCOMPARE(panel->titleLabel()->text(), s.saleCart() + QStringLiteral(" (10)"));
        for (std::size_t i = 0; i < 10; ++i) {
            pemu::SalesCartRow* row = panel->rows()[i];
            const QString n = QString::number(i + 1);
            QCOMPARE(row->layoutDirection(), Qt::RightToLeft);
            QCOMPARE(row->accessibleDescription(), s.saleQuantity() + QStringLiteral(": ") + n + QStringLiteral(" • ")
                                                       + n + QStringLiteral("00 IQD • Piece • ") + s.saleTotal()
                                                       + QStringLiteral(": ") + QString::number((i + 1) * (i + 1) * 100));
        }
    }

    // Prices no shop charges, as the server's bytes carry them: the card says "No price" and a
    // tap adds nothing, while the other product of the same page arrives with its price.
    void aPriceNoShopChargesShowsNoPrice_data()
    {
        QTest::addColumn<QByteArray>("price");  // the JSON value as sent
        QTest::newRow("NaN") << QByteArray(R"("NaN")");
        QTest::newRow("negative") << QByteArray("-1");
        QTest::newRow("beyond a double") << QByteArray("1e400");
        QTest::newRow("beyond any till's amount") << QByteArray("1e308");
    }

    void aPriceNoShopChargesShowsNoPrice()
    {
        QFETCH(QByteArray, price);
        const QByteArray page = R"({"data": [{"id": 101, "name": "Broken", "stock_quantity": 9, "sale_price": )" + price
                                + R"(}, {"id": 102, "name": "Sound", "stock_quantity": 5, "sale_price": 750}],
            "lookups": {"categories": [], "suppliers": []},
            "meta": {"company_id": 1, "branch_id": 1, "has_more": false, "server_time": "2026-03-01T12:00:00Z"}})";
        m_scene->server->faults().addEvery("GET", "/catalog",
                                           pemu::devserver::Fault::withBody(200, "application/json", page.toStdString()));
        open(1280, PemuLanguage::english, false, true);
        const auto detail = [this](int row) {
            return plain(grid()->model()->index(row, 0).data(pemu::SalesProductModel::DetailRole).toString());
        };
        QTRY_COMPARE_WITH_TIMEOUT(grid()->model()->rowCount(), 2, 20000);
        QCOMPARE(detail(0), QStringLiteral("No price • Available: 9"));
        QCOMPARE(detail(1), QStringLiteral("750 IQD • Available: 5"));

        clickCard(0);
        clickCard(1);
        QTRY_COMPARE(cart().size(), std::size_t(1));
        QCOMPARE(cart()[0]["product_id"], Json(102));
    }

    void searchFieldFiltersAndTakesTheScanner()
    {
        open(1280);
        QLineEdit* field = m_screen->productsView()->searchField();
        QCOMPARE(field->placeholderText(), QStringLiteral("Search by product name or barcode"));
        QTest::keyClicks(field, QStringLiteral("insu"));
        QCOMPARE(grid()->model()->rowCount(), 1);
        field->clear();
        QTest::keyClicks(field, QStringLiteral("zzz"));
        QVERIFY(m_screen->productsView()->emptyLabel()->isVisible());
        QCOMPARE(m_screen->productsView()->emptyLabel()->text(), QStringLiteral("No products match your search"));
        // Enter on a code that names nothing: the text stays.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("zzz"));

        field->clear();
        QTest::keyClicks(field, QStringLiteral("abc123"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(cart().size(), std::size_t(1));
        QCOMPARE(field->text(), QString());
        QCOMPARE(grid()->model()->rowCount(), 5);
    }

    void unitAndBatchSheets()
    {
        open(1280);
        clickCard(0, true);
        BottomSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = openSheet(m_screen.get())) != nullptr);
        auto* units = qobject_cast<pemu::UnitChoiceSheet*>(sheet->content());
        QVERIFY(units);
        QCOMPARE(units->choiceRows().size(), 2);
        QCOMPARE(units->choiceRows()[0]->titleText(), QStringLiteral("Piece"));
        QCOMPARE(plain(units->choiceRows()[0]->subtitleText()), QStringLiteral("250 IQD"));
        QCOMPARE(units->choiceRows()[1]->titleText(), QStringLiteral("Box"));
        QCOMPARE(plain(units->choiceRows()[1]->subtitleText()), QStringLiteral("Contains ×10 • 2400 IQD"));
        // Escape closes it without a choice.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(openSheet(m_screen.get()) == nullptr);
        QVERIFY(cart().empty());

        clickCard(0, true);
        QTRY_VERIFY((sheet = openSheet(m_screen.get())) != nullptr);
        units = qobject_cast<pemu::UnitChoiceSheet*>(sheet->content());
        QTest::mouseClick(units->choiceRows()[1], Qt::LeftButton);
        QTRY_COMPARE(cart().size(), std::size_t(1));
        QCOMPARE(cart()[0]["product_unit_id"], Json(7));

        // Two sellable batches: the batch sheet.
        QTRY_VERIFY(openSheet(m_screen.get()) == nullptr);
        clickCard(1);
        QTRY_VERIFY((sheet = openSheet(m_screen.get())) != nullptr);
        auto* batches = qobject_cast<pemu::BatchChoiceSheet*>(sheet->content());
        QVERIFY(batches);
        QCOMPARE(batches->choiceRows().size(), 2);
        QCOMPARE(batches->choiceRows()[0]->titleText(), QStringLiteral("A-1"));
        QCOMPARE(plain(batches->choiceRows()[0]->subtitleText()), QStringLiteral("Available: 4 • 2999-01-01"));
        QCOMPARE(plain(batches->choiceRows()[0]->trailingText()), QStringLiteral("8000 IQD"));
        QCOMPARE(batches->choiceRows()[1]->titleText(), QStringLiteral("—"));
        QCOMPARE(plain(batches->choiceRows()[1]->trailingText()), QStringLiteral("9000 IQD"));
        QTest::mouseClick(batches->choiceRows()[1], Qt::LeftButton);
        QTRY_COMPARE(cart().size(), std::size_t(2));
        QCOMPARE(cart()[1]["stock_batch_id"], Json(32));
    }

    // A tap on a card adds it once; the scan that follows reaches the search field and adds its
    // own product, and its Enter does not add the tapped card again.
    void aScanAfterACardTapAddsTheScannedProduct()
    {
        open(1280);
        QWindow* window = activeWindow();
        QVERIFY(window);
        grid()->setFocus();  // where a tap used to leave it
        testinput::click(grid()->viewport(), cardPoint(0, false));
        QCOMPARE(cart().size(), std::size_t(1));
        QTRY_VERIFY(searchField()->hasFocus());

        testinput::scan(window, QStringLiteral("6001234500013"));
        QTRY_COMPARE(cart().size(), std::size_t(2));
        QCOMPARE(quantityOf(1), 1.0);
        QCOMPARE(quantityOf(5), 1.0);
        QCOMPARE(searchField()->text(), QString());

        // Typed text that lands on the grid or a cart button goes on to the search field too.
        for (QWidget* elsewhere : {static_cast<QWidget*>(grid()),
                                   static_cast<QWidget*>(m_screen->cartView()->rows()[0]->plusButton())}) {
            elsewhere->setFocus();
            QTRY_VERIFY(elsewhere->hasFocus());
            testinput::scan(window, QStringLiteral("6001234500013"));
            QTRY_VERIFY(searchField()->hasFocus());
            QTRY_COMPARE(searchField()->text(), QString());
        }
        QTRY_COMPARE(quantityOf(5), 3.0);
        QCOMPARE(quantityOf(1), 1.0);
    }

    // A sale made with the mouse: from "Complete sale" until its dialog is closed the Checkout
    // button turns a ring and takes no second checkout.
    void aMouseSaleIsBusyUntilItsDialogCloses()
    {
        open(1280, PemuLanguage::english, true);
        QWindow* window = activeWindow();
        QVERIFY(window);
        clickCard(4);
        SalesCartView* panel = m_screen->cartView();
        testinput::clickCentre(panel->checkoutButton());
        BottomSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = openSheet(m_screen.get())) != nullptr);
        auto* checkout = qobject_cast<pemu::CheckoutSheet*>(sheet->content());
        QVERIFY(checkout);
        QTRY_VERIFY(checkout->completeButton()->isEnabled());
        QTRY_VERIFY(checkout->completeButton()->isVisible());
        QTest::qWait(600);  // the sheet has slid into place
        testinput::clickCentre(checkout->completeButton());

        pemu::SaleCompleteDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = saleCompleteDialog()) != nullptr, 20000);
        QVERIFY(cart().empty());
        QCOMPARE(m_screen->controller()->state().queue.size(), std::size_t(1));
        // A product added meanwhile does not open a second checkout.
        awaitTask(m_screen->cart()->_add(kProducts[0]));
        QCOMPARE(cart().size(), std::size_t(1));
        QVERIFY(m_screen->controller()->state().checkingOut);
        QVERIFY(!panel->checkoutButton()->isEnabled());
        QVERIFY(panel->checkoutBusy()->isVisible());
        m_screen->requestCheckout();
        QVERIFY(openSheet(m_screen.get()) == nullptr);

        testinput::clickCentre(dialog->cancelButton());
        QTRY_VERIFY(saleCompleteDialog() == nullptr);
        QTRY_VERIFY(!m_screen->controller()->state().checkingOut);
        QVERIFY(!panel->checkoutBusy()->isVisible());
        QVERIFY(panel->checkoutButton()->isEnabled());
    }

    // An amount beyond what any till takes (a barcode's digits typed into the field) is refused
    // beside the field and never reaches the server; the largest amount the server takes is sent.
    void anAmountBeyondAnyTillIsRefusedInTheSheet()
    {
        QWindow* window = nullptr;
        pemu::CheckoutSheet* checkout = checkoutOfOneLineOnline(window);
        QVERIFY(checkout);
        BottomSheet* sheet = BottomSheet::of(checkout);
        QVERIFY(checkout->amountField()->hasFocus());

        // The field opens with the total selected: the typed digits replace it.
        testinput::type(window, QStringLiteral("1000000000001"));
        QCOMPARE(checkout->amountField()->text(), QStringLiteral("1000000000001"));
        QVERIFY(checkout->amountRefusalLabel()->isVisible());
        QCOMPARE(checkout->amountRefusalLabel()->text(),
                 QStringLiteral("This amount is too large for a payment. Check the amount received."));
        QVERIFY(!checkout->changeLabel()->isVisible());
        QVERIFY(!checkout->completeButton()->isEnabled());
        testinput::clickCentre(checkout->completeButton());
        QCOMPARE(openSheet(m_screen.get()), sheet);
        QCOMPARE(cart().size(), std::size_t(1));
        QVERIFY(m_screen->controller()->state().queue.empty());

        // Back in the field, the last digit corrected.
        testinput::clickCentre(checkout->amountField());
        testinput::key(window, Qt::Key_End);
        testinput::key(window, Qt::Key_Backspace);
        testinput::type(window, QStringLiteral("0"));
        QCOMPARE(checkout->amountField()->text(), QStringLiteral("1000000000000"));
        QVERIFY(!checkout->amountRefusalLabel()->isVisible());
        QVERIFY(checkout->completeButton()->isEnabled());
        testinput::clickCentre(checkout->completeButton());
        QTRY_VERIFY_WITH_TIMEOUT(saleCompleteDialog() != nullptr, 20000);
        const auto sent = m_scene->server->requests("POST", "/sales");
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(Json::parse(sent.front().body)["paid_amount"].dump(), std::string("1000000000000.0"));
        QVERIFY(m_screen->controller()->state().queue.empty());  // the server took it
    }

    // After a sale made with the mouse, however its dialog is closed, the next customer's scan
    // lands in the search field: a sale against the stand-in server, then a barcode and Enter
    // typed to the window as a scanner types them.
    void aScanAfterAMouseSaleReachesTheSearchField_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::newRow("cancel") << QStringLiteral("cancel");
        QTest::newRow("print") << QStringLiteral("print");
        QTest::newRow("escape") << QStringLiteral("escape");
        QTest::newRow("print in the system's dialog") << QStringLiteral("print dialog");
    }

    void aScanAfterAMouseSaleReachesTheSearchField()
    {
        QFETCH(QString, closing);
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        open(1280, PemuLanguage::english, false, true);
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->controller()->_sessionId() == 41, 20000);
        QWindow* window = activeWindow();
        QVERIFY(window);

        const int tapped = sellableRow(0, 1);
        QVERIFY(tapped >= 0);
        testinput::click(grid()->viewport(), cardPoint(tapped, false));
        QTRY_COMPARE(cart().size(), std::size_t(1));

        QTRY_VERIFY_WITH_TIMEOUT(pemu::test::settled(*m_screen->controller())
                                     && m_screen->cartView()->checkoutButton()->isEnabled(),
                                 20000);
        testinput::clickCentre(m_screen->cartView()->checkoutButton());
        BottomSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = openSheet(m_screen.get())) != nullptr);
        auto* checkout = qobject_cast<pemu::CheckoutSheet*>(sheet->content());
        QVERIFY(checkout);
        QTRY_VERIFY(checkout->completeButton()->isEnabled());
        QTest::qWait(600);  // the sheet has slid into place
        testinput::clickCentre(checkout->completeButton());
        pemu::SaleCompleteDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = saleCompleteDialog()) != nullptr, 20000);
        QCOMPARE(m_scene->count("POST", "/sales"), std::size_t(1));
        QVERIFY(cart().empty());

        // The system's print dialog is a modal window of its own, opened as the print begins.
        QPointer<QDialog> system;
        if (closing == QLatin1String("print dialog")) {
            connect(dialog, &QDialog::accepted, this, [&system] {
                system = new QDialog;
                system->setAttribute(Qt::WA_DeleteOnClose);
                system->setWindowModality(Qt::ApplicationModal);
                system->open();
            });
        }
        if (closing == QLatin1String("cancel"))
            testinput::clickCentre(dialog->cancelButton());
        else if (closing.startsWith(QLatin1String("print")))
            testinput::clickCentre(dialog->printButton());
        else
            testinput::key(window, Qt::Key_Escape);
        QTRY_VERIFY(saleCompleteDialog() == nullptr);
        if (system) {
            QVERIFY(QTest::qWaitForWindowActive(system));
            testinput::key(system->windowHandle(), Qt::Key_Escape);
            QTRY_VERIFY(!system);
            QVERIFY(activeWindow());  // as the window manager gives the activation back
        }
        QTRY_VERIFY(!m_screen->controller()->state().checkingOut);
        QTRY_VERIFY(searchField()->hasFocus());

        // The next customer's product, from the catalog as the sale left it.
        QTRY_VERIFY_WITH_TIMEOUT(pemu::test::settled(*m_screen->controller()), 20000);
        const int next = sellableRow(grid()->model()->rowCount() - 1, -1);
        QVERIFY(next >= 0);
        const Json scanned = *grid()->cards()->cardAt(next).product;
        testinput::scan(window, QString::fromStdString(scanned["barcode"].get<std::string>()));
        QTRY_COMPARE(cart().size(), std::size_t(1));
        QCOMPARE(cart()[0]["product_id"], scanned["id"]);
        QCOMPARE(cart()[0]["quantity"], Json(1));
        QCOMPARE(searchField()->text(), QString());
        if (closing.startsWith(QLatin1String("print")))
            QTRY_COMPARE(m_scene->platform.printing->jobs().size(), 1);
    }

    // Whatever the search field held and wherever the focus went, a scan adds its own product
    // once and leaves the field empty: the keys come through the window as a scanner types them
    // (13 digits and Enter, 2 ms apart), the typed ones as a person does (180 ms apart).
    void aScanNeverJoinsWhatTheFieldHeld_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("typed text") << QStringLiteral("typed");
        QTest::newRow("typed text, then a card tap") << QStringLiteral("typed and tapped");
        QTest::newRow("an unknown barcode") << QStringLiteral("unknown");
        QTest::newRow("Clear cart") << QStringLiteral("cleared");
        QTest::newRow("typed text, a card tap, then a slow sale") << QStringLiteral("slow sale");
    }

    void aScanNeverJoinsWhatTheFieldHeld()
    {
        QFETCH(QString, before);
        QWindow* window = openOnlineWithARegister();
        QVERIFY(window);
        const int tappedRow = sellableRow(0, 1);
        const int scannedRow = sellableRow(grid()->model()->rowCount() - 1, -1);
        QVERIFY(tappedRow >= 0 && scannedRow > tappedRow);
        const Json tapped = *grid()->cards()->cardAt(tappedRow).product;
        const Json scanned = *grid()->cards()->cardAt(scannedRow).product;
        const QString tappedCode = QString::fromStdString(tapped["barcode"].get<std::string>());
        const QString code = QString::fromStdString(scanned["barcode"].get<std::string>());
        const QString typed = tappedCode.left(tappedCode.size() - 1);
        searchField()->setFocus();
        QTRY_VERIFY(searchField()->hasFocus());

        if (before.startsWith(QLatin1String("typed")) || before == QLatin1String("slow sale")) {
            testinput::type(window, typed);
            QCOMPARE(searchField()->text(), typed);
        }
        if (before == QLatin1String("unknown")) {
            testinput::scan(window, QStringLiteral("9990000000017"));
            QTRY_COMPARE(searchField()->text(), QStringLiteral("9990000000017"));
            QVERIFY(pemu::SnackBar::current());
            QCOMPARE(plain(pemu::SnackBar::current()->text()), QStringLiteral("No product has this barcode: 9990000000017"));
            QVERIFY(searchField()->hasFocus());
            QCOMPARE(searchField()->selectedText(), QStringLiteral("9990000000017"));
            QVERIFY(cart().empty());
        }
        if (before != QLatin1String("typed") && before != QLatin1String("unknown")) {
            int row = 0;
            while (*grid()->cards()->cardAt(row).product != tapped)
                ++row;
            testinput::click(grid()->viewport(), cardPoint(row, false));
            QTRY_COMPARE(quantityOf(tapped["id"]), 1.0);
            QTRY_VERIFY(searchField()->hasFocus());
            QCOMPARE(searchField()->selectedText(), searchField()->text());
        }
        if (before == QLatin1String("cleared")) {
            testinput::clickCentre(m_screen->cartView()->clearButton());
            QVERIFY(cart().empty());
            QTRY_VERIFY(searchField()->hasFocus());
        }
        if (before == QLatin1String("slow sale")) {
            m_scene->server->faults().addNext("POST", "/sales", {Fault::delayed(std::chrono::milliseconds(2000))});
            QVERIFY(completeASaleWithTheMouse());
            // While the sale waits on the server the focus is back at the search field, and a scan
            // made then is kept, not added to the sale being sent.
            QTRY_VERIFY(openSheet(m_screen.get()) == nullptr);
            QVERIFY(searchField()->hasFocus());
            QVERIFY(saleCompleteDialog() == nullptr);
            testinput::scan(window, code);
            QCOMPARE(searchField()->text(), QString());
            QVERIFY(cart().empty());
            pemu::SaleCompleteDialog* dialog = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((dialog = saleCompleteDialog()) != nullptr, 20000);
            // A scan while the sale's dialog is shown is kept too; its Enter presses no button.
            testinput::scan(window, code);
            QVERIFY(saleCompleteDialog() == dialog);
            QVERIFY(cart().empty());
            QCOMPARE(m_scene->count("POST", "/sales"), std::size_t(1));
            const Json sent = Json::parse(m_scene->server->requests("POST", "/sales")[0].body);
            QCOMPARE(sent["items"].size(), std::size_t(1));
            QCOMPARE(sent["items"][0]["product_id"], tapped["id"]);
            testinput::clickCentre(dialog->cancelButton());
            QTRY_VERIFY(saleCompleteDialog() == nullptr);
            QTRY_COMPARE(quantityOf(scanned["id"]), 2.0);
            QCOMPARE(cart().size(), std::size_t(1));
            QTRY_VERIFY(searchField()->hasFocus());
            QCOMPARE(searchField()->text(), QString());
            return;
        }

        const std::size_t lines = cart().size();
        testinput::scan(window, code);
        QTRY_COMPARE(quantityOf(scanned["id"]), 1.0);
        QCOMPARE(cart().size(), lines + 1);
        QCOMPARE(searchField()->text(), QString());
        QVERIFY(searchField()->hasFocus());
        // And the next one, straight after.
        testinput::scan(window, code);
        QTRY_COMPARE(quantityOf(scanned["id"]), 2.0);
        QCOMPARE(searchField()->text(), QString());
    }

    // A real scanner is not even: its keys may come up to 50 ms apart, with one pause of up to
    // 200 ms anywhere in the code, and text typed just before it is no part of its code. A name
    // typed at a person's pace and Enter is still a search.
    void aRealScannerIsRecognisedWhateverItsPace_data()
    {
        QTest::addColumn<int>("listening");
        QTest::addColumn<QString>("typedBefore");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("pauseAfter");
        QTest::addColumn<int>("pause");
        QTest::addColumn<bool>("scanned");
        rowBothWays(QStringLiteral("2 ms a key"), QString(), 2, -1, 0, true);
        rowBothWays(QStringLiteral("a pause of 60 ms after the sixth digit"), QString(), 2, 6, 60, true);
        rowBothWays(QStringLiteral("a pause of 150 ms after the sixth digit"), QString(), 2, 6, 150, true);
        rowBothWays(QStringLiteral("a pause of 190 ms after the first digit"), QString(), 2, 1, 190, true);
        rowBothWays(QStringLiteral("a pause of 150 ms before Enter"), QString(), 2, 13, 150, true);
        rowBothWays(QStringLiteral("40 ms a key after typed Para"), QStringLiteral("Para"), 40, -1, 0, true);
        rowWithALaggingBus(QStringLiteral("40 ms a key after typed Para"), QStringLiteral("Para"), 40, -1, 0, true);
        rowBothWays(QStringLiteral("40 ms a key, a pause of 150 ms, after typed Para"), QStringLiteral("Para"), 40, 4, 150, true);
        rowBothWays(QStringLiteral("a pause of 250 ms after the sixth digit"), QString(), 2, 6, 250, true);
        rowBothWays(QStringLiteral("a pause of 1 s after the sixth digit"), QString(), 2, 6, 1000, true);
        rowBothWays(QStringLiteral("a pause of 400 ms after the first digit, after typed Para"), QStringLiteral("Para"), 2,
                    1, 400, true);
        rowBothWays(QStringLiteral("a pause of 1 s after the first digit, after typed Para"), QStringLiteral("Para"), 2, 1,
                    1000, true);
        rowBothWays(QStringLiteral("keys of one stamp after typed Para"), QStringLiteral("Para"), 0, -1, 0, true);
        rowBothWays(QStringLiteral("a name typed at 60 ms a key, then Enter"), QString(), 60, -1, 0, false);
    }

    void aRealScannerIsRecognisedWhateverItsPace()
    {
        QFETCH(int, listening);
        QFETCH(QString, typedBefore);
        QFETCH(int, gap);
        QFETCH(int, pauseAfter);
        QFETCH(int, pause);
        QFETCH(bool, scanned);
        open(1280);
        QWindow* window = activeWindow();
        QVERIFY(window);
        const auto bridge = bridgeIf(listening);
        QTRY_VERIFY(searchField()->hasFocus());
        if (!typedBefore.isEmpty())
            testinput::type(window, typedBefore);
        const QString gauze = QStringLiteral("6001234500013");
        if (!scanned) {
            testinput::scanPaced(window, QStringLiteral("gauze"), ulong(gap));
            QTest::qWait(50);
            QCOMPARE(searchField()->text(), QStringLiteral("gauze"));
            QVERIFY(cart().empty());
            QVERIFY(pemu::SnackBar::current() == nullptr);
            QCOMPARE(grid()->model()->rowCount(), 1);
            return;
        }
        testinput::scanPaced(window, gauze, ulong(gap), pauseAfter, ulong(pause));
        QTRY_COMPARE(quantityOf(5), 1.0);
        QCOMPARE(cart().size(), std::size_t(1));
        QCOMPARE(searchField()->text(), QString());
        // And the next scan, straight after.
        testinput::scanPaced(window, gauze, ulong(gap), pauseAfter, ulong(pause));
        QTRY_COMPARE(quantityOf(5), 2.0);
        QCOMPARE(searchField()->text(), QString());
    }

    // A scanner's capitals come each after a Shift press: the Shift is no key of the code, and
    // text typed before it is no part of it.
    void aScanWithCapitalsAfterTypedText()
    {
        open(1280);
        QWindow* window = activeWindow();
        QVERIFY(window);
        QTRY_VERIFY(searchField()->hasFocus());
        testinput::type(window, QStringLiteral("ga"));
        scanCapitals(window, QStringLiteral("ABC123"));
        QTRY_COMPARE(quantityOf(1), 1.0);
        QCOMPARE(cart().size(), std::size_t(1));
        QCOMPARE(searchField()->text(), QString());
    }

    // A code that names nothing is named whole, never by a fragment: by the scanner's code when
    // its keys tell where it began, else by the field's whole text, selected so that the next
    // scan replaces it. Keys too slow for a scanner after typed text are said the same way.
    void anUnknownCodeIsNamedWhole_data()
    {
        QTest::addColumn<int>("listening");
        QTest::addColumn<QString>("typedBefore");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<QString>("named");
        QList<int> uneven{400, 49, 52, 48, 51, 50, 53, 47, 52, 49, 51, 50, 48};
        rowBothWays(QStringLiteral("50 ms a key, uneven, after typed Para"), QStringLiteral("Para"), QStringLiteral("6260000003997"), uneven, QStringLiteral("Para6260000003997"));
        QList<int> paused(13, 2);
        paused[0] = 500;
        paused[6] = 250;
        rowBothWays(QStringLiteral("a pause of 250 ms after the sixth digit"), QString(), QStringLiteral("6260000010858"), paused, QStringLiteral("6260000010858"));
        QList<int> at52(13, 52);
        at52[0] = 400;
        rowBothWays(QStringLiteral("52 ms a key after typed Para"), QStringLiteral("Para"), QStringLiteral("6260000005465"), at52, QStringLiteral("Para6260000005465"));
        QList<int> at60(13, 60);
        at60[0] = 400;
        rowBothWays(QStringLiteral("60 ms a key after typed Para"), QStringLiteral("Para"), QStringLiteral("6260000005465"), at60, QStringLiteral("Para6260000005465"));
        QList<int> clean(13, 2);
        clean[0] = 900;
        rowBothWays(QStringLiteral("2 ms a key after typed Para"), QStringLiteral("Para"), QStringLiteral("6260000005465"), clean, QStringLiteral("6260000005465"));
    }

    void anUnknownCodeIsNamedWhole()
    {
        QFETCH(int, listening);
        QFETCH(QString, typedBefore);
        QFETCH(QString, code);
        QFETCH(QList<int>, gaps);
        QFETCH(QString, named);
        open(1280);
        QWindow* window = activeWindow();
        QVERIFY(window);
        const auto bridge = bridgeIf(listening);
        QTRY_VERIFY(searchField()->hasFocus());
        testinput::type(window, typedBefore);
        scanKeys(window, code, gaps, gaps.last());
        QTRY_VERIFY(pemu::SnackBar::current() != nullptr);
        QCOMPARE(plain(pemu::SnackBar::current()->text()), QStringLiteral("No product has this barcode: ") + named);
        QCOMPARE(searchField()->text(), named);
        QVERIFY(searchField()->hasFocus());
        QCOMPARE(searchField()->selectedText(), named);
        QVERIFY(cart().empty());
    }

    // A scan made while a sheet of the till is open types nothing into it and presses none of its
    // buttons: what the cashier entered stays, and the scanned product reaches the cart once the
    // sheet has closed.
    void aScanOverASheetWaitsForTheSheet_data()
    {
        QTest::addColumn<int>("listening");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("pauseAfter");  // the keys of the scan before its pause
        QTest::addColumn<int>("pause");       // ms; 0 for none
        QTest::addColumn<QString>("code");    // the scanned code; a whole scan by default
        const QString checkout = QStringLiteral("checkout");
        const QString currency = QStringLiteral("checkout currency");
        rowBothWays(QStringLiteral("the checkout sheet, amount typed"), checkout, 0, 0, QString());
        rowWithALaggingBus(QStringLiteral("the checkout sheet, amount typed"), checkout, 0, 0, QString());
        rowWithALaggingBus(QStringLiteral("the checkout sheet, a pause of 400 ms after the first key"), checkout, 1, 400,
                           QString());
        rowBothWays(QStringLiteral("the checkout sheet, a pause of 150 ms"), checkout, 6, 150, QString());
        rowBothWays(QStringLiteral("the checkout sheet, a pause of 250 ms"), checkout, 6, 250, QString());
        rowBothWays(QStringLiteral("the checkout sheet, a pause of 1 s"), checkout, 6, 1000, QString());
        rowBothWays(QStringLiteral("the checkout sheet, a pause of 1 s before Enter"), checkout, 13, 1000, QString());
        for (const int pause : {250, 400, 1000}) {
            rowBothWays(QStringLiteral("the checkout sheet, a pause of %1 ms after the first key").arg(pause), checkout, 1,
                        pause, QString());
        }
        rowBothWays(QStringLiteral("the checkout sheet, a pause of 400 ms after the twelfth key"), checkout, 12, 400,
                    QString());
        rowBothWays(QStringLiteral("the checkout sheet, keys of one stamp"), checkout, -1, 0, QStringLiteral("one stamp"));
        rowBothWays(QStringLiteral("the checkout sheet, a four-character code"), checkout, 0, 0, QStringLiteral("1001"));
        rowBothWays(QStringLiteral("the checkout sheet, its currency list open"), currency, 0, 0, QString());
        rowWithALaggingBus(QStringLiteral("the checkout sheet, its currency list open"), currency, 0, 0, QString());
        rowBothWays(QStringLiteral("the checkout sheet, its currency list open, a pause of 1 s"), currency, 6, 1000,
                    QString());
        for (const int pause : {250, 400, 1000}) {
            rowBothWays(QStringLiteral("the checkout sheet, its currency list open, a pause of %1 ms after the first key")
                            .arg(pause),
                        currency, 1, pause, QString());
        }
        rowBothWays(QStringLiteral("the batch chooser"), QStringLiteral("batches"), 0, 0, QString());
        rowBothWays(QStringLiteral("the batch chooser, capitals after Shift"), QStringLiteral("batches capitals"), 0, 0,
                    QString());
    }

    void aScanOverASheetWaitsForTheSheet()
    {
        QFETCH(int, listening);
        QFETCH(QString, sheet);
        QFETCH(int, pauseAfter);
        QFETCH(int, pause);
        QFETCH(QString, code);
        const QString gauze = QStringLiteral("6001234500013");
        const bool checkout = sheet.startsWith(QLatin1String("checkout"));
        const bool currencyList = sheet.endsWith(QLatin1String("currency"));
        if (currencyList) {
            // The base currency to tender in, so that the list has a row to open on.
            Json document = SalesScene::document(kOpenRegister);
            document["options"] = Json::parse(R"({"base_currency":"IQD",
                "tender_currencies":[{"code":"IQD","name":"Iraqi dinar","rate_to_base":1}]})");
            m_scene->putSalesFile(document);
        }
        open(1280, PemuLanguage::english, checkout && !currencyList);
        QWindow* window = activeWindow();
        QVERIFY(window);
        const auto bridge = bridgeIf(listening);
        BottomSheet* open = nullptr;
        if (!checkout) {
            testinput::click(grid()->viewport(), cardPoint(1, false));  // Insulin: two batches
            QTRY_VERIFY((open = openSheet(m_screen.get())) != nullptr);
            auto* batches = qobject_cast<pemu::BatchChoiceSheet*>(open->content());
            QVERIFY(batches);
            QTRY_VERIFY(batches->isAncestorOf(QApplication::focusWidget()));
            const bool capitals = sheet.endsWith(QLatin1String("capitals"));
            if (capitals)
                scanCapitals(window, QStringLiteral("ABC123"));
            else
                testinput::scan(window, gauze);
            QTest::qWait(100);
            // No batch was chosen by the scan's Enter, and nothing was added yet.
            QVERIFY(openSheet(m_screen.get()) == open);
            QVERIFY(cart().empty());
            testinput::clickCentre(batches->choiceRows()[0]);
            QTRY_COMPARE(cart().size(), std::size_t(2));
            QCOMPARE(quantityOf(2), 1.0);
            QCOMPARE(quantityOf(capitals ? 1 : 5), 1.0);
            for (const Json& line : cart()) {
                if (line["product_id"] == Json(2))
                    QCOMPARE(line["stock_batch_id"], Json(31));
            }
            QTRY_VERIFY(searchField()->hasFocus());
            return;
        }

        testinput::click(grid()->viewport(), cardPoint(0, false));  // Panadol Extra, 250
        QTRY_COMPARE(cart().size(), std::size_t(1));
        QTRY_VERIFY(m_screen->cartView()->checkoutButton()->isEnabled());
        testinput::clickCentre(m_screen->cartView()->checkoutButton());
        pemu::CheckoutSheet* form = nullptr;
        QTRY_VERIFY((open = openSheet(m_screen.get())) != nullptr
                    && (form = qobject_cast<pemu::CheckoutSheet*>(open->content())) != nullptr);
        QTRY_VERIFY(open->panel()->geometry().bottom() == open->height() - 1);
        testinput::clickCentre(form->amountField());
        QTRY_VERIFY(form->amountField()->hasFocus());
        form->amountField()->selectAll();
        testinput::type(window, QStringLiteral("300"));
        QTRY_COMPARE(form->amountField()->text(), QStringLiteral("300"));
        const QString change = form->changeLabel()->text();
        QComboBox* currency = form->currencyBox();
        const int currencyShown = currency->currentIndex();
        if (currencyList) {
            testinput::clickCentre(currency);
            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        }

        const bool panadol = code == QLatin1String("1001");
        if (code == QLatin1String("one stamp"))
            testinput::scanPaced(window, gauze, 0);
        else if (panadol)
            testinput::scan(window, code);
        else if (pause > 0)
            testinput::scanPaced(window, gauze, 2, pauseAfter, ulong(pause));
        else
            testinput::scan(window, gauze);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QTest::qWait(int(pemu::ScanWatch::kShortQuiet.count()) + 100);  // nothing handed on late
        QCOMPARE(form->amountField()->text(), QStringLiteral("300"));
        QCOMPARE(form->changeLabel()->text(), change);
        QCOMPARE(currency->currentIndex(), currencyShown);
        QVERIFY(openSheet(m_screen.get()) == open);
        QCOMPARE(cart().size(), std::size_t(1));

        testinput::clickCentre(form->completeButton());
        pemu::SaleCompleteDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = saleCompleteDialog()) != nullptr, 20000);
        const Json& queue = m_screen->controller()->state().queue;
        QCOMPARE(queue.size(), std::size_t(1));
        QCOMPARE(queue[0]["payload"]["paid_amount"], Json(300.0));
        QCOMPARE(queue[0]["payload"]["items"].size(), std::size_t(1));
        testinput::clickCentre(dialog->cancelButton());
        QTRY_VERIFY(saleCompleteDialog() == nullptr);
        // The next customer's cart starts with what was scanned over the sheet.
        QTRY_COMPARE(cart().size(), std::size_t(1));
        QCOMPARE(cart()[0]["product_id"], Json(panadol ? 1 : 5));
        QVERIFY(pemu::SnackBar::current() == nullptr || !plain(pemu::SnackBar::current()->text()).contains(QStringLiteral("barcode")));
    }

    // A scan whose Enter never comes is not typed into the sheet either: once the scanner has
    // been quiet for long (read from the next key's stamp), it goes to the till as it is.
    void aScanWithoutItsEnterOverASheetReachesTheTill()
    {
        open(1280, PemuLanguage::english, true);
        QWindow* window = activeWindow();
        QVERIFY(window);
        pemu::CheckoutSheet* form = checkoutWithAnAmount(window, QStringLiteral("300"));
        QVERIFY(form);
        testinput::scan(window, QStringLiteral("6001234500013"), false);
        QCOMPARE(form->amountField()->text(), QStringLiteral("300"));
        // The cashier types on, long after.
        testinput::key(window, Qt::Key_5, QStringLiteral("5"), ulong(pemu::ScanWatch::kLongQuiet.count()) + 500);
        QTRY_COMPARE(form->amountField()->text(), QStringLiteral("3005"));
        QCOMPARE(cart().size(), std::size_t(1));
        testinput::key(window, Qt::Key_Escape);
        QTRY_COMPARE(quantityOf(5), 1.0);
        QCOMPARE(quantityOf(1), 1.0);
    }

    // A scan whose Enter never comes and nothing after it: the quiet alone (by the wall clock)
    // hands it to the till, which adds it once the sheet is closed by mouse.
    void aScanWithoutItsEnterReachesTheTillAfterQuiet()
    {
        open(1280, PemuLanguage::english, true);
        QWindow* window = activeWindow();
        QVERIFY(window);
        pemu::CheckoutSheet* form = checkoutWithAnAmount(window, QStringLiteral("300"));
        QVERIFY(form);
        pemu::ScanWatch::setLongQuietForTests(std::chrono::milliseconds(300));
        testinput::scan(window, QStringLiteral("6001234500013"), false);
        QTest::qWait(900);
        pemu::ScanWatch::setLongQuietForTests(pemu::ScanWatch::kLongQuiet);
        QCOMPARE(form->amountField()->text(), QStringLiteral("300"));
        testinput::click(m_screen.get(), QPointF(20, 20));  // the scrim above the sheet
        QTRY_VERIFY(openSheet(m_screen.get()) == nullptr);
        QTRY_COMPARE(quantityOf(5), 1.0);
        QCOMPARE(quantityOf(1), 1.0);
    }

    // One letter typed over an open drop-down list moves it to its item without a second key,
    // and Enter a moment later picks it.
    void oneLetterOverAnOpenListMovesItToItsItem()
    {
        QWindow* window = nullptr;
        pemu::CheckoutSheet* form = checkoutOfOneLineOnline(window);
        QVERIFY(form);
        // The payment types: an item other than the one shown whose first letter no other has.
        QComboBox* payment = form->paymentBox();
        int item = -1;
        QChar letter;
        for (int i = 0; i < payment->count() && item < 0; ++i) {
            const QChar first = payment->itemText(i).at(0).toLower();
            int sharing = 0;
            for (int j = 0; j < payment->count(); ++j)
                sharing += payment->itemText(j).at(0).toLower() == first ? 1 : 0;
            if (i != payment->currentIndex() && sharing == 1 && first >= QLatin1Char('a') && first <= QLatin1Char('z')) {
                item = i;
                letter = first;
            }
        }
        QVERIFY(item >= 0);
        testinput::clickCentre(payment);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        testinput::key(window, Qt::Key_A + (letter.unicode() - 'a'), QString(letter), 600);
        QTRY_COMPARE(payment->view()->currentIndex().row(), item);
        testinput::key(window, Qt::Key_Return, QStringLiteral("\r"), 600);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QCOMPARE(payment->currentIndex(), item);
    }

    // Keys slower than a scanner's reach the sheet's field as typed, in order, even with a
    // quick pair among them; a quick pair at the end too, once the keys have paused.
    void aFastTypistOverASheetLosesNothing_data()
    {
        QTest::addColumn<QList<int>>("gaps");
        QTest::newRow("70 ms a key") << QList<int>{200, 70, 70, 70, 70};
        QTest::newRow("a quick pair inside") << QList<int>{200, 70, 30, 70, 70};
        QTest::newRow("a quick pair at the end") << QList<int>{200, 70, 70, 70, 30};
        QTest::newRow("two quick keys at the start") << QList<int>{200, 30, 70, 70, 70};
    }

    void aFastTypistOverASheetLosesNothing()
    {
        QFETCH(QList<int>, gaps);
        open(1280, PemuLanguage::english, true);
        QWindow* window = activeWindow();
        QVERIFY(window);
        pemu::CheckoutSheet* form = checkoutWithAnAmount(window, QString());
        QVERIFY(form);
        const QString typed = QStringLiteral("50000");
        for (qsizetype i = 0; i < typed.size(); ++i)
            testinput::key(window, Qt::Key_0 + typed.at(i).digitValue(), typed.mid(i, 1), ulong(gaps[i]));
        QTRY_COMPARE(form->amountField()->text(), typed);
        QTest::qWait(int(pemu::ScanWatch::kShortQuiet.count()) + 100);
        QCOMPARE(form->amountField()->text(), typed);
        QCOMPARE(cart().size(), std::size_t(1));
    }

    // A double click on Checkout opens the sheet, and the second press does not close it.
    void aDoubleClickOnCheckoutOpensOneSheet()
    {
        open(1280, PemuLanguage::english, true);
        QVERIFY(activeWindow());
        clickCard(0);
        QSignalSpy checkout(m_screen.get(), &RetailSalesScreen::checkoutRequested);
        testinput::doubleClickCentre(m_screen->cartView()->checkoutButton());
        QCOMPARE(checkout.size(), 1);
        BottomSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = openSheet(m_screen.get())) != nullptr);
        QTest::qWait(300);  // a dismissed sheet would be sliding away by now
        QVERIFY(!sheet->isClosing());
        QCOMPARE(m_screen->window()->findChildren<pemu::CheckoutSheet*>().size(), qsizetype(1));

        // The wheel over the payment method, which the cashier has not clicked into, changes it not.
        auto* checkoutSheet = qobject_cast<pemu::CheckoutSheet*>(sheet->content());
        QVERIFY(checkoutSheet);
        QComboBox* payment = checkoutSheet->paymentBox();
        QVERIFY(!payment->hasFocus());
        const int shown = payment->currentIndex();
        testinput::wheelOver(payment);
        QCOMPARE(payment->currentIndex(), shown);
        QVERIFY(!payment->hasFocus());
    }

    // A scanner's 13 digits arrive faster than anyone types: the grid is searched once for the
    // first key and once when the burst has passed, not once per digit. Typed keys search at once.
    void aScannerBurstSearchesOnce()
    {
        open(1280);
        QWindow* window = activeWindow();
        QVERIFY(window);
        searchField()->setFocus();
        QTRY_VERIFY(searchField()->hasFocus());
        QSignalSpy searches(m_screen->cart(), &pemu::RetailSalesCart::productsChanged);
        testinput::scan(window, QStringLiteral("6001234500099"), false);
        QVERIFY2(searches.size() <= 1, qPrintable(QString::number(searches.size())));
        // Once the keys pause the grid follows the text.
        QTRY_VERIFY(m_screen->productsView()->emptyLabel()->isVisible());

        searchField()->clear();
        m_screen->cart()->setSearchText(QString());
        searches.clear();
        testinput::type(window, QStringLiteral("gau"));
        QCOMPARE(searches.size(), 3);
        QCOMPARE(grid()->model()->rowCount(), 1);
    }

    void narrowBarOpensTheCartSheet()
    {
        open(800, PemuLanguage::english, true);
        QVERIFY(!m_screen->cartView()->isVisible());
        pemu::SalesCartBar* bar = m_screen->cartBarButton();
        QVERIFY(bar->isVisible());
        QVERIFY(!bar->isEnabled());
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("Current sale: 0"));
        QCOMPARE(plain(bar->totalLabel()->text()), QStringLiteral("0 IQD"));

        clickCard(0);
        clickCard(4);
        QVERIFY(bar->isEnabled());
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("Current sale: 2"));
        QCOMPARE(plain(bar->totalLabel()->text()), QStringLiteral("550 IQD"));

        QSignalSpy checkout(m_screen.get(), &RetailSalesScreen::checkoutRequested);
        QTest::mouseClick(bar, Qt::LeftButton);
        BottomSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = openSheet(m_screen.get())) != nullptr);
        auto* view = qobject_cast<SalesCartView*>(sheet->content());
        QVERIFY(view);
        QCOMPARE(view->titleLabel()->text(), QStringLiteral("Current sale (2)"));
        QVERIFY(!view->clearButton());
        // A step in the sheet redraws it.
        QTest::mouseClick(view->rows()[1]->plusButton(), Qt::LeftButton);
        QCOMPARE(view->rows()[1]->quantityText(), QStringLiteral("2"));
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("Current sale: 3"));
        QVERIFY(view->checkoutButton()->isEnabled());
        QTest::mouseClick(view->checkoutButton(), Qt::LeftButton);
        QTRY_COMPARE(checkout.size(), 1);
        // The cart sheet gives way to the checkout sheet; dismissing that keeps the cart.
        QTRY_VERIFY((sheet = openSheet(m_screen.get())) != nullptr
                    && qobject_cast<pemu::CheckoutSheet*>(sheet->content()) != nullptr);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(openSheet(m_screen.get()) == nullptr);
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("Current sale: 3"));

        // Closed any other way: no checkout.
        QTest::mouseClick(bar, Qt::LeftButton);
        QTRY_VERIFY((sheet = openSheet(m_screen.get())) != nullptr);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(openSheet(m_screen.get()) == nullptr);
        QCOMPARE(checkout.size(), 1);
    }

    void wideCheckoutNeedsARegister()
    {
        open(1280, PemuLanguage::english, true);
        QSignalSpy checkout(m_screen.get(), &RetailSalesScreen::checkoutRequested);
        clickCard(0);
        QVERIFY(m_screen->cartView()->checkoutButton()->isEnabled());
        QTest::mouseClick(m_screen->cartView()->checkoutButton(), Qt::LeftButton);
        QCOMPARE(checkout.size(), 1);
    }

    void arabicMirrors()
    {
        open(1280, PemuLanguage::arabic, true);
        clickCard(0);
        clickCard(3);
        QCOMPARE(grid()->layoutDirection(), Qt::RightToLeft);
        // The first card stands at the right edge.
        const QRect first = grid()->visualRect(grid()->model()->index(0, 0));
        QVERIFY2(first.left() > grid()->viewport()->width() / 3, qPrintable(QString::number(first.left())));
        SalesCartView* panel = m_screen->cartView();
        QCOMPARE(panel->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("سلة البيع (2)"));
        QCOMPARE(panel->checkoutButton()->text(), QStringLiteral("الدفع وإتمام البيع"));
        QCOMPARE(m_screen->productsView()->searchField()->placeholderText(), QStringLiteral("ابحث باسم المنتج أو الباركود"));
        m_screen->resize(800, 760);
        QTRY_VERIFY(m_screen->cartBarButton()->isVisible());
        QTest::mouseClick(m_screen->cartBarButton(), Qt::LeftButton);
        QTRY_VERIFY(openSheet(m_screen.get()) != nullptr);
        QCOMPARE(openSheet(m_screen.get())->layoutDirection(), Qt::RightToLeft);
    }

    // What a screen reader finds on the point of sale, wide and with the cart sheet of a narrow
    // window, in each interface language.
    void everyControlHasAName_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("arabic") << PemuLanguage::arabic;
        QTest::newRow("english") << PemuLanguage::english;
        QTest::newRow("kurdish") << PemuLanguage::kurdish;
    }
    void everyControlHasAName()
    {
        QFETCH(PemuLanguage, language);
        open(1280, language, true);
        clickCard(0);
        QStringList unnamed = pemu::test::unnamedControls(m_screen.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
        m_screen->resize(800, 760);
        QTRY_VERIFY(m_screen->cartBarButton()->isVisible());
        QTest::mouseClick(m_screen->cartBarButton(), Qt::LeftButton);
        QTRY_VERIFY(openSheet(m_screen.get()) != nullptr);
        unnamed = pemu::test::unnamedControls(m_screen->window());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    }

    // The product grid, reached with Tab from the search field, tells a screen reader its name
    // in the interface language, the one the Products screen's list has; the name follows a
    // change of language.
    void theProductGridIsNamedInTheInterfaceLanguage_data() { everyControlHasAName_data(); }
    void theProductGridIsNamedInTheInterfaceLanguage()
    {
        QFETCH(PemuLanguage, language);
        open(1280, language);
        QWindow* window = activeWindow();
        QVERIFY(window);
        testinput::clickCentre(searchField());
        QTRY_VERIFY(searchField()->hasFocus());
        testinput::key(window, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid()));
        const auto name = [this] { return QAccessible::queryAccessibleInterface(grid())->text(QAccessible::Name); };
        QCOMPARE(name(), PemuStrings(language).productsList());

        const PemuLanguage other = language == PemuLanguage::english ? PemuLanguage::kurdish : PemuLanguage::english;
        pemu::applyLanguageToTree(m_screen.get(), other);
        QCOMPARE(name(), PemuStrings(other).productsList());
    }

    // Not a check: PEMU_SALES_SHOTS=<folder> saves the products pane and the cart as PNGs, in
    // Arabic and English, wide and narrow, with the sheets open, to be looked at.
    void lookAtTheScreen()
    {
        const QString folder = qEnvironmentVariable("PEMU_SALES_SHOTS");
        if (folder.isEmpty())
            QSKIP("set PEMU_SALES_SHOTS to a folder to save the pictures");
        QDir().mkpath(folder);
        pemu::AppFonts::registerFrom(qEnvironmentVariable("PEMU_TEST_DATA"));
        for (PemuLanguage language : {PemuLanguage::arabic, PemuLanguage::english}) {
            (language == PemuLanguage::english ? PemuTheme::build() : PemuTheme::light()).applyToApplication();
            const QString code = pemu::localeCode(language);
            auto save = [&](const QString& name) {
                QTest::qWait(900);  // sheets slide in
                QVERIFY(m_screen->window()->grab().save(QDir(folder).filePath(code + QLatin1Char('_') + name + QStringLiteral(".png"))));
            };
            open(1280, language, true);
            m_screen->controller()->setCart(Json::array());
            clickCard(0);
            clickCard(0);
            clickCard(3);
            save(QStringLiteral("wide"));
            clickCard(0, true);
            save(QStringLiteral("unit_sheet"));
            QTest::keyClick(openSheet(m_screen.get()), Qt::Key_Escape);
            QTRY_VERIFY(openSheet(m_screen.get()) == nullptr);
            clickCard(1);
            save(QStringLiteral("batch_sheet"));
            QTest::keyClick(openSheet(m_screen.get()), Qt::Key_Escape);
            QTRY_VERIFY(openSheet(m_screen.get()) == nullptr);
            m_screen->resize(560, 760);
            save(QStringLiteral("narrow"));
            QTest::mouseClick(m_screen->cartBarButton(), Qt::LeftButton);
            save(QStringLiteral("cart_sheet"));
            QTest::keyClick(openSheet(m_screen.get()), Qt::Key_Escape);
            QTRY_VERIFY(openSheet(m_screen.get()) == nullptr);
            m_screen.reset();
        }
    }
};

QTEST_MAIN(TestSalesCartScreen)
#include "tst_salescartscreen.moc"
