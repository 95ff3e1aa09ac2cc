#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/UtcTime.h"

#include <QFont>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>

namespace pemu {

class ProductImageCache;

struct ProductTileTexts;

// Where the texts of one tile stand, left to right (mirrored when painted right to left), and
// what of each is shown once elided to its box.
struct ProductTileLayout {
    struct Text {
        QRect box;
        QString shown;
        bool whole = true;  // shown without an ellipsis
        std::shared_ptr<const QTextLayout> line;  // `shown`, shaped once for measuring and painting
    };
    QRect picture, chevron;
    Text name, badge, codeLine, compactLine, money, stock, lookups;
};

// Paints the catalog screen's product tiles from the products of a CatalogProductModel: the
// picture box, name with the expired badge, code line, and either the compact price-and-stock
// line or, at the end, the price above the stock with the lookups before it; a chevron at the
// end. Two lines of text on a wide tile keep it low, so a window 720 high shows eight tiles
// even in the Kufi family. Every tile of one layout has the same height. Start and end follow
// the view's layout direction.
class ProductTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMaximumTileWidth = 1380;
    static constexpr int kGapBelow = 8;
    static constexpr int kPictureSide = 46;

    ProductTileDelegate(ProductImageCache* pictures, const Clock& clock, QObject* parent = nullptr);

    void setLanguage(PemuLanguage language) { m_language = language; }
    void setCompact(bool compact) { m_compact = compact; }
    bool isCompact() const { return m_compact; }
    // Space between the view's edges and the tiles, on both sides.
    void setSideMargin(int margin) { m_sideMargin = margin; }

    // The height of one row (tile and the gap below it) for a font.
    int rowHeight(const QFont& font) const;
    // Where the tile of a row lies inside the row's rectangle.
    QRect tileRect(const QRect& rowRect) const;
    // The texts of a tile placed in `tile`, for the view's font.
    ProductTileLayout layout(const QRect& tile, const QFont& font, const ProductTileTexts& texts, bool expired,
                             const QString& badge) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The parts every tile of a size shares, painted once into pixmaps.
    struct TileParts {
        QSize size;
        qreal pixelRatio = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QPixmap card, hoveredCard, focusedCard, hoveredFocusedCard, emptyPicture, chevron;
    };
    const TileParts& tileParts(const QSize& tile, qreal pixelRatio, Qt::LayoutDirection direction) const;

    ProductImageCache* m_pictures;
    const Clock* m_clock;
    PemuLanguage m_language = PemuLanguage::arabic;
    bool m_compact = false;
    int m_sideMargin = 26;
    mutable TileParts m_parts;
};

}  // namespace pemu
