#pragma once

#include "core/util/Json.h"

#include <optional>
#include <string>

namespace pemu {

// Fixed-point text from the exact double value, rounded half away from zero:
// 0.125 -> "0.13", 2.675 -> "2.67" (its double is below 2.675), -2.5 with 0 decimals -> "-3".
std::string fixedText(double value, int decimals);

// True when the value equals itself rounded to the nearest integer.
bool isWholeAmount(double value);

// Shortest text that reads back as the same double, with ".0" for whole values (12 -> "12.0").
std::string shortestRealText(double value);

// The text form of a stored value: a text unchanged, an integer in decimal digits, a real by
// shortestRealText, booleans as true/false, a missing or null value as "null". Lists and
// objects are written as compact JSON.
std::string valueText(const Json& value);
std::string valueText(const Json* valueOrNull);

// A JSON number that is finite, else nothing. Texts are not numbers here (strict readers).
std::optional<double> strictNumber(const Json& value);

// A decimal text (surrounding blanks allowed) that parses whole to a finite double, else nothing.
// "1e400", "inf" and "nan" are not numbers.
std::optional<double> parseNumberText(std::string_view text);

// Lenient reading: a finite number, else a text that parses, else 0.
double lenientNumber(const Json& value);
double lenientNumber(const Json* valueOrNull);

// Integer view of a JSON number (reals truncated toward zero); nothing for non-numbers or
// values outside the 64-bit range.
std::optional<long long> truncatedInteger(const Json& value);

}  // namespace pemu
