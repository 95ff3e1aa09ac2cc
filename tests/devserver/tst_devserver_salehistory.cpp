// The stand-in server's sales history: the filtered list with per-currency summaries, the
// generated demo history, and returns that really lower what can still be returned.
#include "devserver/DevServer.h"
#include "devserver/SalesRoutes.h"
#include "support/DevServerClient.h"

#include <QtTest>

using pemu::devserver::Json;
using pemu::devserver::SalesData;

using Client = pemu::test::DevServerClient;

namespace {

// Writes straight into the server's sales data instead of posting sales. The generated history
// ends on a fixed day, 2026-12-16, so the tests below can filter by literal dates.
void addHistory(pemu::test::DevServerFixture& server, long long branchId, int count)
{
    server.server().module<pemu::devserver::SalesRoutes>()->withSales([&](SalesData& sales) {
        sales.addDemoHistory(branchId, count, "2026-12-16");
        return 0;
    });
}

// The first sale of the branch's history that has lines, with its id.
long long saleWithLines(Client& client, long long branchId)
{
    // Takes the top row of the branch's list without checking that there is one, so addHistory
    // must have run for this branch first.
    const Json page = client.get("/sales?branch_id=" + std::to_string(branchId) + "&per_page=1").second;
    return page["data"][0]["id"].get<long long>();
}

}  // namespace

