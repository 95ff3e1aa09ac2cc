// The stand-in server's customer search: by name or phone, within the branches and rights of
// the signed-in user.
#include "devserver/CustomerRoutes.h"
#include "support/DevServerFixture.h"

#include <httplib.h>

#include <QtTest>

using pemu::devserver::Json;

namespace {

// GET under the API base with the user's token (none for user 0): status and decoded body.
std::pair<int, Json> get(pemu::test::DevServerFixture& server, long long userId, const std::string& pathAndQuery)
{
    // Each call opens its own client, so no connection or header carries over from one request to
    // the next.
    httplib::Client http("127.0.0.1", server.server().port());
    // The data rows already hold their percent escapes and use "+" for a blank, so the escaping is
    // done once, in the row.
    http.set_url_encode(false);  // the query goes as written, as the app's client writes it
    httplib::Headers headers{{"Accept", "application/json"}};
    // Leaving the header out altogether is what makes the "no token" row a request from nobody.
    if (userId > 0)
        headers.emplace("Authorization", "Bearer " + server.tokenFor(userId).toStdString());
    const auto result = http.Get("/api/v1/retail" + pathAndQuery, headers);
    // With exceptions off, a body that is not JSON decodes to a discarded value and the caller
    // still gets the status.
    return {result->status, Json::parse(result->body, nullptr, false)};
}

// Keeps the order of the answer, so comparing two lists also checks how the server sorts. Call it
// once the status is known to be 200, because reading "data" from a const value needs the key to
// be there.
QStringList names(const Json& answer)
{
    QStringList found;
    for (const Json& customer : answer["data"])
        found << QString::fromStdString(customer["name"].get<std::string>());
    return found;
}

}  // namespace

class TestDevServerCustomers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchByNameOrPhone_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("Latin name, any case") << QByteArray("q=SARA") << QStringList{"Sara Ahmed"};
        QTest::newRow("Arabic name, encoded") << QByteArray("q=%D8%B3%D8%A7%D8%B1%D8%A9") << QStringList{"سارة محمود"};
        QTest::newRow("Kurdish name") << QByteArray("q=%D9%87%DB%95%D9%88%D8%B1%DB%8E") << QStringList{"هەورێ عەزیز"};
        // Two customers share these digits, so this row also fixes the order in which they are
        // listed.
        QTest::newRow("part of a phone") << QByteArray("q=0750") << QStringList{"Ali Hassan", "هەورێ عەزیز"};
        // "+" reads as a blank in a query, so the server has to trim " omar " before it can match
        // "Omar Khalid".
        QTest::newRow("blanks around") << QByteArray("q=+omar+") << QStringList{"Omar Khalid"};
        // Finding nobody is still a 200 with an empty list, not an error.
        QTest::newRow("nobody") << QByteArray("q=zzz") << QStringList{};
    }

    void searchByNameOrPhone()
    {
        QFETCH(QByteArray, query);
        QFETCH(QStringList, found);
        pemu::test::DevServerFixture server;
        auto [status, answer] = get(server, 1, "/sales/customers?branch_id=1&" + query.toStdString());
        QCOMPARE(status, 200);
        QCOMPARE(names(answer), found);
    }

    void everyCustomerHasIdNameAndPhone()
    {
        pemu::test::DevServerFixture server;
        auto [status, answer] = get(server, 1, "/sales/customers?branch_id=2&q=");
        QCOMPARE(status, 200);
        QCOMPARE(answer["data"].size(), std::size_t(10));
        // Whole objects are compared, so an extra key in the answer fails here as much as a wrong
        // value.
        QCOMPARE(answer["data"][0], Json::parse(R"({"id":301,"name":"سارة محمود","phone":"07711112222"})"));
        // A customer without a phone number reads as null, not as an empty text.
        QVERIFY(answer["data"][8]["phone"].is_null());

        // Customers added by a test are found and the list stops at 20.
        server.server().module<pemu::devserver::CustomerRoutes>()->withCustomers([](std::vector<Json>& customers) {
            // Thirty matches are more than the limit, so the count below can only come from the
            // cut. "Test 0" to "Test 29" also need the search to ignore case, as it asks for
            // "test".
            for (int i = 0; i < 30; ++i)
                customers.push_back(Json{{"id", 900 + i}, {"name", "Test " + std::to_string(i)}, {"phone", nullptr}});
        });
        QCOMPARE(get(server, 1, "/sales/customers?branch_id=2&q=test").second["data"].size(),
                 pemu::devserver::CustomerRoutes::kMaxResults);
    }

    void onlyForABranchTheUserMaySellIn_data()
    {
        QTest::addColumn<long long>("user");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        QTest::newRow("no token") << 0LL << QByteArray("branch_id=1&q=sa") << 401;
        // A missing branch is a field error (422), while a branch the user has no right to is
        // refused with 403.
        QTest::newRow("no branch") << 1LL << QByteArray("q=sa") << 422;
        QTest::newRow("another user's branch") << 2LL << QByteArray("branch_id=1&q=sa") << 403;
        QTest::newRow("own branch") << 2LL << QByteArray("branch_id=2&q=sa") << 200;
    }

    // User 2 sends the same search for branch 1 and branch 2, so the branch alone decides between
    // 403 and 200.
    void onlyForABranchTheUserMaySellIn()
    {
        QFETCH(long long, user);
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        pemu::test::DevServerFixture server;
        QCOMPARE(get(server, user, "/sales/customers?" + query.toStdString()).first, status);
    }
};

QTEST_GUILESS_MAIN(TestDevServerCustomers)
#include "tst_devserver_customers.moc"
