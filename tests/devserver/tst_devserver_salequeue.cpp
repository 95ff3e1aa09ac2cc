// POST /sales and GET /sales/{id} of the stand-in server: a sale is checked like the retail
// server checks it, answered once per client_sale_uuid (a resend gets the first answer and
// creates nothing), and takes the sold stock off the branch catalog.
#include "core/util/NumberText.h"
#include "devserver/AmountLimits.h"
#include "devserver/DevServer.h"
#include "devserver/Faults.h"
#include "support/DevServerClient.h"
#include "support/SaleFixtures.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using pemu::devserver::Fault;
using pemu::devserver::Json;

namespace {

// The till refuses, before sending, every amount this server would refuse for its size.
static_assert(pemu::kLargestAmount == pemu::devserver::AmountLimits::kLargestAmount);

// The stand-in server's API, with the branch catalog at hand.
class Client : public pemu::test::DevServerClient {
public:
    using DevServerClient::DevServerClient;

    // Reads the catalog afresh on each call, so a test can compare the stock before and after a
    // sale. An id that is not on the page gives a null Json.
    Json product(long long id, long long branchId = 1)
    {
        const Json page = get("/catalog?branch_id=" + std::to_string(branchId) + "&after_id=0&per_page=500").second;
        for (const Json& product : page["data"]) {
            if (product["id"] == id)
                return product;
        }
        return Json();
    }
    // A sellable product: active, in stock, without batches; or one with a batch in stock.
    Json productWith(bool batches)
    {
        // One page of up to 500 is enough, because init() sets the server up with 40 products.
        const Json page = get("/catalog?branch_id=1&after_id=0&per_page=500").second;
        for (const Json& product : page["data"]) {
            // A batch needs at least 2 pieces because the batch sale below takes 2 from it. The
            // emptiness test comes first so that index 0 is read only when a batch exists.
            const bool hasBatch = !product["batches"].empty() && product["batches"][0]["quantity"].get<double>() >= 2;
            // Ten pieces leave room for the small sales of 1 or 2 made from the product, up to 4
            // within one test.
            if (product["is_active"] == true && product["stock_quantity"].get<double>() >= 10
                && (batches ? hasBatch : product["batches"].empty()))
                return product;
        }
        // Null tells the caller that the catalog has no such product; a test can then fail or skip
        // before reading fields from it.
        return Json();
    }
    // A sellable product without batches that also sells in a unit of several pieces.
    Json productWithABox()
    {
        const Json page = get("/catalog?branch_id=1&after_id=0&per_page=500").second;
        for (const Json& product : page["data"]) {
            // The factor is the number of base pieces in a unit, so a factor above 1 marks a unit
            // of several pieces.
            const bool box = std::any_of(product["units"].begin(), product["units"].end(),
                                         [](const Json& u) { return u["factor"].get<double>() > 1; });
            if (product["is_active"] == true && product["stock_quantity"].get<double>() >= 10
                && product["batches"].empty() && box)
                return product;
        }
        return Json();
    }
};

// The body checkout stores for a cash sale, on this register.
Json saleBody(const std::string& uuid, long long registerId, const Json& product, double quantity, double factor,
              double price)
{
    // The shared fixture builds the payload. The session id is set afterwards, because it exists
    // only once init() has opened the register.
    Json body = pemu::test::salePayload(uuid, product, quantity, factor, price);
    body["register_session_id"] = registerId;
    return body;
}

}  // namespace

