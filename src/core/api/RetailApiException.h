#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

// The one failure of a server call. `message` is what the user is shown; an absent status
// means no answer arrived (time-out, no connection), which callers treat as being offline.
class RetailApiException : public std::runtime_error {
public:
    explicit RetailApiException(const QString& message, std::optional<int> statusCode = std::nullopt,
                                std::optional<std::chrono::seconds> retryAfter = std::nullopt)
        : std::runtime_error(message.toStdString()), m_message(message), m_statusCode(statusCode),
          m_retryAfter(retryAfter)
    {
    }

    const QString& message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }
    // Whole seconds of the answer's Retry-After header, when it was an integer.
    std::optional<std::chrono::seconds> retryAfter() const { return m_retryAfter; }

private:
    QString m_message;
    std::optional<int> m_statusCode;
    std::optional<std::chrono::seconds> m_retryAfter;
};

// A successful answer whose content is not what the endpoint promises (for example the
// product operation results are not a list). Not a server failure: callers word it themselves.
class RetailApiFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
