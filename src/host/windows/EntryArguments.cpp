/*
 * Splits the process's UTF-16 command line by the Windows rules and converts each argument after
 * the program name to UTF-8.
 */
#include "EntryArguments.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace pemu {

namespace {

constexpr size_t longestConvertedText = 32767;

}  // namespace

std::vector<std::string> CollectEntryArguments()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> converted;
    for (int i = 1; i < count; ++i)
        converted.push_back(ToUtf8(arguments[i]));
    // The argument array is one block owned by this function; it is freed only after the loop has
    // copied every text out.
    LocalFree(arguments);
    return converted;
}

std::string ToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    const int length = static_cast<int>(wcsnlen(text, longestConvertedText));
    // The first call only measures: "é" is one unit but needs 2 bytes. An empty text also measures
    // 0.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes == 0)
        return {};
    std::string result(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, result.data(), bytes, nullptr, nullptr) == 0)
        return {};
    return result;
}

}  // namespace pemu
