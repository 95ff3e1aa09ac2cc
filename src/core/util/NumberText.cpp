/*
 * Turns numbers and JSON values into text and text back into numbers, mostly through to_chars and
 * from_chars, so the locale has no say. Fixed-decimal text is rounded by hand on the exact decimal
 * digits, while other reals use the shortest digits that read back. Parsing of text ends in
 * readDecimal(), which refuses leftovers and overflow but takes underflow as zero. The lenient
 * readers turn a failure into 0; the others return an empty optional.
 */
#include "core/util/NumberText.h"

#include "core/util/FastJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace pemu {

namespace {

// The exact binary value in decimal (to_chars prints every digit when asked for enough, and
// always with a '.', whatever the locale); ties only happen on that exact text, so rounding it
// by hand gives "half away from zero" without double rounding.
std::string exactDecimal(double magnitude)
{
    std::vector<char> buffer(1500);  // 309 integer digits, the point and 1100 decimals
    // No double needs more than 1074 decimals, so 1100 show the value exactly, and the buffer has
    // room for the longest.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed, 1100);
    return std::string(buffer.data(), result.ptr);
}

// True when the number whose digits (and exponent) are in `text` is below 1 in magnitude: an
// out-of-range value is then an underflow, not an overflow.
bool belowOne(std::string_view text)
{
    // Expects text that from_chars has matched in full. It adds the position of the first
    // significant digit to the written exponent: 0.001e-400 gives -3 - 400 and is below one,
    // 123e400 gives 2 + 400 and is not.
    std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    long long leadingExponent = 0;  // decimal exponent of the first significant digit
    bool significant = false;
    long long integerDigits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (significant)
            ++integerDigits;
        else if (text[i] != '0')
            significant = true;
    }
    if (significant) {
        leadingExponent = integerDigits;
    } else if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] == '0'; ++i)
            --leadingExponent;
        --leadingExponent;
    }
    while (i < text.size() && text[i] != 'e' && text[i] != 'E')
        ++i;
    long long exponent = 0;
    if (i < text.size()) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        // The cap at each step also keeps an exponent of very many digits from overflowing the
        // long long.
        for (; i < text.size(); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000000LL);  // far beyond any double
        if (negative)
            exponent = -exponent;
    }
    return leadingExponent + exponent < 0;
}

// Lays the digits of an exponent form ("-1.25e+17") out in plain notation.
std::size_t plainFromExponentForm(char* buffer, std::string_view exponentForm)
{
    std::string digits;
    std::size_t i = 0;
    const bool negative = exponentForm[0] == '-';
    if (negative)
        ++i;
    // Collects the digits without the point. -1.25e+17 leaves 125 and exponent 17, so zeros fill
    // it up to 18 integer digits and .0 follows; 1.5e-05 leaves 15 and becomes 0.000015.
    for (; exponentForm[i] != 'e'; ++i) {
        if (exponentForm[i] != '.')
            digits += exponentForm[i];
    }
    int exponent = 0;
    // from_chars reads a minus sign but not a plus, so a plus is stepped over.
    std::from_chars(exponentForm.data() + i + (exponentForm[i + 1] == '+' ? 2 : 1), exponentForm.data() + exponentForm.size(), exponent);
    std::string text = negative ? "-" : "";
    if (exponent >= 0) {
        const std::size_t integerDigits = std::size_t(exponent) + 1;
        if (digits.size() < integerDigits)
            digits.append(integerDigits - digits.size(), '0');
        text += digits.substr(0, integerDigits);
        text += '.';
        text += digits.size() > integerDigits ? digits.substr(integerDigits) : std::string("0");
    } else {
        text += "0.";
        text.append(std::size_t(-exponent - 1), '0');
        text += digits;
    }
    std::memcpy(buffer, text.data(), text.size());
    return text.size();
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// Cuts the exact digits after the wanted decimals and rounds on the next digit alone. That digit
// is enough because nothing was rounded before: 2.5 with no decimals gives 3.
std::string fixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    // The upper limit keeps the digit after the cut inside the 1100 decimals that exactDecimal()
    // prints.
    decimals = std::clamp(decimals, 0, 1000);
    const bool negative = std::signbit(value);
    std::string exact = exactDecimal(std::fabs(value));
    const std::size_t point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<std::size_t>(decimals));
    const char next = exact[point + 1 + static_cast<std::size_t>(decimals)];
    if (next >= '5') {
        // Carries through trailing nines. 9.96875 to one decimal has digits 99 and next digit 6:
        // both nines turn to 0, a 1 goes in front, and the result is 10.0.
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
    // Taken after rounding, because a carry may have added an integer digit.
    const std::size_t integerLength = digits.size() - static_cast<std::size_t>(decimals);
    const bool allZero = digits.find_first_not_of('0') == std::string::npos;
    std::string text;
    text.reserve(digits.size() + 2);
    // A negative value that rounds to zero loses its sign: -0.4 with no decimals is 0.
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
    // Infinity equals its own rounding, so it has to be ruled out separately.
    return std::isfinite(value) && value == std::round(value);
}

