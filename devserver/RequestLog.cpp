/*
 * Splits a raw request head into a LoggedRequest and keeps the latest requests in a bounded deque.
 * The parser fills neither the body, its size nor the arrival time, so those are left to whoever
 * builds the request before append. Adding, reading and clearing share one mutex, and the readers
 * hand out copies, which stay valid after later appends.
 */
#include "devserver/RequestLog.h"

#include <algorithm>
#include <cctype>

namespace pemu::devserver {

namespace {

bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    // Passing a negative char to std::tolower is undefined, so bytes above 127 are cast to
    // unsigned char first.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::optional<std::string> LoggedRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (sameNameIgnoringCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> LoggedRequest::headerNames() const
{
    std::vector<std::string> names;
    names.reserve(headers.size());
    for (const auto& header : headers) {
        names.push_back(header.first);
    }
    return names;
}

LoggedRequest LoggedRequest::fromRawHead(const std::string& head)
{
    LoggedRequest request;
    size_t lineStart = 0;
    bool first = true;
    // A head without a final line break still ends the loop, as lineEnd becomes its size and
    // lineStart moves two past it. A trailing line break gives one more, empty line, which is
    // skipped.
    while (lineStart <= head.size()) {
        size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = head.size();
        }
        const std::string_view line(head.data() + lineStart, lineEnd - lineStart);
        if (first) {
            first = false;
            // The target lies between the first and last space: "GET /x HTTP/1.1" has them at 3
            // and 6, giving "/x". With fewer than two spaces, method and target stay empty.
            const size_t space1 = line.find(' ');
            const size_t space2 = line.rfind(' ');
            if (space1 != std::string_view::npos && space2 > space1) {
                request.method = std::string(line.substr(0, space1));
                request.target = std::string(line.substr(space1 + 1, space2 - space1 - 1));
            }
        } else if (!line.empty()) {
            // Splitting at the first colon keeps later ones in the value, as in "Host: a:80".
            const size_t colon = line.find(':');
            if (colon != std::string_view::npos) {
                request.headers.emplace_back(std::string(line.substr(0, colon)),
                                             std::string(trimmed(line.substr(colon + 1))));
            }
        }
        lineStart = lineEnd + 2;
    }
    const size_t question = request.target.find('?');
    request.hasQuery = question != std::string::npos;
    // Without a "?", question is npos and substr takes the whole target.
    request.path = request.target.substr(0, question);
    request.query = request.hasQuery ? request.target.substr(question + 1) : std::string();
    return request;
}

void RequestLog::append(LoggedRequest request)
{
    // Must run before the cut below, or the full size of a long body would be lost.
    request.bodySize = std::max(request.bodySize, request.body.size());
    if (request.body.size() > m_bodyLimit) {
        request.body.resize(m_bodyLimit);
        request.body.shrink_to_fit();
    }
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
    while (m_requests.size() > m_kept)
        m_requests.pop_front();
}

std::vector<LoggedRequest> RequestLog::all() const
{
    std::lock_guard lock(m_mutex);
    return {m_requests.begin(), m_requests.end()};
}

std::vector<LoggedRequest> RequestLog::matching(std::string_view method, std::string_view path) const
{
    std::lock_guard lock(m_mutex);
    std::vector<LoggedRequest> found;
    for (const auto& request : m_requests) {
        if (request.method == method && request.path == path) {
            found.push_back(request);
        }
    }
    return found;
}

size_t RequestLog::size() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

}  // namespace pemu::devserver
