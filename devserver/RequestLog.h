#pragma once

#include <chrono>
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
    std::string body;    // raw body bytes
    std::chrono::steady_clock::time_point receivedAt;

    // The first header with this name (case-insensitive).
    std::optional<std::string> header(std::string_view name) const;
    std::vector<std::string> headerNames() const;

    // Parses a request line and header lines ("GET /x HTTP/1.1\r\nA: b\r\n...").
    static LoggedRequest fromRawHead(const std::string& head);
};

// Every request the server received, in arrival order. Safe to read from any thread.
class RequestLog {
public:
    void append(LoggedRequest request);
    std::vector<LoggedRequest> all() const;
    // Requests whose method matches and whose raw path equals `path` exactly.
    std::vector<LoggedRequest> matching(std::string_view method, std::string_view path) const;
    size_t size() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LoggedRequest> m_requests;
};

}  // namespace pemu::devserver
