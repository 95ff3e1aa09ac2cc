// The stand-in server's catalog: real paging in id order, changes since a time, branch scope,
// idempotent product operations, and the seeded demo catalog.
#include "CatalogTestSupport.h"

#include "core/api/RetailApi.h"
#include "devserver/CatalogSeed.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QtTest>

#include <atomic>
#include <set>

using pemu::devserver::CatalogRoutes;
using pemu::devserver::CatalogSeed;
using pemu::test::awaitTask;
using namespace std::chrono_literals;

namespace {

// Counted in microseconds, so one second is 1'000'000 in the sums below.
constexpr long long kStart = 1'772'359'200'000'000;  // 2026-03-01T10:00:00Z

// A server clock that moves one second at every reading.
std::function<std::string()> tickingClock(std::shared_ptr<std::atomic<long long>> ticks)
{
    // fetch_add gives the value before the increase, so the first reading is kStart itself and the
    // second is one second later. The lambda holds its own share of the counter, which therefore
    // lives as long as the clock does.
    return [ticks] { return pemu::devserver::isoMicros(kStart + 1'000'000 * ticks->fetch_add(1)); };
}

// A complete "create" with a base unit and one extra unit, a Box of 20. Each operation has the
// same barcode, and syncFaultsStillSettleTheOperations() creates three products with it, so it is
// the code that has to differ.
Json createOperation(const std::string& uuid, const std::string& code)
{
    return Json{{"operation_uuid", uuid},
                {"action", "create"},
                {"data", Json{{"name", "Vitamin C 1 g"}, {"code", code}, {"barcode", "6260000000017"},
                              {"base_unit_name", "Tablet"}, {"cost_price", 500.0}, {"sale_price", 750.0},
                              {"category_id", 6}, {"supplier_id", nullptr}, {"is_active", true},
                              {"extra_units", Json::array({Json{{"name", "Box"}, {"factor", 20}, {"sale_price", 14000.0}, {"barcode", ""}}})}}}};
}

}  // namespace

// init() gives each test its own server and client, so products added, touched or hidden in one
// test are gone in the next. The ids and counts below all start from 450 seeded products.
class CatalogServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    // Shared with the server's clock. A test that reads it with load() learns the time of the next
    // reading without moving the clock.
    std::shared_ptr<std::atomic<long long>> m_ticks;
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    std::unique_ptr<RetailApi> m_api;
    QString m_token;

    CatalogRoutes& routes() { return pemu::test::catalogRoutes(m_server->server()); }

    // Sends the operations as user 1 and waits for the results. An exception from the client
    // passes through to the caller, which the fault test relies on.
    std::vector<Json> sync(Json operations, long long branch = 1)
    {
        return awaitTask(m_api->syncProductOperations(branch, std::move(operations), m_token));
    }

