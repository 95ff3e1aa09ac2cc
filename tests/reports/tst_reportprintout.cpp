// The report printouts as printed: their text (English) and pages, the Arabic pages rendered,
// and the guard that prints nothing without rows or summary.
#include "core/documents/PdfDocumentWriter.h"
#include "features/reports/ReportPrintout.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"
#include "support/PdfInspection.h"

#include <QtTest>

#include <algorithm>

// Lets QTest::addColumn and QFETCH carry a language as test data in
// columnsRunFromTheLeftInEveryLanguage. The macro has to stand at global scope, outside the
// namespaces below.
Q_DECLARE_METATYPE(PemuLanguage)

namespace reports = pemu::reports;
using pemu::test::awaitTask;

namespace {

// Builds an inventory page whose summary count and total both follow the number of rows, so tests
// of one page and of many pages can share it. The period and the branch are fixed, and the
// expected texts and the file name below depend on them.
reports::PrintoutContent inventoryPage(int rows, PemuLanguage language)
{
    reports::PrintoutContent content;
    content.language = language;
    content.kind = QStringLiteral("inventory");
    // Odd rows are "low" and even rows "expired", and each seventh row holds 2.5 instead of 12
    // units. With three rows, row 2 alone gives the text "Expired", and all three give "12 box".
    for (int i = 1; i <= rows; ++i)
        content.rows.push_back(Json{{"name", "Paracetamol " + std::to_string(i)},
                                    {"code", "PH-" + std::to_string(i)},
                                    {"category_name", "مسكنات"},
                                    {"stock_quantity", i % 7 == 0 ? 2.5 : 12.0},
                                    {"base_unit_name", "box"},
                                    {"stock_status", i % 2 == 0 ? "expired" : "low"},
                                    {"nearest_expiry", "2027-01-31"}});
    // printReport goes ahead only with a summary, so withoutSummaryNothingIsPrinted empties this
    // array to stop it.
    content.summary = Json::array({Json{{"product_count", rows}}});
    content.total = rows;
    content.from = QDate(2026, 12, 1);
    content.to = QDate(2026, 12, 15);
    // The id is a number here and the string "12" in the branch list. "Branch: Mansour" can be
    // printed only if the lookup matches the two forms.
    content.branchId = 12;
    content.branches = Json::array({Json{{"id", "12"}, {"name", "Mansour"}}});
    return content;
}

}  // namespace

