// The stand-in server's purchasing routes: options, the filtered and paged list, one invoice,
// idempotent creation, edits that need a reason, field errors and scripted faults.
#include "devserver/DevServer.h"
#include "devserver/Faults.h"
#include "devserver/PurchaseRoutes.h"
#include "support/DevServerFixture.h"

#include <httplib.h>

#include <QtTest>

#include <functional>

using pemu::devserver::Fault;
using pemu::devserver::Json;

namespace {

// Talks to the server as one user: the token is fetched once and sent with every request. Each
// call gives the status and the decoded body, and status 0 stands for a request that got no
// response at all.
class Client {
public:
    Client(pemu::test::DevServerFixture& server, long long userId)
        : m_http("127.0.0.1", server.server().port()), m_token(server.tokenFor(userId).toStdString())
    {
        m_http.set_read_timeout(60, 0);
        m_http.set_write_timeout(60, 0);
    }

    std::pair<int, Json> get(const std::string& path) { return read(m_http.Get("/api/v1/retail" + path, headers())); }
    std::pair<int, Json> post(const std::string& path, const Json& body)
    {
        return read(m_http.Post("/api/v1/retail" + path, headers(), body.dump(), "application/json"));
    }
    std::pair<int, Json> put(const std::string& path, const Json& body)
    {
        return read(m_http.Put("/api/v1/retail" + path, headers(), body.dump(), "application/json"));
    }

private:
    // A lost connection becomes {0, null} instead of an access to a missing response. The test of
    // the resent purchase relies on this 0 when the server drops its answer.
    static std::pair<int, Json> read(const httplib::Result& result)
    {
        if (!result)
            return {0, Json()};
        return {result->status, Json::parse(result->body, nullptr, false)};
    }
    // Signs every request, and is called anew each time because the httplib calls take the headers
    // along with the path.
    httplib::Headers headers() const { return {{"Authorization", "Bearer " + m_token}, {"Accept", "application/json"}}; }

    httplib::Client m_http;
    std::string m_token;
};

// A body the server takes (one product line of 10 at 1500 IQD, paid in cash), with `patch`
// merged over it.
Json purchaseBody(const char* patch)
{
    Json body =
    Json::parse(R"({"operation_uuid": "", "branch_id": 1, "supplier_id": 2, "date": "2026-12-01",
        "notes": "INV-77", "payment_type": "cash", "paid_amount": "15000.00", "currency": "IQD",
        "exchange_rate": 1.0, "invoice_discount_type": "none", "invoice_discount_value": 0,
        "shipping_expense": "", "customs_expense": "0", "transport_expense": "0", "labor_expense": "0",
        "other_expense": "0", "items": [{"type": "product", "product_id": 3, "product_unit_id": null,
        "quantity": 10, "paid_quantity": 10, "bonus_quantity": 0, "cost": 1500.0, "sale_price": 0,
        "batch_no": "", "expiry_date": "", "line_discount_type": "none", "line_discount_value": 0}]})");
    // A merge patch replaces an array as a whole and removes a key whose value is null. {"items":
    // []} therefore leaves no lines, and a test that wants to change one field of the line edits
    // body["items"][0] itself.
    body.merge_patch(Json::parse(patch));
    return body;
}

}  // namespace

