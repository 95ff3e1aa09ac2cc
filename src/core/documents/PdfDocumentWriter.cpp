/*
 * Lays a document's blocks out from top to bottom and writes them as a PDF. writePdf checks the
 * page, loads the fonts and passes the blocks in order to one PageComposer. Its placeBlock
 * overloads measure text through LaidText, make room, draw at m_y and move m_y down. They share
 * that cursor and the fresh-page flag, so the order of measuring, breaking and drawing matters.
 * The page box is corrected in the bytes only after the painter has ended.
 */
#include "core/documents/PdfDocumentWriter.h"

#include "core/documents/DocumentFonts.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace pemu::documents {

namespace {

// Device units per point: layout happens at ten times the point grid, so glyph positions keep
// their fractions.
constexpr int kResolution = 720;
// Ten device units to a point: a 36 pt margin becomes 360 units. Block sizes are in points, while
// the composer's positions and LaidText's heights are in units.
constexpr double kUnit = kResolution / 72.0;
// Slack in device units, so rounding in the sums does not push a piece that exactly fills the page
// onto the next one.
constexpr double kEpsilon = 0.01;

// Text of one or more runs laid out within a width.
class LaidText {
public:
    // Joins the runs into one string and remembers each run's font and colour as a range: "ab" and
    // "cde" give ranges 0+2 and 2+3. The lines are broken here once; drawing only reads them.
    LaidText(const QList<TextRun>& runs, double width, Qt::Alignment alignment, Qt::LayoutDirection direction,
             const FontFamilies& fonts, const QPaintDevice* device)
    {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const TextRun& run : runs) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(text.size());
            range.length = static_cast<int>(run.text.size());
            range.format.setFont(fonts.fontFor(run, device));
            range.format.setForeground(run.colour);
            formats.append(range);
            text += run.text;
        }
        const TextRun first = runs.isEmpty() ? TextRun{} : runs.first();
        m_layout = std::make_unique<QTextLayout>(text, fonts.fontFor(first, device), const_cast<QPaintDevice*>(device));
        m_layout->setFormats(formats);
        // The callers have already turned start and end into left or right. Without AlignAbsolute,
        // Qt would mirror the side again in right-to-left text.
        QTextOption option(alignment | Qt::AlignAbsolute);
        option.setTextDirection(direction);
        // Breaks inside a word only when the word alone is wider than the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        m_layout->setTextOption(option);
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
        double y = 0;
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            // The width must be set before the height is read, since it decides which text falls
            // on the line.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            m_naturalWidth = std::max(m_naturalWidth, line.naturalTextWidth());
        }
        m_layout->endLayout();
        m_height = y;
    }

    double height() const { return m_height; }
    double naturalWidth() const { return m_naturalWidth; }
    int lineCount() const { return m_layout->lineCount(); }
    double lineHeight(int index) const { return m_layout->lineAt(index).height(); }

    void draw(QPainter& painter, QPointF origin) const { m_layout->draw(&painter, origin); }
    // One line with its top at y.
    void drawLine(QPainter& painter, int index, double x, double y) const
    {
        const QTextLine line = m_layout->lineAt(index);
        // QTextLine adds its own position to the origin, so that is taken off first: a line at 200
        // in the layout, wanted at 50, gets the origin -150 and lands on 50.
        line.draw(&painter, QPointF(x, y - line.y()));
    }

private:
    std::unique_ptr<QTextLayout> m_layout;
    double m_height = 0;
    double m_naturalWidth = 0;
};

// Places blocks on pages: a cursor that moves down and starts a new page when a piece does
// not fit below it.
class PageComposer {
public:
    // Converts the page to device units: a 227 pt wide page with 10 pt side margins gives a width
    // of 2070. m_bottom is a position on the page, not a height. The document, writer, painter and
    // fonts are held by reference and must outlive the composer.
    PageComposer(const Document& document, QPdfWriter& writer, QPainter& painter, const FontFamilies& fonts)
        : m_document(document), m_writer(writer), m_painter(painter), m_fonts(fonts)
    {
        const QSizeF page = document.pageSize;
        const QMarginsF margins = document.margins;
        m_left = margins.left() * kUnit;
        m_width = (page.width() - margins.left() - margins.right()) * kUnit;
        m_top = margins.top() * kUnit;
        m_bottom = (page.height() - margins.bottom()) * kUnit;
        m_y = m_top;
    }

