#pragma once

// What the sign-in gate tests share: the stand-in server, the fake platform (store, scripted
// verification), a settable clock for the API client and a workspace that records its inputs.

#include "core/api/RetailApi.h"
#include "core/auth/RetailAuthGate.h"
#include "core/session/ProtectedStore.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QtTest>

#include <chrono>
#include <memory>
#include <vector>

namespace pemu::test {

inline const QString kSessionKey = QStringLiteral("pemu.retail.session.v1");
inline const QString kLastOnlineKey = QStringLiteral("pemu.retail.last_online.v1");
inline const QString kQuickUnlockKey = QStringLiteral("pemu.retail.quick_unlock.v1");
inline constexpr std::int64_t kDayMicros = 24LL * 60 * 60 * 1'000'000;

class SettableClock : public Clock {
public:
    UtcTime time = UtcTime::now();
    UtcTime now() const override { return time; }
};

// A workspace that keeps every set of inputs it was given.
class RecordingWorkspace : public QWidget, public WorkspaceView {
public:
    RecordingWorkspace(const WorkspaceInputs& inputs, QWidget* parent) : QWidget(parent) { received.push_back(inputs); }

    QWidget* widget() override { return this; }
    void setInputs(const WorkspaceInputs& inputs) override { received.push_back(inputs); }
    const WorkspaceInputs& inputs() const { return received.back(); }

    std::vector<WorkspaceInputs> received;
};

// Demo accounts of the stand-in server.
struct DemoLogin {
    const char* login;
    const char* password;
};
inline constexpr DemoLogin kOwner{"07700000001", "owner123"};        // branches 1, 2, 3
inline constexpr DemoLogin kCashier{"07700000002", "cashier123"};    // branch 2 only
inline constexpr DemoLogin kManager{"07700000003", "manager123"};    // branches 1, 3

class AuthGateHarness {
public:
    explicit AuthGateHarness(std::chrono::milliseconds timeLimit = std::chrono::milliseconds(3000))
    {
        RetailApi::setDefaultOptionsForTesting(RetailApiOptions{.apiBase = server.apiBase(),
                                                                .timeLimit = timeLimit,
                                                                .retrySecond = std::chrono::milliseconds(1),
                                                                .clock = &clock});
    }
    ~AuthGateHarness()
    {
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        closeConnections();
    }

    // Lets clients that are gone close their kept-alive connections, so the server stops at once.
    static void closeConnections()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    void stopServer()
    {
        closeConnections();
        server.server().stop();
    }

    // A session saved by an earlier run of the program, signed in `daysAgo` days ago.
    RetailSession storeSignedIn(DemoLogin account, bool quickUnlock, std::int64_t daysAgo = 0)
    {
        const UtcTime now = clock.time;
        clock.time = now.plusMicroseconds(-daysAgo * kDayMicros);
        // Set-up, not the case under test: a generous limit whatever the harness's own.
        RetailApi api(RetailApiOptions{.apiBase = server.apiBase(),
                                       .timeLimit = std::chrono::seconds(60),
                                       .retrySecond = std::chrono::milliseconds(1),
                                       .clock = &clock});
        RetailSession session = awaitTask(api.login(QString::fromLatin1(account.login),
                                                    QString::fromLatin1(account.password)));
        awaitTask(api.setQuickUnlock(quickUnlock));
        clock.time = now;
        return session;
    }

    std::optional<QString> stored(const QString& key) { return awaitTask(ProtectedStore().read(key)); }
    void store(const QString& key, const QString& value) { awaitTask(ProtectedStore().write(key, value)); }

    std::unique_ptr<RetailAuthGate> makeGate(PemuLanguage language = PemuLanguage::arabic)
    {
        auto gate = std::make_unique<RetailAuthGate>(
            language, [this](PemuLanguage chosen) { languageRequests.append(chosen); },
            [this](const WorkspaceInputs& inputs, QWidget* parent) {
                ++workspacesMade;
                return new RecordingWorkspace(inputs, parent);
            });
        gate->resize(1000, 760);
        gate->show();
        return gate;
    }

    static RecordingWorkspace* workspaceOf(const RetailAuthGate& gate)
    {
        return dynamic_cast<RecordingWorkspace*>(gate.workspace());
    }

    int requestCount(const std::string& method, const std::string& apiPath)
    {
        return int(server.requests(method, apiPath).size());
    }

    FakePlatform platform;
    DevServerFixture server;
    SettableClock clock;
    int workspacesMade = 0;
    QList<PemuLanguage> languageRequests;
};

}  // namespace pemu::test
