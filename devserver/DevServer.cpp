/*
 * Runs the demo HTTP server on the loopback address and sends its requests through one entry,
 * dispatch(). There a request is logged, may meet a prepared fault, and is then given to the first
 * route that fits. Route handlers run one at a time under the data lock, while the clock and the
 * stop flag have locks of their own. Routes are registered without a lock, so they must be in
 * place before start().
 */
#include "devserver/DevServer.h"

#include "devserver/AdminRoutes.h"
#include "devserver/AuthRoutes.h"
#include "devserver/CatalogRoutes.h"
#include "devserver/CustomerRoutes.h"
#include "devserver/ImportRoutes.h"
#include "devserver/PurchaseRoutes.h"
#include "devserver/ReportRoutes.h"
#include "devserver/RecordingHttpServer.h"
#include "devserver/RequestBody.h"
#include "devserver/SalesRoutes.h"
#include "devserver/SaleHistoryRoutes.h"
#include "devserver/SettingsRoutes.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <ctime>
#include <stdexcept>

namespace pemu::devserver {

namespace {

// The scheme must be written exactly as "Bearer ", with this case and one space. A header with
// nothing after it counts as no token.
std::optional<std::string> bearerToken(const httplib::Request& request)
{
    const std::string value = request.get_header_value("Authorization");
    static const std::string prefix = "Bearer ";
    if (value.size() <= prefix.size() || value.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    return value.substr(prefix.size());
}

// Serial of the request last logged on this thread. The error handler compares it with the current
// one to see whether dispatch() has already logged the request.
thread_local std::uint64_t t_loggedSerial = 0;

void setJson(httplib::Response& response, int status, const Json& body)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

}  // namespace

std::string isoUtc(std::chrono::system_clock::time_point time)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    // Whole seconds go to the calendar fields and the rest to the fraction: 1500000 microseconds
    // give 1 second and ".500000". gmtime_r fills a local struct, so threads do not share a
    // buffer.
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long long>(micros % 1000000));
    return text;
}

std::string isoUtcNow()
{
    return isoUtc(std::chrono::system_clock::now());
}

void RouteContext::json(int status, const Json& body)
{
    setJson(response, status, body);
}

void RouteContext::error(int status, const std::string& message)
{
    setJson(response, status, Json{{"message", message}});
}

// The message appears twice: as the general "message" and in a list under the field's name in
// "errors".
void RouteContext::validationError(const std::string& field, const std::string& message)
{
    setJson(response, 422, Json{{"message", message}, {"errors", Json{{field, Json::array({message})}}}});
}

// Nothing means the parameter is absent; "?q=" gives an empty string instead.
std::optional<std::string> RouteContext::query(const std::string& key) const
{
    if (!request.has_param(key.c_str())) {
        return std::nullopt;
    }
    return request.get_param_value(key.c_str());
}

// An absent parameter gives the fallback, which is not checked against the range. Unreadable or
// out-of-range text writes the 422 itself and returns nothing, so the caller must just return.
// With least 1 and most 100, "0" is refused and "100" passes.
std::optional<long long> RouteContext::wholeNumberQuery(const std::string& key, long long fallback, long long least,
                                                      long long most, const std::string& message)
{
    const std::optional<std::string> text = query(key);
    if (!text)
        return fallback;
    const std::optional<long long> value = parseIdText(*text);
    if (!value || *value < least || *value > most) {
        validationError(key, message);
        return std::nullopt;
    }
    return value;
}

// runRoute() has already parsed the body, so a handler gets a copy of that result; parsing here is
// for a context made without it.
std::optional<Json> RouteContext::jsonBody() const
{
    if (parsedBody != nullptr)
        return *parsedBody;
    return RequestBody::read(request.body, request.get_header_value("Content-Type")).json;
}

