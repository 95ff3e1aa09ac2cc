/*
 * Turns a received HTTP answer into what the client acts on: text or a JSON object, a message to
 * show, and a decision on retrying. answerMap() reads the content type first, then parses the
 * bytes directly or after decodeAnswerText() has converted them, and failureMessage() searches an
 * object of that kind. The retry functions work from the status, the attempt number and the
 * Retry-After text, without looking at the body.
 */
#include "core/api/ApiAnswer.h"

#include "core/util/FastJson.h"
#include "core/util/NumberText.h"

#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <string_view>

namespace pemu {

namespace ApiFailureText {

QString timedOut()
{
    return QStringLiteral(u"انتهت مهلة الاتصال. تحقق من الإنترنت وحاول مجدداً.");
}

QString noConnection()
{
    return QStringLiteral(u"تعذر الاتصال بالإنترنت.");
}

QString serverUnreachable()
{
    return QStringLiteral(u"تعذر الوصول إلى خادم PEMU.");
}

QString unexpectedResponse()
{
    return QStringLiteral(u"استجابة غير متوقعة من الخادم.");
}

QString requestFailed()
{
    return QStringLiteral(u"تعذر إكمال الطلب.");
}

QString imageTimedOut()
{
    return QStringLiteral(u"تأخر تحليل الصورة. تحقق من الاتصال وأعد المحاولة.");
}

}  // namespace ApiFailureText

namespace {

struct ContentType {
    QByteArray mediaType;
    std::optional<QByteArray> charset;
};

// Stops at the first charset parameter. The media type is lowered, while the charset keeps its
// case. A header without the parameter leaves charset unset, but "charset=" sets it to empty text,
// which turns off the UTF-8 default of application/json.
ContentType parseContentType(const QByteArray& header)
{
    ContentType type;
    const QList<QByteArray> parts = header.split(';');
    type.mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset") {
            continue;
        }
        QByteArray value = parameter.mid(equals + 1).trimmed();
        // The length test keeps a lone quote, which is both first and last character, from
        // counting as a pair.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.mid(1, value.size() - 2);
        }
        type.charset = value;
        break;
    }
    return type;
}

QString decodeStrictly(QStringDecoder& decoder, const QByteArray& body)
{
    // decode() converts only when its result becomes a QString, so the type must be spelled out
    // here: with auto, hasError() would be asked before any byte was read.
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        throw AnswerFormatError("the answer's bytes are malformed for its charset");
    }
    return text;
}

// A text worth showing: null and blank texts are not.
std::optional<QString> shownText(const Json& value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    const QString text = QString::fromStdString(valueText(value));
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool declaresUtf8(const ContentType& type)
{
    if (!type.charset) {
        return type.mediaType == "application/json";
    }
    const QByteArray charset = type.charset->toLower();
    return charset == "utf-8" || charset == "utf8";
}

// Translates the reader's exceptions into the ones declared for answers, so callers need not know
// the JSON reader.
Json mapOf(std::string_view json)
{
    Json value;
    try {
        // A number beyond a double spoils only its own record (a price no one can charge),
        // not the whole answer: it is kept as its text, which no amount reader takes.
        value = parseJsonFast(json, NumberOverflow::keepText);
    } catch (const JsonTooDeepError& error) {
        throw AnswerTooDeepError(error.what());
    } catch (const JsonSyntaxError& error) {
        throw AnswerFormatError(error.what());
    }
    // An answer such as [] or null becomes an empty object, on which failureMessage() can still
    // search and end at its fixed text.
    if (!value.is_object()) {
        return Json::object();
    }
    return value;
}

}  // namespace

QString decodeAnswerText(const QByteArray& body, const QByteArray& contentType)
{
    const ContentType type = parseContentType(contentType);
    if (type.charset) {
        QStringDecoder decoder(type.charset->constData());
        if (decoder.isValid()) {
            return decodeStrictly(decoder, body);
        }
    } else if (type.mediaType == "application/json") {
        QStringDecoder decoder(QStringConverter::Utf8);
        return decodeStrictly(decoder, body);
    }
    // Reached also for a charset name the decoder does not know. Latin-1 gives every byte a
    // character, so this step cannot fail.
    return QString::fromLatin1(body);
}

Json answerMap(const QByteArray& body, const QByteArray& contentType)
{
    // The direct path avoids converting to UTF-16 and back, and the view reads the body without
    // copying it.
    if (declaresUtf8(parseContentType(contentType))) {
        return mapOf(std::string_view(body.constData(), std::size_t(body.size())));
    }
    // Kept in a named variable because the view below only points into these bytes.
    const QByteArray utf8 = decodeAnswerText(body, contentType).toUtf8();
    return mapOf(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

QString failureMessage(const Json& answer)
{
    // {"errors":{"name":["Taken","Short"]}} gives "Taken". Only the first field's first entry is
    // tried: if it is blank or its list is empty, the search moves on to "message", not to the
    // next field.
    if (const auto errors = answer.find("errors"); errors != answer.end() && errors->is_object() && !errors->empty()) {
        const Json& first = errors->begin().value();
        if (first.is_array() && !first.empty()) {
            if (auto text = shownText(first.front())) {
                return *text;
            }
        }
    }
    if (const auto message = answer.find("message"); message != answer.end()) {
        if (auto text = shownText(*message)) {
            return *text;
        }
    }
    return ApiFailureText::requestFailed();
}

std::optional<long long> parseRetryAfter(const QByteArray& header)
{
    qsizetype begin = 0;
    qsizetype end = header.size();
    while (begin < end && isBlank(header[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(header[end - 1])) {
        --end;
    }
    bool negative = false;
    if (begin < end && (header[begin] == '+' || header[begin] == '-')) {
        negative = header[begin] == '-';
        ++begin;
    }
    // Blanks alone or a bare sign leave no digits to read.
    if (begin == end) {
        return std::nullopt;
    }
    constexpr long long limit = std::numeric_limits<long long>::max();
    long long value = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char c = header[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int digit = c - '0';
        // Tested before multiplying, so nothing overflows. With digit 7, a value of
        // 922337203685477580 still fits and gives exactly the limit; with digit 8 it saturates. A
        // saturated value stays at the limit while the remaining characters are still checked.
        // Negating it later is also within range, as the limit is the largest magnitude reached.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}

// 429 passes under both rules, 503 only under RateLimitAndServerErrors, and 404 under neither.
bool isRetriedStatus(int status, RetryOn rule)
{
    return status == 429 || (rule == RetryOn::RateLimitAndServerErrors && status >= 500);
}

std::optional<std::chrono::milliseconds> retryWait(int attempt, const std::optional<QByteArray>& retryAfter,
                                                   std::chrono::milliseconds second)
{
    const std::optional<long long> asked = retryAfter ? parseRetryAfter(*retryAfter) : std::nullopt;
    if (!asked) {
        // Attempts count from 0: 2 << 0 gives 2 units and 2 << 1 gives 4. An unreadable header,
        // such as an HTTP date, lands here just like an absent one.
        return second * (2LL << attempt);
    }
    // 30 is still waited for; 31 gives no wait at all instead of being cut to 30.
    if (*asked > 30) {
        return std::nullopt;
    }
    // After the test above only the lower bound changes anything: 0 or -5 becomes 1, so a retry
    // never follows without a pause.
    return second * std::clamp(*asked, 1LL, 30LL);
}

}  // namespace pemu
