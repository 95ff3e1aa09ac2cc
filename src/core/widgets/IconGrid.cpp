/*
 * Builds glyph shapes and turns a glyph-painting function into a QIcon or a tool button. The
 * icon's engine stores the function, colour and natural size and paints nothing until Qt asks for
 * a pixmap. paint() converts the logical rectangle to device pixels and goes through pixmap(),
 * which caches its results, so repeated drawing at one size and mode reuses the same picture.
 */
#include "core/widgets/IconGrid.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPen>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

namespace pemu::icons {

// The width is in the painter's current units: inside onGrid(), 2 on a 48-pixel box comes out 4
// pixels thick.
void useStroke(QPainter& painter, const QColor& colour, qreal width)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
}

QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

QPolygonF plusSign(qreal cx, qreal cy, qreal arm, qreal half)
{
    // Runs around the outline from the upper arm's left corner. Centre (12, 12), arm 8 and half 1
    // start (11, 4), (13, 4), (13, 11), (20, 11).
    return polygon({{cx - half, cy - arm}, {cx + half, cy - arm}, {cx + half, cy - half}, {cx + arm, cy - half},
                    {cx + arm, cy + half}, {cx + half, cy + half}, {cx + half, cy + arm}, {cx - half, cy + arm},
                    {cx - half, cy + half}, {cx - arm, cy + half}, {cx - arm, cy - half}, {cx - half, cy - half}});
}

namespace {

// Paints the glyph at the size and pixel density it is shown at, when first shown: a screen
// makes dozens of icons, and painting each at three densities up front held the window while
// a section opened. Other modes (disabled, selected) are made from the normal pixmap by the
// style, as for an icon made of pixmaps.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(Painter paint, const QColor& colour, int size) : m_paint(paint), m_colour(colour), m_size(size) {}

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // The largest square that fits, so glyphs are not stretched: 24x16 gives 16. Negative
        // sizes become 0.
        const int side = std::max(0, std::min(size.width(), size.height()));
        return QSize(side, side);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize square = actualSize(size, mode, state);
        // The low byte holds the mode and the width sits above it. The state is left out because
        // On and Off look the same.
        const quint64 key = (quint64(square.width()) << 8) | quint64(mode);
        if (const auto found = m_made.constFind(key); found != m_made.cend())
            return *found;
        QPixmap made(square);
        made.fill(Qt::transparent);
        // An empty size makes a null pixmap, which cannot be painted on.
        if (!square.isEmpty()) {
            QPainter painter(&made);
            m_paint(painter, QRectF(QPointF(0, 0), QSizeF(square)), m_colour);
        }
        if (mode != QIcon::Normal && !made.isNull()) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            made = QApplication::style()->generatedIconPixmap(mode, made, &option);
        }
        m_made.insert(key, made);
        return made;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
        // A 20-unit rectangle at ratio 1.5 asks for 30 device pixels. Setting the ratio detaches
        // this copy and leaves the cached pixmap unchanged.
        QPixmap shown = pixmap(rect.size() * ratio, mode, state);
        shown.setDevicePixelRatio(ratio);
        const QSize logical = actualSize(rect.size(), mode, state);
        // Centres the square: in a 40x20 rectangle it is 20 wide and starts 10 in.
        painter->drawPixmap(QRect(rect.topLeft() + QPoint((rect.width() - logical.width()) / 2, (rect.height() - logical.height()) / 2),
                                  logical),
                            shown);
    }

    // The copy takes over the pixmaps made so far, whose data is implicitly shared.
    QIconEngine* clone() const override { return new GlyphIconEngine(*this); }

private:
    Painter m_paint;
    QColor m_colour;
    int m_size;
    QHash<quint64, QPixmap> m_made;
};

}  // namespace

QIcon icon(Painter paint, const QColor& colour, int size)
{
    // QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(paint, colour, size));
}

QToolButton* iconButton(Painter paint, const QColor& colour, const QString& tip, QWidget* parent, int iconSize, int side)
{
    auto* button = new QToolButton(parent);
    button->setIcon(icon(paint, colour, iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFixedSize(side, side);
    // Tool buttons take focus by Tab alone by default; this adds focus by click.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

}  // namespace pemu::icons