// The clock is taken from m_options, which therefore has to be initialized before it. The order of
// the modules is the order of their routes, and the first match wins.
DevServer::DevServer(DevServerOptions options)
    : m_options(std::move(options)), m_data(DemoData::seeded()), m_clock(m_options.serverTime)
{
    // Route modules. Each registers its routes with handle() and keeps its own state.
    addModule<AuthRoutes>();
    addModule<CatalogRoutes>();
    addModule<SalesRoutes>();
    // Finds SalesRoutes when a request comes, not while it is being constructed.
    addModule<CustomerRoutes>();
    addModule<PurchaseRoutes>();
    addModule<SettingsRoutes>();
    addModule<ImportRoutes>();
    addModule<SaleHistoryRoutes>();
    addModule<ReportRoutes>();
    if (m_options.adminRoutes) {
        addModule<AdminRoutes>();
    }
}

DevServer::~DevServer()
{
    stop();
}

// Calling it again while running returns the same port. After stop() it builds a new HTTP server,
// and the routes and data are kept.
int DevServer::start()
{
    if (m_http) {
        return m_port;
    }
    m_http = std::make_unique<RecordingHttpServer>();
    m_http->set_keep_alive_max_count(1000);
    // A larger body is refused with 413 while it arrives, without being kept.
    m_http->set_payload_max_length(BodyLimits::kRequestBytes);
    // A fault of a route is a plain 500; what went wrong stays in the server.
    m_http->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        // Drops headers the route had set before it threw, so they do not go out with the 500.
        response.headers.clear();
        setJson(response, 500, Json{{"message", "Server Error"}});
    });
    auto entry = [this](const httplib::Request& request, httplib::Response& response) { dispatch(request, response); };
    // httplib gets one pattern for all paths, because runRoute() does the real matching.
    const std::string any = ".*";
    m_http->Get(any, entry);
    m_http->Post(any, entry);
    m_http->Put(any, entry);
    m_http->Patch(any, entry);
    m_http->Delete(any, entry);
    // Requests that httplib refuses before routing (a malformed head, a POST without a length)
    // are logged here, so the log still holds every request.
    m_http->set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request&, httplib::Response& response) {
            // httplib also comes here for error answers written by routes. Those were logged in
            // dispatch(), and the serial keeps them from being logged twice.
            if (t_loggedSerial != RecordingHttpServer::currentRequestSerial()) {
                logCurrentRequest();
                RecordingHttpServer::closeAfterCurrentRequest();
            }
            // A 413 that already has a body is left as it is; just the empty one gets a JSON
            // message.
            if (response.status == 413 && response.body.empty()) {
                setJson(response, 413, Json{{"message", RequestBody{{}, RequestBody::Refusal::TooLarge}.refusalMessage()}});
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        }));

    // Port 0 lets the system choose a free one. A fixed port that cannot be bound becomes -1, so
    // both ways fail through the same check.
    m_port = m_options.port == 0 ? m_http->bind_to_any_port("127.0.0.1")
                                 : (m_http->bind_to_port("127.0.0.1", m_options.port) ? m_options.port : -1);
    if (m_port <= 0) {
        // Without the reset, a later start() would take the failed server for a running one.
        m_http.reset();
        throw std::runtime_error("the stand-in server could not bind to 127.0.0.1");
    }
    {
        std::lock_guard lock(m_stopMutex);
        // An earlier stop() leaves the flag set, and then each wait after a restart would end at
        // once.
        m_stopping = false;
    }
    m_thread = std::thread([http = m_http.get()] { http->listen_after_bind(); });
    // stop() before the loop runs would be lost, so wait until it does.
    for (int i = 0; i < 5000 && !m_http->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return m_port;
}

// The flag is set and signalled first, so that requests sleeping in a fault's delay wake up;
// otherwise the join would last until their delays ended. The server object goes last because the
// thread uses a plain pointer to it. Without a running server this does nothing, so the destructor
// can call it after an explicit stop().
void DevServer::stop()
{
    if (!m_http) {
        return;
    }
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    m_http->stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_http.reset();
}

std::string DevServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::string DevServer::apiBase() const
{
    return baseUrl() + kApiPrefix;
}

// The pattern must match the whole path after the API prefix: "/sales/customers" does not fit
// "/sales/customers/5". It is compiled once here, and its groups reach the handler through the
// match.
void DevServer::handle(const std::string& method, const std::string& pattern, RouteHandler handler, Access access)
{
    m_routes.push_back(Route{method, std::regex(pattern), std::move(handler), access, true});
}

