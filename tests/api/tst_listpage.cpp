/*
 * Checks how list answers and their entries are read when parts are missing or of the wrong kind:
 * the readers then give an empty list, an empty object, zero or a fallback text instead of
 * failing. Page functions split an answer into rows, meta and summaries, and SaleSummary and
 * ReportSummary read single entries. All inputs are literals, so no server is needed.
 */
#include "core/api/ListPage.h"

#include <QtTest>

using namespace pemu;

class TestListPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsAndMetaToleratePartialAnswers()
    {
        const Json answer = Json::parse(R"({"data":[{"id":1},3,null,{"id":2}],"meta":{"current_page":2}})");
        // The 3 and the null are dropped and the objects keep their order, so code that uses the
        // rows can rely on each being an object.
        QCOMPARE(listPageRows(answer), Json::parse(R"([{"id":1},{"id":2}])"));
        QCOMPARE(listPageMeta(answer), Json::parse(R"({"current_page":2})"));
        QCOMPARE(listPageRows(Json::object()), Json::array());
        // A lone object under data is not taken as a row, unlike a lone summary, which is wrapped
        // in a list.
        QCOMPARE(listPageRows(Json::parse(R"({"data":{"id":1}})")), Json::array());
        QCOMPARE(listPageMeta(Json::parse(R"({"meta":[1]})")), Json::object());
        QCOMPARE(listPageMeta(Json::array()), Json::object());
    }

    void summariesComeAsAListOrOneObject_data()
    {
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("summaries");
        QTest::newRow("list") << R"({"summary":[{"currency":"IQD"},7,{"currency":"USD"}]})"
                              << R"([{"currency":"IQD"},{"currency":"USD"}])";
        QTest::newRow("one object") << R"({"summary":{"product_count":4}})" << R"([{"product_count":4}])";
        QTest::newRow("absent") << R"({})" << R"([])";
        QTest::newRow("text") << R"({"summary":"none"})" << R"([])";
    }

    void summariesComeAsAListOrOneObject()
    {
        QFETCH(QString, meta);
        QFETCH(QString, summaries);
        // Both sides are compared as parsed JSON, so spacing in the rows does not matter.
        QCOMPARE(listPageSummaries(Json::parse(meta.toStdString())), Json::parse(summaries.toStdString()));
    }

    void dateKeysArePaddedCalendarFields()
    {
        QCOMPARE(dateKey(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
        QCOMPARE(dateKey(QDate(2025, 12, 31)), QStringLiteral("2025-12-31"));
        // The year is padded to four digits too, which keeps the text order of keys equal to their
        // date order.
        QCOMPARE(dateKey(QDate(987, 1, 9)), QStringLiteral("0987-01-09"));
        QCOMPARE(dateKey(QDate()), QString());
    }

    void saleRowsAreReadAsSent()
    {
        const Json row = Json::parse(R"({"id":42,"invoice_no":null,"total":"1250.5","customer_name":"Sara","qty":2.0})");
        const SaleSummary sale(row);
        QCOMPARE(sale.id(), std::optional<long long>(42));
        QCOMPARE(sale.invoiceText(), QStringLiteral("42"));  // no invoice number: the id
        // An amount sent as text is converted, and one that is missing counts as zero.
        QCOMPARE(sale.amount("total"), 1250.5);
        QCOMPARE(sale.amount("paid_total"), 0.0);
        QCOMPARE(sale.text("customer_name"), QStringLiteral("Sara"));
        // The number keeps the form it was sent in, 2.0 and not 2.
        QCOMPARE(sale.text("qty"), QStringLiteral("2.0"));
        QCOMPARE(sale.text("date"), QString());
        // An id must be a number: the text "7" is not converted, although amounts sent as text
        // are.
        QCOMPARE(SaleSummary(Json::parse(R"({"id":"7","invoice_no":1007})")).id(), std::nullopt);
        QCOMPARE(SaleSummary(Json::parse(R"({"invoice_no":1007})")).invoiceText(), QStringLiteral("1007"));
    }

    void reportSummariesFallBack()
    {
        const Json entry = Json::parse(R"({"sales_total":"99.5","invoice_count":3})");
        const ReportSummary summary(entry);
        // The caller's currency is used only when the entry names none; the last check shows USD
        // winning over it.
        QCOMPARE(summary.currency(QStringLiteral("IQD")), QStringLiteral("IQD"));
        QCOMPARE(summary.invoiceCount(), QStringLiteral("3"));
        QCOMPARE(summary.amount("sales_total"), 99.5);
        QCOMPARE(ReportSummary(Json::object()).invoiceCount(), QStringLiteral("0"));
        QCOMPARE(ReportSummary(Json::parse(R"({"currency":"USD"})")).currency(QStringLiteral("IQD")), QStringLiteral("USD"));
    }
};

QTEST_GUILESS_MAIN(TestListPage)
#include "tst_listpage.moc"
