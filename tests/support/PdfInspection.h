#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Looking at a PDF the way a user does: its text as pdftotext extracts it, its pages as images,
// its fonts as pdffonts lists them.
namespace pemu::test {

// pdftotext of the document, pages separated by form feeds, ligatures as their letters;
// "-layout" keeps the columns. Empty when the tool fails.
QString pdfText(const QByteArray& pdf, bool layout = false);

// The names of the embedded fonts (pdffonts; subset prefixes removed).
QStringList pdfEmbeddedFonts(const QByteArray& pdf);

// The words of every page with their boxes (points, from the page's top left), as pdftotext
// -bbox reports them: where a word stands decides which side of a line it reads on.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF box;
};
QList<PdfWord> pdfWords(const QByteArray& pdf);

int pdfPageCount(const QByteArray& pdf);
QSizeF pdfPageSize(const QByteArray& pdf, int page);  // points

// The page rendered in-process (QtPdf) on white at `dpi`.
QImage renderPdfPage(const QByteArray& pdf, int page, int dpi = 150);

// Pixels darker than mid-grey within the rectangle (the whole image when empty).
int inkPixels(const QImage& image, QRect area = QRect());

}  // namespace pemu::test
