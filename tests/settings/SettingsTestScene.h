/*
 * Starts a server of its own for each scene and makes it the default target of RetailApi until the
 * scene is destroyed. Those defaults are shared, so scenes must not overlap: a second would
 * redirect the first, and destroying either clears the options for both.
 */
#pragma once

// The settings section against the in-process stand-in server: fake platform services (the
// protected store among them), API clients pointed at the server, user 1 with every right.
#include "core/api/RetailApi.h"
#include "devserver/SettingsRoutes.h"
#include "features/settings/RetailSettingsController.h"

#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QtTest>

#include <chrono>
#include <memory>

namespace pemu::test {

using namespace std::chrono_literals;

class SettingsScene {
public:
    SettingsScene()
    {
        // The server comes first because the API address and the token below are both taken from
        // it.
        server = std::make_unique<DevServerFixture>();
        RetailApiOptions api;
        api.apiBase = server->apiBase();
        // Keeps the retry unit at one millisecond so that tests of failing requests do not wait.
        api.retrySecond = 1ms;
        api.timeLimit = 10s;
        RetailApi::setDefaultOptionsForTesting(api);
        token = server->tokenFor(1);
    }
    ~SettingsScene() { RetailApi::setDefaultOptionsForTesting(std::nullopt); }

    RetailSettingsInputs inputs(bool offline = false, bool canView = true, bool canManage = true)
    {
        RetailSettingsInputs in;
        in.language = PemuLanguage::english;
        // Captures the scene itself, so the scene must outlive whatever holds these inputs. Each
        // call appends, which keeps repeated choices and their order.
        in.onLanguageChanged = [this](PemuLanguage language) { languagesChosen.append(language); };
        in.accessToken = token;
        in.companyName = QStringLiteral("Session company");
        in.userName = QStringLiteral("Sara");
        in.offline = offline;
        in.canView = canView;
        in.canManage = canManage;
        return in;
    }

    devserver::SettingsRoutes& routes() { return *server->server().module<devserver::SettingsRoutes>(); }
    std::size_t count(const std::string& method, const std::string& path) const
    {
        return server->requests(method, path).size();
    }
    // The raw body of the last request to the path.
    QByteArray lastBody(const std::string& method, const std::string& path) const
    {
        const auto logged = server->requests(method, path);
        return logged.empty() ? QByteArray() : QByteArray::fromStdString(logged.back().body);
    }

    FakePlatform platform;
    std::unique_ptr<DevServerFixture> server;
    QString token;
    QList<PemuLanguage> languagesChosen;
};

}  // namespace pemu::test
