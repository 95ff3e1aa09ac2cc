#include "core/api/ApiTransport.h"

#include "core/api/RetailApiException.h"
#include "core/util/WorkerPool.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QCoroTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

namespace pemu {

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// A body that can be read once. Qt sends a request again by itself when the connection is
// lost before an answer; with a body it cannot rewind, it reports the loss instead.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, m_bytes.size() - m_read);
        std::copy_n(m_bytes.constData() + m_read, n, data);
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

// The connection could not be made or was lost.
bool isSocketFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ContentReSendError:  // lost, and the body could not be sent again
        return true;
    default:
        return false;
    }
}

// Qt reports 4xx and 5xx answers as errors too; those are answers, not failures.
bool carriesAnswer(const QNetworkReply& reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        return false;
    }
    switch (reply.error()) {
    case QNetworkReply::NoError:
    case QNetworkReply::ProtocolInvalidOperationError:     // 400
    case QNetworkReply::ProxyAuthenticationRequiredError:  // 407
        return true;
    case QNetworkReply::ContentReSendError:
        return false;
    default: {
        const int error = reply.error();
        return (error >= 201 && error <= 299) || (error >= 401 && error <= 499);
    }
    }
}

// How much of an answer Qt may hold before we take it. Without a bound Qt reads the socket
// as fast as it comes, whatever we do, and an endless answer fills the memory.
constexpr qint64 kReadBufferSize = 4 * 1024 * 1024;

// Waits for the reply under the limits, taking the body as it arrives. Aborts are queued, so
// the reply never finishes (and resumes us) inside one of its own signals or the timer's.
QCoro::Task<ApiAnswer> awaitAnswer(QNetworkReply* started, std::chrono::milliseconds untilHeaders,
                                   std::optional<std::chrono::milliseconds> afterHeaders, QString timeOutText,
                                   qint64 sizeLimit)
{
    std::unique_ptr<QNetworkReply, DeleteLater> reply(started);
    reply->setReadBufferSize(kReadBufferSize);
    struct Progress {
        // The pieces as they came, joined once at the end: appending to one buffer copies it
        // again each time it grows, tens of megabytes on the UI thread for a large answer.
        QByteArrayList pieces;
        qint64 size = 0;
        bool timedOut = false;
        bool tooLarge = false;
    };
    auto progress = std::make_shared<Progress>();
    const QPointer<QNetworkReply> guard(reply.get());
    auto abandon = [guard] {
        if (guard) {
            QMetaObject::invokeMethod(guard.data(), &QNetworkReply::abort, Qt::QueuedConnection);
        }
    };

    QTimer timer;
    // A coarse timer may fire 5 % early and cut the limits short.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [progress, abandon] {
        progress->timedOut = true;
        abandon();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [progress, guard, abandon, sizeLimit] {
        const QVariant declared = guard->header(QNetworkRequest::ContentLengthHeader);
        if (!declared.isValid()) {
            return;
        }
        if (declared.toLongLong() > sizeLimit) {
            progress->tooLarge = true;
            abandon();
        }
    });
    QObject::connect(reply.get(), &QIODevice::readyRead, [progress, guard, abandon, sizeLimit] {
        if (progress->timedOut || progress->tooLarge) {
            return;
        }
        if (progress->size + guard->bytesAvailable() > sizeLimit) {
            progress->tooLarge = true;
            abandon();
            return;
        }
        QByteArray piece = guard->readAll();
        progress->size += piece.size();
        progress->pieces.append(std::move(piece));
    });
    if (afterHeaders) {
        auto restarted = std::make_shared<bool>(false);
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &timer, [&timer, restarted, afterHeaders] {
            if (!*restarted) {
                *restarted = true;
                timer.start(*afterHeaders);
            }
        });
    }
    timer.start(untilHeaders);

    co_await reply.get();
    timer.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (progress->tooLarge) {
        // What was taken of a cut-off answer can be tens of megabytes: freed on a worker.
        WorkerPool::shared().start([pieces = std::move(progress->pieces)]() mutable { pieces.clear(); });
        throw RetailApiException(ApiFailureText::unexpectedResponse(), status.toInt());
    }
    if (carriesAnswer(*reply)) {
        ApiAnswer answer;
        answer.status = status.toInt();
        answer.contentType = reply->rawHeader("Content-Type");
        if (reply->hasRawHeader("Retry-After")) {
            answer.retryAfter = reply->rawHeader("Retry-After");
        }
        if (progress->size + reply->bytesAvailable() > sizeLimit) {
            throw RetailApiException(ApiFailureText::unexpectedResponse(), answer.status);
        }
        progress->pieces.append(reply->readAll());
        answer.body = progress->pieces.size() == 1 ? std::move(progress->pieces.front()) : progress->pieces.join();
        progress->pieces.clear();
        co_return answer;
    }
    if (progress->timedOut) {
        throw RetailApiException(timeOutText);
    }
    if (isSocketFailure(reply->error())) {
        throw RetailApiException(ApiFailureText::noConnection());
    }
    throw RetailApiException(ApiFailureText::serverUnreachable());
}

}  // namespace

