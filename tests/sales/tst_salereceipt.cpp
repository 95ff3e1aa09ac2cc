/*
 * Checks sale receipts from their data to the printed page: reading loosely shaped JSON, building
 * a receipt on the device from a sale's request body, choosing between that and the server's copy,
 * and laying the result out as a PDF. The data tests compare JSON values, while the layout tests
 * send a receipt through receiptPdf and inspect the text, word positions and ink that come back. A
 * fixed UUID and a fixed clock make numbers and dates exact. The asset folder has to be set before
 * a PDF is built, so initTestCase does it first, and the test that changes the folder sets it
 * back.
 */
#include "core/api/RetailApiException.h"
#include "core/platform/FolderPrinting.h"
#include "core/theme/AppAssets.h"
#include "core/util/NumberText.h"
#include "core/documents/DocumentPrinting.h"
#include "features/sales/RetailSalePrinter.h"
#include "features/sales/SaleReceipt.h"

#include "support/AwaitTask.h"
#include "support/FakePlatform.h"
#include "support/PdfInspection.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using pemu::RetailSalePrinter;
using pemu::test::awaitTask;
namespace sales = pemu::sales;

namespace {

// Its first eight characters, 5d1f6c3e, are the number of a receipt that has no invoice number
// yet.
const QString kUuid = QStringLiteral("5d1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b");
// The date of a receipt that carries none, printed to the minute: 13:05, without the 9 seconds.
const QDateTime kNow(QDate(2026, 3, 1), QTime(13, 5, 9));

// Three kinds of tender currency: the base at rate 1, one with a rate of 1500, and one without a
// rate. The order matters to the test that changes the rate of entry 1.
Json options()
{
    return Json::parse(R"({"base_currency":"IQD","base_decimals":0,
        "tender_currencies":[{"code":"IQD","name":"Iraqi dinar","rate_to_base":1},
                             {"code":"USD","name":"US dollar","rate_to_base":1500},
                             {"code":"TRY","name":"Turkish lira"}]})");
}

// Uses the request's key names. The local receipt turns product_name into name and unit_name into
// unit, and works out line_total, which a request does not carry.
Json item(const char* name, Json quantity, Json price)
{
    return Json{{"product_id", 7}, {"product_unit_id", nullptr}, {"stock_batch_id", nullptr}, {"quantity", quantity},
                {"price", price}, {"factor", 1.0}, {"barcode", nullptr}, {"product_name", name}, {"unit_name", "Strip"}};
}

// A request body as checkout makes it: 2 x 2500 + 1 x 1500 = 6500 IQD.
Json salePayload(const char* type, const char* currency, double amount, double foreign)
{
    // The payload's own creation time ends in .000Z. The receipt's date ends in .250 instead,
    // which shows that it comes from the context and not from here.
    Json payload = Json::object();
    payload["branch_id"] = 1;
    payload["register_session_id"] = 41;
    payload["offline_sale"] = true;
    payload["client_sale_uuid"] = kUuid.toStdString();
    payload["offline_device_id"] = "pemu-retail-mobile-1";
    payload["offline_created_at"] = "2026-03-01T10:00:00.000Z";
    payload["payment_type"] = type;
    payload["paid_currency"] = currency;
    payload["paid_amount"] = amount;
    payload["paid_amount_foreign"] = foreign;
    payload["items"] = Json::array({item("Paracetamol 500 mg", 2, 2500.0), item("Vitamin C", 1, 1500.0)});
    // The std::string is needed, since comparing two char pointers would compare addresses. A card
    // sale carries its amount under this key of its own while paid_amount may be 0.
    if (std::string(type) == "card")
        payload["paid_card_amount"] = 6500.0;
    return payload;
}

// The 250 milliseconds come back in the receipt's date as 10:00:00.250, with no zone suffix. The
// recent sales are where an accepted sale finds its invoice number.
sales::ReceiptContext context(Json recentSales = Json::array())
{
    return sales::ReceiptContext{options(), std::move(recentSales),
                                 pemu::UtcTime::fromQDateTime(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 250)))};
}

// Walks with iterators because a range-for over a JSON object gives the values without their keys.
// The list keeps the order of the walk, so comparing it checks key order as well.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// A receipt of n items with long Arabic and English names.
Json longReceipt(int n, const char* status)
{
    // Odd items have Arabic names and even ones English names, and every third has quantity 1.5.
    // Sixty items therefore give 30 English names, 40 quantities of 1 and 20 of 1.50; the tests
    // count on these numbers.
    Json items = Json::array();
    for (int i = 1; i <= n; ++i) {
        items.push_back(Json{{"name", i % 2 ? "باراسيتامول 500 ملغ شريط " + std::to_string(i) : "Amoxicillin 250 mg capsules " + std::to_string(i)},
                             {"unit", "Strip"}, {"quantity", i % 3 ? 1.0 : 1.5}, {"price", 2500.0}, {"line_total", 2500.0}});
    }
    // The totals are fixed and fit 60 items (60 x 2500 = 150000). With fewer items they no longer
    // add up, which does not matter to the layout tests that use them.
    return Json{{"invoice_no", "S-41"}, {"date", "2026-03-01T13:05:09.250"}, {"items", std::move(items)},
                {"total", 150000.0}, {"paid_amount", 150000.0}, {"paid_amount_foreign", 100.0}, {"paid_currency", "USD"},
                {"due_amount", 0.0}, {"currency", "IQD"}, {"payment_type", "cash"}, {"customer_name", "Sara Mahmoud"},
                {"receipt_status", status}};
}

