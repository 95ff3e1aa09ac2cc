/*
 * Builds scripted faults and decides which one, if any, a request gets. The factory functions
 * start from a default Fault, which changes nothing, and set just the fields they need; fromJson
 * combines them from an outside description. FaultScript keeps a request counter per method and
 * path beside two tables, one keyed by request number and one for standing faults. take advances
 * the counter and looks up the fault under one lock, so concurrent requests to a route get
 * distinct numbers.
 */
#include "devserver/Faults.h"

#include <stdexcept>

namespace pemu::devserver {

using Json = ::Json;

Fault Fault::failure(int status, std::optional<std::string> retryAfter, std::optional<std::string> message)
{
    Fault fault;
    fault.status = status;
    fault.retryAfter = std::move(retryAfter);
    // A given message wins; otherwise the text follows the status: 429 gives "Too Many Attempts.",
    // 503 gives "Server Error" and 404 gives "Request failed.".
    std::string text = message.value_or(status == 429 ? "Too Many Attempts." : status >= 500 ? "Server Error" : "Request failed.");
    fault.body = Json{{"message", text}}.dump();
    return fault;
}

Fault Fault::delayed(std::chrono::milliseconds delay)
{
    Fault fault;
    fault.delay = delay;
    return fault;
}

Fault Fault::droppedBeforeEffect()
{
    Fault fault;
    fault.drop = Drop::BeforeEffect;
    return fault;
}

Fault Fault::droppedAfterEffect()
{
    Fault fault;
    fault.drop = Drop::AfterEffect;
    return fault;
}

Fault Fault::html(int status)
{
    return withBody(status, "text/html; charset=UTF-8",
                    "<!DOCTYPE html><html><head><title>Not Found</title></head><body><h1>Not Found</h1></body></html>");
}

Fault Fault::emptyBody(int status)
{
    return withBody(status, "application/json", "");
}

Fault Fault::jsonList(int status)
{
    return withBody(status, "application/json", "[1,2,3]");
}

Fault Fault::latin1Json(int status)
{
    // The hex escape ends at the backslash, so the last letter is the single byte E9, which is not
    // valid UTF-8 here; a reader has to honour the charset label.
    return withBody(status, "application/json; charset=iso-8859-1", "{\"message\":\"caf\xE9\"}");
}

Fault Fault::withBody(int status, std::string contentType, std::string body)
{
    Fault fault;
    fault.status = status;
    fault.contentType = std::move(contentType);
    fault.body = std::move(body);
    return fault;
}

Fault Fault::endlessBody(int status, std::size_t bytesPerSecond)
{
    Fault fault;
    fault.status = status;
    fault.endlessBytesPerSecond = bytesPerSecond;
    return fault;
}

Fault Fault::redirect(int status, std::string location)
{
    Fault fault = withBody(status, "application/json", "{}");
    fault.headers.emplace_back("Location", std::move(location));
    return fault;
}

Fault Fault::fromJson(const Json& description)
{
    if (!description.is_object()) {
        throw std::invalid_argument("fault must be an object");
    }
    // The 200 default serves a kind or body given without a status. {"delay_ms": 500} alone
    // matches no branch below and leaves fault.status empty, so the route's own answer stands.
    const int status = description.value("status", 200);
    Fault fault;
    const std::string kind = description.value("kind", "");
    if (kind == "html") {
        fault = html(status);
    } else if (kind == "empty") {
        fault = emptyBody(status);
    } else if (kind == "json_list") {
        fault = jsonList(status);
    } else if (kind == "latin1") {
        fault = latin1Json(status);
    } else if (description.contains("body")) {
        fault = withBody(status, description.value("content_type", "application/json"),
                         description.at("body").get<std::string>());
    } else if (description.contains("status")) {
        fault = failure(status, std::nullopt,
                        description.contains("message") ? std::optional(description.at("message").get<std::string>())
                                                        : std::nullopt);
    } else if (!kind.empty()) {
        throw std::invalid_argument("unknown fault kind: " + kind);
    }
    // The settings from here on must follow the branches above, because each branch assigns a
    // whole new Fault and would wipe them out.
    if (description.contains("retry_after")) {
        fault.retryAfter = description.at("retry_after").get<std::string>();
    }
    fault.delay = std::chrono::milliseconds(description.value("delay_ms", 0));
    const std::string drop = description.value("drop", "");
    if (drop == "before") {
        fault.drop = Drop::BeforeEffect;
    } else if (drop == "after") {
        fault.drop = Drop::AfterEffect;
    } else if (!drop.empty()) {
        throw std::invalid_argument("drop must be \"before\" or \"after\"");
    }
    fault.commitEffect = description.value("commit_effect", false);
    if (description.contains("location")) {
        fault.headers.emplace_back("Location", description.at("location").get<std::string>());
    }
    return fault;
}

void FaultScript::add(const std::string& method, const std::string& path, std::vector<int> requestNumbers,
                      const Fault& fault)
{
    std::lock_guard lock(m_mutex);
    auto& numbered = m_numbered[key(method, path)];
    for (int number : requestNumbers) {
        // Replaces a fault already set for that number. A number the route's counter has already
        // passed never fires.
        numbered[number] = fault;
    }
}

void FaultScript::addNext(const std::string& method, const std::string& path, const std::vector<Fault>& faults)
{
    std::lock_guard lock(m_mutex);
    const std::string routeKey = key(method, path);
    const int seen = m_counts[routeKey];
    auto& numbered = m_numbered[routeKey];
    for (size_t i = 0; i < faults.size(); ++i) {
        // With 2 requests already counted, two faults land on numbers 3 and 4, replacing any
        // scripted there.
        numbered[seen + 1 + static_cast<int>(i)] = faults[i];
    }
}

void FaultScript::addEvery(const std::string& method, const std::string& path, const Fault& fault)
{
    std::lock_guard lock(m_mutex);
    m_every[key(method, path)] = fault;
}

// Drops the scripts but keeps m_counts, so numbering carries on: after 5 requests and a clear, the
// next one is still number 6.
void FaultScript::clear()
{
    std::lock_guard lock(m_mutex);
    m_numbered.clear();
    m_every.clear();
}

std::optional<Fault> FaultScript::take(const std::string& method, const std::string& path)
{
    std::lock_guard lock(m_mutex);
    const std::string routeKey = key(method, path);
    // Counts before looking up, so the first request is number 1, and counts even when no fault is
    // scripted.
    const int number = ++m_counts[routeKey];
    // A numbered fault takes precedence over the standing one. It stays in the map after use but
    // fires once, as the counter only rises.
    if (auto route = m_numbered.find(routeKey); route != m_numbered.end()) {
        if (auto hit = route->second.find(number); hit != route->second.end()) {
            return hit->second;
        }
    }
    if (auto every = m_every.find(routeKey); every != m_every.end()) {
        return every->second;
    }
    return std::nullopt;
}

int FaultScript::requestCount(const std::string& method, const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_counts.find(key(method, path));
    return found == m_counts.end() ? 0 : found->second;
}

}  // namespace pemu::devserver
