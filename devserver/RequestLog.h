#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemu::devserver {

// One request exactly as it reached the server.
struct LoggedRequest {
    std::string method;
    std::string target;  // raw path and query as received, undecoded
    std::string path;    // the raw part of target before "?"
    std::string query;   // the raw part after "?" (empty when there is none)
    bool hasQuery = false;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order received
    std::string body;    // raw body bytes, cut after RequestLog's body limit
    std::size_t bodySize = 0;  // how many body bytes arrived, also those cut off
    std::chrono::steady_clock::time_point receivedAt;

    // The first header with this name (case-insensitive).
    std::optional<std::string> header(std::string_view name) const;
    std::vector<std::string> headerNames() const;

    // Parses a request line and header lines ("GET /x HTTP/1.1\r\nA: b\r\n...").
    static LoggedRequest fromRawHead(const std::string& head);
};

// The requests the server received, in arrival order: the most recent ones, each body cut after
// a limit, so a long-running server or a flood of large bodies keeps a bounded log. Safe to read
// from any thread.
class RequestLog {
public:
    static constexpr std::size_t kDefaultKept = 2000;
    static constexpr std::size_t kDefaultBodyLimit = 16 * 1024;

    explicit RequestLog(std::size_t kept = kDefaultKept, std::size_t bodyLimit = kDefaultBodyLimit)
        : m_kept(kept), m_bodyLimit(bodyLimit)
    {
    }

    void append(LoggedRequest request);
    std::vector<LoggedRequest> all() const;
    // Requests whose method matches and whose raw path equals `path` exactly.
    std::vector<LoggedRequest> matching(std::string_view method, std::string_view path) const;
    size_t size() const;
    void clear();

private:
    const std::size_t m_kept;
    const std::size_t m_bodyLimit;
    mutable std::mutex m_mutex;
    std::deque<LoggedRequest> m_requests;
};

}  // namespace pemu::devserver