std::optional<QString> serverAddressOverride(const QByteArray& value)
{
    const QString text = QString::fromUtf8(value.trimmed());
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    const bool loopback = url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && loopback)) {
        return std::nullopt;
    }
    return text;
}

QString retailServerAddress()
{
    const QByteArray overridden = qgetenv("PEMU_SERVER_URL");
    QString address = QStringLiteral(PEMU_SERVER_URL);
    if (const std::optional<QString> accepted = serverAddressOverride(overridden)) {
        address = *accepted;
    } else if (!overridden.trimmed().isEmpty()) {
        static std::mutex mutex;
        static QByteArray reported;
        const std::lock_guard lock(mutex);
        if (reported != overridden) {
            reported = overridden;
            std::fprintf(stderr,
                         "PEMU_SERVER_URL ignored: only an https address, or http to this computer, is used; "
                         "using the built-in server address\n");
        }
    }
    while (address.endsWith(u'/')) {
        address.chop(1);
    }
    return address;
}

QString defaultApiBase()
{
    return retailServerAddress() + QStringLiteral("/api/v1/retail");
}

void ApiTransport::DeleteLater::operator()(QNetworkAccessManager* network) const
{
    network->deleteLater();
}

ApiTransport::ApiTransport(RetailApiOptions options)
    : m_options(std::move(options)), m_network(new QNetworkAccessManager)
{
    if (m_options.apiBase.isEmpty()) {
        m_options.apiBase = defaultApiBase();
    }
}

ApiTransport::~ApiTransport() = default;

QNetworkRequest ApiTransport::requestFor(const QString& path) const
{
    return requestForUrl(m_options.apiBase + path);
}

QNetworkRequest ApiTransport::requestForUrl(const QString& url) const
{
    // The query is already form-encoded: take the bytes as they are.
    QNetworkRequest request(QUrl::fromEncoded(url.toUtf8()));
    // The bearer token must never follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

QCoro::Task<ApiAnswer> ApiTransport::exchange(QNetworkRequest request, QByteArray method, QByteArray body,
                                              bool resendable)
{
    QNetworkReply* reply = nullptr;
    if (method == "GET") {
        reply = m_network->get(request);
    } else if (resendable) {
        reply = method == "PUT" ? m_network->put(request, body) : m_network->post(request, body);
    } else {
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        auto* device = new OneShotBody(std::move(body));
        reply = method == "PUT" ? m_network->put(request, device) : m_network->post(request, device);
        device->setParent(reply);
    }
    co_return co_await awaitAnswer(reply, m_options.timeLimit, std::nullopt, ApiFailureText::timedOut(),
                                   m_options.answerSizeLimit);
}

QCoro::Task<ApiAnswer> ApiTransport::exchangeMultipart(QNetworkRequest request, QHttpMultiPart* form,
                                                       std::chrono::milliseconds sendLimit,
                                                       std::chrono::milliseconds readLimit)
{
    QNetworkReply* reply = m_network->post(request, form);
    form->setParent(reply);
    co_return co_await awaitAnswer(reply, sendLimit, readLimit, ApiFailureText::imageTimedOut(),
                                   m_options.answerSizeLimit);
}

QCoro::Task<void> retrySleep(const RetailApiOptions& options, std::chrono::milliseconds duration)
{
    if (options.sleep) {
        return options.sleep(duration);
    }
    return preciseSleep(duration);
}

QCoro::Task<void> preciseSleep(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

}  // namespace pemu
