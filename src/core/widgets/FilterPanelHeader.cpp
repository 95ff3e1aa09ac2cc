/*
 * Builds a filter panel's heading from title, subtitle, count badge and glyphs, and paints the
 * button's feedback behind them. While collapsible it takes presses and focus and shows hover and
 * a ripple; otherwise it ignores the mouse and paints no background. The children let the mouse
 * through, so a press on one of them reaches the button. Three animations hold the moving state,
 * the chevron's angle, the ripple's growth and its fading, and painting reads their current
 * values. A click does not turn the chevron by itself: that takes a call to setExpanded().
 */
#include "core/widgets/FilterPanelHeader.h"

#include "core/widgets/ElidedTextLabel.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/WidgetPalette.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace pemu {
namespace {

constexpr int kInkRadius = 12;

// A fixed-size glyph, optionally turned about its centre.
class GlyphWidget : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QRectF&, const QColor&)>;
    GlyphWidget(int size, QColor colour, Paint paint, QWidget* parent)
        : QWidget(parent), m_colour(colour), m_paint(std::move(paint))
    {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Asked at each paint, so an update() is enough to show a new angle; when empty, the glyph is
    // drawn unturned.
    std::function<qreal()> angle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (angle) {
            // rotate() turns about the origin, so the origin moves to the centre first and back
            // afterwards.
            painter.translate(width() / 2.0, height() / 2.0);
            painter.rotate(angle());
            painter.translate(-width() / 2.0, -height() / 2.0);
        }
        m_paint(painter, QRectF(rect()), m_colour);
    }

private:
    QColor m_colour;
    Paint m_paint;
};

// The pill with the active-filter count.
class CountBadge : public QWidget {
public:
    explicit CountBadge(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // A plain field: whoever changes it must also call updateGeometry() and update(), as
    // setActiveCount() does.
    QString text;

    QFont badgeFont() const { return palette::font(font(), 11, 800); }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(badgeFont());
        const int height = int(std::ceil(metrics.height())) + 6;
        // Never narrower than high, so the half-circle ends fit: a font 14 high and a digit 7 wide
        // give a pill 23 wide and 20 high.
        return QSize(std::max(height, int(std::ceil(metrics.horizontalAdvance(text))) + 16), height);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::withAlpha(palette::primary(), 0x1F));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(palette::primary());
        painter.setFont(badgeFont());
        painter.drawText(rect(), Qt::AlignCenter, text);
    }
};

}  // namespace

