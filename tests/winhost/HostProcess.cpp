/*
 * Launches PEMU_Retail.exe for the Wine tests and lets a test watch it from outside. The
 * constructor prepares the environment and starts the program plainly, from a new console or under
 * a debugger thread. From then on a test polls the log file whose path the program was given in
 * PEMU_STANDIN_LOG, while standard output and error wait in pipes that are read once. The
 * destructor ends a program that still runs, joins the debugger thread and only then closes the
 * handles.
 */
#include "HostProcess.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace pemu::wintest {

namespace {

// Generous: Wine on a busy machine. Waits end as soon as their condition holds.
constexpr DWORD patienceMs = 120000;
constexpr DWORD pollMs = 10;

// Keeps only the low byte of each character, so the text has to be ASCII to come through
// unchanged.
std::string narrow(const std::wstring& text)
{
    std::string result;
    for (wchar_t c : text)
        result += static_cast<char>(c);
    return result;
}

// What the ended program left in a pipe. Never waits for the pipe's end: a process that the
// program started (Wine starts its desktop process from the first program that opens a window)
// may hold the writing end for ever.
std::string readWaiting(HANDLE pipe)
{
    std::string text;
    char buffer[4096];
    DWORD waiting = 0;
    DWORD got = 0;
    // ReadFile on an empty pipe would block while a writing end is open, so each read follows a
    // peek that saw bytes. With 5000 bytes waiting, the loop reads 4096, then 904, then stops.
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0
        && ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

// Large enough for all the program writes, which is read only once it has ended.
constexpr DWORD pipeBytes = 1 << 16;

int nextLogNumber()
{
    static int number = 0;
    return ++number;
}

}  // namespace

// Both ends start out inheritable; the reading end then loses that, so a child receives the
// writing end alone.
void makeChildPipe(HANDLE& readEnd, HANDLE& writeEnd)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    CreatePipe(&readEnd, &writeEnd, &inheritable, pipeBytes);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
}

std::wstring HostProcess::stageFolder()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L'\\'));
    return folder + L"\\stage";
}

HostProcess::HostProcess(LaunchOptions options)
    : options_(std::move(options))
{
    const std::wstring folder = options_.folder.empty() ? stageFolder() : options_.folder;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    logPath_ = narrow(temp) + "pemu-standin-" + std::to_string(GetCurrentProcessId()) + "-"
        + std::to_string(nextLogNumber()) + ".log";
    // Process ids are reused, and lines left by an earlier run under the same name would satisfy
    // waitFor at once.
    DeleteFileA(logPath_.c_str());

    std::map<std::string, std::string> environment = options_.environment;
    environment["PEMU_STANDIN_LOG"] = logPath_;
    // The variables are set in this process and inherited by the child, so they outlast one
    // launch. A variable that must not carry over to the next HostProcess belongs in this list.
    for (const char* name : {"PEMU_STANDIN_FAIL", "PEMU_STANDIN_DPI", "PEMU_STANDIN_CLAIM", "PEMU_STANDIN_CLOSE_AFTER_FRAME", "WINEDEBUG"})
        SetEnvironmentVariableA(name, nullptr);
    // Wine's own messages stay out of the program's output unless a test asks for them.
    SetEnvironmentVariableA("WINEDEBUG", "-all");
    // Comes after the WINEDEBUG default, so a test's own value wins.
    for (const auto& [name, value] : environment)
        SetEnvironmentVariableA(name.c_str(), value.c_str());

    const std::wstring program = folder + L"\\PEMU_Retail.exe";
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!options_.arguments.empty())
        commandLine += L" " + options_.arguments;

    if (options_.underDebugger) {
        startUnderDebugger(program, commandLine, folder);
    } else if (options_.fromConsole) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        // Here process_ is a second copy of this test program, which owns the new console; the
        // real command line follows the marker that startFromConsole looks for.
        options_.creationFlags |= CREATE_NEW_CONSOLE;
        startPlain(self, L"\"" + std::wstring(self) + L"\" --start-from-console " + commandLine, folder);
    } else {
        startPlain(program, commandLine, folder);
    }
}

HostProcess::~HostProcess()
{
    if (process_) {
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_, 99);
        WaitForSingleObject(process_, patienceMs);
    }
    // The debug loop ends on the program's exit event, so the join comes after the program was
    // ended. The thread uses debuggeeReady_ and the writing ends, so it must be over before
    // handles are closed.
    if (debugger_.joinable())
        debugger_.join();
    readPipes();
    DeleteFileA(logPath_.c_str());
    for (HANDLE handle : {process_, outputRead_, errorRead_, outputWrite_, errorWrite_, debuggeeReady_}) {
        if (handle)
            CloseHandle(handle);
    }
}

void HostProcess::startPlain(const std::wstring& program, std::wstring commandLine, const std::wstring& folder)
{
    makeChildPipe(outputRead_, outputWrite_);
    makeChildPipe(errorRead_, errorWrite_);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = outputWrite_;
    startup.hStdError = errorWrite_;
    if (options_.showMode != SW_SHOWDEFAULT) {
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = options_.showMode;
    }
    PROCESS_INFORMATION info{};
    started_ = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, options_.creationFlags, nullptr,
        folder.c_str(), &startup, &info);
    // The child has its own copies by now. Left open, these inheritable handles would pass to the
    // next child as well; nulling them keeps the destructor from closing them twice.
    CloseHandle(outputWrite_);
    CloseHandle(errorWrite_);
    outputWrite_ = errorWrite_ = nullptr;
    if (started_) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
    }
}

