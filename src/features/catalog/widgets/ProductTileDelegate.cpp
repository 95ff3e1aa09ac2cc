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

#include <algorithm>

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

int contentHeight(const TileFonts& f, bool compact)
{
    if (compact)
        return lineHeight(f.name) + kLineGap + lineHeight(f.small) + kLineGap + lineHeight(f.compact);
    return firstLine(f) + kLineGap + secondLine(f);
}

int advance(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

ProductTileLayout::Text fitted(const QRect& box, const QFont& font, const QString& text)
{
    ProductTileLayout::Text placed;
    placed.box = box;
    const QString cut = QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, box.width()));
    placed.whole = cut == text;
    placed.shown = bidi::isolated(cut);
    return placed;
}

// Draws one line of plain text, already elided, at the start or end of `box` as `alignment`
// says (before mirroring).
void drawLine(QPainter& painter, const QRect& box, Qt::LayoutDirection direction, Qt::Alignment alignment,
              const QFont& font, const QColor& colour, const QString& text)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, int(QStyle::visualAlignment(direction, alignment | Qt::AlignVCenter)) | Qt::TextSingleLine,
                     text);
}

}  // namespace

ProductTileDelegate::ProductTileDelegate(ProductImageCache* pictures, const Clock& clock, QObject* parent)
    : QStyledItemDelegate(parent), m_pictures(pictures), m_clock(&clock)
{
}

int ProductTileDelegate::rowHeight(const QFont& font) const
{
    const TileFonts fonts(font);
    return 2 * kPaddingAbove + std::max(kPictureSide, contentHeight(fonts, m_compact)) + kGapBelow;
}

