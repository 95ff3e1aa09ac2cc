/*
 * Shows products as cards in a wrapping list view. The model holds the cards, the delegate works
 * out their geometry and paints them, and the view chooses columns and cell size from its width in
 * relayout(). Painting, clicks and tooltips take their rectangles from the same cardRect() and
 * unitButtonRect(), so what is drawn and what reacts stay in step. Choosing an enabled card by
 * click or Enter ends in productChosen, with the row and whether the unit button was hit.
 */
#include "features/sales/widgets/SalesProductGrid.h"

#include "core/widgets/BidiText.h"
#include "core/widgets/WidgetPalette.h"
#include "features/sales/widgets/SalesCartIcons.h"
#include "features/sales/widgets/SalesProductsPane.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace pemu {

namespace {

constexpr int kCardPadding = 10;
// The compact layout takes 4 pixels off this side in unitButtonRect().
constexpr int kUnitButtonSide = 34;
// A card holds an icon and two lines; taller cards would only leave fewer on screen.
constexpr int kCardMaxHeight = 80;
constexpr int kCompactCardMaxHeight = 72;

// Width divided by height, before relayout() applies the height cap. A compact single-column card
// 350 pixels wide would be 100 high and is cut to 72.
double cardRatio(int columns, bool compact)
{
    if (columns == 1)
        return compact ? 3.5 : 4.7;
    return 1.8;
}

}  // namespace

// Replaces the cards with as little disturbance as possible: a reset loses the scroll position and
// the current card, so it is kept for a change in the products, their order or their number. Both
// comparisons must come before the move, which overwrites the old cards.
void SalesProductModel::setCards(std::vector<ProductCard> cards)
{
    // The same products with new texts (a sale, a new language) keep the view where it is.
    const bool sameProducts = std::equal(cards.begin(), cards.end(), m_cards.begin(), m_cards.end(),
                                         [](const ProductCard& a, const ProductCard& b) { return a.product == b.product; });
    if (sameProducts) {
        // Unchanged texts repaint nothing: the catalog's search index arriving refreshes the
        // same cards just after the section opens.
        const bool sameTexts = std::equal(cards.begin(), cards.end(), m_cards.begin(), m_cards.end(),
                                          [](const ProductCard& a, const ProductCard& b) {
                                              // These are the fields that data() hands out. A
                                              // further field shown on the card has to be compared
                                              // here too, or its change would not be repainted.
                                              return a.name == b.name && a.detail == b.detail && a.enabled == b.enabled;
                                          });
        m_cards = std::move(cards);
        // An empty list has no last row to name in the signal.
        if (!m_cards.empty() && !sameTexts)
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
}

int SalesProductModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a card, and cards have no children.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant SalesProductModel::data(const QModelIndex& index, int role) const
{
    // Guards the access below, which does no range check of its own.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ProductCard& card = m_cards[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card.name;
    case DetailRole:
    case Qt::AccessibleDescriptionRole:
        return card.detail;
    case EnabledRole:
        return card.enabled;
    default:
        return {};
    }
}

void SalesProductDelegate::setGaps(int columnGap, int rowGap)
{
    m_columnGap = columnGap;
    m_rowGap = rowGap;
}

// The two halves add up to the whole gap even when it is odd: a gap of 9 takes 4 from the left and
// 5 from the right. The row gap comes off the bottom alone.
QRect SalesProductDelegate::cardRect(const QRect& cell, Qt::LayoutDirection) const
{
    // Half a gap on either side, so the outer columns keep the same distance from the edges.
    return cell.adjusted(m_columnGap / 2, 0, -(m_columnGap - m_columnGap / 2), -m_rowGap);
}

// The button sits at the card's trailing end, centred in height. QRect's right() is the last pixel
// inside, hence the + 1: in a card from 0 to 299 the normal button covers 256 to 289, which leaves
// the padding of 10 pixels.
QRect SalesProductDelegate::unitButtonRect(const QRect& card, Qt::LayoutDirection direction) const
{
    const int side = m_compact ? kUnitButtonSide - 4 : kUnitButtonSide;
    const int top = card.center().y() - side / 2;
    const int left = direction == Qt::RightToLeft ? card.left() + kCardPadding : card.right() - kCardPadding - side + 1;
    return QRect(left, top, side, side);
}

// The view's grid size decides the cell, so the hint just gives back the rectangle it was handed.
QSize SalesProductDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return option.rect.size();
}