std::size_t writeRealText(char* buffer, double value)
{
    // Returns a length and writes no terminator, here as in the other branches. nlohmann's
    // to_chars accepts finite values only, so this test comes first.
    if (!std::isfinite(value)) {
        std::memcpy(buffer, "null", 4);
        return 4;
    }
    // nlohmann's digits (the shortest that read back, the ones files have always held), in
    // plain notation over the range where it would switch to an exponent early.
    char* end = nlohmann::detail::to_chars(buffer, buffer + kRealTextCapacity, value);
    const std::string_view text(buffer, std::size_t(end - buffer));
    const double magnitude = std::fabs(value);
    // Text without an exponent is already plain. Below 1e-6 and from 1e21 up the exponent stays;
    // in between, 1e+17 becomes 100000000000000000.0.
    if (text.find('e') == std::string_view::npos || magnitude < 1e-6 || magnitude >= 1e21)
        return text.size();
    const std::string exponentForm(text);
    return plainFromExponentForm(buffer, exponentForm);
}

std::string shortestRealText(double value)
{
    char buffer[kRealTextCapacity];
    return std::string(buffer, writeRealText(buffer, value));
}

std::optional<double> readDecimal(std::string_view text)
{
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, value);
    // Refuses text that is only partly a number, such as 12abc. Empty text needs its own test,
    // since there the end pointer equals `last` although nothing was read.
    if (result.ptr != last || text.empty())
        return std::nullopt;
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars reports both directions with the same error and leaves `value` alone. 1e-400
        // becomes zero with its sign kept, while 1e400 is refused.
        if (!belowOne(text))
            return std::nullopt;
        value = text[0] == '-' ? -0.0 : 0.0;
    } else if (result.ec != std::errc()) {
        return std::nullopt;
    }
    // from_chars also reads inf and nan, which are not wanted as numbers.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// A string is returned without quotes or escapes, so the string "null" and a JSON null give the
// same text.
std::string valueText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return value.get<std::string>();
    case Json::value_t::null:
    case Json::value_t::discarded:
        return "null";
    case Json::value_t::number_float:
        return shortestRealText(value.get<double>());
    // The same digits as dump(), without its writer (ids are read this way for every product).
    case Json::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::array:
    case Json::value_t::object:
        return encodeJsonFast(value).toStdString();
    default:
        return value.dump();
    }
}

std::string valueText(const Json* valueOrNull)
{
    return valueOrNull ? valueText(*valueOrNull) : std::string("null");
}

// Takes JSON numbers only, never digits in a string. Integers beyond 2^53 may be rounded on the
// way to double.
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
    std::string_view trimmed = text.substr(begin, end - begin);
    // Only plain decimal forms: from_chars would also take "inf" and "nan".
    for (char c : trimmed) {
        // Checks characters, not their order: 1-2 passes here and is refused by readDecimal(),
        // which stops at the minus.
        const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed)
            return std::nullopt;
    }
    // from_chars takes no leading plus, so it is removed. Without the second test, +-5 would then
    // be read as -5.
    if (trimmed[0] == '+') {
        trimmed.remove_prefix(1);
        if (trimmed.empty() || trimmed[0] == '-')
            return std::nullopt;
    }
    return readDecimal(trimmed);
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
    // Integers skip the way through double, which would lose digits above 2^53. This test is true
    // for unsigned values too, and those above the long long maximum give no result.
    if (value.is_number_integer())
        return value.is_number_unsigned() && value.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
            ? std::nullopt
            : std::optional<long long>(value.get<long long>());
    const auto number = strictNumber(value);
    if (!number)
        return std::nullopt;
    const double truncated = std::trunc(*number);
    // The bound is 2^63. -2^63 fits in a long long and 2^63 does not, so only the upper end is
    // excluded; casting a value outside would be undefined.
    if (truncated < -9.2233720368547758e18 || truncated >= 9.2233720368547758e18)
        return std::nullopt;
    return static_cast<long long>(truncated);
}

}  // namespace pemu
