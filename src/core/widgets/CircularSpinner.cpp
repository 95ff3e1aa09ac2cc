#include "core/widgets/CircularSpinner.h"

#include "core/widgets/WidgetPalette.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pemu {
namespace {

constexpr double kCycleMs = 1333.0;      // one grow or one shrink of the arc
constexpr double kTurnMs = 2000.0;       // one steady full turn
constexpr double kMaxSweep = 270.0;
constexpr double kMinSweep = 12.0;

}  // namespace

CircularSpinner::CircularSpinner(int diameter, QWidget* parent)
    : QWidget(parent), m_diameter(std::max(4, diameter)), m_colour(palette::primary())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

void CircularSpinner::setDiameter(int diameter)
{
    m_diameter = std::max(4, diameter);
    updateGeometry();
    update();
}

void CircularSpinner::setStrokeWidth(qreal width)
{
    m_stroke = width;
    update();
}

qreal CircularSpinner::strokeWidth() const
{
    return m_stroke > 0 ? m_stroke : std::max(2.0, m_diameter / 10.0);
}

void CircularSpinner::setColor(const QColor& colour)
{
    m_colour = colour;
    update();
}

void CircularSpinner::showEvent(QShowEvent* event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void CircularSpinner::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void CircularSpinner::paintEvent(QPaintEvent*)
{
    const double t = double(m_clock.elapsed());
    static const QEasingCurve ease(QEasingCurve::InOutCubic);
    // The head runs ahead during the first half of a period, the tail catches up in the second;
    // each period leaves the arc kMaxSweep further on, so the motion never jumps back.
    const double period = std::fmod(t, 2 * kCycleMs) / kCycleMs;
    const double head = period < 1 ? ease.valueForProgress(period) * kMaxSweep : kMaxSweep;
    const double tail = period < 1 ? 0.0 : ease.valueForProgress(period - 1) * kMaxSweep;
    const double periods = std::floor(t / (2 * kCycleMs));
    const double start = std::fmod(periods * kMaxSweep + tail + t / kTurnMs * 360.0, 360.0);
    const double sweep = std::max(kMinSweep, head - tail);

    const qreal stroke = strokeWidth();
    const qreal side = std::min(width(), height());
    const QRectF box((width() - side) / 2 + stroke / 2, (height() - side) / 2 + stroke / 2, side - stroke, side - stroke);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_colour, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles counter-clockwise from three o'clock in sixteenths of a degree; the arc
    // turns clockwise from twelve o'clock.
    painter.drawArc(box, int(std::lround((90.0 - start) * 16)), int(std::lround(-sweep * 16)));
}

}  // namespace pemu
