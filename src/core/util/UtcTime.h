#pragma once

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pemu {

// A point in time with microsecond precision (QDateTime keeps milliseconds only, and the
// offline grace is defined to the microsecond).
class UtcTime {
public:
    constexpr UtcTime() = default;
    static constexpr UtcTime fromMicroseconds(std::int64_t micros) { return UtcTime(micros); }
    static UtcTime now();

    // ISO-8601: "2026-01-02", "2026-01-02T03:04:05", "...05.123456", "...Z", "...+03:00",
    // with "T" or a space. A date alone is local midnight; a date-time without a zone is local
    // time. Anything else gives nothing.
    static std::optional<UtcTime> parse(std::string_view text);

    // "2026-01-02T03:04:05.123456Z"
    std::string toIsoString() const;

    constexpr std::int64_t microseconds() const { return m_micros; }
    QDateTime toQDateTime() const;
    static UtcTime fromQDateTime(const QDateTime& time);

    constexpr auto operator<=>(const UtcTime&) const = default;
    constexpr std::int64_t operator-(const UtcTime& other) const { return m_micros - other.m_micros; }
    constexpr UtcTime plusMicroseconds(std::int64_t delta) const { return UtcTime(m_micros + delta); }

private:
    constexpr explicit UtcTime(std::int64_t micros) : m_micros(micros) {}
    std::int64_t m_micros = 0;
};

// The present time, replaceable in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual UtcTime now() const = 0;
    static const Clock& system();
};

}  // namespace pemu
