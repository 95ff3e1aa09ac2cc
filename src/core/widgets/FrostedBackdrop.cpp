/*
 * Paints a blurred picture of the background beneath a surface, as a sibling widget stacked right
 * under it. An event filter keeps it on the surface's geometry and marks the copy dirty when a
 * layer changes. The work happens in paintEvent(): it finds the surface's place in the first
 * layer, calls refresh() if the copy no longer fits, builds the full-size pixmap m_shown from the
 * copy if needed, and draws that. Two caches result, the small copy and m_shown, and renewing the
 * first discards the second.
 */
#include "core/widgets/FrostedBackdrop.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace pemu {
namespace {

constexpr int kScale = 8;        // the copy is made at an eighth of the size
constexpr int kBoxRadius = 2;    // in copy pixels; three box passes make a soft Gaussian-like blur
constexpr int kPasses = 3;
// 2 * 3 * 8 = 48 logical pixels on each side.
constexpr int kReach = kBoxRadius * kPasses * kScale;   // how far the blur reaches, logical pixels

// One box pass along rows (or columns) of premultiplied pixels, edges repeated.
void boxPass(QImage& image, bool alongRows)
{
    const int lines = alongRows ? image.height() : image.width();
    const int length = alongRows ? image.width() : image.height();
    const int window = 2 * kBoxRadius + 1;
    // The line is read from this copy because pixels are written in place; otherwise blurred
    // values would feed into the sums that follow.
    std::vector<QRgb> copy(static_cast<std::size_t>(length));
    auto pixel = [&image, alongRows](int lineIndex, int at) -> QRgb& {
        return alongRows ? reinterpret_cast<QRgb*>(image.scanLine(lineIndex))[at]
                         : reinterpret_cast<QRgb*>(image.scanLine(at))[lineIndex];
    };
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            copy[static_cast<std::size_t>(i)] = pixel(l, i);
        auto at = [&copy, length](int i) { return copy[static_cast<std::size_t>(std::clamp(i, 0, length - 1))]; };
        int a = 0, r = 0, g = 0, b = 0;
        for (int i = -kBoxRadius; i <= kBoxRadius; ++i) {
            const QRgb p = at(i);
            a += qAlpha(p), r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
        // A running sum keeps the cost independent of the radius. For a line starting 10, 20, 30,
        // 40 the first sum is 10+10+10+20+30 = 80, giving 16; then one 10 leaves and 40 enters,
        // 110, giving 22.
        for (int i = 0; i < length; ++i) {
            pixel(l, i) = qRgba(r / window, g / window, b / window, a / window);
            const QRgb out = at(i - kBoxRadius);
            const QRgb in = at(i + kBoxRadius + 1);
            a += qAlpha(in) - qAlpha(out), r += qRed(in) - qRed(out);
            g += qGreen(in) - qGreen(out), b += qBlue(in) - qBlue(out);
        }
    }
}

}  // namespace

