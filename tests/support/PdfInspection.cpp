/*
 * Examines PDF bytes by two routes: text, word boxes and fonts come from poppler's command-line
 * tools through runTool(), while page counts, sizes and images come from QtPdf through Loaded. A
 * tool that fails yields empty bytes and so an empty result, which callers cannot tell from a
 * document without text or embedded fonts.
 */
#include "support/PdfInspection.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <QTemporaryDir>

namespace pemu::test {

namespace {

// Runs a poppler tool on the bytes written to a temporary file; its standard output.
QByteArray runTool(const QString& tool, QStringList arguments, const QByteArray& pdf)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("document.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    // Closing flushes the buffered bytes, so the tool reads the complete document.
    file.close();
    arguments << path;
    // Without "-" pdftotext writes a text file beside its input instead of standard output;
    // pdffonts prints there by itself.
    if (tool == QLatin1String("pdftotext"))
        arguments << QStringLiteral("-");
    QProcess process;
    process.start(tool, arguments);
    // Also false when the tool could not be started, so a machine without poppler gets empty
    // output.
    if (!process.waitForFinished(120'000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// The order of the members matters: the buffer reads from `bytes` and the document from the
// buffer, so they are built in that order and destroyed in reverse. The object must live as long
// as its document is in use.
struct Loaded {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    QPdfDocument document;
    explicit Loaded(const QByteArray& pdf) : bytes(pdf)
    {
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
};

}  // namespace

QString pdfText(const QByteArray& pdf, bool layout)
{
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (layout)
        arguments << QStringLiteral("-layout");
    // Compatibility forms back to plain letters: the "fi" of the Latin face is one ligature glyph.
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), arguments, pdf)).normalized(QString::NormalizationForm_KC);
}

QStringList pdfEmbeddedFonts(const QByteArray& pdf)
{
    const QStringList lines = QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {}, pdf)).split(QLatin1Char('\n'));
    QStringList fonts;
    // name type encoding emb sub uni object ID; the first two lines are the heading.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList columns = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (columns.size() < 6)
            continue;
        // A type such as "CID TrueType" contains a space, so positions from the left shift.
        // "ABCDEF+Sans CID TrueType Identity-H yes yes yes 12 0" has 9 columns, which puts emb at
        // index 4; the name then loses its prefix and becomes "Sans".
        const qsizetype emb = columns.size() - 5;  // columns from the end: emb sub uni num gen
        if (columns[emb] != QLatin1String("yes"))
            continue;
        QString name = columns.first();
        name.remove(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")));
        fonts << name;
    }
    return fonts;
}

QList<PdfWord> pdfWords(const QByteArray& pdf)
{
    const QString html = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8")}, pdf));
    // One pattern matches both page openings and words, in document order, so counting the
    // openings gives the page of the words that follow. The count starts at -1 to make the first
    // page 0.
    static const QRegularExpression token(QStringLiteral(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    int page = -1;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        const QPointF from(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF to(match.captured(3).toDouble(), match.captured(4).toDouble());
        QString text = match.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        words.append(PdfWord{std::max(page, 0), text.normalized(QString::NormalizationForm_KC), QRectF(from, to)});
    }
    return words;
}

int pdfPageCount(const QByteArray& pdf)
{
    Loaded loaded(pdf);
    return loaded.document.status() == QPdfDocument::Status::Ready ? loaded.document.pageCount() : 0;
}

QSizeF pdfPageSize(const QByteArray& pdf, int page)
{
    Loaded loaded(pdf);
    return loaded.document.pagePointSize(page);
}

QImage renderPdfPage(const QByteArray& pdf, int page, int dpi)
{
    Loaded loaded(pdf);
    // A point is 1/72 inch: a page of 595 x 842 points at 150 dpi becomes 1240 x 1754 pixels.
    const QSize pixels = (loaded.document.pagePointSize(page) * dpi / 72.0).toSize();
    QImage image(pixels, QImage::Format_RGB32);
    // The page is drawn over white so that places it leaves transparent count as paper, not as
    // ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, loaded.document.render(page, pixels));
    return image;
}

int inkPixels(const QImage& image, QRect area)
{
    if (area.isEmpty())
        area = image.rect();
    // Clipped after the test for empty: a rectangle wholly outside the image becomes empty here
    // and counts 0 instead of falling back to the whole image.
    area &= image.rect();
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Strictly darker than 128: a grey of 127 counts, 128 does not.
            if (qGray(image.pixel(x, y)) < 128)
                ++count;
        }
    }
    return count;
}

}  // namespace pemu::test
