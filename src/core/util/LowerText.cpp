/*
 * Appends lower-cased UTF-8 text to a string, with a quick path for ASCII and some caseless blocks
 * and Qt for the rest. The quick path writes while it reads; at the first character it cannot
 * settle, its output is dropped and Qt maps the whole text.
 */
#include "core/util/LowerText.h"

#include <QString>

namespace pemu {

namespace {

// Text in blocks without letter case (Arabic script, general punctuation, no-break space): kept
// as it is when lower-casing. Most product names are Arabic or plain ASCII.
bool caseless(char32_t c)
{
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF)
           || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x2000 && c <= 0x206F)
           || c == 0x00A0 || c == 0x00D7 || c == 0x00B7;
}

}  // namespace

void appendLowerText(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            std::size_t run = i + 1;
            while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80)
                ++run;
            const std::size_t from = out.size();
            out.append(text.substr(i, run - i));
            for (std::size_t k = from; k < out.size(); ++k) {
                if (out[k] >= 'A' && out[k] <= 'Z')
                    out[k] = char(out[k] - 'A' + 'a');
            }
            i = run;
            continue;
        }
        // A stray continuation byte gives 0, and it or a sequence cut off by the end of the text
        // leaves the loop for Qt.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size())
            break;
        // Keeps the payload bits of the lead byte. For D8 B9 the mask is 0x1F, leaving 0x18, and
        // the loop makes it 0x639.
        char32_t code = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (!caseless(code))
            break;
        out.append(text.substr(i, length));
        i += length;
    }
    if (i == text.size())
        return;
    // Removes only what this call added; the caller's earlier text stays.
    out.resize(start);
    const QByteArray lower = QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toUtf8();
    out.append(lower.constData(), std::size_t(lower.size()));
}

}  // namespace pemu