// Each test builds its own fixture, so sales and returns made in one test never change the counts
// expected in another.
class TestDevServerSaleHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void demoHistorySpansSixtyDaysInBothCurrencies()
    {
        pemu::test::DevServerFixture server;
        addHistory(server, 1, 300);
        Client owner(server, 1);
        const Json meta = owner.get("/sales?branch_id=1&per_page=100").second["meta"];
        // 300 generated sales join the 5 that a fresh server already holds for branch 1. At 100 a
        // page, 305 rows need four pages, the last with 5 rows.
        QCOMPARE(meta["total"], Json(305));
        QCOMPARE(meta["last_page"], Json(4));
        QCOMPARE(meta["summary"].size(), std::size_t(2));
        // October 17 lies 60 days before December 16. Getting the full 305 back shows that both
        // end dates are inclusive and that the 5 initial sales fall in the same window.
        QCOMPARE(owner.get("/sales?branch_id=1&from=2026-10-17&to=2026-12-16").second["meta"]["total"], Json(305));
        QCOMPARE(owner.get("/sales?branch_id=1&to=2026-10-16").second["meta"]["total"], Json(0));
        // Guards against a history bunched at its end: fewer than 300 of the 305 sales may fall in
        // the last 16 days.
        QVERIFY(owner.get("/sales?branch_id=1&from=2026-12-01").second["meta"]["total"].get<int>() < 300);
        QCOMPARE(owner.get("/sales?branch_id=1&currency=USD").second["meta"]["summary"].size(), std::size_t(1));
    }

    void everyFilterNarrowsTheListAndItsSummaries_data()
    {
        // The query goes into the request, the key names the row field to look at, and the value
        // is what that field must hold in each returned row.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("payment type") << "payment_type=card" << "payment_type" << "card";
        QTest::newRow("payment status") << "payment_status=unpaid" << "payment_status" << "unpaid";
        QTest::newRow("currency") << "currency=USD" << "currency" << "USD";
        // The same day at both ends must still find that day's sales, which needs both bounds to
        // be inclusive.
        QTest::newRow("day") << "from=2026-12-14&to=2026-12-14" << "date" << "2026-12-14";
        // The percent-encoded UTF-8 is just the first word of the customer's name, so this row
        // also covers a search by part of a name.
        QTest::newRow("customer") << "search=%D8%B3%D8%A7%D8%B1%D8%A9" << "customer_name" << "سارة محمود";
        // Lower case in the query must find the upper-case invoice number.
        QTest::newRow("invoice number") << "search=s-1-1004" << "invoice_no" << "S-1-1004";
    }

    void everyFilterNarrowsTheListAndItsSummaries()
    {
        QFETCH(QString, query);
        QFETCH(QString, key);
        QFETCH(QString, value);
        pemu::test::DevServerFixture server;
        addHistory(server, 1, 120);
        Client owner(server, 1);
        const Json page = owner.get("/sales?branch_id=1&per_page=100&" + query.toStdString()).second;
        // Without this check an empty page would let the row loop below pass with nothing
        // compared.
        QVERIFY(!page["data"].empty());
        long long invoices = 0;
        // The invoice counts are summed over the currencies because a filter may leave sales in
        // both. A summary that ignored the filter would count all 125 sales and miss the filtered
        // total.
        for (const Json& summary : page["meta"]["summary"])
            invoices += summary["invoice_count"].get<long long>();
        QCOMPARE(Json(invoices), page["meta"]["total"]);
        for (const Json& row : page["data"]) {
            // The date field may carry a time after the day, so its first ten characters are
            // compared with the yyyy-mm-dd value.
            const std::string shown = row[key.toStdString()].get<std::string>();
            QCOMPARE(QString::fromStdString(key == "date" ? shown.substr(0, 10) : shown), value);
        }
    }

    void summariesAddUpPerCurrency()
    {
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        // No history is added here, so the figures are those of the five initial sales. They
        // balance: 94250 paid and 112000 due make 206250.
        const Json summary = owner.get("/sales?branch_id=1").second["meta"]["summary"];
        QCOMPARE(summary.size(), std::size_t(1));
        QCOMPARE(summary[0]["currency"], Json("IQD"));
        QCOMPARE(summary[0]["invoice_count"], Json(5));
        QCOMPARE(summary[0]["sales_total"], Json(206250.0));
        QCOMPARE(summary[0]["paid_total"], Json(94250.0));
        QCOMPARE(summary[0]["due_total"], Json(112000.0));
        QCOMPARE(summary[0]["returned_total"], Json(0.0));
    }

    void returnsLowerTheRemainingQuantities()
    {
        pemu::test::DevServerFixture server;
        addHistory(server, 1, 10);
        Client owner(server, 1);
        const long long saleId = saleWithLines(owner, 1);
        const std::string path = "/sales/" + std::to_string(saleId);
        auto [status, answer] = owner.get(path + "/returnable?branch_id=1");
        QCOMPARE(status, 200);
        const Json data = answer["data"];
        // No register session is opened in this test, so the sale cannot belong to a current one.
        QCOMPARE(data["same_session"], Json(false));
        QVERIFY(data["invoice_no"].is_string());
        const Json line = data["items"][0];
        const double sold = line["remaining_quantity"].get<double>();
        const long long lineId = line["sale_item_id"].get<long long>();

        Json body = Json::object();
        body["branch_id"] = 1;
        body["reason"] = "damaged box";
        body["refund_payment_type"] = "cash";
        // Half a piece shows that fractional returns are accepted. 0.5 is exact in binary, so the
        // remaining quantity can be compared without a tolerance.
        body["items"] = Json::array({Json{{"sale_item_id", lineId}, {"quantity", 0.5}}});
        QCOMPARE(owner.post(path + "/returns", body).first, 201);
        const Json after = owner.get(path + "/returnable?branch_id=1").second["data"]["items"][0];
        QCOMPARE(after["remaining_quantity"], Json(sold - 0.5));

        // More than what is left: refused, nothing recorded.
        body["items"][0]["quantity"] = sold;
        // If 3 were sold, 2.5 are left now and this asks for 3 again: within what was sold, but
        // above what remains.
        auto [refused, failure] = owner.post(path + "/returns", body);
        QCOMPARE(refused, 422);
        QVERIFY(failure["errors"].contains("items"));
        QCOMPARE(owner.get(path + "/returnable?branch_id=1").second["data"]["items"][0]["remaining_quantity"],
                 Json(sold - 0.5));

        // The whole rest: the line is no longer returnable, and the summaries count the refunds.
        body["items"][0]["quantity"] = sold - 0.5;
        QCOMPARE(owner.post(path + "/returns", body).first, 201);
        const Json left = owner.get(path + "/returnable?branch_id=1").second;
        // A fully returned line must drop out of the list rather than stay with a quantity of
        // zero. The loop also passes when the sale had no other line and the list is empty.
        for (const Json& item : left["data"]["items"])
            QVERIFY(item["sale_item_id"] != Json(lineId));
        // The generated sale may be in either currency, so the refunds are added across the
        // summaries and just tested for being above zero.
        double returned = 0;
        const Json list = owner.get("/sales?branch_id=1").second;
        for (const Json& summary : list["meta"]["summary"])
            returned += summary["returned_total"].get<double>();
        QVERIFY(returned > 0);
        // Counts the stored records themselves: the two accepted requests left one each, the
        // refused one none.
        const std::size_t records = server.server().module<pemu::devserver::SalesRoutes>()->withSales(
            [](SalesData& sales) { return sales.returns(1).size(); });
        QCOMPARE(records, std::size_t(2));
    }

    void returnRequestsAreChecked_data()
    {
        QTest::addColumn<long long>("user");
        // A change that starts with a brace is JSON laid over a valid body. The word "long" asks
        // for an overlong reason, and other text leaves the body valid.
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<int>("status");
        QTest::newRow("no reason") << 1LL << QByteArray(R"({"reason":""})") << 422;
        QTest::newRow("reason of 256") << 1LL << QByteArray("long") << 422;
        QTest::newRow("refund by credit") << 1LL << QByteArray(R"({"refund_payment_type":"credit"})") << 422;
        QTest::newRow("no items") << 1LL << QByteArray(R"({"items":[]})") << 422;
        QTest::newRow("zero quantity") << 1LL << QByteArray(R"({"items":[{"sale_item_id":0,"quantity":0.0}]})") << 422;
        QTest::newRow("unknown line") << 1LL << QByteArray(R"({"items":[{"sale_item_id":1,"quantity":1.0}]})") << 422;
        // The body stays valid in this row, so the 403 comes from who is asking. The text "branch
        // 2" is just a label; the branch follows from the user id.
        QTest::newRow("cashier, older sale") << 2LL << QByteArray("branch 2") << 403;
    }

    void returnRequestsAreChecked()
    {
        QFETCH(long long, user);
        QFETCH(QByteArray, change);
        QFETCH(int, status);
        pemu::test::DevServerFixture server;
        const long long branchId = user == 2 ? 2 : 1;
        addHistory(server, branchId, 5);
        // The owner looks up the sale and its line in each row, including the cashier's, so the
        // tested user sends nothing but the return itself.
        Client owner(server, 1);
        const long long saleId = saleWithLines(owner, branchId);
        const std::string path = "/sales/" + std::to_string(saleId);
        const Json line = owner.get(path + "/returnable?branch_id=" + std::to_string(branchId)).second["data"]["items"][0];
        Json body = Json::object();
        body["branch_id"] = branchId;
        body["reason"] = "wrong item";
        body["refund_payment_type"] = "card";
        body["items"] = Json::array({Json{{"sale_item_id", line["sale_item_id"]}, {"quantity", 1.0}}});
        // The update replaces top-level keys and keeps the others, so the rest of the request
        // stays valid around the changed part.
        if (change == "long")
            body["reason"] = std::string(256, 'x');
        else if (change.startsWith('{'))
            body.update(Json::parse(change.toStdString()));
        Client client(server, user);
        QCOMPARE(client.post(path + "/returns", body).first, status);
    }

    void faultsAreScriptedOnTheReturnRoutes()
    {
        pemu::test::DevServerFixture server;
        addHistory(server, 1, 3);
        Client owner(server, 1);
        const long long saleId = saleWithLines(owner, 1);
        const std::string path = "/sales/" + std::to_string(saleId);
        // The fault is registered under the path without its query string, yet it must hit the
        // request that carries branch_id.
        server.server().faults().addNext("GET", path + "/returnable", {pemu::devserver::Fault::failure(503)});
        server.server().faults().addNext("POST", path + "/returns", {pemu::devserver::Fault::failure(500)});
        QCOMPARE(owner.get(path + "/returnable?branch_id=1").first, 503);
        // The empty body would not pass as a return, but the scripted 500 is what comes back.
        QCOMPARE(owner.post(path + "/returns", R"({})").first, 500);
        // The scripted fault served one request and is used up, so the same call now reaches the
        // real route.
        QCOMPARE(owner.get(path + "/returnable?branch_id=1").first, 200);
    }
};

// These tests need no GUI, so a core application is enough. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDevServerSaleHistory)
#include "tst_devserver_salehistory.moc"
