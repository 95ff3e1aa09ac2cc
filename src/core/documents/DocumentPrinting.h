#pragma once

#include "core/documents/DocumentBlocks.h"
#include "core/documents/PrintJobs.h"

#include <QByteArray>
#include <QCoroTask>

#include <functional>

class QWidget;

namespace pemu::documents {

// The PDF of the document, made on the app's worker pool.
QCoro::Task<QByteArray> buildPdf(Document document);

// A printer's document, made on a worker from the values it captured (blocks and texts of a
// long report take a while).
using DocumentMaker = std::function<Document()>;

// Hands the document to the printing service under the job name: the document is made on a
// worker, the fonts are checked (a missing font fails before any dialog opens), then the
// service asks for the PDF, which is made off the UI thread. The job counts in PrintJobs from
// the moment `job` was made to the end: by default at this call, which every printer makes
// before its first wait; a caller that waits between the press and the printer (a dialog that
// closes first) makes the job at the press and hands it on. Returns whether the service says
// the job completed; raises what making the document, loading the fonts, laying out or the
// service raised.
QCoro::Task<bool> printDocument(QWidget* parent, QString jobName, DocumentMaker make, PrintJobs::Job job = {});
QCoro::Task<bool> printDocument(QWidget* parent, QString jobName, Document document, PrintJobs::Job job = {});

}  // namespace pemu::documents
