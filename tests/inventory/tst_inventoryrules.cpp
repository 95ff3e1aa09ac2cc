// The stock rules of the inventory, as tables: quantity and threshold, low and empty stock,
// expired and expiring batches, stagnant products, the nearest expiry, the sales-activity text,
// the status and its precedence, quantity texts, and the visible rows (filters, search, sort).
#include "core/widgets/BidiText.h"
#include "core/util/Json.h"
#include "features/inventory/InventoryIndex.h"
#include "features/inventory/InventoryRules.h"

#include <QtTest>

#include <algorithm>
#include <iterator>
#include <limits>

using namespace pemu::inventory;

namespace {

// Checks the stock rules by running them on small JSON products and comparing the answers with
// literals, largely in tables. Rules that depend on a date are handed this fixed day instead of
// reading a clock, so 2026-03-10 settles where each expiry and last-sale boundary falls. A test
// either calls a rule directly or builds an index with indexOf(), asks it for row numbers and
// turns those into product names. Moving the day can break rows that spell out dates, such as the
// sales of 2025 and 2026.
const QDate kToday(2026, 3, 10);

// Gives a date relative to kToday as the text a product carries: day(-1) is "2026-03-09" and
// day(30) is "2026-04-09". Rows written with it keep their distance to the boundary if kToday
// changes.
QString day(int offset)
{
    return kToday.addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// The quantity is a double, so a test can give a batch a fraction or no stock at all. The expiry
// is passed through unchecked, which lets a row use text that is no date.
Json batch(double quantity, const QString& expiry, const char* number = "B1")
{
    return Json{{"batch_no", number}, {"expiry_date", expiry.toStdString()}, {"quantity", quantity}};
}

// The list is taken by value and moved into the index, so no copy of a large catalog is made on
// the way. The index is built for kToday; its expiry and stagnation answers hold for that day.
std::shared_ptr<const InventoryIndex> indexOf(Json list)
{
    return InventoryIndex::build(pemu::shareProducts(pemu::ProductList::fromJson(std::move(list))), kToday);
}

// A row is a position in the index's product list, not a position on screen. The order of the rows
// is kept, so comparing the result checks filtering and sorting at once. A product without a name
// shows as "?" and not as a gap.
QStringList names(const InventoryIndex& index, const std::vector<int>& rows)
{
    QStringList out;
    for (const int row : rows)
        out << QString::fromStdString(index.products()[std::size_t(row)].value("name", std::string("?")));
    return out;
}

}  // namespace

// The slots ending in _data fill the table of the slot with the same name, which QtTest then runs
// once for each row. Several slots share their name with the rule they test, and inside the class
// the slot hides the free function; those calls therefore need the full pemu::inventory::
// qualification.
class InventoryRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Low means above zero and at or below the threshold, and out means zero or less, so no row is
    // both. The threshold is 10 unless the product has a number of its own.
    void quantityAndThreshold_data()
    {
        // The values streamed into a row must have exactly the type of their column, which is why
        // whole numbers are written as 0.0 and 10.0 for the double columns.
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("out");
        QTest::addColumn<bool>("low");
        QTest::newRow("no stock key: out") << QByteArray("{}") << 0.0 << 10.0 << true << false;
        QTest::newRow("10 with the default 10: low") << QByteArray(R"({"stock_quantity": 10})") << 10.0 << 10.0 << false << true;
        // The first value past the inclusive limit: 10 <= 10 is low, 10.5 <= 10 is not.
        QTest::newRow("10.5 is not low") << QByteArray(R"({"stock_quantity": 10.5})") << 10.5 << 10.0 << false << false;
        // A threshold of 0 is kept and not replaced by the default. Stock of 0.5 is above zero but
        // not at or below 0, so the product is neither out nor low.
        QTest::newRow("threshold 0 never low") << QByteArray(R"({"stock_quantity": 0.5, "min_stock_alert": 0})") << 0.5 << 0.0 << false << false;
        QTest::newRow("negative stock is out") << QByteArray(R"({"stock_quantity": -3})") << -3.0 << 10.0 << true << false;
        // Numbers inside quotes are not converted. Stock "7" counts as absent and gives 0, and the
        // threshold "2" falls back to 10, so the product is out.
        QTest::newRow("a text is no number") << QByteArray(R"({"stock_quantity": "7", "min_stock_alert": "2"})") << 0.0 << 10.0 << true << false;
        QTest::newRow("own threshold") << QByteArray(R"({"stock_quantity": 4, "min_stock_alert": 5})") << 4.0 << 5.0 << false << true;
    }

