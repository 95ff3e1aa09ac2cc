#pragma once

#include "core/util/Json.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace pemu {

// The fixed failure texts of the API client: Arabic in every interface language.
namespace ApiFailureText {
QString timedOut();            // the 18-second limit passed
QString noConnection();        // the connection could not be made or was lost
QString serverUnreachable();   // any other failure of the HTTP client
QString unexpectedResponse();  // an unreadable answer with a status outside 2xx
QString requestFailed();       // a failed answer without "errors" or "message"
QString imageTimedOut();       // the invoice-image import took too long
}  // namespace ApiFailureText

// One answer as received, whatever carried it.
struct ApiAnswer {
    int status = 0;
    QByteArray contentType;                // the Content-Type header, empty when absent
    std::optional<QByteArray> retryAfter;  // the Retry-After header text
    QByteArray body;
};

// Raised when an answer's bytes are not JSON text in its charset.
class AnswerFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when an answer nests deeper than the JSON reader goes: not a malformed answer but a
// hostile or broken one, refused whatever its status.
class AnswerTooDeepError : public AnswerFormatError {
public:
    using AnswerFormatError::AnswerFormatError;
};

// The body as text by the charset of the content type: "application/json" without a charset
// as UTF-8, a known charset by that charset, anything else as Latin-1. Malformed bytes raise
// AnswerFormatError.
QString decodeAnswerText(const QByteArray& body, const QByteArray& contentType);

// The JSON object of the body, or an empty map for any other JSON value. A body declared
// UTF-8 ("application/json" without a charset, or charset UTF-8) is read as it is; any other
// is first decoded as decodeAnswerText() does. A body that is not JSON (also the empty body)
// raises AnswerFormatError; one nested deeper than the reader's limit AnswerTooDeepError.
// A number beyond a double (1e400) reads as the text of its digits, so it spoils only its record.
// Large answers take a while: callers on the UI thread run it on a worker.
Json answerMap(const QByteArray& body, const QByteArray& contentType);

// The first message of the first field in "errors", else "message", else requestFailed().
QString failureMessage(const Json& answer);

// An integer number of seconds with optional sign and surrounding blanks; anything else,
// an HTTP date included, is nothing. Values beyond the 64-bit range saturate.
std::optional<long long> parseRetryAfter(const QByteArray& header);

enum class RetryOn {
    RateLimitAndServerErrors,  // 429 and 5xx
    RateLimitOnly,             // 429: for calls that must not run twice on a server error
};

bool isRetriedStatus(int status, RetryOn rule);

// The wait before attempt `attempt + 1`, in units of `second`: Retry-After clamped to 1..30,
// or 2 then 4 when it is absent; nothing when Retry-After asks for more than 30 seconds.
std::optional<std::chrono::milliseconds> retryWait(int attempt, const std::optional<QByteArray>& retryAfter,
                                                   std::chrono::milliseconds second);

}  // namespace pemu