    void place(const QList<Block>& blocks, qsizetype index)
    {
        // The list and index are kept so that keepWithNext can look at the block after this one.
        m_blocks = &blocks;
        m_index = index;
        std::visit([&](const auto& b) { placeBlock(b); }, blocks[index]);
    }

private:
    bool rtl() const { return m_document.direction == Qt::RightToLeft; }
    bool atPageTop() const { return m_y <= m_top + kEpsilon; }

    Qt::Alignment absolute(Align align) const
    {
        switch (align) {
        case Align::Center:
            return Qt::AlignHCenter;
        case Align::End:
            return rtl() ? Qt::AlignLeft : Qt::AlignRight;
        case Align::Start:
        default:
            return rtl() ? Qt::AlignRight : Qt::AlignLeft;
        }
    }

    LaidText lay(const QList<TextRun>& runs, double width, Align align) const
    {
        return LaidText(runs, width, absolute(align), m_document.direction, m_fonts, &m_writer);
    }

    void newPage()
    {
        if (!m_writer.newPage())
            throw DocumentError("The document cannot start a new page");
        m_y = m_top;
        m_freshPage = true;
    }

    // Makes room for a piece that cannot be split; a fresh page when it does not fit here.
    void makeRoom(double height)
    {
        // A new page would not help a piece taller than the content area, so it fails here.
        if (height > m_bottom - m_top + kEpsilon)
            throw DocumentError("A block of the document is taller than a page");
        // With the bottom at 1100 and m_y at 900, a height of 200 stays and 201 moves to a new
        // page. At the top of a page no break is made, which would leave an empty page behind.
        if (m_y + height > m_bottom + kEpsilon && !atPageTop())
            newPage();
    }

    // A page that a break started begins at its margin, without the space before a block.
    void spaceBefore(double points)
    {
        if (!m_freshPage)
            m_y += points * kUnit;
    }

    // A gap that runs past the bottom is cut off there; the rest is not carried over to the next
    // page.
    void spaceAfter(double points) { m_y = std::min(m_y + points * kUnit, m_bottom); }

    // The height of the start of the blocks from `index` on, for keeping a block with what
    // follows it: the first line of text after any vertical space.
    double leadingHeight(qsizetype index) const
    {
        if (index >= m_blocks->size())
            return 0;
        return std::visit(
            [&](const auto& b) -> double {
                using T = std::decay_t<decltype(b)>;
                if constexpr (std::is_same_v<T, Paragraph>) {
                    const LaidText text = lay(b.runs, m_width, b.align);
                    return b.spacing.before * kUnit + (text.lineCount() > 0 ? text.lineHeight(0) : 0);
                } else if constexpr (std::is_same_v<T, SpreadRow>) {
                    return b.spacing.before * kUnit + spreadHeight(b);
                } else if constexpr (std::is_same_v<T, VerticalSpace>) {
                    // Looks through the space to the block behind it, so a heading, a gap and a
                    // text line can stay together.
                    return b.height * kUnit + leadingHeight(index + 1);
                } else {
                    // Dividers, tables, images and panels count as nothing, so a block before them
                    // reserves only its own height.
                    return 0;
                }
            },
            (*m_blocks)[index]);
    }

    void keepWithNext(double ownHeight)
    {
        const double needed = ownHeight + leadingHeight(m_index + 1);
        // With 200 of its own, 120 for what follows, m_y at 800 and the bottom at 1100, the block
        // moves to a new page. If both together exceed a whole page, no early break is made and
        // the block is placed as usual.
        if (needed <= m_bottom - m_top && m_y + needed > m_bottom + kEpsilon && !atPageTop())
            newPage();
    }

