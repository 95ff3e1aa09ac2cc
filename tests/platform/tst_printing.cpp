/*
 * Checks printing of PDF documents to a folder, through Qt's print dialog, and page by page onto a
 * QPrinter. makePdf() builds the input in memory, and LoadedPdf reads the output back to compare
 * page counts, sizes and pixels. printPdf() takes a function that makes the document, and the
 * tests watch on which thread it runs and whether it runs at all. The dialog tests start the job,
 * poll until the dialog is there, act on it and then await the job, since the job cannot finish
 * before the dialog does.
 */
#include "core/platform/DialogPrinting.h"
#include "core/platform/FolderPrinting.h"
#include "core/platform/PdfPages.h"
#include "support/AwaitTask.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroTask>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QThread>
#include <QtTest>

#include <atomic>

using pemu::FolderPrinting;

namespace {

// About 227 x 624 points, far enough from A4 and Letter that a page printed at the wrong size is
// noticed.
const QSizeF kReceiptMm(80, 220);

// A document with one page per size, each with a black bar and a line of text.
QByteArray makePdf(const QList<QPageSize>& pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one PDF point, so the bar's coordinates can be
    // looked up unchanged in the printed page.
    writer.setResolution(72);
    // The first page begins when the painter is opened on the writer, so its size and margins have
    // to be set before that. The list must not be empty.
    writer.setPageSize(pages.first());
    // Without margins the origin is the corner of the sheet rather than of a printable area.
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The first page is already open. For later ones the size comes before newPage(), because
        // a new size takes effect with the next page begun.
        if (i > 0) {
            writer.setPageSize(pages[i]);
            writer.newPage();
        }
        painter.fillRect(QRectF(20, 20, 100, 40), Qt::black);
        painter.drawText(QPointF(20, 90), QStringLiteral("page %1").arg(i + 1));
    }
    // Ending the painter completes the PDF; until then the byte array holds an unfinished file.
    painter.end();
    return bytes;
}

// The order of the members matters: the buffer points at the bytes and the document reads through
// the buffer. Members are destroyed in reverse, so the document goes before what it reads from.
struct LoadedPdf {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    QPdfDocument document;
    explicit LoadedPdf(QByteArray pdf) : bytes(std::move(pdf))
    {
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
};

// A file that cannot be opened gives an empty array, so the caller's comparison fails instead of
// the helper.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorted by name, so a test can compare with a fixed list whatever order the file system reports.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

}  // namespace

