#include "core/api/RetailApi.h"

#include "core/platform/PlatformServices.h"
#include "core/util/Uuid.h"

#include <cstdint>

// Every operation takes what it needs (transport, store, clock) before its first wait and
// never touches the client after it, so a client destroyed while a call waits is safe.
// Tasks are awaited as named variables: GCC 12 destroys temporaries of a co_await expression
// twice.

namespace {

const QString kSessionKey = QStringLiteral("pemu.retail.session.v1");
const QString kLastOnlineKey = QStringLiteral("pemu.retail.last_online.v1");
const QString kQuickUnlockKey = QStringLiteral("pemu.retail.quick_unlock.v1");
const QString kDeviceIdKey = QStringLiteral("pemu.retail.device_id.v1");

constexpr std::int64_t kOfflineGraceMicroseconds = 7LL * 24 * 60 * 60 * 1'000'000;

QCoro::Task<void> storeSession(ProtectedStore store, RetailSession session, const pemu::Clock* clock,
                               bool renewLastOnline = true)
{
    auto writeSession = store.write(kSessionKey, session.toStorage());
    co_await writeSession;
    if (!renewLastOnline)
        co_return;
    auto writeTime = store.write(kLastOnlineKey, QString::fromStdString(clock->now().toIsoString()));
    co_await writeTime;
}

QCoro::Task<void> clearStoredSession(ProtectedStore store)
{
    for (const QString& key : {kSessionKey, kLastOnlineKey, kQuickUnlockKey}) {
        auto remove = store.remove(key);
        co_await remove;
    }
}

QCoro::Task<bool> quickUnlockFlag(ProtectedStore store)
{
    auto read = store.read(kQuickUnlockKey);
    const std::optional<QString> flag = co_await read;
    co_return flag == QStringLiteral("true");
}

}  // namespace

QCoro::Task<RetailSession> RetailApi::login(QString login, QString password)
{
    const std::shared_ptr<pemu::ApiTransport> transport = m_transport;
    ProtectedStore store = m_store;
    const pemu::Clock* clock = &this->clock();
    auto makeDeviceId = deviceId(store);
    const QString device = co_await makeDeviceId;

    Json body = Json::object();
    body["login"] = login.trimmed().toStdString();
    body["password"] = password.toStdString();
    body["device_uuid"] = device.toStdString();
    body["device_name"] = "PEMU windows";
    body["platform"] = "windows";
    body["app_version"] = "1.1.0";
    auto call = request(transport, QStringLiteral("POST"), QStringLiteral("/auth/login"), std::move(body));
    Json answer = co_await call;

    RetailSession session = RetailSession::fromLogin(std::move(answer));
    auto save = storeSession(store, session, clock);
    co_await save;
    co_return session;
}

QCoro::Task<RetailSession> RetailApi::refresh(RetailSession session)
{
    ProtectedStore store = m_store;
    const pemu::Clock* clock = &this->clock();
    auto call = request(m_transport, QStringLiteral("GET"), QStringLiteral("/auth/me"), std::nullopt,
                        session.accessToken());
    Json answer = co_await call;

    RetailSession refreshed = session.refreshed(std::move(answer));
    auto save = storeSession(store, refreshed, clock);
    co_await save;
    co_return refreshed;
}

QCoro::Task<void> RetailApi::logout(QString token)
{
    ProtectedStore store = m_store;
    try {
        auto call = request(m_transport, QStringLiteral("POST"), QStringLiteral("/auth/logout"), std::nullopt, token);
        co_await call;
    } catch (...) {
        // Signing out on this device must not depend on the server hearing about it.
    }
    auto clear = clearStoredSession(store);
    co_await clear;
}

QCoro::Task<void> RetailApi::verifyBranch(RetailSession session)
{
    auto call = request(m_transport, QStringLiteral("GET"),
                        QStringLiteral("/bootstrap?branch_id=") + QString::number(session.activeBranchId()),
                        std::nullopt, session.accessToken());
    co_await call;
}

QCoro::Task<void> RetailApi::saveSession(RetailSession session, bool renewLastOnline)
{
    auto save = storeSession(m_store, std::move(session), &clock(), renewLastOnline);
    co_await save;
}

QCoro::Task<std::optional<RetailSession>> RetailApi::readSavedSession()
{
    ProtectedStore store = m_store;
    auto read = store.read(kSessionKey);
    const std::optional<QString> text = co_await read;
    if (!text || text->isEmpty())
        co_return std::nullopt;

    std::optional<RetailSession> session;
    try {
        session = RetailSession::fromStorage(*text);
    } catch (const SessionFormatError&) {
        // A stored session that cannot be read is dropped with its time and flag.
    }
    if (!session) {
        auto clear = clearStoredSession(store);
        co_await clear;
    }
    co_return session;
}

QCoro::Task<void> RetailApi::clearLocalSession()
{
    auto clear = clearStoredSession(m_store);
    co_await clear;
}

QCoro::Task<bool> RetailApi::quickUnlockEnabled()
{
    auto flag = quickUnlockFlag(m_store);
    co_return co_await flag;
}

QCoro::Task<void> RetailApi::setQuickUnlock(bool enabled)
{
    ProtectedStore store = m_store;
    auto write = store.write(kQuickUnlockKey, enabled ? QStringLiteral("true") : QStringLiteral("false"));
    co_await write;
}

QCoro::Task<bool> RetailApi::canOpenOffline()
{
    ProtectedStore store = m_store;
    const pemu::Clock* clock = &this->clock();
    auto flag = quickUnlockFlag(store);
    if (!co_await flag)
        co_return false;

    auto read = store.read(kLastOnlineKey);
    const std::optional<QString> text = co_await read;
    if (!text)
        co_return false;
    const auto lastOnline = pemu::UtcTime::parse(text->toStdString());
    if (!lastOnline)
        co_return false;
    // A last online time in the future passes: the grace only limits how old it may be.
    co_return clock->now() - *lastOnline <= kOfflineGraceMicroseconds;
}

QCoro::Task<QString> RetailApi::deviceId(ProtectedStore store)
{
    std::optional<QString> stored;
    try {
        auto read = store.read(kDeviceIdKey);
        stored = co_await read;
    } catch (const pemu::DataProtectionUnavailable&) {
        throw;  // the store may open later, and with it the id
    } catch (const pemu::DataProtectionError&) {
        // The store can never open and is moved aside: this device gets a new id.
    } catch (const ProtectedStoreFormatError&) {
    }
    if (stored && !stored->isEmpty())
        co_return *stored;

    const QString made = QString::fromStdString(pemu::uuidV4());
    auto write = store.write(kDeviceIdKey, made);
    co_await write;
    co_return made;
}
