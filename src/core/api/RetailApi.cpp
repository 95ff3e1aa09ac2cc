#include "core/api/RetailApi.h"

#include "core/api/MultipartForm.h"
#include "core/util/FastJson.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHttpMultiPart>
#include <QNetworkRequest>
#include "core/util/WorkerPool.h"

namespace {

std::optional<pemu::RetailApiOptions>& defaultOptions()
{
    static std::optional<pemu::RetailApiOptions> options;
    return options;
}

// A token is sent inside a header line: line breaks in it must not start a header of their own.
QByteArray bearer(const QString& token)
{
    QByteArray value = token.toUtf8();
    value.removeIf([](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return "Bearer " + value;
}

}  // namespace

RetailApi::RetailApi() : RetailApi(defaultOptions().value_or(pemu::RetailApiOptions{})) {}

RetailApi::RetailApi(pemu::RetailApiOptions options)
    : m_transport(std::make_shared<pemu::ApiTransport>(std::move(options)))
{
}

RetailApi::~RetailApi() = default;

void RetailApi::setDefaultOptionsForTesting(std::optional<pemu::RetailApiOptions> options)
{
    defaultOptions() = std::move(options);
}

const pemu::Clock& RetailApi::clock() const
{
    const pemu::Clock* clock = m_transport->options().clock;
    return clock != nullptr ? *clock : pemu::Clock::system();
}

QString RetailApi::apiBase() const
{
    return m_transport->options().apiBase;
}

QCoro::Task<Json> RetailApi::request(std::shared_ptr<pemu::ApiTransport> transport, QString method, QString path,
                                     std::optional<Json> body, std::optional<QString> token, pemu::RetryOn retryOn)
{
    QNetworkRequest httpRequest = transport->requestFor(path);
    httpRequest.setRawHeader("Accept", "application/json");
    httpRequest.setRawHeader("Content-Type", "application/json");
    if (token) {
        httpRequest.setRawHeader("Authorization", bearer(*token));
    }
    const bool sendsBody = method == QLatin1String("POST") || method == QLatin1String("PUT");
    const QByteArray verb = sendsBody ? method.toLatin1() : QByteArray("GET");

    for (int attempt = 0;; ++attempt) {
        // Encoded in every attempt, so a body that cannot be JSON fails before anything is sent.
        QByteArray payload;
        if (body) {
            payload = pemu::encodeJsonFast(*body);  // the device files' writer: the same real texts
        }
        if (!sendsBody) {
            payload.clear();
        }
        // A call that must not run twice is not repeated by the HTTP stack either.
        const bool resendable = retryOn == pemu::RetryOn::RateLimitAndServerErrors;
        // (Arguments of a co_await are named values: GCC 12 destroys a ?: temporary twice there.)
        auto exchange = transport->exchange(httpRequest, verb, payload, resendable);
        pemu::ApiAnswer answer = co_await exchange;
        if (attempt < 2 && pemu::isRetriedStatus(answer.status, retryOn)) {
            const auto wait = pemu::retryWait(attempt, answer.retryAfter, transport->options().retrySecond);
            if (wait) {
                auto sleep = pemu::retrySleep(transport->options(), *wait);
                co_await sleep;
                continue;
            }
        }
        auto decoding = decodeOffThread(std::move(answer));
        co_return co_await decoding;
    }
}

Json RetailApi::decodeApiResponse(const pemu::ApiAnswer& response)
{
    const bool success = response.status >= 200 && response.status <= 299;
    Json map;
    try {
        map = pemu::answerMap(response.body, response.contentType);
    } catch (const pemu::AnswerTooDeepError&) {
        // Not an answer a caller may take for an empty success.
        throw RetailApiException(pemu::ApiFailureText::unexpectedResponse(), response.status);
    } catch (const pemu::AnswerFormatError&) {
        if (success) {
            return Json::object();
        }
        throw RetailApiException(pemu::ApiFailureText::unexpectedResponse(), response.status);
    }
    if (success) {
        return map;
    }
    std::optional<std::chrono::seconds> retryAfter;
    if (response.retryAfter) {
        if (const auto seconds = pemu::parseRetryAfter(*response.retryAfter)) {
            retryAfter = std::chrono::seconds(*seconds);
        }
    }
    throw RetailApiException(pemu::failureMessage(map), response.status, retryAfter);
}

QCoro::Task<Json> RetailApi::decodeOffThread(pemu::ApiAnswer response)
{
    // The map is moved back, never copied: a copy of a large answer is the very work kept off
    // the UI thread. The raw bytes are freed on the worker too.
    std::function<Json()> decode = [answer = std::move(response)]() mutable {
        Json map = decodeApiResponse(answer);
        answer.body = QByteArray();
        return map;
    };
    QCoro::Task<Json> decoding = pemu::WorkerPool::run<Json>(std::move(decode));
    co_return co_await decoding;
}

QCoro::Task<Json> RetailApi::importPurchaseImage(long long branchId, QString imagePath, QString token)
{
    const std::shared_ptr<pemu::ApiTransport> transport = m_transport;
    QNetworkRequest httpRequest = transport->requestFor(QStringLiteral("/purchases/import-image"));
    httpRequest.setRawHeader("Accept", "application/json");
    httpRequest.setRawHeader("Authorization", bearer(token));
    QHttpMultiPart* form = pemu::invoiceImageForm(branchId, imagePath);
    const pemu::RetailApiOptions& options = transport->options();
    auto exchange = transport->exchangeMultipart(httpRequest, form, options.imageSendLimit, options.imageReadLimit);
    pemu::ApiAnswer answer = co_await exchange;
    auto decoding = decodeOffThread(std::move(answer));
    co_return co_await decoding;
}
