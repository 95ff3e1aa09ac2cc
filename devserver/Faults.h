#pragma once

#include "core/util/Json.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pemu::devserver {

// What the server does instead of (or around) a route's normal answer.
//
// Order of work: wait `delay`; drop the connection when `drop` is BeforeEffect; run the route
// when nothing replaces its answer, when `commitEffect` is set or when `drop` is AfterEffect;
// drop when AfterEffect; replace status and/or body when given; add Retry-After when given.
struct Fault {
    enum class Drop { None, BeforeEffect, AfterEffect };

    std::chrono::milliseconds delay{0};
    Drop drop = Drop::None;
    std::optional<int> status;            // replaces the status (the route's effect is skipped)
    std::optional<std::string> retryAfter;  // any header text: "45", "0", "-3", an HTTP date
    std::optional<std::string> body;      // replaces the body, sent with `contentType`
    std::string contentType = "application/json";  // empty: no Content-Type header
    bool commitEffect = false;            // with a replaced answer: run the route first anyway
    std::vector<std::pair<std::string, std::string>> headers;  // added to the answer
    // With `status`: a JSON body that never ends, sent at this many bytes a second (0: as fast
    // as the client takes it) until the client goes away or the server stops.
    std::optional<std::size_t> endlessBytesPerSecond;

    // A JSON failure {"message": ...} with the given status.
    static Fault failure(int status, std::optional<std::string> retryAfter = std::nullopt,
                         std::optional<std::string> message = std::nullopt);
    static Fault delayed(std::chrono::milliseconds delay);
    static Fault droppedBeforeEffect();
    static Fault droppedAfterEffect();
    static Fault html(int status);                 // text/html page
    static Fault emptyBody(int status);            // JSON content type, no bytes
    static Fault jsonList(int status);             // [1,2,3]
    // {"message":"café"} in Latin-1 bytes, labelled "application/json; charset=iso-8859-1".
    static Fault latin1Json(int status);
    static Fault withBody(int status, std::string contentType, std::string body);
    static Fault endlessBody(int status, std::size_t bytesPerSecond);
    // A redirect answer with this Location (absolute, or a path on this server).
    static Fault redirect(int status, std::string location);

    // From the admin route's JSON: {"status", "retry_after", "delay_ms", "drop": "before"|
    // "after", "body", "content_type", "commit_effect", "kind": "html"|"empty"|"json_list"|
    // "latin1", "location"}. Raises std::invalid_argument on a malformed description.
    static Fault fromJson(const ::Json& description);
};

// Faults scripted per route ("GET" + "/auth/me", the path under the API base) and per request
// number: the 1st request to a route since the server started is number 1.
class FaultScript {
public:
    void add(const std::string& method, const std::string& path, std::vector<int> requestNumbers, const Fault& fault);
    // The next requests to the route, one fault each, in order.
    void addNext(const std::string& method, const std::string& path, const std::vector<Fault>& faults);
    // Every later request to the route (until clear()).
    void addEvery(const std::string& method, const std::string& path, const Fault& fault);
    void clear();

    // Counts a request to the route and gives its fault, if one is scripted for its number.
    std::optional<Fault> take(const std::string& method, const std::string& path);
    int requestCount(const std::string& method, const std::string& path) const;

private:
    static std::string key(const std::string& method, const std::string& path) { return method + " " + path; }

    mutable std::mutex m_mutex;
    std::map<std::string, int> m_counts;
    std::map<std::string, std::map<int, Fault>> m_numbered;
    std::map<std::string, Fault> m_every;
};

}  // namespace pemu::devserver
