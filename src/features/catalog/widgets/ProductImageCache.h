#pragma once

#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

namespace pemu {

// Product pictures by address, for the catalog's tiles. A picture is fetched once with a plain
// request (no token and no headers of ours), decoded and cut to a square off the UI thread, and
// kept in memory; pictureArrived() then tells the list to repaint. Only tiles that are painted
// ask, so scrolling a large catalog fetches what is seen: the most recent asks go first, and a
// few at a time. An address that fails (no http or https address, an error answer, a body that
// is no picture or too large) is not asked again.
class ProductImageCache : public QObject {
    Q_OBJECT
public:
    // Side of the square kept per picture, in device pixels: the tile's box at up to 3x density.
    static constexpr int kStoredSide = 138;
    static constexpr qint64 kMaximumBytes = 8 * 1024 * 1024;

    explicit ProductImageCache(QObject* parent = nullptr);
    ~ProductImageCache() override;

    // The picture when it has arrived; otherwise a null image, and loading starts (once).
    QImage picture(const QString& address);
    bool hasFailed(const QString& address) const { return m_failed.contains(address); }

Q_SIGNALS:
    void pictureArrived(const QString& address);
    void pictureFailed(const QString& address);

private:
    void startNext();
    QCoro::Task<> fetch(QString address);
    void settle(const QString& address, const QImage& image);

    QNetworkAccessManager* m_network = nullptr;
    QCache<QString, QImage> m_pictures;
    QSet<QString> m_failed;
    QSet<QString> m_asked;    // waiting or being fetched
    QStringList m_waiting;    // most recent last
    int m_running = 0;
};

}  // namespace pemu