    void placeBlock(const Paragraph& paragraph)
    {
        const LaidText text = lay(paragraph.runs, m_width, paragraph.align);
        // Decided before spaceBefore, because a page break here drops that space.
        if (paragraph.keepWithNext)
            keepWithNext(paragraph.spacing.before * kUnit + text.height());
        spaceBefore(paragraph.spacing.before);
        for (int i = 0; i < text.lineCount(); ++i) {
            // Room is made line by line, so the paragraph can continue on the next page; m_y may
            // change here and must be read afterwards.
            makeRoom(text.lineHeight(i));
            text.drawLine(m_painter, i, m_left, m_y);
            m_freshPage = false;
            m_y += text.lineHeight(i);
        }
        spaceAfter(paragraph.spacing.after);
    }

    struct SpreadParts {
        double endWidth = 0;
        double startWidth = 0;
    };

    SpreadParts spreadParts(const SpreadRow& row, double width) const
    {
        SpreadParts parts;
        const double gap = row.end.isEmpty() ? 0 : row.gap * kUnit;
        // The end text keeps its natural width, up to 60% of the line.
        const LaidText natural = lay(row.end, width * 0.6, Align::End);
        // Rounded up with one unit to spare, so the text does not wrap when it is laid out again
        // at this width. A natural width of 300.2 gives 302.
        parts.endWidth = row.end.isEmpty() ? 0 : std::ceil(natural.naturalWidth()) + 1;
        // In a width of 2000 with a gap of 40 and an end width of 302, the start text gets 1658.
        // It keeps at least a tenth of the width, however large the gap.
        parts.startWidth = std::max(width - parts.endWidth - gap, width * 0.1);
        return parts;
    }

    // Uses the same split as drawSpread, so the room reserved matches what is drawn.
    double spreadHeight(const SpreadRow& row, double width) const
    {
        const SpreadParts parts = spreadParts(row, width);
        return std::max(lay(row.start, parts.startWidth, Align::Start).height(),
                        lay(row.end, parts.endWidth, Align::End).height());
    }
    double spreadHeight(const SpreadRow& row) const { return spreadHeight(row, m_width); }

    // Draws the row with its top at m_y within [left, left + width); returns its height.
    double drawSpread(const SpreadRow& row, double left, double width)
    {
        const SpreadParts parts = spreadParts(row, width);
        const LaidText start = lay(row.start, parts.startWidth, Align::Start);
        const LaidText end = lay(row.end, parts.endWidth, Align::End);
        const double height = std::max(start.height(), end.height());
        // With left 100, width 2000, start width 1658 and end width 302, the start text begins at
        // 100 and the end text at 1798; right to left, they begin at 442 and 100. The cursor is
        // not moved here; the callers do that.
        const double startX = rtl() ? left + width - parts.startWidth : left;
        const double endX = rtl() ? left : left + width - parts.endWidth;
        start.draw(m_painter, QPointF(startX, m_y + (height - start.height()) / 2));
        end.draw(m_painter, QPointF(endX, m_y + (height - end.height()) / 2));
        return height;
    }

    void placeBlock(const SpreadRow& row)
    {
        const double height = spreadHeight(row);
        if (row.keepWithNext)
            keepWithNext(row.spacing.before * kUnit + height);
        spaceBefore(row.spacing.before);
        makeRoom(height);
        drawSpread(row, m_left, m_width);
        m_freshPage = false;
        m_y += height;
        spaceAfter(row.spacing.after);
    }