    void quantityAndThreshold()
    {
        QFETCH(QByteArray, product);
        QFETCH(double, quantity);
        QFETCH(double, threshold);
        QFETCH(bool, out);
        QFETCH(bool, low);
        const Json p = Json::parse(product.toStdString());
        // QFETCH has declared locals named quantity and threshold, which hide the functions;
        // without the qualification these lines would try to call a double.
        QCOMPARE(pemu::inventory::quantity(p), quantity);
        QCOMPARE(pemu::inventory::threshold(p), threshold);
        QCOMPARE(isOutOfStock(p), out);
        QCOMPARE(isLowStock(p), low);
    }

    // Values that are not finite count as absent: never "inf" on screen, never sorted first.
    void numbersThatAreNotFiniteCountAsAbsent()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // The product is built in code because JSON text has no notation for infinity or NaN. Its
        // batch is dated yesterday, so only the NaN quantity can keep it from counting as expired.
        const Json p{{"name", "x"}, {"stock_quantity", inf}, {"min_stock_alert", nan},
                     {"batches", Json::array({Json{{"quantity", nan}, {"expiry_date", day(-1).toStdString()}}})}};
        QCOMPARE(quantity(p), 0.0);
        QCOMPARE(threshold(p), 10.0);
        QCOMPARE(quantityText(quantity(p)), QStringLiteral("0"));
        // A NaN quantity is read as 0, and a batch without stock does not expire, whatever its
        // date.
        QVERIFY(!hasExpiry(p, true, kToday));
        // In descending order an infinite stock would put x first. Read as 0 it comes after y with
        // its 3.
        const auto index = indexOf(Json::array({p, Json{{"name", "y"}, {"stock_quantity", 3}}}));
        InventoryFilters byStock;
        byStock.sortKey = QStringLiteral("stock");
        byStock.ascending = false;
        QCOMPARE(names(*index, pemu::inventory::visibleRows(*index, byStock)), QStringList({"y", "x"}));
    }

    // Expired means dated before today; expiring means from today up to and including 30 days
    // ahead. Both need stock in the batch and a readable date, so the two are never true together.
    void batchesExpiredAndExpiring_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("expiring");
        QTest::newRow("yesterday") << 5.0 << day(-1) << true << false;
        QTest::newRow("today is expiring") << 5.0 << day(0) << false << true;
        QTest::newRow("30 days on") << 5.0 << day(30) << false << true;
        QTest::newRow("31 days on") << 5.0 << day(31) << false << false;
        QTest::newRow("past without stock") << 0.0 << day(-20) << false << false;
        QTest::newRow("unreadable date") << 5.0 << QStringLiteral("soon") << false << false;
        // The date part is taken as it stands and not converted between zones. 2026-03-09T23:30 at
        // -05:00 is already 04:30 on 2026-03-10 in UTC, which would be expiring; as written it is
        // yesterday and so expired.
        QTest::newRow("date-time with zone, date as written") << 5.0 << (day(-1) + QStringLiteral("T23:30:00-05:00")) << true << false;
    }

    void batchesExpiredAndExpiring()
    {
        QFETCH(double, quantity);
        QFETCH(QString, expiry);
        QFETCH(bool, expired);
        QFETCH(bool, expiring);
        const Json b = batch(quantity, expiry);
        QCOMPARE(isExpiredBatch(b, kToday), expired);
        QCOMPARE(isExpiringBatch(b, kToday), expiring);
        // Puts the same batch into a product, so the answer for a whole product must agree with
        // the one for its batch. The flag of hasExpiry() selects the question: true asks for
        // expired batches, false for expiring ones.
        const Json product{{"stock_quantity", 1}, {"batches", Json::array({b})}};
        QCOMPARE(hasExpiry(product, true, kToday), expired);
        QCOMPARE(hasExpiry(product, false, kToday), expiring);
    }

    // The nearest expiry is the smallest text among the batches with stock, not the smallest
    // parsed date. Without a candidate it is "9999-12-31", a text that sorts after ordinary dates
    // and so puts undated products last.
    void nearestExpiry_data()
    {
        QTest::addColumn<QByteArray>("batches");
        QTest::addColumn<QString>("nearest");
        QTest::newRow("no batches") << QByteArray("[]") << QStringLiteral("9999-12-31");
        QTest::newRow("only an empty batch") << QByteArray(R"([{"quantity": 0, "expiry_date": "2020-01-01"}])") << QStringLiteral("9999-12-31");
        // The earliest date, 2026-01-01, belongs to a batch with quantity 0 and is passed over. Of
        // the two that remain, "2026-09-01" is smaller than "2027-05-01".
        QTest::newRow("smallest text of batches with stock")
            << QByteArray(R"([{"quantity": 2, "expiry_date": "2027-05-01"}, {"quantity": 1, "expiry_date": "2026-09-01"}, {"quantity": 0, "expiry_date": "2026-01-01"}])")
            << QStringLiteral("2026-09-01");
        // The comparison is on characters, and "0" comes before "2", so "0-bad" wins although it
        // is no date.
        QTest::newRow("an unreadable text takes part")
            << QByteArray(R"([{"quantity": 2, "expiry_date": "2027-05-01"}, {"quantity": 1, "expiry_date": "0-bad"}])") << QStringLiteral("0-bad");
        QTest::newRow("an empty text does not") << QByteArray(R"([{"quantity": 2, "expiry_date": ""}])") << QStringLiteral("9999-12-31");
        QTest::newRow("no elements that are objects") << QByteArray(R"([3, "x"])") << QStringLiteral("9999-12-31");
    }

    void nearestExpiry()
    {
        QFETCH(QByteArray, batches);
        QFETCH(QString, nearest);
        const Json product{{"batches", Json::parse(batches.toStdString())}};
        QCOMPARE(QString::fromStdString(pemu::inventory::nearestExpiry(product)), nearest);
    }

    // A product is stagnant when three things hold: it has stock, its history flag is the boolean
    // true, and its last sale is at least 90 days back. The activity text looks at the flag first,
    // so without it even a sale from 2020 is not mentioned.
    void stagnantAndSalesActivity_data()
    {
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<bool>("stagnant");
        QTest::addColumn<QString>("activity");
        // The dates are turned into bytes so that they can be joined into the raw JSON strings
        // below. They come out as 2025-12-10 and 2025-12-11, one on each side of the limit.
        const QByteArray d90 = day(-90).toUtf8();
        const QByteArray d89 = day(-89).toUtf8();
        QTest::newRow("no history flag") << QByteArray(R"({"stock_quantity": 5, "last_sold_at": "2020-01-01"})") << false << QStringLiteral("Sales data needs sync");
        QTest::newRow("history as text is not true") << QByteArray(R"({"stock_quantity": 5, "sales_history_available": "true"})") << false << QStringLiteral("Sales data needs sync");
        QTest::newRow("never sold") << QByteArray(R"({"stock_quantity": 5, "sales_history_available": true})") << false << QStringLiteral("Never sold");
        QTest::newRow("unreadable last sale") << QByteArray(R"({"stock_quantity": 5, "sales_history_available": true, "last_sold_at": "yesterday"})") << false << QStringLiteral("Never sold");
        // Whole calendar days count: 2025-12-10 to 2026-03-10 is 90, and the time of day after the
        // T plays no part.
        QTest::newRow("exactly 90 days") << QByteArray(R"({"stock_quantity": 5, "sales_history_available": true, "last_sold_at": ")" + d90 + R"(T08:00:00Z"})") << true << QStringLiteral("Stagnant · 90+ days");
        // The date in the expected text goes through the same isolation as in the product code,
        // because the invisible direction marks around it are part of the compared string.
        QTest::newRow("89 days") << QByteArray(R"({"stock_quantity": 5, "sales_history_available": true, "last_sold_at": ")" + d89 + R"("})") << false << QStringLiteral("Last sale: ") + pemu::bidi::isolated(day(-89));
        // More than 90 days old, but with nothing in stock the product is not stagnant, and the
        // text gives the plain date.
        QTest::newRow("old sale without stock") << QByteArray(R"({"stock_quantity": 0, "sales_history_available": true, "last_sold_at": "2025-01-02T10:00:00Z"})") << false << QStringLiteral("Last sale: ") + pemu::bidi::isolated(QStringLiteral("2025-01-02"));
    }

    void stagnantAndSalesActivity()
    {
        QFETCH(QByteArray, product);
        QFETCH(bool, stagnant);
        QFETCH(QString, activity);
        const Json p = Json::parse(product.toStdString());
        QCOMPARE(isStagnant(p, kToday), stagnant);
        QCOMPARE(salesActivityText(p, kToday, PemuLanguage::english), activity);
    }

    // The first match wins, in this order: expired, out, low, expiring, available. Each row but
    // the last meets a condition further down as well or has stock that would otherwise read as
    // available.
    void statusPrecedence_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("batchDay");  // expiry day of one batch with stock; 999: none
        QTest::addColumn<int>("status");
        QTest::newRow("expired and no stock: expired") << 0.0 << -3 << int(StockStatus::expired);
        QTest::newRow("expired, plenty of stock") << 500.0 << -3 << int(StockStatus::expired);
        QTest::newRow("zero with expiring batch: out") << 0.0 << 10 << int(StockStatus::out);
        QTest::newRow("low with expiring batch: low") << 5.0 << 10 << int(StockStatus::low);
        QTest::newRow("15 with expiring batch: expiring") << 15.0 << 10 << int(StockStatus::expiring);
        QTest::newRow("available") << 15.0 << 999 << int(StockStatus::available);
    }

    void statusPrecedence()
    {
        QFETCH(double, quantity);
        QFETCH(int, batchDay);
        QFETCH(int, status);
        Json p{{"stock_quantity", quantity}, {"batches", Json::array()}};
        // The batch gets a quantity of 3 whatever the product's own stock is, so it can be expired
        // or expiring even where the product says 0. With 999 the list of batches stays empty.
        if (batchDay != 999)
            p["batches"].push_back(batch(3, day(batchDay)));
        QCOMPARE(int(stockStatus(p, kToday)), status);
    }

    // Whole numbers are written without decimals and fractions with two. 0.125 is exact in binary
    // and thus a true tie: it must go up to 0.13, where a formatter that rounds ties to even would
    // give 0.12.
    void quantityTexts()
    {
        QCOMPARE(quantityText(12), QStringLiteral("12"));
        QCOMPARE(quantityText(-3), QStringLiteral("-3"));
        QCOMPARE(quantityText(0), QStringLiteral("0"));
        QCOMPARE(quantityText(2.5), QStringLiteral("2.50"));
        QCOMPARE(quantityText(0.125), QStringLiteral("0.13"));
    }

    // The counts overlap, unlike the status, which is one per product. Here a is low, b and d are
    // at zero, and b and c have an expiring batch: 1 + 2 + 2 from four products, with b counted
    // twice.
    void countsCoverEveryProduct()
    {
        const auto index = indexOf(Json::array({
            Json{{"name", "a"}, {"stock_quantity", 3}},
            Json{{"name", "b"}, {"stock_quantity", 0}, {"batches", Json::array({batch(2, day(5))})}},
            Json{{"name", "c"}, {"stock_quantity", 50}, {"batches", Json::array({batch(2, day(5))})}},
            Json{{"name", "d"}},
        }));
        QCOMPARE(index->lowCount(), 1);
        QCOMPARE(index->zeroCount(), 2);
        QCOMPARE(index->expiryCount(), 2);
    }

    // The rows describe the four products built in visibleRows(). An empty search and the word
    // "all" let everything through, so a row shows the effect of just the values it changes.
    void visibleRows_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("sortKey");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("names");
        const QString all = QStringLiteral("all");
        // Names are compared without regard to case: by byte value "bandage" would come after
        // "Zinc".
        QTest::newRow("everything by name") << all << all << all << "" << "name" << true << QStringList{"Amoxil", "bandage", "Cetamol", "Zinc"};
        QTest::newRow("by name descending") << all << all << all << "" << "name" << false << QStringList{"Zinc", "Cetamol", "bandage", "Amoxil"};
        QTest::newRow("by stock") << all << all << all << "" << "stock" << true << QStringList{"Zinc", "Cetamol", "Amoxil", "bandage"};
        QTest::newRow("by code, absent first") << all << all << all << "" << "code" << true << QStringList{"Zinc", "Amoxil", "bandage", "Cetamol"};
        // Amoxil's batch expired two days ago and Cetamol's has 12 days left. The other two have
        // no batch and tie, staying in the order of the list.
        QTest::newRow("by expiry, undated last") << all << all << all << "" << "expiry" << true << QStringList{"Amoxil", "Cetamol", "bandage", "Zinc"};
        QTest::newRow("by last sale, never sold first") << all << all << all << "" << "last_sale" << true << QStringList{"bandage", "Zinc", "Amoxil", "Cetamol"};
        // Cetamol holds the category as the number 3 and Amoxil as the text "3"; the filter has to
        // match both.
        QTest::newRow("category 3") << all << "3" << all << "" << "name" << true << QStringList{"Amoxil", "Cetamol"};
        QTest::newRow("category without a match") << all << "99" << all << "" << "name" << true << QStringList{};
        QTest::newRow("supplier 7, products without one fail") << all << all << "7" << "" << "name" << true << QStringList{"bandage"};
        QTest::newRow("low") << "low" << all << all << "" << "name" << true << QStringList{"Cetamol"};
        QTest::newRow("zero") << "zero" << all << all << "" << "name" << true << QStringList{"Zinc"};
        QTest::newRow("expiring") << "expiring" << all << all << "" << "name" << true << QStringList{"Cetamol"};
        QTest::newRow("expired") << "expired" << all << all << "" << "name" << true << QStringList{"Amoxil"};
        QTest::newRow("stagnant") << "stagnant" << all << all << "" << "name" << true << QStringList{"bandage"};
        QTest::newRow("search by name, any case, trimmed") << all << all << all << "  aMOX " << "name" << true << QStringList{"Amoxil"};
        QTest::newRow("search by barcode") << all << all << all << "6291" << "name" << true << QStringList{"Cetamol"};
        QTest::newRow("search by batch number") << all << all << all << "lot-77" << "name" << true << QStringList{"Amoxil"};
        QTest::newRow("search by unit barcode") << all << all << all << "box-55" << "name" << true << QStringList{"bandage"};
        QTest::newRow("search by code") << all << all << all << "c-2" << "name" << true << QStringList{"Cetamol"};
        // The conditions must hold together. Cetamol is low and in category 3 but lacks "amox";
        // Amoxil has the text and the category, but its stock of 40 is not low.
        QTest::newRow("filters and search together") << "low" << "3" << all << "amox" << "name" << true << QStringList{};
    }

    void visibleRows()
    {
        QFETCH(QString, stock);
        QFETCH(QString, category);
        QFETCH(QString, supplier);
        QFETCH(QString, search);
        QFETCH(QString, sortKey);
        QFETCH(bool, ascending);
        QFETCH(QStringList, names);
        Json list = Json::array({
            Json{{"name", "Cetamol"}, {"code", "C-2"}, {"barcode", "6291000"}, {"category_id", 3}, {"stock_quantity", 4},
                 {"last_sold_at", "2026-03-01"}, {"sales_history_available", true},
                 {"batches", Json::array({batch(4, day(12), "L-1")})}},
            Json{{"name", "Amoxil"}, {"code", "A-1"}, {"category_id", "3"}, {"stock_quantity", 40}, {"last_sold_at", "2026-02-01"},
                 {"batches", Json::array({batch(40, day(-2), "LOT-77")})}},
            Json{{"name", "bandage"}, {"code", "b-9"}, {"category_id", 4}, {"supplier_id", 7}, {"stock_quantity", 120},
                 {"sales_history_available", true}, {"last_sold_at", "2025-06-01"},
                 {"units", Json::array({Json{{"name", "Box"}, {"factor", 10}, {"barcode", "BOX-55"}}})}},
            Json{{"name", "Zinc"}, {"stock_quantity", 0}},
        });
        // The never-sold row of the last-sale sort: a product without "last_sold_at" at all.
        if (sortKey == QLatin1String("last_sale"))
            list[2].erase("last_sold_at");
        const auto built = indexOf(std::move(list));
        InventoryFilters filters;
        filters.stock = stock;
        filters.category = category;
        filters.supplier = supplier;
        filters.search = search;
        filters.sortKey = sortKey;
        filters.ascending = ascending;
        // The fetched column named names hides the helper, hence the leading :: on the call.
        QCOMPARE(::names(*built, pemu::inventory::visibleRows(*built, filters)), names);
    }

    // A catalog larger than one of the index's blocks: a search finds a row wherever its block
    // is, through the whole list or a short one, and equal names keep the catalog's order.
    void aLargeCatalogIsSearchedAndSortedAcrossItsBlocks()
    {
        // Odd rows share the name "Same" and even rows have one of their own. Counting from 10000
        // gives every code five digits, so "c14999" can match one row and is no part of a longer
        // code.
        Json list = Json::array();
        for (int i = 0; i < 5000; ++i) {
            const std::string number = std::to_string(10000 + i);
            list.push_back(Json{{"name", i % 2 ? "Same" : "item-" + number}, {"code", "c" + number}, {"stock_quantity", i}});
        }
        list[4100]["batches"] = Json::array({batch(1, day(30), "NEEDLE-1")});
        const auto built = indexOf(std::move(list));
        // The search text is in lower case and includes batch numbers, which is what lets the
        // typed "needle" find "NEEDLE-1".
        QVERIFY(std::string(built->searchText(4100)).find("needle-1") != std::string::npos);

        InventoryFilters filters;
        filters.search = QStringLiteral("needle");
        // Sorted once and reused: filtered() takes the candidate rows from its caller, so a new
        // search needs no new sort.
        const std::vector<int> everything = built->sorted(QStringLiteral("name"), true);
        QCOMPARE(built->filtered(everything, filters), std::vector<int>{4100});
        QCOMPARE(built->filtered(std::vector<int>{3, 4100, 4999}, filters), std::vector<int>{4100});
        filters.search = QStringLiteral("c14999");
        QCOMPARE(built->filtered(everything, filters), std::vector<int>{4999});

        // Collects the "Same" rows in the order the sort gave them. Equal names must leave the row
        // numbers ascending, which holds only if ties keep the catalog's order.
        std::vector<int> same;
        std::copy_if(everything.begin(), everything.end(), std::back_inserter(same), [](int row) { return row % 2 == 1; });
        QCOMPARE(same.size(), std::size_t(2500));
        QVERIFY(std::is_sorted(same.begin(), same.end()));
        // Ignoring case, "item-..." sorts before "same", so the 2500 equal names must fill the end
        // of the list without a gap.
        QCOMPARE(std::vector<int>(everything.end() - 2500, everything.end()), same);
    }
};

// Runs on QCoreApplication, since nothing here opens a window; the tests need no display or
// platform plugin.
QTEST_GUILESS_MAIN(InventoryRulesTest)
#include "tst_inventoryrules.moc"
