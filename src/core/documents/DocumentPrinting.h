#pragma once

#include "core/documents/DocumentBlocks.h"

#include <QByteArray>
#include <QCoroTask>

class QWidget;

namespace pemu::documents {

// The PDF of the document, made on the app's worker pool.
QCoro::Task<QByteArray> buildPdf(Document document);

// Hands the document to the printing service under the job name: the fonts are checked first
// (a missing font fails before any dialog opens), then the service asks for the PDF, which is
// made off the UI thread. The job counts in PrintJobs until it ends. Returns whether the service
// says the job completed; raises what loading the fonts, laying out or the service raised.
QCoro::Task<bool> printDocument(QWidget* parent, QString jobName, Document document);

}  // namespace pemu::documents
