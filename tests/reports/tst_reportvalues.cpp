/*
 * Checks the plain functions that turn the server's JSON into report pages, cell texts, summary
 * cards and printout names, without a screen or a server. Test functions with a partner ending in
 * _data run once for each of its rows; the others list their cases inline. JSON cases are written
 * as text and parsed inside the test, so a number and the same number in quotes stay distinct
 * inputs. Results are mostly compared as exact strings, so spacing, dashes and decimals are part
 * of what is fixed here.
 */
#include "features/reports/ReportPrintout.h"
#include "features/reports/ReportQuery.h"
#include "features/reports/ReportSummaryCards.h"
#include "features/reports/ReportValues.h"

#include <QtTest>

namespace reports = pemu::reports;

namespace {

// Hands the bytes over as a C string, so parsing relies on the closing zero that QByteArray keeps.
// The value is returned by copy or move; a caller that needs its address has to store it first.
Json parsed(const QByteArray& text)
{
    return Json::parse(text.constData());
}

}  // namespace

class TestReportValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An amount shows two decimals unless it is whole, and the value decides this, not the
    // spelling: 1250.0 becomes 1250. Numbers in quotes are read after trimming, and anything
    // unreadable counts as 0.
    void moneyWritesWholeAmountsWithoutDecimals_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << QByteArray("1500") << "1500";
        QTest::newRow("whole real") << QByteArray("1250.0") << "1250";
        QTest::newRow("one decimal") << QByteArray("12.5") << "12.50";
        QTest::newRow("text") << QByteArray(R"("7.25")") << "7.25";
        QTest::newRow("text with blanks") << QByteArray(R"(" 1250.5 ")") << "1250.50";
        QTest::newRow("negative") << QByteArray("-3.5") << "-3.50";
        QTest::newRow("unreadable") << QByteArray(R"("abc")") << "0";
        QTest::newRow("null") << QByteArray("null") << "0";
        // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 0.12.
        QTest::newRow("half rounds away from zero") << QByteArray("0.125") << "0.13";
    }

    void moneyWritesWholeAmountsWithoutDecimals()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        const Json amount = parsed(value);
        QCOMPARE(reports::money(&amount), text);
        // A null pointer gives the same 0 as a JSON null.
        QCOMPARE(reports::money(nullptr), QStringLiteral("0"));
    }

    // What the answer leaves out is filled in: the page with the one asked for, the last page with
    // 1, the total with the number of rows kept. The last page is also held between 1 and 999999.
    void pagingIsReadWithItsFallbacks_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("summaries");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<int>("total");
        // The page asked for is 3 in every case.
        QTest::newRow("all given") << QByteArray(R"({"data":[{"a":1}],"meta":{"current_page":2,"last_page":5,"total":90}})")
                                   << 1 << 0 << 2 << 5 << 90;
        // Without meta the page stays 3 although the last page is 1; the page is not pulled back
        // into range. The total 2 is the row count.
        QTest::newRow("nothing given") << QByteArray(R"({"data":[{"a":1},{"b":2}]})") << 2 << 0 << 3 << 1 << 2;
        QTest::newRow("last page 0") << QByteArray(R"({"meta":{"last_page":0}})") << 0 << 0 << 3 << 1 << 0;
        QTest::newRow("last page negative") << QByteArray(R"({"meta":{"last_page":-4}})") << 0 << 0 << 3 << 1 << 0;
        QTest::newRow("last page too large") << QByteArray(R"({"meta":{"last_page":5000000}})") << 0 << 0 << 3 << 999999
                                             << 0;
        QTest::newRow("last page as text") << QByteArray(R"({"meta":{"last_page":"7"}})") << 0 << 0 << 3 << 7 << 0;
        // Text must be a whole number to count, so "7.5" falls back to 1, while the real number
        // 7.9 below is cut to 7.
        QTest::newRow("last page as decimal text") << QByteArray(R"({"meta":{"last_page":"7.5"}})") << 0 << 0 << 3 << 1
                                                   << 0;
        QTest::newRow("last page real") << QByteArray(R"({"meta":{"last_page":7.9}})") << 0 << 0 << 3 << 7 << 0;
        // A lone map is taken as a list of one summary.
        QTest::newRow("summary as one map") << QByteArray(R"({"meta":{"summary":{"currency":"IQD"}}})") << 0 << 1 << 3
                                            << 1 << 0;
        QTest::newRow("summary list with other values")
            << QByteArray(R"({"meta":{"summary":[{"currency":"IQD"},3,"x",{"currency":"USD"}]}})") << 0 << 2 << 3 << 1
            << 0;
        // The total fallback counts after filtering: four entries come in, one is a map, so the
        // total is 1 and not 4.
        QTest::newRow("rows that are not maps dropped") << QByteArray(R"({"data":[1,{"a":1},"x",null]})") << 1 << 0 << 3
                                                         << 1 << 1;
        // A meta of the wrong type is treated as if it were absent and does not fail the load.
        QTest::newRow("meta not a map") << QByteArray(R"({"data":[],"meta":[1]})") << 0 << 0 << 3 << 1 << 0;
    }

    void pagingIsReadWithItsFallbacks()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, rows);
        QFETCH(int, summaries);
        QFETCH(int, page);
        QFETCH(int, lastPage);
        QFETCH(int, total);
        const reports::ReportPage read = reports::readReportPage(parsed(answer), 3);
        QCOMPARE(int(read.rows.size()), rows);
        QCOMPARE(int(read.summary.size()), summaries);
        QCOMPARE(read.page, page);
        QCOMPARE(read.lastPage, lastPage);
        QCOMPARE(read.total, total);
    }

    // Data of the wrong type throws, unlike missing data, which simply gives no rows in the paging
    // cases above. A broken answer is thus not mistaken for an empty report.
    void rowsThatAreNoListFailTheLoad()
    {
        QVERIFY_THROWS_EXCEPTION(reports::ReportFormatError, reports::readReportPage(parsed(R"({"data":{"a":1}})"), 1));
        QVERIFY_THROWS_EXCEPTION(reports::ReportFormatError, reports::readReportPage(parsed(R"({"data":"x"})"), 1));
    }

    // The bound is trimmed and must be finite. Qt's own number conversion accepts "inf" and "nan",
    // so a successful conversion alone is not enough, and 1e400 lies beyond the range of a double.
    void totalBoundsMustBeFiniteNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "100" << true << 100.0;
        QTest::newRow("blanks") << "  12.5 " << true << 12.5;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("too large") << "1e400" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
    }

    void totalBoundsMustBeFiniteNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, bound);
        QFETCH(double, value);
        const std::optional<double> read = reports::totalBound(text);
        QCOMPARE(read.has_value(), bound);
        // Without a bound the value column is only a filler, and reading an empty optional would
        // be undefined.
        if (bound)
            QCOMPARE(*read, value);
    }

    // The default kind already counts as an invoice kind, since the first check passes without
    // setting one. 100 against 50 is reversed, 100 against 100 is not, and an unreadable bound
    // leaves nothing to compare.
    void reversedTotalsCountOnlyForInvoiceKinds()
    {
        reports::ReportQuery query;
        query.totalFrom = QStringLiteral("100");
        query.totalTo = QStringLiteral("50");
        QVERIFY(reports::totalsReversed(query));
        query.totalTo = QStringLiteral("100");
        QVERIFY(!reports::totalsReversed(query));
        query.totalTo = QStringLiteral("nope");
        QVERIFY(!reports::totalsReversed(query));
        // Restores the reversed pair, so the kind alone decides the last check.
        query.totalTo = QStringLiteral("50");
        query.kind = QStringLiteral("inventory");
        QVERIFY(!reports::totalsReversed(query));
    }

    // The column key chooses how a value is written: label, amount with currency, or quantity with
    // unit. Absent and empty values become a dash, but an unknown code falls back to a label:
    // Available for stock, Closed for a session, Return for a type.
    void genericCellsReadLikeTheirColumn_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << QByteArray("{}") << "name" << "—";
        QTest::newRow("empty text") << QByteArray(R"({"name":""})") << "name" << "—";
        QTest::newRow("number as text") << QByteArray(R"({"register_session_id":12})") << "register_session_id" << "12";
        QTest::newRow("unknown stock status") << QByteArray(R"({"stock_status":"weird"})") << "stock_status"
                                              << "Available";
        QTest::newRow("near expiry") << QByteArray(R"({"stock_status":"near_expiry"})") << "stock_status"
                                     << "Near expiry";
        QTest::newRow("slow") << QByteArray(R"({"stock_status":"slow"})") << "stock_status" << "Slow moving";
        QTest::newRow("session not open") << QByteArray(R"({"status":"pending"})") << "status" << "Closed";
        QTest::newRow("session open") << QByteArray(R"({"status":"open"})") << "status" << "Open";
        QTest::newRow("absent return type") << QByteArray("{}") << "type" << "—";
        QTest::newRow("other return type") << QByteArray(R"({"type":"x"})") << "type" << "Return";
        QTest::newRow("exchange") << QByteArray(R"({"type":"exchange"})") << "type" << "Exchange";
        QTest::newRow("refund via") << QByteArray(R"({"refund_payment_type":"transfer"})") << "refund_payment_type"
                                    << "Transfer";
        QTest::newRow("amount with currency") << QByteArray(R"({"amount":"2500","currency":"IQD"})") << "amount"
                                              << "2500 IQD";
        // Without a currency the amount ends at the digits, with no trailing blank, unlike the
        // summary cards of returns.
        QTest::newRow("amount without currency") << QByteArray(R"({"return_total":12.5})") << "return_total" << "12.50";
        // Quantities follow the money format, so 2.5 becomes 2.50 before the unit is added.
        QTest::newRow("balance with unit") << QByteArray(R"({"stock_quantity":2.5,"base_unit_name":"box"})")
                                           << "stock_quantity" << "2.50 box";
        QTest::newRow("balance without unit") << QByteArray(R"({"stock_quantity":2.5})") << "stock_quantity" << "2.50";
    }

    void genericCellsReadLikeTheirColumn()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(reports::genericValue(PemuLanguage::english, parsed(row), key), text);
    }

    // A known status in the row wins; otherwise the amounts decide. Nothing due is paid, 40 due
    // with 10 paid is partial, and 40 due without a paid_amount is unpaid.
    void paymentStatusFallsBackOnTheAmounts_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("badge");
        QTest::newRow("nothing due") << QByteArray(R"({"due_amount":0})") << "Paid";
        QTest::newRow("partly paid") << QByteArray(R"({"due_amount":40,"paid_amount":10})") << "Partial";
        QTest::newRow("paid total does not count") << QByteArray(R"({"due_amount":40,"paid_total":10})") << "Unpaid";
        QTest::newRow("unknown status") << QByteArray(R"({"payment_status":"weird"})") << "Unpaid";
        // The amounts alone would say paid, since nothing is due, yet the stated status stands.
        QTest::newRow("status given") << QByteArray(R"({"payment_status":"partial","due_amount":0})") << "Partial";
    }

    void paymentStatusFallsBackOnTheAmounts()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, badge);
        const QString status = reports::paymentStatusOf(parsed(row));
        // Goes through both functions, so an unknown status may be caught by either one as long as
        // the user sees Unpaid.
        QCOMPARE(reports::statusBadge(PemuLanguage::english, status).text, badge);
    }

    void invoiceCellsOfSalesAndPurchases()
    {
        // The status cell is worked out from 800 due and 700 paid. An unknown payment type such as
        // wire is shown as it came, and a missing currency becomes IQD.
        const QStringList sale = reports::invoiceCells(
            PemuLanguage::english, "sales", parsed(R"({"date":"2026-12-01","payment_type":"wire","total":1500,"paid_amount":"700","due_amount":800})"));
        QCOMPARE(sale, (QStringList{"#—", "2026-12-01", "—", "wire", "partial", "1500 IQD", "700 IQD", "800 IQD"}));
        // Purchases have nine cells where sales have eight. The payment type is translated, but
        // the status stays a raw code. A missing paid_amount reads as 0 USD, and a supplier given
        // as plain text reaches no cell.
        const QStringList purchase = reports::invoiceCells(
            PemuLanguage::arabic, "purchases",
            parsed(R"({"id":7,"supplier":"x","total_amount":99.5,"currency":"USD","payment_type":"credit","due_amount":99.5})"));
        QCOMPARE(purchase, (QStringList{"#7", "—", "—", "0", "آجل", "unpaid", "99.50 USD", "0 USD", "99.50 USD"}));
        // Without an invoice number the title uses the id, and the customer name loses its outer
        // blanks.
        QCOMPARE(reports::invoiceTitle("sales", parsed(R"({"id":5,"customer_name":" Sara "})")), "#5  •  Sara");
    }

    void namesLabelsAndDates()
    {
        QCOMPARE(reports::reportName(PemuLanguage::english, "inventory"), "Stock & expiry");
        // An unknown kind is named like returns instead of failing.
        QCOMPARE(reports::reportName(PemuLanguage::english, "other"), "Returns");
        QCOMPARE(reports::paymentLabel(PemuLanguage::kurdish, "transfer"), QString::fromUtf8("گواستنەوە"));
        QCOMPARE(reports::paymentLabel(PemuLanguage::arabic, "transfer"), QString::fromUtf8("تحويل"));
        QCOMPARE(reports::paymentLabel(PemuLanguage::english, ""), "—");
        QCOMPARE(reports::dateLabel(QDate(2026, 12, 1)), "01/12/2026");
        // Day and month are padded to two digits, the year is not.
        QCOMPARE(reports::dateLabel(QDate(987, 3, 4)), "04/03/987");
        QCOMPARE(reports::genericColumns(PemuLanguage::english, "unknown").first().key, "invoice_no");
        QCOMPARE(reports::wholeNumber(parsed(R"("12")")), 12);
        // The second argument is the fallback when the value holds no number.
        QCOMPARE(reports::wholeNumber(parsed("null"), 9), 9);
    }

    void summaryCardsReadTheirKind()
    {
        // Net is sales less returns, 1500 − 250.5 = 1249.50, with one amount given as text and the
        // other as a number. The missing currency is filled with IQD.
        const auto sales = reports::summaryCard(PemuLanguage::english, "sales",
                                                parsed(R"({"invoice_count":4,"sales_total":"1500","returned_total":250.5})"));
        QCOMPARE(sales.head, "IQD");
        QCOMPARE(sales.headEnd, "4 invoices");
        QCOMPARE(sales.lines[1].label, "Net after returns");
        QCOMPARE(sales.lines[1].value, "1249.50 IQD");
        // A net that comes out whole, 1500 − 250 = 1250, drops its decimals like any other amount.
        QCOMPARE(reports::summaryCard(PemuLanguage::english, "sales", parsed(R"({"sales_total":1500,"returned_total":250})"))
                     .lines[1].value,
                 "1250 IQD");
        const auto returns = reports::summaryCard(PemuLanguage::english, "returns", parsed(R"({"record_count":3})"));
        QCOMPARE(returns.lines[0].value, "3 ");
        QCOMPARE(returns.lines[1].value, "0 ");  // an amount without currency still ends in the blank
        // The dot appears only with a currency; without one the same line is "3 " with its blank.
        QCOMPARE(reports::summaryCard(PemuLanguage::english, "returns", parsed(R"({"record_count":3,"currency":"USD"})"))
                     .lines[0].value,
                 "3 • USD");
        QCOMPARE(reports::summaryCard(PemuLanguage::english, "inventory", parsed("{}")).lines[0].value, "0");
        // Three cards share two columns, a single card takes one, and with the first argument true
        // even three cards stay in one column.
        QCOMPARE(reports::summaryColumns(false, 3), 2);
        QCOMPARE(reports::summaryColumns(false, 1), 1);
        QCOMPARE(reports::summaryColumns(true, 3), 1);
    }

    void printoutNamesAndBranch()
    {
        reports::PrintoutContent content;
        content.kind = QStringLiteral("purchases");
        content.from = QDate(2026, 12, 1);
        content.to = QDate(2026, 12, 15);
        QCOMPARE(reports::printoutJobName(content), "pemu-purchases-report-2026-12-01-2026-12-15.pdf");
        // Only the kind changes here: the inventory name leaves out the word report that the
        // purchases name carries.
        content.kind = QStringLiteral("inventory");
        QCOMPARE(reports::printoutJobName(content), "pemu-inventory-2026-12-01-2026-12-15.pdf");
        // The id matches whether it is text or a number. A branch without a name and an id not in
        // the list both give an empty string, and an entry without an id must not upset the
        // search.
        const Json branches = parsed(R"([{"id":"12","name":"Main"},{"id":3},{"name":"no id"}])");
        QCOMPARE(reports::branchNameOf(branches, 12), "Main");
        QCOMPARE(reports::branchNameOf(branches, 3), "");
        QCOMPARE(reports::branchNameOf(branches, 44), "");
    }
};

// Runs with a QCoreApplication only, so the functions called in these tests must not need widgets
// or a display.
QTEST_GUILESS_MAIN(TestReportValues)
#include "tst_reportvalues.moc"
