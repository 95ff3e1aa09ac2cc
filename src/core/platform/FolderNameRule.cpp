#include "core/platform/FolderNameRule.h"

namespace pemu {

namespace {

bool isForbiddenInFolderName(char16_t c)
{
    switch (c) {
    case u'<': case u'>': case u':': case u'"': case u'/': case u'\\': case u'|': case u'?': case u'*':
        return true;
    default:
        return false;
    }
}

// Unicode white space of the basic plane: the controls TAB to CR, NEL and the separators
// (Zs, Zl, Zp).
bool isWhiteSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

}  // namespace

std::optional<std::u16string> cleanFolderNameText(std::u16string_view name)
{
    std::u16string cleaned(name);
    for (char16_t& c : cleaned) {
        if (isForbiddenInFolderName(c))
            c = u'_';
    }
    size_t end = cleaned.size();
    while (end > 0 && isWhiteSpace(cleaned[end - 1]))
        --end;
    while (end > 0 && cleaned[end - 1] == u'.')
        --end;
    // Never cut a surrogate pair in half: half a character is not a valid file name.
    if (end > 255)
        end = isHighSurrogate(cleaned[254]) ? 254 : 255;
    cleaned.resize(end);
    if (cleaned.empty())
        return std::nullopt;
    return cleaned;
}

std::u16string composeSupportFolderText(std::u16string_view base, std::u16string_view companyName,
    std::u16string_view productName, std::u16string_view programBaseName)
{
    if (base.empty())
        return {};
    std::u16string folder(base);
    if (const auto company = cleanFolderNameText(companyName))
        folder += u'/' + *company;
    const auto product = cleanFolderNameText(productName);
    folder += u'/';
    folder += product ? std::u16string_view(*product) : programBaseName;
    return folder;
}

}  // namespace pemu
