#pragma once

#include "core/util/Json.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pemu {

// Nesting deeper than this is refused by the reader, and so by the writer.
inline constexpr int kMaxJsonDepth = 512;

// A JSON text that Json::parse would refuse as well, or a value the reader would refuse.
class JsonSyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Nesting deeper than kMaxJsonDepth: a hostile text rather than a malformed one.
class JsonTooDeepError : public JsonSyntaxError {
public:
    using JsonSyntaxError::JsonSyntaxError;
};

// The JSON reader and writer of every device file (DeviceFiles uses them; the catalog store
// calls them directly to skip copies). The catalog file of a large branch is tens of megabytes
// and nlohmann's own reader and writer take seconds for it; these give the same values and the
// same values and the same bytes (but for the text of reals), several times faster, and spread
// large lists over the shared worker pool.

// Same result as Json::parse(text): the same value types (non-negative integers unsigned,
// negative ones signed, reals double), a leading UTF-8 byte order mark skipped, duplicate keys
// keeping the first place and the last value. Raises JsonSyntaxError where Json::parse raises:
// bad syntax, invalid UTF-8, control characters in texts, lone surrogates, numbers that
// overflow a double, anything after the value. Nesting deeper than 512 levels is refused too.
// With NumberOverflow::keepText a number beyond a double (1e400) is read as the text of its
// digits instead ("1e400"): one such value in a server's answer then spoils only the record that
// holds it, whose readers refuse a text that is no finite number.
enum class NumberOverflow { refuse, keepText };
Json parseJsonFast(std::string_view text, NumberOverflow overflow = NumberOverflow::refuse);

// Compact JSON as Json::dump() writes it (non-ASCII kept as UTF-8), but every real in the form
// of writeRealText. Raises before writing anything that parseJsonFast would refuse:
// Json::type_error (316) on a text that is not UTF-8, JsonSyntaxError on nesting deeper than
// kMaxJsonDepth and on discarded or binary values. Every JSON body and device file is written here.
QByteArray encodeJsonFast(const Json& value);
// The same, written after the bytes `out` already holds.
void appendJsonFast(QByteArray& out, const Json& value);

// Writes `document` with the value of `key` taken from `replacement` instead of the document's
// own (which may be a placeholder), so a large list shared elsewhere need not be copied in.
QByteArray encodeJsonFastWith(const Json& document, std::string_view key, const Json& replacement);

// A deep copy; large lists are copied on several threads.
Json copyJsonFast(const Json& value);

// A 64-bit fingerprint of bytes: tells a file that changed from one that did not. Kept in
// memory only. Large inputs are fingerprinted on several threads.
std::uint64_t contentFingerprint(std::string_view bytes);

// The same fingerprint, of bytes given in several pieces one after the other.
class ContentFingerprint {
public:
    // The bytes are fingerprinted in blocks of this size, each independently, so the blocks of
    // a large input can be worked on side by side; the blocks' fingerprints are then folded.
    static constexpr std::size_t kBlock = 64 * 1024;

    ContentFingerprint();
    void add(std::string_view bytes);
    std::uint64_t result() const;

private:
    static constexpr std::size_t kStripe = 32;
    void addToBlock(const char* p, std::size_t size);
    void foldBlock();

    std::uint64_t m_lanes[4];
    std::uint64_t m_blockSize = 0;
    char m_stripe[kStripe] = {};
    std::size_t m_pending = 0;
    std::uint64_t m_folded;
    std::uint64_t m_size = 0;
};

}  // namespace pemu
