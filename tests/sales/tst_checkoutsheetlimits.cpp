// The amount limit on the sales screen against the stand-in server, with window-system input:
// a total or a foreign amount whose value in dinars no till takes is refused in the checkout
// sheet, and no sale is made or sent of it.
#include "SalesTestScene.h"

#include "core/theme/PemuTheme.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/SnackBar.h"
#include "features/sales/widgets/CheckoutSheet.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SaleCompleteDialog.h"
#include "features/sales/widgets/SalesCartView.h"
#include "support/SaleFixtures.h"
#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using pemu::BottomSheet;
using pemu::CheckoutSheet;
using pemu::RetailSalesScreen;
using pemu::test::SalesScene;
namespace testinput = pemu::testinput;

namespace {

const Json kOpenRegister = Json::parse(R"({"id":41,"branch_id":1,"status":"open"})");
const QString kTooLarge = QStringLiteral("This amount is too large for a payment. Check the amount received.");

// A cart line of the server's product, `quantity` pieces at `price`.
Json cartLine(const Json& product, double quantity, double price)
{
    return Json{{"product_id", product["id"]}, {"product_unit_id", nullptr}, {"stock_batch_id", nullptr},
                {"product_name", product["name"]}, {"unit_name", "Piece"}, {"quantity", quantity},
                {"price", price}, {"factor", 1.0}, {"stock_quantity", product["stock_quantity"]},
                {"barcode", product.value("barcode", "")}};
}

BottomSheet* openSheet(QWidget* screen)
{
    for (BottomSheet* sheet : screen->window()->findChildren<BottomSheet*>()) {
        if (sheet->isVisible() && !sheet->isClosing())
            return sheet;
    }
    return nullptr;
}

pemu::SaleCompleteDialog* saleCompleteDialog()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* dialog = qobject_cast<pemu::SaleCompleteDialog*>(widget); dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

}  // namespace

class TestCheckoutSheetLimits : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SalesScene> m_scene;
    std::unique_ptr<RetailSalesScreen> m_screen;
    QWindow* m_window = nullptr;
    Json m_product;

    const Json& cart() const { return m_screen->controller()->state().cart; }

    // Online, register 41 open, with this cart kept on the device; the window active.
    bool openWithCart(const Json& cart)
    {
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        Json document = SalesScene::document(kOpenRegister);
        document["cart"] = cart;
        m_scene->putSalesFile(document);
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = false;
        m_screen = std::make_unique<RetailSalesScreen>(inputs, pemu::RetailSalesTimings{std::chrono::hours(1)},
                                                       pemu::Clock::system());
        m_screen->resize(1280, 760);
        m_screen->show();
        if (!QTest::qWaitFor([this] { return m_screen->controller()->_sessionId() == 41
                                             && pemu::test::settled(*m_screen->controller())
                                             && m_screen->cartView()->checkoutButton()->isEnabled(); }, 20000))
            return false;
        m_screen->activateWindow();
        if (!QTest::qWaitForWindowActive(m_screen.get()))
            return false;
        m_window = m_screen->windowHandle();
        return true;
    }

    // Checkout clicked: the checkout sheet, slid into place.
    CheckoutSheet* checkoutWithTheMouse()
    {
        testinput::clickCentre(m_screen->cartView()->checkoutButton());
        BottomSheet* sheet = nullptr;
        if (!QTest::qWaitFor([&] { return (sheet = openSheet(m_screen.get())) != nullptr
                                          && sheet->panel()->geometry().bottom() + 1 == sheet->height(); }, 20000))
            return nullptr;
        return qobject_cast<CheckoutSheet*>(sheet->content());
    }

    // Nothing made of the cart: still on the screen, nothing queued, nothing sent.
    void nothingSold(const Json& keptCart)
    {
        QCOMPARE(cart().size(), keptCart.size());
        QCOMPARE(cart()[0]["quantity"], keptCart[0]["quantity"]);
        QVERIFY(m_screen->controller()->state().queue.empty());
        QCOMPARE(m_scene->count("POST", "/sales"), std::size_t(0));
        QVERIFY(saleCompleteDialog() == nullptr);
    }

