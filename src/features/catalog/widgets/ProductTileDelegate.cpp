/*
 * Draws the catalog's rows as rounded tiles with a picture, texts, an optional expired badge and a
 * chevron. Painting reads the product from the model, builds its texts, asks layout() for boxes
 * and then draws them. Boxes are computed left to right and mirrored only while painting, so
 * layout() knows nothing of the language's direction. The same font set and height rules serve
 * rowHeight() and layout(), which keeps the texts inside the row the view was given. Parts that
 * look alike on every tile are kept in m_parts between paints.
 */
#include "features/catalog/widgets/ProductTileDelegate.h"

#include "core/widgets/BidiText.h"
#include "core/localization/PemuStrings.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/CatalogFilter.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/catalog/widgets/CatalogListView.h"
#include "features/catalog/widgets/CatalogTexts.h"
#include "features/catalog/widgets/ProductImageCache.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pemu {

namespace {

constexpr int kPadding = 12;        // across, between the tile's edge, the picture and the texts
constexpr int kPaddingAbove = 9;    // and above and below the tallest of them
constexpr int kRadius = 16;
constexpr int kChevron = 20;
constexpr int kLineGap = 2;
constexpr int kColumnGap = 12;      // between texts that share a line
const QColor kExpiredRed = QColor::fromRgb(0xC5, 0x4A, 0x4A);
const QColor kPictureBackground = QColor::fromRgb(0xE8, 0xF0, 0xFA);
const QColor kChevronGrey = QColor::fromRgb(0xA0, 0xAE, 0xC0);

// Every font is derived from the view's base font. Measuring and painting both build this set from
// the same base, so widths and heights agree.
struct TileFonts {
    QFont name, small, compact, money, stock, lookup, badge;

    explicit TileFonts(const QFont& base)
        : name(palette::font(base, 14, QFont::Bold)),
          small(palette::font(base, 12, QFont::Normal)),
          compact(palette::font(base, 12, QFont::Bold)),
          money(palette::font(base, 15, QFont::ExtraBold)),
          stock(palette::font(base, 12, QFont::Normal)),
          lookup(palette::font(base, 11, QFont::Normal)),
          badge(palette::font(base, 10, QFont::Bold))
    {
    }
};

int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }

// A wide tile has two lines: name and price, then the codes and the stock with the lookups.
int firstLine(const TileFonts& f) { return std::max(lineHeight(f.name), lineHeight(f.money)); }
int secondLine(const TileFonts& f) { return std::max({lineHeight(f.small), lineHeight(f.stock), lineHeight(f.lookup)}); }

// Stacks the lines of the present mode. With name 18, small 15 and compact 15 high, a compact tile
// needs 18 + 2 + 15 + 2 + 15 = 52; a wide one with a 20 high price and a 15 high second line needs
// 20 + 2 + 15 = 37.
int contentHeight(const TileFonts& f, bool compact)
{
    if (compact)
        return lineHeight(f.name) + kLineGap + lineHeight(f.small) + kLineGap + lineHeight(f.compact);
    return firstLine(f) + kLineGap + secondLine(f);
}

// A line of text shaped once: its width decides its box, and the same shaping is painted.
struct ShapedText {
    QString text;
    // Shared, so the placed text can hold on to the shaping after the local ShapedText is gone.
    std::shared_ptr<QTextLayout> line;
    int width = 0;  // in whole pixels, rounded up
};