    void placeBlock(const Panel& panel)
    {
        const double width = panel.width > 0 ? std::min(panel.width * kUnit, m_width) : m_width;
        const double padding = panel.padding * kUnit;
        const double inner = std::max(width - 2 * padding, 1.0);
        // In a right-to-left document the start edge is already the right one, so atRightEdge
        // changes nothing there.
        const bool right = panel.atRightEdge || rtl();
        const double left = right ? m_left + m_width - width : m_left;
        // The full height is needed first: the panel is never split, and its background is painted
        // before its rows.
        double height = 2 * padding;
        for (const SpreadRow& row : panel.rows)
            height += (row.spacing.before + row.spacing.after) * kUnit + spreadHeight(row, inner);
        spaceBefore(panel.spacing.before);
        makeRoom(height);
        if (panel.background.alpha() > 0)
            m_painter.fillRect(QRectF(left, m_y, width, height), panel.background);
        const double bottom = m_y + height;
        m_y += padding;
        for (const SpreadRow& row : panel.rows) {
            // Added directly, not through spaceBefore, because the measured height counts this
            // space even at the top of a page. The rows' keepWithNext has no effect inside a
            // panel.
            m_y += row.spacing.before * kUnit;
            m_y += drawSpread(row, left + padding, inner);
            m_y += row.spacing.after * kUnit;
        }
        m_y = bottom;
        m_freshPage = false;
        spaceAfter(panel.spacing.after);
    }

    void placeBlock(const Divider& divider)
    {
        spaceBefore(divider.spacing.before);
        const double thickness = divider.thickness * kUnit;
        makeRoom(thickness);
        m_painter.fillRect(QRectF(m_left, m_y, m_width, thickness), divider.colour);
        m_freshPage = false;
        m_y += thickness;
        spaceAfter(divider.spacing.after);
    }

    void placeBlock(const VerticalSpace& space)
    {
        // Dropped at the top of a page that a break started. The flag stays set, so the next
        // block's space before is dropped too.
        if (!m_freshPage)
            spaceAfter(space.height);
    }

    void placeBlock(const Image& image)
    {
        spaceBefore(image.spacing.before);
        const QSizeF box = image.size * kUnit;
        // The whole box is reserved, whatever the image's shape; a null image leaves it blank.
        makeRoom(box.height());
        if (!image.image.isNull()) {
            // A 200 x 100 image in a 1000 x 1000 box becomes 1000 x 500 and is drawn 250 below the
            // box's top.
            const QSizeF fitted = QSizeF(image.image.size()).scaled(box, Qt::KeepAspectRatio);
            double x = m_left;
            const Qt::Alignment side = absolute(image.align);
            if (side & Qt::AlignHCenter)
                x += (m_width - fitted.width()) / 2;
            else if (side & Qt::AlignRight)
                x += m_width - fitted.width();
            m_painter.drawImage(QRectF(QPointF(x, m_y + (box.height() - fitted.height()) / 2), fitted), image.image);
        }
        m_y += box.height();
        m_freshPage = false;
        spaceAfter(image.spacing.after);
    }

