// The stand-in server's report answers: every kind pages and sums from the server's own data,
// so the reports agree with what the sales, purchases and catalog routes send; filters narrow
// both rows and summaries; bad filters, rights and kinds are refused.
#include "devserver/ReportRoutes.h"
#include "devserver/SalesRoutes.h"
#include "support/DevServerClient.h"
#include "support/DevServerFixture.h"

#include <QtTest>

using pemu::devserver::Fault;
using pemu::test::DevServerClient;
using pemu::test::DevServerFixture;
using Json = ::Json;

namespace {

// Adds up one field over the rows, as the reference for the server's own totals. A row without the
// key counts as 0, and an empty list gives 0.
double sumOf(const Json& rows, const char* key)
{
    double sum = 0;
    for (const Json& row : rows)
        sum += row.value(key, 0.0);
    return sum;
}

}  // namespace

class TestReportRoutes : public QObject {
    Q_OBJECT

private:
    // A new server for each test, so registers, returns, expenses and faults added by one test do
    // not change the figures that another expects, such as the five sales of branch 1.
    std::unique_ptr<DevServerFixture> m_server;

private Q_SLOTS:
    void init()
    {
        pemu::devserver::DevServerOptions options;
        // More products than the 40 rows per page that everyKindPagesWithItsSummary asks for, and
        // few enough for inventoryStatesMatchTheCatalog to get them all on one page of 500.
        options.products = 60;
        m_server = std::make_unique<DevServerFixture>(options);
    }
    void cleanup() { m_server.reset(); }

