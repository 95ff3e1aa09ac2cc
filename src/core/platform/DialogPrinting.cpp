#include "core/platform/DialogPrinting.h"

#include "core/platform/DialogWait.h"
#include "core/platform/PdfPages.h"
#include "core/util/WorkerPool.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace pemu {

QCoro::Task<bool> DialogPrinting::printPdf(QWidget* parent, QString jobName, std::function<QByteArray()> makePdf)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), parent);
    // The dialog points at the printer until it is gone, which may be after this job ends.
    QObject::connect(dialog, &QObject::destroyed, [printer] {});
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;

    // The worker owns the printer from here on; failures come back with their own type. The job
    // is a named object: temporaries inside a co_await expression are not safe with GCC 12. The
    // app's pool, not Qt's global one: Qt's own painting waits for threads of that.
    std::function<bool()> job = [printer, makePdf = std::move(makePdf)] { return printPdfPages(makePdf(), *printer); };
    co_return co_await WorkerPool::run(std::move(job));
}

}  // namespace pemu
