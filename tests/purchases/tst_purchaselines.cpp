/*
 * Exercises the rules that turn typed or loaded text into purchase lines and invoice totals, with
 * no window or server involved. Quantities, costs and discounts travel as texts inside Json
 * records, so the tests start with how such a text is read as a number. They then follow it
 * through a line's net, the invoice's subtotal and total, and the builders for catalog, manual,
 * edited and server lines. The slots share no state and can run in any order. A slot with a
 * partner ending in _data runs once per row of the table that partner fills.
 */
#include "features/purchases/PurchaseComposerState.h"
#include "features/purchases/PurchaseLine.h"

#include <QtTest>

#include <limits>

using namespace pemu::purchases;
using pemu::ProductList;
using pemu::PurchaseComposerInputs;
using pemu::PurchaseComposerState;

namespace {

Json parse(const char* text)
{
    return Json::parse(text);
}

ProductList catalog(const char* text)
{
    return ProductList::fromJson(Json::parse(text));
}

// Builds the smallest record that the net and total rules need. The numbers stay texts, so a test
// can pass "x" or "1e400" just as a user could type it.
Json line(const char* quantity, const char* cost, const char* discountType, const char* discountValue)
{
    Json record = Json::object();
    record["type"] = "manual";
    record["quantity"] = quantity;
    record["cost"] = cost;
    record["line_discount_type"] = discountType;
    record["line_discount_value"] = discountValue;
    return record;
}

// Reduces matches to their names, in order, so that a failed comparison prints something readable.
// The pointers are only read here, so the records they point to must still be alive during the
// call.
QStringList names(const std::vector<const Json*>& records)
{
    QStringList list;
    for (const Json* record : records)
        list << QString::fromStdString(record->value("name", std::string("?")));
    return list;
}

// Lists keys in the object's own iteration order. The expected lists below are not alphabetical,
// so these comparisons hold only while Json keeps keys in insertion order.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

}  // namespace

class TestPurchaseLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void amountsReadAsTheComposerReadsThem_data()
    {
        // The amount column alone cannot tell "abc" from "inf", since both read as 0; nonFinite is
        // the column that separates them.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("nonFinite");
        QTest::newRow("plain") << "12.5" << 12.5 << false;
        QTest::newRow("blanks around") << " 3 " << 3.0 << false;
        QTest::newRow("exponent") << "1e3" << 1000.0 << false;
        QTest::newRow("empty") << "" << 0.0 << false;
        QTest::newRow("letters") << "abc" << 0.0 << false;
        QTest::newRow("two points") << "1.2.3" << 0.0 << false;
        // 1e-400 is smaller than any double can hold. It counts as an ordinary zero and must not
        // be reported as non-finite.
        QTest::newRow("underflow is zero") << "1e-400" << 0.0 << false;
        // A double ends near 1.8e308, so 1e400 has no finite value. The amount falls back to 0 and
        // the separate check reports the text.
        QTest::newRow("overflow") << "1e400" << 0.0 << true;
        QTest::newRow("negative overflow") << "-1e999" << 0.0 << true;
        QTest::newRow("inf") << "inf" << 0.0 << true;
        QTest::newRow("Infinity") << " -Infinity" << 0.0 << true;
        QTest::newRow("NaN") << "NaN" << 0.0 << true;
    }

    void amountsReadAsTheComposerReadsThem()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        QFETCH(bool, nonFinite);
        // Both overloads, for a plain text and for a Json string, must agree. QCOMPARE on doubles
        // is approximate, but against an expected 0.0 it accepts nothing except zero.
        QCOMPARE(amountOf(text), amount);
        QCOMPARE(amountOf(Json(text.toStdString())), amount);
        QCOMPARE(isNonFiniteNumberText(text), nonFinite);
    }

    void moneyTextRoundsHalfAwayFromZero_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("one decimal") << 1250.5 << "1250.50 IQD";
        // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 0.12
        // instead.
        QTest::newRow("exact tie") << 0.125 << "0.13 IQD";
        // The double nearest to 2.675 lies slightly below it, so there is no tie and 2.67 is
        // right. Nudging the value before rounding would break this row.
        QTest::newRow("below the tie") << 2.675 << "2.67 IQD";
        QTest::newRow("negative tie") << -0.125 << "-0.13 IQD";
        QTest::newRow("zero") << 0.0 << "0.00 IQD";
        QTest::newRow("no grouping") << 1234567.891 << "1234567.89 IQD";
    }

    void moneyTextRoundsHalfAwayFromZero()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(moneyText(amount, QStringLiteral("IQD")), text);
    }

    void lineNets_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("net");
        QTest::newRow("no discount") << "3" << "10" << "none" << "0" << 30.0;
        QTest::newRow("percent 10") << "3" << "10" << "percent" << "10" << 27.0;
        // The fixed amount comes off once: 30 - 5 = 25. Taken per unit it would be 30 - 15 = 15.
        QTest::newRow("fixed 5 for the whole line") << "3" << "10" << "fixed" << "5" << 25.0;
        // 150 percent of 30 is 45, which would leave -15; the net stops at 0.
        QTest::newRow("percent 150 is never negative") << "3" << "10" << "percent" << "150" << 0.0;
        // A discount type that is not recognised leaves the line at its full 3 x 10, whatever the
        // value says.
        QTest::newRow("unknown type") << "3" << "10" << "bogus" << "5" << 30.0;
        QTest::newRow("cost that is no number") << "3" << "x" << "none" << "0" << 0.0;
    }

    void lineNets()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, cost);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(double, net);
        // The toUtf8() buffers live until the end of this statement, and line() copies them into
        // Json strings before that. Keeping the raw pointers any longer would leave them dangling.
        QCOMPARE(lineNet(line(quantity.toUtf8(), cost.toUtf8(), type.toUtf8(), value.toUtf8())), net);
    }

    void aBonusQuantityChangesNoTotal()
    {
        Json plain = line("3", "10", "none", "0");
        // Json copies by value, so the two fields added below do not reach plain and the
        // comparison stays meaningful.
        Json withBonus = plain;
        withBonus["bonus_quantity"] = "5";
        withBonus["sale_price"] = "99";
        QCOMPARE(lineNet(withBonus), lineNet(plain));
    }

    void invoiceTotals_data()
    {
        QTest::addColumn<Json>("lines");
        QTest::addColumn<QString>("discountType");
        QTest::addColumn<QString>("discountValue");
        QTest::addColumn<QStringList>("expenses");
        QTest::addColumn<QString>("subtotalText");
        QTest::addColumn<QString>("totalText");
        const Json hundred = Json::array({line("1", "100", "none", "0")});
        const Json twoHundred = Json::array({line("2", "50", "none", "0"), line("1", "100", "none", "0")});
        // The floor of 0 applies to the final sum: 100 - 150 + 20 = -30, shown as 0.00. Flooring
        // the discounted lines before adding the expense would give 20.00.
        QTest::newRow("fixed discount above the subtotal is never negative")
            << hundred << "fixed" << "150" << QStringList{"20", "0", "0", "0", "0"} << "100.00 IQD" << "0.00 IQD";
        // The expense "abc" counts as 0 and does not spoil the sum: 200 - 20 + 0 = 180.
        QTest::newRow("percent discount, an expense that is no number")
            << twoHundred << "percent" << "10" << QStringList{"abc", "0", "0", "0", "0"} << "200.00 IQD" << "180.00 IQD";
        // 200 - 20 + 30 = 210. If the percentage also covered the expense, the result would be 230
        // - 23 = 207.
        QTest::newRow("percent discount on the lines only, then an expense")
            << twoHundred << "percent" << "10" << QStringList{"0", "30", "0", "0", "0"} << "200.00 IQD" << "210.00 IQD";
        // With type "none" the leftover value 40 is ignored, and the expenses add 15.5 to 100.
        QTest::newRow("five expenses add up")
            << hundred << "none" << "40" << QStringList{"1", "2", "3", "4", "5.5"} << "100.00 IQD" << "115.50 IQD";
        // 100 - 0.125 = 99.875 is exact in binary, so the total also shows the tie rounding up to
        // 99.88.
        QTest::newRow("empty expense counts 0")
            << hundred << "fixed" << "0.125" << QStringList{"", "0", "0", "0", "0"} << "100.00 IQD" << "99.88 IQD";
        QTest::newRow("no lines") << Json::array() << "none" << "0" << QStringList{"0", "0", "0", "0", "0"}
                                  << "0.00 IQD" << "0.00 IQD";
    }

    void invoiceTotals()
    {
        QFETCH(Json, lines);
        QFETCH(QString, discountType);
        QFETCH(QString, discountValue);
        QFETCH(QStringList, expenses);
        QFETCH(QString, subtotalText);
        QFETCH(QString, totalText);
        PurchaseComposerState state(PurchaseComposerInputs{});
        state.items = lines;
        state.discountType = discountType;
        state.discountValue = discountValue;
        // Every row must supply five expenses, because at() does not accept an index past the end
        // of the list.
        for (int i = 0; i < 5; ++i)
            state.expenses[std::size_t(i)] = expenses.at(i);
        // The test never sets the currency, so the expected "IQD" also pins the default that a
        // fresh state starts with.
        QCOMPARE(moneyText(state.subtotal(), state.currency), subtotalText);
        QCOMPARE(moneyText(state.total(), state.currency), totalText);
    }

    void productMatching_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        // Two of the products contain an "a", so the empty result comes from the minimum search
        // length and not from a lack of matches.
        QTest::newRow("one character finds nothing") << "a" << QStringList{};
        QTest::newRow("nothing matches") << "zz" << QStringList{};
        // The name "abc" and the sku "123" are searched as one text joined by a space. That is why
        // this search matches and "abc123" in the next row does not.
        QTest::newRow("across fields through the joining space") << "abc 123" << QStringList{"abc"};
        QTest::newRow("no match without the space") << "abc123" << QStringList{};
        QTest::newRow("case and blanks") << "  ABC " << QStringList{"abc"};
        QTest::newRow("by local code") << "lc-9" << QStringList{"Amoxil"};
        QTest::newRow("arabic name") << "باراس" << QStringList{"باراسيتامول"};
    }

    void productMatching()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        // The products carry different sets of code fields, and the third has a null code; the
        // search must cope with absent and null fields alike.
        const ProductList products = catalog(R"([
            {"id":1,"name":"abc","sku":"123"},
            {"id":2,"name":"Amoxil","barcode":"6281","local_code":"LC-9"},
            {"id":3,"name":"باراسيتامول","code":null}])");
        QCOMPARE(names(productMatches(products, search)), found);
    }

    void atMostEightMatchesInCatalogOrder()
    {
        Json list = Json::array();
        for (int i = 0; i < 12; ++i)
            list.push_back(Json{{"id", i}, {"name", "Vitamin " + std::to_string(i)}});
        // The temporary list lasts until the end of this statement, long enough for names() to
        // copy the texts out of the matched records. Storing the matches and reading them on a
        // later line would need a named list.
        const QStringList found = names(productMatches(ProductList::fromJson(list), QStringLiteral("vitamin")));
        QCOMPARE(found.size(), 8);
        QCOMPARE(found.first(), QStringLiteral("Vitamin 0"));
        QCOMPARE(found.last(), QStringLiteral("Vitamin 7"));
    }

    // A quantity that is not a finite number above zero becomes "1", so adding from the catalog
    // goes ahead. The manual dialog refuses such input instead.
    void entryQuantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("zero") << "0" << "1";
        QTest::newRow("negative") << "-2" << "1";
        QTest::newRow("letter") << "x" << "1";
        QTest::newRow("not finite") << "1e400" << "1";
        QTest::newRow("blanks around") << " 3 " << "3";
    }

    void entryQuantity()
    {
        QFETCH(QString, typed);
        QFETCH(QString, quantity);
        const Json record = parse(R"({"id":5,"name":"Panadol","cost_price":10})");
        const Json appended = catalogLine(record, typed, QString());
        QCOMPARE(QString::fromStdString(appended["quantity"].get<std::string>()), quantity);
        // A new line is fully paid: the paid quantity takes the corrected text, not what was
        // typed.
        QCOMPARE(appended["paid_quantity"], appended["quantity"]);
    }

    void productLineFromItsDefaultUnit()
    {
        // The units hold a stray number, which must be skipped, and the default unit is not the
        // first one. The flag "yes" is a text and not the boolean true, so track_expiry comes out
        // false.
        const Json record = parse(R"({"id":5,"name":"Panadol","cost_price":1500,"base_unit_name":"strip",
            "track_batches":true,"track_expiry":"yes",
            "units":[7,{"id":10,"name":"strip","factor":1,"sale_price":2000},
                     {"id":11,"name":"box","factor":12,"sale_price":22000,"is_default":true}]})");
        const Json computed = catalogLine(record, QStringLiteral("1"), QString());
        // Comparing the dump pins key order and number formats as well as values. The cost is per
        // base unit, so a box costs 1500 x 12 and is written "18000.0", while the sale price comes
        // from the unit itself and keeps its integer form "22000".
        QCOMPARE(computed.dump(),
                 std::string(R"({"type":"product","product_id":5,"product_unit_id":11,"quantity":"1",)"
                             R"("paid_quantity":"1","bonus_quantity":"0","cost":"18000.0","sale_price":"22000",)"
                             R"("batch_no":"","expiry_date":"","line_discount_type":"none","line_discount_value":"0",)"
                             R"("name":"Panadol","unit":"box","track_batches":true,"track_expiry":false})"));
        // A typed cost is trimmed and replaces the computed one. It is already the price of the
        // chosen unit, so the factor 12 is not applied to it.
        QCOMPARE(catalogLine(record, QStringLiteral("1"), QStringLiteral(" 17500 "))["cost"], Json("17500"));
    }

    void productWithoutUnits()
    {
        const Json computed = catalogLine(parse(R"({"id":6,"cost_price":250,"base_unit_name":"bottle"})"),
                                          QStringLiteral("2"), QString());
        // The key has to be present with a null value: reading an absent key from a const Json
        // object is not allowed.
        QVERIFY(computed["product_unit_id"].is_null());
        QCOMPARE(computed["unit"], Json("bottle"));
        QCOMPARE(computed["cost"], Json("250.0"));
        QCOMPARE(computed["sale_price"], Json(""));
        QCOMPARE(computed["name"], Json("—"));
    }

    void variantLine()
    {
        const Json computed = catalogLine(
            parse(R"({"id":9,"type":"variant","variant_id":44,"name":"Shirt L","sku":"SH-L","cost_price":12.5})"),
            QStringLiteral("1"), QString());
        // A variant line has no product_id, product_unit_id, batch or tracking keys. The full list
        // is compared, so an extra key fails the test as surely as a missing one.
        QCOMPARE(keysOf(computed), (QStringList{"type", "variant_id", "quantity", "paid_quantity", "bonus_quantity",
                                                "cost", "sale_price", "line_discount_type", "line_discount_value",
                                                "name", "unit"}));
        QCOMPARE(computed["cost"], Json("12.5"));
        // The record has no unit name, and its sku is shown in that place.
        QCOMPARE(computed["unit"], Json("SH-L"));
        QCOMPARE(computed["sale_price"], Json(""));
    }

    void manualItemDialogRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("added");
        QTest::newRow("name and quantity") << " Gloves " << "2" << true;
        QTest::newRow("blank name") << "   " << "2" << false;
        QTest::newRow("quantity 0") << "Gloves" << "0" << false;
        QTest::newRow("quantity not a number") << "Gloves" << "two" << false;
    }

    // The result is empty when the name is blank or the quantity is not above zero. The cost is
    // not checked at this step: "x" is stored as typed and would later count as 0.
    void manualItemDialogRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QFETCH(bool, added);
        const std::optional<Json> made = manualLine(name, quantity, QStringLiteral("x"));
        QCOMPARE(made.has_value(), added);
        if (made) {
            QCOMPARE(keysOf(*made), (QStringList{"type", "description", "name", "quantity", "paid_quantity",
                                                 "bonus_quantity", "cost", "line_discount_type", "line_discount_value"}));
            QCOMPARE((*made)["description"], Json("Gloves"));
            QCOMPARE((*made)["cost"], Json("x"));
        }
    }

    void lineDialogRules_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<bool>("applied");
        QTest::newRow("valid") << "4" << "12" << true;
        QTest::newRow("cost 0 is allowed") << "4" << "0" << true;
        QTest::newRow("quantity 0") << "0" << "12" << false;
        QTest::newRow("cost -1") << "4" << "-1" << false;
    }

    void lineDialogRules()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, cost);
        QFETCH(bool, applied);
        // Dereferencing without a check is fine only because this name and quantity satisfy the
        // manual line rules.
        const Json manual = *manualLine(QStringLiteral("Gloves"), QStringLiteral("2"), QStringLiteral("5"));
        // The texts start as a full copy of the line's editable fields, and the test then changes
        // three of them. A manual line has no sale_price key, which must read as an empty text.
        LineEditTexts texts = lineEditTexts(manual);
        QCOMPARE(texts.salePrice, QString());
        QCOMPARE(texts.discountType, QStringLiteral("none"));
        texts.quantity = quantity;
        texts.cost = cost;
        texts.discountType = QStringLiteral("percent");
        // Quantity must be above zero while cost may be 0 but not negative. A refused edit gives
        // no value at all, so the caller keeps its old line.
        const std::optional<Json> edited = editedLine(manual, texts);
        QCOMPARE(edited.has_value(), applied);
        if (edited) {
            // Editing the quantity moves the paid quantity with it; otherwise the old "2" would
            // remain beside the new "4".
            QCOMPARE((*edited)["paid_quantity"], Json(quantity.toStdString()));
            QCOMPARE((*edited)["line_discount_type"], Json("percent"));
            // The hidden fields of a manual line come along as empty texts.
            QCOMPARE((*edited)["sale_price"], Json(""));
            QCOMPARE((*edited)["batch_no"], Json(""));
            QCOMPARE((*edited)["expiry_date"], Json(""));
        }
    }

    void serverLinesOfAnEdit()
    {
        const Json loaded = lineFromServer(parse(
            R"({"id":70,"product_id":5,"quantity":4,"paid_quantity":3.0,"cost":"12.50","sale_price":null,"extra":"kept"})"));
        // The paid quantity 3.0 replaces the quantity 4, and numbers become texts. "12.50" keeps
        // its trailing zero, null becomes an empty text and the unknown key survives. Existing
        // keys hold their place while absent ones are appended with defaults.
        QCOMPARE(loaded.dump(),
                 std::string(R"({"id":70,"product_id":5,"quantity":"3.0","paid_quantity":"3.0","cost":"12.50",)"
                             R"("sale_price":"","extra":"kept","bonus_quantity":"0","line_discount_value":"0",)"
                             R"("line_discount_type":"none","track_batches":false,"track_expiry":false})"));
        QCOMPARE(lineFromServer(parse("{}"))["quantity"], Json("1"));
    }

    void lineAmountsThatAreNotFinite()
    {
        // "abc" passes because it reads as 0, which is finite; only texts that name or overflow to
        // a non-finite number are refused.
        QVERIFY(lineAmountsAreFinite(line("2", "abc", "none", "0")));
        QVERIFY(!lineAmountsAreFinite(line("2", "1e400", "none", "0")));
        QVERIFY(!lineAmountsAreFinite(line("inf", "1", "none", "0")));
        Json bonus = line("2", "1", "none", "0");
        // The bonus quantity is checked too, although it has no part in the line's net.
        bonus["bonus_quantity"] = "NaN";
        QVERIFY(!lineAmountsAreFinite(bonus));
        // Finite texts whose product overflows.
        QVERIFY(!lineAmountsAreFinite(line("1e200", "1e200", "none", "0")));
    }
};

// No application object is created, which suffices as long as no test here needs widgets or an
// event loop.
QTEST_APPLESS_MAIN(TestPurchaseLines)
#include "tst_purchaselines.moc"
