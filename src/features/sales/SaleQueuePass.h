#pragma once

#include "core/util/Json.h"
#include "core/util/UtcTime.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/sales/SalesScreenState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RetailApi;
class RetailApiException;

namespace pemu {

// What a queue pass asks of the screen it works for. The controller fills these in; tests may
// fill them with their own.
struct SaleQueueHooks {
    struct Scope {
        qint64 userId = 0;
        qint64 companyId = 0;
        qint64 branchId = 0;
        QString token;
    };

    std::function<bool()> mayStart;           // not offline, online, not busy, shown
    std::function<quint64()> generation;      // the scope served now (grows with each change)
    std::function<bool(quint64)> serves;      // still shown and still serving that scope
    std::function<Scope()> scope;
    std::function<QCoro::Task<>()> persist;   // writes the sales file; raises when it was not saved
    // The catalog download after accepted sales (never raises). `soldSince`: when the oldest of
    // those sales was queued; the download then takes every product changed since, so the
    // server's stock of what was sold replaces the device's own lowering.
    std::function<QCoro::Task<>(std::optional<UtcTime> soldSince)> synchronizeCatalog;
    std::function<bool()> hasUnsavedChanges;  // the last sales-file write failed
    std::function<void()> started;            // a pass got past its checks
    std::function<void()> changed;            // the state changed: rebuild
};

// How a refused sale is treated, by the status of the failure.
enum class SaleRefusal {
    signedOut,    // 401: stays queued, the screen goes offline and shows the message
    keepQueued,   // 429, no status (no connection, time-out), 5xx and anything else
    needsReview,  // any other 4xx: never sent again
};
SaleRefusal saleRefusalFor(const RetailApiException& error);

// The row a sale accepted from the queue adds at the front of the recent sales. `answer` is the
// server's answer ("data" when that is an object); `localDate` is "YYYY-MM-DD".
Json localSaleSummary(const Json& answer, const Json& entry, const QString& baseCurrency, const QString& localDate);

// The sale queue's sending: one pass sends the sales that are "queued" when it starts, one
// request each, in queue order, with each entry's stored body, and stops at the first failure.
//
// At most one pass runs at a time. A start while one runs is remembered: one more pass runs
// when it ends, and the caller's wait ends with that pass (so a checkout that queued a sale
// finds it sent or refused). No sale is sent, counted as accepted or applied to the stock twice.
//
// An accepted sale is made durable before the device stock is lowered: it leaves the queue,
// its row goes to the front of the recent sales, and only once the sales file holds that is
// the stock lowered. When that write fails the pass stops; the stock is lowered once a later
// write has saved the change (settleSavedSales), so a crash in between can never lower it
// twice when the sale is sent again and answered from the server's idempotency record.
class SaleQueuePass {
public:
    SaleQueuePass(QObject* owner, SalesScreenState& state, std::shared_ptr<RetailApi> api,
                  RetailCatalogStore catalogStore, SaleQueueHooks hooks, const Clock& clock = Clock::system());
    ~SaleQueuePass();
    SaleQueuePass(const SaleQueuePass&) = delete;
    SaleQueuePass& operator=(const SaleQueuePass&) = delete;

    // _syncQueue: a pass, or, while one runs, one more after it. Never raises.
    QCoro::Task<> run();
    bool isRunning() const { return m_running; }

    // _applyLocalSaleStock: lowers the stock of the sale's products in the screen's catalog
    // and, when the catalog was ever downloaded, in the catalog file.
    QCoro::Task<> applyLocalSaleStock(Json payload);

    // Lowers the stock of accepted sales whose save failed, now that a later write has saved
    // them. The controller calls it after every successful write.
    QCoro::Task<> settleSavedSales();
    bool hasSalesAwaitingSave() const { return !m_awaitingSave.empty(); }

    // Tests: called after the server accepted a sale and before anything is changed or saved;
    // true stops the pass there, as if the process had ended.
    void setAbandonAfterAnswerForTesting(std::function<bool()> abandon) { m_abandonAfterAnswer = std::move(abandon); }

private:
    struct AcceptedSale {
        quint64 generation = 0;
        Json payload;
    };

    QCoro::Task<> onePass();
    // The failure table for the entry of this uuid.
    QCoro::Task<> handleFailure(const std::string& uuid, const RetailApiException& error, quint64 generation);
    QCoro::Task<> waitForPass(quint64 number);
    void releaseWaiters();
    QString localDateNow() const;

    QPointer<QObject> m_owner;
    SalesScreenState& m_state;
    std::shared_ptr<RetailApi> m_api;
    RetailCatalogStore m_catalogStore;
    SaleQueueHooks m_hooks;
    const Clock* m_clock;

    bool m_running = false;
    bool m_again = false;
    quint64 m_started = 0;
    quint64 m_finished = 0;
    std::vector<std::pair<quint64, std::shared_ptr<QPromise<void>>>> m_waiters;
    std::vector<AcceptedSale> m_awaitingSave;
    std::function<bool()> m_abandonAfterAnswer;
};

}  // namespace pemu
