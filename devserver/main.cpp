// The stand-in retail server for the local demo: pemu_devserver [--port N] [--port-file PATH]
// [--products N]. Serves until SIGINT or SIGTERM.
#include "devserver/DevServer.h"
#include "devserver/SalesRoutes.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: pemu_devserver [--port N] [--port-file PATH] [--products N]\n";
    return 2;
}

// Reads a whole decimal number from 0 to 1000000. `out` is written only on success, so a refused
// value leaves the option's default in place.
bool readCount(const char* text, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // `end == text` catches text without digits, and a leftover character catches input such as
    // "80x". A number too large for long comes back from strtol as LONG_MAX and fails the upper
    // limit.
    if (end == text || *end != '\0' || value < 0 || value > 1000000) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    pemu::devserver::DevServerOptions options;
    options.adminRoutes = true;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options come in pairs of name and value, so a last argument without a partner is refused
        // before its name is looked at.
        if (i + 1 >= argc) {
            return usage();
        }
        const char* value = argv[++i];
        if (arg == "--port") {
            if (!readCount(value, options.port) || options.port > 65535) {
                return usage();
            }
        } else if (arg == "--products") {
            if (!readCount(value, options.products)) {
                return usage();
            }
        } else if (arg == "--port-file") {
            portFile = value;
        } else {
            return usage();
        }
    }

    // Block the stop signals before any thread starts, then wait for them here.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // New threads inherit the signal mask of the thread that creates them. If the server started
    // one earlier, SIGTERM could reach that thread and end the process without server.stop().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    pemu::devserver::DevServer server(options);
    // The demo's sales history: a few hundred sales per branch over the last 60 days.
    const std::string today = server.serverTime().substr(0, 10);
    // Filled before start(), so the first request already finds the history.
    server.module<pemu::devserver::SalesRoutes>()->withSales([&](pemu::devserver::SalesData& sales) {
        for (long long branchId : {1LL, 2LL, 3LL})
            sales.addDemoHistory(branchId, 300, today);
        return 0;
    });
    try {
        server.start();
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    if (!portFile.empty()) {
        // Written under another name and then renamed, so a process waiting for the port file
        // never reads a half-written one. This comes after start(), so the file's appearance also
        // means that the server has started.
        const std::string temp = portFile + ".tmp";
        std::ofstream(temp) << server.port() << '\n';
        if (std::rename(temp.c_str(), portFile.c_str()) != 0) {
            std::cerr << "cannot write " << portFile << ": " << std::strerror(errno) << '\n';
            return 1;
        }
    }
    std::cout << "PEMU stand-in server on " << server.apiBase() << std::endl;

    int received = 0;
    // Blocks until one of the two signals is pending; sigwait needs them blocked, as done above.
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