// Lays the text out as a single unbroken line and measures it. The result is both the width used
// for placing and the glyphs drawn later, so a text that fits is shaped once per layout.
ShapedText shaped(const QFont& font, const QString& text)
{
    ShapedText result;
    result.text = text;
    // Isolated, so the line reads in its own direction whatever the tile's is.
    result.line = std::make_shared<QTextLayout>(bidi::isolated(text), font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    result.line->setTextOption(option);
    result.line->setCacheEnabled(true);
    result.line->beginLayout();
    QTextLine line = result.line->createLine();
    // The line gets a width far beyond any tile, so it takes the whole text and its natural width
    // can be read afterwards.
    if (line.isValid())
        line.setLineWidth(1e6);
    result.line->endLayout();
    // Rounded up, so a box of whole pixels is not narrower than its text: 40.2 becomes 41.
    result.width = line.isValid() ? int(std::ceil(line.naturalTextWidth())) : 0;
    return result;
}

int advance(const ShapedText& text) { return text.width; }

// Places a text in its box, cut with an ellipsis when it is too wide. A text that fits reuses the
// shaping it came with; a cut one has to be shaped again.
ProductTileLayout::Text fitted(const QRect& box, const QFont& font, const ShapedText& text)
{
    ProductTileLayout::Text placed;
    placed.box = box;
    if (text.width <= std::max(0, box.width())) {
        placed.whole = true;
        placed.shown = bidi::isolated(text.text);
        placed.line = text.line;
        return placed;
    }
    // The plain text is cut and isolated afterwards, so the isolating marks surround the result
    // and cannot be cut off themselves.
    const QString cut = QFontMetrics(font).elidedText(text.text, Qt::ElideRight, std::max(0, box.width()));
    // The font metrics may measure slightly differently from the text layout, so the "cut" text
    // can come back unchanged and then still counts as whole.
    placed.whole = cut == text.text;
    placed.shown = bidi::isolated(cut);
    placed.line = shaped(font, cut).line;
    return placed;
}

// Paints one line of text at the start or end of `box` as `alignment` says (before mirroring),
// centred across.
void drawLine(QPainter& painter, const QRect& box, Qt::LayoutDirection direction, Qt::Alignment alignment,
              const QColor& colour, const ProductTileLayout::Text& text)
{
    // A text that was never placed has no line and draws nothing.
    if (!text.line || text.line->lineCount() == 0)
        return;
    const QTextLine line = text.line->lineAt(0);
    // Swaps left and right for right-to-left, so callers pass left for the start and right for the
    // end.
    const Qt::Alignment visual = QStyle::visualAlignment(direction, alignment);
    const qreal width = line.naturalTextWidth();
    // For a box at 100 that is 50 wide and a text of 30, right alignment starts at 120.
    const qreal x = visual.testFlag(Qt::AlignRight) ? box.left() + box.width() - width : box.left();
    const qreal y = std::round(box.top() + (box.height() - line.height()) / 2);
    painter.setPen(colour);
    // Clipping is set up only for a text that overflows, which spares most lines the save and
    // restore.
    if (width <= box.width()) {
        text.line->draw(&painter, QPointF(x, y));
        return;
    }
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);  // as a text drawn in a box is
    text.line->draw(&painter, QPointF(x, y));
    painter.restore();
}

}  // namespace

// The clock is kept by address, so it must outlive the delegate.
ProductTileDelegate::ProductTileDelegate(ProductImageCache* pictures, const Clock& clock, QObject* parent)
    : QStyledItemDelegate(parent), m_pictures(pictures), m_clock(&clock)
{
}

// Padding above and below, the taller of picture and texts, and the gap to the next row.
// tileRect() takes the same gap off again, so the two must change together.
int ProductTileDelegate::rowHeight(const QFont& font) const
{
    const TileFonts fonts(font);
    return 2 * kPaddingAbove + std::max(kPictureSide, contentHeight(fonts, m_compact)) + kGapBelow;
}

QRect ProductTileDelegate::tileRect(const QRect& rowRect) const
{
    // The tile fills the row less its side margins up to the maximum width, and is centred: a 900
    // wide tile in a 1000 wide row starts 50 in. A row narrower than its margins gives width 0,
    // which paint() skips.
    const int width = std::min(kMaximumTileWidth, std::max(0, rowRect.width() - 2 * m_sideMargin));
    const int left = rowRect.left() + (rowRect.width() - width) / 2;
    return QRect(left, rowRect.top(), width, rowRect.height() - kGapBelow);
}

QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The view gives every row its full width; the width asked for here only keeps the list
    // from scrolling sideways.
    return QSize(1, rowHeight(option.font));
}

