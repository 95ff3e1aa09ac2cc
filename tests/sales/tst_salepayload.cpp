// The sale body checkout queues: its keys in the server's order, what is left out, the paid
// fields per payment type, and the queue entry around it.
#include "features/sales/RetailSalesController.h"
#include "features/sales/SalePayload.h"

#include <QRegularExpression>
#include <QtTest>

namespace sales = pemu::sales;
using pemu::PaymentResult;

namespace {

const Json kCart = Json::parse(R"([
    {"product_id":12,"product_unit_id":null,"stock_batch_id":null,"product_name":"Panadol 500","unit_name":"Strip",
     "quantity":1,"price":1500.0,"factor":1.0,"stock_quantity":40.0,"barcode":"6281000"},
    {"product_id":-3,"product_unit_id":7,"stock_batch_id":91,"product_name":"Amoxil","unit_name":"Box",
     "quantity":2.0,"price":9000.0,"factor":10.0,"stock_quantity":120.0,"barcode":""}])");

sales::SaleContext context()
{
    sales::SaleContext sale;
    sale.branchId = 2;
    sale.registerSessionId = 41;
    sale.uuid = "0f8e3c52-7d4b-4a61-9e2f-5b6c7d8e9f01";
    sale.userId = 7;
    sale.createdAt = "2026-12-16T20:30:05.123456Z";
    sale.baseCurrency = QStringLiteral("IQD");
    sale.cartTotal = 19500;
    sale.cart = kCart;
    return sale;
}

PaymentResult payment(const char* type, const char* currency, double amount)
{
    PaymentResult result;
    result.paymentType = QString::fromLatin1(type);
    result.paidCurrency = QString::fromLatin1(currency);
    result.amount = amount;
    return result;
}

QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

}  // namespace

