#pragma once

// A tiny check list for the Wine test programs: one line per check, and the closing count.

#include <cstdio>
#include <string>

namespace pemu::wintest {

struct Tally {
    int passed = 0;
    int failed = 0;
};

inline Tally& tally()
{
    static Tally counts;
    return counts;
}

inline bool check(bool ok, const std::string& name, const std::string& detail = {})
{
    if (ok) {
        ++tally().passed;
        std::printf("ok   %s\n", name.c_str());
    } else {
        ++tally().failed;
        std::printf("FAIL %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
    std::fflush(stdout);
    return ok;
}

template <typename A, typename B>
bool checkEqual(const A& actual, const B& expected, const std::string& name)
{
    return check(actual == expected, name, "got " + std::to_string(actual) + ", expected " + std::to_string(expected));
}

inline bool checkText(const std::string& actual, const std::string& expected, const std::string& name)
{
    return check(actual == expected, name, "got \"" + actual + "\", expected \"" + expected + "\"");
}

// The closing line that the test scripts read.
inline int finish(const char* suite)
{
    std::printf("%s: %d passed, %d failed\n", suite, tally().passed, tally().failed);
    std::fflush(stdout);
    return tally().failed == 0 ? 0 : 1;
}

}  // namespace pemu::wintest