class TestDevServerSaleQueue : public QObject {
    Q_OBJECT

private:
    // The client is built on the server and declared after it, so it is also destroyed before it
    // if cleanup() has not done so already.
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    std::unique_ptr<Client> m_owner;
    long long m_register = 0;

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so stock, sales and used
    // uuids start fresh every time.
    void init()
    {
        pemu::devserver::DevServerOptions options;
        options.products = 40;
        m_server = std::make_unique<pemu::test::DevServerFixture>(options);
        m_owner = std::make_unique<Client>(*m_server, 1);
        // Sales are refused without an open register, so one is opened here with no cash in it,
        // and its id goes into each sale body.
        m_register = m_owner->post("/sales/session/open", Json{{"branch_id", 1}, {"opening_cash", 0.0}})
                         .second["data"]["id"]
                         .get<long long>();
    }
    void cleanup()
    {
        // The client goes first, while the server it was built on still exists.
        m_owner.reset();
        m_server.reset();
    }

    void anAcceptedSaleIsStoredAndTakesItsStock()
    {
        const Json product = m_owner->productWithABox();
        QVERIFY(!product.is_null());
        const double stock = product["stock_quantity"].get<double>();
        // Sold in a unit of the product; the stock counts its factor.
        const auto unit = std::find_if(product["units"].begin(), product["units"].end(),
                                       [](const Json& u) { return u["factor"].get<double>() > 1; });
        QVERIFY(unit != product["units"].end());
        const double factor = (*unit)["factor"].get<double>();
        // Two units at 1000 each make the total of 2000 checked below, while the stock falls by 2
        // times the factor: 24 pieces for a box of 12.
        Json body = saleBody("uuid-1", m_register, product, 2, factor, 1000);
        // The factor in the body is not enough: the server looks up the unit by this id and counts
        // with its own factor.
        body["items"][0]["product_unit_id"] = (*unit)["id"];
        auto [status, answer] = m_owner->post("/sales", body);
        QCOMPARE(status, 201);
        const Json& data = answer["data"];
        QVERIFY(data["sale_id"].is_number_integer());
        QCOMPARE(data["id"], data["sale_id"]);
        // The invoice number is made of the branch and the sale id, so sale 1010 of branch 1 would
        // be S-1-1010.
        QCOMPARE(data["invoice_no"], Json("S-1-" + std::to_string(data["sale_id"].get<long long>())));
        QCOMPARE(m_owner->product(product["id"])["stock_quantity"], Json(stock - 2 * factor));

        auto [found, detail] = m_owner->get("/sales/" + std::to_string(data["sale_id"].get<long long>()) + "?branch_id=1");
        QCOMPARE(found, 200);
        QCOMPARE(detail["data"]["client_sale_uuid"], Json("uuid-1"));
        QCOMPARE(detail["data"]["total"], Json(2000.0));
        QCOMPARE(detail["data"]["items"][0]["line_total"], Json(2000.0));
        QCOMPARE(detail["data"]["payment_type"], Json("cash"));
        // The newest sale must head the list.
        QCOMPARE(m_owner->get("/sales?branch_id=1").second["data"][0]["id"], data["sale_id"]);
        QCOMPARE(m_owner->get("/sales/999999?branch_id=1").first, 404);
        // The sale exists, but another branch gets the same 404 as for an unknown id.
        QCOMPARE(m_owner->get("/sales/" + std::to_string(data["sale_id"].get<long long>()) + "?branch_id=2").first, 404);

        // The register's close counts the cash sale.
        auto [closed, summary] = m_owner->post("/sales/session/close", Json{{"branch_id", 1}, {"closing_cash_counted", 0.0}});
        // The drawer is counted at 0 although 2000 came in; the difference does not stop the
        // register from closing.
        QCOMPARE(closed, 200);
        QCOMPARE(summary["summary"]["cash_sales_total"], Json(2000.0));
    }