class TestPrinting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "../../etc/passwd" shows two rules together: separators become underscores, giving
    // ".._.._etc_passwd", and the leading dots go, giving "_.._etc_passwd". Thus the stem cannot
    // leave the folder or name a hidden file. If nothing remains, as with ".pdf", the stem is
    // "print"; a long one ends at 100 characters.
    void fileStem_data()
    {
        QTest::addColumn<QString>("jobName");
        QTest::addColumn<QString>("stem");
        QTest::newRow("receipt") << "pemu-sale-INV-0012.pdf" << "pemu-sale-INV-0012";
        QTest::newRow("no extension") << "inventory report" << "inventory_report";
        QTest::newRow("separators") << "a/b\\c:d" << "a_b_c_d";
        QTest::newRow("hidden or parent") << "../../etc/passwd" << "_.._etc_passwd";
        QTest::newRow("Arabic kept") << QString::fromUtf8("فاتورة-٥.pdf") << QString::fromUtf8("فاتورة-٥");
        QTest::newRow("empty") << "" << "print";
        QTest::newRow("only an extension") << ".pdf" << "print";
        QTest::newRow("long") << QString(300, QLatin1Char('x')) << QString(100, QLatin1Char('x'));
    }

    void fileStem()
    {
        QFETCH(QString, jobName);
        QFETCH(QString, stem);
        QCOMPARE(FolderPrinting::fileStem(jobName), stem);
    }

    void printToFolderWritesNumberedPdfs()
    {
        QTemporaryDir temporary;
        // The subfolder does not exist yet, so the printing has to create it.
        const QString folder = temporary.filePath(QStringLiteral("printouts"));
        FolderPrinting printing(folder);
        const QByteArray pdf = makePdf({QPageSize(kReceiptMm, QPageSize::Millimeter), QPageSize(QPageSize::A4)});
        // Starts as true so that the check below also fails if the function is never called. It is
        // atomic because the function is expected to write it on another thread.
        std::atomic<bool> madeOnUiThread = true;
        const auto make = [&] {
            madeOnUiThread = QThread::currentThread() == qApp->thread();
            return pdf;
        };

        QVERIFY(pemu::test::awaitTask(printing.printPdf(nullptr, QStringLiteral("pemu-sale-7.pdf"), make)));
        // The same job name a second time must get the next number, not overwrite the first file.
        QVERIFY(pemu::test::awaitTask(printing.printPdf(nullptr, QStringLiteral("pemu-sale-7.pdf"), make)));

        QVERIFY(!madeOnUiThread);
        QCOMPARE(filesIn(folder), (QStringList{QStringLiteral("pemu-sale-7-1.pdf"), QStringLiteral("pemu-sale-7-2.pdf")}));
        const QByteArray written = readFile(folder + QStringLiteral("/pemu-sale-7-2.pdf"));
        // The bytes arrive unchanged; the document is not rendered again on its way to the folder.
        QCOMPARE(written, pdf);
        LoadedPdf loaded(written);
        QCOMPARE(loaded.document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(loaded.document.pageCount(), 2);
    }

    void printToFolderRefusesWhatIsNoPdf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("receipt");
        // The first 20 bytes still begin like a PDF but lack the body, so looking at the header
        // alone would not reject them.
        QTest::newRow("cut off") << makePdf({QPageSize(QPageSize::A4)}).left(20);
    }

    void printToFolderRefusesWhatIsNoPdf()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir temporary;
        FolderPrinting printing(temporary.path());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 pemu::test::awaitTask(printing.printPdf(nullptr, QStringLiteral("job"), [bytes] { return bytes; })));
        // A refused job must leave no file behind, not even an empty one.
        QVERIFY(filesIn(temporary.path()).isEmpty());
    }

    void failureOfMakingThePdfReachesTheCaller()
    {
        // A type of its own: catching it shows that the original exception reaches the awaiting
        // caller, not a general one put in its place.
        struct LayoutFailure : std::runtime_error {
            using std::runtime_error::runtime_error;
        };
        QTemporaryDir temporary;
        FolderPrinting printing(temporary.path());
        QVERIFY_THROWS_EXCEPTION(LayoutFailure, pemu::test::awaitTask(printing.printPdf(nullptr, QStringLiteral("job"), []() -> QByteArray {
                                     throw LayoutFailure("font missing");
                                 })));
        QVERIFY(filesIn(temporary.path()).isEmpty());
    }

    void pagesArePrintedEachOnItsOwnSheet()
    {
        QTemporaryDir temporary;
        const QString output = temporary.filePath(QStringLiteral("printed.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        // PDF output lets the test run without a printer and makes the result readable afterwards.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        printer.setPageSize(QPageSize(QPageSize::Letter));  // what a dialog might propose: ignored

        // Receipt, portrait A4 and landscape A4: three different sizes in one job, so the
        // printer's page size has to change between pages.
        const QList<QPageSize> pages{QPageSize(kReceiptMm, QPageSize::Millimeter), QPageSize(QPageSize::A4),
                                     QPageSize(QSizeF(297, 210), QPageSize::Millimeter)};
        QVERIFY(pemu::printPdfPages(makePdf(pages), printer));

        LoadedPdf printed(readFile(output));
        QCOMPARE(printed.document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(printed.document.pageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const QSizeF expected = pages[i].size(QPageSize::Point);
            const QSizeF actual = printed.document.pagePointSize(i);
            // The tolerance allows for rounding to whole points: 80 mm is 226.77 points and may
            // come back as 227.
            QVERIFY2(qAbs(actual.width() - expected.width()) < 1.5 && qAbs(actual.height() - expected.height()) < 1.5,
                     qPrintable(QStringLiteral("page %1: %2 x %3").arg(i).arg(actual.width()).arg(actual.height())));
        }
        // The black bar came through at its place (20..120 x 20..60 points).
        const QSizeF receipt = printed.document.pagePointSize(0);
        // Rendered at one pixel per point. Pixel (70, 40) is then the middle of the bar, and (150,
        // 150) lies clear of both the bar and the text line at height 90.
        const QImage image = printed.document.render(0, receipt.toSize());
        QCOMPARE(QColor(image.pixel(70, 40)).lightness() < 60, true);
        QCOMPARE(QColor(image.pixel(150, 150)).lightness() > 200, true);
    }

    void unreadablePdfIsNotPrinted()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QTemporaryDir temporary;
        printer.setOutputFileName(temporary.filePath(QStringLiteral("never.pdf")));
        // The header is right but there is no document behind it, so the failure comes from
        // reading it and not from a check of the first bytes.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pemu::printPdfPages("%PDF-1.4 garbage", printer));
        // Painting on the printer would create the output file, so its absence shows that the PDF
        // is read before painting begins.
        QVERIFY(!QFile::exists(temporary.filePath(QStringLiteral("never.pdf"))));
    }

    void cancelledDialogNeverMakesThePdf()
    {
        QWidget window;
        window.show();
        bool made = false;
        pemu::DialogPrinting printing;
        QCoro::Task<bool> job = printing.printPdf(&window, QStringLiteral("pemu-sale-1.pdf"), [&] {
            made = true;
            return QByteArray();
        });
        QPrintDialog* dialog = nullptr;
        // The dialog opens from within the running job, so the test polls for it; the assignment
        // is repeated on every try until a visible dialog is found.
        QTRY_VERIFY((dialog = window.findChild<QPrintDialog*>()) && dialog->isVisible());
        dialog->reject();
        // Cancelling is an ordinary result, false, and not an exception.
        QCOMPARE(pemu::test::awaitTask(std::move(job)), false);
        QVERIFY(!made);
    }

    void acceptedDialogPrintsTheDocument()
    {
        QTemporaryDir temporary;
        const QString output = temporary.filePath(QStringLiteral("printed.pdf"));
        QWidget window;
        window.show();
        pemu::DialogPrinting printing;
        std::atomic<bool> madeOnUiThread = true;
        QCoro::Task<bool> job = printing.printPdf(&window, QStringLiteral("pemu-sale-2.pdf"), [&] {
            madeOnUiThread = QThread::currentThread() == qApp->thread();
            return makePdf({QPageSize(kReceiptMm, QPageSize::Millimeter), QPageSize(QPageSize::A4)});
        });
        QPrintDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<QPrintDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->printer()->docName(), QStringLiteral("pemu-sale-2.pdf"));
        // Without a print server the dialog offers printing to a file; its file field decides.
        auto* fileField = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        // Whether this field exists and is usable depends on the printers the machine offers.
        if (!fileField || !fileField->isEnabled()) {
            // The job has to end before the skip leaves the function, because it refers to the
            // window and to local variables captured by reference.
            dialog->reject();
            pemu::test::awaitTask(std::move(job));
            QSKIP("This machine's print dialog offers real printers only");
        }
        fileField->setText(output);
        dialog->accept();
        QCOMPARE(pemu::test::awaitTask(std::move(job)), true);
        QVERIFY(!madeOnUiThread);
        LoadedPdf printed(readFile(output));
        QCOMPARE(printed.document.pageCount(), 2);
    }

    void windowClosedUnderTheDialogEndsTheJob()
    {
        // On the heap, so that the test can destroy it while the job is still waiting.
        auto* window = new QWidget;
        window->show();
        pemu::DialogPrinting printing;
        QCoro::Task<bool> job = printing.printPdf(window, QStringLiteral("job"), [] { return QByteArray(); });
        QTRY_VERIFY(window->findChild<QPrintDialog*>());
        // The dialog is a child of the window and is deleted with it. The job must notice this and
        // end with false instead of waiting for an answer that cannot come.
        delete window;
        QCOMPARE(pemu::test::awaitTask(std::move(job)), false);
    }
};

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
