/*
 * Turns PDF bytes into page images with QPdfDocument and paints them through QPrinter. Checking
 * and printing share one loader, so both apply the same test for a readable document. The first
 * sheet's layout is set before the painter opens the job; each later page sets its layout and then
 * asks for a new sheet.
 */
#include "core/platform/PdfPages.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

#include <algorithm>
#include <stdexcept>

namespace pemu {

namespace {

constexpr int kMaxRenderDpi = 300;

// Loads the document from memory; the buffer must outlive the document.
void loadPdf(QPdfDocument& document, QBuffer& buffer)
{
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        throw std::runtime_error("The document to print is not a readable PDF");
}

// QPageSize takes the upright size and the orientation turns it: a page of 842 x 595 points
// becomes 595 x 842 with Landscape.
QPageLayout layoutForPage(QSizeF points)
{
    const bool landscape = points.width() > points.height();
    const QPageSize size(landscape ? points.transposed() : points, QPageSize::Point, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

QImage renderPage(QPdfDocument& document, int page, QSizeF points, int dpi)
{
    // A point is 1/72 inch: 595 x 842 points at 300 dpi give 2479 x 3508 pixels. The minimum of
    // one pixel keeps a tiny page from making a null image, which cannot be painted on.
    const QSize pixels = (points * dpi / 72.0).toSize().expandedTo(QSize(1, 1));
    QImage pageImage(pixels, QImage::Format_RGB32);
    pageImage.fill(Qt::white);  // paper is white; the rendering may be transparent
    QPainter painter(&pageImage);
    painter.drawImage(0, 0, document.render(page, pixels));
    return pageImage;
}

}  // namespace

void checkPrintablePdf(const QByteArray& pdf)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    QPdfDocument document;
    loadPdf(document, buffer);
}

bool printPdfPages(const QByteArray& pdf, QPrinter& printer)
{
    // Locals die in reverse order: first the document, then the buffer it reads from, then the
    // bytes under the buffer. Keep these declarations in this order.
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    QPdfDocument document;
    loadPdf(document, buffer);

    printer.setFullPage(true);
    printer.setPageLayout(layoutForPage(document.pagePointSize(0)));
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer could not be opened");
    // A 1200 dpi printer gets pages rendered at 300 dpi; drawing into the sheet rectangle below
    // enlarges them.
    const int dpi = std::clamp(printer.resolution(), 72, kMaxRenderDpi);
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        if (page > 0) {
            printer.setPageLayout(layoutForPage(points));
            if (!printer.newPage()) {
                painter.end();
                return false;
            }
        }
        const QImage image = renderPage(document, page, points, dpi);
        const QRectF sheet = printer.paperRect(QPrinter::DevicePixel);
        const QSizeF fitted = QSizeF(image.size()).scaled(sheet.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(sheet.topLeft(), fitted), image);
        if (printer.printerState() == QPrinter::Aborted || printer.printerState() == QPrinter::Error) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

}  // namespace pemu
