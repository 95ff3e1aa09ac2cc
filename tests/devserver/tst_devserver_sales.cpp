// The stand-in server's point-of-sale routes: sales options, the page of recent sales and one
// register per branch that opening and closing really keep.
#include "devserver/DevServer.h"
#include "support/DevServerClient.h"

#include <QtTest>

using pemu::devserver::Json;

using Client = pemu::test::DevServerClient;

// Every test starts its own DevServerFixture, so a register opened or a right taken away in one
// test cannot reach the next. The number handed to Client picks the user; user n sits at index n -
// 1 of the demo users, as the last test shows by editing users[2] for client 3.
class TestDevServerSales : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void optionsNameTheBaseCurrencyAndTheRegister()
    {
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        auto [status, answer] = owner.get("/sales/options?branch_id=2");
        QCOMPARE(status, 200);
        const Json& data = answer["data"];
        QCOMPARE(data["base_currency"], Json("IQD"));
        QCOMPARE(data["base_decimals"], Json(0));
        QCOMPARE(data["tender_currencies"][1]["code"], Json("USD"));
        QCOMPARE(data["tender_currencies"][1]["rate_to_base"], Json(1500));
        // Asked before the value is read: the index operator on a const Json needs the key to
        // exist, and a missing key must not pass for a null one.
        QVERIFY(data.contains("register_session"));
        QVERIFY(data["register_session"].is_null());  // every register starts closed
        QCOMPARE(data["can_return"], Json(true));
    }

    void theRegisterOfEachBranchIsKeptByOpeningAndClosing()
    {
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        auto [opened, session] = owner.post("/sales/session/open", R"({"branch_id":2,"opening_cash":100.0})");
        QCOMPARE(opened, 201);
        // Kept as a copy because the next request has to name the very same session.
        const Json id = session["data"]["id"];
        QVERIFY(id.is_number_integer());
        QCOMPARE(owner.get("/sales/options?branch_id=2").second["data"]["register_session"]["id"], id);
        QVERIFY(owner.get("/sales/options?branch_id=1").second["data"]["register_session"].is_null());

        // A second opening of the same branch is refused; closing reports the count.
        QCOMPARE(owner.post("/sales/session/open", R"({"branch_id":2,"opening_cash":5.0})").first, 422);
        // The total below also proves that the refused opening left no trace: expected cash is
        // still 100, not 5 or 105.
        auto [closed, answer] = owner.post("/sales/session/close", R"({"branch_id":2,"closing_cash_counted":97.5})");
        QCOMPARE(closed, 200);
        const Json& summary = answer["summary"];
        QCOMPARE(summary["opening_cash"], Json(100.0));
        // No sale was made in between, so the expected cash is just the opening cash.
        QCOMPARE(summary["expected_cash"], Json(100.0));
        QCOMPARE(summary["counted_cash"], Json(97.5));
        // Counted minus expected, 97.5 - 100 = -2.5: a shortage is negative. Halves are exact in
        // binary, so the comparison needs no tolerance.
        QCOMPARE(summary["difference"], Json(-2.5));
        QVERIFY(owner.get("/sales/options?branch_id=2").second["data"]["register_session"].is_null());
        // With the register closed there is nothing left to close, so the same call that answered
        // 200 now answers 422.
        QCOMPARE(owner.post("/sales/session/close", R"({"branch_id":2,"closing_cash_counted":1.0})").first, 422);
    }

    void registerRequestsAreChecked_data()
    {
        // The column types must match those in QFETCH exactly, which is why the rows write 1LL
        // rather than 1.
        QTest::addColumn<long long>("user");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("negative cash") << 1LL << QByteArray(R"({"branch_id":1,"opening_cash":-1.0})") << 422;
        QTest::newRow("cash as text") << 1LL << QByteArray(R"({"branch_id":1,"opening_cash":"5"})") << 422;
        QTest::newRow("no branch") << 1LL << QByteArray(R"({"opening_cash":5.0})") << 422;
        QTest::newRow("not JSON") << 1LL << QByteArray("opening_cash=5") << 422;
        // The next row sends the same user and cash with branch 2 and gets 201, so this 403 comes
        // from the branch alone.
        QTest::newRow("foreign branch") << 2LL << QByteArray(R"({"branch_id":1,"opening_cash":5.0})") << 403;
        QTest::newRow("cashier's branch") << 2LL << QByteArray(R"({"branch_id":2,"opening_cash":5.0})") << 201;
    }

    void registerRequestsAreChecked()
    {
        QFETCH(long long, user);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        pemu::test::DevServerFixture server;
        Client client(server, user);
        QCOMPARE(client.post("/sales/session/open", body.toStdString()).first, status);
    }

    void recentSalesComeAsAListPage()
    {
        pemu::test::DevServerFixture server;
        Client owner(server, 1);
        // Five sales at two a page make three pages: 2 + 2 + 1, hence the single row on page 3.
        auto [status, page] = owner.get("/sales?branch_id=3&page=1&per_page=2");
        QCOMPARE(status, 200);
        QCOMPARE(page["data"].size(), std::size_t(2));
        QCOMPARE(page["meta"]["current_page"], Json(1));
        QCOMPARE(page["meta"]["last_page"], Json(3));
        QCOMPARE(page["meta"]["total"], Json(5));
        QCOMPARE(owner.get("/sales?branch_id=3&page=3&per_page=2").second["data"].size(), std::size_t(1));
        // Pages count from 1; page 0 is refused rather than read as the first page.
        QCOMPARE(owner.get("/sales?branch_id=3&page=0").first, 422);
    }

    void noSalesWithoutThePointOfSaleRight()
    {
        pemu::test::DevServerFixture server;
        // Replaces the manager's whole list of rights, leaving one that has nothing to do with
        // sales.
        server.server().withData([](pemu::devserver::DemoData& data) { data.users[2].permissions = {"reports.view"}; });
        Client manager(server, 3);
        QCOMPARE(manager.get("/sales/options?branch_id=1").first, 403);
        QCOMPARE(manager.post("/sales/session/open", R"({"branch_id":1,"opening_cash":5.0})").first, 403);
    }
};

QTEST_GUILESS_MAIN(TestDevServerSales)
#include "tst_devserver_sales.moc"