// Shares the surface's parent because stackUnder() works between siblings. The surface and the
// layers must not be null here; later deletion is noticed through the QPointers.
FrostedBackdrop::FrostedBackdrop(QWidget* surface, const QList<QWidget*>& layers, qreal cornerRadius)
    : QWidget(surface->parentWidget()), m_surface(surface), m_radius(cornerRadius)
{
    setObjectName(QStringLiteral("frostedBackdrop"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    for (QWidget* layer : layers) {
        m_layers.append(layer);
        layer->installEventFilter(this);
    }
    surface->installEventFilter(this);
    followSurface();
}

void FrostedBackdrop::followSurface()
{
    if (!m_surface)
        return;
    setGeometry(m_surface->geometry());
    // isVisibleTo() ignores whether the parent itself is shown yet, so a surface in a window still
    // hidden does not get its backdrop hidden explicitly.
    setVisible(m_surface->isVisibleTo(parentWidget()));
    stackUnder(m_surface);
}

bool FrostedBackdrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        if (watched == m_surface) {
            followSurface();
        } else {
            // A layer changed, so what lies behind may look different even though the surface
            // stayed put.
            m_dirty = true;
            update();
        }
        break;
    case QEvent::LayoutDirectionChange:
        m_dirty = true;
        update();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// The surface's rectangle in the first layer's coordinates. Empty when either is gone or the
// surface is not inside that layer, and then paintEvent() draws nothing.
QRect FrostedBackdrop::areaInSource() const
{
    QWidget* source = m_layers.isEmpty() ? nullptr : m_layers.first().data();
    if (!source || !m_surface || !source->isAncestorOf(m_surface))
        return {};
    return QRect(m_surface->mapTo(source, QPoint(0, 0)), m_surface->size());
}

// Needs a living first layer, which a non-empty areaInSource() has just established.
void FrostedBackdrop::refresh(const QRect& area)
{
    QElapsedTimer clock;
    clock.start();
    QWidget* source = m_layers.first();
    // Around the area as far as the blur reaches, so its edges blur real background.
    const QRect from = area.adjusted(-kReach, -kReach, kReach, kReach) & source->rect();
    // Rounded up so a partial block still gets a pixel: 100 wide becomes 13. The 1x1 minimum
    // avoids a null image.
    const QSize size((from.width() + kScale - 1) / kScale, (from.height() + kScale - 1) / kScale);
    m_copy = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_copy.fill(Qt::transparent);
    {
        QPainter painter(&m_copy);
        painter.scale(1.0 / kScale, 1.0 / kScale);
        for (const QPointer<QWidget>& layer : m_layers) {
            if (!layer || !layer->isVisible())
                continue;
            const QPoint at = layer == source ? QPoint(0, 0) : layer->mapTo(source, QPoint(0, 0));
            // The wanted part in the layer's own coordinates. If `from` starts at x 52 and the
            // layer at 100, the part starts at 0 and is drawn at offset 48, pixel 6 of the copy.
            const QRect part = from.translated(-at) & layer->rect();
            if (part.isEmpty())
                continue;
            // Without DrawChildren the surface and this backdrop, both descendants of the first
            // layer, stay out of their own background.
            layer->render(&painter, at - from.topLeft() + part.topLeft(), QRegion(part), QWidget::RenderFlags());
        }
    }
    for (int pass = 0; pass < kPasses; ++pass) {
        boxPass(m_copy, true);
        boxPass(m_copy, false);
    }
    m_copiedFrom = from;
    m_area = area;
    // Makes paintEvent() rebuild the full-size picture from the new copy.
    m_shown = QPixmap();
    m_dirty = false;
    ++m_refreshes;
    m_refreshTime = std::chrono::nanoseconds(clock.nsecsElapsed());
}

void FrostedBackdrop::paintEvent(QPaintEvent*)
{
    QElapsedTimer clock;
    clock.start();
    const QRect area = areaInSource();
    if (area.isEmpty())
        return;
    // Moving or resizing the surface does not set m_dirty; it shows up here as a different area.
    if (m_dirty || area != m_area || !m_copiedFrom.contains(area))
        refresh(area);
    // Scaled back up and cut to the surface's shape once per copy; frames between copies only
    // draw the result.
    const qreal ratio = devicePixelRatioF();
    // Also rebuilt when the widget's size or the screen's pixel density changes.
    if (m_shown.isNull() || m_shown.size() != size() * ratio) {
        m_shown = QPixmap(size() * ratio);
        m_shown.setDevicePixelRatio(ratio);
        m_shown.fill(Qt::transparent);
        QPainter shape(&m_shown);
        shape.setRenderHint(QPainter::Antialiasing);
        shape.setRenderHint(QPainter::SmoothPixmapTransform);
        if (m_radius > 0) {
            QPainterPath outline;
            outline.addRoundedRect(QRectF(rect()), m_radius, m_radius);
            shape.setClipPath(outline);
        }
        // Fractional copy pixels, so nothing shifts by rounding: an area 300 wide at x 100, copied
        // from x 52, reads 37.5 pixels starting at 6.
        const QRectF source(QPointF(area.topLeft() - m_copiedFrom.topLeft()) / kScale, QSizeF(area.size()) / kScale);
        shape.drawImage(QRectF(rect()), m_copy, source);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_shown);
    m_paintTime = std::chrono::nanoseconds(clock.nsecsElapsed());
}

}  // namespace pemu
