/*
 * Draws the workspace's small parts by hand from glyph painter functions and palette colours: a
 * button, a direction-aware label, a glyph square and a brand tile. The button bases its size
 * hints and its painting on the same sums of padding, glyphs and gaps, so the width a layout
 * grants matches what is drawn. Its setters store a value and then ask for a new layout, a repaint
 * or both; hover and focus events leave flags that the next paint reads. The label picks its
 * alignment again when the layout direction changes.
 */
#include "features/workspace/WorkspaceParts.h"

#include "core/theme/PemuTheme.h"
#include "core/widgets/PemuBrandMark.h"
#include "core/widgets/WidgetPalette.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pemu::workspace {

PaintedButton::PaintedButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The height comes from the look alone, so a layout may stretch or squeeze the button only in
    // width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PaintedButton::setLook(const Look& look)
{
    m_look = look;
    // Padding, gap, icon size and font all feed the size hints, so a new look needs a new layout
    // as well as a repaint.
    updateGeometry();
    update();
}

void PaintedButton::setLeading(workspaceicons::Painter glyph, workspaceicons::Painter rightToLeft)
{
    m_leading = glyph;
    m_leadingRtl = rightToLeft;
    updateGeometry();
    update();
}

void PaintedButton::setTrailing(workspaceicons::Painter glyph)
{
    if (m_trailing == glyph)
        return;
    m_trailing = glyph;
    updateGeometry();
    update();
}

void PaintedButton::setLabel(const QString& label)
{
    if (label == text())
        return;
    setText(label);
    // Screen readers keep the full label even while it is hidden or cut short.
    setAccessibleName(label);
    updateGeometry();
}

// Hiding the label keeps its text, so label() still returns it while the hints and the painting
// leave it out.
void PaintedButton::setLabelShown(bool shown)
{
    if (shown == m_labelShown)
        return;
    m_labelShown = shown;
    updateGeometry();
    update();
}

QFont PaintedButton::labelFont() const
{
    return palette::font(font(), m_look.fontPx, m_look.weight);
}

int PaintedButton::fixedPartsWidth() const
{
    return fixedPartsWidth(m_labelShown && !text().isEmpty());
}

// Sums everything but the label's text: both paddings, the glyphs, and a gap between neighbouring
// parts. With the default look, a leading glyph and a label give 2 * 12 + 18 + 8 = 50; the label
// adds no width of its own here, only its gap.
int PaintedButton::fixedPartsWidth(bool withLabel) const
{
    int width = 2 * m_look.padding;
    int parts = 0;
    if (m_leading) {
        width += m_look.iconSize;
        ++parts;
    }
    if (withLabel)
        ++parts;
    if (m_trailing) {
        width += m_look.iconSize;
        ++parts;
    }
    // Without the lower bound a button with no parts would subtract a gap.
    return width + std::max(0, parts - 1) * m_look.gap;
}

QSize PaintedButton::sizeHint() const
{
    int width = fixedPartsWidth();
    // Rounding up and adding a pixel keeps fractional text widths from eliding a label that was
    // given its full hint.
    if (m_labelShown && !text().isEmpty())
        width += int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(text()))) + 1;
    // Never narrower than tall, so a button with one glyph comes out at least square.
    width = std::max(width, m_look.height);
    return QSize(std::min(width, maximumWidth()), m_look.height);
}

// Leaves out the label's text but keeps its gap, so a layout can shrink the button until the label
// is elided without squeezing the glyphs.
QSize PaintedButton::minimumSizeHint() const
{
    return QSize(std::min(std::max(fixedPartsWidth(), m_look.height), maximumWidth()), m_look.height);
}

// Measures any candidate text, whatever the current label is and whether or not it is shown.
// Unlike sizeHint(), the result is not limited by maximumWidth().
int PaintedButton::widthForLabel(const QString& label) const
{
    int width = fixedPartsWidth(!label.isEmpty());
    if (!label.isEmpty())
        width += int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(label))) + 1;
    return std::max(width, m_look.height);
}

