/*
 * Checks the cart rules as plain functions on JSON values: making a line, adding one unit,
 * stepping a quantity, totals, the checkout condition and reserved stock. No controller, store or
 * event loop takes part. A change goes in as cart, queue and product data and comes back as a new
 * cart, or as an empty optional when the stock does not allow it. Stock is counted in base units,
 * quantity times factor, over the cart lines and the sales still waiting in the queue.
 */
#include "features/sales/SalesCartRules.h"
#include "features/sales/SalesProductRules.h"
#include "features/sales/SalesValues.h"

#include <QtTest>

using namespace pemu;

namespace {

// Passed wherever a rule needs the name of the base unit, which the products here do not carry.
const QString kPiece = QStringLiteral("Piece");

Json parsed(const char* text)
{
    return Json::parse(text);
}

// The batch id comes before the unit id in the parameters, though not in the line itself:
// cartLine(1, 2, 10, 7) is product 1, quantity 2, factor 10, batch 7. The stock snapshot is 0, so
// a line made here suits tests that do not depend on it.
Json cartLine(long long productId, double quantity, double factor, Json batchId = Json(), Json unitId = Json(),
              double price = 1000)
{
    return Json{{"product_id", productId}, {"product_unit_id", std::move(unitId)}, {"stock_batch_id", std::move(batchId)},
                {"product_name", "P"},      {"unit_name", "Piece"},              {"quantity", quantity},
                {"price", price},           {"factor", factor},                  {"stock_quantity", 0.0},
                {"barcode", ""}};
}

// Wraps items the way the queue stores a sale: the state outside, the lines under payload.items.
Json queuedSale(const char* state, Json items)
{
    return Json{{"state", state}, {"payload", Json{{"items", std::move(items)}}}};
}

// The base unit for a sale without a batch, so the price comes from the product.
Json baseUnit(const Json& product)
{
    return sales::baseUnitChoice(product, nullptr, kPiece);
}

}  // namespace

class TestSalesCartRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Compares the dumped text, so key order and number form count as well as values: quantity is
    // the integer 1, price the decimal 1500.0. The factor 0 turns into 0.0001, and the unit's
    // empty barcode is replaced by the product's P-1.
    void newLineKeepsItsKeyOrder()
    {
        const Json product = parsed(R"({"id":12,"name":"Panadol","barcode":"P-1","stock_quantity":40,
            "units":[{"id":4,"name":"Strip","factor":0,"sale_price":1500,"barcode":""}]})");
        const Json line = sales::makeCartLine(product, sales::canonicalUnits(product)[0], nullptr, kPiece);
        QCOMPARE(QString::fromStdString(line.dump()),
                 QStringLiteral(R"({"product_id":12,"product_unit_id":4,"stock_batch_id":null,"product_name":"Panadol",)"
                                R"("unit_name":"Strip","quantity":1,"price":1500.0,"factor":0.0001,"stock_quantity":40.0,)"
                                R"("barcode":"P-1"})"));
    }

    // What one more unit may take, in base units.
    void addOneChecksTheStock_data()
    {
        QTest::addColumn<QString>("cart");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<int>("unit");  // -1 the base unit, else the canonical unit
        QTest::addColumn<bool>("added");
        // One box of factor 10 takes the whole stock of 10, so neither another box (20) nor a
        // single piece (11) fits.
        const QString lineOfBox = R"([{"product_id":1,"product_unit_id":5,"stock_batch_id":null,"quantity":1,"factor":10}])";
        QTest::newRow("stock 10 held by a box: one more box") << lineOfBox << "[]" << 0 << false;
        QTest::newRow("stock 10 held by a box: one base unit") << lineOfBox << "[]" << -1 << false;
        // The queued item has no factor and counts as 1 each: 4 held plus 10 for the box is 14,
        // over 10.
        QTest::newRow("queued sale holds 4: a box does not fit")
            << "[]" << R"([{"state":"queued","payload":{"items":[{"product_id":1,"quantity":4}]}}])" << 0 << false;
        // The waiting sale holds 2 x 2 = 4 and the cart 5; one more piece makes exactly 10, and
        // reaching the stock is allowed.
        QTest::newRow("needs-review sale holds 4: 6 base units fit")
            << R"([{"product_id":1,"product_unit_id":null,"stock_batch_id":null,"unit_name":"Piece","quantity":5,"factor":1,"price":100.0}])"
            << R"([{"state":"needs_review","payload":{"items":[{"product_id":1,"quantity":2,"factor":2}]}}])" << -1 << true;
        // If the 4 were still held, the box would need 14; it fits only because a sent sale no
        // longer counts.
        QTest::newRow("sent sale holds nothing")
            << "[]" << R"([{"state":"sent","payload":{"items":[{"product_id":1,"quantity":4}]}}])" << 0 << true;
    }
    void addOneChecksTheStock()
    {
        QFETCH(QString, cart);
        QFETCH(QString, queue);
        QFETCH(int, unit);
        QFETCH(bool, added);
        const Json product = parsed(R"({"id":1,"name":"P","stock_quantity":10,"sale_price":100,
            "units":[{"id":5,"name":"Box","factor":10,"sale_price":900}]})");
        const Json chosen = unit < 0 ? baseUnit(product) : sales::canonicalUnits(product)[std::size_t(unit)];
        // An empty optional means refused. The product has no batches, so the limit is its own
        // stock of 10.
        const std::optional<Json> after = sales::addOne(Json::parse(cart.toStdString()), Json::parse(queue.toStdString()),
                                                        product, chosen, nullptr, kPiece);
        QCOMPARE(after.has_value(), added);
    }

    // A line is shared only when product, unit and batch all match. Two boxes from batch 31 become
    // one line of quantity 2, while the box from batch 32 and the piece from batch 31 each open a
    // new line.
    void sameUnitGrowsOneLineOtherUnitsMakeNewOnes()
    {
        const Json product = parsed(R"({"id":1,"name":"P","stock_quantity":100,"sale_price":100,"track_batches":true,
            "units":[{"id":5,"name":"Box","factor":10,"sale_price":900}],
            "batches":[{"id":31,"quantity":50},{"id":32,"quantity":50}]})");
        const Json box = sales::canonicalUnits(product)[0];
        const Json batchA = product["batches"][0];
        const Json batchB = product["batches"][1];
        Json cart = Json::array();
        // Dereferencing without a check relies on the stock being ample: batch 31 ends up holding
        // 2 x 10 + 1 = 21 of 50, batch 32 only 10 of 50.
        cart = *sales::addOne(cart, Json::array(), product, box, &batchA, kPiece);
        cart = *sales::addOne(cart, Json::array(), product, box, &batchA, kPiece);
        QCOMPARE(cart.size(), std::size_t(1));
        QCOMPARE(sales::num(cart[0]["quantity"]), 2.0);
        cart = *sales::addOne(cart, Json::array(), product, box, &batchB, kPiece);
        cart = *sales::addOne(cart, Json::array(), product, sales::baseUnitChoice(product, &batchA, kPiece), &batchA, kPiece);
        QCOMPARE(cart.size(), std::size_t(3));
    }

    // Departure: units without an id (products made on the device) never share a line.
    void unitsWithoutIdsKeepTheirOwnLines()
    {
        const Json product = parsed(R"({"id":-3,"name":"Local","stock_quantity":100,"sale_price":100,
            "units":[{"name":"Box","factor":10,"sale_price":900},{"name":"Pack","factor":5,"sale_price":480}]})");
        const Json units = sales::canonicalUnits(product);
        Json cart = *sales::addOne(Json::array(), Json::array(), product, units[0], nullptr, kPiece);
        cart = *sales::addOne(cart, Json::array(), product, units[1], nullptr, kPiece);
        cart = *sales::addOne(cart, Json::array(), product, baseUnit(product), nullptr, kPiece);
        cart = *sales::addOne(cart, Json::array(), product, units[1], nullptr, kPiece);
        QCOMPARE(cart.size(), std::size_t(3));
        QCOMPARE(cart[0]["factor"], Json(10.0));
        QCOMPARE(cart[1]["factor"], Json(5.0));
        QCOMPARE(sales::num(cart[1]["quantity"]), 2.0);
        QCOMPARE(cart[2]["factor"], Json(1.0));
    }

    // Departure: sums of factors are compared with a tolerance for binary rounding.
    void threeTenthsFitAStockOfPointThree()
    {
        const Json product = parsed(R"({"id":1,"name":"Syrup","stock_quantity":0.3,"sale_price":100,
            "units":[{"id":2,"name":"Dose","factor":0.1,"sale_price":10}]})");
        const Json dose = sales::canonicalUnits(product)[0];
        Json cart = Json::array();
        for (int i = 0; i < 3; ++i) {
            const std::optional<Json> after = sales::addOne(cart, Json::array(), product, dose, nullptr, kPiece);
            QVERIFY2(after.has_value(), qPrintable(QStringLiteral("dose %1").arg(i + 1)));
            cart = *after;
        }
        // The tolerance must stay far smaller than one dose: a fourth would need 0.4 and is
        // refused.
        QVERIFY(!sales::addOne(cart, Json::array(), product, dose, nullptr, kPiece));
        // The steps follow the same rule: down to 2 and up to 3 again.
        const ProductList products = ProductList::fromJson(Json::array({product}));
        // Going back up compares the same 0.3 again, this time through stepQuantity, so both
        // functions need the tolerance.
        cart = *sales::stepQuantity(cart, Json::array(), products, 0, -1);
        QVERIFY(sales::stepQuantity(cart, Json::array(), products, 0, +1).has_value());
    }

    void quantityStepsStayWithinTheStock_data()
    {
        QTest::addColumn<QString>("products");
        QTest::addColumn<QString>("cart");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<double>("step");
        // 0 means that the step removed the only line.
        QTest::addColumn<int>("expectedLines");     // -1: refused
        QTest::addColumn<double>("expectedQuantity");  // of line 0 after the step

        const QString stock5 = R"([{"id":1,"stock_quantity":5}])";
        // Line A holds 2 x 1 and line B 1 x 2, together 4 of the stock of 5, which leaves room for
        // exactly one more piece.
        const QString linesAB =
            R"([{"product_id":1,"stock_batch_id":null,"quantity":2,"factor":1},{"product_id":1,"stock_batch_id":null,"quantity":1,"factor":2}])";
        // Factor 9 is above the stock of 5, so a stock check before the removal would leave the
        // line stuck in the cart.
        QTest::newRow("quantity 1, minus removes without a check") << stock5
            << R"([{"product_id":1,"stock_batch_id":null,"quantity":1,"factor":9}])" << "[]" << -1.0 << 0 << 0.0;
        QTest::newRow("A plus: 2 + 3 = 5 allowed") << stock5 << linesAB << "[]" << 1.0 << 2 << 3.0;
        // B holds 2 and A would hold 4.
        QTest::newRow("A at 3, plus: 2 + 4 = 6 refused") << stock5
            << R"([{"product_id":1,"stock_batch_id":null,"quantity":3,"factor":1},{"product_id":1,"stock_batch_id":null,"quantity":1,"factor":2}])"
            << "[]" << 1.0 << -1 << 0.0;
        // The sale holds 3 and the line would take 3, which makes 6 against 5.
        QTest::newRow("queued sale holds 3: 2 -> 3 refused") << stock5
            << R"([{"product_id":1,"stock_batch_id":null,"quantity":2,"factor":1}])"
            << R"([{"state":"queued","payload":{"items":[{"product_id":1,"quantity":3,"factor":1}]}}])" << 1.0 << -1 << 0.0;
        // This item has no factor, so it also covers the default of 1.
        QTest::newRow("needs-review sale holds 3 the same way") << stock5
            << R"([{"product_id":1,"stock_batch_id":null,"quantity":2,"factor":1}])"
            << R"([{"state":"needs_review","payload":{"items":[{"product_id":1,"quantity":3}]}}])" << 1.0 << -1 << 0.0;
        // Batch 7 goes from 2 to its full 3. Counting the 2 pieces of batch 8 against it would
        // give 5 and a refusal.
        QTest::newRow("batches do not limit each other")
            << R"([{"id":1,"stock_quantity":100,"batches":[{"id":7,"quantity":3},{"id":8,"quantity":2}]}])"
            << R"([{"product_id":1,"stock_batch_id":7,"quantity":2,"factor":1},{"product_id":1,"stock_batch_id":8,"quantity":2,"factor":1}])"
            << "[]" << 1.0 << 2 << 3.0;
        // The product's stock of 100 does not help: a fourth piece is more than the 3 in the
        // batch.
        QTest::newRow("batch bound by its own quantity")
            << R"([{"id":1,"stock_quantity":100,"batches":[{"id":7,"quantity":3}]}])"
            << R"([{"product_id":1,"stock_batch_id":7,"quantity":3,"factor":1}])" << "[]" << 1.0 << -1 << 0.0;
        // The new quantity is what gets checked, also on the way down: 5 to 4 is still above 2.
        QTest::newRow("stock lowered below the line: minus refused while above") << R"([{"id":1,"stock_quantity":2}])"
            << R"([{"product_id":1,"stock_batch_id":null,"quantity":5,"factor":1}])" << "[]" << -1.0 << -1 << 0.0;
        // With no stock left at all, the line can still be taken out, because a step to 0 is not
        // checked.
        QTest::newRow("stock lowered: a step to 0 still removes") << R"([{"id":1,"stock_quantity":0}])"
            << R"([{"product_id":1,"stock_batch_id":null,"quantity":1,"factor":1}])" << "[]" << -1.0 << 0 << 0.0;
        // The empty product list makes the line's own stock_quantity the limit: 2 to 3 just
        // reaches it, and in the next row 3 to 4 goes past it.
        QTest::newRow("product gone: bounded by the line's snapshot") << "[]"
            << R"([{"product_id":1,"stock_batch_id":null,"quantity":2,"factor":1,"stock_quantity":3}])" << "[]" << 1.0 << 1
            << 3.0;
        QTest::newRow("product gone: snapshot reached") << "[]"
            << R"([{"product_id":1,"stock_batch_id":null,"quantity":3,"factor":1,"stock_quantity":3}])" << "[]" << 1.0 << -1
            << 0.0;
    }
    void quantityStepsStayWithinTheStock()
    {
        QFETCH(QString, products);
        QFETCH(QString, cart);
        QFETCH(QString, queue);
        QFETCH(double, step);
        QFETCH(int, expectedLines);
        QFETCH(double, expectedQuantity);
        const Json before = Json::parse(cart.toStdString());
        const std::optional<Json> after = sales::stepQuantity(
            before, Json::parse(queue.toStdString()), ProductList::fromJson(Json::parse(products.toStdString())), 0, step);
        // A refusal has no cart to look at, so the test returns before the optional is
        // dereferenced.
        if (expectedLines < 0) {
            QVERIFY(!after);
            return;
        }
        QVERIFY(after);
        QCOMPARE(int(after->size()), expectedLines);
        if (expectedLines == int(before.size()))
            QCOMPARE(sales::num((*after)[0]["quantity"]), expectedQuantity);
    }

    // The total is 1.5 x 2 + 2.4 x 10 = 27: a price given as text is read as a number, and the
    // unreadable "x" adds nothing.
    void totalsAndItemCount()
    {
        const Json cart = parsed(R"([{"quantity":1.5,"price":2},{"quantity":2.4,"price":"10"},{"quantity":1,"price":"x"}])");
        QCOMPARE(sales::cartTotal(cart), 27.0);
        QCOMPARE(sales::cartItemCount(cart), 5LL);
        QCOMPARE(sales::cartItemCount(parsed(R"([{"quantity":1.5},{"quantity":2.4}])")), 4LL);
        QCOMPARE(sales::cartItemCount(Json::array()), 0LL);
        const Json twoDecimals = parsed(R"({"base_decimals":2})");
        QCOMPARE(sales::money(1.5, twoDecimals), QStringLiteral("1.50"));
        QCOMPARE(sales::money(3 * 1.5, twoDecimals), QStringLiteral("4.50"));
    }

    // The first row meets all three conditions and each later row breaks just one, so a failure
    // points at the condition that was lost.
    void checkoutIsOffered_data()
    {
        QTest::addColumn<bool>("lines");
        QTest::addColumn<int>("session");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("offered");
        QTest::newRow("lines, register, idle") << true << 41 << false << true;
        QTest::newRow("empty cart") << false << 41 << false << false;
        QTest::newRow("no register") << true << 0 << false << false;
        QTest::newRow("busy") << true << 41 << true << false;
    }
    void checkoutIsOffered()
    {
        QFETCH(bool, lines);
        QFETCH(int, session);
        QFETCH(bool, busy);
        QFETCH(bool, offered);
        // The line's content is arbitrary; what matters is whether the cart has one.
        const Json cart = lines ? Json::array({cartLine(1, 1, 1)}) : Json::array();
        QCOMPARE(sales::checkoutOffered(cart, session, busy), offered);
    }

    // Reserved stock is summed over cart lines and over sales in the states queued and
    // needs_review. The failed sale's 100 pieces are left out, and a payload that is not an object
    // is skipped without stopping the count.
    void reservedCountsCartAndUnsentSales()
    {
        const Json cart = Json::array({cartLine(1, 2, 10, 7), cartLine(1, 3, 1, 8), cartLine(2, 5, 1)});
        // The second sale writes its product id as the text "1", which must match the number 1 in
        // the other lines.
        const Json queue = Json::array({queuedSale("queued", parsed(R"([{"product_id":1,"stock_batch_id":7,"quantity":4}])")),
                                        queuedSale("needs_review", parsed(R"([{"product_id":"1","quantity":1,"factor":3}])")),
                                        queuedSale("failed", parsed(R"([{"product_id":1,"quantity":100}])")),
                                        Json{{"state", "queued"}, {"payload", "broken"}}});
        // A null batch counts the product across its batches: 2 x 10 and 3 from the cart, then 4
        // and 1 x 3 from the queue, 30 in all.
        QCOMPARE(sales::reservedQuantity(cart, queue, "1", Json()), 20.0 + 3 + 4 + 3);
        // For batch 7 only lines naming that batch count. The needs_review item names none, so its
        // 3 stay out.
        QCOMPARE(sales::reservedQuantity(cart, queue, "1", Json(7)), 20.0 + 4);
        QCOMPARE(sales::reservedQuantity(cart, queue, "1", Json(7), 0), 4.0);
        QCOMPARE(sales::reservedQuantity(cart, queue, "2", Json()), 5.0);
    }
};

// These rules need no window, so the GUILESS variant runs them with a QCoreApplication and no
// display.
QTEST_GUILESS_MAIN(TestSalesCartRules)
#include "tst_salescartrules.moc"
