#include "core/documents/DocumentPrinting.h"

#include "core/documents/DocumentFonts.h"
#include "core/documents/PdfDocumentWriter.h"
#include "core/documents/PrintJobs.h"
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

QCoro::Task<bool> printDocument(QWidget* parent, QString jobName, Document document)
{
    PrintJobs::Job job;
    try {
        const std::shared_ptr<Printing> printing = PlatformServices::sharedPrinting();
        std::function<bool()> checkFonts = [files = document.fonts] {
            loadFontFiles(files);
            return true;
        };
        co_await WorkerPool::run(std::move(checkFonts));
        std::function<QByteArray()> makePdf = [document = std::move(document)] { return writePdf(document); };
        QCoro::Task<bool> printed = printing->printPdf(parent, std::move(jobName), std::move(makePdf));
        co_return co_await printed;
    } catch (...) {
        job.fail();
        throw;
    }
}

}  // namespace pemu::documents
