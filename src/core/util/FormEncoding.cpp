/*
 * Builds form-encoded query text: formEncode() maps one key or value byte by byte, and formQuery()
 * joins the results. An & or = inside a key or value comes out as %26 or %3D, so it cannot be
 * taken for a separator.
 */
#include "core/util/FormEncoding.h"

namespace pemu {

std::string formEncode(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte is the worst case, so the string never grows again.
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Unsigned, so that bytes from 0x80 up give a hex index of 8 to 15.
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
        if (kept) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

std::string formQuery(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string query;
    for (const auto& [key, value] : pairs) {
        if (!query.empty())
            query += '&';
        query += formEncode(key);
        if (!value.empty()) {
            query += '=';
            query += formEncode(value);
        }
    }
    return query;
}

}  // namespace pemu
