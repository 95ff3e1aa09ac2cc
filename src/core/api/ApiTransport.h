#pragma once

#include "core/api/ApiAnswer.h"
#include "core/util/UtcTime.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QHttpMultiPart;
class QNetworkAccessManager;

namespace pemu {

// Where the API client talks to and how long it waits; tests scale the limits down.
struct RetailApiOptions {
    QString apiBase;  // empty: retailServerAddress() + "/api/v1/retail"
    std::chrono::milliseconds timeLimit{18'000};
    // One second of a retry wait (Retry-After, or the 2 s and 4 s without it).
    std::chrono::milliseconds retrySecond{1'000};
    std::chrono::milliseconds imageSendLimit{120'000};
    std::chrono::milliseconds imageReadLimit{120'000};
    // A larger answer is abandoned as it arrives: far above the largest real one (a full page
    // of the catalog), far below what would strain the device.
    qint64 answerSizeLimit = 32LL * 1024 * 1024;
    const Clock* clock = nullptr;  // nullptr: the system clock
    // How the wait before a retry is spent; empty: a timer. Tests look at the waits asked for
    // instead of timing them.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
};

// The build's PEMU_SERVER_URL, or the environment variable of that name when it holds an
// address the password and token may travel to (see serverAddressOverride); without a
// trailing "/". A refused value is named on standard error, once.
QString retailServerAddress();

// The run-time override when it is an https address, or an http one on this computer's
// loopback (the stand-in server); nothing otherwise, and nothing for an empty value.
std::optional<QString> serverAddressOverride(const QByteArray& value);
QString defaultApiBase();

// The HTTP side of the API client: one network manager (made per client, so connections are
// kept alive between its calls) and one exchange of request and answer under time limits.
class ApiTransport {
public:
    explicit ApiTransport(RetailApiOptions options);
    ~ApiTransport();
    ApiTransport(const ApiTransport&) = delete;
    ApiTransport& operator=(const ApiTransport&) = delete;

    const RetailApiOptions& options() const { return m_options; }

    // A request for an address under the API base: same-origin redirects only (never https to
    // http), at most 5, and no cookies.
    QNetworkRequest requestFor(const QString& path) const;
    QNetworkRequest requestForUrl(const QString& url) const;

    // Sends GET, POST or PUT and waits at most `timeLimit` for the whole answer. A failure
    // before an answer raises RetailApiException with the time-out, no-connection or
    // server-unreachable text and no status; an answer above `answerSizeLimit` the
    // unexpected-answer text and its status. Unless `resendable`, the body can be read only
    // once, so the HTTP stack cannot send it again on its own after a lost connection.
    QCoro::Task<ApiAnswer> exchange(QNetworkRequest request, QByteArray method, QByteArray body, bool resendable);

    // Posts a multipart form (taking ownership): at most `sendLimit` until the answer's
    // headers, then at most `readLimit` for the rest. A time-out raises the image text.
    QCoro::Task<ApiAnswer> exchangeMultipart(QNetworkRequest request, QHttpMultiPart* form,
                                             std::chrono::milliseconds sendLimit,
                                             std::chrono::milliseconds readLimit);

private:
    // Deleted later: the last holder may let go inside one of its replies' signals.
    struct DeleteLater {
        void operator()(QNetworkAccessManager* network) const;
    };

    RetailApiOptions m_options;
    std::unique_ptr<QNetworkAccessManager, DeleteLater> m_network;
};

// A timer wait that does not fire early (Qt's default timers may, by up to 5 %).
QCoro::Task<void> preciseSleep(std::chrono::milliseconds duration);

// The wait before a retry, spent as the options say.
QCoro::Task<void> retrySleep(const RetailApiOptions& options, std::chrono::milliseconds duration);

}  // namespace pemu