// Each test builds its own server, so it starts from the same demo invoices and may create or edit
// purchases without disturbing the others.
class TestDevServerPurchases : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void optionsHoldSuppliersWithCurrencyAndRate()
    {
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        auto [status, answer] = owner.get("/purchase-options?branch_id=1");
        QCOMPARE(status, 200);
        const Json& data = answer["data"];
        QCOMPARE(data["base_currency"], Json("IQD"));
        QCOMPARE(data["suppliers"].size(), std::size_t(8));
        // The comparison takes the whole object, so it also fixes that a supplier carries its own
        // currency and rate. The rate of 1500 agrees with the one USD has in the list of
        // currencies below.
        QCOMPARE(data["suppliers"][1], Json::parse(R"({"id": 2, "name": "Pioneer Pharmaceuticals",
            "currency": "USD", "rate_to_base": 1500})"));
        QCOMPARE(data["suppliers"][0]["currency"], Json("IQD"));
        QCOMPARE(data["currencies"][1], Json::parse(R"({"code": "USD", "name": "دولار أمريكي", "rate_to_base": 1500})"));
        QCOMPARE(data["categories"].size(), std::size_t(12));
        QCOMPARE(data["products"].size(), std::size_t(300));
        QCOMPARE(data["products"][0]["id"], Json(1));
        QVERIFY(data["print_settings"].is_object());

        Client cashier(server, 2);  // no "purchases.manage"
        // User 2 is asked about branch 2, where this user may sell, so the refusal comes from the
        // missing right and not from the branch.
        QCOMPARE(cashier.get("/purchase-options?branch_id=2").first, 403);
    }

    // Each row pairs a query with a condition that every invoice found must meet. The lambdas are
    // wrapped in std::function because the type of a value has to match the type of its column
    // exactly.
    void theListPagesAndEveryFilterHolds_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<std::function<bool(const Json&)>>("holds");
        QTest::newRow("supplier") << "supplier_id=2"
                                  << std::function([](const Json& p) { return p["supplier_id"] == 2; });
        QTest::newRow("payment status") << "payment_status=partial"
                                        << std::function([](const Json& p) { return p["payment_status"] == "partial"; });
        QTest::newRow("payment type") << "payment_type=credit"
                                      << std::function([](const Json& p) { return p["payment_type"] == "credit"; });
        QTest::newRow("currency, any case") << "currency=usd"
                                            << std::function([](const Json& p) { return p["currency"] == "USD"; });
        // Dates written as year, month and day sort as text in the order of time, so plain string
        // comparison is enough. Both ends belong to the range.
        QTest::newRow("dates") << "from=2026-06-01&to=2026-08-31" << std::function([](const Json& p) {
            const std::string date = p["date"];
            return date >= "2026-06-01" && date <= "2026-08-31";
        });
        QTest::newRow("totals") << "total_from=100000.0&total_to=500000.0" << std::function([](const Json& p) {
            const double total = p["total_amount"];
            return total >= 100000 && total <= 500000;
        });
        // One line with the product is enough for the invoice to match; its other lines may hold
        // anything.
        QTest::newRow("product") << "product_id=5" << std::function([](const Json& p) {
            for (const Json& line : p["items"])
                if (line["product_id"] == 5)
                    return true;
            return false;
        });
        // The category is read from the line, so it too matches through any one of the lines.
        QTest::newRow("category") << "category_id=2" << std::function([](const Json& p) {
            for (const Json& line : p["items"])
                if (line["category_id"] == 2)
                    return true;
            return false;
        });
        // The search text is in capitals and has to lead to supplier 4's invoices alone.
        QTest::newRow("search by supplier") << "search=HIKMA"
                                            << std::function([](const Json& p) { return p["supplier_id"] == 4; });
    }

    void theListPagesAndEveryFilterHolds()
    {
        QFETCH(QString, query);
        QFETCH(std::function<bool(const Json&)>, holds);
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        // Branch 1 has 100 demo invoices, so a page of 100 holds everything a filter can find.
        // That is why the total can be compared with the number of rows, and why fewer than 100
        // rows prove that something was left out.
        auto [status, first] = owner.get("/purchases?branch_id=1&page=1&per_page=100&" + query.toStdString());
        QCOMPARE(status, 200);
        // An empty list would pass the loop below without a single check.
        QVERIFY(!first["data"].empty());
        QCOMPARE(first["meta"]["total"], Json(first["data"].size()));
        for (const Json& row : first["data"]) {
            // The condition is tested on the invoice's detail because some conditions look at the
            // lines, for example the product filter.
            auto [found, detail] = owner.get("/purchases/" + std::to_string(row["id"].get<long long>()) + "?branch_id=1");
            QCOMPARE(found, 200);
            QVERIFY2(holds(detail["data"]), row.dump().c_str());
        }
        // The filter leaves some out.
        QVERIFY(first["data"].size() < std::size_t(100));
    }

    void pagesAreNewestFirstWithSummaries()
    {
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        auto [status, one] = owner.get("/purchases?branch_id=1&page=1&per_page=40");
        QCOMPARE(status, 200);
        QCOMPARE(one["data"].size(), std::size_t(40));
        QCOMPARE(one["meta"]["current_page"], Json(1));
        // 100 invoices at 40 a page make two full pages and a third with the remaining 20.
        QCOMPARE(one["meta"]["last_page"], Json(3));
        QCOMPARE(one["meta"]["total"], Json(100));
        QVERIFY(one["meta"]["summary"].is_array());
        const Json& row = one["data"][0];
        for (const char* key : {"id", "supplier", "date", "items_count", "total_amount", "currency", "payment_status",
                                "payment_type", "paid_amount", "due_amount"})
            QVERIFY2(row.contains(key), key);
        // Neighbours may share a date, so the first and last rows are compared with "not older
        // than".
        QVERIFY(one["data"][0]["date"].get<std::string>() >= one["data"][39]["date"].get<std::string>());
        auto [lastStatus, three] = owner.get("/purchases?branch_id=1&page=3&per_page=40");
        QCOMPARE(three["data"].size(), std::size_t(20));
        // A page past the end is an empty success, while page 0 further down is a field error.
        auto [pastStatus, past] = owner.get("/purchases?branch_id=1&page=9&per_page=40");
        QCOMPARE(pastStatus, 200);
        QVERIFY(past["data"].empty());
        QCOMPARE(owner.get("/purchases?branch_id=1&page=0").first, 422);
        // Both mistakes are sent at once, a text for an amount and a thirteenth month, and both
        // must be named in the one answer.
        auto [badStatus, bad] = owner.get("/purchases?branch_id=1&total_from=abc&from=2026-13-01");
        QCOMPARE(badStatus, 422);
        QVERIFY(bad["errors"].contains("total_from"));
        QVERIFY(bad["errors"].contains("from"));
        // Another branch's invoice is not found here.
        QCOMPARE(owner.get("/purchases/150?branch_id=1").first, 404);
        // The same number is found under its own branch, so the 404 above comes from the branch
        // and not from a missing invoice.
        QCOMPARE(owner.get("/purchases/150?branch_id=2").first, 200);
    }

    void aResentPurchaseGetsTheFirstAnswerAndCreatesNothing()
    {
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        const Json body = purchaseBody(R"({"operation_uuid": "6f1c2d3e-4a5b-4c6d-8e7f-9a0b1c2d3e4f"})");
        auto [created, first] = owner.post("/purchases", body);
        QCOMPARE(created, 201);
        const Json id = first["id"];
        // The id is given twice, at the top and inside the data, and the two must agree.
        QCOMPARE(first["data"]["id"], id);
        // 10 units at 1500 with no discount and no expenses make 15000. The paid amount is the
        // same 15000.00, which is why the status is "paid".
        QCOMPARE(first["data"]["total_amount"], Json(15000.0));
        QCOMPARE(first["data"]["payment_status"], Json("paid"));
        QCOMPARE(first["data"]["items"][0]["product_name"].is_string(), true);

        // The answer is lost on the way; the resend is answered with the same purchase.
        server.faults().addNext("POST", "/purchases", {Fault::droppedAfterEffect()});
        // The purchase already exists under this uuid, so what is lost here is the answer to a
        // resend. Status 0 is how the client reports it.
        QCOMPARE(owner.post("/purchases", body).first, 0);
        auto [again, second] = owner.post("/purchases", body);
        // 201 is for a purchase that was created and 200 for one that already existed, though the
        // two bodies are equal.
        QCOMPARE(again, 200);
        QCOMPARE(second, first);
        // Three posts must have left one invoice with this note. The count has to come before the
        // next post, which carries the same note and would make it two.
        auto [listed, list] = owner.get("/purchases?branch_id=1&search=INV-77");
        QCOMPARE(list["meta"]["total"], Json(1));

        // Another uuid is another purchase.
        QCOMPARE(owner.post("/purchases", purchaseBody(R"({"operation_uuid": "other"})")).first, 201);
    }

    void invalidPurchasesAreRefusedFieldByField()
    {
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        // Six fields are wrong, four here and two in the line below. "partial" with nothing paid
        // is wrong as a pair, although either value could be right elsewhere.
        Json body = purchaseBody(R"({"operation_uuid": "u-1", "supplier_id": 99, "currency": "EUR",
            "payment_type": "partial", "paid_amount": "0", "exchange_rate": 0})");
        // Set directly in the line, because an "items" patch would replace the whole line and lose
        // its other fields.
        body["items"][0]["quantity"] = 0;
        body["items"][0]["product_id"] = 100000;
        auto [status, answer] = owner.post("/purchases", body);
        QCOMPARE(status, 422);
        QVERIFY(answer["message"].is_string());
        // All six must be named in one answer, so the check cannot stop at the first error. A
        // line's field is addressed by its position from 0, as in items.0.quantity.
        for (const char* field : {"supplier_id", "currency", "paid_amount", "exchange_rate", "items.0.quantity",
                                  "items.0.product_id"})
            QVERIFY2(answer["errors"].contains(field), field);
        QCOMPARE(owner.post("/purchases", purchaseBody(R"({"operation_uuid": "u-2", "items": []})")).first, 422);
        // Nothing was kept for the refused uuid: the corrected invoice goes through.
        QCOMPARE(owner.post("/purchases", purchaseBody(R"({"operation_uuid": "u-1"})")).first, 201);
    }

    void absurdAmountsAreRefused_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("field");
        // 1e308 is itself a valid double, but 10 units at that cost go past the largest one, about
        // 1.8e308, and the total would become infinite.
        QTest::newRow("a cost near the largest double") << R"({"items": [{"cost": 1e308}]})" << "items.0.cost";
        QTest::newRow("a quantity near the largest double") << R"({"items": [{"quantity": 1e308}]})" << "items.0.quantity";
        // 1e-300 is greater than zero, so a check for a positive quantity alone would let it
        // through.
        QTest::newRow("a quantity of nothing") << R"({"items": [{"quantity": 1e-300}]})" << "items.0.quantity";
        QTest::newRow("a bonus beyond any stock") << R"({"items": [{"bonus_quantity": 1e300}]})" << "items.0.bonus_quantity";
        // Positive and therefore not caught as zero, yet dividing even 1 by it overflows to
        // infinity.
        QTest::newRow("the smallest rate there is") << R"({"exchange_rate": 5e-324})" << "exchange_rate";
        // Expenses travel as text, so this number is not seen as one when the JSON is read and has
        // to be caught when the field is.
        QTest::newRow("an expense as a huge text") << R"({"shipping_expense": "1e300"})" << "shipping_expense";
        QTest::newRow("a huge discount") << R"({"invoice_discount_type": "fixed", "invoice_discount_value": 1e300})"
                                         << "invoice_discount_value";
    }

    void absurdAmountsAreRefused()
    {
        QFETCH(QString, patch);
        QFETCH(QString, field);
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        Json body = purchaseBody(R"({"operation_uuid": "absurd"})");
        const Json change = Json::parse(patch.toStdString());
        for (const auto& [key, value] : change.items()) {
            // The row's line is merged over the valid one, so only the field under test is absurd.
            // Assigning "items" like the other keys would drop the rest of the line and bring in
            // unrelated errors.
            if (key == "items")
                body["items"][0].merge_patch(value[0]);
            else
                body[key] = value;
        }
        auto [status, answer] = owner.post("/purchases", body);
        QCOMPARE(status, 422);
        QVERIFY2(answer["errors"].contains(field.toStdString()), answer.dump().c_str());
        // The note INV-77 comes from the valid body, so a total of 0 shows that the refused
        // purchase was not stored.
        QCOMPARE(owner.get("/purchases?branch_id=1&search=INV-77").second["meta"]["total"], Json(0));
        // The list's summaries stay numbers.
        const Json list = owner.get("/purchases?branch_id=1").second;
        // JSON has no way to write infinity, and the library writes it as null. One absurd amount
        // in the sums would therefore show up here as a value that is not a number.
        for (const Json& summary : list["meta"]["summary"])
            QVERIFY(summary["purchase_total"].is_number());
    }

    // Every wrong line is a field error, but a body full of them is answered with the first
    // fields only, and a list longer than any invoice is refused as a whole.
    void aFloodOfWrongLinesIsCutShort()
    {
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        Json body = purchaseBody(R"({"operation_uuid": "flood", "edit_reason": "flood"})");
        // Each such line has an empty description, a negative quantity and a cost that is no
        // number.
        const Json wrong = Json::parse(R"({"type": "manual", "description": "", "quantity": -1, "cost": "x"})");
        body["items"] = Json::array();
        // 1,999 lines are still checked one by one, and their errors far outnumber the 50 that the
        // answer holds.
        for (int i = 0; i < 1999; ++i)
            body["items"].push_back(wrong);
        auto [status, answer] = owner.put("/purchases/1", body);
        QCOMPARE(status, 422);
        QCOMPARE(answer["errors"].size(), std::size_t(50));
        // The first line's error is among the 50, so the answer is cut at the end and not at the
        // beginning.
        QVERIFY(answer["errors"].contains("items.0.description"));
        QVERIFY(answer["message"].is_string());

        body["items"] = Json::array();
        // At 2,001 lines the list itself is the error: these empty objects would each be wrong,
        // yet "items" is the only field named.
        for (int i = 0; i < 2001; ++i)
            body["items"].push_back(Json::object());
        std::tie(status, answer) = owner.put("/purchases/1", body);
        QCOMPARE(status, 422);
        QCOMPARE(answer["errors"].size(), std::size_t(1));
        QVERIFY(answer["errors"].contains("items"));

        // 50,000 lines in 150 KB: refused while it is read, before any line is looked at.
        for (int i = 2001; i < 50000; ++i)
            body["items"].push_back(Json::object());
        std::tie(status, answer) = owner.put("/purchases/1", body);
        // The status changes from 422 to 413 because the body is now refused for its size in
        // elements, not for what its fields say.
        QCOMPARE(status, 413);
        QVERIFY(answer["message"].is_string());
        // All three edits carried the reason "flood", so a reason that is still null shows that
        // none of them was saved.
        QCOMPARE(owner.get("/purchases/1?branch_id=1").second["data"]["edit_reason"].is_null(), true);
    }

    void anEditNeedsAReason()
    {
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        // Credit with nothing paid is what gives the status "unpaid" checked below.
        Json body = purchaseBody(R"({"operation_uuid": "ignored on edits", "payment_type": "credit",
            "paid_amount": "0"})");
        auto [refused, why] = owner.put("/purchases/7", body);
        QCOMPARE(refused, 422);
        QVERIFY(why["errors"].contains("edit_reason"));
        // Five characters as sent but two without the blanks, so the length has to be measured
        // after trimming.
        body["edit_reason"] = "  ab ";
        QCOMPARE(owner.put("/purchases/7", body).first, 422);
        body["edit_reason"] = "wrong quantity";
        auto [status, answer] = owner.put("/purchases/7", body);
        QCOMPARE(status, 200);
        QCOMPARE(answer["data"]["id"], Json(7));
        QCOMPARE(answer["data"]["payment_status"], Json("unpaid"));
        QCOMPARE(answer["data"]["edit_reason"], Json("wrong quantity"));
        // Read again with a request of its own, to check the stored invoice and not just the
        // answer to the edit.
        auto [found, detail] = owner.get("/purchases/7?branch_id=1");
        QCOMPARE(detail["data"]["supplier_id"], Json(2));
        QCOMPARE(owner.put("/purchases/150", body).first, 404);  // branch 2's invoice
    }

    // The paths of the GET rows carry the query they need, while POST and PUT send the branch in
    // the body.
    void everyRouteTakesScriptedFaults_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("options") << "GET" << "/purchase-options?branch_id=1";
        QTest::newRow("list") << "GET" << "/purchases?branch_id=1";
        QTest::newRow("detail") << "GET" << "/purchases/3?branch_id=1";
        QTest::newRow("create") << "POST" << "/purchases";
        QTest::newRow("update") << "PUT" << "/purchases/3";
    }

    void everyRouteTakesScriptedFaults()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        // Faults are registered by path without the query. A path with no "?" stays whole, because
        // find() then gives npos and substr() takes everything.
        const std::string route = path.toStdString().substr(0, path.toStdString().find('?'));
        // A single fault is queued, so it meets the first call and the second one reaches the
        // route.
        server.faults().addNext(method.toStdString(), route, {Fault::failure(503, std::string("7"))});
        Json body = purchaseBody(R"({"operation_uuid": "f-1", "edit_reason": "fault check"})");
        // Both calls send exactly the same request, so the different answers can only come from
        // the fault.
        const auto call = [&] {
            if (method == QLatin1String("GET"))
                return owner.get(path.toStdString());
            return method == QLatin1String("POST") ? owner.post(route, body) : owner.put(route, body);
        };
        QCOMPARE(call().first, 503);
        // The failed request is counted too, under the route without its query.
        QCOMPARE(server.faults().requestCount(method.toStdString(), route), 1);
        const int healthy = call().first;
        // Creating answers 201 and the other four routes 200, so either one means that the route
        // works again.
        QVERIFY2(healthy == 200 || healthy == 201, std::to_string(healthy).c_str());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDevServerPurchases)
#include "tst_devserver_purchases.moc"