FilterPanelHeader::FilterPanelHeader(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The title and subtitle wrap, so the header's height depends on its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new ElidedTextLabel(this);
    m_title->setObjectName(QStringLiteral("filterPanelTitle"));
    m_title->setFont(palette::sized(13, 800));
    m_title->setTextColor(palette::ink());
    m_subtitle = new ElidedTextLabel(this);
    m_subtitle->setObjectName(QStringLiteral("filterPanelSubtitle"));
    m_subtitle->setFont(palette::sized(11, 400));
    m_subtitle->setTextColor(palette::mutedInk());
    m_subtitle->setMaximumLines(2);
    m_subtitle->hide();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The stretch gives the texts all spare width and pushes the badge and glyphs to the end edge.
    row->addLayout(texts, 1);

    auto* badge = new CountBadge(this);
    badge->setObjectName(QStringLiteral("filterPanelBadge"));
    badge->hide();
    // setActiveCount() and badgeText() cast this pointer back to CountBadge without a check, so
    // nothing else may be stored in it.
    m_badge = badge;
    row->addWidget(m_badge);
    // The gap is a widget so that it can be hidden together with the badge and then takes no room,
    // which layout spacing could not do.
    m_badgeGap = new QWidget(this);
    m_badgeGap->setFixedWidth(8);
    m_badgeGap->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badgeGap->hide();
    row->addWidget(m_badgeGap);
    row->addWidget(new GlyphWidget(19, palette::primary(), icons::paintTune, this));

    m_chevronGap = new QWidget(this);
    m_chevronGap->setFixedWidth(4);
    m_chevronGap->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chevronGap->hide();
    row->addWidget(m_chevronGap);
    auto* chevron = new GlyphWidget(20, palette::mutedInk(), icons::paintExpandMore, this);
    chevron->setObjectName(QStringLiteral("filterPanelChevron"));
    chevron->angle = [this] { return chevronAngle(); };
    chevron->hide();
    m_chevron = chevron;
    row->addWidget(m_chevron);

    for (QWidget* label : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_subtitle)})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_turn.setDuration(210);
    m_turn.setEasingCurve(QEasingCurve::OutCubic);
    // Both ends at 0 stand for the collapsed angle until setExpanded() sets others.
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(0.0);
    // Only the chevron repaints while it turns; the signal's value is dropped, as the glyph asks
    // chevronAngle() itself.
    connect(&m_turn, &QVariantAnimation::valueChanged, m_chevron, qOverload<>(&QWidget::update));

    m_ripple.setDuration(300);
    m_ripple.setEasingCurve(QEasingCurve::OutCubic);
    m_ripple.setStartValue(0.0);
    m_ripple.setEndValue(1.0);
    connect(&m_ripple, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_fade.setDuration(200);
    m_fade.setStartValue(1.0);
    m_fade.setEndValue(0.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void FilterPanelHeader::setTitle(const QString& title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void FilterPanelHeader::setSubtitle(const std::optional<QString>& subtitle)
{
    m_subtitle->setText(subtitle.value_or(QString()));
    // No subtitle hides the label, but an empty string keeps it shown and still takes one line's
    // height.
    m_subtitle->setVisible(subtitle.has_value());
}

void FilterPanelHeader::setActiveCount(std::optional<int> count)
{
    auto* badge = static_cast<CountBadge*>(m_badge);
    // No count, 0 and negative counts all hide the badge and its gap.
    const int value = count.value_or(0);
    badge->text = value > 0 ? QString::number(value) : QString();
    badge->setAccessibleName(badge->text);  // a screen reader reads the count it shows
    badge->setVisible(value > 0);
    m_badgeGap->setVisible(value > 0);
    badge->updateGeometry();
    badge->update();
}

void FilterPanelHeader::setCollapsible(bool collapsible)
{
    m_collapsible = collapsible;
    m_chevronGap->setVisible(collapsible);
    m_chevron->setVisible(collapsible);
    setFocusPolicy(collapsible ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(collapsible ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void FilterPanelHeader::setExpanded(bool expanded, bool animate)
{
    m_subtitle->setMaximumLines(expanded ? 2 : 1);
    // Read before the animation is changed, so a reversal halfway starts from the angle reached,
    // say from 100 back to 0, without a jump.
    const qreal from = chevronAngle();
    const qreal to = expanded ? 180.0 : 0.0;
    m_turn.stop();
    m_turn.setStartValue(from);
    m_turn.setEndValue(to);
    // Without a run, the stopped animation is set to its end time instead, so that chevronAngle()
    // reports the target at once.
    if (animate && isVisible() && from != to)
        m_turn.start();
    else
        m_turn.setCurrentTime(m_turn.duration());
    m_chevron->update();
}

QString FilterPanelHeader::badgeText() const
{
    // Visibility is taken relative to the header, so the text is reported even while the header
    // itself is not on screen.
    return m_badge->isVisibleTo(this) ? static_cast<CountBadge*>(m_badge)->text : QString();
}

qreal FilterPanelHeader::chevronAngle() const
{
    return m_turn.currentValue().toReal();
}

void FilterPanelHeader::mousePressEvent(QMouseEvent* event)
{
    if (!m_collapsible) {
        // An ignored event goes on to the parent widget, as if the header were plain text.
        event->ignore();
        return;
    }
    // Kept after the release too, as the centre of the circle while it fades.
    m_pressAt = event->position();
    // start() does nothing to an animation already running, so both are stopped first; otherwise a
    // quick second press would go on with the old circle, and its release with the old fade.
    m_fade.stop();
    m_ripple.stop();
    m_ripple.start();
    QAbstractButton::mousePressEvent(event);
    update();
}

void FilterPanelHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_collapsible) {
        event->ignore();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
    // By now the base class has cleared the down state, so the running fade is what keeps the
    // circle on show.
    m_fade.start();
}

void FilterPanelHeader::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FilterPanelHeader::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FilterPanelHeader::paintEvent(QPaintEvent*)
{
    if (!m_collapsible)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kInkRadius, kInkRadius);
    // The clip keeps the circle, which grows past the header's edges, inside the rounded shape.
    painter.setClipPath(shape);
    if (m_hovered)
        painter.fillPath(shape, palette::withAlpha(palette::ink(), 0x0A));
    if (hasFocus())
        painter.fillPath(shape, palette::withAlpha(palette::primary(), 0x14));
    const bool inkShown = isDown() || m_fade.state() == QAbstractAnimation::Running;
    if (inkShown) {
        const qreal opacity = isDown() ? 1.0 : m_fade.currentValue().toReal();
        // Distance from the press to the farthest corner, so the full circle covers the header: a
        // press at (30, 10) in 300 by 40 gives hypot(270, 30), about 272.
        const qreal reach = std::hypot(std::max(m_pressAt.x(), width() - m_pressAt.x()),
                                       std::max(m_pressAt.y(), height() - m_pressAt.y()));
        // Once the growth has ended the radius stays full, so a button held down keeps its tint.
        const qreal radius = reach * (m_ripple.state() == QAbstractAnimation::Running ? m_ripple.currentValue().toReal() : 1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::withAlpha(palette::primary(), int(0x1F * opacity)));
        painter.drawEllipse(m_pressAt, radius, radius);
    }
}

}  // namespace pemu