// Here the pattern sees the full path, and no token is asked for.
void DevServer::handleOutsideApi(const std::string& method, const std::string& pattern, RouteHandler handler)
{
    m_routes.push_back(Route{method, std::regex(pattern), std::move(handler), Access::Public, false});
}

// Gives a working token without a login. It takes the data lock, which runRoute() already holds
// while a handler runs.
std::string DevServer::tokenFor(long long userId)
{
    std::lock_guard lock(m_dataMutex);
    if (m_data.findUser(userId) == nullptr) {
        throw std::invalid_argument("no such demo user");
    }
    return m_data.issueToken(userId, "test-device");
}

// The clock has its own lock, apart from the data lock held by handlers. With no clock set, the
// system time is used.
std::string DevServer::serverTime() const
{
    std::lock_guard lock(m_clockMutex);
    return m_clock ? m_clock() : isoUtcNow();
}

void DevServer::setServerTime(std::function<std::string()> clock)
{
    std::lock_guard lock(m_clockMutex);
    m_clock = std::move(clock);
}

// True when the full delay has passed, false as soon as the server is stopping. A delay of zero
// still checks the flag, which sendEndlessBody() uses.
bool DevServer::waitUnlessStopping(std::chrono::milliseconds delay)
{
    std::unique_lock lock(m_stopMutex);
    return !m_stopSignal.wait_for(lock, delay, [this] { return m_stopping; });
}

// Must run on the thread that serves the request, as the serial is kept per thread.
void DevServer::logCurrentRequest()
{
    t_loggedSerial = RecordingHttpServer::currentRequestSerial();
    LoggedRequest logged = LoggedRequest::fromRawHead(RecordingHttpServer::currentRawHead());
    logged.body = RecordingHttpServer::currentRawBody();
    logged.bodySize = RecordingHttpServer::currentRawBodySize();
    logged.receivedAt = std::chrono::steady_clock::now();
    m_log.append(std::move(logged));
}

// Logging comes first, so dropped requests are in the log too. The delay is waited out before
// runRoute() takes the data lock, so a slow request does not hold up the others.
void DevServer::dispatch(const httplib::Request& request, httplib::Response& response)
{
    logCurrentRequest();

    // Faults and routes see the path under the API base; anything else is not an API route.
    const std::string prefix = kApiPrefix;
    const bool underApi = request.path.compare(0, prefix.size(), prefix) == 0;
    const std::string path = underApi ? request.path.substr(prefix.size()) : request.path;
    // Just requests under the API prefix can use up a fault.
    const std::optional<Fault> fault = underApi ? m_faults.take(request.method, path) : std::nullopt;
    if (!fault) {
        runRoute(underApi, path, request, response);
        return;
    }
    if (fault->delay.count() > 0 && !waitUnlessStopping(fault->delay)) {
        RecordingHttpServer::dropCurrentConnection();
        return;
    }
    if (fault->endlessBytesPerSecond) {
        sendEndlessBody(response, fault->status.value_or(200), *fault->endlessBytesPerSecond);
        return;
    }
    if (fault->drop == Fault::Drop::BeforeEffect) {
        RecordingHttpServer::dropCurrentConnection();
        return;
    }
    const bool replaces = fault->status.has_value() || fault->body.has_value();
    // A fault that replaces the answer skips the route, so a 503 leaves the data unchanged. With
    // commitEffect the route runs and its answer is then overwritten; with a drop after the effect
    // it runs and the client gets no answer. A fault with just a delay or headers keeps the
    // route's own answer.
    if (!replaces || fault->commitEffect || fault->drop == Fault::Drop::AfterEffect) {
        runRoute(underApi, path, request, response);
    }
    if (fault->drop == Fault::Drop::AfterEffect) {
        RecordingHttpServer::dropCurrentConnection();
        return;
    }
    if (replaces) {
        // A fault with a body but no status keeps the status of the route if it ran; otherwise the
        // answer is 200.
        response.status = fault->status.value_or(response.status > 0 ? response.status : 200);
        const std::string body = fault->body.value_or(Json{{"message", "Request failed."}}.dump());
        // The route may have set a type, which would stay when the fault asks for none.
        response.headers.erase("Content-Type");
        if (fault->contentType.empty()) {
            response.body = body;  // an answer without a Content-Type header
        } else {
            response.set_content(body, fault->contentType);
        }
    }
    // These headers are added to a replaced answer and to the route's own alike.
    if (fault->retryAfter) {
        response.set_header("Retry-After", *fault->retryAfter);
    }
    for (const auto& [name, value] : fault->headers) {
        response.set_header(name, value);
    }
}