QRect ProductTileDelegate::tileRect(const QRect& rowRect) const
{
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

ProductTileLayout ProductTileDelegate::layout(const QRect& tile, const QFont& font, const ProductTileTexts& texts,
                                              bool expired, const QString& badge) const
{
    const TileFonts fonts(font);
    ProductTileLayout placed;
    const QRect inner = tile.adjusted(kPadding, kPaddingAbove, -kPadding, -kPaddingAbove);
    const int middle = inner.center().y();
    placed.picture = QRect(inner.left(), middle - kPictureSide / 2, kPictureSide, kPictureSide);
    placed.chevron = QRect(inner.right() - kChevron + 1, middle - kChevron / 2, kChevron, kChevron);
    const int textStart = inner.left() + kPictureSide + kPadding;
    const int textEnd = inner.right() - kChevron - 8;  // the last pixel of the text area
    const int available = std::max(0, textEnd - textStart + 1);
    const int top = middle - contentHeight(fonts, m_compact) / 2;

    // The first line: the name with the expired badge right after it, and on a wide tile the
    // price at the end. The price keeps its width (up to half the line); the name gives way.
    const int firstHeight = m_compact ? lineHeight(fonts.name) : firstLine(fonts);
    int nameRoom = available;
    if (!m_compact) {
        const int moneyWidth = std::min(advance(fonts.money, texts.money) + 1, available / 2);
        placed.money = fitted(QRect(textEnd - moneyWidth + 1, top, moneyWidth, firstHeight), fonts.money, texts.money);
        nameRoom = std::max(0, available - moneyWidth - kColumnGap);
    }
    const QFontMetrics badgeMetrics(fonts.badge);
    const int badgeWidth = expired ? badgeMetrics.horizontalAdvance(badge) + 14 : 0;
    const int nameWidth = std::min(std::max(0, nameRoom - (expired ? badgeWidth + 6 : 0)), advance(fonts.name, texts.name) + 1);
    placed.name = fitted(QRect(textStart, top, nameWidth, firstHeight), fonts.name, texts.name);
    if (expired) {
        const int badgeHeight = badgeMetrics.height() + 4;
        placed.badge.box = QRect(textStart + nameWidth + 6, top + (firstHeight - badgeHeight) / 2, badgeWidth, badgeHeight);
        placed.badge.shown = badge;
    }

    if (m_compact) {
        int y = top + firstHeight + kLineGap;
        placed.codeLine = fitted(QRect(textStart, y, available, lineHeight(fonts.small)), fonts.small, texts.codeLine);
        y += lineHeight(fonts.small) + kLineGap;
        placed.compactLine =
            fitted(QRect(textStart, y, available, lineHeight(fonts.compact)), fonts.compact, texts.compactLine);
        return placed;
    }

    // The second line: the codes at the start; the stock at the end with the lookups before
    // it. The stock keeps its width (up to half the line); short of room, the codes keep at least
    // half of the rest and the lookups give way first.
    const int y = top + firstHeight + kLineGap;
    const int height = secondLine(fonts);
    const int stockWidth = std::min(advance(fonts.stock, texts.stockLine) + 1, available / 2);
    placed.stock = fitted(QRect(textEnd - stockWidth + 1, y, stockWidth, height), fonts.stock, texts.stockLine);
    const int room = std::max(0, available - stockWidth - kColumnGap);
    const int codeNeeds = texts.codeLine.isEmpty() ? 0 : advance(fonts.small, texts.codeLine) + 1;
    const int lookupNeeds = advance(fonts.lookup, texts.lookupLine) + 1;
    const int codeWidth = std::min(codeNeeds, std::max(room - kColumnGap - lookupNeeds, room / 2));
    const int lookupWidth = std::min(lookupNeeds, std::max(0, room - codeWidth - (codeWidth > 0 ? kColumnGap : 0)));
    placed.codeLine = fitted(QRect(textStart, y, codeWidth, height), fonts.small, texts.codeLine);
    placed.lookups = fitted(QRect(textStart + room - lookupWidth, y, lookupWidth, height), fonts.lookup, texts.lookupLine);
    return placed;
}

void ProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CatalogProductModel*>(index.model());
    if (model == nullptr || index.row() >= model->rowCount())
        return;
    const CatalogProduct& product = model->productAt(index.row());
    const PemuStrings strings(m_language);
    const ProductTileTexts texts = productTileTexts(product, strings);
    const bool expired = hasExpiredBatch(product, ExpiryWindow::at(m_clock->now()).today);
    const Qt::LayoutDirection direction = option.direction;
    const TileFonts fonts(option.font);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setLayoutDirection(direction);

    // The card.
    const QRect tile = tileRect(option.rect);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus) && view != nullptr && view->hasFocus();
    QPainterPath card;
    card.addRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter->fillPath(card, hovered ? QColor::fromRgb(0xF7, 0xFA, 0xFE) : QColor::fromRgba(0xF5FFFFFFu));
    painter->setPen(focused ? QPen(palette::primary(), 1.5)
                            : QPen(hovered ? palette::withAlpha(palette::primary(), 70) : palette::outline(), 1));
    painter->drawPath(card);

    // Everything below is placed left to right, then mirrored for right-to-left languages.
    const auto visual = [&](const QRect& logical) { return QStyle::visualRect(direction, tile, logical); };
    const QString badge = strings.expired();
    const ProductTileLayout placed = layout(tile, option.font, texts, expired, badge);

    const QRect picture = visual(placed.picture);
    QPainterPath pictureShape;
    pictureShape.addRoundedRect(QRectF(picture), 12, 12);
    painter->fillPath(pictureShape, kPictureBackground);
    const QImage image = texts.imageAddress.isEmpty() ? QImage() : m_pictures->picture(texts.imageAddress);
    if (!image.isNull()) {
        painter->save();
        painter->setClipPath(pictureShape);
        painter->drawImage(QRectF(picture), image);
        painter->restore();
    } else {
        catalogicons::paintMedication(*painter, QRectF(picture).adjusted(11, 11, -11, -11), palette::primary());
    }
    (direction == Qt::RightToLeft ? catalogicons::paintChevronLeft : catalogicons::paintChevronRight)(
        *painter, QRectF(visual(placed.chevron)), kChevronGrey);

    const auto draw = [&](const ProductTileLayout::Text& text, Qt::Alignment alignment, const QFont& font,
                          const QColor& colour) {
        if (!text.shown.isEmpty())
            drawLine(*painter, visual(text.box), direction, alignment, font, colour, text.shown);
    };
    draw(placed.name, Qt::AlignLeft, fonts.name, palette::ink());
    if (expired) {
        const QRect badgeBox = visual(placed.badge.box);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(badgeBox), 7, 7);
        painter->fillPath(pill, palette::withAlpha(kExpiredRed, 26));
        painter->setFont(fonts.badge);
        painter->setPen(kExpiredRed);
        painter->drawText(badgeBox, Qt::AlignCenter | Qt::TextSingleLine, badge);
    }
    draw(placed.codeLine, Qt::AlignLeft, fonts.small, palette::mutedInk());
    if (m_compact) {
        draw(placed.compactLine, Qt::AlignLeft, fonts.compact, palette::ink());
    } else {
        draw(placed.money, Qt::AlignRight, fonts.money, palette::ink());
        draw(placed.stock, Qt::AlignRight, fonts.stock, palette::withAlpha(palette::ink(), 210));
        draw(placed.lookups, Qt::AlignRight, fonts.lookup, palette::mutedInk());
    }
    painter->restore();
}

}  // namespace pemu