private Q_SLOTS:
    // The theme is what keeps the wheel off unfocused drop-downs, as in the app.
    void initTestCase() { PemuTheme::light().applyToApplication(); }
    void init()
    {
        m_scene = std::make_unique<SalesScene>();
        pemu::SnackBar::setDisplayDuration(std::chrono::seconds(60));
        m_product = pemu::test::sellableProduct(*m_scene->server);
        QVERIFY(!m_product.is_null());
    }
    void cleanup()
    {
        m_screen.reset();
        m_scene.reset();
    }

    // A product of 10^12 scanned 13 times: by card the sheet says the total is too large,
    // Complete sale stays off, and a click on it makes no sale.
    void aCardCheckoutOfATotalBeyondTheLimitIsRefused()
    {
        const Json kept = Json::array({cartLine(m_product, 13, 1e12)});
        QVERIFY(openWithCart(kept));
        CheckoutSheet* checkout = checkoutWithTheMouse();
        QVERIFY(checkout);
        QVERIFY(checkout->totalRefusalLabel()->isVisible());
        QCOMPARE(checkout->totalRefusalLabel()->text(), kTooLarge);

        // From the amount field back to the payment method, and down to Card.
        QVERIFY(checkout->amountField()->hasFocus());
        testinput::backtab(m_window);
        testinput::backtab(m_window);
        QVERIFY(checkout->paymentBox()->hasFocus());
        testinput::key(m_window, Qt::Key_Down);
        QCOMPARE(checkout->state().type(), QStringLiteral("card"));
        QVERIFY(!checkout->amountField()->isVisible());
        QVERIFY(checkout->totalRefusalLabel()->isVisible());
        QVERIFY(!checkout->completeButton()->isEnabled());
        testinput::clickCentre(checkout->completeButton());
        testinput::key(m_window, Qt::Key_Return, QStringLiteral("\r"));
        QTest::qWait(300);
        QVERIFY(openSheet(m_screen.get()) != nullptr);
        nothingSold(kept);
    }

    // Dollars at 1500 dinars each: 10^12 of them are refused beside the amount; the most whose
    // value stays within 10^12 dinars is taken, sent as the foreign amount and accepted.
    void dollarsWorthMoreThanTheLimitAreRefused()
    {
        const Json kept = Json::array({cartLine(m_product, 1, 15000)});
        QVERIFY(openWithCart(kept));
        CheckoutSheet* checkout = checkoutWithTheMouse();
        QVERIFY(checkout);
        QVERIFY(!checkout->totalRefusalLabel()->isVisible());

        // From the amount field back to the tender currency, down to dollars, on to the amount.
        testinput::backtab(m_window);
        QVERIFY(checkout->currencyBox()->hasFocus());
        testinput::key(m_window, Qt::Key_Down);
        QCOMPARE(checkout->state().currency(), QStringLiteral("USD"));
        QCOMPARE(checkout->amountField()->text(), QStringLiteral("10.00"));
        testinput::key(m_window, Qt::Key_Tab);
        QVERIFY(checkout->amountField()->hasFocus());
        testinput::type(m_window, QStringLiteral("1000000000000"));
        QCOMPARE(checkout->amountField()->text(), QStringLiteral("1000000000000"));
        QVERIFY(checkout->amountRefusalLabel()->isVisible());
        QCOMPARE(checkout->amountRefusalLabel()->text(), kTooLarge);
        QVERIFY(!checkout->changeLabel()->isVisible());
        QVERIFY(!checkout->completeButton()->isEnabled());
        testinput::clickCentre(checkout->completeButton());
        QTest::qWait(300);
        QVERIFY(openSheet(m_screen.get()) != nullptr);
        nothingSold(kept);

        // 666666666.67 dollars are still above 10^12 dinars; a cent less is within.
        testinput::clickCentre(checkout->amountField());
        testinput::key(m_window, Qt::Key_A, QString(), 200, Qt::ControlModifier);
        testinput::type(m_window, QStringLiteral("666666666"));
        testinput::key(m_window, Qt::Key_Period, QStringLiteral("."));
        testinput::type(m_window, QStringLiteral("67"));
        QCOMPARE(checkout->amountField()->text(), QStringLiteral("666666666.67"));
        QVERIFY(checkout->amountRefusalLabel()->isVisible());
        QVERIFY(!checkout->completeButton()->isEnabled());
        testinput::key(m_window, Qt::Key_Backspace);
        testinput::type(m_window, QStringLiteral("6"));
        QCOMPARE(checkout->amountField()->text(), QStringLiteral("666666666.66"));
        QVERIFY(!checkout->amountRefusalLabel()->isVisible());
        QVERIFY(checkout->completeButton()->isEnabled());
        testinput::clickCentre(checkout->completeButton());
        QTRY_VERIFY_WITH_TIMEOUT(saleCompleteDialog() != nullptr, 20000);
        const auto sent = m_scene->server->requests("POST", "/sales");
        QCOMPARE(sent.size(), std::size_t(1));
        const Json body = Json::parse(sent.front().body);
        QCOMPARE(body["paid_currency"], Json("USD"));
        QCOMPARE(body["paid_amount_foreign"].dump(), std::string("666666666.66"));
        QVERIFY(m_screen->controller()->state().queue.empty());  // the server took it
    }
};

QTEST_MAIN(TestCheckoutSheetLimits)
#include "tst_checkoutsheetlimits.moc"
