// The printed inventory report as a user reads it: every visible product in the screen's
// order across pages, the header line, the printed words and quantities, the job name, the
// page (landscape A4), and a failing print service.
#include "core/util/Json.h"
#include "features/inventory/InventoryReport.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"
#include "support/PdfInspection.h"

#include <QtTest>

using namespace pemu::inventory;
using pemu::test::awaitTask;

namespace {

// Names run from "Item 1001" with four digits throughout, so sorting them as text gives the order
// of the numbers, and none is the beginning of another. The plain product has 15 in stock and no
// batches; numbers 1 to 6 each change something for the test of printed words.
Json productNumber(int i)
{
    // Expiry dates are counted from the current day, so the statuses stay the same whenever the
    // tests run.
    const QDate today = QDate::currentDate();
    Json p{{"id", i}, {"name", "Item " + std::to_string(1000 + i)}, {"code", "C" + std::to_string(i)},
           {"category_name", "Tablets"}, {"base_unit_name", "Strip"}, {"stock_quantity", 15}};
    // The first four show the four words of the status that are not "Available".
    if (i == 1) {
        // Low and about to expire at once: the test expects "Low stock", so that word goes before
        // "Expiring soon". Product 2 has the same batch with normal stock and shows the latter.
        p["stock_quantity"] = 5;
        p["batches"] = Json::array({Json{{"quantity", 5}, {"expiry_date", today.addDays(10).toString(Qt::ISODate).toStdString()}}});
    } else if (i == 2) {
        p["batches"] = Json::array({Json{{"quantity", 5}, {"expiry_date", today.addDays(10).toString(Qt::ISODate).toStdString()}}});
    } else if (i == 3) {
        // Ample stock, so that only the expired batch can decide the status, even with a single
        // unit in it.
        p["stock_quantity"] = 900;
        p["batches"] = Json::array({Json{{"batch_no", "OLD"}, {"quantity", 1}, {"expiry_date", today.addDays(-1).toString(Qt::ISODate).toStdString()}}});
    } else if (i == 4) {
        p["stock_quantity"] = 0;
    } else if (i == 5) {
        // A fraction, and the code is absent altogether; product 6 has a code that is there but
        // empty.
        p["stock_quantity"] = 2.5;
        p.erase("code");
    } else if (i == 6) {
        p["code"] = "";
        p["stock_quantity"] = 12;
    }
    return p;
}

// Keeps the document for looking at it, when a folder is named.
void savePdf(const QByteArray& pdf, const QString& name)
{
    const QByteArray folder = qgetenv("PEMU_SCREENSHOT_DIR");
    // Building the QFile touches nothing on disk. The folder is checked before the open, since an
    // empty one would aim at the root directory.
    QFile file(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    if (!folder.isEmpty() && file.open(QIODevice::WriteOnly))
        file.write(pdf);
}

// Products get the ids 1 to count, while the rows handed to the report are positions in the index
// starting at 0. The index is built for the same current day that the expiry dates were counted
// from.
std::shared_ptr<const InventoryIndex> catalog(int count)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(productNumber(i));
    return InventoryIndex::build(pemu::shareProducts(pemu::ProductList::fromJson(std::move(list))), QDate::currentDate());
}

}  // namespace

class InventoryReportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;

