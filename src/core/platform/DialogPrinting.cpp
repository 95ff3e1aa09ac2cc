#include "core/platform/DialogPrinting.h"

#include "core/platform/DialogWait.h"
#include "core/platform/PdfPages.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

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

    struct Outcome {
        bool completed = false;
        std::exception_ptr failure;
    };
    // The worker owns the printer from here on; failures come back as they were raised. The job
    // is a named object: temporaries inside a co_await expression are not safe with GCC 12.
    auto job = [printer, makePdf = std::move(makePdf)] {
        Outcome o;
        try {
            o.completed = printPdfPages(makePdf(), *printer);
        } catch (...) {
            o.failure = std::current_exception();
        }
        return o;
    };
    const Outcome outcome = co_await QtConcurrent::run(std::move(job));
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return outcome.completed;
}

}  // namespace pemu
