#pragma once

#include "devserver/DevServer.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pemu::test {

// An in-process stand-in server on a free port for one test. While it lives, the environment
// variable PEMU_SERVER_URL points at it, so clients made with the default address reach it.
class DevServerFixture {
public:
    explicit DevServerFixture(devserver::DevServerOptions options = {});
    ~DevServerFixture();
    DevServerFixture(const DevServerFixture&) = delete;
    DevServerFixture& operator=(const DevServerFixture&) = delete;

    devserver::DevServer& server() { return *m_server; }
    devserver::RequestLog& log() { return m_server->log(); }
    devserver::FaultScript& faults() { return m_server->faults(); }

    QString baseUrl() const;  // "http://127.0.0.1:<port>"
    QString apiBase() const;  // baseUrl() + "/api/v1/retail"

    // The logged requests to a path under the API base ("/auth/me"), in arrival order.
    std::vector<devserver::LoggedRequest> requests(const std::string& method, const std::string& apiPath) const;

    // A bearer token of a seeded user (1: all branches and permissions; 2: one branch, cashier;
    // 3: manager without settings), without a login request.
    QString tokenFor(long long userId);

private:
    std::unique_ptr<devserver::DevServer> m_server;
    std::optional<QByteArray> m_previousUrl;
};

}  // namespace pemu::test
