#pragma once

#include "core/util/Json.h"

#include <cstddef>
#include <optional>
#include <string>

namespace pemu::devserver {

// Limits on what a request may carry. They sit far above what the client sends (a sale or a
// purchase of a few hundred lines is a few hundred KB; an invoice photo at most 10 MB) and far
// below what would hold a route, or the memory, for long.
struct BodyLimits {
    static constexpr std::size_t kRequestBytes = 12 * 1024 * 1024;  // any body, the photo upload included
    static constexpr std::size_t kJsonBytes = 4 * 1024 * 1024;
    static constexpr int kDepth = 512;
    static constexpr std::size_t kObjectMembers = 200;
    static constexpr std::size_t kListEntries = 10000;
};

// A request body read as JSON before its route runs, outside the server's lock.
struct RequestBody {
    enum class Refusal { None, TooLarge, TooDeep, TooManyEntries, NumberOutOfRange };

    std::optional<::Json> json;  // nothing when the body is empty or not one JSON document
    Refusal refusal = Refusal::None;

    // A multipart form is left to its route; other bodies are parsed within the limits above.
    // A document with anything after it (a NUL byte included) is not JSON.
    static RequestBody read(const std::string& body, const std::string& contentType);

    // The answer to a refused body: status and message.
    int refusalStatus() const;
    std::string refusalMessage() const;
};

}  // namespace pemu::devserver