// Computes the boxes and fitted texts in left-to-right coordinates without drawing, so paint() has
// to mirror each box for right-to-left.
ProductTileLayout ProductTileDelegate::layout(const QRect& tile, const QFont& font, const ProductTileTexts& texts,
                                              bool expired, const QString& badge) const
{
    const TileFonts fonts(font);
    ProductTileLayout placed;
    const QRect inner = tile.adjusted(kPadding, kPaddingAbove, -kPadding, -kPaddingAbove);
    const int middle = inner.center().y();
    placed.picture = QRect(inner.left(), middle - kPictureSide / 2, kPictureSide, kPictureSide);
    // QRect::right() is the last pixel inside, hence the + 1: with inner.right() at 299 the
    // chevron covers 280 to 299.
    placed.chevron = QRect(inner.right() - kChevron + 1, middle - kChevron / 2, kChevron, kChevron);
    const int textStart = inner.left() + kPictureSide + kPadding;
    const int textEnd = inner.right() - kChevron - 8;  // the last pixel of the text area
    // Both ends are pixels inside the area, so the count adds one. It is 0 when the tile is too
    // narrow for any text.
    const int available = std::max(0, textEnd - textStart + 1);
    const int top = middle - contentHeight(fonts, m_compact) / 2;

    // The first line: the name with the expired badge right after it, and on a wide tile the
    // price at the end. The price keeps its width (up to half the line); the name gives way.
    const int firstHeight = m_compact ? lineHeight(fonts.name) : firstLine(fonts);
    int nameRoom = available;
    if (!m_compact) {
        const ShapedText money = shaped(fonts.money, texts.money);
        // One spare pixel beyond the shaped width. With 200 available, a price 60 wide takes 61
        // and leaves the name 200 - 61 - 12 = 127; a price 130 wide is held to 100 and cut.
        const int moneyWidth = std::min(advance(money) + 1, available / 2);
        placed.money = fitted(QRect(textEnd - moneyWidth + 1, top, moneyWidth, firstHeight), fonts.money, money);
        nameRoom = std::max(0, available - moneyWidth - kColumnGap);
    }
    const QFontMetrics badgeMetrics(fonts.badge);
    // The text plus 14 pixels, 7 on each side once it is centred in the pill.
    const int badgeWidth = expired ? badgeMetrics.horizontalAdvance(badge) + 14 : 0;
    const ShapedText name = shaped(fonts.name, texts.name);
    // The badge and its 6 pixel gap come off the name's room first. With 127 of room and a 50 wide
    // badge the name gets at most 71; a shorter name takes only its own width, so the badge sits
    // right behind it.
    const int nameWidth = std::min(std::max(0, nameRoom - (expired ? badgeWidth + 6 : 0)), advance(name) + 1);
    placed.name = fitted(QRect(textStart, top, nameWidth, firstHeight), fonts.name, name);
    if (expired) {
        const int badgeHeight = badgeMetrics.height() + 4;
        placed.badge.box = QRect(textStart + nameWidth + 6, top + (firstHeight - badgeHeight) / 2, badgeWidth, badgeHeight);
        // Only the text and box are set, with no shaped line: paint() draws the badge with
        // drawText() instead of drawLine().
        placed.badge.shown = badge;
    }

    if (m_compact) {
        int y = top + firstHeight + kLineGap;
        placed.codeLine = fitted(QRect(textStart, y, available, lineHeight(fonts.small)), fonts.small,
                                 shaped(fonts.small, texts.codeLine));
        y += lineHeight(fonts.small) + kLineGap;
        placed.compactLine =
            fitted(QRect(textStart, y, available, lineHeight(fonts.compact)), fonts.compact,
                   shaped(fonts.compact, texts.compactLine));
        // Money, stock and lookups stay empty in compact mode, and paint() does not draw them
        // there.
        return placed;
    }

    // The second line: the codes at the start; the stock at the end with the lookups before
    // it. The stock keeps its width (up to half the line); short of room, the codes keep at least
    // half of the rest and the lookups give way first.
    const int y = top + firstHeight + kLineGap;
    const int height = secondLine(fonts);
    const ShapedText stock = shaped(fonts.stock, texts.stockLine);
    const int stockWidth = std::min(advance(stock) + 1, available / 2);
    placed.stock = fitted(QRect(textEnd - stockWidth + 1, y, stockWidth, height), fonts.stock, stock);
    const int room = std::max(0, available - stockWidth - kColumnGap);
    const ShapedText codes = shaped(fonts.small, texts.codeLine);
    const ShapedText lookups = shaped(fonts.lookup, texts.lookupLine);
    // Without codes the need is 0 rather than 1, so no column gap is kept for them and the lookups
    // may use the whole room.
    const int codeNeeds = texts.codeLine.isEmpty() ? 0 : advance(codes) + 1;
    const int lookupNeeds = advance(lookups) + 1;
    // With 208 of room, codes needing 150 and lookups needing 120, the codes get max(208 - 12 -
    // 120, 104) = 104 and the lookups the remaining 208 - 104 - 12 = 92. If the lookups need only
    // 90, the codes get 106 and the lookups fit whole.
    const int codeWidth = std::min(codeNeeds, std::max(room - kColumnGap - lookupNeeds, room / 2));
    const int lookupWidth = std::min(lookupNeeds, std::max(0, room - codeWidth - (codeWidth > 0 ? kColumnGap : 0)));
    placed.codeLine = fitted(QRect(textStart, y, codeWidth, height), fonts.small, codes);
    // Ends where the room ends, which leaves one column gap before the stock.
    placed.lookups = fitted(QRect(textStart + room - lookupWidth, y, lookupWidth, height), fonts.lookup, lookups);
    return placed;
}

