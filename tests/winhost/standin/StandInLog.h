#pragma once

// The stand-ins' record of what the host did: one line per event, appended to the file named by
// PEMU_STANDIN_LOG and closed at once, so the test reads it while the host runs.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pemu::standin {

inline std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

inline void record(const std::string& line)
{
    const std::string path = environment("PEMU_STANDIN_LOG");
    if (path.empty())
        return;
    if (std::FILE* file = std::fopen(path.c_str(), "ab")) {
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
}

inline std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex.empty() ? "-" : hex;
}

inline std::string utf8Of(const wchar_t* text)
{
    if (!text)
        return "<null>";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), bytes, nullptr, nullptr);
    return result;
}

inline std::string handleText(const void* handle)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
    return text;
}

}  // namespace pemu::standin
