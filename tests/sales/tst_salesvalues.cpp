/*
 * Checks the lenient readers of the sales code, which turn server JSON or typed text into numbers,
 * money texts, a currency, ids, counts and page numbers. Many checks pin the answer for a value of
 * the wrong kind: the JSON readers give a fixed default, while typedAmount gives no value, so that
 * a typed 0 stays apart from a mistake. Each _data method fills the rows that the test of the same
 * name fetches by column name, so names and types have to match on both sides.
 */
#include "core/api/ListPage.h"
#include "features/sales/SalesValues.h"

#include <QtTest>

namespace sales = pemu::sales;

class TestSalesValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numReadsLeniently_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("number");
        QTest::newRow("real") << QByteArray("3.5") << 3.5;
        // The column holds JSON source, so a JSON text carries its own quotes inside the raw
        // string; without them this row would repeat the one above.
        QTest::newRow("text") << QByteArray(R"("3.5")") << 3.5;
        QTest::newRow("text with blanks") << QByteArray(R"(" -2500 ")") << -2500.0;
        QTest::newRow("null") << QByteArray("null") << 0.0;
        QTest::newRow("empty text") << QByteArray(R"("")") << 0.0;
        QTest::newRow("no number") << QByteArray(R"("abc")") << 0.0;
        QTest::newRow("boolean") << QByteArray("true") << 0.0;
        // 1e400 is beyond the range of a double (about 1.8e308). It and "inf" have to give 0,
        // since an infinity would spoil any sum it is added to.
        QTest::newRow("too large") << QByteArray(R"("1e400")") << 0.0;
        QTest::newRow("infinity") << QByteArray(R"("inf")") << 0.0;
    }

    void numReadsLeniently()
    {
        QFETCH(QByteArray, value);
        QFETCH(double, number);
        QCOMPARE(sales::num(Json::parse(value.constData())), number);
    }

    void moneyUsesTheBaseDecimals_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("no decimals given") << QByteArray("{}") << 1234.6 << "1235";
        QTest::newRow("0 decimals") << QByteArray(R"({"base_decimals":0})") << 1234.6 << "1235";
        QTest::newRow("2 decimals") << QByteArray(R"({"base_decimals":2})") << 1234.6 << "1234.60";
        // 2.9 is cut to 2 decimals, not rounded to 3, which would print 0.125. That amount is
        // exact in binary, so 0.13 also shows a true half rounding up.
        QTest::newRow("real decimals") << QByteArray(R"({"base_decimals":2.9})") << 0.125 << "0.13";
        // Rounding halves to even would give -2 here.
        QTest::newRow("halves away from zero") << QByteArray("{}") << -2.5 << "-3";
        // A negative count acts as 0, a count given as text is ignored, and 1e9 is held to 8
        // decimals.
        QTest::newRow("negative decimals") << QByteArray(R"({"base_decimals":-3})") << 12.4 << "12";
        QTest::newRow("decimals as text") << QByteArray(R"({"base_decimals":"2"})") << 7.0 << "7";
        QTest::newRow("huge decimals") << QByteArray(R"({"base_decimals":1e9})") << 1.5 << "1.50000000";
    }

    void moneyUsesTheBaseDecimals()
    {
        QFETCH(QByteArray, options);
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(sales::money(amount, Json::parse(options.constData())), text);
    }

    void baseCurrencyAndSessionId()
    {
        QCOMPARE(sales::baseCurrency(Json::object()), QStringLiteral("IQD"));
        QCOMPARE(sales::baseCurrency(Json::parse(R"({"base_currency":null})")), QStringLiteral("IQD"));
        QCOMPARE(sales::baseCurrency(Json::parse(R"({"base_currency":"USD"})")), QStringLiteral("USD"));
        // 0 is the answer for a missing id, an id given as text and a null document alike; a real
        // such as 12.0 still counts as 12.
        QCOMPARE(sales::sessionId(Json::object()), 0LL);
        QCOMPARE(sales::sessionId(Json::parse(R"({"id":12})")), 12LL);
        QCOMPARE(sales::sessionId(Json::parse(R"({"id":12.0})")), 12LL);
        QCOMPARE(sales::sessionId(Json::parse(R"({"id":"12"})")), 0LL);
        QCOMPARE(sales::sessionId(Json()), 0LL);
    }

    void queueCountsPerState()
    {
        // The object without a state and the bare 5 have to be passed over without an error.
        const Json queue = Json::parse(
            R"([{"state":"queued"},{"state":"needs_review"},{"state":"queued"},{"state":"sent"},{"other":1},5])");
        QCOMPARE(sales::queueCount(queue, "queued"), 2);
        QCOMPARE(sales::queueCount(queue, "needs_review"), 1);
        QCOMPARE(sales::queueCount(Json::object(), "queued"), 0);
    }

    void typedAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("given");
        QTest::addColumn<double>("amount");
        QTest::newRow("default") << "0" << true << 0.0;
        QTest::newRow("blanks around") << "  150.5 " << true << 150.5;
        QTest::newRow("negative") << "-20" << true << -20.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("words") << "abc" << false << 0.0;
        // A grouping comma makes the whole text invalid; reading only up to it would turn 1,500
        // into 1.
        QTest::newRow("grouped") << "1,500" << false << 0.0;
        QTest::newRow("too large") << "1e400" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
    }

    void typedAmounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, given);
        QFETCH(double, amount);
        const std::optional<double> typed = sales::typedAmount(text);
        QCOMPARE(typed.has_value(), given);
        // The optional may be dereferenced only when it holds a value.
        if (given)
            QCOMPARE(*typed, amount);
    }

    void listPagesKeepMapRowsAndReadPageNumbers()
    {
        const Json answer = Json::parse(R"({"data":[{"id":1},3,{"id":2}],"meta":{"current_page":2,"last_page":"5"}})");
        QCOMPARE(pemu::listPageRows(answer), Json::parse(R"([{"id":1},{"id":2}])"));
        const Json meta = pemu::listPageMeta(answer);
        QCOMPARE(sales::metaPage(meta, "current_page", 1), 2);
        // "5" is text, so the fallback passed as the third argument is returned.
        QCOMPARE(sales::metaPage(meta, "last_page", 1), 1);
        QCOMPARE(pemu::listPageRows(Json::object()), Json::array());
        QCOMPARE(pemu::listPageMeta(Json::parse(R"({"meta":[1]})")), Json::object());
    }
};

QTEST_GUILESS_MAIN(TestSalesValues)
#include "tst_salesvalues.moc"
