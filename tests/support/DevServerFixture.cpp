/*
 * Starts an in-process server for one test and keeps PEMU_SERVER_URL pointed at it until
 * destruction, when the earlier environment comes back. The queries pass through to the server and
 * turn its strings into Qt ones.
 */
#include "support/DevServerFixture.h"

#include <QtGlobal>

namespace pemu::test {

DevServerFixture::DevServerFixture(devserver::DevServerOptions options)
    : m_server(std::make_unique<devserver::DevServer>(std::move(options)))
{
    m_server->start();
    // A variable set to empty text still counts as set, so the destructor can tell "put the old
    // value back" from "remove it". The save must precede qputenv(), which overwrites the value.
    if (qEnvironmentVariableIsSet("PEMU_SERVER_URL")) {
        m_previousUrl = qgetenv("PEMU_SERVER_URL");
    }
    qputenv("PEMU_SERVER_URL", baseUrl().toUtf8());
}

DevServerFixture::~DevServerFixture()
{
    m_server->stop();
    if (m_previousUrl) {
        qputenv("PEMU_SERVER_URL", *m_previousUrl);
    } else {
        qunsetenv("PEMU_SERVER_URL");
    }
}

QString DevServerFixture::baseUrl() const
{
    return QString::fromStdString(m_server->baseUrl());
}

QString DevServerFixture::apiBase() const
{
    return QString::fromStdString(m_server->apiBase());
}

std::vector<devserver::LoggedRequest> DevServerFixture::requests(const std::string& method,
                                                                 const std::string& apiPath) const
{
    return m_server->log().matching(method, devserver::DevServer::kApiPrefix + apiPath);
}

QString DevServerFixture::tokenFor(long long userId)
{
    return QString::fromStdString(m_server->tokenFor(userId));
}

}  // namespace pemu::test
