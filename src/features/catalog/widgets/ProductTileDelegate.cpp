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

constexpr int kPadding = 12;
constexpr int kRadius = 16;
constexpr int kChevron = 20;
constexpr int kLineGap = 3;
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

int startHeight(const TileFonts& f, bool compact)
{
    const int lines = lineHeight(f.name) + kLineGap + lineHeight(f.small);
    return compact ? lines + kLineGap + lineHeight(f.compact) : lines;
}

int endHeight(const TileFonts& f)
{
    return lineHeight(f.money) + kLineGap + lineHeight(f.stock) + kLineGap + lineHeight(f.lookup);
}

// Draws one line of plain text elided at its end, at the start or end of `box` as `alignment`
// says (before mirroring).
void drawLine(QPainter& painter, const QRect& box, Qt::LayoutDirection direction, Qt::Alignment alignment,
              const QFont& font, const QColor& colour, const QString& text)
{
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown = bidi::elided(QFontMetrics(font), text, box.width());
    painter.drawText(box, int(QStyle::visualAlignment(direction, alignment | Qt::AlignVCenter)) | Qt::TextSingleLine,
                     shown);
}

}  // namespace

ProductTileDelegate::ProductTileDelegate(ProductImageCache* pictures, const Clock& clock, QObject* parent)
    : QStyledItemDelegate(parent), m_pictures(pictures), m_clock(&clock)
{
}

int ProductTileDelegate::rowHeight(const QFont& font) const
{
    const TileFonts fonts(font);
    const int content = std::max(startHeight(fonts, m_compact), m_compact ? 0 : endHeight(fonts));
    return 2 * kPadding + std::max(kPictureSide, content) + kGapBelow;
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
    const QRect inner = tile.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const int middle = inner.center().y();

    const QRect picture = visual(QRect(inner.left(), middle - kPictureSide / 2, kPictureSide, kPictureSide));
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

    const QRect chevron = visual(QRect(inner.right() - kChevron + 1, middle - kChevron / 2, kChevron, kChevron));
    (direction == Qt::RightToLeft ? catalogicons::paintChevronLeft : catalogicons::paintChevronRight)(
        *painter, QRectF(chevron), kChevronGrey);

    const int textStart = inner.left() + kPictureSide + kPadding;
    int textEnd = inner.right() - kChevron - 8;

    if (!m_compact) {
        const int widest = std::max({QFontMetrics(fonts.money).horizontalAdvance(texts.money),
                                     QFontMetrics(fonts.stock).horizontalAdvance(texts.stockLine),
                                     QFontMetrics(fonts.lookup).horizontalAdvance(texts.lookupLine)});
        const int columnWidth = std::min(widest + 1, (textEnd - textStart) * 9 / 20);
        const int top = middle - endHeight(fonts) / 2;
        int y = top;
        const auto endLine = [&](const QFont& font, const QColor& colour, const QString& text) {
            const QRect box(textEnd - columnWidth + 1, y, columnWidth, lineHeight(font));
            drawLine(*painter, visual(box), direction, Qt::AlignRight, font, colour, text);
            y += lineHeight(font) + kLineGap;
        };
        endLine(fonts.money, palette::ink(), texts.money);
        endLine(fonts.stock, palette::withAlpha(palette::ink(), 210), texts.stockLine);
        endLine(fonts.lookup, palette::mutedInk(), texts.lookupLine);
        textEnd -= columnWidth + kPadding;
    }

    const int available = std::max(0, textEnd - textStart + 1);
    int y = middle - startHeight(fonts, m_compact) / 2;

    // Name, then the expired badge right after it.
    const QFontMetrics nameMetrics(fonts.name);
    const QFontMetrics badgeMetrics(fonts.badge);
    const QString badge = strings.expired();
    const int badgeWidth = expired ? badgeMetrics.horizontalAdvance(badge) + 14 : 0;
    const int nameRoom = std::max(0, available - (expired ? badgeWidth + 6 : 0));
    const QString name = bidi::elided(nameMetrics, texts.name, nameRoom);
    const int nameWidth = std::min(nameRoom, nameMetrics.horizontalAdvance(name) + 1);
    drawLine(*painter, visual(QRect(textStart, y, nameWidth, lineHeight(fonts.name))), direction, Qt::AlignLeft,
             fonts.name, palette::ink(), name);
    if (expired) {
        const int badgeHeight = badgeMetrics.height() + 4;
        const QRect badgeBox = visual(QRect(textStart + nameWidth + 6, y + (lineHeight(fonts.name) - badgeHeight) / 2,
                                            badgeWidth, badgeHeight));
        QPainterPath pill;
        pill.addRoundedRect(QRectF(badgeBox), 7, 7);
        painter->fillPath(pill, palette::withAlpha(kExpiredRed, 26));
        painter->setFont(fonts.badge);
        painter->setPen(kExpiredRed);
        painter->drawText(badgeBox, Qt::AlignCenter | Qt::TextSingleLine, badge);
    }
    y += lineHeight(fonts.name) + kLineGap;

    drawLine(*painter, visual(QRect(textStart, y, available, lineHeight(fonts.small))), direction, Qt::AlignLeft,
             fonts.small, palette::mutedInk(), texts.codeLine);
    y += lineHeight(fonts.small) + kLineGap;

    if (m_compact) {
        drawLine(*painter, visual(QRect(textStart, y, available, lineHeight(fonts.compact))), direction, Qt::AlignLeft,
                 fonts.compact, palette::ink(), texts.compactLine);
    }
    painter->restore();
}

}  // namespace pemu