void HostProcess::startUnderDebugger(const std::wstring& program, std::wstring commandLine, const std::wstring& folder)
{
    // Only the thread that started a debuggee may wait for its events.
    debuggeeReady_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // With standard handles, so that reopening them on the new console shows.
    makeChildPipe(outputRead_, outputWrite_);
    makeChildPipe(errorRead_, errorWrite_);
    // The thread outlives this call, so it takes copies of the strings; mutable because
    // CreateProcessW may write into the command line.
    debugger_ = std::thread([this, program, commandLine, folder]() mutable {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = outputWrite_;
        startup.hStdError = errorWrite_;
        PROCESS_INFORMATION info{};
        const BOOL created = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                DEBUG_ONLY_THIS_PROCESS | DETACHED_PROCESS, nullptr, folder.c_str(), &startup, &info);
        CloseHandle(outputWrite_);
        CloseHandle(errorWrite_);
        outputWrite_ = errorWrite_ = nullptr;
        if (!created) {
            // Signalled on failure too, or the constructor would sit out the full wait.
            SetEvent(debuggeeReady_);
            return;
        }
        CloseHandle(info.hThread);
        // process_ belongs to the object and info.hProcess to this thread, so each is closed once.
        // Both process_ and started_ are set before the event that lets the constructor go on.
        DuplicateHandle(GetCurrentProcess(), info.hProcess, GetCurrentProcess(), &process_, 0, FALSE, DUPLICATE_SAME_ACCESS);
        started_ = true;
        SetEvent(debuggeeReady_);
        for (;;) {
            DEBUG_EVENT event{};
            if (!WaitForDebugEvent(&event, patienceMs))
                break;
            DWORD status = DBG_CONTINUE;
            // The debugger owns the file handles that arrive with these events and has to close
            // them.
            if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            // Windows raises a breakpoint in a debuggee as it starts, which is swallowed here.
            // Other exceptions go back to the program, whose own handlers would otherwise never
            // see them.
            if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT
                && event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            // The debuggee stands still until this call, so even the exit event is continued
            // before the loop ends.
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
            if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT)
                break;
        }
        CloseHandle(info.hProcess);
    });
    WaitForSingleObject(debuggeeReady_, patienceMs);
}

// Runs in the copy that owns the console. From "check.exe --start-from-console prog.exe x" it
// starts "prog.exe x", waits without limit and returns its exit code, or 98 if it could not start.
// The marker must be present.
int HostProcess::startFromConsole(const wchar_t* commandLine)
{
    std::wstring line(commandLine);
    const std::wstring marker = L"--start-from-console ";
    line = line.substr(line.find(marker) + marker.size());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return 98;
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return static_cast<int>(code);
}

// Reads the whole file afresh on each call; a file that does not exist yet gives an empty list.
std::vector<std::string> HostProcess::log() const
{
    std::vector<std::string> lines;
    std::ifstream file(logPath_, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string HostProcess::waitFor(const std::string& prefix, int after) const
{
    const ULONGLONG deadline = GetTickCount64() + patienceMs;
    for (;;) {
        // Asked before the log is read, so lines written just before the program ended are still
        // found in the last look.
        const bool ended = !process_ || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
        const std::vector<std::string> lines = log();
        for (size_t i = static_cast<size_t>(after); i < lines.size(); ++i) {
            if (lines[i].rfind(prefix, 0) == 0)
                return lines[i];
        }
        if (ended || GetTickCount64() > deadline)
            return {};
        Sleep(pollMs);
    }
}

// Waits for the "view-parent" line and reads its window field as hexadecimal: "window=1a2b" gives
// handle 0x1a2b. Null if the line never comes.
HWND HostProcess::mainWindow() const
{
    const std::string line = waitFor("view-parent");
    const std::string handle = fieldOf(line, "window");
    if (handle.empty())
        return nullptr;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(handle, nullptr, 16)));
}

long HostProcess::closeAndWait()
{
    if (HWND window = mainWindow())
        PostMessageW(window, WM_CLOSE, 0, 0);
    return waitForExit();
}

// Returns -1 both for a program that never started and for one still running after the wait.
long HostProcess::waitForExit()
{
    if (!process_ || WaitForSingleObject(process_, patienceMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<long>(code);
}

// Drains the pipes a single time and keeps the text, so callers wait for the exit first; output
// that arrives later is not picked up.
void HostProcess::readPipes()
{
    if (pipesRead_)
        return;
    pipesRead_ = true;
    if (outputRead_)
        output_ = readWaiting(outputRead_);
    if (errorRead_)
        error_ = readWaiting(errorRead_);
}

std::string HostProcess::standardOutput()
{
    waitForExit();
    readPipes();
    return output_;
}

std::string HostProcess::standardError()
{
    waitForExit();
    readPipes();
    return error_;
}

std::vector<std::string> linesStartingWith(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : log) {
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    }
    return found;
}

// Words are split at white space, so a value cannot contain a space. A missing key and an empty
// value both give an empty string.
std::string fieldOf(const std::string& line, const std::string& key)
{
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        if (word.rfind(key + "=", 0) == 0)
            return word.substr(key.size() + 1);
    }
    return {};
}

}  // namespace pemu::wintest
