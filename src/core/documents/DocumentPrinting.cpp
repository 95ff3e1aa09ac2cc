/*
 * Builds PDFs and print jobs without laying out documents on the calling thread. printDocument
 * first makes the document and loads its fonts on a worker, then gives the printing service a
 * callback that writes the PDF from that same document. The overload taking a finished document
 * wraps it in a maker and follows the same path.
 */
#include "core/documents/DocumentPrinting.h"

#include "core/documents/DocumentFonts.h"
#include "core/documents/PdfDocumentWriter.h"
#include "core/platform/PlatformServices.h"
#include "core/util/WorkerPool.h"

#include <memory>

namespace pemu::documents {

QCoro::Task<QByteArray> buildPdf(Document document)
{
    // Named before the co_await: GCC 12 mishandles lambda temporaries there.
    std::function<QByteArray()> make = [document = std::move(document)] { return writePdf(document); };
    co_return co_await WorkerPool::run(std::move(make));
}

QCoro::Task<bool> printDocument(QWidget* parent, QString jobName, DocumentMaker make, PrintJobs::Job job)
{
    try {
        const std::shared_ptr<Printing> printing = PlatformServices::sharedPrinting();
        // The document and the fonts it names, both on a worker: a missing font fails here.
        std::function<Document()> prepare = [make = std::move(make)] {
            Document document = make();
            loadFontFiles(document.fonts);
            return document;
        };
        Document prepared = co_await WorkerPool::run(std::move(prepare));
        auto document = std::make_shared<const Document>(std::move(prepared));
        // Copies of this callback share one immutable document, so calling it again gives the same
        // content.
        std::function<QByteArray()> makePdf = [document] { return writePdf(*document); };
        QCoro::Task<bool> printed = printing->printPdf(parent, std::move(jobName), std::move(makePdf));
        // Awaited inside the try, so a failure while printing also reaches job.fail().
        co_return co_await printed;
    } catch (...) {
        job.fail();
        throw;
    }
}

QCoro::Task<bool> printDocument(QWidget* parent, QString jobName, Document document, PrintJobs::Job job)
{
    // Gives its document away, so it can be called only once; the preparation above calls it once.
    DocumentMaker made = [document = std::move(document)]() mutable { return std::move(document); };
    QCoro::Task<bool> printing = printDocument(parent, std::move(jobName), std::move(made), std::move(job));
    co_return co_await printing;
}

}  // namespace pemu::documents