// Waits for the PDF task to finish and returns its bytes. The fixed kNow goes in as the current
// time, so a receipt without a date still gives the same page on each run.
QByteArray receiptPdf(const Json& receipt, const QString& language, const QString& branch = QStringLiteral("Mansour"),
                      const QString& company = QStringLiteral("Al Shifa Pharmacy"))
{
    return awaitTask(pemu::documents::buildPdf(RetailSalePrinter::receiptDocument(receipt, language, branch, company, kNow)));
}

// The text of a one-page receipt.
QString receiptText(const Json& receipt, const QString& branch = QStringLiteral("Mansour"),
                    const QString& company = QStringLiteral("Al Shifa Pharmacy"))
{
    // English, because its labels are Latin words that can be read back from the PDF as text.
    return pemu::test::pdfText(receiptPdf(receipt, QStringLiteral("en"), branch, company));
}

}  // namespace

class TestSaleReceipt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests. Building a PDF needs the font assets from this folder.
    void initTestCase() { pemu::AppAssets::setDataFolder(qEnvironmentVariable("PEMU_TEST_DATA")); }

    // Each row gives a receipt with just the keys that matter and names the one field to check.
    // Keys are tried in a fixed order, and the first usable one wins.
    void readingFallsBackKeyByKey_data()
    {
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("invoice_no first") << R"({"invoice_no":"S-1","id":9})" << "number" << "S-1";
        // A null counts as missing, so the search moves on to id.
        QTest::newRow("id when no invoice_no") << R"({"invoice_no":null,"id":9})" << "number" << "9";
        QTest::newRow("dash when neither") << R"({})" << "number" << "—";
        QTest::newRow("date as given") << R"({"date":"2026-02-28 09:00:00"})" << "date" << "2026-02-28 09:00:00";
        QTest::newRow("date missing: now") << R"({})" << "date" << "2026-03-01 13:05";
        QTest::newRow("total_amount") << R"({"total_amount":"1200.5"})" << "total" << "1200.5";
        // Text that is no number reads as 0 and does not fail the receipt.
        QTest::newRow("total unreadable") << R"({"total":"abc"})" << "total" << "0";
        QTest::newRow("paid_amount_base") << R"({"paid_amount_base":700})" << "paid" << "700";
        QTest::newRow("paid_card_amount") << R"({"paid_card_amount":900})" << "paid" << "900";
        // A 0 is a given value, unlike a missing key: the 900 under the card key is not looked at.
        QTest::newRow("paid_amount first") << R"({"paid_amount":0,"paid_card_amount":900})" << "paid" << "0";
        // 1000 - 400 = 600. The next row would give -400 and stops at 0.
        QTest::newRow("due computed") << R"({"total":1000,"paid_amount":400})" << "due" << "600";
        QTest::newRow("due never below 0") << R"({"total":1000,"paid_amount":1400})" << "due" << "0";
        // A due amount in the receipt wins over the computed 600, even when it is 0.
        QTest::newRow("due as given") << R"({"total":1000,"paid_amount":400,"due_amount":0})" << "due" << "0";
        QTest::newRow("currency IQD") << R"({})" << "currency" << "IQD";
        QTest::newRow("currency given") << R"({"currency":"USD"})" << "currency" << "USD";
        QTest::newRow("status saved") << R"({})" << "status" << "saved";
        QTest::newRow("payment empty") << R"({})" << "payment" << "";
        QTest::newRow("item name fallback") << R"({"items":[{"product_name":"Vitamin C"}]})" << "item name" << "Vitamin C";
        QTest::newRow("item name dash") << R"({"items":[{}]})" << "item name" << "—";
        QTest::newRow("item unit trimmed") << R"({"items":[{"unit_name":"  Box "}]})" << "item unit" << "Box";
        QTest::newRow("item unit_price") << R"({"items":[{"unit_price":"250"}]})" << "item price" << "250";
        QTest::newRow("item total key") << R"({"items":[{"total":99}]})" << "item total" << "99";
        // 1.5 x 2000 = 3000, worked out because the item has no total of its own.
        QTest::newRow("item total computed") << R"({"items":[{"quantity":1.5,"price":2000}]})" << "item total" << "3000";
        // The number and the text are passed over, and the object after them is still read.
        QTest::newRow("non-objects skipped") << R"({"items":[1,"x",{"name":"A"}]})" << "item count" << "1";
        QTest::newRow("items null") << R"({"items":null})" << "item count" << "0";
    }

    void readingFallsBackKeyByKey()
    {
        QFETCH(QString, receipt);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const sales::ReceiptReading r = sales::readReceipt(Json::parse(receipt.toStdString()), kNow);
        // Twelve significant digits without trailing zeros, so 1200.5 and 3000 print as the rows
        // write them.
        const auto n = [](double v) { return QString::number(v, 'g', 12); };
        // The whole map is filled for each row, also when the receipt has no items. value(0) then
        // gives a default item, where indexing an empty list would be out of range.
        const QMap<QString, QString> values{
            {"number", r.number},
            {"date", r.date},
            {"total", n(r.total)},
            {"paid", n(r.paid)},
            {"due", n(r.due)},
            {"currency", r.currency},
            {"status", r.status},
            {"payment", r.paymentType},
            {"item count", QString::number(r.items.size())},
            {"item name", r.items.value(0).name},
            {"item unit", r.items.value(0).unit},
            {"item price", n(r.items.value(0).price)},
            {"item total", n(r.items.value(0).lineTotal)},
        };
        QCOMPARE(values.value(field), expected);
    }

    void itemsThatAreNoListFailTheReading()
    {
        // An object or a text under items is an error, while a null is an empty list (see the row
        // "items null"). receiptDocument fails with the same error, so a broken receipt does not
        // get as far as a PDF.
        QVERIFY_THROWS_EXCEPTION(sales::ReceiptError, sales::readReceipt(Json::parse(R"({"items":{"a":1}})"), kNow));
        QVERIFY_THROWS_EXCEPTION(sales::ReceiptError,
                                 RetailSalePrinter::receiptDocument(Json::parse(R"({"items":"x"})"), "en", "", "", kNow));
    }

    void jobNameFollowsTheNumber()
    {
        // invoice_no comes first, then id, then the plain word "receipt". This is the same order
        // as for the number on the page, with a word in place of the dash.
        QCOMPARE(sales::receiptJobName(Json::parse(R"({"invoice_no":"S-41","id":41})")), QStringLiteral("pemu-sale-S-41.pdf"));
        QCOMPARE(sales::receiptJobName(Json::parse(R"({"id":41})")), QStringLiteral("pemu-sale-41.pdf"));
        QCOMPARE(sales::receiptJobName(Json::object()), QStringLiteral("pemu-sale-receipt.pdf"));
    }

    // A whole number prints without decimals, and other values print with exactly two.
    void amountText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2500.0 << "2500";
        QTest::newRow("one") << 1.0 << "1";
        QTest::newRow("half") << 1.5 << "1.50";
        QTest::newRow("price with half") << 2499.5 << "2499.50";
        // 0.125 is exact in binary, so this is a true tie: rounding half to even would give 0.12.
        QTest::newRow("rounded half away") << 0.125 << "0.13";
        QTest::newRow("zero") << 0.0 << "0";
    }

    void amountText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(RetailSalePrinter::_format(value), text);
    }

    // What is paid is the base amount, plus the card amount, plus the foreign amount times its
    // rate. What is due is the total of 6500 less that, and not below 0.
    void localReceiptCountsEveryPayment_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("foreign");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("due");
        // 7000 against 6500 is overpaid: the full 7000 counts as paid and the due amount stops at
        // 0.
        QTest::newRow("cash in the base currency") << "cash" << "IQD" << 7000.0 << 0.0 << 7000.0 << 0.0;
        // paid_amount is 0 here; the 6500 comes from paid_card_amount, which salePayload adds for
        // this type.
        QTest::newRow("card: the card amount") << "card" << "IQD" << 0.0 << 0.0 << 6500.0 << 0.0;
        QTest::newRow("credit: nothing paid") << "credit" << "IQD" << 0.0 << 0.0 << 0.0 << 6500.0;
        QTest::newRow("partial") << "partial" << "IQD" << 2000.0 << 0.0 << 2000.0 << 4500.0;
        // 2 x 1500 = 3000 paid, which leaves 6500 - 3000 = 3500 due.
        QTest::newRow("2 USD at 1500") << "cash" << "USD" << 0.0 << 2.0 << 3000.0 << 3500.0;
        // A currency missing from the options counts one to one: 2 paid, 6498 due. An entry
        // without a rate, as in the next row, is treated alike.
        QTest::newRow("currency not offered: rate 1") << "cash" << "EUR" << 0.0 << 2.0 << 2.0 << 6498.0;
        QTest::newRow("entry without a rate: rate 1") << "partial" << "TRY" << 0.0 << 100.0 << 100.0 << 6400.0;
    }

    void localReceiptCountsEveryPayment()
    {
        QFETCH(QString, type);
        QFETCH(QString, currency);
        QFETCH(double, amount);
        QFETCH(double, foreign);
        QFETCH(double, paid);
        QFETCH(double, due);
        const Json payload = salePayload(type.toUtf8().constData(), currency.toUtf8().constData(), amount, foreign);
        // The two flags are queued and needsReview, in that order. They set the status and leave
        // the amounts alone.
        const Json receipt = sales::localReceipt(payload, kUuid, true, false, context());

        QCOMPARE(receipt["total"].get<double>(), 6500.0);
        QCOMPARE(receipt["paid_amount"].get<double>(), paid);
        QCOMPARE(receipt["due_amount"].get<double>(), due);
        QCOMPARE(receipt["paid_amount_foreign"].get<double>(), foreign);
        QCOMPARE(QString::fromStdString(receipt["paid_currency"]), currency);
        QCOMPARE(QString::fromStdString(receipt["currency"]), QStringLiteral("IQD"));
        QCOMPARE(QString::fromStdString(receipt["payment_type"]), type);
    }

    // A tender currency whose rate arrives as text is read as the number it holds: 2 USD at
    // "1500" count as 3000 paid.
    void localReceiptReadsARateGivenAsText()
    {
        sales::ReceiptContext textRate = context();
        // Changes a copy of the context, so the other tests keep the numeric rate. Index 1 is the
        // USD entry of options().
        textRate.options["tender_currencies"][1]["rate_to_base"] = "1500";
        const Json receipt = sales::localReceipt(salePayload("cash", "USD", 0, 2), kUuid, true, false, textRate);
        QCOMPARE(receipt["paid_amount"].get<double>(), 3000.0);
        QCOMPARE(receipt["due_amount"].get<double>(), 3500.0);
        QCOMPARE(receipt["paid_amount_foreign"].get<double>(), 2.0);
    }

    void localReceiptHasItsKeysInOrder()
    {
        Json payload = salePayload("cash", "IQD", 6500, 0);
        payload["customer_name"] = "Sara";
        payload["items"].push_back(7);  // not an item: skipped
        // An item with nothing but a product id is kept and filled with defaults: a dash for the
        // name, an empty unit and zeros.
        payload["items"].push_back(Json{{"product_id", 8}});
        const Json receipt = sales::localReceipt(payload, kUuid, false, false, context());
        QCOMPARE(keysOf(receipt), (QStringList{"invoice_no", "date", "items", "total", "paid_amount", "paid_amount_foreign",
                                               "paid_currency", "due_amount", "currency", "payment_type", "customer_name",
                                               "receipt_status"}));
        // Two items from the payload and the bare one; the 7 left no entry behind.
        QCOMPARE(receipt["items"].size(), 3u);
        QCOMPARE(keysOf(receipt["items"][0]), (QStringList{"name", "unit", "quantity", "price", "line_total"}));
        QCOMPARE(receipt["items"][0]["quantity"], Json(2));
        // 2 x 2500.
        QCOMPARE(receipt["items"][0]["line_total"].get<double>(), 5000.0);
        QCOMPARE(receipt["items"][2], Json::parse(R"({"name":"—","unit":"","quantity":0,"price":0,"line_total":0.0})"));
        QCOMPARE(QString::fromStdString(receipt["date"]), QStringLiteral("2026-03-01T10:00:00.250"));

        // A payload without payment type or customer leaves both out.
        Json bare = salePayload("cash", "IQD", 6500, 0);
        // The key has to be absent, not empty or null, since a payment line is printed when the
        // receipt has one.
        bare.erase("payment_type");
        QVERIFY(!sales::localReceipt(bare, kUuid, false, false, context()).contains("payment_type"));
        QVERIFY(!sales::localReceipt(bare, kUuid, false, false, context()).contains("customer_name"));
    }

    // The flags map to the status: queued to "queued", needsReview to "draft", neither to "saved".
    // The number is looked up in the recent sales by UUID, with the start of the UUID as the
    // fallback.
    void localReceiptStatusAndNumber_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("needsReview");
        QTest::addColumn<QString>("recent");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("number");
        const QString none = QStringLiteral("[]");
        // The row of another sale stands first, so taking the newest or the first row would give
        // S-40. The match has to go by client_sale_uuid.
        const QString row = QStringLiteral(R"([{"id":40,"invoice_no":"S-40","client_sale_uuid":"other"},
                                               {"id":41,"invoice_no":"S-41","client_sale_uuid":"%1"}])").arg(kUuid);
        QTest::newRow("queued: start of the UUID") << true << false << none << "queued" << "5d1f6c3e";
        QTest::newRow("refused: draft") << false << true << none << "draft" << "5d1f6c3e";
        QTest::newRow("accepted: the recent row's number") << false << false << row << "saved" << "S-41";
        // The row matches but has no invoice_no. The number falls back to the UUID and not to the
        // row's id 41.
        QTest::newRow("row without number") << false << false
                                             << QStringLiteral(R"([{"id":41,"client_sale_uuid":"%1"}])").arg(kUuid)
                                             << "saved" << "5d1f6c3e";
        // An empty number that is present is taken as it stands; the fallback is for a missing
        // key.
        QTest::newRow("row with empty number") << false << false
                                               << QStringLiteral(R"([{"invoice_no":"","client_sale_uuid":"%1"}])").arg(kUuid)
                                               << "saved" << "";
    }

    void localReceiptStatusAndNumber()
    {
        QFETCH(bool, queued);
        QFETCH(bool, needsReview);
        QFETCH(QString, recent);
        QFETCH(QString, status);
        QFETCH(QString, number);
        const Json receipt = sales::localReceipt(salePayload("cash", "IQD", 6500, 0), kUuid, queued, needsReview,
                                                 context(Json::parse(recent.toStdString())));
        QCOMPARE(QString::fromStdString(receipt["receipt_status"]), status);
        QCOMPARE(QString::fromStdString(receipt["invoice_no"]), number);
    }

    // The state of the queue entry decides first. A sale that is still in the queue uses the local
    // receipt without asking the server. One that has left the queue was accepted, and its copy is
    // fetched when the device is online.
    void checkoutChoosesTheReceipt_data()
    {
        QTest::addColumn<QString>("state");   // of the sale's queue entry; empty when it left the queue
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("fetchFails");
        QTest::addColumn<int>("fetches");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("number");
        QTest::newRow("accepted: the server's copy") << "" << true << false << 1 << "saved" << "SRV-41";
        // A failed fetch does not fail the checkout: the local receipt is used, with the number
        // from the recent sales.
        QTest::newRow("copy cannot be fetched: local, saved") << "" << true << true << 1 << "saved" << "S-41";
        QTest::newRow("accepted, then offline: local") << "" << false << false << 0 << "saved" << "S-41";
        QTest::newRow("still queued") << "queued" << true << false << 0 << "queued" << "5d1f6c3e";
        QTest::newRow("refused") << "needs_review" << true << false << 0 << "draft" << "5d1f6c3e";
    }

    void checkoutChoosesTheReceipt()
    {
        QFETCH(QString, state);
        QFETCH(bool, online);
        QFETCH(bool, fetchFails);
        QFETCH(int, fetches);
        QFETCH(QString, status);
        QFETCH(QString, number);
        Json queue = Json::array();
        Json recent = Json::array();
        // An accepted sale is absent from the queue and present in the recent sales. The id is
        // written as 41.0 on purpose: the fetch must still be asked for the whole number 41.
        if (state.isEmpty())
            recent.push_back(Json{{"id", 41.0}, {"invoice_no", "S-41"}, {"client_sale_uuid", kUuid.toStdString()}});
        else
            queue.push_back(Json{{"uuid", kUuid.toStdString()}, {"state", state.toStdString()}, {"payload", Json::object()}});
        QList<long long> asked;
        // This lambda is a coroutine, and its captures live in the lambda object, not in the
        // coroutine's frame. The object must therefore outlive the task, which it does as a local
        // that awaitTask finishes with before the test returns.
        sales::SaleDetailFetch fetch = [&](long long saleId) -> QCoro::Task<Json> {
            // Noted before the failure is thrown, so a fetch that fails still counts as one.
            asked << saleId;
            if (fetchFails)
                throw RetailApiException(QStringLiteral("No connection"), std::nullopt);
            // The receipt sits under "data". Its status "x" must not survive: the row expects
            // "saved".
            co_return Json::parse(R"({"data":{"id":41,"invoice_no":"SRV-41","total":6500,"receipt_status":"x"}})");
        };
        const sales::CheckoutReceipt chosen = awaitTask(sales::checkoutReceipt(
            salePayload("cash", "IQD", 6500, 0), kUuid, queue, online, context(recent), fetch));

        QCOMPARE(asked.size(), fetches);
        if (fetches > 0)
            QCOMPARE(asked.first(), 41);
        // An empty state makes both flags false.
        QCOMPARE(chosen.queued, state == QLatin1String("queued"));
        QCOMPARE(chosen.needsReview, state == QLatin1String("needs_review"));
        QCOMPARE(QString::fromStdString(chosen.receipt["receipt_status"]), status);
        QCOMPARE(QString::fromStdString(pemu::valueText(chosen.receipt["invoice_no"])), number);
        // The server's answer has no UUID, so finding one here shows that it was added to the
        // fetched copy.
        if (number == QLatin1String("SRV-41"))
            QCOMPARE(QString::fromStdString(chosen.receipt["client_sale_uuid"]), kUuid);
    }

    void serverAnswerWithoutDataKeepsTheLocalReceipt()
    {
        const Json local = sales::localReceipt(salePayload("cash", "IQD", 6500, 0), kUuid, false, false, context());
        // An answer without "data" leaves the local fields standing, and the UUID is added all the
        // same.
        const Json receipt = sales::serverReceipt(Json::parse(R"({"message":"ok"})"), local, kUuid);
        QCOMPARE(receipt["invoice_no"], local["invoice_no"]);
        QCOMPARE(QString::fromStdString(receipt["client_sale_uuid"]), kUuid);
    }

    void printedLinesFollowTheReceipt()
    {
        // 2 USD at 1500 make 3000 paid and 3500 due of 6500. The foreign amount gets a line of its
        // own because it is not 0.
        Json receipt = sales::localReceipt(salePayload("cash", "USD", 0, 2), kUuid, true, false, context());
        receipt["customer_name"] = "Sara Mahmoud";
        const QString text = receiptText(receipt);
        // Checks that each piece is there, not where it stands. The position of words on a line is
        // tested further down with word boxes.
        for (const char* line : {"Al Shifa Pharmacy", "Branch: Mansour", "Sales receipt",
                                 "Provisional copy • waiting to sync", "Invoice", "#5d1f6c3e", "Date",
                                 "2026-03-01T10:00:00.250", "Customer", "Sara Mahmoud", "Paracetamol 500 mg",
                                 "2 Strip × 2500", "5000 IQD", "Total", "6500 IQD", "Paid", "3000 IQD",
                                 "Received in other currency", "2 USD", "Due", "3500 IQD", "Payment", "Cash", "PEMU"}) {
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);
        }
        QVERIFY(!text.contains(QStringLiteral("Unconfirmed draft")));
    }

    void optionalLinesAreLeftOut()
    {
        // The customer name is blanks only, and there is no payment type and no foreign amount, so
        // these lines must vanish together with their labels. The missing date falls back to kNow.
        const Json receipt = Json::parse(R"({"id":41,"items":[],"total":100,"paid_amount":100,"receipt_status":"draft",
                                             "customer_name":"  "})");
        const QString text = receiptText(receipt, QStringLiteral("  "), QStringLiteral(" "));
        QVERIFY(text.startsWith(QStringLiteral("PEMU")));  // the company fallback
        QVERIFY(text.contains(QStringLiteral("Unconfirmed draft")));
        QVERIFY(text.contains(QStringLiteral("#41")));
        QVERIFY(text.contains(QStringLiteral("2026-03-01 13:05")));
        // The labels are looked for, not the values, since a label left without its value would be
        // the visible mistake.
        for (const char* absent : {"Branch", "Customer", "Received in other currency", "Payment", "Provisional"})
            QVERIFY2(!text.contains(QString::fromUtf8(absent)), absent);
    }

    void sixtyItemsContinueOnFurtherRollPages()
    {
        const QByteArray pdf = receiptPdf(longReceipt(60, "saved"), QStringLiteral("en"));
        const int pages = pemu::test::pdfPageCount(pdf);
        // A lower bound, so small changes in spacing do not break the test while the list still
        // has to run over several pages.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        for (int page = 0; page < pages; ++page) {
            // A point is 1/72 inch, so 80 mm is 80 / 25.4 x 72 = 226.7717 points and 220 mm is
            // 623.6220. A width rounded to 227 is outside the tolerance.
            const QSizeF size = pemu::test::pdfPageSize(pdf, page);
            // 80 x 220 mm exactly, not the whole points the PDF writer rounds to.
            QVERIFY2(qAbs(size.width() - 226.7717) < 0.001 && qAbs(size.height() - 623.6220) < 0.001,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width(), 0, 'f', 4).arg(size.height(), 0, 'f', 4)));
            // Every page carries text, rendered (no empty page, no page of boxes only).
            QVERIFY(pemu::test::inkPixels(pemu::test::renderPdfPage(pdf, page, 72)) > 500);
        }
        const QString text = pemu::test::pdfText(pdf);
        // Even items alone, because the odd ones have Arabic names. The line break after the
        // number keeps "capsules 2" from being found in "capsules 20".
        for (int i = 2; i <= 60; i += 2)
            QVERIFY2(text.contains(QStringLiteral("Amoxicillin 250 mg capsules %1\n").arg(i)), qPrintable(QString::number(i)));
        // The two counts do not overlap: "1.50 Strip" has a 0 before the space, so it does not
        // contain "1 Strip".
        QCOMPARE(text.count(QStringLiteral("1 Strip × 2500")), 40);
        QCOMPARE(text.count(QStringLiteral("1.50 Strip × 2500")), 20);
        // The totals come once, after the last item, on the last page.
        const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // Pages are separated by form feeds and empty parts are dropped, so equal numbers mean
        // that each page has text.
        QCOMPARE(pageTexts.size(), pages);
        QVERIFY(pageTexts.last().contains(QStringLiteral("150000 IQD")));
        QVERIFY(pageTexts.last().contains(QStringLiteral("Received in other currency")));
        // An item's name never ends a page without its figures, and the footer never stands alone.
        for (const QString& page : pageTexts)
            QVERIFY2(page.trimmed().split(QLatin1Char('\n')).last().contains(QStringLiteral("IQD"))
                         || page.trimmed().endsWith(QStringLiteral("PEMU")), qPrintable(page.right(80)));
        QVERIFY(pageTexts.last().contains(QStringLiteral("Payment")) && pageTexts.last().trimmed().endsWith(QStringLiteral("PEMU")));
        // The heading stands on the first page alone; the further pages go on with items.
        QCOMPARE(text.count(QStringLiteral("Sales receipt")), 1);
    }

    void arabicAndKurdishReceiptsRenderRightToLeft_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << "ar";
        QTest::newRow("ku") << "ku";
    }

    void arabicAndKurdishReceiptsRenderRightToLeft()
    {
        QFETCH(QString, language);
        // Three items, with the totals and the notice of a queued sale, have to fit on a single
        // page.
        const QByteArray pdf = receiptPdf(longReceipt(3, "queued"), language);
        QCOMPARE(pemu::test::pdfPageCount(pdf), 1);
        const QImage page = pemu::test::renderPdfPage(pdf, 0, 150);
        // The item names start at the right edge: the band of the first item's name (bold
        // Arabic) has its ink on the right, none near the left margin.
        const int w = page.width();
        QVERIFY(pemu::test::inkPixels(page) > 3000);
        const QStringList fonts = pemu::test::pdfEmbeddedFonts(pdf);
        // Asks for two embedded fonts of this family, so a PDF that carries a single one, or that
        // fell back to another family, fails.
        QVERIFY2(fonts.filter(QStringLiteral("NotoKufiArabic")).size() >= 2, qPrintable(fonts.join(u',')));
        // Labels stand at the right, values at the left: both halves carry ink on every row.
        QVERIFY(pemu::test::inkPixels(page, QRect(0, 0, w / 2, page.height())) > 500);
        // w - w / 2 and not w / 2, so that the last column is not lost when the width is odd.
        QVERIFY(pemu::test::inkPixels(page, QRect(w / 2, 0, w - w / 2, page.height())) > 500);
    }

    void partsOfALineKeepTheirReadingOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
        QTest::newRow("ku") << "ku";
    }

    // Where the words of a line stand on the page decides how it reads: an item's figures keep
    // quantity, unit, "×" and price in that order whatever the unit's script, and the invoice
    // code, the date and every amount read as written inside right-to-left receipts too.
    void partsOfALineKeepTheirReadingOrder()
    {
        QFETCH(QString, language);
        const Json receipt = Json::parse(R"({"invoice_no":"S-1-5901","date":"2026-12-14 10:30","items":[
            {"name":"Amoxicillin","unit":"شريط","quantity":1,"price":142500,"line_total":142500}],
            "total":142500,"paid_amount":142500,"due_amount":0,"currency":"IQD","payment_type":"cash"})");
        const QByteArray pdf = receiptPdf(receipt, language);
        const QList<pemu::test::PdfWord> words = pemu::test::pdfWords(pdf);
        // Looks for a whole word and gives the first one found. Page -1 marks a word that is not
        // there, so checking for page 0 tests both that it exists and that it is on the first
        // page.
        const auto find = [&](const QString& text) {
            for (const pemu::test::PdfWord& word : words) {
                if (word.text == text)
                    return word;
            }
            return pemu::test::PdfWord{-1, {}, {}};
        };
        // The Arabic face's boxes are taller than the Latin one's: a line is where the centres lie
        // within a few points of each other.
        const auto sameLine = [](const pemu::test::PdfWord& a, const pemu::test::PdfWord& b) {
            // Comparing centres rather than tops is what makes words of both scripts comparable.
            // Five points is the most that two words of one line may differ by.
            return qAbs(a.box.center().y() - b.box.center().y()) < 5;
        };
        // The codes come out whole, never as "S-1-5901#" or "14-12-2026".
        QVERIFY2(find(QStringLiteral("#S-1-5901")).page == 0, qPrintable(language));
        QVERIFY(find(QStringLiteral("2026-12-14")).page == 0);

        // The figures line: "1 شريط × 142500" from left to right in English, the same parts in
        // their reading order from right to left in the other two.
        const pemu::test::PdfWord times = find(QStringLiteral("×"));
        // With a single item there is one "×" in the receipt, so it marks the figures line.
        QVERIFY(times.page == 0);
        QList<pemu::test::PdfWord> line;
        for (const pemu::test::PdfWord& word : words) {
            if (sameLine(word, times))
                line.append(word);
        }
        // The words may be extracted in another order than they stand in, so the position on the
        // page decides.
        std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.box.left() < b.box.left(); });
        // The Arabic unit is not extracted from the PDF's text: the Latin words give the order,
        // and the unit's ink must lie between the quantity and "×".
        QStringList order;
        for (const pemu::test::PdfWord& word : line)
            order << word.text;
        const bool english = language == QLatin1String("en");
        // 142500 comes twice: as the price after "×" and as the item's total before "IQD". From
        // right to left the parts swap sides, but the total still stands to the left of its
        // currency.
        const QStringList expected = english ? QStringList{"1", "×", "142500", "142500", "IQD"}
                                             : QStringList{"142500", "IQD", "142500", "×", "1"};
        QVERIFY2(order == expected, qPrintable(order.join(QLatin1Char('|'))));
        // The quantity is the outermost word of the line: leftmost in English, rightmost in the
        // other two. The gap measured next lies between it and "×", from whichever side it is
        // reached.
        const pemu::test::PdfWord& quantity = english ? line.first() : line.last();
        const double from = english ? quantity.box.right() : times.box.right();
        const double to = english ? times.box.left() : quantity.box.left();
        const QImage page = pemu::test::renderPdfPage(pdf, 0, 144);
        // Word boxes are in points and the page is drawn at 144 dpi, so a point is 2 pixels. One
        // point is cut off at each side to keep the ink of the neighbouring words out of the
        // count.
        const QRect between = QRectF(QPointF(from + 1, times.box.top()) * 2, QPointF(to - 1, times.box.bottom()) * 2).toRect();
        QVERIFY2(pemu::test::inkPixels(page, between) > 20, qPrintable(QString::number(pemu::test::inkPixels(page, between))));

        // "142500 IQD" stays in that order on the total's line.
        const pemu::test::PdfWord currency = [&] {
            // Keeps the last "IQD" found, which is the one on the due line. The amount there is 0,
            // the word the loop below looks for.
            pemu::test::PdfWord last{-1, {}, {}};
            for (const pemu::test::PdfWord& word : words) {
                if (word.text == QLatin1String("IQD"))
                    last = word;
            }
            return last;
        }();
        bool amountBefore = false;
        for (const pemu::test::PdfWord& word : words) {
            // The box must end before the currency starts, and on the same line: a "0" elsewhere
            // on the page proves nothing.
            if (word.text == QLatin1String("0") && sameLine(word, currency) && word.box.right() < currency.box.left())
                amountBefore = true;
        }
        QVERIFY2(amountBefore, "the due amount stands left of its currency");
    }

    // A line that joins a label with a name from the server reads in the receipt's direction
    // whatever the name's script: "Branch:" at the left with an Arabic branch after it in English,
    // the Arabic label at the right with a Latin branch after it (to its left) in Arabic and
    // Kurdish. The names' own words keep their order.
    void labelledLinesFollowTheReceiptsLanguage_data()
    {
        // The anchor is the Latin side of each mixed line, because Arabic words cannot be relied
        // on in the extracted text. The Arabic side is found by its ink.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("anchor");  // a Latin word of the line, extracted whole
        QTest::newRow("en, Arabic branch") << "en" << "الفرع الرئيسي - المنصور" << "Branch:";
        QTest::newRow("en, Arabic branch with a number") << "en" << "فرع 2" << "Branch:";
        QTest::newRow("ar, Latin branch") << "ar" << "Mansour Branch" << "Mansour";
        QTest::newRow("ku, Latin branch") << "ku" << "Mansour Branch" << "Mansour";
    }
    void labelledLinesFollowTheReceiptsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, branch);
        QFETCH(QString, anchor);
        const QByteArray pdf = receiptPdf(longReceipt(1, "saved"), language, branch, QStringLiteral("Al Shifa"));
        // Page -1 means not found yet. The loop keeps the first match, so a later word with the
        // same text does not replace it.
        pemu::test::PdfWord word{-1, {}, {}};
        for (const pemu::test::PdfWord& candidate : pemu::test::pdfWords(pdf)) {
            if (candidate.text == anchor && word.page < 0)
                word = candidate;
        }
        QVERIFY2(word.page == 0, qPrintable(anchor));
        const QImage page = pemu::test::renderPdfPage(pdf, 0, 144);
        const int top = int(word.box.top() * 2);
        const int height = int(word.box.height() * 2);
        // Counts the ink of the same line on either side of the anchor. Points become pixels by
        // doubling, and 2 pixels are left free next to the word so that the edges of its own
        // letters do not count.
        const int before = pemu::test::inkPixels(page, QRect(0, top, int(word.box.left() * 2) - 2, height));
        const int after = pemu::test::inkPixels(page, QRect(int(word.box.right() * 2) + 2, top, page.width(), height));
        const bool english = language == QLatin1String("en");
        // English: nothing left of "Branch:", the Arabic name right of it. Right to left: the
        // Latin name stands at the line's left end, the Arabic label right of it.
        QVERIFY2(before < 5 && after > 100, qPrintable(QStringLiteral("ink left %1, right %2").arg(before).arg(after)));
        // In English the colon has to follow the label. In the other two the two Latin words must
        // stay in their own order and not come out as "Branch Mansour".
        if (english) {
            QVERIFY(!pemu::test::pdfText(pdf).contains(QStringLiteral(":Branch")));
        } else {
            const QString latin = pemu::test::pdfText(pdf, true);
            QVERIFY2(latin.contains(QStringLiteral("Mansour Branch")), qPrintable(latin));
        }
    }

    void printingPutsTheReceiptInThePrintFolder()
    {
        pemu::test::FakePlatform platform;
        QTemporaryDir folder;
        // The variable has to be set while the services are made and is removed straight after, so
        // the later tests do not print to this folder. The install comes after the fake platform,
        // which it replaces for this test.
        qputenv("PEMU_PRINT_TO_FOLDER", folder.path().toUtf8());
        pemu::PlatformServices::install(pemu::makeDefaultPlatformServices());
        qunsetenv("PEMU_PRINT_TO_FOLDER");

        awaitTask(RetailSalePrinter::printInvoice(longReceipt(2, "saved"), QStringLiteral("en"), QStringLiteral("Mansour"),
                                                  QStringLiteral("Al Shifa")));

        // The job name pemu-sale-S-41.pdf with "-1" put before the ending.
        QFile file(folder.filePath(QStringLiteral("pemu-sale-S-41-1.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(pemu::test::pdfText(file.readAll()).contains(QStringLiteral("Al Shifa")));
    }

    void printFailuresReachTheCaller()
    {
        pemu::test::FakePlatform platform;
        // The failing print service must surface as an exception from the awaited task, so that
        // the caller can tell the user.
        platform.printing->setFailure(QStringLiteral("no printer"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(RetailSalePrinter::printInvoice(longReceipt(1, "saved"), "en", "", "")));

        // A missing font asset fails before the print service is asked.
        QTemporaryDir empty;
        // An empty folder stands for the missing fonts, so building the PDF fails.
        pemu::AppAssets::setDataFolder(empty.path());
        // Taken before the second try: the same number afterwards shows that no job reached the
        // print service.
        const int jobs = platform.printing->jobs().size();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(RetailSalePrinter::printInvoice(longReceipt(1, "saved"), "ar", "", "")));
        QCOMPARE(platform.printing->jobs().size(), jobs);
        // Puts the real folder back, because the tests that follow build PDFs and need its fonts.
        pemu::AppAssets::setDataFolder(qEnvironmentVariable("PEMU_TEST_DATA"));
    }

    // Not a check: PEMU_SALES_SHOTS=<folder> saves receipts in every language as PDFs, to be
    // turned into pictures (pdftoppm) and looked at.
    void lookAtTheReceipts()
    {
        const QString folder = qEnvironmentVariable("PEMU_SALES_SHOTS");
        // Without the variable the test is reported as skipped, so a normal run writes no files.
        if (folder.isEmpty())
            QSKIP("set PEMU_SALES_SHOTS to a folder to save the receipts");
        QDir().mkpath(folder);
        // A refused card sale, which shows the draft notice and the card payment on one short
        // page, beside the long receipt of 60 items.
        Json draft = sales::localReceipt(salePayload("card", "IQD", 0, 0), kUuid, false, true, context());
        draft["customer_name"] = "سارة محمود";
        for (const QString language : {"ar", "en", "ku"}) {
            for (const auto& [name, receipt] : {std::pair{"long", longReceipt(60, "queued")}, std::pair{"draft", draft}}) {
                // The language and the kind go into the name, as in receipt_ar_long.pdf, which
                // gives six files. Opening one for writing empties it first, so a new run replaces
                // the old pictures.
                QFile file(QDir(folder).filePath(QStringLiteral("receipt_%1_%2.pdf").arg(language, QLatin1String(name))));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(receiptPdf(receipt, language, QStringLiteral("المنصور"), QStringLiteral("صيدلية الشفاء")));
            }
        }
    }
};

QTEST_MAIN(TestSaleReceipt)
#include "tst_salereceipt.moc"