private Q_SLOTS:
    // Runs before each test. The server comes before the client, which needs its address, and
    // before the token, which it issues.
    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        m_ticks = std::make_shared<std::atomic<long long>>(0);
        pemu::devserver::DevServerOptions options;
        options.products = 450;
        options.serverTime = tickingClock(m_ticks);
        m_server = std::make_unique<pemu::test::DevServerFixture>(options);
        routes();
        pemu::RetailApiOptions apiOptions;
        apiOptions.apiBase = m_server->apiBase();
        apiOptions.retrySecond = 1ms;
        m_api = std::make_unique<RetailApi>(apiOptions);
        m_token = m_server->tokenFor(1);
    }

    void cleanup()
    {
        // Taken down in the reverse order, so the client is gone before the server it talks to.
        m_api.reset();
        m_server.reset();
        m_platform.reset();
    }

    void pagesWalkTheCatalogInIdOrder()
    {
        Json seen = Json::array();
        long long cursor = 0;
        std::vector<bool> more;
        // Three pages are expected; the bound of five keeps the test from looping for ever should
        // has_more stay true.
        for (int page = 0; page < 5; ++page) {
            // The cursor is the last id already seen, so 0 starts at the beginning and each
            // answer's next_after_id leads to the next page.
            const Json answer = awaitTask(m_api->catalogPage(2, cursor, std::nullopt, m_token));
            QCOMPARE(answer["meta"]["company_id"], Json(1));
            QCOMPARE(answer["meta"]["branch_id"], Json(2));
            QVERIFY(answer["meta"]["server_time"].is_string());
            // Categories and suppliers come with each page, not only with the first.
            QCOMPARE(answer["lookups"]["categories"].size(), CatalogSeed::categories().size());
            QCOMPARE(answer["lookups"]["suppliers"].size(), CatalogSeed::suppliers().size());
            for (const Json& product : answer["data"])
                seen.push_back(product["id"]);
            more.push_back(answer["meta"]["has_more"].get<bool>());
            cursor = answer["meta"]["next_after_id"].get<long long>();
            if (!more.back())
                break;
        }
        QCOMPARE(more, (std::vector<bool>{true, true, false}));
        QCOMPARE(seen.size(), std::size_t(450));
        // The ids must be 1, 2, 3 up to 450: a gap, a repeat at a page border or another order
        // would fail here.
        for (std::size_t i = 0; i < seen.size(); ++i)
            QCOMPARE(seen[i], Json(i + 1));
        QCOMPARE(cursor, 450LL);
    }

    void updatedSinceGivesOnlyTheProductsChangedSince()
    {
        // The time the clock will show next. load() does not move it, so nothing has happened at
        // this moment yet.
        const std::string before = pemu::devserver::isoMicros(kStart + 1'000'000 * m_ticks->load());
        routes().withCatalog([&](pemu::devserver::CatalogData& catalog) {
            // Both changes are dated five seconds after that time, and the higher id is touched
            // first, so the answer's order 7, 300 comes from the ids and not from the order of the
            // changes.
            catalog.touch(300, kStart + 1'000'000 * (m_ticks->load() + 5));
            catalog.touch(7, kStart + 1'000'000 * (m_ticks->load() + 5));
        });
        const Json answer = awaitTask(m_api->catalogPage(1, 0, QString::fromStdString(before), m_token));
        QCOMPARE(pemu::test::ids(answer["data"]), Json::array({7, 300}));
        // A touched product's name ends in a star, which shows that the page carries the changed
        // record.
        QCOMPARE(answer["data"][0]["name"].get<std::string>().back(), '*');
        QCOMPARE(answer["meta"]["has_more"], Json(false));
        // The cursor is the last id listed, as on a full walk, not the end of the catalog.
        QCOMPARE(answer["meta"]["next_after_id"], Json(300));
    }

    void aBranchOutsideTheUsersScopeIsRefused_data()
    {
        QTest::addColumn<long long>("user");
        QTest::addColumn<long long>("branch");
        QTest::addColumn<int>("status");
        QTest::newRow("cashier of branch 2 asks for branch 1") << 2LL << 1LL << 403;
        // A branch that does not exist is refused with the same 403 as one outside the user's
        // scope.
        QTest::newRow("a branch that does not exist") << 1LL << 9LL << 403;
    }

    void aBranchOutsideTheUsersScopeIsRefused()
    {
        QFETCH(long long, user);
        QFETCH(long long, branch);
        QFETCH(int, status);
        const QString token = m_server->tokenFor(user);
        // The client turns a refusal into an exception, so reaching the line after the call means
        // that the page was served.
        try {
            awaitTask(m_api->catalogPage(branch, 0, std::nullopt, token));
            QFAIL("the page was served");
        } catch (const RetailApiException& error) {
            QCOMPARE(error.statusCode(), std::optional<int>(status));
        }
    }

    void productOperationsAreSettledOnceEach()
    {
        // Both operations ask for the code NEW-1 in one request. They are settled in order and the
        // second one meets the product the first has just made, so it is rejected while the first
        // stands.
        const std::vector<Json> first = sync(Json::array({createOperation("uuid-a", "NEW-1"), createOperation("uuid-b", "NEW-1")}));
        QCOMPARE(first.size(), std::size_t(2));
        QCOMPARE(first[0]["status"], Json("applied"));
        QCOMPARE(first[0]["product"]["id"], Json(451));
        // The base unit comes first and the Box second, which is why the Box is units[1] here but
        // extra_units[0] in the change data.
        QCOMPARE(first[0]["product"]["units"].size(), std::size_t(2));
        QCOMPARE(first[0]["product"]["stock_quantity"], Json(0.0));
        QCOMPARE(first[1]["status"], Json("rejected"));  // the code is taken now
        QVERIFY(first[1]["message"].is_string());

        // The same uuid sent again, as after a lost answer, has to bring back the stored result
        // and leave the count at 451.
        const std::vector<Json> again = sync(Json::array({createOperation("uuid-a", "NEW-1")}));
        QCOMPARE(again[0], first[0]);  // the first answer, not a second product
        QCOMPARE(routes().withCatalog([](pemu::devserver::CatalogData& c) { return c.productCount(); }), std::size_t(451));

        const Json created = first[0]["product"];
        // The expected time is older than the product's last change, so the update must not
        // overwrite it.
        Json update = Json{{"operation_uuid", "uuid-c"}, {"action", "update"}, {"product_id", 451},
                           {"expected_updated_at", "2020-01-01T00:00:00Z"}, {"data", createOperation("x", "NEW-1")["data"]}};
        QCOMPARE(sync(Json::array({update}))[0]["status"], Json("rejected"));  // changed since
        // A new uuid makes this a new operation and not a repeat of the rejected one.
        update["operation_uuid"] = "uuid-d";
        update["expected_updated_at"] = created["updated_at"];
        update["data"]["name"] = "Vitamin C 1 g, effervescent";
        // Naming the id of the existing Box keeps that unit, and the check below finds the same id
        // after the update.
        update["data"]["extra_units"][0]["id"] = created["units"][1]["id"];
        const Json updated = sync(Json::array({update}))[0];
        QCOMPARE(updated["status"], Json("applied"));
        QCOMPARE(updated["product"]["name"], Json("Vitamin C 1 g, effervescent"));
        QCOMPARE(updated["product"]["units"][1]["id"], created["units"][1]["id"]);
    }

    // A price above the largest amount the server takes is refused with a message naming that
    // limit; a negative one keeps its own message; the limit itself is taken.
    void pricesAreHeldToTheAmountLimit_data()
    {
        QTest::addColumn<QString>("field");  // a key of the change data, or "unit" for the unit's price
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("message");  // empty: applied
        const QString aboveLimit = QStringLiteral("الأسعار يجب ألا تزيد على 1000000000000.");
        // A unit's price has a message of its own, so the two limits are told apart by their
        // texts.
        const QString unitAboveLimit = QStringLiteral("سعر وحدة البيع يجب ألا يزيد على 1000000000000.");
        // The limit itself, 10^12, is allowed; the next row is one above it and is refused.
        QTest::newRow("sale price at the limit") << "sale_price" << 1e12 << "";
        QTest::newRow("sale price 10^12 + 1") << "sale_price" << 1e12 + 1 << aboveLimit;
        QTest::newRow("sale price 10^13") << "sale_price" << 1e13 << aboveLimit;
        QTest::newRow("sale price 1e308") << "sale_price" << 1e308 << aboveLimit;
        QTest::newRow("cost price 10^12 + 1") << "cost_price" << 1e12 + 1 << aboveLimit;
        QTest::newRow("negative sale price") << "sale_price" << -1.0
                                             << QStringLiteral("الأسعار يجب أن تكون أرقاماً صفرية أو موجبة.");
        QTest::newRow("unit price at the limit") << "unit" << 1e12 << "";
        QTest::newRow("unit price 10^13") << "unit" << 1e13 << unitAboveLimit;
    }

    void pricesAreHeldToTheAmountLimit()
    {
        QFETCH(QString, field);
        QFETCH(double, price);
        QFETCH(QString, message);
        Json operation = createOperation("uuid-price", "PRICE-1");
        // "unit" is no key of the change data; it stands for the price inside the first extra
        // unit.
        if (field == QLatin1String("unit"))
            operation["data"]["extra_units"][0]["sale_price"] = price;
        else
            operation["data"][field.toStdString()] = price;
        const Json result = sync(Json::array({operation}))[0];
        // The empty message doubles as the sign that the operation is expected to succeed.
        QCOMPARE(result["status"], Json(message.isEmpty() ? "applied" : "rejected"));
        if (message.isEmpty())
            QVERIFY(result["product"].is_object());
        else
            QCOMPARE(QString::fromStdString(result["message"].get<std::string>()), message);
    }

    void aDeactivationAnswersWithOrWithoutTheProduct_data()
    {
        QTest::addColumn<bool>("hideInactive");
        QTest::newRow("inactive products are listed") << false;
        QTest::newRow("inactive products are hidden") << true;
    }

    void aDeactivationAnswersWithOrWithoutTheProduct()
    {
        QFETCH(bool, hideInactive);
        // Has to be set before the operation is sent, as it decides what the answer contains.
        routes().withCatalog([&](pemu::devserver::CatalogData& c) { c.setHideInactive(hideInactive); });
        const Json result = sync(Json::array({Json{{"operation_uuid", "uuid-off"}, {"action", "deactivate"}, {"product_id", 12}}}))[0];
        QCOMPARE(result["status"], Json("applied"));
        QCOMPARE(result["is_active"], Json(false));
        // With inactive products hidden the operation still succeeds, but the answer has null in
        // place of the product. A client therefore has to read is_active from the result itself.
        if (hideInactive) {
            QVERIFY(result["product"].is_null());
        } else {
            QCOMPARE(result["product"]["id"], Json(12));
            QCOMPARE(result["product"]["is_active"], Json(false));
        }
    }

    void onlyUsersWhoManageProductsMayChangeThem()
    {
        try {
            // User 2 writes to branch 2, the user's own, so the 403 comes from the missing right
            // to change products and not from the branch.
            awaitTask(m_api->syncProductOperations(2, Json::array({createOperation("u", "C")}), m_server->tokenFor(2)));
            QFAIL("a cashier changed a product");
        } catch (const RetailApiException& error) {
            QCOMPARE(error.statusCode(), std::optional<int>(403));
        }
    }

    void syncFaultsStillSettleTheOperations()
    {
        // The numbers say which sync request is hit: the first answer loses its last result, the
        // second has data that is no list.
        routes().addSyncFault(1, CatalogRoutes::SyncFault::DropLastResult);
        routes().addSyncFault(2, CatalogRoutes::SyncFault::DataNotList);
        const std::vector<Json> answered = sync(Json::array({createOperation("u-1", "A-1"), createOperation("u-2", "A-2")}));
        QCOMPARE(answered.size(), std::size_t(1));
        QVERIFY_THROWS_EXCEPTION(RetailApiFormatError, sync(Json::array({createOperation("u-3", "A-3")})));
        // 450 + 2 + 1: all three products were created although one result was missing and one
        // answer could not be read. A client cannot take a broken answer as a sign that nothing
        // was done.
        QCOMPARE(routes().withCatalog([](pemu::devserver::CatalogData& c) { return c.productCount(); }), std::size_t(453));
    }

    void theSeedIsAVariedPharmacyCatalog()
    {
        const long long now = kStart;
        const auto items = CatalogSeed::products(3000, now);
        QCOMPARE(items.size(), std::size_t(3000));
        // A second run with the same count and time, to show that the seed does not depend on
        // chance.
        const auto again = CatalogSeed::products(3000, now);
        // Names are sorted by their first byte: in UTF-8 a byte of 0x80 or more begins a character
        // outside ASCII, which is counted as Arabic here.
        int arabic = 0, english = 0, expired = 0, near = 0, low = 0, zero = 0, inactive = 0, unpriced = 0;
        std::set<std::string> codes;
        // The first ten characters are the date, 2026-03-01. Dates in this form sort as text in
        // the order of time, so plain comparison is enough below.
        const std::string today = pemu::devserver::isoMicros(now).substr(0, 10);
        const std::string inThirtyDays = pemu::devserver::isoMicros(now + 30 * 86'400'000'000LL).substr(0, 10);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            QCOMPARE(item.name, again[i].name);  // deterministic
            codes.insert(item.code);
            (static_cast<unsigned char>(item.name[0]) >= 0x80 ? arabic : english)++;
            QVERIFY(item.units.front().isDefault && item.units.front().factor == 1);
            QCOMPARE(item.barcode.size(), std::size_t(13));
            inactive += !item.isActive;
            unpriced += item.salePrice == 0;
            const auto stock = CatalogSeed::stockFor(item, 1, now);
            zero += stock.quantity == 0;
            // Products at zero are left out, so low and zero stock are counted apart.
            low += stock.quantity > 0 && stock.quantity <= item.minStockAlert;
            double batched = 0;
            for (const auto& batch : stock.batches) {
                expired += batch.expiryDate < today;
                near += batch.expiryDate >= today && batch.expiryDate <= inThirtyDays;
                batched += batch.quantity;
            }
            // Where a product has batches, their quantities have to add up to its stock; a product
            // without batches has nothing to compare.
            if (!stock.batches.empty())
                QCOMPARE(batched, stock.quantity);
        }
        // A set drops repeats, so equal sizes mean that no code occurs twice.
        QCOMPARE(codes.size(), items.size());
        for (int count : {arabic, english, expired, near, low, zero, inactive, unpriced})
            QVERIFY2(count > 0, "every kind of product is in the seed");
    }
};

QTEST_GUILESS_MAIN(CatalogServerTest)
#include "tst_catalogserver.moc"