void DevServer::sendEndlessBody(httplib::Response& response, int status, std::size_t bytesPerSecond)
{
    response.status = status;
    const auto started = std::chrono::steady_clock::now();
    // httplib calls the provider after this method has returned, so the byte count is shared with
    // it instead of living on the stack.
    auto sent = std::make_shared<std::size_t>(0);
    response.set_chunked_content_provider(
        // With a charset, httplib does not compress it: the bytes are sent as they are.
        "application/json; charset=utf-8", [this, started, sent, bytesPerSecond](size_t, httplib::DataSink& sink) {
            // A list of long texts: each piece is valid JSON so far, and the list never closes.
            static const std::string opening = "{\"data\":[";
            // One item is 1000 letters, two quotes and a comma, 1003 bytes; 64 of them make a
            // piece of 64192 bytes.
            static const std::string piece = [] {
                std::string item = "\"" + std::string(1000, 'x') + "\",";
                std::string text;
                for (int i = 0; i < 64; ++i)
                    text += item;
                return text;
            }();
            const std::string& next = *sent == 0 ? opening : piece;
            std::chrono::milliseconds ahead{0};
            if (bytesPerSecond > 0) {
                // The time is counted from the start, so a late piece does not delay those after
                // it. At 100000 bytes per second, the 9-byte opening and one piece make 64201
                // bytes, and the next piece is due 642 ms after the start. A rate of 0 sends
                // without pauses.
                const auto due = started + std::chrono::microseconds(*sent * 1'000'000 / bytesPerSecond);
                ahead = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
            }
            // A piece that is already late gives a negative wait, raised to 0 here. The call is
            // still needed then, as it ends the stream when the server stops.
            if (!waitUnlessStopping(std::max(ahead, std::chrono::milliseconds(0))))
                return false;
            if (!sink.write(next.data(), next.size()))
                return false;
            *sent += next.size();
            return true;
        });
}

// The match points into the path, so the caller's string must live until the handler is done. The
// body is checked before the token, so a refused body is answered as such even without a valid
// login.
void DevServer::runRoute(bool underApi, const std::string& path, const httplib::Request& request,
                         httplib::Response& response)
{
    for (const Route& route : m_routes) {
        std::smatch match;
        if (route.underApi != underApi || route.method != request.method
            || !std::regex_match(path, match, route.pattern)) {
            continue;
        }
        // Read before the lock: a large body must not hold up every other request.
        const RequestBody body = RequestBody::read(request.body, request.get_header_value("Content-Type"));
        if (body.refusal != RequestBody::Refusal::None) {
            const std::string message = body.refusalMessage();
            // A 422 has the same shape as validationError(), with "body" as the field.
            setJson(response, body.refusalStatus(),
                    body.refusalStatus() == 422 ? Json{{"message", message}, {"errors", Json{{"body", Json::array({message})}}}}
                                                : Json{{"message", message}});
            return;
        }
        // Held until the handler returns, so handlers can use the data and the state of their
        // modules without locking.
        std::lock_guard lock(m_dataMutex);
        RouteContext context{request, response, match, nullptr, {}, m_data, *this};
        context.parsedBody = &body.json;
        if (route.access == Access::Token) {
            const std::optional<std::string> token = bearerToken(request);
            const std::optional<long long> userId = token ? m_data.userIdForToken(*token) : std::nullopt;
            // A missing header, an unknown token and a token whose user is gone all end in the
            // same 401.
            context.user = userId ? m_data.findUser(*userId) : nullptr;
            if (context.user == nullptr) {
                context.error(401, "Unauthenticated.");
                return;
            }
            context.token = *token;
        }
        route.handler(context);
        return;
    }
    // A known path with the wrong method ends here as well, with 404.
    setJson(response, 404, Json{{"message", "Not found."}});
}

}  // namespace pemu::devserver
