#pragma once

#include "core/api/ApiAnswer.h"
#include "core/util/UtcTime.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>

#include <chrono>
#include <memory>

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
    const Clock* clock = nullptr;  // nullptr: the system clock
};

// The build's PEMU_SERVER_URL, or the environment variable of that name when it is set;
// without a trailing "/".
QString retailServerAddress();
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
    // server-unreachable text and no status. Unless `resendable`, the body can be read only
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

}  // namespace pemu
