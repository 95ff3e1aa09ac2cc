#pragma once

#include "core/util/Json.h"

#include <optional>
#include <string>

namespace pemu {

// The value of `key` in an object; nothing when the key is absent or `object` is no object.
const Json* memberOf(const Json& object, const char* key);

// The object elements of a value that is a list, each copied; anything else gives an empty list.
Json objectMaps(const Json* value);

// A product's id in text form, as products are matched by: 5 and "5" are the same product;
// an absent id is "null".
std::string productIdText(const Json& product);

// A stored price read as the till reads it: a number, or a text that reads as one, from 0 to
// kLargestAmount; a missing, null or blank value is 0. Nothing for a negative amount, one above
// the limit, a text that is no number ("NaN", "Infinity", or "1e400", the text a number too
// large for a double is kept as) or a value of another kind: no shop charges such a price, so it
// is shown as no price and never sold.
std::optional<double> readablePrice(const Json* value);

// A stored id as a whole number: an integer, a real cut to its whole part, or a text that reads
// as a number; nothing otherwise.
std::optional<long long> wholeId(const Json* value);

}  // namespace pemu
