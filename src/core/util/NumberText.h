#pragma once

#include "core/util/Json.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pemu {

// The largest amount the retail server takes as a price or a payment. No till handles more:
// a larger one is a typing or data fault (a barcode in the amount field), never money.
inline constexpr double kLargestAmount = 1e12;

// Fixed-point text from the exact double value, rounded half away from zero:
// 0.125 -> "0.13", 2.675 -> "2.67" (its double is below 2.675), -2.5 with 0 decimals -> "-3".
std::string fixedText(double value, int decimals);

// True when the value equals itself rounded to the nearest integer.
bool isWholeAmount(double value);

// The text of a real in every query, JSON body and device file: the shortest digits that read
// back as the same double, always with a point and a digit after it. Plain notation for
// magnitudes from 1e-6 up to (not including) 1e21: 1e15 -> "1000000000000000.0", 0.00001 ->
// "0.00001", 12 -> "12.0"; outside that range the exponent form ("1e+21", "1e-07"). A value
// that is not finite gives "null", as JSON has no text for it.
std::string shortestRealText(double value);

// The same text written into `buffer` (at least kRealTextCapacity bytes); returns its length.
inline constexpr std::size_t kRealTextCapacity = 64;
std::size_t writeRealText(char* buffer, double value);

// A plain decimal number ("-12", "0.5", "1e-3"; '+' and blanks not allowed) read in the C
// locale, whatever the process locale is. Nothing when the text is not wholly such a number
// or overflows a double; a value too small for a double reads as zero, as strtod gives it.
std::optional<double> readDecimal(std::string_view text);

// The text form of a stored value: a text unchanged, an integer in decimal digits, a real by
// shortestRealText, booleans as true/false, a missing or null value as "null". Lists and
// objects are written as compact JSON.
std::string valueText(const Json& value);
std::string valueText(const Json* valueOrNull);

// A JSON number that is finite, else nothing. Texts are not numbers here (strict readers).
std::optional<double> strictNumber(const Json& value);

// A decimal text (surrounding blanks and a leading '+' allowed) that parses whole to a finite
// double, else nothing. "1e400", "inf" and "nan" are not numbers.
std::optional<double> parseNumberText(std::string_view text);

// Lenient reading: a finite number, else a text that parses, else 0.
double lenientNumber(const Json& value);
double lenientNumber(const Json* valueOrNull);

// Integer view of a JSON number (reals truncated toward zero); nothing for non-numbers or
// values outside the 64-bit range.
std::optional<long long> truncatedInteger(const Json& value);

}  // namespace pemu
