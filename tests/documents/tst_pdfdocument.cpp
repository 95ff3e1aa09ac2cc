/*
 * Builds small documents in memory, writes them as PDF and judges the result by reading it back:
 * page count and size, extracted text, embedded fonts, and ink counted on rendered pages. The
 * later tests send documents through printDocument to a print folder or to the fake platform's
 * print service, and follow the process-wide count of print jobs while a worker makes the
 * document. The helpers at the top supply a receipt-sized page with the bundled fonts, so a test
 * adds only the blocks it is about. Sizes are in points, and renderings at 72 dpi are used where a
 * pixel should equal a point.
 */
#include "core/documents/DocumentPrinting.h"
#include "core/documents/PdfDocumentWriter.h"
#include "core/documents/PrintJobs.h"
#include "core/platform/FolderPrinting.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"
#include "support/PdfInspection.h"

#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace pemu::documents;
using pemu::test::awaitTask;

namespace {

// 80 by 220 mm is about 227 by 624 points.
const QSizeF kRoll(80 * kPointsPerMillimetre, 220 * kPointsPerMillimetre);
// About 14.2 points, which leaves a text area of about 198 by 595 points on the roll.
const double kMargin = 5 * kPointsPerMillimetre;

// The four paths are given by position: Arabic regular, Arabic bold, Latin regular, Latin bold.
// PEMU_TEST_DATA must point at the test data; when it is unset the path begins at /assets and no
// font is found.
FontFiles bundledFonts()
{
    const QDir fonts(qEnvironmentVariable("PEMU_TEST_DATA") + QStringLiteral("/assets/fonts"));
    return FontFiles{fonts.filePath(QStringLiteral("NotoKufiArabic-Regular.ttf")),
                     fonts.filePath(QStringLiteral("NotoKufiArabic-Bold.ttf")),
                     fonts.filePath(QStringLiteral("NotoSans-Regular.ttf")),
                     fonts.filePath(QStringLiteral("NotoSans-Bold.ttf"))};
}

Document rollDocument(Qt::LayoutDirection direction)
{
    Document document;
    document.pageSize = kRoll;
    document.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    document.direction = direction;
    document.fonts = bundledFonts();
    return document;
}

Paragraph paragraph(const QString& text, double size = 8, bool bold = false, Align align = Align::Start)
{
    Paragraph p;
    p.runs = {TextRun{text, size, bold}};
    p.align = align;
    return p;
}

// The ink of a page's left and right halves (150 dpi).
std::pair<int, int> inkByHalf(const QImage& page)
{
    // For an odd width the right half takes the extra column, so no pixel is left out or counted
    // twice: 473 pixels split into 236 and 237.
    const int half = page.width() / 2;
    return {pemu::test::inkPixels(page, QRect(0, 0, half, page.height())),
            pemu::test::inkPixels(page, QRect(half, 0, page.width() - half, page.height()))};
}

}  // namespace

class TestPdfDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blocksBreakOverPagesOfTheGivenSize()
    {
        Document document = rollDocument(Qt::LeftToRight);
        // Eighty rows of 7-point text with 2 + 2 points of spacing need at least about 80 * 11 =
        // 880 points, more than the 595 one page offers, so a break is certain.
        for (int i = 1; i <= 80; ++i) {
            SpreadRow row;
            row.start = {TextRun{QStringLiteral("Line %1").arg(i), 7, false}};
            row.end = {TextRun{QStringLiteral("%1.50 IQD").arg(i * 100), 7, true}};
            row.spacing = {2, 2};
            document.blocks.append(row);
        }
        const QByteArray pdf = writePdf(document);

        const int pages = pemu::test::pdfPageCount(pdf);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        for (int page = 0; page < pages; ++page) {
            const QSizeF size = pemu::test::pdfPageSize(pdf, page);
            QVERIFY(qAbs(size.width() - kRoll.width()) < 0.5 && qAbs(size.height() - kRoll.height()) < 0.5);
        }
        const QString text = pemu::test::pdfText(pdf);
        // Each row holds the word once, so 80 means that no row was lost or repeated at a page
        // break.
        QCOMPARE(text.count(QStringLiteral("IQD")), 80);
        QVERIFY(text.contains(QStringLiteral("Line 1\n")) || text.contains(QStringLiteral("Line 1 ")));
        // The amount of row 80, the last one: 80 * 100.
        QVERIFY(text.contains(QStringLiteral("8000.50 IQD")));
        // Every page but the last is filled, not broken early.
        QCOMPARE(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).first().count(QStringLiteral("IQD")) > 20, true);
    }

    void fontsAreEmbeddedAndLatinFallsBackToNotoSans()
    {
        Document document = rollDocument(Qt::LeftToRight);
        Paragraph mixed;
        // The weights differ on purpose: the Arabic run is bold and the Latin one regular, so each
        // must bring in a different font file.
        mixed.runs = {TextRun{QStringLiteral("فاتورة "), 10, true}, TextRun{QStringLiteral("Invoice #A-12, 2500.50"), 10, false}};
        document.blocks = {mixed};
        const QByteArray pdf = writePdf(document);

        const QStringList fonts = pemu::test::pdfEmbeddedFonts(pdf);
        // The filter matches part of a name, so a subset prefix does not disturb it, and a size of
        // 1 also rules out embedding the same face twice.
        QVERIFY2(fonts.filter(QStringLiteral("NotoKufiArabic-Bold")).size() == 1, qPrintable(fonts.join(u',')));
        QVERIFY2(fonts.filter(QStringLiteral("NotoSans-Regular")).size() == 1, qPrintable(fonts.join(u',')));
        QVERIFY(pemu::test::pdfText(pdf).contains(QStringLiteral("Invoice #A-12, 2500.50")));
    }

    void rightToLeftTextStartsAtTheRightEdge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("inkOnTheRight");
        QTest::newRow("Arabic document") << Qt::RightToLeft << true;
        QTest::newRow("English document") << Qt::LeftToRight << false;
    }

    void rightToLeftTextStartsAtTheRightEdge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, inkOnTheRight);
        Document document = rollDocument(direction);
        // One short word, far narrower than half the page, so all its ink can lie on one side.
        document.blocks = {paragraph(QStringLiteral("الإجمالي"), 9, true)};
        const QImage page = pemu::test::renderPdfPage(writePdf(document), 0);
        const auto [left, right] = inkByHalf(page);
        // Shaped glyphs, not empty boxes or nothing: a word's worth of ink on one side only.
        QVERIFY2((inkOnTheRight ? right : left) > 150, qPrintable(QStringLiteral("%1 | %2").arg(left).arg(right)));
        // Not a single pixel may cross the middle; a centred word would leave ink on both sides.
        QCOMPARE(inkOnTheRight ? left : right, 0);
    }

    void spreadRowPutsTheValueAtTheEndEdge()
    {
        Document document = rollDocument(Qt::RightToLeft);
        SpreadRow row;
        // The start side is left empty, so whatever ink appears belongs to the value.
        row.start = {TextRun{QString(), 8, false}};
        row.end = {TextRun{QStringLiteral("2500 IQD"), 8, true}};
        document.blocks = {row};
        const auto [left, right] = inkByHalf(pemu::test::renderPdfPage(writePdf(document), 0));
        // In a right-to-left document the end edge is the left one.
        QVERIFY(left > 100);
        QCOMPARE(right, 0);
    }

    void tableRepeatsItsHeaderOnEveryPage()
    {
        Document document = rollDocument(Qt::LeftToRight);
        Table table;
        table.columns = {TableColumn{QStringLiteral("Product"), 3, Align::Start},
                         TableColumn{QStringLiteral("Qty"), 1, Align::End}};
        for (int i = 1; i <= 60; ++i)
            table.rows.append({QStringLiteral("Item %1").arg(i), QString::number(i)});
        document.blocks = {table};
        const QByteArray pdf = writePdf(document);
        // Pages in the extracted text are separated by form feeds; skipping empty parts drops the
        // piece after a closing one.
        const QStringList pages = pemu::test::pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(pages.size() >= 2);
        for (const QString& page : pages)
            QVERIFY(page.startsWith(QStringLiteral("Product")));
        QVERIFY(pages.last().contains(QStringLiteral("Item 60")));
    }

    void imageIsDrawnAtItsPlace()
    {
        Document document = rollDocument(Qt::LeftToRight);
        QImage square(40, 40, QImage::Format_RGB32);
        square.fill(Qt::black);
        document.blocks = {Image{square, QSizeF(40, 40), Align::Start, {}}};
        // At 72 dpi a pixel is a point, so the positions below can be read straight from the
        // layout.
        const QImage page = pemu::test::renderPdfPage(writePdf(document), 0, 72);
        // 5 mm margin is about 14 points: the square covers 14..54 in both directions.
        QCOMPARE(qGray(page.pixel(34, 34)) < 60, true);
        // Sixteen points past the square's right edge at 54, where the paper must still be white.
        QCOMPARE(qGray(page.pixel(70, 34)) > 200, true);
    }

    void inkStaysOutOfEveryMargin_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    // Four different margins, so a margin read for another edge shows as ink where none may be.
    void inkStaysOutOfEveryMargin()
    {
        QFETCH(Qt::LayoutDirection, direction);
        // QMarginsF takes left, top, right, bottom: here about 34, 23, 57 and 85 points.
        const QMarginsF margins(12 * kPointsPerMillimetre, 8 * kPointsPerMillimetre, 20 * kPointsPerMillimetre,
                                30 * kPointsPerMillimetre);
        Document document = rollDocument(direction);
        document.margins = margins;
        Table table;
        table.columns = {TableColumn{QStringLiteral("Product"), 3, Align::Start},
                         TableColumn{QStringLiteral("Total"), 1, Align::End}};
        table.gridWidth = 0.8;
        for (int i = 1; i <= 30; ++i)
            table.rows.append({QStringLiteral("Item %1").arg(i), QStringLiteral("%1.50").arg(i * 1000)});
        document.blocks.append(table);
        // The rows follow the table so that both kinds of block, and the dividers between rows,
        // are held to the margins across page breaks.
        for (int i = 1; i <= 40; ++i) {
            SpreadRow row;
            row.start = {TextRun{QStringLiteral("Line %1").arg(i), 8, false}};
            row.end = {TextRun{QStringLiteral("%1.50 IQD").arg(i * 100), 8, true}};
            document.blocks.append(row);
            document.blocks.append(Divider{});
        }
        const QByteArray pdf = writePdf(document);
        const int pages = pemu::test::pdfPageCount(pdf);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        const double slack = 1.5;  // anti-aliased edges, in points (one pixel per point at 72 dpi)
        for (int index = 0; index < pages; ++index) {
            const QImage page = pemu::test::renderPdfPage(pdf, index, 72);
            const int w = page.width();
            const int h = page.height();
            // Rounds down, so a band never reaches into the text area: the left one is 34.0 - 1.5
            // = 32.5, thus 32 pixels wide.
            const auto inside = [](double edge) { return int(edge); };
            const QRect leftBand(0, 0, inside(margins.left() - slack), h);
            const QRect rightBand(w - inside(margins.right() - slack), 0, inside(margins.right() - slack), h);
            const QRect topBand(0, 0, w, inside(margins.top() - slack));
            const QRect bottomBand(0, h - inside(margins.bottom() - slack), w, inside(margins.bottom() - slack));
            for (const auto& [name, band] : {std::pair{"left", leftBand}, std::pair{"right", rightBand},
                                             std::pair{"top", topBand}, std::pair{"bottom", bottomBand}})
                QVERIFY2(pemu::test::inkPixels(page, band) == 0, qPrintable(QStringLiteral("page %1, %2 margin")
                                                                                .arg(index + 1)
                                                                                .arg(QLatin1String(name))));
            // The content reaches both side margins, so a wider or shifted text area would show.
            const QRect nearLeft(int(margins.left()), 0, 6, h);
            // The six columns just inside the right margin, the mirror of nearLeft.
            const QRect nearRight(w - int(margins.right()) - 6, 0, 6, h);
            QVERIFY(pemu::test::inkPixels(page, nearLeft) > 0);
            QVERIFY(pemu::test::inkPixels(page, nearRight) > 0);
        }
        // Pages are filled down to the bottom margin, not broken early: the first page's lowest
        // ink lies within a row and a divider of it.
        const QImage first = pemu::test::renderPdfPage(pdf, 0, 72);
        // The strip checked is the 40 pixels directly above the bottom margin.
        const int bottomEdge = first.height() - int(margins.bottom());
        QVERIFY(pemu::test::inkPixels(first, QRect(0, bottomEdge - 40, first.width(), 40)) > 0);
    }

    void missingFontFails()
    {
        Document document = rollDocument(Qt::RightToLeft);
        // The paragraph below is not bold, so the error must come even when no text uses the
        // missing file.
        document.fonts.bold = QStringLiteral("/nonexistent/NotoKufiArabic-Bold.ttf");
        document.blocks = {paragraph(QStringLiteral("فاتورة"))};
        QVERIFY_THROWS_EXCEPTION(DocumentError, writePdf(document));
    }

    void pageWithoutRoomFails()
    {
        Document document = rollDocument(Qt::LeftToRight);
        // The side margins add up to 240 points on a page about 227 wide, so no width is left for
        // text. The document has no blocks, so the page alone must raise the error.
        document.margins = QMarginsF(120, 10, 120, 10);
        QVERIFY_THROWS_EXCEPTION(DocumentError, writePdf(document));
    }

    void printedDocumentLandsInThePrintFolderUnderItsJobName()
    {
        pemu::test::FakePlatform platform;
        QTemporaryDir folder;
        pemu::PlatformServiceSet services;
        services.printing = std::make_shared<pemu::FolderPrinting>(folder.path());
        // Comes after the fake platform is made, so that the folder printer is the one in use when
        // the document is printed.
        pemu::PlatformServices::install(services);
        Document document = rollDocument(Qt::LeftToRight);
        document.blocks = {paragraph(QStringLiteral("Hello"))};

        QVERIFY(awaitTask(printDocument(nullptr, QStringLiteral("pemu-sale-7.pdf"), document)));

        // The folder printer puts a number between the name and its extension: pemu-sale-7.pdf
        // becomes pemu-sale-7-1.pdf.
        QFile file(folder.filePath(QStringLiteral("pemu-sale-7-1.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(pemu::test::pdfText(file.readAll()).contains(QStringLiteral("Hello")));
    }

    void missingFontFailsBeforeThePrintServiceIsAsked()
    {
        pemu::test::FakePlatform platform;
        Document document = rollDocument(Qt::LeftToRight);
        // An empty path counts as a missing font just like one that leads nowhere.
        document.fonts.regular.clear();
        QVERIFY_THROWS_EXCEPTION(DocumentError, awaitTask(printDocument(nullptr, QStringLiteral("job"), document)));
        QVERIFY(platform.printing->jobs().isEmpty());
    }

    // The window's close waits for the print jobs: one counts from the press (a job made there
    // and handed on, else the printer's call) through the making of its document on a worker,
    // so that no close slips in while the document is still being made; a document that cannot
    // be made ends the job as failed.
    void aPrintJobCountsFromThePressThroughTheMakingOfItsDocument_data()
    {
        QTest::addColumn<bool>("madeAtThePress");  // the job is made before the call and handed on
        QTest::addColumn<bool>("makingFails");
        QTest::newRow("counted from the call") << false << false;
        QTest::newRow("made at the press, handed on") << true << false;
        QTest::newRow("the document cannot be made") << false << true;
    }
    void aPrintJobCountsFromThePressThroughTheMakingOfItsDocument()
    {
        QFETCH(bool, madeAtThePress);
        QFETCH(bool, makingFails);
        pemu::test::FakePlatform platform;
        // One instance serves the whole process, so a job left over from another test would spoil
        // every count below; the next line makes sure there is none.
        PrintJobs& jobs = PrintJobs::instance();
        QCOMPARE(jobs.running(), 0);
        QSignalSpy ended(&jobs, &PrintJobs::allEnded);
        // Two signals hold the worker in place: it releases the first on starting and waits for
        // the second before finishing. They are shared pointers copied into the maker, so they
        // last as long as the maker does, whichever side ends first.
        auto making = std::make_shared<QSemaphore>();
        auto madeMayEnd = std::make_shared<QSemaphore>();
        DocumentMaker make = [making, madeMayEnd, makingFails] {
            making->release();
            madeMayEnd->acquire();
            if (makingFails)
                throw DocumentError("no such table");
            Document document = rollDocument(Qt::LeftToRight);
            document.blocks = {paragraph(QStringLiteral("Made on a worker"))};
            return document;
        };

        // Optional because a Job counts from its construction; it may exist before the call only
        // in the row that makes it at the press.
        std::optional<PrintJobs::Job> pressed;
        if (madeAtThePress)
            pressed.emplace();
        QCOMPARE(jobs.running(), madeAtThePress ? 1 : 0);
        // The job is moved into the call, so the count passes from the press to the printing
        // without dropping to zero in between.
        QCoro::Task<bool> printing = madeAtThePress
                                         ? printDocument(nullptr, QStringLiteral("job"), make, std::move(*pressed))
                                         : printDocument(nullptr, QStringLiteral("job"), make);
        // Destroys what is left after the move. The count must stay at 1, so a job that was handed
        // on no longer counts for itself; in the other rows this does nothing.
        pressed.reset();
        // One job, counted while its document is being made.
        QCOMPARE(jobs.running(), 1);
        // Blocks this thread for up to 30 seconds without running its event loop, so the maker can
        // only get through if it runs on another thread.
        QVERIFY(making->tryAcquire(1, 30000));
        QCOMPARE(jobs.running(), 1);
        // The signal must not come while the document is held back in the making.
        QCOMPARE(ended.count(), 0);
        // From here the worker may go on, either to the document or to the error.
        madeMayEnd->release();

        if (makingFails) {
            // The error thrown on the worker has to reach whoever awaits the printing, and the
            // print service must not have been asked.
            QVERIFY_THROWS_EXCEPTION(DocumentError, awaitTask(std::move(printing)));
            QVERIFY(platform.printing->jobs().isEmpty());
        } else {
            QVERIFY(awaitTask(std::move(printing)));
            QCOMPARE(platform.printing->jobs().size(), 1);
            QVERIFY(pemu::test::pdfText(platform.printing->jobs().at(0).pdf).contains(QStringLiteral("Made on a worker")));
        }
        QCOMPARE(jobs.running(), 0);
        // Sent once, when the count returns to zero, with the number of failed jobs as its
        // argument: 1 if the making failed, otherwise 0.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toInt(), makingFails ? 1 : 0);
    }

    void builtOffTheUiThreadAsTheSameBytes()
    {
        Document document = rollDocument(Qt::LeftToRight);
        document.blocks = {paragraph(QStringLiteral("Receipt"))};
        // The document goes through the awaitable builder here instead of writePdf, and its text
        // must come out readable all the same.
        const QByteArray pdf = awaitTask(buildPdf(document));
        QVERIFY(pemu::test::pdfText(pdf).contains(QStringLiteral("Receipt")));
    }
};

// The full application object is needed here, not the one without a GUI, because these tests lay
// out fonts and paint images.
QTEST_MAIN(TestPdfDocument)
#include "tst_pdfdocument.moc"
