/*
 * Runs the sales rules on small JSON catalogues built in memory: search, prices, unit merging,
 * barcode scans, key timing, batch choice and number text. JSON goes through parsed and listOf
 * into a ProductList, and the rules answer with row indexes into that list, which the tests turn
 * back into names or ids. Search and scan are each run both through SalesProductSearch and by the
 * direct functions, and the two answers must agree. The key tests feed made-up time stamps to
 * ScannerInput, so no result depends on real typing speed. No state is shared between tests.
 */
#include "features/sales/SalesProductRules.h"
#include "features/sales/SalesProductSearch.h"
#include "features/sales/SearchLookup.h"
#include "features/sales/widgets/SalesCartSheets.h"

#include "core/util/ScannerInput.h"
#include "core/util/UtcTime.h"
#include "features/catalog/CatalogFilter.h"

#include <QDate>
#include <QtTest>

using namespace pemu;

namespace {

Json parsed(const char* text)
{
    return Json::parse(text);
}

ProductList listOf(const Json& products)
{
    return ProductList::fromJson(products);
}

// Keeps the order of rows, so comparing the names also checks the order of the result. Each row
// must be a valid index and its product must have a text name.
QStringList namesOf(const ProductList& products, const std::vector<std::size_t>& rows)
{
    QStringList names;
    for (std::size_t row : rows)
        names << QString::fromStdString(products[row]["name"].get<std::string>());
    return names;
}

// Microseconds since the epoch, the unit in which sellableBatches gets its time here: Qt gives
// milliseconds, hence the factor 1000. Local time matters, since a batch's expiry is a calendar
// day where the till stands.
std::int64_t localMidnight(const QDate& date)
{
    return QDateTime(date, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch() * 1000;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot with a partner of the same name ending in _data
// runs once per row of it, so the two names must change together, and so must the column names and
// types that QFETCH reads.
class TestSalesProductRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchFindsProducts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Trimmed and compared without case, the query becomes "pana", which is part of "Panadol".
        QTest::newRow("trimmed, any case") << "  PANA " << QStringList{"Panadol"};
        // Neither the name nor the code holds this whole text; it is found because the two are
        // searched joined by a space.
        QTest::newRow("name and code as one text") << "panadol 1001" << QStringList{"Panadol"};
        // Amoxil has no barcode of its own, so the match comes from its Box unit. The text "junk"
        // beside that unit must be passed over without an error.
        QTest::newRow("only a unit barcode matches") << "box-777" << QStringList{"Amoxil"};
        QTest::newRow("inactive never listed") << "hidden" << QStringList{};
        // Three of the four products come back, in catalogue order; the one with is_active false
        // stays out even when nothing is filtered. A missing is_active counts as active.
        QTest::newRow("blank lists every active product") << "   " << QStringList{"Panadol", "Amoxil", "بنادول"};
        QTest::newRow("Arabic text") << "بنا" << QStringList{"بنادول"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void searchFindsProducts()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const ProductList products = listOf(parsed(R"([
            {"id":1,"name":"Panadol","code":"1001","barcode":"ABC123"},
            {"id":2,"name":"Amoxil","code":"2002","units":[{"id":5,"name":"Box","barcode":"BOX-777"},"junk"]},
            {"id":3,"name":"Hidden","code":"3003","is_active":false},
            {"id":4,"name":"بنادول","code":null}
        ])"));
        // The index and the direct reading give the same answer.
        QCOMPARE(namesOf(products, sales::SalesProductSearch(products).visible(query)), expected);
        QCOMPARE(namesOf(products, sales::visibleProducts(products, query)), expected);
    }

    void searchShowsTheFirst150InCatalogOrder()
    {
        Json many = Json::array();
        // Even ids are active, so 200 of the 400 products match and the limit of 150 has something
        // to cut.
        for (int i = 0; i < 400; ++i)
            many.push_back(Json{{"id", i}, {"name", "Item " + std::to_string(i)}, {"is_active", i % 2 == 0}});
        const ProductList products = listOf(many);
        const std::vector<std::size_t> rows = sales::SalesProductSearch(products).visible(QStringLiteral("item"));
        QCOMPARE(rows.size(), std::size_t(150));
        QCOMPARE(rows.front(), std::size_t(0));
        // Rows count positions in the full list, inactive products included: the 150th active
        // product stands at 2 x 149 = 298, not at 149.
        QCOMPARE(rows.back(), std::size_t(298));
        QCOMPARE(sales::visibleProducts(products, QStringLiteral("item")), rows);
    }

    void effectivePrice_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<double>("price");
        // A discount replaces the sale price when it is above 0 and below it. The next rows hold
        // the edges: 0 means no discount, and an equal or higher one leaves 1000.
        QTest::newRow("discount below sale") << R"({"sale_price":1000,"discount_price":900})" << 900.0;
        QTest::newRow("discount 0") << R"({"sale_price":1000,"discount_price":0})" << 1000.0;
        QTest::newRow("discount equal") << R"({"sale_price":1000,"discount_price":1000})" << 1000.0;
        QTest::newRow("discount higher") << R"({"sale_price":1000,"discount_price":1200})" << 1000.0;
        QTest::newRow("discount missing, sale as text") << R"({"sale_price":"750.5"})" << 750.5;
    }
    void effectivePrice()
    {
        QFETCH(QString, product);
        QFETCH(double, price);
        // QCOMPARE compares doubles with a small relative tolerance, so this is not a bit-for-bit
        // check.
        QCOMPARE(sales::effectivePrice(Json::parse(product.toStdString())), price);
    }

    void aPriceThatIsNoFiniteAmountIsUnreadable_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a real 0") << R"({"sale_price":0})" << true;
        QTest::newRow("a number as text") << R"({"sale_price":" 1500.25 "})" << true;
        // An absent, null or empty price is still readable; what fails is a value that is present
        // but is no usable amount.
        QTest::newRow("missing") << R"({"name":"x"})" << true;
        QTest::newRow("null or empty") << R"({"sale_price":null,"discount_price":""})" << true;
        QTest::newRow("NaN") << R"({"sale_price":"NaN"})" << false;
        QTest::newRow("Infinity") << R"({"sale_price":"Infinity"})" << false;
        // Written like a number, but beyond the largest double (about 1.8e308), so it has no
        // finite value.
        QTest::newRow("1e400") << R"({"sale_price":"1e400"})" << false;
        QTest::newRow("a word") << R"({"sale_price":"free"})" << false;
        QTest::newRow("an object") << R"({"sale_price":{"amount":5}})" << false;
        // One bad price anywhere in the product makes the whole product unreadable, although its
        // own sale price of 100 is fine. The batch and discount rows hold the same rule.
        QTest::newRow("a unit's price") << R"({"sale_price":100,"units":[{"factor":10,"price":"NaN"}]})" << false;
        QTest::newRow("a batch's price") << R"({"sale_price":100,"batches":[{"id":1,"sale_price":"inf"}]})" << false;
        QTest::newRow("the discount") << R"({"sale_price":100,"discount_price":"-Infinity"})" << false;
        // No shop charges a negative price.
        QTest::newRow("a negative price") << R"({"sale_price":-1})" << false;
        QTest::newRow("a negative price as text") << R"({"sale_price":" -0.5 "})" << false;
        QTest::newRow("a negative unit price") << R"({"sale_price":100,"units":[{"factor":10,"sale_price":-1000}]})" << false;
        QTest::newRow("a negative batch price") << R"({"sale_price":100,"batches":[{"id":1,"sale_price":-1.0}]})" << false;
        // Minus zero compares equal to 0, so a check for prices below 0 lets it pass.
        QTest::newRow("minus zero") << R"({"sale_price":-0.0})" << true;
        // Nor one beyond what any till takes (the server's amount limit).
        QTest::newRow("1e308") << R"({"sale_price":1e308})" << false;
        // The limit itself is allowed: 1000000000000 passes and half a unit more fails. The row
        // 1e308 is finite, so it is the limit that turns it down, not the check for infinity.
        QTest::newRow("at the amount limit") << R"({"sale_price":1000000000000.0})" << true;
        QTest::newRow("just above the limit, as text") << R"({"sale_price":"1000000000000.5"})" << false;
        QTest::newRow("a unit's price above the limit") << R"({"sale_price":100,"units":[{"factor":10,"sale_price":1e13}]})" << false;
        QTest::newRow("a discount above the limit") << R"({"sale_price":100,"discount_price":1e308})" << false;
    }
    void aPriceThatIsNoFiniteAmountIsUnreadable()
    {
        QFETCH(QString, product);
        QFETCH(bool, readable);
        QCOMPARE(sales::pricesReadable(Json::parse(product.toStdString())), readable);
    }

