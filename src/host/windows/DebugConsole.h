#pragma once

#include <cstdio>

namespace pemu {

// A new console for a program started under a debugger without one: standard output and error
// go to it.
void OpenDebugConsole();

namespace detail {

// Reopens a stream on the console; 0 when it worked (freopen_s' contract). A seam for tests.
using StreamReopener = int (*)(std::FILE* stream);
void OpenDebugConsoleWith(StreamReopener reopenOnConsole);

}  // namespace detail

}  // namespace pemu
