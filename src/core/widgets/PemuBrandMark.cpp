#include "core/widgets/PemuBrandMark.h"

#include "core/theme/AppAssets.h"

#include <QPainter>
#include <QtMath>

namespace {

// Read once: the marks of the sidebar, the top bar and the dashboard share one decoded image
// (read again only when the data folder moves).
const QImage& brandImage()
{
    static QString path;
    static QImage image;
    const QString current = pemu::AppAssets::path(PemuBrandMark::imageAsset);
    if (current != path) {
        path = current;
        image = QImage(path);
    }
    return image;
}

}  // namespace

PemuBrandMark::PemuBrandMark(qreal size, QWidget* parent)
    : QWidget(parent), m_side(std::max(0, qRound(size)))
{
    setFixedSize(m_side, m_side);
    setAccessibleName(QStringLiteral("PEMU Retail"));
}

QSize PemuBrandMark::sizeHint() const
{
    return {m_side, m_side};
}

void PemuBrandMark::paintEvent(QPaintEvent*)
{
    const QImage& image = brandImage();
    if (image.isNull() || m_side == 0)
        return;
    // Scaled ahead of painting: smooth scaling averages the large image properly, which
    // painting a 512 px image into 28 px does not.
    const qreal ratio = devicePixelRatioF();
    const int devicePixels = qCeil(m_side * ratio);
    if (m_scaled.isNull() || m_scaled.devicePixelRatio() != ratio || m_scaledFrom != image.cacheKey()) {
        m_scaledFrom = image.cacheKey();
        m_scaled = image.scaled(devicePixels, devicePixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
    }
    const QSizeF fitted = m_scaled.deviceIndependentSize();
    const QPointF origin((m_side - fitted.width()) / 2, (m_side - fitted.height()) / 2);
    QPainter painter(this);
    painter.drawImage(origin, m_scaled);
}