class TestSalePayload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aCashSaleWithoutCustomerHasNoCustomerKeys()
    {
        const Json body = sales::salePayload(context(), payment("cash", "IQD", 20000));
        QCOMPARE(keysOf(body), QStringList({"branch_id", "register_session_id", "offline_sale", "client_sale_uuid",
                                            "offline_device_id", "offline_created_at", "payment_type", "paid_currency",
                                            "paid_amount", "paid_amount_foreign", "items"}));
        QCOMPARE(body.dump(),
                 std::string(R"({"branch_id":2,"register_session_id":41,"offline_sale":true,)"
                             R"("client_sale_uuid":"0f8e3c52-7d4b-4a61-9e2f-5b6c7d8e9f01",)"
                             R"("offline_device_id":"pemu-retail-mobile-7","offline_created_at":"2026-12-16T20:30:05.123456Z",)"
                             R"("payment_type":"cash","paid_currency":"IQD","paid_amount":20000.0,"paid_amount_foreign":0,)"
                             R"("items":[{"product_id":12,"product_unit_id":null,"stock_batch_id":null,"quantity":1,)"
                             R"("price":1500.0,"factor":1.0,"barcode":"6281000","product_name":"Panadol 500","unit_name":"Strip"},)"
                             R"({"product_id":-3,"product_unit_id":7,"stock_batch_id":91,"quantity":2.0,"price":9000.0,)"
                             R"("factor":10.0,"barcode":"","product_name":"Amoxil","unit_name":"Box"}]})"));
    }

    void theCustomerKeysComeBeforeTheItems()
    {
        PaymentResult paid = payment("partial", "IQD", 5000);
        paid.customerId = 301;
        paid.customerName = QStringLiteral("سارة محمود");
        paid.customerPhone = QStringLiteral("07711112222");
        const Json body = sales::salePayload(context(), paid);
        QCOMPARE(keysOf(body), QStringList({"branch_id", "register_session_id", "offline_sale", "client_sale_uuid",
                                            "offline_device_id", "offline_created_at", "payment_type", "paid_currency",
                                            "paid_amount", "paid_amount_foreign", "customer_id", "customer_name",
                                            "customer_phone", "items"}));
        QCOMPARE(body["customer_id"].dump(), std::string("301"));
        QCOMPARE(body["customer_name"], Json("سارة محمود"));

        // A typed name without a pick: no id, and an empty phone is left out.
        paid.customerId.reset();
        paid.customerPhone.clear();
        QCOMPARE(keysOf(sales::salePayload(context(), paid)).filter(QStringLiteral("customer")),
                 QStringList({"customer_name"}));
    }

    void thePaidFieldsPerPaymentType_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("currency");
        QTest::addColumn<double>("amount");
        // The paid fields as sent, in body order from "paid_currency" on, items left out.
        QTest::addColumn<QByteArray>("paid");
        QTest::newRow("cash in the base") << QByteArray("cash") << QByteArray("IQD") << 20000.0
                                          << QByteArray(R"({"paid_currency":"IQD","paid_amount":20000.0,"paid_amount_foreign":0})");
        QTest::newRow("cash in another currency")
            << QByteArray("cash") << QByteArray("USD") << 100.0
            << QByteArray(R"({"paid_currency":"USD","paid_amount":0,"paid_amount_foreign":100.0})");
        QTest::newRow("partial in the base") << QByteArray("partial") << QByteArray("IQD") << 5000.0
                                             << QByteArray(R"({"paid_currency":"IQD","paid_amount":5000.0,"paid_amount_foreign":0})");
        QTest::newRow("partial in another currency")
            << QByteArray("partial") << QByteArray("USD") << 5.5
            << QByteArray(R"({"paid_currency":"USD","paid_amount":0,"paid_amount_foreign":5.5})");
        QTest::newRow("card: the cart total, last")
            << QByteArray("card") << QByteArray("IQD") << 19500.0
            << QByteArray(R"({"paid_currency":"IQD","paid_amount":0,"paid_amount_foreign":0,"paid_card_amount":19500.0})");
        QTest::newRow("card after a foreign amount")
            << QByteArray("card") << QByteArray("USD") << 13.0
            << QByteArray(R"({"paid_currency":"IQD","paid_amount":0,"paid_amount_foreign":0,"paid_card_amount":19500.0})");
        QTest::newRow("credit") << QByteArray("credit") << QByteArray("IQD") << 0.0
                                << QByteArray(R"({"paid_currency":"IQD","paid_amount":0,"paid_amount_foreign":0})");
        QTest::newRow("cash above the total keeps what was received")
            << QByteArray("cash") << QByteArray("IQD") << 25000.5
            << QByteArray(R"({"paid_currency":"IQD","paid_amount":25000.5,"paid_amount_foreign":0})");
    }

    void thePaidFieldsPerPaymentType()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, currency);
        QFETCH(double, amount);
        QFETCH(QByteArray, paid);
        Json body = sales::salePayload(context(), payment(type.constData(), currency.constData(), amount));
        QCOMPARE(body["payment_type"], Json(type.toStdString()));
        Json fields = Json::object();
        bool from = false;
        for (auto it = body.begin(); it != body.end(); ++it) {
            from = from || it.key() == "paid_currency";
            if (from && it.key() != "items")
                fields[it.key()] = it.value();
        }
        QCOMPARE(QByteArray::fromStdString(fields.dump()), paid);
        if (type == "card")
            QCOMPARE(keysOf(body).last(), QStringLiteral("paid_card_amount"));
    }

    void noNumberThatIsNotFiniteIsEverSent_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("total");
        QTest::newRow("an amount of infinity") << QByteArray("cash") << qInf() << 19500.0;
        QTest::newRow("an amount that is no number") << QByteArray("partial") << qQNaN() << 19500.0;
        QTest::newRow("a card total that overflowed") << QByteArray("card") << 0.0 << qInf();
    }

    void noNumberThatIsNotFiniteIsEverSent()
    {
        QFETCH(QByteArray, type);
        QFETCH(double, amount);
        QFETCH(double, total);
        sales::SaleContext sale = context();
        sale.cartTotal = total;
        QVERIFY_THROWS_EXCEPTION(sales::SalePayloadError,
                                 sales::salePayload(sale, payment(type.constData(), "IQD", amount)));
    }

    void theQueueEntryAndItsUuid()
    {
        const Json payload = sales::salePayload(context(), payment("card", "IQD", 0));
        const Json entry = sales::queuedSale("0f8e3c52-7d4b-4a61-9e2f-5b6c7d8e9f01", "2026-12-16T20:30:06.000001Z", payload);
        QCOMPARE(keysOf(entry), QStringList({"uuid", "state", "created_at", "payload"}));
        QCOMPARE(entry["state"], Json("queued"));
        QCOMPARE(entry["payload"], payload);

        const QRegularExpression version4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        const QString first = pemu::RetailSalesController::_uuid();
        QVERIFY2(version4.match(first).hasMatch(), qPrintable(first));
        QVERIFY(first != pemu::RetailSalesController::_uuid());
    }
};

QTEST_GUILESS_MAIN(TestSalePayload)
#include "tst_salepayload.moc"