// Paints everything on a card except its texts. The result is cached by framePixmap(), so the look
// may depend on these parameters and m_compact alone; anything more would also have to go into
// FrameLook.
void SalesProductDelegate::paintFrame(QPainter& painter, const QRect& card, Qt::LayoutDirection direction,
                                      bool enabled, bool hovered, bool focused) const
{
    const bool rtl = direction == Qt::RightToLeft;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focused ? palette::primary() : palette::outline(), focused ? 1.6 : 1));
    painter.setBrush(hovered ? QColor(0xF3, 0xF8, 0xFC) : QColor(Qt::white));
    // The half-pixel inset puts a one-pixel outline on whole pixels, so it stays sharp and inside
    // the card.
    painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const QColor accent = enabled ? palette::primary() : palette::mutedInk();
    const int iconSide = iconSideFor(m_compact);
    // paint() works out the same box to place the texts, so a change here has to be made there as
    // well.
    const QRect iconBox(rtl ? card.right() - kCardPadding - iconSide + 1 : card.left() + kCardPadding,
                        card.center().y() - iconSide / 2, iconSide, iconSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::withAlpha(accent, 26));
    painter.drawRoundedRect(iconBox, 10, 10);
    carticons::paintProduct(painter, QRectF(iconBox).adjusted(iconSide * 0.22, iconSide * 0.22, -iconSide * 0.22,
                                                              -iconSide * 0.22),
                            accent);

    const QRect button = unitButtonRect(card, direction);
    painter.setBrush(palette::withAlpha(accent, enabled ? 20 : 12));
    painter.drawEllipse(button);
    carticons::paintUnits(painter, QRectF(button).adjusted(8, 8, -8, -8), accent);
}

// Finds the picture for this look or paints and keeps a new one. Since another size empties the
// store, all kept pictures share one size and checking the first is enough. The reference points
// into m_frames, so it should be used before the next call, which may clear them.
const QPixmap& SalesProductDelegate::framePixmap(const QSize& card, qreal pixelRatio, Qt::LayoutDirection direction,
                                                 bool enabled, bool hovered, bool focused) const
{
    const FrameLook look{card, pixelRatio, direction, m_compact, enabled, hovered, focused};
    for (const auto& [kept, pixmap] : m_frames) {
        if (kept == look)
            return pixmap;
    }
    // The cards of a grid share one size: a new size leaves the old pictures unused.
    if (!m_frames.empty() && m_frames.front().first.size != card)
        m_frames.clear();
    // A card of 270 by 80 at a ratio of 2 gets 540 by 160 pixels, and setDevicePixelRatio() makes
    // it draw at 270 by 80 again, sharp on a dense screen.
    QPixmap pixmap(card * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is moved into the store.
        QPainter painter(&pixmap);
        paintFrame(painter, QRect(QPoint(0, 0), card), direction, enabled, hovered, focused);
    }
    m_frames.emplace_back(look, std::move(pixmap));
    return m_frames.back().second;
}

void SalesProductDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Qt::LayoutDirection direction = option.direction;
    const bool rtl = direction == Qt::RightToLeft;
    const bool enabled = index.data(SalesProductModel::EnabledRole).toBool();
    const QRect card = cardRect(option.rect, direction);
    // A cell no larger than its gaps leaves no card, and an empty pixmap could not be painted on.
    if (card.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The card, its icon and its unit button look the same on every card of a kind: painted
    // once, then copied, as a keystroke or the section's first show paints a screenful.
    const bool hovered = enabled && (option.state & QStyle::State_MouseOver);
    const bool focused = option.state & QStyle::State_HasFocus;
    // The ratio is that of the device being painted on, so a window moved to another screen gets
    // pictures of its own.
    const qreal pixelRatio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
    painter->drawPixmap(card.topLeft(), framePixmap(card.size(), pixelRatio, direction, enabled, hovered, focused));

    const int iconSide = iconSideFor(m_compact);
    const QRect iconBox(rtl ? card.right() - kCardPadding - iconSide + 1 : card.left() + kCardPadding,
                        card.center().y() - iconSide / 2, iconSide, iconSide);
    const QRect button = unitButtonRect(card, direction);

    // The texts between the icon and the button.
    const int textStart = rtl ? button.right() + 10 : iconBox.right() + 12;
    // Right-to-left swaps the neighbours: the button is then on the left and the icon on the
    // right, so the text runs from the button to the icon.
    const int textEnd = rtl ? iconBox.left() - 12 : button.left() - 10;
    // On a very narrow card the end can fall before the start; the width is then 0 and not
    // negative.
    const QRect textBox(textStart, card.top(), std::max(0, textEnd - textStart), card.height());
    const QFont nameFont = palette::font(option.font, m_compact ? 13 : 14, QFont::Bold);
    const QFont detailFont = palette::font(option.font, m_compact ? 11 : 12, QFont::Normal);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);
    const int gap = 2;
    // The two lines are centred as one block: heights of 18 and 15 with the gap make 35, so the
    // name starts 17 pixels above the card's centre.
    const int block = nameMetrics.height() + gap + detailMetrics.height();
    const int top = card.center().y() - block / 2;
    // The painter mirrors a leading alignment for a right-to-left line.
    const Qt::Alignment align = Qt::AlignVCenter | Qt::AlignLeading;
    painter->setLayoutDirection(direction);

    const QString name = index.data(Qt::DisplayRole).toString();
    painter->setFont(nameFont);
    painter->setPen(enabled ? palette::ink() : palette::mutedInk());
    // The name is shortened to the box before drawing, so it cannot run under the button.
    painter->drawText(QRect(textBox.left(), top, textBox.width(), nameMetrics.height()), align,
                      bidi::elided(nameMetrics, name, textBox.width()));
    const QString detail = index.data(SalesProductModel::DetailRole).toString();
    painter->setFont(detailFont);
    painter->setPen(palette::mutedInk());
    painter->drawText(QRect(textBox.left(), top + nameMetrics.height() + gap, textBox.width(), detailMetrics.height()),
                      align, bidi::elided(detailMetrics, detail, textBox.width()));
    painter->restore();
}

