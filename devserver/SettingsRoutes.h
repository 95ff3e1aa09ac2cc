#pragma once

#include "devserver/DevServer.h"

namespace pemu::devserver {

// The company settings: GET /settings ("data": company, currency, cashier, print) for a user
// with "settings.view" or "settings.manage", and PUT /settings/currencies, /settings/cashier and
// /settings/print for a user with "settings.manage". Each PUT checks its body (a base currency
// among the options, and unchanged while the company is locked; known currency codes; rates
// that are numbers or texts of them within the server's limits; only the group's own keys, each
// of its type, print choices among their options) and answers 422 with the fields at fault,
// else keeps what it received. The purchase options carry the print group kept here.
class SettingsRoutes : public RouteModule {
public:
    explicit SettingsRoutes(DevServer& server);

    // The print group as kept (callers hold the server's lock, as route handlers do).
    const Json& printSettings() const { return m_print; }

    // Runs `f` with the three groups under the server's lock (tests: look at or set what is kept).
    template <typename F>
    auto withSettings(F&& f)
    {
        return m_server.withData([&](DemoData&) { return f(m_currency, m_cashier, m_print); });
    }

private:
    void show(RouteContext& context);
    void updateCurrencies(RouteContext& context);
    void updateCashier(RouteContext& context);
    void updatePrint(RouteContext& context);

    // The user may do this; otherwise 403 is answered.
    static bool allowed(RouteContext& context, bool manage);
    // The body as an object; otherwise 422 is answered.
    static std::optional<Json> objectBody(RouteContext& context);

    DevServer& m_server;
    Json m_currency;
    Json m_cashier;
    Json m_print;
};

}  // namespace pemu::devserver
