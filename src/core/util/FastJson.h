#pragma once

#include "core/util/Json.h"

#include <QByteArray>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pemu {

// A JSON text that Json::parse would refuse as well.
class JsonSyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The JSON reader and writer of every device file (DeviceFiles uses them; the catalog store
// calls them directly to skip copies). The catalog file of a large branch is tens of megabytes
// and nlohmann's own reader and writer take seconds for it; these give the same values and the
// same bytes, several times faster, and spread large lists over the processor's cores.

// Same result as Json::parse(text): the same value types (non-negative integers unsigned,
// negative ones signed, reals double), a leading UTF-8 byte order mark skipped, duplicate keys
// keeping the first place and the last value. Raises JsonSyntaxError where Json::parse raises:
// bad syntax, invalid UTF-8, control characters in texts, lone surrogates, numbers that
// overflow a double, anything after the value. Nesting deeper than 512 levels is refused too.
Json parseJsonFast(std::string_view text);

// Byte for byte what Json::dump() writes (compact, non-ASCII kept as UTF-8, reals in the
// shortest round-trip form). Raises Json::type_error (316) on a text that is not UTF-8.
QByteArray encodeJsonFast(const Json& value);

// Writes `document` with the value of `key` taken from `replacement` instead of the document's
// own (which may be a placeholder), so a large list shared elsewhere need not be copied in.
QByteArray encodeJsonFastWith(const Json& document, std::string_view key, const Json& replacement);

// A deep copy; large lists are copied on several threads.
Json copyJsonFast(const Json& value);

// A 64-bit fingerprint of bytes: tells a file that changed from one that did not.
std::uint64_t contentFingerprint(std::string_view bytes);

}  // namespace pemu