    void aResendGetsTheFirstAnswerAndCreatesNothing()
    {
        const Json product = m_owner->productWith(false);
        const double stock = product["stock_quantity"].get<double>();
        const Json body = saleBody("uuid-again", m_register, product, 1, 1, 500);
        // The server commits the sale, then the connection drops before the answer.
        m_server->faults().addNext("POST", "/sales", {Fault::droppedAfterEffect()});
        // The client reports status 0 when no HTTP answer arrives. The sale is already stored at
        // this point.
        QCOMPARE(m_owner->post("/sales", body).first, 0);
        // Counted after the dropped request, so the number already includes the committed sale and
        // neither resend may raise it.
        const std::size_t rows = m_owner->get("/sales?branch_id=1&per_page=100").second["data"].size();

        auto [first, answer] = m_owner->post("/sales", body);
        auto [second, again] = m_owner->post("/sales", body);
        QCOMPARE(first, 201);
        QCOMPARE(second, 201);
        // The whole answers are compared, so the sale id and the invoice number must be the same
        // too.
        QCOMPARE(again, answer);
        QCOMPARE(m_owner->get("/sales?branch_id=1&per_page=100").second["data"].size(), rows);
        // Three posts with one uuid take a single piece.
        QCOMPARE(m_owner->product(product["id"])["stock_quantity"], Json(stock - 1));
    }

    // The first answer is kept for a resend, also when the sale could no longer be made: the
    // client marks a sale the server kept for review if the resend is refused.
    void aResendIsAnsweredAsFirstAfterTheRegisterClosedOrTheStockSoldOut()
    {
        const Json product = m_owner->productWith(false);
        const double stock = product["stock_quantity"].get<double>();
        // Selling the entire stock means that a second, ordinary check of the same body would fail
        // on quantity.
        const Json all = saleBody("uuid-all", m_register, product, stock, 1, 10);
        m_server->faults().addNext("POST", "/sales", {Fault::droppedAfterEffect()});
        QCOMPARE(m_owner->post("/sales", all).first, 0);
        // Proves that the sale took effect before the connection dropped; otherwise the next post
        // would be a first sale and not a resend.
        QCOMPARE(m_owner->product(product["id"])["stock_quantity"], Json(0.0));
        auto [first, answer] = m_owner->post("/sales", all);
        QCOMPARE(first, 201);

        QCOMPARE(m_owner->post("/sales/session/close", Json{{"branch_id", 1}, {"closing_cash_counted", 0.0}}).first, 200);
        // Now both the stock and the register session would rule out a new sale, so a 201 can only
        // come from the uuid being recognised before those checks.
        auto [again, later] = m_owner->post("/sales", all);
        QCOMPARE(again, 201);
        QCOMPARE(later, answer);
        QCOMPARE(m_owner->product(product["id"])["stock_quantity"], Json(0.0));
    }

