#pragma once

#include <QByteArray>

class QPrinter;

namespace pemu {

// Raises std::runtime_error unless the bytes are a PDF with at least one page.
void checkPrintablePdf(const QByteArray& pdf);

// Prints every page of the PDF on the printer, each page on a sheet of the page's own size
// (the document decides its paper, not the dialog). Rendered as images of at most 300 dpi:
// higher printer resolutions would take hundreds of megabytes per A4 page for no visible gain.
// Blocking; a worker thread may call it once the printer is no longer used elsewhere. Raises
// std::runtime_error when the PDF cannot be read or the printer cannot be opened; false when
// the printer gave up during the job.
bool printPdfPages(const QByteArray& pdf, QPrinter& printer);

}  // namespace pemu
