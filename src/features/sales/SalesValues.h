#pragma once

#include "core/util/Json.h"

#include <QString>

#include <optional>

// The small rules every part of the point of sale reads its records by. Plain functions over
// the screen's records, so tests drive them without a window.
namespace pemu::sales {

// Lenient reading: a finite number as it is, else its text parsed as a decimal number, else 0
// (none, "", a text that is no number, true/false).
double num(const Json& value);

// The value of `key` in a map; null when the map has no such key (or is no map).
const Json& field(const Json& record, const char* key);

// The options' "base_decimals" (integer part, 0 when absent), kept within what a money text can
// show (0..8).
int baseDecimals(const Json& options);

// The amount with exactly the base decimals, no grouping, no currency: 1234.6 -> "1235" with 0
// decimals, "1234.60" with 2.
QString money(double amount, const Json& options);

// The text form of the options' "base_currency"; "IQD" when absent or null.
QString baseCurrency(const Json& options);

// The register session's "id" as an integer; 0 when absent or not a number. A session whose id
// is not above 0 means no register is open.
long long sessionId(const Json& session);

// How many queue entries are in this state ("queued", "needs_review").
int queueCount(const Json& queue, const char* state);

// An amount typed in a register dialog: the trimmed text as a finite decimal number, else
// nothing ("", "abc", "1e400", "inf", "nan" give nothing).
std::optional<double> typedAmount(const QString& text);

// A page number of a list page's meta read as an integer, `fallback` when absent or not a number.
int metaPage(const Json& meta, const char* key, int fallback);

}  // namespace pemu::sales