    // The stock is counted in the server's own unit factors: a claimed factor changes nothing.
    void theStockCheckTrustsOnlyTheServersUnits_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("claimedFactor");
        QTest::addColumn<QString>("unit");  // "base", "box" (a unit with a factor above 1) or "unknown"
        QTest::addColumn<int>("status");
        // The two claimed numbers multiply to about 1 piece, which would fit the stock. Counted
        // with the server's base factor, the quantity is 1e300.
        QTest::newRow("a tiny claimed factor under a huge quantity") << 1e300 << 1e-300 << "base" << 422;
        // Above zero but far too small to be a real quantity, so a bare test for greater than zero
        // would let it through.
        QTest::newRow("a tiny quantity") << 1e-300 << 1.0 << "base" << 422;
        // The quantity of 0 is a placeholder; the test works out the real one from the product's
        // stock and box size.
        QTest::newRow("boxes claimed as pieces, more than the stock") << 0.0 << 1.0 << "box" << 422;
        QTest::newRow("a unit of another product") << 1.0 << 1.0 << "unknown" << 422;
        // The opposite case: a claimed 1000 pieces per unit must neither block the sale nor take
        // more than one piece.
        QTest::newRow("pieces within the stock") << 1.0 << 1000.0 << "base" << 201;
    }

    void theStockCheckTrustsOnlyTheServersUnits()
    {
        QFETCH(double, quantity);
        QFETCH(double, claimedFactor);
        QFETCH(QString, unit);
        QFETCH(int, status);
        const Json product = m_owner->productWithABox();
        const double stock = product["stock_quantity"].get<double>();
        const auto box = std::find_if(product["units"].begin(), product["units"].end(),
                                      [](const Json& u) { return u["factor"].get<double>() > 1; });
        QVERIFY(box != product["units"].end());
        Json body = saleBody("uuid-units", m_register, product, quantity, claimedFactor, 1);
        // With a stock of 50 and boxes of 12, floor(50 / 12) + 1 gives 5 boxes. That is 60 pieces
        // and too many, while 5 single pieces would fit.
        if (unit == "box") {
            // Just over the stock in boxes, though within it counted as pieces.
            quantity = std::floor(stock / (*box)["factor"].get<double>()) + 1;
            body["items"][0]["quantity"] = quantity;
            body["items"][0]["product_unit_id"] = (*box)["id"];
        } else if (unit == "unknown") {
            body["items"][0]["product_unit_id"] = 987654;
        }
        // At a price of 1 the quantity is also the total, so the sale is paid in full. The cap
        // keeps the paid amount within the largest accepted one when the quantity is 1e300.
        body["paid_amount"] = std::min(quantity, 1e12);
        auto [answered, answer] = m_owner->post("/sales", body);
        QCOMPARE(answered, status);
        const double left = m_owner->product(product["id"])["stock_quantity"].get<double>();
        // An accepted sale takes the quantity in base pieces whatever factor was claimed, and a
        // refused one takes nothing.
        QCOMPARE(left, status == 201 ? stock - quantity : stock);
    }

    void aSaleIsChecked_data()
    {
        // The change is a keyword that picks one edit in the test body, and the field is the key
        // that must appear under errors.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("field");
        QTest::newRow("register not open") << "register" << "register_session_id";
        QTest::newRow("unknown product") << "product" << "items";
        QTest::newRow("no items") << "no items" << "items";
        QTest::newRow("more than the stock") << "stock" << "items";
        QTest::newRow("zero quantity") << "zero quantity" << "items";
        QTest::newRow("unknown batch") << "batch" << "items";
        QTest::newRow("cash below the total") << "underpaid" << "paid_amount";
        QTest::newRow("partial without customer") << "partial" << "customer_name";
        QTest::newRow("credit without customer") << "credit" << "customer_name";
        // A card payment must match the total: here 1500 is sent for a sale of 2000.
        QTest::newRow("card of another amount") << "card" << "paid_card_amount";
        QTest::newRow("negative card amount") << "negative card" << "paid_card_amount";
        // Cash paid in full: only the card amount is at fault, and it is the one named.
        QTest::newRow("cash in full with a negative card amount") << "cash, negative card" << "paid_card_amount";
        // The price of 1e13 is above the limit while the 1e12 paid is still allowed, so the fault
        // lies with the line.
        QTest::newRow("line price beyond any amount") << "huge price" << "items";
        QTest::newRow("unknown currency") << "currency" << "paid_currency";
        QTest::newRow("unknown payment type") << "type" << "payment_type";
        QTest::newRow("no uuid") << "uuid" << "client_sale_uuid";
    }

    void aSaleIsChecked()
    {
        QFETCH(QString, change);
        QFETCH(QString, field);
        const Json product = m_owner->productWith(false);
        const double stock = product["stock_quantity"].get<double>();
        // Two pieces at 1000, a cash sale of 2000 that would be accepted as it stands. Each row
        // then spoils one aspect of it.
        Json body = saleBody("uuid-checked", m_register, product, 2, 1, 1000);
        // The next id after the open session has never been opened on this fresh server.
        if (change == "register")
            body["register_session_id"] = m_register + 1;
        else if (change == "product")
            body["items"][0]["product_id"] = 987654;
        else if (change == "no items")
            body["items"] = Json::array();
        else if (change == "stock")
            body["items"][0]["quantity"] = stock + 1;
        else if (change == "zero quantity")
            body["items"][0]["quantity"] = 0;
        else if (change == "batch")
            body["items"][0]["stock_batch_id"] = 424242;
        else if (change == "underpaid")
            body["paid_amount"] = 1999.0;
        else if (change == "partial")
            body["payment_type"] = "partial", body["paid_amount"] = 1000.0;
        else if (change == "credit")
            body["payment_type"] = "credit", body["paid_amount"] = 0;
        else if (change == "card")
            body["payment_type"] = "card", body["paid_amount"] = 0, body["paid_card_amount"] = 1500.0;
        else if (change == "negative card")
            body["payment_type"] = "card", body["paid_amount"] = 0, body["paid_card_amount"] = -2000.0;
        else if (change == "cash, negative card")
            body["paid_card_amount"] = -2000.0;
        else if (change == "huge price")
            body["items"][0]["price"] = 1e13, body["paid_amount"] = 1e12;
        else if (change == "currency")
            body["paid_currency"] = "EUR";
        else if (change == "type")
            body["payment_type"] = "voucher";
        else if (change == "uuid")
            body.erase("client_sale_uuid");
        auto [status, answer] = m_owner->post("/sales", body);
        QCOMPARE(status, 422);
        QVERIFY(answer["errors"].contains(field.toStdString()));
        QVERIFY(answer["message"].is_string());
        // A refusal must come before any stock is taken, whichever check fails.
        QCOMPARE(m_owner->product(product["id"])["stock_quantity"], Json(stock));
    }

    void paymentsThatFitAreAccepted()
    {
        const Json product = m_owner->productWith(false);
        // Each of the three sales has its own uuid. With a shared one, the later posts would just
        // repeat the first answer and test nothing.
        Json partial = saleBody("uuid-partial", m_register, product, 2, 1, 1000);
        partial["payment_type"] = "partial";
        // 500 of 2000 is enough for a partial payment because a customer is named to carry the
        // rest.
        partial["paid_amount"] = 500.0;
        partial["customer_name"] = "سارة";
        QCOMPARE(m_owner->post("/sales", partial).first, 201);
        Json foreign = saleBody("uuid-usd", m_register, product, 1, 1, 3000);
        foreign["paid_currency"] = "USD";
        foreign["paid_amount"] = 0;
        // Two dollars at 1500 dinars cover the 3000 exactly, with no dinars paid beside them.
        foreign["paid_amount_foreign"] = 2.0;
        QCOMPARE(m_owner->post("/sales", foreign).first, 201);
        Json card = saleBody("uuid-card", m_register, product, 1, 1, 750);
        card["payment_type"] = "card";
        card["paid_amount"] = 0;
        card["paid_card_amount"] = 750.0;
        QCOMPARE(m_owner->post("/sales", card).first, 201);
    }

    // 10^12 is the largest amount a sale carries: its total, each amount paid, and an amount in
    // dollars at its value in dinars (1500 a dollar) too. A cent more is refused, naming the field
    // at fault, and no stock is taken.
    void theAmountLimitHoldsForTheTotalAndEveryPaidAmount_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("price");  // of each of two pieces
        QTest::addColumn<QString>("paidKey");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("refused");  // the field named; empty when the sale is taken
        // Cash may exceed the total, here 2000, so the limit on a paid amount can be tested apart
        // from the limit on the total.
        QTest::newRow("cash of 10^12") << "cash" << 1000.0 << "paid_amount" << 1e12 << "";
        // Near 10^12 a double still resolves steps of about 0.0001, so the extra cent is not lost
        // to rounding.
        QTest::newRow("cash a cent above") << "cash" << 1000.0 << "paid_amount" << 1000000000000.01 << "paid_amount";
        QTest::newRow("a total of 10^12 in cash") << "cash" << 5e11 << "paid_amount" << 1e12 << "";
        QTest::newRow("a total of 10^12 by card") << "card" << 5e11 << "paid_card_amount" << 1e12 << "";
        // Twice 500000000000.005 is 1000000000000.01, the same as the card amount. The payment
        // matches, so the oversized total is what must be named.
        QTest::newRow("a total a cent above, by card")
            << "card" << 500000000000.005 << "paid_card_amount" << 1000000000000.01 << "items";
        QTest::newRow("a card amount a cent above") << "card" << 1000.0 << "paid_card_amount" << 1000000000000.01
                                                    << "paid_card_amount";
        // 666666666.66 times 1500 is 999999999990, ten dinars under the limit. One cent more, in
        // the next row, gives 1000000000005.
        QTest::newRow("dollars worth just under 10^12") << "cash" << 1000.0 << "paid_amount_foreign" << 666666666.66 << "";
        QTest::newRow("dollars worth a little above 10^12")
            << "cash" << 1000.0 << "paid_amount_foreign" << 666666666.67 << "paid_amount_foreign";
        // The bare number would pass as dinars; its value of 1.5 times 10^15 is what gets it
        // refused.
        QTest::newRow("10^12 dollars") << "cash" << 1000.0 << "paid_amount_foreign" << 1e12 << "paid_amount_foreign";
        QTest::newRow("10^12 dollars, partly") << "partial" << 1e11 << "paid_amount_foreign" << 1e12
                                               << "paid_amount_foreign";
    }

    void theAmountLimitHoldsForTheTotalAndEveryPaidAmount()
    {
        QFETCH(QString, type);
        QFETCH(double, price);
        QFETCH(QString, paidKey);
        QFETCH(double, paid);
        QFETCH(QString, refused);
        const Json product = m_owner->productWith(false);
        const double stock = product["stock_quantity"].get<double>();
        Json body = saleBody("uuid-limit", m_register, product, 2, 1, price);
        body["payment_type"] = type.toStdString();
        // Cleared first so that the amount under test is the only one paid. When the key is
        // paid_amount itself, the later assignment overwrites this zero.
        body["paid_amount"] = 0;
        if (paidKey == "paid_amount_foreign")
            body["paid_currency"] = "USD";
        // A partial sale without a customer is refused for that alone, which would hide the amount
        // check.
        if (type == "partial")
            body["customer_name"] = "سارة";
        body[paidKey.toStdString()] = paid;
        auto [status, answer] = m_owner->post("/sales", body);
        if (refused.isEmpty()) {
            QCOMPARE(status, 201);
            QCOMPARE(m_owner->product(product["id"])["stock_quantity"], Json(stock - 2));
            return;
        }
        QCOMPARE(status, 422);
        // Prints the whole answer on failure, so the log shows which fields were named instead.
        QVERIFY2(answer["errors"].contains(refused.toStdString()), answer.dump().c_str());
        QCOMPARE(m_owner->product(product["id"])["stock_quantity"], Json(stock));
    }

    void aBatchSaleTakesTheBatchStock()
    {
        const Json product = m_owner->productWith(true);
        // Whether a batch product is in stock depends on the seeded catalog, so its absence skips
        // the test instead of failing it.
        if (product.is_null())
            QSKIP("the seeded catalog has no batch product in stock");
        const Json batch = product["batches"][0];
        Json body = saleBody("uuid-batch", m_register, product, 2, 1, 100);
        // Naming the batch ties the sale to it; without the id the body would be an ordinary sale
        // of the product.
        body["items"][0]["stock_batch_id"] = batch["id"];
        QCOMPARE(m_owner->post("/sales", body).first, 201);
        const Json after = m_owner->product(product["id"]);
        // Both figures must fall by the same 2 pieces, or the batches and the product's stock
        // would drift apart.
        QCOMPARE(after["batches"][0]["quantity"], Json(batch["quantity"].get<double>() - 2));
        QCOMPARE(after["stock_quantity"], Json(product["stock_quantity"].get<double>() - 2));
    }
};

QTEST_GUILESS_MAIN(TestDevServerSaleQueue)
#include "tst_devserver_salequeue.moc"