private Q_SLOTS:
    // Qt Test calls this before each test function and cleanup after it, so every test starts with
    // an empty list of print jobs and may take the first one by index.
    void init() { m_platform = std::make_unique<pemu::test::FakePlatform>(); }
    void cleanup() { m_platform.reset(); }

    void everyVisibleRowInOrderAcrossPages()
    {
        const auto index = catalog(120);
        InventoryFilters filters;
        filters.sortKey = QStringLiteral("name");
        // Descending is the reverse of the order in which the catalog was filled, so a report that
        // ignored the given rows would be caught.
        filters.ascending = false;
        const std::vector<int> rows = visibleRows(*index, filters);
        // Takes a value only when the placed rows equal the total; it stays at -1 if the report
        // never announces that it is done.
        qsizetype lastProgress = -1;
        awaitTask(printReport(nullptr, index, rows, 12, PemuLanguage::english,
                              [&](qsizetype placed, qsizetype total) { lastProgress = placed == total ? total : lastProgress; }));

        const auto& jobs = m_platform->printing->jobs();
        QCOMPARE(jobs.size(), 1);
        // The branch number given to printReport ends up both in the job name and in the header
        // line.
        QCOMPARE(jobs[0].name, QStringLiteral("pemu-inventory-12.pdf"));
        const QByteArray pdf = jobs[0].pdf;
        savePdf(pdf, QStringLiteral("inventory-report-en"));
        QVERIFY(pemu::test::pdfPageCount(pdf) >= 3);
        // Looks at the second page, so the landscape format must hold beyond the first. A4 is 297
        // by 210 mm, that is 841.89 by 595.28 points.
        const QSizeF page = pemu::test::pdfPageSize(pdf, 1);
        QVERIFY(qAbs(page.width() - 841.89) < 1 && qAbs(page.height() - 595.28) < 1);
        QCOMPARE(lastProgress, qsizetype(120));

        const QString text = pemu::test::pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Inventory report")));
        QVERIFY(text.contains(QStringLiteral("Branch: 12")));
        QVERIFY(text.contains(QStringLiteral("Items: 120")));
        // All 120 rows, in the screen's order (names descending).
        int last = text.size();
        // With names descending, Item 1001 stands last in the text, so as i grows each position
        // must lie before the previous one. Starting from the end of the text lets the first
        // comparison pass.
        for (int i = 1; i <= 120; ++i) {
            const int at = text.indexOf(QStringLiteral("Item %1").arg(1000 + i));
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("row %1 missing").arg(i)));
            QVERIFY2(at < last, "rows out of order");
            last = at;
        }
        // The header row stands on the first page only.
        const QStringList pages = text.split(QLatin1Char('\f'));
        QCOMPARE(pages[0].count(QStringLiteral("Nearest expiry")), 1);
        for (qsizetype p = 1; p < pages.size(); ++p)
            QVERIFY(!pages[p].contains(QStringLiteral("Nearest expiry")));
    }

    void printedWordsAndQuantities()
    {
        const auto index = catalog(7);
        const std::vector<int> rows = visibleRows(*index, InventoryFilters{});
        awaitTask(printReport(nullptr, index, rows, 3, PemuLanguage::english));
        const QString text = pemu::test::pdfText(m_platform->printing->jobs().at(0).pdf, true);
        // Gives the first line holding the name, or an empty string when there is none. The status
        // and quantity are looked for in that same line, so the extracted text has to keep a row's
        // cells together.
        auto lineOf = [&](const QString& name) {
            for (const QString& line : text.split(QLatin1Char('\n')))
                if (line.contains(name))
                    return line;
            return QString();
        };
        QVERIFY(lineOf(QStringLiteral("Item 1001")).contains(QStringLiteral("Low stock")));
        QVERIFY(lineOf(QStringLiteral("Item 1002")).contains(QStringLiteral("Expiring soon")));
        QVERIFY(lineOf(QStringLiteral("Item 1003")).contains(QStringLiteral("Expired batch")));
        QVERIFY(lineOf(QStringLiteral("Item 1004")).contains(QStringLiteral("Out of stock")));
        QVERIFY(lineOf(QStringLiteral("Item 1007")).contains(QStringLiteral("Available")));
        // Fractions are printed with two decimals, 2.5 as 2.50, whereas whole quantities such as
        // the 12 below have none.
        QVERIFY(lineOf(QStringLiteral("Item 1005")).contains(QStringLiteral("2.50")));
        QVERIFY(lineOf(QStringLiteral("Item 1005")).contains(QStringLiteral("—")));  // no code, no dated batch
        // The spaces around the number keep it from matching digits inside another value. This
        // check also proves that the line exists, as the negative one after it would pass on an
        // empty string.
        QVERIFY(lineOf(QStringLiteral("Item 1006")).contains(QStringLiteral(" 12 ")));
        QVERIFY(!lineOf(QStringLiteral("Item 1006")).contains(QStringLiteral("12.00")));

        // The Arabic words are checked by looking at the rendered page.
        awaitTask(printReport(nullptr, index, rows, 3, PemuLanguage::arabic));
        savePdf(m_platform->printing->jobs().at(1).pdf, QStringLiteral("inventory-report-ar"));
        // The second print in this test is the job at index 1; seven rows fit on a single page.
        QCOMPARE(pemu::test::pdfPageCount(m_platform->printing->jobs().at(1).pdf), 1);
    }

    void theDocumentIsRightToLeftInEveryLanguage()
    {
        const auto index = catalog(3);
        // Positions are given directly, without filters or sorting, as only the layout matters
        // here.
        const std::vector<int> rows{0, 1, 2};
        for (const PemuLanguage language : {PemuLanguage::english, PemuLanguage::arabic}) {
            // The time of printing is passed in, so the header line can be compared word for word.
            const pemu::documents::Document document =
                reportDocument(*index, rows, 1, language, QDateTime(QDate(2026, 3, 1), QTime(9, 5)));
            QCOMPARE(document.direction, Qt::RightToLeft);
            // The table has to be the last block; with any other kind there, std::get throws and
            // the test fails.
            const auto& table = std::get<pemu::documents::Table>(document.blocks.last());
            // Handed over from the right: the last column listed (Status) comes first.
            QCOMPARE(table.columns.first().header, language == PemuLanguage::english ? QStringLiteral("Status") : QStringLiteral("الحالة"));
            QCOMPARE(table.columns.last().header, language == PemuLanguage::english ? QStringLiteral("Product") : QStringLiteral("اسم المنتج"));
            QCOMPARE(table.rows.size(), 3);
        }
        // The header line is the third block. It is taken as a copy because the document it comes
        // from is a temporary.
        const auto header = std::get<pemu::documents::Paragraph>(
            reportDocument(*index, rows, 1, PemuLanguage::english, QDateTime(QDate(2026, 3, 1), QTime(9, 5))).blocks[2]);
        QCOMPARE(header.runs.first().text, QStringLiteral("Branch: 1    ·    Items: 3    ·    Printed: 2026-03-01 09:05"));
    }

    void noRowsPrintsNothing()
    {
        // The index does hold three products, so it is the empty list of rows that must stop the
        // job, rather than a page with only a heading being printed.
        awaitTask(printReport(nullptr, catalog(3), {}, 1, PemuLanguage::english));
        QVERIFY(m_platform->printing->jobs().isEmpty());
    }

    void aFailingPrintServiceRaises()
    {
        // Set before printing, so the service refuses the job and the error has to come out of the
        // awaited task instead of being swallowed.
        m_platform->printing->setFailure(QStringLiteral("no printer"));
        const auto index = catalog(3);
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(printReport(nullptr, index, {0, 1, 2}, 1, PemuLanguage::english)));
    }
};

QTEST_MAIN(InventoryReportTest)
#include "tst_inventoryreport.moc"