// The view asks for one tooltip per cell, but just the unit button has one. Elsewhere in the cell
// an open tooltip is hidden, and returning true keeps the base class from handling the event as
// well.
bool SalesProductDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const QRect card = cardRect(option.rect, option.direction);
        if (unitButtonRect(card, option.direction).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), m_unitTooltip, view);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

SalesProductGrid::SalesProductGrid(QWidget* parent) : QListView(parent)
{
    m_model = new SalesProductModel(this);
    m_delegate = new SalesProductDelegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    // The view need not arrange the items again by itself on a resize, as resizeEvent() calls
    // relayout(), which sets a new grid size.
    setResizeMode(QListView::Fixed);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went would change the viewport's width, and with it possibly the number
    // of columns, so its space stays taken.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    // Tracking and the hover attribute let the view follow the mouse with no button pressed, which
    // the delegate needs for its hovered look.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

// The view and the delegate each keep the flag and must agree: the view uses it for the gap and
// the height, the delegate for the icon, button and font sizes.
void SalesProductGrid::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    m_delegate->setCompact(compact);
    relayout();
}

// Derives columns, gaps and cell size from the viewport's width. At 850 pixels there are three
// columns with cells of 849 / 3 = 283, so the cards are 273 wide; at 849 there are two.
void SalesProductGrid::relayout()
{
    const int width = viewport()->width();
    m_columns = width >= 850 ? 3 : width >= 550 ? 2 : 1;
    const int columnGap = 10;
    const int rowGap = m_compact ? 7 : 10;
    m_delegate->setGaps(columnGap, rowGap);
    // Each cell holds a card and half a gap on either side. The view wraps a row when its cells
    // reach the viewport's last pixel, so they fill the width less one pixel.
    const int cell = std::max(1, (width - 1) / m_columns);
    const int cardWidth = cell - columnGap;
    // With two or three columns the cap decides: the narrowest such card is (550 - 1) / 2 - 10 =
    // 264 wide, and 264 / 1.8 gives 146. The ratio matters for narrow single columns, where a
    // normal card 235 wide is 50 high.
    const int cardHeight = std::min(int(cardWidth / cardRatio(m_columns, m_compact)),
                                    m_compact ? kCompactCardMaxHeight : kCardMaxHeight);
    setGridSize(QSize(cell, cardHeight + rowGap));
    // One step scrolls about a third of a row: (80 + 10) / 3 = 30 pixels, and at least 8 for very
    // low cards.
    verticalScrollBar()->setSingleStep(std::max(8, (cardHeight + rowGap) / 3));
}

void SalesProductGrid::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    relayout();
}

void SalesProductGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Each tap adds one, a double tap two: the press guard keeps a second press off a sheet the
    // first one opened.
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid() || !index.data(SalesProductModel::EnabledRole).toBool())
        return;
    // indexAt() answers for the whole cell, so a click in the gap beside or below a card still
    // finds an index. The card's own rectangle filters those out.
    const QRect card = m_delegate->cardRect(visualRect(index), layoutDirection());
    if (!card.contains(event->position().toPoint()))
        return;
    // Both rectangles are in viewport coordinates, like the event's position, so they can be
    // compared directly.
    const bool unit = m_delegate->unitButtonRect(card, layoutDirection()).contains(event->position().toPoint());
    Q_EMIT productChosen(index.row(), unit);
}

void SalesProductGrid::keyPressEvent(QKeyEvent* event)
{
    // Typed text is no search of the grid's own: it goes on to the screen, which hands it to the
    // search field (a scanner's code).
    if (SalesProductsPane::typesText(*event)) {
        event->ignore();
        return;
    }
    const QModelIndex index = currentIndex();
    // Enter chooses the card itself, not its unit button. On a disabled card the key is used up
    // without a choice, so it does not reach the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && index.isValid()) {
        if (index.data(SalesProductModel::EnabledRole).toBool())
            Q_EMIT productChosen(index.row(), false);
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace pemu
