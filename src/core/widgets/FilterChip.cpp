/*
 * Paints a checkable chip by hand: fill, outline, focus ring, optional check mark and label.
 * sizeHint() and paintEvent() share the same constants and labelFont(), so a change to the spacing
 * in one must be matched in the other. With a fixed size policy the hint is the chip's size, which
 * is why toggling, a font change and setCheckMarkShown() all call updateGeometry().
 */
#include "core/widgets/FilterChip.h"

#include "core/widgets/PaintedIcons.h"
#include "core/widgets/WidgetPalette.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pemu {
namespace {

constexpr int kHeight = 32;
constexpr int kRadius = 8;
constexpr int kPadding = 14;
constexpr int kCheckSize = 18;
constexpr int kCheckGap = 6;
constexpr int kCheckInset = 8;

}  // namespace

FilterChip::FilterChip(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The size grows by the check mark when selected.
    connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
}

void FilterChip::setCheckMarkShown(bool shown)
{
    m_checkMarkShown = shown;
    updateGeometry();
    update();
}

QFont FilterChip::labelFont() const
{
    return palette::font(font(), 12, 700);
}

QSize FilterChip::sizeHint() const
{
    const int textWidth = int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(text())));
    // With the mark the label starts at 8 + 18 + 6 = 32 instead of 14, so a chip grows by 18 when
    // it is selected.
    const int lead = isChecked() && m_checkMarkShown ? kCheckInset + kCheckSize + kCheckGap : kPadding;
    return QSize(lead + textWidth + kPadding, kHeight);
}

void FilterChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the 1-wide outline, centred on its path, covers whole pixels
    // and is not cut at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor accent = palette::primary();
    const bool on = isChecked();

    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(shape, on ? palette::withAlpha(accent, 0x24) : palette::surface());
    // A veil over the fill shows hover or press; press wins when both hold, and a disabled chip
    // shows neither.
    if (isEnabled() && (isDown() || m_hovered))
        painter.fillPath(shape, palette::withAlpha(palette::ink(), isDown() ? 0x1F : 0x0F));
    painter.setPen(QPen(on ? palette::withAlpha(accent, 0x66) : palette::outline(), 1));
    painter.drawPath(shape);
    if (hasFocus()) {
        painter.setPen(QPen(accent, 2));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }

    // Laid out left to right, then mirrored for right-to-left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a chip 100 wide, the mark's box from 8 to 26 moves to 74 to 92, keeping its distance of 8
    // from the other edge.
    const auto mirrored = [&](QRectF r) {
        if (rtl)
            r.moveLeft(width() - r.right());
        return r;
    };
    QColor ink = on ? accent : palette::ink();
    if (!isEnabled())
        ink.setAlphaF(0.38);
    int x = kPadding;
    if (on && m_checkMarkShown) {
        icons::paintCheck(painter, mirrored(QRectF(kCheckInset, (height() - kCheckSize) / 2.0, kCheckSize, kCheckSize)), ink);
        x = kCheckInset + kCheckSize + kCheckGap;
    }
    painter.setFont(labelFont());
    painter.setPen(ink);
    painter.drawText(mirrored(QRectF(x, 0, width() - x - kPadding, height())), Qt::AlignCenter, text());
}

void FilterChip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}

void FilterChip::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FilterChip::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace pemu
