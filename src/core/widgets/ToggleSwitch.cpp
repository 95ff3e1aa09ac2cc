/*
 * Draws an on/off switch whose thumb slides from end to end when the checked state changes. The
 * button's checked state is what counts: a toggle only aims the slide at 0 or 1, and each new
 * slide value asks for a repaint. Painting follows the slide while it runs and the checked state
 * otherwise, so a skipped slide still shows the right end.
 */
#include "core/widgets/ToggleSwitch.h"

#include "core/widgets/WidgetPalette.h"

#include <QPainter>

namespace pemu {
namespace {

constexpr int kTrackWidth = 52;
constexpr int kTrackHeight = 32;
// The focus ring's line is centred 2 outside the track and is 2 wide, so it reaches exactly 3 out;
// a smaller margin would clip it.
constexpr int kFocusMargin = 3;

// `t` is not clamped: 0 gives `a` and 1 gives `b`. The slide's OutCubic curve stays within that
// range.
QColor blend(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slide.setDuration(150);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(0.0);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // A toggle in mid-slide goes on from where the thumb stands: turned off at 0.6, it runs
        // from 0.6 to 0 instead of jumping to 1 first.
        const qreal from = m_slide.currentValue().toReal();
        m_slide.stop();
        m_slide.setStartValue(from);
        m_slide.setEndValue(on ? 1.0 : 0.0);
        // While hidden, the slide is put at its end at once, so that the next toggle starts from
        // the right value.
        if (isVisible())
            m_slide.start();
        else
            m_slide.setCurrentTime(m_slide.duration());
        update();
    });
}

QSize ToggleSwitch::sizeHint() const
{
    return QSize(kTrackWidth + 2 * kFocusMargin, kTrackHeight + 2 * kFocusMargin);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // progress runs from 0 (off) to 1 (on); the on position is the end edge.
    const qreal progress = m_slide.state() == QAbstractAnimation::Running ? m_slide.currentValue().toReal()
                                                                           : (isChecked() ? 1.0 : 0.0);
    // Only the position is mirrored; size and colours keep to `progress`.
    const qreal t = layoutDirection() == Qt::RightToLeft ? 1.0 - progress : progress;

    const QRectF track((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const qreal radius = kTrackHeight / 2.0;
    const QColor offTrack = QColor::fromRgba(0xFFE4E9F0u);
    const QColor offOutline = QColor::fromRgba(0xFF8A94A6u);

    painter.setOpacity(isEnabled() ? 1.0 : 0.38);
    painter.setPen(QPen(blend(offOutline, palette::primary(), progress), 2));
    painter.setBrush(blend(offTrack, palette::primary(), progress));
    painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);

    // The thumb grows from 16 to 24 as it moves to the on side, and a little more while pressed.
    qreal thumb = 16 + 8 * progress;
    if (isDown())
        thumb = 28;
    // 52 - 32 = 20, so the thumb's centre runs from 16 to 36 from the track's left edge.
    const qreal travel = kTrackWidth - kTrackHeight;
    const QPointF centre(track.left() + radius + travel * t, track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(blend(offOutline, palette::surface(), progress));
    painter.drawEllipse(centre, thumb / 2, thumb / 2);

    if (hasFocus()) {
        painter.setOpacity(1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette::withAlpha(palette::primary(), 0x99), 2));
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }
}

}  // namespace pemu
