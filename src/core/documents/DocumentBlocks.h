#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <variant>

// What a printer hands the document layer: pages, fonts and a list of blocks top to bottom.
// Sizes are PDF points (1/72 inch). "Start" and "end" follow the document's text direction:
// the start is the right edge in a right-to-left document.
namespace pemu::documents {

// A document that cannot be made: a font file that cannot be loaded, a page too small for
// its margins, a block that does not fit.
class DocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Align { Start, Center, End };

// A piece of text in one face, size and colour. Runs of one paragraph are shaped together, so
// Arabic letters join across runs and the bidi order is the paragraph's.
struct TextRun {
    QString text;
    double size = 8;
    bool bold = false;
    QColor colour = Qt::black;
};

// Spacing every block can carry.
struct Spacing {
    double before = 0;
    double after = 0;
};

// Wrapped text, broken over pages line by line.
struct Paragraph {
    QList<TextRun> runs;
    Align align = Align::Start;
    Spacing spacing;
    // The paragraph starts a new page rather than leave its next block alone on the next one.
    bool keepWithNext = false;
};

// One line spread over the width: the start text takes the free width (and wraps there), the
// end text keeps its natural width at the end edge; both are centred vertically.
struct SpreadRow {
    QList<TextRun> start;
    QList<TextRun> end;
    double gap = 4;
    Spacing spacing;
    bool keepWithNext = false;
};

struct Divider {
    double thickness = 0.6;
    QColor colour = QColor(0x90, 0xA4, 0xAE);
    Spacing spacing{3, 3};
};

struct VerticalSpace {
    double height = 0;
};

struct TableColumn {
    QString header;
    double weight = 1;  // share of the width
    Align align = Align::Start;
};

// Columns from the start edge (from the left edge with leftToRight, whatever the document's
// direction); every cell wraps within its column. Rows are never split; a header repeats at the
// top of every page the table continues on when repeatHeader is set.
struct Table {
    QList<TableColumn> columns;
    QList<QList<QString>> rows;
    double size = 7;
    bool repeatHeader = true;
    QColor headerBackground = QColor(0xEC, 0xEF, 0xF1);
    QColor ruleColour = QColor(0xCF, 0xD8, 0xDC);
    double cellPadding = 3;
    Spacing spacing;
    // Finer settings; unset, the table keeps the plain look above.
    std::optional<double> headerSize;   // the header's text size, else `size`
    QColor headerColour = Qt::black;    // the header's text
    bool leftToRight = false;           // columns from the left whatever the direction
    std::optional<QSizeF> cellPaddings; // horizontal and vertical padding, else cellPadding all round
    std::optional<double> gridWidth;    // lines of this width around and between all cells, else one rule under each row
    bool centreVertically = false;      // cell text in the middle of its row, else at the top
    // Called on the writer's thread as rows are placed (every few hundred rows and at the end),
    // for a progress indication of a long table.
    std::function<void(qsizetype placed, qsizetype total)> progress;
};

// Label/value rows on a tinted card of a given width, kept on one page.
struct Panel {
    QList<SpreadRow> rows;
    QColor background = Qt::transparent;
    double padding = 0;
    double width = 0;          // 0: the full width
    bool atRightEdge = false;  // else at the start edge
    Spacing spacing;
};

// An image drawn at the given size (points), keeping its aspect ratio within it.
struct Image {
    QImage image;
    QSizeF size;
    Align align = Align::Center;
    Spacing spacing;
};

using Block = std::variant<Paragraph, SpreadRow, Divider, VerticalSpace, Table, Image, Panel>;

// The font files of a document: the regular and bold faces every text uses, and a regular and
// bold face of a Latin family for the characters the first pair has no glyph for.
struct FontFiles {
    QString regular;
    QString bold;
    QString latinRegular;
    QString latinBold;
};

struct Document {
    QSizeF pageSize;     // points
    QMarginsF margins;   // points, the space around the content on every page
    Qt::LayoutDirection direction = Qt::LeftToRight;
    FontFiles fonts;
    QString title;       // the PDF's title
    QList<Block> blocks;
};

inline constexpr double kPointsPerMillimetre = 72.0 / 25.4;

}  // namespace pemu::documents
