#pragma once

// A plain HTTP client of the stand-in server's API for one seeded user, for tests that look at
// the server itself rather than through the app's API client.
#include "support/DevServerFixture.h"

#include <httplib.h>
#include "core/util/Json.h"

#include <string>
#include <utility>

namespace pemu::test {

class DevServerClient {
public:
    using Json = ::Json;

    DevServerClient(DevServerFixture& server, long long userId)
        : m_http("127.0.0.1", server.server().port()), m_token(server.tokenFor(userId).toStdString())
    {
    }

    // The status and the parsed body; status 0 when the connection closed without an answer.
    std::pair<int, Json> get(const std::string& path)
    {
        const auto result = m_http.Get("/api/v1/retail" + path, headers());
        return result ? std::pair(result->status, Json::parse(result->body, nullptr, false)) : std::pair(0, Json());
    }
    std::pair<int, Json> post(const std::string& path, const std::string& body)
    {
        const auto result = m_http.Post("/api/v1/retail" + path, headers(), body, "application/json");
        return result ? std::pair(result->status, Json::parse(result->body, nullptr, false)) : std::pair(0, Json());
    }
    std::pair<int, Json> post(const std::string& path, const char* body) { return post(path, std::string(body)); }
    std::pair<int, Json> post(const std::string& path, const Json& body) { return post(path, body.dump()); }
    std::pair<int, Json> put(const std::string& path, const Json& body)
    {
        const auto result = m_http.Put("/api/v1/retail" + path, headers(), body.dump(), "application/json");
        return result ? std::pair(result->status, Json::parse(result->body, nullptr, false)) : std::pair(0, Json());
    }

private:
    httplib::Headers headers() const { return {{"Authorization", "Bearer " + m_token}, {"Accept", "application/json"}}; }

    httplib::Client m_http;
    std::string m_token;
};

}  // namespace pemu::test