namespace {

// Takes a size in logical pixels: 100 at a ratio of 2 makes 200 device pixels, while painters on
// it still count to 100. The fill is needed because a new pixmap's content is undefined.
QPixmap blankPixmap(const QSize& size, qreal pixelRatio)
{
    QPixmap pixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap cardPixmap(const QSize& size, qreal pixelRatio, bool hovered, bool focused)
{
    QPixmap pixmap = blankPixmap(size, pixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Moved in by half a pixel so that the one pixel outline falls on whole pixels instead of
    // being smeared over two.
    card.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(card, hovered ? QColor::fromRgb(0xF7, 0xFA, 0xFE) : QColor::fromRgba(0xF5FFFFFFu));
    // Focus decides the outline before hover does; the fill follows hover alone, so a tile with
    // both shows both.
    painter.setPen(focused ? QPen(palette::primary(), 1.5)
                           : QPen(hovered ? palette::withAlpha(palette::primary(), 70) : palette::outline(), 1));
    painter.drawPath(card);
    return pixmap;
}

// Used for the empty box and for clipping a real picture, so the corners stay the same when a
// picture arrives.
QPainterPath pictureShape(const QRect& picture)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(picture), 12, 12);
    return shape;
}

}  // namespace

// Keeps one set of parts, for the last size, pixel ratio and direction asked for. The reference
// points at m_parts itself, so a later call with another key changes what it shows.
const ProductTileDelegate::TileParts& ProductTileDelegate::tileParts(const QSize& tile, qreal pixelRatio,
                                                                     Qt::LayoutDirection direction) const
{
    if (m_parts.size == tile && m_parts.pixelRatio == pixelRatio && m_parts.direction == direction)
        return m_parts;
    // Replaces the whole set, so no pixmap of the former size or direction stays behind.
    m_parts = TileParts{tile, pixelRatio, direction};
    m_parts.card = cardPixmap(tile, pixelRatio, false, false);
    const QSize pictureSize(kPictureSide, kPictureSide);
    m_parts.emptyPicture = blankPixmap(pictureSize, pixelRatio);
    {
        // The inner block ends the painter before the pixmap is used; painting on a pixmap must be
        // finished before it is drawn elsewhere.
        QPainter painter(&m_parts.emptyPicture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect box(QPoint(0, 0), pictureSize);
        painter.fillPath(pictureShape(box), kPictureBackground);
        catalogicons::paintMedication(painter, QRectF(box).adjusted(11, 11, -11, -11), palette::primary());
    }
    m_parts.chevron = blankPixmap(QSize(kChevron, kChevron), pixelRatio);
    {
        QPainter painter(&m_parts.chevron);
        painter.setRenderHint(QPainter::Antialiasing);
        (direction == Qt::RightToLeft ? catalogicons::paintChevronLeft : catalogicons::paintChevronRight)(
            painter, QRectF(0, 0, kChevron, kChevron), kChevronGrey);
    }
    return m_parts;
}

// Draws from back to front: card, picture, chevron, then texts. The steps before save() may return
// early, so each save() still meets its restore().
void ProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view must use the catalog model directly; behind a proxy model the cast fails and the
    // row stays blank.
    const auto* model = qobject_cast<const CatalogProductModel*>(index.model());
    if (model == nullptr || index.row() >= model->rowCount())
        return;
    const CatalogProduct& product = model->productAt(index.row());
    const PemuStrings strings(m_language);
    const ProductTileTexts texts = productTileTexts(product, strings);
    // The day is read from the clock at each paint, so a batch can turn expired without any change
    // to the product.
    const bool expired = hasExpiredBatch(product, ExpiryWindow::at(m_clock->now()).today);
    const Qt::LayoutDirection direction = option.direction;
    const TileFonts fonts(option.font);
    const QRect tile = tileRect(option.rect);
    if (tile.isEmpty())
        return;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setLayoutDirection(direction);

    // The card, the empty picture box and the chevron are the same on every tile: painted once
    // per size, then copied, as a keystroke repaints every tile in view.
    const qreal pixelRatio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
    const TileParts& parts = tileParts(tile.size(), pixelRatio, direction);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The item's focus state alone is not enough: the outline shows only while the view itself has
    // the keyboard focus.
    const bool focused = option.state.testFlag(QStyle::State_HasFocus) && view != nullptr && view->hasFocus();
    // Hovered and focused cards are drawn afresh each time and leave the kept plain card
    // untouched.
    painter->drawPixmap(tile.topLeft(), hovered || focused ? cardPixmap(tile.size(), pixelRatio, hovered, focused)
                                                           : parts.card);

    // Everything below is placed left to right, then mirrored for right-to-left languages.
    const auto visual = [&](const QRect& logical) { return QStyle::visualRect(direction, tile, logical); };
    const QString badge = strings.expired();
    const ProductTileLayout placed = layout(tile, option.font, texts, expired, badge);

    // On a tile covering 0 to 299, a box from 268 to 287 is mirrored to 12 to 31; left to right it
    // stays where it is.
    const QRect picture = visual(placed.picture);
    // Asking also starts the download, so only painted tiles load pictures. Until one arrives, or
    // when it has failed, the image is null and the empty box is drawn.
    const QImage image = texts.imageAddress.isEmpty() ? QImage() : m_pictures->picture(texts.imageAddress);
    if (!image.isNull()) {
        const QPainterPath shape = pictureShape(picture);
        // Shows through where a picture is transparent.
        painter->fillPath(shape, kPictureBackground);
        // The inner save keeps the rounded clip from cutting the chevron and texts drawn next.
        painter->save();
        painter->setClipPath(shape);
        painter->drawImage(QRectF(picture), image);
        painter->restore();
    } else {
        painter->drawPixmap(picture.topLeft(), parts.emptyPicture);
    }
    // The pixmap already points the right way for the direction, so only its position is mirrored.
    painter->drawPixmap(visual(placed.chevron).topLeft(), parts.chevron);

    const auto draw = [&](const ProductTileLayout::Text& text, Qt::Alignment alignment, const QColor& colour) {
        if (!text.shown.isEmpty())
            drawLine(*painter, visual(text.box), direction, alignment, colour, text);
    };
    draw(placed.name, Qt::AlignLeft, palette::ink());
    if (expired) {
        const QRect badgeBox = visual(placed.badge.box);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(badgeBox), 7, 7);
        painter->fillPath(pill, palette::withAlpha(kExpiredRed, 26));
        // drawText() uses the painter's font, so it is set here; the other texts carry theirs in
        // their shaped line.
        painter->setFont(fonts.badge);
        painter->setPen(kExpiredRed);
        painter->drawText(badgeBox, Qt::AlignCenter | Qt::TextSingleLine, badge);
    }
    draw(placed.codeLine, Qt::AlignLeft, palette::mutedInk());
    if (m_compact) {
        draw(placed.compactLine, Qt::AlignLeft, palette::ink());
    } else {
        // Right means the line's end here. It also puts the spare pixel of the box on the inner
        // side, so price and stock end flush with each other.
        draw(placed.money, Qt::AlignRight, palette::ink());
        draw(placed.stock, Qt::AlignRight, palette::withAlpha(palette::ink(), 210));
        draw(placed.lookups, Qt::AlignRight, palette::mutedInk());
    }
    painter->restore();
}

}  // namespace pemu
