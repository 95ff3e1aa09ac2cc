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
#include "core/widgets/BidiText.h"
#include "support/DevServerClient.h"
#include "support/SaleFixtures.h"
#include "support/WindowSystemInput.h"

#include <QAbstractItemView>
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
const QString kTotalTooLarge = QStringLiteral("This total is too large for one sale. Check the quantities and prices in the cart.");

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

    // The sales options answer the server's own, with the dollar's rate as this raw JSON text.
    void answerOptionsWithDollarRate(const std::string& rate)
    {
        m_scene->salesRoutes().withSales([](auto& sales) { sales.setOpenRegister(1, kOpenRegister); });
        pemu::test::DevServerClient client(*m_scene->server, 1);
        Json options = client.get("/sales/options?branch_id=1").second;
        QVERIFY(options["data"].is_object());
        for (Json& currency : options["data"]["tender_currencies"]) {
            if (currency["code"] == "USD")
                currency["rate_to_base"] = "RATE";
        }
        std::string body = options.dump();
        body.replace(body.find("\"RATE\""), 6, rate);
        m_scene->server->faults().addEvery("GET", "/sales/options",
                                           pemu::devserver::Fault::withBody(200, "application/json", body));
    }

    // Complete sale clicked: the one sale sent and taken by the server; `body` its request body.
    void completeTheSale(CheckoutSheet* checkout, Json* body)
    {
        QVERIFY(checkout->completeButton()->isEnabled());
        testinput::clickCentre(checkout->completeButton());
        QTRY_VERIFY_WITH_TIMEOUT(saleCompleteDialog() != nullptr, 20000);
        const auto sent = m_scene->server->requests("POST", "/sales");
        QCOMPARE(sent.size(), std::size_t(1));
        *body = Json::parse(sent.front().body);
        QVERIFY(m_screen->controller()->state().queue.empty());  // the server took it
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

    // A product of 10^12 scanned 13 times: by card or on credit, which show no amount field,
    // the sheet says the total is too large, Complete sale stays off, and a click on it makes
    // no sale.
    void aCardOrCreditCheckoutOfATotalBeyondTheLimitIsRefused()
    {
        const Json kept = Json::array({cartLine(m_product, 13, 1e12)});
        QVERIFY(openWithCart(kept));
        CheckoutSheet* checkout = checkoutWithTheMouse();
        QVERIFY(checkout);
        QVERIFY(checkout->totalRefusalLabel()->isVisible());
        QCOMPARE(checkout->totalRefusalLabel()->text(), kTotalTooLarge);

        // From the amount field back to the payment method, and down to Card, then Credit.
        QVERIFY(checkout->amountField()->hasFocus());
        testinput::backtab(m_window);
        testinput::backtab(m_window);
        QVERIFY(checkout->paymentBox()->hasFocus());
        for (const QString& type : {QStringLiteral("card"), QStringLiteral("credit")}) {
            testinput::key(m_window, Qt::Key_Down);
            QCOMPARE(checkout->state().type(), type);
            QVERIFY(!checkout->amountField()->isVisible());
            QVERIFY(checkout->totalRefusalLabel()->isVisible());
            QCOMPARE(checkout->totalRefusalLabel()->text(), kTotalTooLarge);
            QVERIFY(!checkout->amountRefusalLabel()->isVisible());
            QVERIFY(!checkout->completeButton()->isEnabled());
        }
        // A customer named for the credit changes nothing.
        testinput::clickCentre(checkout->nameField());
        testinput::type(m_window, QStringLiteral("Ali"));
        QVERIFY(!checkout->completeButton()->isEnabled());
        testinput::clickCentre(checkout->completeButton());
        testinput::key(m_window, Qt::Key_Return, QStringLiteral("\r"));
        QTest::qWait(300);
        QVERIFY(openSheet(m_screen.get()) != nullptr);
        nothingSold(kept);
    }

    // The server's dollar rate as it may arrive: a number written as text is that number; one
    // that is not a finite number above 0 leaves the dollar listed but greyed, not to be chosen,
    // with the reason under it, and the sale is taken in dinars only.
    void theDollarRateAsTheServerSendsIt_data()
    {
        QTest::addColumn<QByteArray>("rate");  // raw JSON text of "rate_to_base"
        QTest::addColumn<bool>("usable");
        QTest::newRow("a number as text") << QByteArray(R"("1500")") << true;
        QTest::newRow("letters") << QByteArray(R"("abc")") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("negative") << QByteArray("-1500") << false;
        QTest::newRow("beyond a double") << QByteArray("1e400") << false;
    }

    void theDollarRateAsTheServerSendsIt()
    {
        QFETCH(QByteArray, rate);
        QFETCH(bool, usable);
        answerOptionsWithDollarRate(rate.toStdString());
        const Json kept = Json::array({cartLine(m_product, 1, 14250)});
        QVERIFY(openWithCart(kept));
        CheckoutSheet* checkout = checkoutWithTheMouse();
        QVERIFY(checkout);
        QCOMPARE(checkout->currencyBox()->count(), 2);
        const QString dollar = checkout->currencyBox()->itemText(1);
        QVERIFY(dollar.endsWith(QStringLiteral("(USD)")));

        // From the amount field back to the tender currency, and down.
        testinput::backtab(m_window);
        QVERIFY(checkout->currencyBox()->hasFocus());
        testinput::key(m_window, Qt::Key_Down);
        if (usable) {
            QCOMPARE(checkout->state().currency(), QStringLiteral("USD"));
            QCOMPARE(checkout->amountField()->text(), QStringLiteral("9.50"));
            QVERIFY(!checkout->rateRefusalLabel()->isVisible());
        } else {
            QCOMPARE(checkout->state().currency(), QStringLiteral("IQD"));
            QCOMPARE(checkout->currencyBox()->currentText(), checkout->currencyBox()->itemText(0));
            // Still the whole total in dinars ("14250", or "14250.00" once the dinar was taken again).
            QCOMPARE(checkout->amountField()->text().toDouble(), 14250.0);
            QVERIFY(checkout->rateRefusalLabel()->isVisible());
            QCOMPARE(pemu::bidi::withoutMarks(checkout->rateRefusalLabel()->text()),
                     QStringLiteral("Cannot be taken, as the exchange rate is missing or not valid: ") + dollar);
            // Nor can the list's own row be picked.
            testinput::key(m_window, Qt::Key_F4);
            QAbstractItemView* list = checkout->currencyBox()->view();
            QTRY_VERIFY(list->isVisible());
            testinput::click(list->viewport(), list->visualRect(list->model()->index(1, 0)).center());
            if (list->isVisible())
                testinput::key(list->window()->windowHandle(), Qt::Key_Escape);
            QTRY_VERIFY(!list->isVisible());
            QCOMPARE(checkout->state().currency(), QStringLiteral("IQD"));
            QCOMPARE(checkout->amountField()->text().toDouble(), 14250.0);
        }
        Json body;
        completeTheSale(checkout, &body);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(body["paid_currency"], Json(usable ? "USD" : "IQD"));
        QCOMPARE(body["paid_amount_foreign"].dump(), std::string(usable ? "9.5" : "0"));
        QCOMPARE(body["paid_amount"].dump(), std::string(usable ? "0" : "14250.0"));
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
        Json body;
        completeTheSale(checkout, &body);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(body["paid_currency"], Json("USD"));
        QCOMPARE(body["paid_amount_foreign"].dump(), std::string("666666666.66"));
    }
};

QTEST_MAIN(TestCheckoutSheetLimits)
#include "tst_checkoutsheetlimits.moc"
