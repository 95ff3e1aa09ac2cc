#pragma once

#include <string>
#include <string_view>

namespace pemu {

// Appends the standard Unicode lower-case mapping of UTF-8 text. ASCII and letters without case
// (Arabic script, general punctuation) are mapped in place, which covers nearly every product
// name; anything else takes Qt's full mapping of the whole text.
void appendLowerText(std::string& out, std::string_view text);

inline std::string lowerText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendLowerText(out, text);
    return out;
}

}  // namespace pemu
