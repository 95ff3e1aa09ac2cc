#include "core/util/NumberText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace pemu {

namespace {

// glibc prints the exact binary value when asked for enough digits; ties only happen on that
// exact text, so rounding it by hand gives "half away from zero" without double rounding.
std::string exactDecimal(double magnitude)
{
    std::vector<char> buffer(1200);
    const int length = std::snprintf(buffer.data(), buffer.size(), "%.1100f", magnitude);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string fixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    decimals = std::clamp(decimals, 0, 1000);
    const bool negative = std::signbit(value);
    std::string exact = exactDecimal(std::fabs(value));
    const std::size_t point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<std::size_t>(decimals));
    const char next = exact[point + 1 + static_cast<std::size_t>(decimals)];
    if (next >= '5') {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[static_cast<std::size_t>(i)];
    }
    const std::size_t integerLength = digits.size() - static_cast<std::size_t>(decimals);
    const bool allZero = digits.find_first_not_of('0') == std::string::npos;
    std::string text;
    text.reserve(digits.size() + 2);
    if (negative && !allZero)
        text.push_back('-');
    text.append(digits, 0, integerLength);
    if (decimals > 0) {
        text.push_back('.');
        text.append(digits, integerLength, std::string::npos);
    }
    return text;
}

bool isWholeAmount(double value)
{
    return std::isfinite(value) && value == std::round(value);
}

std::string shortestRealText(double value)
{
    // nlohmann writes the shortest round-trip form and appends ".0" to whole reals, which is
    // exactly the form bodies and device files use.
    return Json(value).dump();
}

std::string valueText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return value.get<std::string>();
    case Json::value_t::null:
    case Json::value_t::discarded:
        return "null";
    default:
        return value.dump();
    }
}

std::string valueText(const Json* valueOrNull)
{
    return valueOrNull ? valueText(*valueOrNull) : std::string("null");
}

std::optional<double> strictNumber(const Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<double> parseNumberText(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;
    const std::string trimmed(text.substr(begin, end - begin));
    // Only plain decimal forms: strtod would also take "inf", "nan" and hexadecimal.
    for (char c : trimmed) {
        const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed)
            return std::nullopt;
    }
    errno = 0;
    char* parsedEnd = nullptr;
    const double number = std::strtod(trimmed.c_str(), &parsedEnd);
    if (parsedEnd != trimmed.c_str() + trimmed.size() || !std::isfinite(number))
        return std::nullopt;
    if (errno == ERANGE && std::fabs(number) > 1.0)
        return std::nullopt;
    return number;
}

double lenientNumber(const Json& value)
{
    if (const auto number = strictNumber(value))
        return *number;
    if (value.is_string()) {
        if (const auto parsed = parseNumberText(value.get_ref<const std::string&>()))
            return *parsed;
    }
    return 0.0;
}

double lenientNumber(const Json* valueOrNull)
{
    return valueOrNull ? lenientNumber(*valueOrNull) : 0.0;
}

std::optional<long long> truncatedInteger(const Json& value)
{
    if (value.is_number_integer())
        return value.is_number_unsigned() && value.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
            ? std::nullopt
            : std::optional<long long>(value.get<long long>());
    const auto number = strictNumber(value);
    if (!number)
        return std::nullopt;
    const double truncated = std::trunc(*number);
    if (truncated < -9.2233720368547758e18 || truncated >= 9.2233720368547758e18)
        return std::nullopt;
    return static_cast<long long>(truncated);
}

}  // namespace pemu
