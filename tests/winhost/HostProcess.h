#pragma once

// Starts PEMU_Retail.exe from the stage folder with the stand-ins, reads what they recorded and
// what the program wrote, and ends it.

#include <windows.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace pemu::wintest {

struct LaunchOptions {
    std::wstring arguments;                          // after the program name, as typed
    std::map<std::string, std::string> environment;  // PEMU_STANDIN_* settings
    DWORD creationFlags = 0;                          // e.g. DETACHED_PROCESS
    WORD showMode = SW_SHOWDEFAULT;                   // STARTUPINFO show mode when not SW_SHOWDEFAULT
    bool underDebugger = false;                       // started as a debuggee, no parent console
    bool fromConsole = false;                         // started by a process with a console of its own
    std::wstring folder;                              // program folder; the stage folder when empty
};

class HostProcess {
public:
    explicit HostProcess(LaunchOptions options);
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool started() const { return started_; }
    // The recorded lines so far.
    std::vector<std::string> log() const;
    // The first recorded line that starts with prefix, waiting for it while the program runs.
    std::string waitFor(const std::string& prefix, int after = 0) const;
    // The main window, as the stand-in engine saw it become the view's parent.
    HWND mainWindow() const;
    // Closes the main window and waits for the exit code; -1 when it did not end in time.
    long closeAndWait();
    long waitForExit();
    std::string standardOutput();
    std::string standardError();

    static std::wstring stageFolder();
    // The go-between of fromConsole: run in a new console, it starts the program given on its
    // command line and ends with the program's exit code.
    static int startFromConsole(const wchar_t* commandLine);

private:
    void startPlain(const std::wstring& program, std::wstring commandLine, const std::wstring& folder);
    void startUnderDebugger(const std::wstring& program, std::wstring commandLine, const std::wstring& folder);
    void readPipes();

    LaunchOptions options_;
    std::string logPath_;
    bool started_ = false;
    HANDLE process_ = nullptr;
    HANDLE outputRead_ = nullptr;
    HANDLE errorRead_ = nullptr;
    HANDLE outputWrite_ = nullptr;
    HANDLE errorWrite_ = nullptr;
    std::string output_;
    std::string error_;
    std::thread debugger_;
    HANDLE debuggeeReady_ = nullptr;
    bool pipesRead_ = false;
};

// A pipe whose writing end a child inherits (as its standard output or error), read here.
void makeChildPipe(HANDLE& readEnd, HANDLE& writeEnd);

// Lines of a log whose text starts with prefix.
std::vector<std::string> linesStartingWith(const std::vector<std::string>& log, const std::string& prefix);
// The value of key=value in a recorded line; empty when absent.
std::string fieldOf(const std::string& line, const std::string& key);

}  // namespace pemu::wintest