    void placeBlock(const Table& table)
    {
        // A table without columns takes no room, not even its spacing.
        if (table.columns.isEmpty())
            return;
        double weights = 0;
        // Negative weights count as zero; at least one column must have a positive weight.
        for (const TableColumn& column : table.columns)
            weights += std::max(column.weight, 0.0);
        if (weights <= 0)
            throw DocumentError("A table of the document has no column width");
        const double padX = (table.cellPaddings ? table.cellPaddings->width() : table.cellPadding) * kUnit;
        const double padY = (table.cellPaddings ? table.cellPaddings->height() : table.cellPadding) * kUnit;
        const double grid = table.gridWidth.value_or(0) * kUnit;

        // Column edges from the start side of the page.
        std::vector<double> lefts;
        std::vector<double> widths;
        double offset = 0;
        for (const TableColumn& column : table.columns) {
            const double width = m_width * std::max(column.weight, 0.0) / weights;
            // Weights 1 and 3 over a width of 2000 give columns of 500 and 1500. Left to right
            // they start at 0 and 500 from the margin; right to left the first starts at 1500 and
            // the second at 0.
            lefts.push_back(rtl() && !table.leftToRight ? m_left + m_width - offset - width : m_left + offset);
            widths.push_back(width);
            offset += width;
        }

        // Only lays out the row and returns its texts and height; nothing is painted, so the page
        // break can be decided first. Missing cells become empty, and cells beyond the last column
        // are ignored.
        auto drawRow = [&](const QList<QString>& cells, bool header) {
            std::vector<LaidText> texts;
            double height = 0;
            const double size = header ? table.headerSize.value_or(table.size) : table.size;
            for (qsizetype c = 0; c < table.columns.size(); ++c) {
                // Each cell in a first-strong isolate: "#S-1-5901", "117500 IQD" and dates keep
                // their own order in a right-to-left table, and an Arabic name in an English one.
                const QString cell = c < cells.size() && !cells[c].isEmpty()
                                         ? QChar(0x2068) + cells[c] + QChar(0x2069)
                                         : QString();
                const TextRun run{cell, size, header, header ? table.headerColour : QColor(Qt::black)};
                texts.emplace_back(QList<TextRun>{run}, std::max(widths[c] - 2 * padX, 1.0),
                                   absolute(table.columns[c].align), m_document.direction, m_fonts, &m_writer);
                height = std::max(height, texts.back().height());
            }
            return std::make_pair(std::move(texts), height + 2 * padY);
        };
        QList<QString> headers;
        bool hasHeader = false;
        for (const TableColumn& column : table.columns) {
            headers.append(column.header);
            hasHeader = hasHeader || !column.header.isEmpty();
        }

        // Draws a laid-out row at m_y and moves the cursor below it. The background goes first so
        // that text and lines stay visible on it.
        auto paint = [&](const std::vector<LaidText>& texts, double height, bool header) {
            if (header)
                m_painter.fillRect(QRectF(m_left, m_y, m_width, height), table.headerBackground);
            for (std::size_t c = 0; c < texts.size(); ++c) {
                const double top = table.centreVertically ? (height - texts[c].height()) / 2 : padY;
                texts[c].draw(m_painter, QPointF(lefts[c] + padX, m_y + top));
            }
            if (grid > 0) {
                // The row's own top line where it opens a page or the table; otherwise the
                // line under the row above serves.
                if (atPageTop() || m_gridOpen)
                    m_painter.fillRect(QRectF(m_left, m_y, m_width, grid), table.ruleColour);
                for (std::size_t c = 0; c < texts.size(); ++c)
                    m_painter.fillRect(QRectF(lefts[c], m_y, grid, height), table.ruleColour);
                m_painter.fillRect(QRectF(m_left + m_width - grid, m_y, grid, height), table.ruleColour);
                // Grid lines are drawn inside the row's own height, so they add nothing to the
                // height used for page breaks.
                m_painter.fillRect(QRectF(m_left, m_y + height - grid, m_width, grid), table.ruleColour);
                m_gridOpen = false;
            }
            m_y += height;
            m_freshPage = false;
            // m_y is already below the row, so the half-point rule lies on the row's last 5 units.
            if (grid <= 0)
                m_painter.fillRect(QRectF(m_left, m_y - kUnit * 0.5, m_width, kUnit * 0.5), table.ruleColour);
        };

        spaceBefore(table.spacing.before);
        m_gridOpen = true;
        // Laid out once and painted again on each page that repeats it.
        auto [headerTexts, headerHeight] = drawRow(headers, true);
        if (hasHeader) {
            makeRoom(headerHeight);
            paint(headerTexts, headerHeight, true);
        }
        const qsizetype total = table.rows.size();
        qsizetype placed = 0;
        for (const QList<QString>& cells : table.rows) {
            auto [texts, height] = drawRow(cells, false);
            // Tested with the row's height alone, so the repeated header's height cannot force a
            // break while the row still fits.
            const bool breaks = m_y + height > m_bottom + kEpsilon;
            if (breaks) {
                const double withHeader = height + (hasHeader && table.repeatHeader ? headerHeight : 0);
                // With a header of 200, a row of 300, m_y at 900 and the bottom at 1100, this asks
                // for 500 and starts a new page. A row that cannot share a page with its repeated
                // header raises DocumentError.
                makeRoom(withHeader);
                if (hasHeader && table.repeatHeader && atPageTop())
                    paint(headerTexts, headerHeight, true);
            }
            paint(texts, height, false);
            // Rows are counted only when progress is set. For 1200 rows it is called at 500 and
            // 1000, then once more with 1200 after the loop; an empty table still gets that last
            // call.
            if (table.progress && ++placed % 500 == 0)
                table.progress(placed, total);
        }
        if (table.progress)
            table.progress(total, total);
        spaceAfter(table.spacing.after);
    }

