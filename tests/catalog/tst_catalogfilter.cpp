/*
 * Checks which rows of a product list stay visible for a search text, a set of filters and a
 * window of expiry dates. The table-driven tests feed small hand-made lists to visibleProducts and
 * compare the names or the number of rows left. The later tests build a CatalogSearchIndex over
 * longer lists, ask it directly or through a CatalogSearchMemo, and compare the rows with a fresh
 * pass or with a rule written out in the test. Dates are judged against one fixed noon in Baghdad,
 * so the time zone has to be set before the first window is made.
 */
#include "features/catalog/CatalogFilter.h"
#include "features/catalog/CatalogSearchMemo.h"

#include <QDateTime>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <memory>

using namespace pemu;

// quickFilters_data() keeps a Json value in a test column, and Qt Test stores columns by metatype.
// The macro has to stand at global scope, hence before the unnamed namespace.
Q_DECLARE_METATYPE(Json)

namespace {

// The products' names, in list order.
QStringList namesOf(const Json& products, const std::vector<int>& rows)
{
    // Each row has to point at an object with a "name" key, because a const Json cannot add a
    // missing one on reading. The odd entries in search() keep to this: the product without a name
    // holds an explicit null.
    QStringList names;
    for (int row : rows) {
        const Json& name = products[std::size_t(row)]["name"];
        // A name that is not text becomes "?", so an expected list can still mention that row, as
        // search_data() does for the product with a null name.
        names.append(name.is_string() ? QString::fromStdString(name.get<std::string>()) : QStringLiteral("?"));
    }
    return names;
}

// 2024-06-15 12:00 on the device (Baghdad: UTC+3 all year, so local midnight is not UTC's).
ExpiryWindow middayWindow()
{
    // Qt::LocalTime reads the zone that initMain() sets, so this noon is 09:00 UTC.
    const QDateTime noon(QDate(2024, 6, 15), QTime(12, 0), Qt::LocalTime);
    // Qt counts milliseconds and UtcTime is given microseconds, hence the factor 1000.
    return ExpiryWindow::at(UtcTime::fromMicroseconds(noon.toMSecsSinceEpoch() * 1000));
}

// Builds an object from a name and extra fields. Callers pass the fields as a braced list of
// pairs, which Json turns into an object because each entry starts with a text.
Json product(const char* name, Json fields = Json::object())
{
    Json p = Json::object();
    p["name"] = name;
    // The fields are copied after the name is set, so a "name" among them would replace the first
    // argument.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        p[it.key()] = it.value();
    return p;
}

// The expiry is stored as given, without a check, so that tests can also pass dates in forms the
// filter cannot read.
Json batch(const char* expiry, double quantity)
{
    return Json{{"batch_no", "B"}, {"expiry_date", expiry}, {"quantity", quantity}};
}

}  // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data, if there is one, to fill its table. The tests share no members, so they can run alone or
// in any order.
class CatalogFilterTest : public QObject {
    Q_OBJECT

public:
    // Qt Test calls this static function before it creates the application object, which puts the
    // zone in place before any test makes a local date. Without it the midnight cases would depend
    // on the zone of the machine.
    static void initMain()
    {
        qputenv("TZ", "Asia/Baghdad");
        // Makes the C library take up the changed TZ variable.
        tzset();
    }

private Q_SLOTS:
    // The expected names refer to the list written in search(), so a change to one needs a look at
    // the other.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Trimmed and lower-cased, the query is "para". It is found in the name Paracetamol, in
        // the unit barcode xPARA-77 and in the supplier Best PARAmed Trading. Amoxicillin has it
        // only in sku and local_code, which are not searched.
        QTest::newRow("blanks and mixed case; name, unit barcode, supplier; never sku")
            << QStringLiteral("  PaRa ") << QStringList{"Paracetamol", "Vitamin C", "Ibuprofen"};
        // Blanks alone trim to an empty query. Seven of the eight entries are listed, since the
        // plain text at the end of the list is no product even when nothing is searched.
        QTest::newRow("empty query lists everything")
            << QStringLiteral("   ")
            << QStringList{"Paracetamol", "Vitamin C", "Ibuprofen", "Amoxicillin", "بنادول", "?", "Syrup"};
        QTest::newRow("code") << QStringLiteral("p-100") << QStringList{"Paracetamol"};
        // Part of a text is enough: 6291 is the start of the barcode 6291000.
        QTest::newRow("product barcode") << QStringLiteral("6291") << QStringList{"Paracetamol"};
        QTest::newRow("unit name") << QStringLiteral("strip") << QStringList{"Vitamin C"};
        QTest::newRow("category name in Arabic") << QStringLiteral("مسكن") << QStringList{"بنادول"};
        // Lower-casing has to reach beyond ASCII: ÄPFEL must become äpfel to meet the description
        // of the product without a name.
        QTest::newRow("Unicode lower case") << QStringLiteral("ÄPFEL") << QStringList{"?"};
        QTest::newRow("no accent folding") << QStringLiteral("apfel") << QStringList{};
        // Ibuprofen has a null category and one product has a null name. If null were turned into
        // its JSON text, this query would find them.
        QTest::newRow("a missing or null value is no text") << QStringLiteral("null") << QStringList{};
        QTest::newRow("a number is searched in its text form") << QStringLiteral("12.5") << QStringList{"Syrup"};
        // Paracetamol has the code P-100. Were its texts put end to end with nothing between them,
        // this query would match across the seam of name and code.
        QTest::newRow("texts of two fields do not join") << QStringLiteral("paracetamolp-100") << QStringList{};
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // The list mixes good products with values of the wrong kind: a text among the units, a
        // null category, a null name, a number as description and a bare text in place of a
        // product. The search has to pass over them without failing.
        const Json products = Json::array({
            product("Paracetamol", {{"code", "P-100"}, {"barcode", "6291000"}, {"sku", "zzz"}}),
            product("Vitamin C", {{"units", Json::array({Json{{"name", "Strip"}, {"barcode", "xPARA-77"}}, "junk"})}}),
            product("Ibuprofen", {{"supplier_name", "Best PARAmed Trading"}, {"category_name", nullptr}}),
            product("Amoxicillin", {{"sku", "para-sku"}, {"local_code", "para"}}),
            product("بنادول", {{"category_name", "مسكنات"}}),
            Json{{"name", nullptr}, {"description", "äpfel"}},
            product("Syrup", {{"description", 12.5}}),
            "not a product",
        });
        QCOMPARE(namesOf(products, visibleProducts(products, {}, query, middayWindow())), expected);
    }

    void statusCategoryAndSupplier_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << "all" << "all" << "all" << QStringList{"A", "B", "C", "D", "E"};
        // D carries the text "false" in is_active. Only the boolean false makes a product
        // inactive, so D stays among the active ones with C and E, which lack the field.
        QTest::newRow("active: a missing is_active counts as active")
            << "active" << "all" << "all" << QStringList{"A", "C", "D", "E"};
        QTest::newRow("inactive: only is_active false") << "inactive" << "all" << "all" << QStringList{"B"};
        // A holds the number 5, B the text "5" and C the number 5.0. The chosen id is a text, and
        // C is not matched although 5.0 equals 5 as a number.
        QTest::newRow("category 5 matches the number 5 and the text 5, not 5.0")
            << "all" << "5" << "all" << QStringList{"A", "B"};
        // E has a null category and is left out as soon as a category is chosen; under "all" it is
        // listed.
        QTest::newRow("a product without a category is dropped") << "all" << "7" << "all" << QStringList{"D"};
        QTest::newRow("an id no product has") << "all" << "99" << "all" << QStringList{};
        QTest::newRow("supplier") << "all" << "all" << "3" << QStringList{"A", "C"};
        // The filters narrow one another: category 5 leaves A and B, active drops B, and supplier
        // 3 keeps A.
        QTest::newRow("all three together") << "active" << "5" << "3" << QStringList{"A"};
    }

    void statusCategoryAndSupplier()
    {
        QFETCH(QString, status);
        QFETCH(QString, category);
        QFETCH(QString, supplier);
        QFETCH(QStringList, expected);
        const Json products = Json::array({
            product("A", {{"category_id", 5}, {"supplier_id", 3}, {"is_active", true}}),
            product("B", {{"category_id", "5"}, {"is_active", false}}),
            product("C", {{"category_id", 5.0}, {"supplier_id", 3}}),
            product("D", {{"category_id", 7}, {"supplier_id", nullptr}, {"is_active", "false"}}),
            product("E", {{"category_id", nullptr}}),
        });
        // The filter fields are texts, also for ids, and "all" in a field switches that test off.
        CatalogFilters filters;
        filters.status = status.toStdString();
        filters.category = category.toStdString();
        filters.supplier = supplier.toStdString();
        QCOMPARE(namesOf(products, visibleProducts(products, filters, {}, middayWindow())), expected);
    }

    // Each row gives one product, the key of a quick filter and whether that filter lists the
    // product.
    void quickFilters_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("listed");

        // Without a minimum of its own a product is low at 10 or less: 10 is still low, and 10.5
        // in the next row is not.
        QTest::newRow("low stock: minimum missing, stock 10")
            << product("x", {{"stock_quantity", 10}}) << "low_stock" << true;
        QTest::newRow("low stock: minimum missing, stock 10.5")
            << product("x", {{"stock_quantity", 10.5}}) << "low_stock" << false;
        // Stock 4 is above the product's own minimum 3. With the fallback of 10 it would count as
        // low, so this row shows that the own minimum wins.
        QTest::newRow("low stock: own minimum") << product("x", {{"stock_quantity", 4}, {"min_stock_alert", 3}})
                                                << "low_stock" << false;
        QTest::newRow("low stock: stock missing counts as 0") << product("x") << "low_stock" << true;
        QTest::newRow("low stock: stock -2") << product("x", {{"stock_quantity", -2}}) << "low_stock" << true;
        // Out of stock means zero or less, so an oversold product counts too, while half a piece
        // in the next row does not.
        QTest::newRow("out of stock: stock -2") << product("x", {{"stock_quantity", -2}}) << "zero_stock" << true;
        QTest::newRow("out of stock: stock 0.5") << product("x", {{"stock_quantity", 0.5}}) << "zero_stock" << false;

        // Either sign is enough for this filter: the boolean track_batches, or at least one batch
        // record. The row after this one has the record without the flag, and its quantity of 0
        // does not matter here.
        QTest::newRow("batches: tracked without batches")
            << product("x", {{"track_batches", true}, {"batches", Json::array()}}) << "has_batches" << true;
        QTest::newRow("batches: one batch") << product("x", {{"batches", Json::array({batch("2030-01-01", 0)})}})
                                            << "has_batches" << true;
        QTest::newRow("batches: only entries that are no records")
            << product("x", {{"batches", Json::array({"b1", 2})}}) << "has_batches" << false;
        // The text "true" is not the boolean true, so it does not mark the product as tracked.
        QTest::newRow("batches: track_batches as text") << product("x", {{"track_batches", "true"}}) << "has_batches"
                                                        << false;

        // One unpriced unit is enough to list the product, even though its own price is 1500.
        QTest::newRow("no price: a unit priced 0") << product("x", {{"sale_price", 1500}, {"units", Json::array({Json{{"sale_price", 0}}})}})
                                                   << "zero_price" << true;
        QTest::newRow("no price: product 0, no units") << product("x", {{"sale_price", 0}}) << "zero_price" << true;
        QTest::newRow("no price: price missing") << product("x") << "zero_price" << true;
        QTest::newRow("no price: a unit without a price")
            << product("x", {{"sale_price", 10}, {"units", Json::array({Json{{"name", "Box"}}})}}) << "zero_price" << true;
        QTest::newRow("no price: positive price, no units") << product("x", {{"sale_price", 1500}}) << "zero_price" << false;
        // A price the till does not read counts as none, whether it is the product's own price
        // alone (its units priced) or one unit's alone (the product priced).
        const Json pricedUnits = Json::array({Json{{"name", "Piece"}, {"is_default", true}, {"sale_price", 1500}},
                                              Json{{"name", "Box"}, {"factor", 10}, {"sale_price", 14000}}});
        QTest::newRow("no price: priced units, all readable")
            << product("x", {{"sale_price", 1500}, {"units", pricedUnits}}) << "zero_price" << false;
        // Each value is tried twice, once as the product's own price and once as the price of the
        // Box unit, while the other prices stay readable. That way a test that looked at only one
        // of the two places would fail. 10^12 + 1 lies just above 10^12, and the text 1e400 is
        // beyond the largest double, about 1.8e308.
        for (const auto& [name, unreadable] : {std::pair{"1e308", Json(1e308)}, std::pair{"10^12 + 1", Json(1e12 + 1)},
                                              std::pair{"negative", Json(-5)}, std::pair{"letters", Json("abc")},
                                              std::pair{"beyond a double, as text", Json("1e400")}}) {
            QTest::newRow(qPrintable(QStringLiteral("no price: own price alone %1").arg(QString::fromUtf8(name))))
                << product("x", {{"sale_price", unreadable}, {"units", pricedUnits}}) << "zero_price" << true;
            // Works on a copy, so the next value starts again from two readable unit prices.
            Json units = pricedUnits;
            units[1]["sale_price"] = unreadable;
            QTest::newRow(qPrintable(QStringLiteral("no price: one unit's price alone %1").arg(QString::fromUtf8(name))))
                << product("x", {{"sale_price", 1500}, {"units", units}}) << "zero_price" << true;
        }

        const auto withBatch = [](const char* expiry, double quantity) {
            return product("x", {{"batches", Json::array({batch(expiry, quantity)})}});
        };
        // The window starts at today's local midnight and that moment belongs to it: a batch dated
        // today is near expiry and not yet expired, one dated yesterday is the reverse.
        QTest::newRow("near expiry: today") << withBatch("2024-06-15", 1) << "near_expiry" << true;
        QTest::newRow("expired: today") << withBatch("2024-06-15", 1) << "expired" << false;
        QTest::newRow("expired: yesterday") << withBatch("2024-06-14", 1) << "expired" << true;
        QTest::newRow("near expiry: yesterday") << withBatch("2024-06-14", 1) << "near_expiry" << false;
        // From 15 June to 15 July is exactly 30 days, which is the limit and still counts. One day
        // more falls outside both filters.
        QTest::newRow("near expiry: 30 days") << withBatch("2024-07-15", 1) << "near_expiry" << true;
        QTest::newRow("near expiry: 31 days") << withBatch("2024-07-16", 1) << "near_expiry" << false;
        QTest::newRow("expired: 31 days") << withBatch("2024-07-16", 1) << "expired" << false;
        // A batch with nothing left raises no warning. A missing quantity, two rows below, counts
        // the same way.
        QTest::newRow("expired: quantity 0") << withBatch("2024-06-14", 0) << "expired" << false;
        QTest::newRow("near expiry: quantity 0") << withBatch("2024-06-20", 0) << "near_expiry" << false;
        QTest::newRow("expired: quantity missing") << product("x", {{"batches", Json::array({Json{{"expiry_date", "2024-06-01"}}})}})
                                                   << "expired" << false;
        // A date that cannot be read puts the batch in neither filter, whether it is written day
        // first or has a stray letter at the end.
        QTest::newRow("expired: unreadable date") << withBatch("31/12/2020", 5) << "expired" << false;
        QTest::newRow("near expiry: unreadable date") << withBatch("2024-06-16x", 5) << "near_expiry" << false;
        // A time without a zone is taken as local: 23:30 on the 14th is half an hour before the
        // window starts.
        QTest::newRow("expired: local time late yesterday") << withBatch("2024-06-14T23:30:00", 1) << "expired" << true;
        // 22:00 UTC on the 14th is 01:00 on the 15th in Baghdad. Judged by its written date it
        // would be expired; judged by its moment it is today.
        QTest::newRow("expired: UTC late yesterday is today here")
            << withBatch("2024-06-14T22:00:00Z", 1) << "expired" << false;
        QTest::newRow("near expiry: UTC late yesterday is today here")
            << withBatch("2024-06-14T22:00:00Z", 1) << "near_expiry" << true;
        // Under "all" even an object without any field is listed.
        QTest::newRow("all: no test") << Json::object() << "all" << true;
    }

    void quickFilters()
    {
        QFETCH(Json, item);
        QFETCH(QString, key);
        QFETCH(bool, listed);
        CatalogFilters filters;
        filters.quick = key.toStdString();
        // With a single product in the list, the number of visible rows is the answer itself: 1
        // for listed, 0 for not.
        const Json products = Json::array({item});
        QCOMPARE(visibleProducts(products, filters, {}, middayWindow()).size(), listed ? 1u : 0u);
    }

    // Asks hasExpiredBatch() directly, without filters or a list. The outcome agrees with the
    // "expired" rows above: only a batch with stock left and a readable date before today counts.
    void expiredBatchOfATile()
    {
        const std::int64_t today = middayWindow().today;
        QVERIFY(hasExpiredBatch(product("x", {{"batches", Json::array({batch("2024-06-14", 5)})}}), today));
        QVERIFY(!hasExpiredBatch(product("x", {{"batches", Json::array({batch("2024-06-14", 0)})}}), today));
        QVERIFY(!hasExpiredBatch(product("x", {{"batches", Json::array({batch("2024-06-15", 5)})}}), today));
        QVERIFY(!hasExpiredBatch(product("x", {{"batches", Json::array({batch("31/12/2020", 5)})}}), today));
    }

    // Pins down the two ends of the window that the expiry cases rely on, both in microseconds.
    void theWindowStartsAtLocalMidnight()
    {
        const ExpiryWindow window = middayWindow();
        const QDateTime midnight(QDate(2024, 6, 15), QTime(0, 0), Qt::LocalTime);
        QCOMPARE(window.today, midnight.toMSecsSinceEpoch() * 1000);
        // 30 days of 86,400 seconds are 2,592,000 seconds, here times a million.
        QCOMPARE(window.nearLimit - window.today, 2'592'000LL * 1'000'000LL);
        // Baghdad is three hours ahead: local midnight is 21:00 UTC the day before.
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(window.today / 1000, Qt::UTC).toString(Qt::ISODate),
                 QStringLiteral("2024-06-14T21:00:00Z"));
    }

    void filtersInForce()
    {
        QVERIFY(!CatalogFilters{}.any());
        // The filters are made anew on every turn, so exactly one field differs from its default
        // each time. A field that any() forgot to look at would show up here.
        for (int which = 0; which < 4; ++which) {
            CatalogFilters filters;
            // Pointers to the four texts let one loop set each of them in turn. A new filter field
            // has to be added here and to the loop's bound.
            std::string* field[] = {&filters.category, &filters.supplier, &filters.status, &filters.quick};
            *field[which] = "x";
            QVERIFY(filters.any());
        }
    }

    void oneIndexServesManyQueries()
    {
        const Json products = Json::array({product("Alpha", {{"stock_quantity", 0}}), product("Beta"),
                                           product("alphabet", {{"stock_quantity", 50}})});
        // Built once and then asked with different texts and filters; no question may leave a
        // trace that changes the next answer.
        const CatalogSearchIndex index(products);
        QCOMPARE(index.size(), 3u);
        QCOMPARE(namesOf(products, index.visible({}, QStringLiteral("ALPHA"), middayWindow())),
                 (QStringList{"Alpha", "alphabet"}));
        CatalogFilters zero;
        zero.quick = "zero_stock";
        // The text finds Alpha and alphabet, and the stock of 50 then removes alphabet.
        QCOMPARE(namesOf(products, index.visible(zero, QStringLiteral("alpha"), middayWindow())), QStringList{"Alpha"});
        // With the text gone, Beta comes in: it has no stock field, which counts as 0.
        QCOMPARE(namesOf(products, index.visible(zero, QString(), middayWindow())), (QStringList{"Alpha", "Beta"}));
    }

    // A list long enough to be indexed in stretches on several threads answers as the plain
    // pass over the same list does.
    void aLongListIndexedInStretchesAnswersAsThePlainPass()
    {
        Json products = Json::array();
        // The remainders 3, 4, 5, 7, 8 and 11 spread names, batches, stock, categories and
        // inactive products over the whole list, so rows that match lie in every part of it.
        for (int i = 0; i < 9000; ++i) {
            const std::string name = (i % 3 == 0 ? "Alpha " : "Beta ") + std::to_string(i);
            Json fields{{"category_id", i % 7}, {"stock_quantity", i % 5}, {"is_active", i % 11 != 0}};
            if (i % 4 == 0)
                fields["batches"] = Json::array({batch(i % 8 == 0 ? "2024-06-14" : "2024-07-01", 1)});
            products.push_back(product(name.c_str(), std::move(fields)));
        }
        const CatalogSearchIndex index(products);
        CatalogFilters expired;
        expired.quick = "expired";
        CatalogFilters category;
        category.category = "3";
        category.status = "active";
        // Three filter sets times two texts give six comparisons, with and without a search text
        // for each set.
        for (const CatalogFilters& filters : {CatalogFilters{}, expired, category}) {
            for (const QString& search : {QString(), QStringLiteral("ALPHA 1")}) {
                const std::vector<int> shown = index.visible(filters, search, middayWindow());
                // Compares row numbers in their order, so stretches joined in the wrong order
                // would fail even with the right rows in them.
                QCOMPARE(shown, visibleProducts(products, filters, search, middayWindow()));
                // Two empty answers would agree without proving anything. Row 120 passes for the
                // expired filter with the text, being a multiple of 3 and 8, and row 108 for the
                // category filter, since 108 % 7 = 3.
                QVERIFY(!shown.empty());
            }
        }
    }

    // Typing on, erasing, changing a filter and a new list: each answer from the remembered
    // ones is the answer of a fresh pass. Early letters find most of the list, later ones few.
    void aRememberedAnswerIsTheAnswerOfAFreshPass()
    {
        // Every ninth product carries the given word and the others an Arabic one, followed by the
        // row number. That gives 1000 of 9000 rows for "amoxicillin" and 445 of 4000 for "amoxil".
        const auto listOf = [](int count, const char* word) {
            Json products = Json::array();
            for (int i = 0; i < count; ++i) {
                const std::string name = (i % 9 == 0 ? std::string(word) + " " : "بنادول ") + std::to_string(i);
                products.push_back(product(name.c_str(), {{"category_id", i % 4}, {"stock_quantity", i % 3}}));
            }
            return products;
        };
        const Json first = listOf(9000, "amoxicillin");
        const Json second = listOf(4000, "amoxil");
        const auto firstIndex = std::make_shared<const CatalogSearchIndex>(first);
        const auto secondIndex = std::make_shared<const CatalogSearchIndex>(second);
        CatalogFilters category;
        category.category = "2";
        CatalogFilters zeroStock;
        zeroStock.quick = "zero_stock";

        // The filters are held by pointer, so the objects above have to outlive the steps.
        struct Step {
            const char* text;
            const CatalogFilters* filters;
            bool secondList;
        };
        const CatalogFilters all;
        // The order matters, because each step asks the memo something that its earlier answers
        // might wrongly serve: a longer text, a shorter one, the same text with another filter,
        // the same text on another list. On the second list "amoxicillin" finds nothing, and the
        // shorter "amoxi" after it must find rows again. The last step, "m", does not continue
        // "zz", and it occurs inside a word.
        const std::vector<Step> steps{
            {"a", &all, false}, {"am", &all, false}, {"amox", &all, false}, {"amoxicillin 9", &all, false},
            {"amoxicillin 99", &all, false}, {"amox", &all, false}, {"", &all, false}, {"ب", &all, false},
            {"بنا", &all, false}, {"بنا", &category, false}, {"بنادول 1", &category, false},
            {"بنادول 1", &zeroStock, false}, {"amox", &all, true}, {"amoxicillin", &all, true},
            {"amoxi", &all, true}, {"  AMOX ", &all, true}, {"zz", &all, true}, {"m", &all, true},
        };
        // One memo serves all steps; a new one for each would have nothing to remember and the
        // test would show nothing.
        CatalogSearchMemo memo;
        for (const Step& step : steps) {
            const auto& index = step.secondList ? secondIndex : firstIndex;
            const QString text = QString::fromUtf8(step.text);
            const std::vector<int> remembered = memo.visible(index, *step.filters, text, middayWindow());
            // The index is asked directly with the same input, which gives the answer without the
            // memo's past.
            QCOMPARE(remembered, index->visible(*step.filters, text, middayWindow()));
        }
        // Without an index there are no rows, even though the memo has answered for two lists by
        // now.
        QVERIFY(memo.visible(nullptr, all, QStringLiteral("a"), middayWindow()).empty());
    }

    // A supplier's full name typed letter by letter, as the products search gets it: at every
    // letter the products listed are those of the plain rule (one of the product's lower-cased
    // texts holds the typed text), from the remembered answers and from a fresh pass alike. A
    // supplier's name is the last text of its products, so the full name ends where their texts
    // end; the rare supplier's few products are searched each on its own, and it is also the
    // last product's, whose texts end the whole index.
    void aSuppliersFullNameListsItsProducts()
    {
        // Tabuk is also the start of Tabuk Pharmaceuticals, so searching the shorter name lists
        // the products of both suppliers.
        const char* const suppliers[] = {"Pioneer Pharma", "شركة الحكمة", "Tabuk", "Tabuk Pharmaceuticals"};
        const char* const rare = "Zagros Medical";
        constexpr int kCount = 6000;
        Json products = Json::array();
        for (int i = 0; i < kCount; ++i) {
            const std::string name = "Product " + std::to_string(i);
            Json fields{{"code", "C" + std::to_string(i)}};
            // 62 rows below 6000 are multiples of 97, and the last row, 5999, is added by hand: 63
            // products for the rare supplier.
            fields["supplier_name"] = (i % 97 == 0 || i == kCount - 1) ? rare : suppliers[i % 4];
            // Row 5999 is no multiple of 5, so the last product has no unit whose texts could come
            // after its supplier's name.
            if (i % 5 == 0)
                fields["units"] = Json::array({Json{{"name", "Box"}, {"barcode", "B" + std::to_string(i)}}});
            products.push_back(product(name.c_str(), std::move(fields)));
        }

        // The plain rule, over texts lower-cased once.
        std::vector<QStringList> texts;
        for (const Json& p : products) {
            QStringList own;
            // Takes texts only. The products made above hold no number in a searched field, so the
            // rule for numbers is not needed here.
            const auto add = [&own](const Json& object, const char* key) {
                const auto it = object.find(key);
                if (it != object.end() && it->is_string())
                    own.append(QString::fromStdString(it->get<std::string>()).toLower());
            };
            // The same fields that search() covers, with sku left out here as well. A field newly
            // searched by the index has to be added to this list.
            for (const char* key : {"name", "code", "barcode", "description", "category_name", "supplier_name"})
                add(p, key);
            for (const Json& unit : p.value("units", Json::array())) {
                add(unit, "name");
                add(unit, "barcode");
            }
            texts.push_back(own);
        }
        // Trims like the real search, which matters in the middle of a name: after "Pioneer " the
        // typed text ends in a blank and has to give the same rows as "Pioneer".
        const auto plainRule = [&](const QString& typed) {
            const QString query = typed.trimmed().toLower();
            std::vector<int> rows;
            // Rows are collected in rising order, so the results can be compared directly with
            // those of the index and the memo.
            for (int i = 0; i < kCount; ++i) {
                if (query.isEmpty()
                    || std::any_of(texts[i].begin(), texts[i].end(), [&](const QString& text) { return text.contains(query); }))
                    rows.push_back(i);
            }
            return rows;
        };

        const auto index = std::make_shared<const CatalogSearchIndex>(products);
        const CatalogFilters all;
        for (const QString& supplier : {QString::fromUtf8(rare), QString::fromUtf8(suppliers[0]), QString::fromUtf8(suppliers[1]),
                                       QString::fromUtf8(suppliers[2]), QString::fromUtf8(suppliers[3])}) {
            // A new memo for each supplier, so the first letter is answered without a past and
            // every later one follows the letters before it.
            CatalogSearchMemo memo;
            for (qsizetype letters = 1; letters <= supplier.size(); ++letters) {
                const QString typed = supplier.left(letters);
                const std::vector<int> expected = plainRule(typed);
                QCOMPARE(memo.visible(index, all, typed, middayWindow()), expected);
                QCOMPARE(index->visible(all, typed, middayWindow()), expected);
            }
            // Every product of the supplier is among them.
            const std::vector<int> listed = index->visible(all, supplier, middayWindow());
            int own = 0;
            for (int i = 0; i < kCount; ++i) {
                // Checks that the supplier's rows are included, not that they are the only ones,
                // because of the two Tabuk names. The binary search needs rising rows, which the
                // comparison with plainRule has just confirmed.
                if (products[std::size_t(i)]["supplier_name"] == Json(supplier.toStdString())) {
                    ++own;
                    QVERIFY2(std::binary_search(listed.begin(), listed.end(), i), qPrintable(supplier));
                }
            }
            // Without this, a supplier that no product has would pass the loop unchecked.
            QVERIFY(own > 0);
        }
        // The match at the very end of the indexed texts must not be lost, so row 5999 has to
        // close the list.
        QCOMPARE(index->visible(all, QString::fromUtf8(rare), middayWindow()).back(), kCount - 1);
    }

    // Among candidates, a few or many, only those that pass are kept, in the candidates' order.
    void onlyCandidatesThatPassAreKept()
    {
        // Even rows are Alpha and odd rows Beta, so the expected rows follow from the number
        // alone.
        Json products = Json::array();
        for (int i = 0; i < 400; ++i)
            products.push_back(product((i % 2 == 0 ? "Alpha " + std::to_string(i) : "Beta " + std::to_string(i)).c_str()));
        const CatalogSearchIndex index(products);
        const std::vector<int> few{0, 1, 2, 3};
        // Row 4 and later even rows match the text too, but they are no candidates and must not
        // appear.
        QCOMPARE(index.visibleAmong(few, {}, QStringLiteral("alpha"), middayWindow()), (std::vector<int>{0, 2}));
        std::vector<int> many;
        // Rows 100, 103 and so on up to 397 are 100 candidates, taking even and odd in turn, so 50
        // of them pass.
        for (int i = 100; i < 400; i += 3)
            many.push_back(i);
        // The first row number before the list; together with 400, the first one after it, it
        // tests both ends.
        many.push_back(-1);
        many.push_back(400);  // outside the list: never kept
        std::vector<int> expected;
        for (const int row : many) {
            if (row >= 0 && row < 400 && row % 2 == 0)
                expected.push_back(row);
        }
        QCOMPARE(index.visibleAmong(many, {}, QStringLiteral("ALPHA"), middayWindow()), expected);
    }
};

// Starts the tests with a core application, so no display is needed.
QTEST_GUILESS_MAIN(CatalogFilterTest)
#include "tst_catalogfilter.moc"
