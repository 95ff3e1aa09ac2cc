/*
 * Gives the process a console of its own and points the C output streams at it, then brings the
 * C++ streams and the engine into line. When no console can be allocated, the streams stay as they
 * were.
 */
#include "DebugConsole.h"

#include "engine/TavrinEmbedding.h"

#include <windows.h>

#include <io.h>

#include <iostream>

namespace pemu {

namespace {

int reopenOnConsoleOutput(std::FILE* stream)
{
    std::FILE* reopened = nullptr;
    return freopen_s(&reopened, "CONOUT$", "w", stream);
}

}  // namespace

void OpenDebugConsole()
{
    detail::OpenDebugConsoleWith(reopenOnConsoleOutput);
}

namespace detail {

void OpenDebugConsoleWith(StreamReopener reopenOnConsole)
{
    if (!AllocConsole())
        return;
    if (reopenOnConsole(stdout) != 0)
        _dup2(_fileno(stdout), 1);
    // Error output then goes where standard output goes.
    if (reopenOnConsole(stderr) != 0)
        _dup2(_fileno(stdout), 2);
    // Comes after both reopenings, once the streams have their final target.
    std::ios::sync_with_stdio(true);
    TavrinDesktopResyncOutputStreams();
}

}  // namespace detail

}  // namespace pemu
