#pragma once

#include "devserver/DemoData.h"
#include "devserver/Faults.h"
#include "devserver/RequestLog.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace pemu::devserver {

class RecordingHttpServer;
class DevServer;

struct DevServerOptions {
    int port = 0;                 // 0: any free port
    int products = 300;           // size of the seeded catalog
    bool adminRoutes = false;     // POST/DELETE /__faults for scripting faults from outside
    std::function<std::string()> serverTime;  // ISO-8601 UTC text; the system clock when empty
};

// What a route handler gets: the request, the answer to fill, the signed-in user and the
// server's data. Handlers run one at a time under the server's lock; the body is read before it.
struct RouteContext {
    const httplib::Request& request;
    httplib::Response& response;
    std::smatch match;                // of the route pattern over the path under the API base
    const DemoUser* user = nullptr;   // set on routes that need a token
    std::string token;                // the bearer token that was accepted
    DemoData& data;
    DevServer& server;
    const std::optional<Json>* parsedBody = nullptr;  // the body as read before the route ran

    void json(int status, const Json& body);
    void error(int status, const std::string& message);
    // 422 {"message": ..., "errors": {field: [message]}}
    void validationError(const std::string& field, const std::string& message);
    // The decoded query value, or nothing when the key is absent.
    std::optional<std::string> query(const std::string& key) const;
    // The whole number under `key` within [least, most], `fallback` when the key is absent;
    // nothing, with the 422 answer already set, when it is not such a number.
    std::optional<long long> wholeNumberQuery(const std::string& key, long long fallback, long long least, long long most,
                                              const std::string& message);
    // The body parsed as JSON; nothing when it is not one JSON document.
    std::optional<Json> jsonBody() const;
};

using RouteHandler = std::function<void(RouteContext&)>;

// A group of routes with state of its own; the server owns it for its lifetime.
class RouteModule {
public:
    virtual ~RouteModule() = default;
};

enum class Access { Token, Public };

// The stand-in retail server: 127.0.0.1 on a port chosen at start, API under "/api/v1/retail".
// Every request is logged raw; faults are scripted per route and request number.
class DevServer {
public:
    static constexpr const char* kApiPrefix = "/api/v1/retail";

    explicit DevServer(DevServerOptions options = {});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds and starts serving on a thread; returns the port. Raises std::runtime_error.
    int start();
    void stop();

    int port() const { return m_port; }
    std::string baseUrl() const;   // "http://127.0.0.1:<port>"
    std::string apiBase() const;   // baseUrl() + kApiPrefix

    RequestLog& log() { return m_log; }
    FaultScript& faults() { return m_faults; }
    const DevServerOptions& options() const { return m_options; }

    // `pattern` is a regular expression over the path under the API base ("/sales/(\\d+)").
    void handle(const std::string& method, const std::string& pattern, RouteHandler handler,
                Access access = Access::Token);
    // A route outside the API base (the admin routes); no token is asked for.
    void handleOutsideApi(const std::string& method, const std::string& pattern, RouteHandler handler);

    template <typename Module, typename... Args>
    Module& addModule(Args&&... args)
    {
        auto module = std::make_unique<Module>(*this, std::forward<Args>(args)...);
        Module& ref = *module;
        m_modules.push_back(std::move(module));
        return ref;
    }

    template <typename Module>
    Module* module()
    {
        for (auto& module : m_modules) {
            if (auto* found = dynamic_cast<Module*>(module.get())) {
                return found;
            }
        }
        return nullptr;
    }

    // Runs `f` with the data under the server's lock (for tests and set-up).
    template <typename F>
    auto withData(F&& f)
    {
        std::lock_guard lock(m_dataMutex);
        return f(m_data);
    }

    // A valid bearer token for a seeded user, without a login request.
    std::string tokenFor(long long userId);

    std::string serverTime() const;
    void setServerTime(std::function<std::string()> clock);

private:
    struct Route {
        std::string method;
        std::regex pattern;
        RouteHandler handler;
        Access access;
        bool underApi;
    };

    void dispatch(const httplib::Request& request, httplib::Response& response);
    void logCurrentRequest();
    void runRoute(bool underApi, const std::string& path, const httplib::Request& request,
                  httplib::Response& response);
    // The answer of an endless-body fault.
    void sendEndlessBody(httplib::Response& response, int status, std::size_t bytesPerSecond);
    // False when the server stopped while waiting.
    bool waitUnlessStopping(std::chrono::milliseconds delay);

    DevServerOptions m_options;
    std::unique_ptr<RecordingHttpServer> m_http;
    std::thread m_thread;
    int m_port = 0;

    RequestLog m_log;
    FaultScript m_faults;
    std::vector<Route> m_routes;
    std::vector<std::unique_ptr<RouteModule>> m_modules;

    std::recursive_mutex m_dataMutex;
    DemoData m_data;

    mutable std::mutex m_clockMutex;
    std::function<std::string()> m_clock;

    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
};

// "2026-01-02T03:04:05.123456Z"
std::string isoUtc(std::chrono::system_clock::time_point time);
std::string isoUtcNow();

}  // namespace pemu::devserver