class TestReportPrintout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void genericPrintoutListsThePage()
    {
        const QByteArray pdf = pemu::documents::writePdf(reports::printoutDocument(inventoryPage(3, PemuLanguage::english)));
        const QString text = pemu::test::pdfText(pdf);
        QVERIFY2(text.contains("PEMU • Stock & expiry"), qPrintable(text));
        QVERIFY(text.contains("Branch: Mansour"));
        QVERIFY(text.contains("Period: 01/12/2026 — 15/12/2026"));
        QVERIFY(text.contains("Matching records: 3"));
        QVERIFY(text.contains("Nearest expiry"));
        // The stock is stored as 12.0, so this also holds that a whole quantity is printed without
        // decimals.
        QVERIFY(text.contains("12 box"));
        QVERIFY(text.contains("Expired"));
        QVERIFY(text.contains("This printout contains the current page only."));
        // A4 in points: 210 x 297 mm is about 595.3 x 841.9, which toSize() rounds to 595 x 842.
        QCOMPARE(pemu::test::pdfPageSize(pdf, 0).toSize(), QSize(595, 842));
    }

    void aLongTableRepeatsItsHeaderOnEveryPage()
    {
        const QByteArray pdf =
            pemu::documents::writePdf(reports::printoutDocument(inventoryPage(300, PemuLanguage::english)));
        const int pages = pemu::test::pdfPageCount(pdf);
        // With a page or two the count below would prove little about repetition, so the table has
        // to run over at least three.
        QVERIFY(pages > 2);
        // No row value contains "Last sale", so each hit comes from a printed heading, and one per
        // page means that the header is repeated.
        QCOMPARE(pemu::test::pdfText(pdf).count("Last sale"), pages);
    }

    void arabicPagesAreDrawnRightToLeft()
    {
        const QByteArray pdf = pemu::documents::writePdf(reports::printoutDocument(inventoryPage(5, PemuLanguage::arabic)));
        // At 72 dots per inch one pixel is one point, so the rectangles below can be read as page
        // coordinates. On a page 595 wide, the right one spans x 297 to 574 and the left one x 20
        // to 218, both in the band from y 20 to 50.
        const QImage page = pemu::test::renderPdfPage(pdf, 0, 72);
        const int width = page.width();
        // The title stands at the right edge, and the table's first column at its left.
        QVERIFY(pemu::test::inkPixels(page, QRect(width / 2, 20, width / 2 - 20, 30)) > 50);
        // A few pixels are tolerated, while a title drawn on the left would leave far more ink.
        QVERIFY(pemu::test::inkPixels(page, QRect(20, 20, width / 3, 30)) < 5);
        // The search is for a part of the joined names, so a subset prefix or a style suffix on
        // the embedded font does not matter.
        QVERIFY(pemu::test::pdfEmbeddedFonts(pdf).join(',').contains("NotoKufiArabic"));
    }

    void columnsRunFromTheLeftInEveryLanguage_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::newRow("en") << PemuLanguage::english;
        QTest::newRow("ar") << PemuLanguage::arabic;
        QTest::newRow("ku") << PemuLanguage::kurdish;
    }

    // The first row of the invoice table, by where its words stand: the invoice code at the
    // left edge, then the date, and the amounts with their currency after it, each read as
    // written ("#S-1-5901", "2026-12-14", "117500 IQD") on right-to-left pages too.
    void columnsRunFromTheLeftInEveryLanguage()
    {
        QFETCH(PemuLanguage, language);
        reports::PrintoutContent content;
        content.language = language;
        content.kind = QStringLiteral("sales");
        content.rows = Json::array({Json{{"invoice_no", "S-1-5901"}, {"date", "2026-12-14"}, {"customer_name", "Sara"},
                                         {"payment_type", "cash"}, {"total", 117500}, {"due_amount", 2500}, {"currency", "IQD"}}});
        content.summary = Json::array({Json{{"currency", "IQD"}, {"invoice_count", 1}, {"sales_total", 117500}}});
        content.from = QDate(2026, 12, 1);
        content.to = QDate(2026, 12, 15);
        const QList<pemu::test::PdfWord> words =
            pemu::test::pdfWords(pemu::documents::writePdf(reports::printoutDocument(content)));
        // Finds the words with exactly this text, ordered from left to right because the order of
        // words in a PDF need not follow their position. With onLineOf, only words whose centre
        // lies within 4 units of that word's height count.
        const auto at = [&](const QString& text, const pemu::test::PdfWord* onLineOf = nullptr) {
            QList<pemu::test::PdfWord> found;
            for (const pemu::test::PdfWord& word : words) {
                if (word.text == text && (!onLineOf || qAbs(word.box.center().y() - onLineOf->box.center().y()) < 4))
                    found.append(word);
            }
            std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.box.left() < b.box.left(); });
            return found;
        };
        const QList<pemu::test::PdfWord> invoice = at(QStringLiteral("#S-1-5901"));
        // A failed QCOMPARE leaves the test function, so first() below is not reached on an empty
        // list.
        QCOMPARE(invoice.size(), 1);
        const QList<pemu::test::PdfWord> date = at(QStringLiteral("2026-12-14"), &invoice.first());
        const QList<pemu::test::PdfWord> customer = at(QStringLiteral("Sara"), &invoice.first());
        // The summary holds 117500 and IQD as well, so the search keeps to the invoice's own line.
        const QList<pemu::test::PdfWord> totals = at(QStringLiteral("117500"), &invoice.first());
        const QList<pemu::test::PdfWord> dues = at(QStringLiteral("2500"), &invoice.first());
        const QList<pemu::test::PdfWord> currencies = at(QStringLiteral("IQD"), &invoice.first());
        QCOMPARE(date.size(), 1);
        QCOMPARE(customer.size(), 1);
        QCOMPARE(totals.size(), 1);
        QCOMPARE(dues.size(), 1);
        // One currency for the total and one for the due amount; the sort makes first() the
        // total's and last() the due amount's.
        QCOMPARE(currencies.size(), 2);
        // Comparing a right edge with the next left edge also rules out overlap. The line must
        // read #S-1-5901, 2026-12-14, Sara, 117500 IQD, 2500 IQD.
        QVERIFY(invoice.first().box.right() < date.first().box.left());
        QVERIFY(date.first().box.right() < customer.first().box.left());
        QVERIFY(customer.first().box.right() < totals.first().box.left());
        QVERIFY(totals.first().box.right() < currencies.first().box.left());
        QVERIFY(currencies.first().box.right() < dues.first().box.left());
        QVERIFY(dues.first().box.right() < currencies.last().box.left());
    }

    void invoiceKindsWithoutCurrencyOrNumbers()
    {
        reports::PrintoutContent content;
        content.language = PemuLanguage::english;
        content.kind = QStringLiteral("sales");
        // The first row has no invoice number and no currency, so its id stands in as "#77" and
        // its amount is shown in IQD. The second lacks an id too, and the summary below gives its
        // total as a string; neither may stop the printout.
        content.rows = Json::array({Json{{"id", 77}, {"total", 1250.5}, {"payment_type", "transfer"}},
                                    Json{{"total", 1250}, {"currency", "USD"}}});
        content.summary = Json::array({Json{{"invoice_count", 2}, {"sales_total", "1500"}}});
        content.from = QDate(2026, 12, 1);
        content.to = QDate(2026, 12, 15);
        const QString text = pemu::test::pdfText(pemu::documents::writePdf(reports::printoutDocument(content)), true);
        QVERIFY2(text.contains("#77"), qPrintable(text));
        // An amount with a fraction gets two decimals, 1250.5 becoming "1250.50", while the whole
        // 1250 below stays without any.
        QVERIFY(text.contains("1250.50 IQD"));
        QVERIFY(text.contains("1250 USD"));
        QVERIFY(text.contains("Transfer"));
        QVERIFY(text.contains("Branch: "));  // a branch not in the list: the label alone
        QVERIFY(text.contains("currency totals cover all filtered results"));
    }

    void withoutSummaryNothingIsPrinted()
    {
        // Stands in for the platform's printing and records the jobs, so it has to exist before
        // printReport is called.
        pemu::test::FakePlatform platform;
        reports::PrintoutContent content = inventoryPage(3, PemuLanguage::english);
        content.summary = Json::array();
        awaitTask(reports::printReport(nullptr, content));
        QCOMPARE(platform.printing->jobs().size(), 0);
        // The same content with its summary back is printed, so the missing summary alone held
        // back the first job. The job's name is built from the kind and the two dates of the
        // period.
        content = inventoryPage(3, PemuLanguage::english);
        awaitTask(reports::printReport(nullptr, content));
        QCOMPARE(platform.printing->jobs().size(), 1);
        QCOMPARE(platform.printing->jobs().first().name, "pemu-inventory-2026-12-01-2026-12-15.pdf");
    }
};

// Text drawing needs fonts, and so a GUI application, unlike the route tests with their guiless
// main.
QTEST_MAIN(TestReportPrintout)
#include "tst_reportprintout.moc"