    // Pairs each kind with the summary field that holds its number of records, since the field's
    // name differs: expenses and returns fall through to "record_count".
    void everyKindPagesWithItsSummary_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("countKey");
        for (const char* kind : {"sales", "purchases", "inventory", "expenses", "sessions", "returns"}) {
            // The QByteArray wrapper compares the text; == between two plain char pointers would
            // compare addresses.
            const char* count = QByteArray(kind) == "sales" || QByteArray(kind) == "purchases" ? "invoice_count"
                                : QByteArray(kind) == "inventory"                              ? "product_count"
                                : QByteArray(kind) == "sessions"                               ? "session_count"
                                                                                               : "record_count";
            QTest::newRow(kind) << kind << count;
        }
    }

    // Checks the shape that the kinds share: a data array, a current page, at least one page and a
    // summary that is not empty.
    void everyKindPagesWithItsSummary()
    {
        QFETCH(QString, kind);
        QFETCH(QString, countKey);
        DevServerClient client(*m_server, 1);
        const auto [status, answer] = client.get("/reports/" + kind.toStdString() + "?branch_id=1&page=1&per_page=40");
        QCOMPARE(status, 200);
        QVERIFY(answer["data"].is_array());
        const Json& meta = answer["meta"];
        QCOMPARE(meta["current_page"], Json(1));
        QVERIFY(meta["last_page"].get<long long>() >= 1);
        QVERIFY(meta["summary"].is_array() && !meta["summary"].empty());
        // The summary is a list that can hold several entries, so their counts are added up before
        // the comparison. Entries of 3 and 2 would have to meet a total of 5.
        long long counted = 0;
        for (const Json& summary : meta["summary"])
            counted += summary[countKey.toStdString()].get<long long>();
        QCOMPARE(counted, meta["total"].get<long long>());
    }

    // Ties three things together: the rows of the sales list, the summary of that list and the
    // summary of the sales report. The page of 100 holds all five sales, so summing its rows gives
    // the full totals.
    void salesFiguresAgreeWithTheSalesList()
    {
        DevServerClient client(*m_server, 1);
        const auto [status, sales] = client.get("/sales?branch_id=1&page=1&per_page=100");
        QCOMPARE(status, 200);
        const Json& summary = sales["meta"]["summary"][0];
        QCOMPARE(summary["invoice_count"], Json(5));
        QCOMPARE(summary["sales_total"].get<double>(), sumOf(sales["data"], "total"));
        QCOMPARE(summary["due_total"].get<double>(), sumOf(sales["data"], "due_amount"));
        const auto [reportStatus, report] = client.get("/reports/sales?branch_id=1&per_page=100");
        QCOMPARE(reportStatus, 200);
        // The whole summary is compared, so a field present in only one of the two answers fails
        // as well.
        QCOMPARE(report["meta"]["summary"], sales["meta"]["summary"]);

        // Filters narrow rows and summary alike.
        const auto [narrowStatus, narrow] = client.get(
            "/sales?branch_id=1&page=1&per_page=100&from=2026-12-14&to=2026-12-14&payment_type=credit&total_from=100.0");
        QCOMPARE(narrowStatus, 200);
        // One day, credit only and at least 100.0 leave a single sale of 64000, and the summary
        // has to shrink to that same sale.
        QCOMPARE(narrow["data"].size(), std::size_t(1));
        QCOMPARE(narrow["meta"]["summary"][0]["sales_total"], Json(64000.0));
        const auto [paged, pageTwo] = client.get("/sales?branch_id=1&page=2&per_page=2");
        QCOMPARE(pageTwo["data"].size(), std::size_t(2));
        // Five sales at two a page make three pages, and page 2 is a full one.
        QCOMPARE(pageTwo["meta"]["last_page"], Json(3));
        QCOMPARE(pageTwo["meta"]["summary"][0]["invoice_count"], Json(5));  // over every matching sale
    }

    // Asks for the second page of unpaid purchases by both routes. The report request leaves out
    // per_page, so equal rows depend on its default page size cutting the list where 40 a page
    // does.
    void purchasesFiguresAgreeWithThePurchaseList()
    {
        DevServerClient client(*m_server, 1);
        const auto [status, list] = client.get("/purchases?branch_id=1&page=2&per_page=40&payment_status=unpaid");
        const auto [reportStatus, report] = client.get("/reports/purchases?branch_id=1&page=2&payment_status=unpaid");
        QCOMPARE(status, 200);
        QCOMPARE(reportStatus, 200);
        QCOMPARE(report["meta"]["summary"], list["meta"]["summary"]);
        QCOMPARE(report["data"], list["data"]);
    }

    void sessionsReturnsAndExpensesComeFromTheServersRecords()
    {
        auto* sales = m_server->server().module<pemu::devserver::SalesRoutes>();
        // Register 1 is closed before it is opened again, which leaves one closed and one open
        // session for the two status filters below. The return is an exchange, so that it can be
        // found by its type.
        sales->withSales([](pemu::devserver::SalesData& data) {
            data.openRegister(1, 50000, Json{{"id", 1}, {"name", "Ahmed"}}, "2026-12-10T08:00:00Z");
            data.closeRegister(1, 49000, "2026-12-10T20:00:00Z");
            data.openRegister(1, 10000, Json{{"id", 1}, {"name", "Ahmed"}}, "2026-12-11T08:00:00Z");
            data.addReturn(1, Json{{"id", 1}, {"sale_id", 1004}, {"invoice_no", "S-1-1004"}, {"type", "exchange"},
                                   {"date", "2026-12-15T10:00:00Z"}, {"total", 4000}, {"currency", "IQD"}});
            return 0;
        });
        // The only expense in the expected answer, in USD, so its summary must carry the expense's
        // own currency.
        m_server->server().module<pemu::devserver::ReportRoutes>()->addExpense(
            1, Json{{"spent_at", "2026-12-05T09:00:00Z"}, {"title", "Water"}, {"amount", 1500}, {"currency", "USD"}});
        DevServerClient client(*m_server, 1);

        const auto [s1, sessions] = client.get("/reports/sessions?branch_id=1&status=closed");
        QCOMPARE(s1, 200);
        QCOMPARE(sessions["data"].size(), std::size_t(1));
        // Closed with 49000 after opening with 50000, so the difference is counted minus expected:
        // -1000, negative when cash is missing.
        QCOMPARE(sessions["data"][0]["difference"], Json(-1000.0));
        QCOMPARE(sessions["meta"]["summary"][0]["difference_total"], Json(-1000.0));
        const auto [s2, open] = client.get("/reports/sessions?branch_id=1&status=open");
        QCOMPARE(open["data"][0]["status"], Json("open"));

        // The status filter is matched against the return's "type", and the search in small
        // letters has to find "S-1-1004".
        const auto [s3, returns] = client.get("/reports/returns?branch_id=1&status=exchange&search=s-1-1004");
        QCOMPARE(s3, 200);
        QCOMPARE(returns["meta"]["summary"][0]["return_total"], Json(4000.0));
        const auto [s4, salesList] = client.get("/sales?branch_id=1");
        // The same return must also appear in the summary of the sales list, since both routes
        // read the same sales data.
        QCOMPARE(salesList["meta"]["summary"][0]["returned_total"], Json(4000.0));

        // The period starts and ends on the same day, and the expense was made at 09:00 that day,
        // so the end date has to include the whole day.
        const auto [s5, expenses] = client.get("/reports/expenses?branch_id=1&from=2026-12-05&to=2026-12-05");
        QCOMPARE(s5, 200);
        QCOMPARE(expenses["data"].size(), std::size_t(1));
        // Compares the complete object, so an additional field in the summary would fail too.
        QCOMPARE(expenses["meta"]["summary"][0], Json({{"currency", "USD"}, {"record_count", 1}, {"amount_total", 1500.0}}));
    }

    // Filters by each stock state in turn and compares the number of rows with the count in the
    // unfiltered summary. The large page matters: rows cut off by paging would make the two
    // numbers differ.
    void inventoryStatesMatchTheCatalog()
    {
        DevServerClient client(*m_server, 1);
        const auto [status, all] = client.get("/reports/inventory?branch_id=1&per_page=500");
        QCOMPARE(status, 200);
        const Json& summary = all["meta"]["summary"][0];
        for (const auto& [state, key] : {std::pair{"out", "out_count"}, std::pair{"low", "low_count"},
                                         std::pair{"expired", "expired_count"},
                                         std::pair{"near_expiry", "near_expiry_count"}}) {
            const auto [s, filtered] = client.get(std::string("/reports/inventory?branch_id=1&per_page=500&status=") + state);
            QCOMPARE(s, 200);
            QCOMPARE(Json(filtered["data"].size()), summary[key]);
            // Equal numbers could still hide wrong rows, so each row's own state is checked as
            // well.
            for (const Json& row : filtered["data"])
                QCOMPARE(row["stock_status"], Json(state));
        }
    }

    // An unknown kind gives 404, a bad or missing parameter 422, and a branch or kind outside the
    // user's rights 403.
    void refusals_data()
    {
        QTest::addColumn<long long>("user");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown kind") << 1LL << "/reports/profits?branch_id=1" << 404;
        QTest::newRow("bad status") << 1LL << "/reports/sessions?branch_id=1&status=weird" << 422;
        QTest::newRow("bad date") << 1LL << "/reports/expenses?branch_id=1&from=12/01/2026" << 422;
        QTest::newRow("branch not the user's") << 2LL << "/reports/returns?branch_id=1" << 403;
        // User 2 asks for branch 2 here, not branch 1 as in the row above, so that the refusal
        // comes from the missing right to the kind and not from the branch.
        QTest::newRow("kind not the user's") << 2LL << "/reports/inventory?branch_id=2" << 403;
        QTest::newRow("no branch") << 1LL << "/reports/returns" << 422;
    }

    void refusals()
    {
        QFETCH(long long, user);
        QFETCH(QString, path);
        QFETCH(int, status);
        DevServerClient client(*m_server, user);
        const auto [answered, body] = client.get(path.toStdString());
        QCOMPARE(answered, status);
        // Refusals carry a message as text, whatever their status.
        QVERIFY(body["message"].is_string());
    }

    // A fault added with addNext is used up by one request: the first returns request gets 503,
    // and the second gets the normal answer. Expenses are asked in between and answer normally.
    void faultsAreScriptedPerKind()
    {
        m_server->faults().addNext("GET", "/reports/returns", {Fault::failure(503)});
        DevServerClient client(*m_server, 1);
        QCOMPARE(client.get("/reports/returns?branch_id=1").first, 503);
        QCOMPARE(client.get("/reports/expenses?branch_id=1").first, 200);
        QCOMPARE(client.get("/reports/returns?branch_id=1").first, 200);
    }
};

// Only requests and JSON are tested here, so an event loop without a display is enough.
QTEST_GUILESS_MAIN(TestReportRoutes)
#include "tst_reportroutes.moc"