// Elides the label for the offered width exactly as visibleLabel() would, then measures the
// shortened text. This drops the slack left when the next whole word does not fit; the two methods
// must keep the same eliding choice.
int PaintedButton::snugWidth(int width) const
{
    if (!m_labelShown || text().isEmpty())
        return std::min(width, widthForLabel(QString()));
    const int room = std::max(0, width - fixedPartsWidth(true));
    const QFontMetricsF metrics(labelFont());
    const QString shown = m_wholeWords ? elideWholeWords(text(), metrics, room) : metrics.elidedText(text(), Qt::ElideRight, room);
    return std::min(width, widthForLabel(shown));
}

// The size hints measure the uncut label, so they stay valid and a repaint is enough; a width
// taken earlier from snugWidth() may no longer be snug.
void PaintedButton::setElideWholeWords(bool wholeWords)
{
    m_wholeWords = wholeWords;
    update();
}

QString PaintedButton::visibleLabel() const
{
    if (!m_labelShown || text().isEmpty())
        return {};
    const int room = std::max(0, width() - fixedPartsWidth());
    const QFontMetricsF metrics(labelFont());
    return m_wholeWords ? elideWholeWords(text(), metrics, room) : metrics.elidedText(text(), Qt::ElideRight, room);
}

// Grows the result word by word, measuring each try with the ellipsis included. If "Main Store -
// North" has room only up to the dash, the dash waits in `pending`, "North" overflows, and the
// result is "Main Store" with the ellipsis.
QString elideWholeWords(const QString& text, const QFontMetricsF& metrics, qreal room)
{
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    const QString ellipsis(QChar(0x2026));
    // A word is a run without blanks; one without letters or digits (a dash between two parts
    // of a name) never ends the shortened text.
    auto isWord = [](const QString& part) {
        return std::any_of(part.begin(), part.end(), [](QChar c) { return c.isLetterOrNumber(); });
    };
    QString shown;
    QString pending;
    // Skipping empty parts means runs of blanks shrink to one in a shortened text; a text that
    // fits is returned untouched above.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        pending = pending.isEmpty() ? word : pending + QLatin1Char(' ') + word;
        const QString longer = shown.isEmpty() ? pending : shown + QLatin1Char(' ') + pending;
        if (metrics.horizontalAdvance(longer + ellipsis) > room)
            break;
        // Only a real word commits what is pending, so a dash enters the result together with the
        // word after it or not at all.
        if (isWord(word)) {
            shown = longer;
            pending.clear();
        }
    }
    // When not even the first word fits, cutting inside it still shows something.
    return shown.isEmpty() ? metrics.elidedText(text, Qt::ElideRight, room) : shown + ellipsis;
}

void PaintedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 pixel border on whole pixels, keeping it sharp and inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, m_look.radius, m_look.radius);
    painter.fillPath(shape, m_look.fill);
    QColor foreground = m_look.foreground.isValid() ? m_look.foreground : palette::primary();
    if (!isEnabled())
        foreground = palette::withAlpha(foreground, 0x8A);
    // The wash is tinted with the foreground so it shows on any fill, and is stronger while
    // pressed. It goes over the fill but under the border, glyphs and text.
    if (isEnabled() && (m_hovered || isDown()))
        painter.fillPath(shape, palette::withAlpha(foreground, isDown() ? 0x29 : 0x14));
    if (m_look.border.alpha() > 0) {
        painter.setPen(QPen(m_look.border, 1));
        painter.drawPath(shape);
    }
    if (hasFocus() && (m_keyboardFocus || palette::focusShown(this)))
        palette::paintFocusRing(painter, shape, foreground);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int icon = m_look.iconSize;
    const qreal iconTop = (height() - icon) / 2.0;
    qreal x = m_look.padding;  // distance from the start edge
    // Turns a distance from the start edge into a full-height slot. At width 100, a start of 12
    // and a length of 18 give left 12, or 100 - 12 - 18 = 70 from right to left.
    auto place = [&](qreal start, qreal length) {
        return rtl ? QRectF(width() - start - length, 0, length, height()) : QRectF(start, 0, length, height());
    };
    if (m_leading) {
        const QRectF slot = place(x, icon);
        const workspaceicons::Painter glyph = rtl && m_leadingRtl ? m_leadingRtl : m_leading;
        glyph(painter, QRectF(slot.left(), iconTop, icon, icon), foreground);
        x += icon + m_look.gap;
    }
    const QString shown = visibleLabel();
    if (!shown.isEmpty()) {
        const QFont font = labelFont();
        // The spare pixel matches the size hint; the limit keeps the text from pushing the
        // trailing glyph into the end padding.
        const qreal textWidth = std::min<qreal>(QFontMetricsF(font).horizontalAdvance(shown) + 1,
                                                width() - fixedPartsWidth());
        painter.setFont(font);
        painter.setPen(foreground);
        const QRectF slot = place(x, textWidth);
        painter.drawText(slot, int(Qt::AlignVCenter | Qt::AlignHCenter), shown);
        x += textWidth + m_look.gap;
    }
    if (m_trailing) {
        const QRectF slot = place(x, icon);
        m_trailing(painter, QRectF(slot.left(), iconTop, icon, icon), foreground);
    }
}

void PaintedButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PaintedButton::focusInEvent(QFocusEvent* event)
{
    // The focus ring is for keyboard and screen reader users; a window's first focus is not shown.
    const Qt::FocusReason reason = event->reason();
    // OtherFocusReason is what setFocus() passes by default, so focus moved by code shows the ring
    // too. The flag is set anew each time focus arrives, before the base handler asks for a
    // repaint.
    m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason
                      || reason == Qt::OtherFocusReason;
    QAbstractButton::focusInEvent(event);
}

void PaintedButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

StartLabel::StartLabel(QWidget* parent) : QLabel(parent)
{
    // Text that looks like markup is shown literally instead of being interpreted as rich text.
    setTextFormat(Qt::PlainText);
    alignToStart();
}

void StartLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        alignToStart();
    QLabel::changeEvent(event);
}

// Replaces the horizontal alignment and keeps a vertical one already set, falling back to centred.
// AlignAbsolute is needed because Qt otherwise swaps left and right in right-to-left layouts,
// which would undo the choice made here.
void StartLabel::alignToStart()
{
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    setAlignment(start | Qt::AlignAbsolute | (vertical ? vertical : Qt::AlignVCenter));
}

GlyphView::GlyphView(workspaceicons::Painter glyph, int side, QColor colour, QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_colour(std::move(colour))
{
    setFixedSize(side, side);
    // Clicks pass through to the widget beneath, so a glyph placed on a clickable parent does not
    // block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphView::setGlyph(workspaceicons::Painter glyph)
{
    m_glyph = glyph;
    update();
}

void GlyphView::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void GlyphView::paintEvent(QPaintEvent*)
{
    if (!m_glyph)
        return;
    QPainter painter(this);
    m_glyph(painter, QRectF(rect()), m_colour);
}

BrandTile::BrandTile(int side, qreal radius, qreal markSize, bool gradient, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_gradient(gradient)
{
    setGeometryOf(side, radius, markSize);
}

// Resizes the tile and centres the mark in it. The mark is rebuilt only when its rounded size
// differs, and the old one is deleted then, so a pointer obtained from mark() must not be kept
// across this call.
void BrandTile::setGeometryOf(int side, qreal radius, qreal markSize)
{
    m_radius = radius;
    setFixedSize(side, side);
    if (!m_mark || m_mark->sizeHint().width() != qRound(markSize)) {
        delete m_mark;
        m_mark = new PemuBrandMark(markSize, this);
        // A child created after its parent became visible stays hidden until shown explicitly.
        m_mark->show();
    }
    m_mark->move((side - m_mark->width()) / 2, (side - m_mark->height()) / 2);
    update();
}

void BrandTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    if (m_gradient) {
        // Runs from corner to corner, so the gradient spans the tile at any size.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, palette::primary());
        gradient.setColorAt(1, QColor::fromRgba(PemuTheme::secondary));
        painter.fillPath(shape, gradient);
    } else {
        painter.fillPath(shape, palette::primary());
    }
}

}  // namespace pemu::workspace