    // Units merge when their canonical keys are equal. Ids 7, 8 and 10 all give
    // "box|10.000000|5000.0000", whether the factor and price are numbers or text; id 9 ends in
    // 5000.5000 and stays apart. The 42 is no unit and is skipped.
    void canonicalUnitsMergeWhatSellsTheSame()
    {
        const Json product = parsed(R"({"units":[
            {"id":7,"name":"Box","factor":10,"sale_price":5000,"barcode":" B1 "},
            {"id":8,"name":" box ","factor":10.0,"sale_price":"5000.00","barcode":" B2 "},
            {"id":9,"name":"Box","factor":10,"sale_price":5000.5,"barcode":"B3"},
            {"id":10,"name":"BOX","factor":"10","sale_price":5000,"barcode":"B1"},
            42
        ]})");
        const Json units = sales::canonicalUnits(product);
        QCOMPARE(units.size(), std::size_t(2));
        QCOMPARE(units[0]["id"], Json(7));
        // The first unit of a group stands for it and keeps its fields as they came, spaces
        // included. The trimmed codes of the group go into _barcodes, in order and without
        // repeats: B1 from id 7, B2 from id 8, and the B1 of id 10 is dropped.
        QCOMPARE(units[0]["barcode"], Json(" B1 "));
        QCOMPARE(units[0]["_barcodes"], parsed(R"(["B1","B2"])"));
        QCOMPARE(units[1]["id"], Json(9));
        // The key takes the name trimmed, in lower case and with inner runs of spaces made one,
        // then the factor to six decimals and the price to four. Changing either precision changes
        // which units merge.
        QCOMPARE(sales::canonicalUnitKey(parsed(R"({"name":"  Box of  10 ","factor":10,"sale_price":"2500"})")),
                 std::string("box of 10|10.000000|2500.0000"));
    }

    void formatFactor_data()
    {
        // The value is JSON text, so 12 is a number while "2.50" in its own quotes is a JSON
        // string.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("12") << "12" << "12";
        QTest::newRow("12.0") << "12.0" << "12";
        QTest::newRow("0.5") << "0.5" << "0.5";
        QTest::newRow("1.25") << "1.25" << "1.25";
        // At most three decimals are kept, and zeros at the end are dropped, as in 2.50 giving
        // 2.5. Null or text that is no number falls back to 1, the factor of a single piece.
        QTest::newRow("0.3333") << "0.3333" << "0.333";
        QTest::newRow("text 'abc'") << R"("abc")" << "1";
        QTest::newRow("text '2.50'") << R"("2.50")" << "2.5";
        QTest::newRow("null") << "null" << "1";
    }
    void formatFactor()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(UnitChoiceSheet::_formatFactor(Json::parse(value.toStdString())), text);
    }

    void fixedDecimalsRoundHalfAwayFromZeroOnTheExactValue()
    {
        // 0.125 is exact in binary, so it is a true half and goes up; rounding halves to even
        // would give 0.12.
        QCOMPARE(sales::fixedDecimals(0.125, 2), std::string("0.13"));
        // The double nearest to 2.675 lies slightly below it, so there is no half to round and the
        // result is 2.67. Scaling by 100 before rounding could lose that difference.
        QCOMPARE(sales::fixedDecimals(2.675, 2), std::string("2.67"));
        QCOMPARE(sales::fixedDecimals(-2.5, 0), std::string("-3"));
        // A value this large comes back in exponent form, so a caller can't count on two decimals
        // being there.
        QCOMPARE(sales::fixedDecimals(1e21, 2), std::string("1e+21"));
    }

    void scanFindsTheProductACodeNames_data()
    {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<int>("productId");  // 0: nothing
        QTest::addColumn<int>("unitId");     // 0: the base unit
        QTest::newRow("barcode, trimmed, any case") << " ABC123 " << 1 << 0;
        QTest::newRow("product code") << "2002" << 2 << 0;
        // The code B2 belongs to unit 8, which merges into unit 7 as in canonicalUnits, so the
        // scan must give unit 7.
        QTest::newRow("merged unit barcode adds the first unit") << "b2" << 2 << 7;
        QTest::newRow("unit's own barcode") << "B1" << 2 << 7;
        // Search hides an inactive product, but a scan still finds it: the two rules differ on
        // purpose here, and sharing one filter between them would break this row.
        QTest::newRow("inactive product is scanned") << "HID-1" << 3 << 0;
        QTest::newRow("part of a barcode is no match") << "ABC" << 0 << 0;
        QTest::newRow("blank") << "   " << 0 << 0;
    }
    void scanFindsTheProductACodeNames()
    {
        QFETCH(QString, scanned);
        QFETCH(int, productId);
        QFETCH(int, unitId);
        const ProductList products = listOf(parsed(R"([
            {"id":1,"name":"Panadol","code":"1001","barcode":"abc123"},
            {"id":2,"name":"Amoxil","code":"2002","units":[
                {"id":7,"name":"Box","factor":10,"sale_price":5000,"barcode":"B1"},
                {"id":8,"name":" box ","factor":10.0,"sale_price":"5000.00","barcode":" B2 "}]},
            {"id":3,"name":"Hidden","barcode":"hid-1","is_active":false}
        ])"));
        const std::optional<sales::ScanMatch> match = sales::findScannedProduct(products, scanned);
        QCOMPARE(match.has_value(), productId != 0);
        // Narrowed by the search index, a scan finds the same product and unit.
        const std::optional<std::vector<std::size_t>> candidates = sales::SalesProductSearch(products).codeCandidates(scanned);
        // Having no candidate list and having an empty one are different: the first is passed on
        // as a null pointer, the second as a list with nothing in it.
        const std::optional<sales::ScanMatch> narrowed =
            sales::findScannedProduct(products, scanned, candidates ? &*candidates : nullptr);
        // QCOMPARE leaves the test on a mismatch, so past this line narrowed holds a value
        // whenever match does, and the reads below are valid.
        QCOMPARE(narrowed.has_value(), match.has_value());
        if (match) {
            QCOMPARE(narrowed->index, match->index);
            QCOMPARE(narrowed->unit, match->unit);
        }
        if (!match)
            return;
        QCOMPARE(products[match->index]["id"], Json(productId));
        // A match on the product's own code or barcode carries no unit, which the rows write as
        // unit id 0.
        QCOMPARE(match->unit.has_value(), unitId != 0);
        if (match->unit)
            QCOMPARE((*match->unit)["id"], Json(unitId));
    }

    // What is a scan, read from the keys' own stamps: each row gives the text, the gap before
    // each key (ms) and the gap before Enter; the codes Enter offers, longest first (joined by
    // "|"), the one named when none is found, or none, and whether that one is all the scanner
    // may have sent (else the field's whole text is named).
    void keysAreAScanOnlyAtScannerPace_data()
    {
        using Gaps = QList<int>;
        QTest::addColumn<QString>("text");
        QTest::addColumn<Gaps>("gaps");
        QTest::addColumn<int>("enterGap");
        QTest::addColumn<QString>("candidates");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("whole");
        // One gap per character of the text. The first is the time before the first key, with
        // nothing before it to measure against.
        const Gaps scanner = Gaps(13, 2);
        QTest::newRow("a scanner's 13 digits") << "6260000001337" << scanner << 2 << "6260000001337" << "6260000001337" << true;
        Gaps afterTyping{180, 180, 180, 900};
        afterTyping.append(Gaps(12, 2));
        QTest::newRow("typed text, then a scan: the scan alone")
            << "dom6260000001337" << afterTyping << 2 << "6260000001337" << "6260000001337" << true;
        // Index 6 is the gap before the seventh key, so the keys fall into "626000" and "0001337".
        // One such pause is bridged: the joined code is offered first, then the part after the
        // pause.
        Gaps pausedAfterSix = Gaps(13, 2);
        pausedAfterSix[6] = 150;
        QTest::newRow("a pause of 150 ms after the sixth digit")
            << "6260000001337" << pausedAfterSix << 2 << "6260000001337|0001337" << "6260000001337" << true;
        // Here a single key stands before the pause, and it might have been typed. The joined code
        // is still offered first, but the part after the pause is the one named, and whole is
        // false.
        Gaps pausedAfterOne = Gaps(13, 2);
        pausedAfterOne[1] = 200;
        QTest::newRow("a pause of 200 ms after the first digit")
            << "6260000001337" << pausedAfterOne << 2 << "6260000001337|260000001337" << "260000001337" << false;
        QTest::newRow("a pause of 150 ms before Enter") << "6260000001337" << scanner << 150 << "6260000001337"
                                                         << "6260000001337" << true;
        // The pauses cut the keys into "6260", "00000" and "1337". Just one pause can be bridged,
        // so the longest code offered is "000001337" and the first four digits are left out.
        Gaps twoPauses = Gaps(13, 2);
        twoPauses[4] = 120;
        twoPauses[9] = 120;
        QTest::newRow("two pauses: the runs after the first") << "6260000001337" << twoPauses << 2 << "000001337|1337"
                                                               << "000001337" << false;
        // One millisecond past the 200 that the earlier row still bridges, so only the run after
        // the pause is offered.
        QTest::newRow("a pause of 201 ms") << "6260000001337" << pausedAfterSix.mid(0, 6) + Gaps{201} + Gaps(6, 2) << 2
                                           << "0001337" << "0001337" << false;
        Gaps afterPara{0, 180, 180, 180, 400};
        afterPara.append(Gaps(12, 40));
        QTest::newRow("40 ms a key after typed Para")
            << "Para6260000003645" << afterPara << 40 << "6260000003645" << "6260000003645" << true;
        // At 150 ms the gap after the typed "a" could also be a scanner's pause, so the code with
        // that letter is tried first. At 400 ms, in the row before, it was left out.
        afterPara[4] = 150;
        QTest::newRow("40 ms a key, 150 ms after typed Para")
            << "Para6260000003645" << afterPara << 40 << "a6260000003645|6260000003645" << "6260000003645" << false;
        QTest::newRow("typed") << "pana" << Gaps{0, 180, 150, 210} << 190 << QString() << QString() << false;
        QTest::newRow("a name at 60 ms a key") << "panadol" << Gaps(7, 60) << 60 << QString() << QString() << false;
        // The last two keys are quick, but a run of two is too short to be a code, and so is "omp"
        // with the pause before it bridged.
        QTest::newRow("a typist's quick last key and Enter") << "domp" << Gaps{0, 180, 180, 20} << 15 << QString()
                                                             << QString() << false;
        // 50 ms between keys is still scanner pace and 51 is not. The rows with three and four
        // characters set the shortest code at four.
        QTest::newRow("keys 50 ms apart") << "12345" << Gaps(5, 50) << 50 << "12345" << "12345" << true;
        QTest::newRow("keys 51 ms apart") << "12345" << Gaps(5, 51) << 51 << QString() << QString() << false;
        QTest::newRow("three characters") << "123" << Gaps(3, 2) << 2 << QString() << QString() << false;
        Gaps oneStamp{0, 180, 180, 180, 700};
        oneStamp.append(Gaps(12, 0));
        QTest::newRow("typed Para, then a code whose keys carry one stamp")
            << "Para6260000003645" << oneStamp << 0 << "6260000003645" << "6260000003645" << true;
        // Gaps above 50 split the digits. The last such gap, 51, leaves "997", too short by
        // itself; bridging it reaches back to the 52 before and gives "03997". That earlier gap is
        // a second pause, so the rest is lost and whole is false.
        Gaps jitter{0, 180, 180, 180, 400, 49, 52, 48, 51, 50, 53, 47, 52, 49, 51, 50, 48};
        QTest::newRow("typed Para, then a scan at 50 ms a key, uneven")
            << "Para6260000003997" << jitter << 50 << "03997" << "03997" << false;
        QTest::newRow("four characters") << "1234" << Gaps(4, 2) << 2 << "1234" << "1234" << true;
    }

    void keysAreAScanOnlyAtScannerPace()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, gaps);
        QFETCH(int, enterGap);
        QFETCH(QString, candidates);
        QFETCH(QString, shown);
        QFETCH(bool, whole);
        ScannerInput input;
        // The clock starts well above 0 because a stamp of 0 means the key has none.
        quint64 at = 5'000'000;
        for (qsizetype i = 0; i < text.size(); ++i) {
            at += quint64(gaps[i]);
            input.typed(text.mid(i, 1), at);
        }
        at += quint64(enterGap);
        // endsScan is asked before enter, with the same stamp, because enter clears the keys read
        // so far. The two must agree on whether there is a scan.
        QCOMPARE(input.endsScan(at), !candidates.isEmpty());
        const std::optional<ScannedCodes> codes = input.enter(at);
        QStringList offered;
        if (codes)
            offered = QStringList(codes->candidates.begin(), codes->candidates.end());
        QCOMPARE(offered.join(QLatin1Char('|')), candidates);
        QCOMPARE(codes ? codes->shown : QString(), shown);
        if (codes)
            QCOMPARE(codes->whole, whole);
        // Enter starts afresh: a key straight after it begins a new burst.
        input.typed(QStringLiteral("1"), at + 2);
        // The key comes 2 ms after Enter, quick enough to join a run, so this fails if Enter's
        // stamp or the old keys were kept.
        QVERIFY(!input.inBurst());
    }

    // Keys the program made (no stamp) and a key that types nothing are no scanner's.
    void unstampedOrInterruptedKeysAreNoScan()
    {
        // With equal stamps the gaps are all 0, which would pass for scanner pace, as in the row
        // with one stamp above. The stamp of 0 itself must rule these keys out.
        ScannerInput unstamped;
        for (const QChar digit : QStringLiteral("6260000001337"))
            unstamped.typed(QString(digit), 0);
        QVERIFY(!unstamped.enter(0));

        ScannerInput interrupted;
        quint64 at = 1000;
        for (const QChar digit : QStringLiteral("62600"))
            interrupted.typed(QString(digit), at += 2);
        // Without this call the eight quick keys would make a code. It drops the first five, and
        // the three that follow are below the shortest length.
        interrupted.interrupted();  // an arrow key
        for (const QChar digit : QStringLiteral("001"))
            interrupted.typed(QString(digit), at += 2);
        QVERIFY(!interrupted.enter(at + 2));
    }

    // A scan that names nothing is named whole: by its code when that is all the scanner sent,
    // else by the field's whole text, never by a fragment. Typed text that lists no product is
    // named too; a name search that still lists products stays quiet. Looked up: the scan's
    // codes, its longest with up to three characters the field holds before it, then the field's
    // whole text.
    void whatTheSearchFieldHoldsAfterALookUp()
    {
        const sales::SearchLookup scan{"6260000001337", true, {"6260000001337"}, "dom6260000001337", true};
        const sales::SearchLookup tail{"0001337", true, {"0001337"}, "6260000001337", false};
        const sales::SearchLookup typed{"panadol", false, {}, "panadol", true};
        // Once a product is found the field is emptied without a message, for scans and typed text
        // alike.
        for (const sales::SearchLookup& lookup : {scan, tail, typed}) {
            const sales::SearchFieldAfterLookup found = sales::searchFieldAfterLookup(lookup, true, true);
            QCOMPARE(found.text, QString());
            QVERIFY(!found.saysNotFound);
        }
        // The characters before the code are added one at a time from the nearest: m, om, dom. The
        // last of these is already the field's whole text, so it isn't listed twice.
        QCOMPARE(sales::codesToTry(scan), (std::vector<QString>{"6260000001337", "m6260000001337", "om6260000001337",
                                                                 "dom6260000001337"}));
        // The scanner's first key or two, typed before its pause, follow the scan alone.
        QCOMPARE(sales::codesToTry(tail), (std::vector<QString>{"0001337", "00001337", "000001337", "0000001337",
                                                                 "6260000001337"}));
        QCOMPARE(sales::codesToTry(typed), (std::vector<QString>{"panadol"}));

        const sales::SearchFieldAfterLookup unknownScan = sales::searchFieldAfterLookup(scan, false, false);
        // All of the scan is known, so the field keeps the code and loses the typed "dom". It is
        // left selected, so the next key or scan replaces it.
        QCOMPARE(unknownScan.text, scan.code);
        QVERIFY(unknownScan.selected && unknownScan.saysNotFound);
        // The code here may be a fragment, so the field keeps all 13 digits.
        const sales::SearchFieldAfterLookup unknownTail = sales::searchFieldAfterLookup(tail, false, false);
        QCOMPARE(unknownTail.text, QStringLiteral("6260000001337"));
        QVERIFY(unknownTail.selected && unknownTail.saysNotFound);
        const sales::SearchFieldAfterLookup listed = sales::searchFieldAfterLookup(typed, false, true);
        QCOMPARE(listed.text, typed.code);
        QVERIFY(!listed.selected && !listed.saysNotFound);
        const sales::SearchFieldAfterLookup unlisted = sales::searchFieldAfterLookup(typed, false, false);
        QCOMPARE(unlisted.text, typed.code);
        QVERIFY(unlisted.selected && unlisted.saysNotFound);
    }

    void sellableBatches()
    {
        const QDate today = QDate::currentDate();
        // The expiry as an ISO date, counted in days from today, so the test holds on whatever day
        // it runs.
        const auto day = [&](int offset) { return today.addDays(offset).toString(Qt::ISODate).toStdString(); };
        Json product = Json::object();
        product["batches"] = Json::array({
            Json{{"id", 1}, {"quantity", 0}, {"expiry_date", day(30)}},
            Json{{"id", 2}, {"quantity", 5}, {"expiry_date", day(-1)}},
            Json{{"id", 3}, {"quantity", 5}, {"expiry_date", day(0)}},
            Json{{"id", 4}, {"quantity", 5}, {"expiry_date", "31/12/2030"}},
            Json{{"id", 5}, {"quantity", "2"}},
            Json("not a batch"),
        });
        // Batch 1 has no stock and batch 2 expired yesterday. Batch 3 expires today and still
        // sells, batch 4 is kept because its date can't be read as ISO, and batch 5 has no expiry
        // and its quantity as text.
        const Json sellable = sales::sellableBatches(product, localMidnight(today));
        QStringList ids;
        for (const Json& batch : sellable)
            ids << QString::number(batch["id"].get<int>());
        QCOMPARE(ids, (QStringList{"3", "4", "5"}));
    }

    void unitPricesFollowTheBatch()
    {
        const Json product = parsed(R"({"sale_price":90,"units":[{"id":4,"name":"Pack","factor":12,"sale_price":1000}]})");
        const Json batch = parsed(R"({"id":3,"quantity":50,"sale_price":100})");
        const Json unit = product["units"][0];
        // A batch with its own price sets the unit's price as batch price times factor, 100 x 12 =
        // 1200, over the unit's own 1000. Without a batch the unit's 1000 stands, not 90 x 12 =
        // 1080.
        QCOMPARE(sales::unitPrice(product, unit, &batch), 1200.0);
        QCOMPARE(sales::unitPrice(product, unit, nullptr), 1000.0);
        QCOMPARE(sales::basePrice(product, &batch), 100.0);
        QCOMPARE(sales::basePrice(product, nullptr), 90.0);
        // The base unit has factor 1 and the base price, here the batch's 100, under the name the
        // caller gives.
        const Json base = sales::baseUnitChoice(product, &batch, QStringLiteral("Piece"));
        QCOMPARE(base, parsed(R"({"name":"Piece","sale_price":100.0,"factor":1.0})"));
    }
};

// Runs without a GUI application, so no test here may create a widget; UnitChoiceSheet is used
// just for its static function.
QTEST_GUILESS_MAIN(TestSalesProductRules)
#include "tst_salesproductrules.moc"