    const Document& m_document;
    QPdfWriter& m_writer;
    QPainter& m_painter;
    const FontFamilies& m_fonts;
    double m_left = 0;
    double m_width = 0;
    double m_top = 0;
    double m_bottom = 0;
    double m_y = 0;
    // Set by a page break and cleared once something is drawn. It is not set on the first page, so
    // the first block there keeps its space before.
    bool m_freshPage = false;
    bool m_gridOpen = false;  // the next gridded row starts a table and draws its top line
    const QList<Block>* m_blocks = nullptr;
    qsizetype m_index = 0;
};

void checkPage(const Document& document)
{
    const QSizeF page = document.pageSize;
    const QMarginsF margins = document.margins;
    // Written as a negated comparison so that a NaN page size is refused too. At least one point
    // must remain in each direction: a width of 200 with margins of 100 and 99.5 fails.
    if (!(page.width() > 0 && page.height() > 0) || margins.left() < 0 || margins.right() < 0 || margins.top() < 0
        || margins.bottom() < 0 || page.width() - margins.left() - margins.right() < 1
        || page.height() - margins.top() - margins.bottom() < 1)
        throw DocumentError("The page of the document leaves no room inside its margins");
}

// The PDF writer states the page in whole points ("227 x 624" for an 80 x 220 mm roll): the
// page box is written again with the exact size. Both numbers keep their width (six decimals
// either way), so no offset of the file's cross-reference table moves.
void writeExactPageBox(QByteArray& bytes, const QSizeF& page)
{
    const auto number = [](double value) { return QByteArray::number(value, 'f', 6); };
    const QByteArray rounded = "/MediaBox [0 0 " + number(std::round(page.width())) + ' '
                               + number(std::round(page.height())) + ']';
    const QByteArray exact = "/MediaBox [0 0 " + number(page.width()) + ' ' + number(page.height()) + ']';
    // A width of 226.772 replaces 227.000000 at equal length. For 99.6 the rounded 100.000000 is
    // one character longer, so the bytes stay as they are rather than shift the file's offsets.
    if (rounded.size() != exact.size() || rounded == exact)
        return;
    for (qsizetype at = bytes.indexOf(rounded); at >= 0; at = bytes.indexOf(rounded, at + exact.size()))
        bytes.replace(at, exact.size(), exact);
}

}  // namespace

QByteArray writePdf(const Document& document)
{
    checkPage(document);
    const FontFamilies fonts = loadFontFiles(document.fonts);

    QByteArray bytes;
    {
        // The buffer, writer and painter live only in this scope, so they are gone before the
        // bytes are edited. The painter is declared after the writer and so is destroyed first,
        // also when a block throws.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setPageSize(QPageSize(document.pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
        // The composer applies the document's margins itself, so the writer's origin must be the
        // corner of the page.
        writer.setPageMargins(QMarginsF());
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("PEMU Retail"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw DocumentError("The PDF writer cannot start");
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        PageComposer composer(document, writer, painter, fonts);
        for (qsizetype i = 0; i < document.blocks.size(); ++i)
            composer.place(document.blocks, i);
        // Ending the painter completes the PDF, so a failure here means the bytes cannot be used.
        if (!painter.end())
            throw DocumentError("The PDF writer cannot finish the document");
    }
    writeExactPageBox(bytes, document.pageSize);
    return bytes;
}

}  // namespace pemu::documents
