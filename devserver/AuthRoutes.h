#pragma once

#include "devserver/DevServer.h"

namespace pemu::devserver {

// POST /auth/login, GET /auth/me, POST /auth/logout, GET /bootstrap.
class AuthRoutes : public RouteModule {
public:
    explicit AuthRoutes(DevServer& server);

    // Days a new token stays valid (only reported to the client in "expires_at").
    static constexpr int kTokenDays = 30;
};

// The integer value of a query text of decimal digits (an optional "-" first), else nothing.
std::optional<long long> parseIdText(const std::string& text);

}  // namespace pemu::devserver
