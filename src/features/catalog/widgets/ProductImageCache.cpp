#include "features/catalog/widgets/ProductImageCache.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include "core/util/WorkerPool.h"

#include <algorithm>

namespace pemu {

namespace {

constexpr int kParallelFetches = 4;
constexpr int kMaximumWaiting = 64;
constexpr int kCacheCostKb = 48 * 1024;
constexpr int kTransferTimeoutMs = 20000;

// The picture scaled to cover a kStoredSide square and cut to it from the centre.
QImage decodeSquare(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    const int side = ProductImageCache::kStoredSide;
    if (full.isValid() && std::min(full.width(), full.height()) > side * 2) {
        // Formats that can decode at a smaller size (JPEG) skip most of the work.
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    const QImage covered = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect square((covered.width() - side) / 2, (covered.height() - side) / 2, side, side);
    return covered.copy(square).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

ProductImageCache::ProductImageCache(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_pictures(kCacheCostKb)
{
}

ProductImageCache::~ProductImageCache() = default;

QImage ProductImageCache::picture(const QString& address)
{
    if (address.isEmpty() || m_failed.contains(address))
        return {};
    if (const QImage* image = m_pictures.object(address))
        return *image;
    if (m_asked.contains(address)) {
        // Asked again while waiting: it is on screen now, so it goes first.
        if (m_waiting.removeOne(address))
            m_waiting.append(address);
        return {};
    }
    m_asked.insert(address);
    m_waiting.append(address);
    // Tiles scrolled past long ago give up their place; they ask again when seen again.
    while (m_waiting.size() > kMaximumWaiting)
        m_asked.remove(m_waiting.takeFirst());
    startNext();
    return {};
}

void ProductImageCache::startNext()
{
    while (m_running < kParallelFetches && !m_waiting.isEmpty()) {
        ++m_running;
        [[maybe_unused]] QCoro::Task<> running = fetch(m_waiting.takeLast());
    }
}

QCoro::Task<> ProductImageCache::fetch(QString address)
{
    QPointer<ProductImageCache> self(this);
    const QUrl url(address);
    QImage image;
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))) {
        QNetworkRequest request(url);
        request.setTransferTimeout(kTransferTimeoutMs);
        QNetworkReply* reply = m_network->get(request);
        // A body past the limit is no tile picture; stop reading it.
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaximumBytes)
                reply->abort();
        });
        co_await reply;
        // The cache going away takes its requests with it: touch nothing then.
        if (!self)
            co_return;
        const bool ok = reply->error() == QNetworkReply::NoError;
        const QByteArray bytes = ok ? reply->readAll() : QByteArray();
        reply->deleteLater();
        if (!bytes.isEmpty()) {
            // On the app's own pool: Qt's painting waits for threads of its global pool.
            std::function<QImage()> decode = [bytes] { return decodeSquare(bytes); };
            QFuture<QImage> decoding = WorkerPool::submit<QImage>(std::move(decode));
            image = co_await decoding;
            if (!self)
                co_return;
        }
    }
    settle(address, image);
}

void ProductImageCache::settle(const QString& address, const QImage& image)
{
    --m_running;
    m_asked.remove(address);
    if (image.isNull()) {
        m_failed.insert(address);
        Q_EMIT pictureFailed(address);
    } else {
        m_pictures.insert(address, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
        Q_EMIT pictureArrived(address);
    }
    startNext();
}

}  // namespace pemu
