/*
 * Converts between ISO text, QDateTime and a signed count of microseconds since the Unix epoch.
 * Parsing moves one cursor from left to right, checks the ranges, lets QDateTime resolve the
 * offset or local time, and adds the microseconds last because QDateTime cannot carry them. The
 * way back uses floored division, so that times before 1970 also get a fraction that is not
 * negative.
 */
#include "core/util/UtcTime.h"

#include <QDate>
#include <QTime>

#include <chrono>
#include <cstdio>

namespace pemu {

namespace {

constexpr std::int64_t kMicrosPerMilli = 1000;
constexpr std::int64_t kMicrosPerSecond = 1000000;

// Reads exactly `count` digits at `pos`.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t count, int& out)
{
    // On failure neither the cursor nor the output changes; the cursor moves only after all digits
    // are read.
    if (pos + count > text.size())
        return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

// Rounds toward negative infinity, where plain division rounds toward zero. For -1 and 1000000 the
// quotient is 0 with remainder -1; the signs differ, so the result is -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

class SystemClock final : public Clock {
public:
    UtcTime now() const override { return UtcTime::now(); }
};

}  // namespace

UtcTime UtcTime::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return UtcTime(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

std::optional<UtcTime> UtcTime::parse(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);

    std::size_t pos = 0;
    int year = 0, month = 0, day = 0;
    // Each separator is tested for the end of the text first, then consumed by the comparison
    // itself; swapping the two would read past the view.
    if (!readDigits(text, pos, 4, year) || pos >= text.size() || text[pos++] != '-' || !readDigits(text, pos, 2, month)
        || pos >= text.size() || text[pos++] != '-' || !readDigits(text, pos, 2, day))
        return std::nullopt;
    // QDate knows the month lengths and leap years, so 2026-02-30 is refused here.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    if (pos == text.size())
        return fromQDateTime(QDateTime(date, QTime(0, 0), Qt::LocalTime));

    if (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ')
        return std::nullopt;
    ++pos;
    int hour = 0, minute = 0, second = 0;
    if (!readDigits(text, pos, 2, hour) || pos >= text.size() || text[pos++] != ':' || !readDigits(text, pos, 2, minute))
        return std::nullopt;
    std::int64_t fractionMicros = 0;
    // Seconds may be left out ("03:04" means second 0), and a fraction is read only after seconds.
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!readDigits(text, pos, 2, second))
            return std::nullopt;
        if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
            ++pos;
            std::size_t digits = 0;
            // The scale is the worth of the next digit in microseconds: ".05" adds 0 * 100000 and
            // 5 * 10000, giving 50000. Digits after the sixth are consumed but dropped, so
            // ".1234567" gives 123456.
            std::int64_t scale = 100000;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                if (digits < 6) {
                    fractionMicros += (text[pos] - '0') * scale;
                    scale /= 10;
                }
                ++digits;
                ++pos;
            }
            if (digits == 0)
                return std::nullopt;
        }
    }
    // Neither hour 24 nor a leap second 60 is accepted.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    // Stays empty when the text names no zone, which selects local time below; an explicit zero
    // offset is a different case.
    std::optional<int> offsetSeconds;
    if (pos < text.size()) {
        const char zone = text[pos];
        if (zone == 'Z' || zone == 'z') {
            offsetSeconds = 0;
            ++pos;
        } else if (zone == '+' || zone == '-') {
            ++pos;
            int offsetHours = 0, offsetMinutes = 0;
            if (!readDigits(text, pos, 2, offsetHours))
                return std::nullopt;
            // The colon and the minutes are optional: "+03", "+0300" and "+03:00" give the same
            // offset.
            if (pos < text.size() && text[pos] == ':')
                ++pos;
            if (pos < text.size() && !readDigits(text, pos, 2, offsetMinutes))
                return std::nullopt;
            if (offsetHours > 23 || offsetMinutes > 59)
                return std::nullopt;
            // The sign covers hours and minutes together: "-05:30" gives -(18000 + 1800) = -19800
            // seconds.
            offsetSeconds = (zone == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
        } else {
            return std::nullopt;
        }
    }
    if (pos != text.size())
        return std::nullopt;

    const QTime time(hour, minute, second);
    const QDateTime dateTime = offsetSeconds ? QDateTime(date, time, Qt::OffsetFromUTC, *offsetSeconds)
                                             : QDateTime(date, time, Qt::LocalTime);
    if (!dateTime.isValid())
        return std::nullopt;
    // The QDateTime was built from whole seconds, so adding the fraction here counts it once.
    return UtcTime(dateTime.toMSecsSinceEpoch() * kMicrosPerMilli + fractionMicros);
}

std::string UtcTime::toIsoString() const
{
    // For -1 microsecond the second is -1 and the rest 999999, which prints as
    // 1969-12-31T23:59:59.999999Z.
    const std::int64_t seconds = floorDiv(m_micros, kMicrosPerSecond);
    const std::int64_t micros = m_micros - seconds * kMicrosPerSecond;
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    const QDate date = utc.date();
    const QTime time = utc.time();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", date.year(), date.month(), date.day(),
                  time.hour(), time.minute(), time.second(), static_cast<long long>(micros));
    return buffer;
}

QDateTime UtcTime::toQDateTime() const
{
    // Drops the microseconds below a millisecond, toward the earlier time: 1500 becomes 1 ms and
    // -1 becomes -1 ms.
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_micros, kMicrosPerMilli), Qt::UTC);
}

UtcTime UtcTime::fromQDateTime(const QDateTime& time)
{
    return UtcTime(time.toMSecsSinceEpoch() * kMicrosPerMilli);
}

const Clock& Clock::system()
{
    static const SystemClock clock;
    return clock;
}

}  // namespace pemu
