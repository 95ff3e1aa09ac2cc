/*
 * Sends the queued sales to the server one by one and brings the screen's state into line with
 * each answer. run() lets one pass work at a time and makes callers that arrive meanwhile wait for
 * the next. For an accepted sale, a pass removes the queue entry, adds a history row, saves, and
 * only then lowers the local stock; at the end it downloads the catalog anew. The screen may close
 * or change scope during any wait, so after waiting the code checks the owner before touching
 * members, and the generation before changing a scope's data.
 */
#include "features/sales/SaleQueuePass.h"

#include "core/api/RetailApi.h"
#include "core/api/RetailApiException.h"
#include "core/util/NumberText.h"
#include "features/sales/LocalSaleStock.h"
#include "features/sales/SalesValues.h"

#include <QCoroFuture>
#include <QtDebug>

#include <utility>

namespace pemu {

namespace {

// A value of the answer that counts as answerValue: present and not null.
const Json* answerValue(const Json& answer, const char* key)
{
    const Json& value = sales::field(answer, key);
    return value.is_null() ? nullptr : &value;
}

bool hasQueueState(const Json& entry, const char* state)
{
    const Json& value = sales::field(entry, "state");
    return value.is_string() && value.get_ref<const std::string&>() == state;
}

std::string queueUuidOf(const Json& entry)
{
    return valueText(sales::field(entry, "uuid"));
}

}  // namespace

SaleRefusal saleRefusalFor(const RetailApiException& error)
{
    const std::optional<int> status = error.statusCode();
    if (status == 401)
        return SaleRefusal::signedOut;
    // These codes speak about the sale itself, so sending it again would not help: 422 goes to
    // review. 429, 500 or an error without a status keep the sale queued.
    if (status && *status >= 400 && *status <= 499 && *status != 429)
        return SaleRefusal::needsReview;
    return SaleRefusal::keepQueued;
}

// Builds the history row from what the device knows, as the answer need not repeat the sale. The
// total is the sum of quantity times price: 2 at 1500 and 1 at 500 give 3500.
Json localSaleSummary(const Json& answer, const Json& entry, const QString& baseCurrency, const QString& localDate)
{
    const Json& payload = sales::field(entry, "payload");
    const Json& items = sales::field(payload, "items");
    double total = 0.0;
    if (items.is_array()) {
        for (const Json& item : items)
            total += sales::num(sales::field(item, "quantity")) * sales::num(sales::field(item, "price"));
    }
    const Json* saleId = answerValue(answer, "sale_id");
    const Json* id = saleId != nullptr ? saleId : answerValue(answer, "id");
    const Json* invoice = answerValue(answer, "invoice_no");
    Json row = Json::object();
    row["id"] = id != nullptr ? *id : Json();
    // Falls back to "sale_id" but not to a plain "id"; with neither an invoice number nor a
    // "sale_id" the text is empty.
    row["invoice_no"] = invoice != nullptr ? *invoice : saleId != nullptr ? *saleId : Json("");
    row["total"] = total;
    row["currency"] = baseCurrency.toStdString();
    row["payment_type"] = sales::field(payload, "payment_type");
    row["date"] = localDate.toStdString();
    row["item_count"] = items.is_array() ? items.size() : 0;
    row["client_sale_uuid"] = sales::field(entry, "uuid");
    return row;
}

// The state is held by reference and the clock by address, so both must outlive the pass.
SaleQueuePass::SaleQueuePass(QObject* owner, SalesScreenState& state, std::shared_ptr<RetailApi> api,
                             RetailCatalogStore catalogStore, SaleQueueHooks hooks, const Clock& clock)
    : m_owner(owner), m_state(state), m_api(std::move(api)), m_catalogStore(catalogStore), m_hooks(std::move(hooks)),
      m_clock(&clock)
{
}

SaleQueuePass::~SaleQueuePass()
{
    // Callers waiting for a pass resume and find the screen gone.
    for (auto& [number, waiter] : m_waiters)
        waiter->finish();
}

QCoro::Task<> SaleQueuePass::run()
{
    if (!m_hooks.mayStart())
        co_return;
    if (m_running) {
        // The running pass took its entries when it started; what was queued since goes with
        // the pass after it, which this caller waits for.
        m_again = true;
        // While pass 3 runs, m_started is 3 and the caller waits for 4. The flag set above makes
        // the loop run pass 4, whose end releases the caller.
        co_await waitForPass(m_started + 1);
        co_return;
    }
    // A local copy of the guarded pointer survives in the coroutine when this object is gone;
    // after the wait it is the only thing that may be looked at first.
    QPointer<QObject> owner = m_owner;
    m_running = true;
    do {
        // Cleared before the pass starts, so a request made during it is seen by the loop
        // condition.
        m_again = false;
        ++m_started;
        co_await onePass();
        if (!owner)
            co_return;
        ++m_finished;
        releaseWaiters();
    } while (m_again);
    m_running = false;
}

// Keeps the promise in a shared pointer, as releaseWaiters drops the list's copy while this
// coroutine may still be finishing its wait.
QCoro::Task<> SaleQueuePass::waitForPass(quint64 number)
{
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    m_waiters.emplace_back(number, waiter);
    QFuture<void> done = waiter->future();
    co_await done;
}

// Releases by number, not all at once: with m_finished at 3, a caller waiting for pass 4 stays in
// the list.
void SaleQueuePass::releaseWaiters()
{
    std::erase_if(m_waiters, [this](const auto& waiter) {
        if (waiter.first > m_finished)
            return false;
        waiter.second->finish();
        return true;
    });
}

QString SaleQueuePass::localDateNow() const
{
    // The row carries the device's calendar day: 23:30 UTC is already the next day at UTC+3.
    return m_clock->now().toQDateTime().toLocalTime().date().toString(Qt::ISODate);
}

QCoro::Task<> SaleQueuePass::onePass()
{
    QPointer<QObject> owner = m_owner;
    // Asked again here, because a repeated pass starts after waits in which the answer may have
    // changed.
    if (!m_hooks.mayStart())
        co_return;
    m_hooks.started();
    const quint64 generation = m_hooks.generation();
    const SaleQueueHooks::Scope scope = m_hooks.scope();
    // The entries are copied, since the queue can grow or shrink while a request is out and an
    // iterator into it would not survive that.
    std::vector<Json> entries;
    for (const Json& entry : m_state.queue) {
        if (hasQueueState(entry, "queued"))
            entries.push_back(entry);
    }
    if (entries.empty())
        co_return;

    // Held here: the pass may outlive the screen's own handle while a request is out.
    const std::shared_ptr<RetailApi> api = m_api;
    bool changedStock = false;
    std::optional<UtcTime> soldSince;
    for (const Json& entry : entries) {
        const std::string uuid = queueUuidOf(entry);
        Json body = sales::field(entry, "payload");
        Json answer;
        // C++ does not allow co_await inside a catch block, so the error is stored and handled
        // after it.
        std::optional<RetailApiException> refused;
        bool failed = false;
        try {
            QCoro::Task<Json> sending = api->createRetailSale(body, scope.token);
            answer = co_await sending;
        } catch (const RetailApiException& error) {
            refused = error;
        } catch (const std::exception& error) {
            qWarning("point of sale: sending the queued sale %s failed: %s", uuid.c_str(), error.what());
            failed = true;
        }
        if (refused && owner && m_hooks.serves(generation)) {
            QCoro::Task<> handling = handleFailure(uuid, *refused, generation);
            co_await handling;
        }
        // The first failure ends the sending, and later entries stay queued for another pass.
        // Sales accepted before it still lead to the catalog download below.
        if (refused || failed)
            break;
        if (!owner || !m_hooks.serves(generation))
            co_return;  // a later pass of this scope sends it again; the server answers it once
        if (m_abandonAfterAnswer && m_abandonAfterAnswer())
            co_return;

        // The answer may wrap the sale in a "data" object or be the sale itself.
        const Json& data = sales::field(answer, "data");
        const Json accepted = data.is_object() ? data : answer;
        if (m_state.queue.is_array()) {
            // Found by uuid, as its position may have changed during the request.
            std::erase_if(m_state.queue.get_ref<Json::array_t&>(),
                          [&](const Json& queued) { return queueUuidOf(queued) == uuid; });
        }
        const Json row = localSaleSummary(accepted, entry, sales::baseCurrency(m_state.options), localDateNow());
        m_state.recentSales.insert(m_state.recentSales.begin(), row);
        bool saved = true;
        try {
            QCoro::Task<> saving = m_hooks.persist();
            co_await saving;
        } catch (const std::exception&) {
            saved = false;  // the failure is already shown; the next write carries the change
        }
        if (!owner)
            co_return;
        if (!saved) {
            // The stock waits until a write succeeds: the payload is parked with its generation,
            // and settleSavedSales lowers it later.
            m_awaitingSave.push_back({generation, std::move(body)});
            if (m_hooks.serves(generation))
                m_hooks.changed();
            co_return;
        }
        if (!m_hooks.serves(generation))
            co_return;
        try {
            QCoro::Task<> lowering = applyLocalSaleStock(std::move(body));
            co_await lowering;
        } catch (const std::exception& error) {
            qWarning("point of sale: lowering the stock of sale %s failed: %s", uuid.c_str(), error.what());
            if (owner && m_hooks.serves(generation))
                m_hooks.changed();
            co_return;
        }
        if (!owner || !m_hooks.serves(generation))
            co_return;
        changedStock = true;
        const Json& queuedAt = sales::field(entry, "created_at");
        // Keeps the earliest sale time: sales made at 10:05 and 09:40 give 09:40. An entry without
        // a readable time leaves the value as it was.
        if (const std::optional<UtcTime> at = queuedAt.is_string() ? UtcTime::parse(queuedAt.get<std::string>()) : std::nullopt)
            soldSince = soldSince ? std::min(*soldSince, *at) : *at;
    }
    if (!owner || !m_hooks.serves(generation))
        co_return;
    if (changedStock) {
        QCoro::Task<> downloading = m_hooks.synchronizeCatalog(soldSince);
        co_await downloading;
        if (!owner || !m_hooks.serves(generation))
            co_return;
    }
    m_hooks.changed();
}

// uuid and error are references into the waiting pass, which must keep both alive until this ends.
QCoro::Task<> SaleQueuePass::handleFailure(const std::string& uuid, const RetailApiException& error, quint64 generation)
{
    switch (saleRefusalFor(error)) {
    case SaleRefusal::signedOut:
        m_state.online = false;
        m_state.errorText = error.message();
        m_hooks.changed();
        break;
    case SaleRefusal::keepQueued:
        break;
    case SaleRefusal::needsReview: {
        for (Json& queued : m_state.queue) {
            if (queueUuidOf(queued) == uuid) {
                // Takes the sale out of later passes, which pick up only "queued" entries, while
                // it stays in the queue with the server's message.
                queued["state"] = "needs_review";
                queued["error"] = error.message().toStdString();
            }
        }
        QPointer<QObject> owner = m_owner;
        try {
            QCoro::Task<> saving = m_hooks.persist();
            co_await saving;
        } catch (const std::exception&) {
            // Shown by the write; the mark stays in memory and the next write carries it.
        }
        if (owner && m_hooks.serves(generation))
            m_hooks.changed();
        break;
    }
    }
}

// Lowers the stock first on the screen and then in the stored catalog. All use of members comes
// before the first wait, so the rest can finish after the screen has closed.
QCoro::Task<> SaleQueuePass::applyLocalSaleStock(Json payload)
{
    const RetailCatalogStore store = m_catalogStore;  // used after the wait, when this may be gone
    const CatalogSnapshot held = m_state.catalog;
    const std::vector<Json> changed = sales::productsLoweredBySale(held.data(), payload);
    if (changed.empty())
        co_return;
    const SaleQueueHooks::Scope scope = m_hooks.scope();
    m_state.catalog = CatalogSnapshot::fromDocument(
        held.document(), shareProducts(sales::withChangedProducts(held.data(), changed)));

    Json syncedAt = co_await store.readSyncedAt(scope.userId, scope.companyId, scope.branchId);
    // A catalog never downloaded is not written: only the screen's list changes.
    if (syncedAt.is_null())
        co_return;
    Json products = Json::array();
    for (const Json& product : changed)
        products.push_back(product);
    // The sync time just read is written back unchanged, so lowering stock does not pass for a
    // newer download.
    co_await store.saveSync(scope.userId, scope.companyId, scope.branchId, false, std::move(products),
                            std::move(syncedAt));
}

QCoro::Task<> SaleQueuePass::settleSavedSales()
{
    // While changes are unsaved, the parked sales are not yet settled on disk, so their stock is
    // left alone.
    if (m_awaitingSave.empty() || m_hooks.hasUnsavedChanges())
        co_return;
    QPointer<QObject> owner = m_owner;
    const quint64 generation = m_hooks.generation();
    // Taken before any wait, so each sale is lowered once whoever calls this meanwhile.
    std::vector<AcceptedSale> saved = std::exchange(m_awaitingSave, {});
    for (AcceptedSale& sale : saved) {
        if (sale.generation != generation)
            continue;  // another scope's catalog is corrected by its next download
        if (!owner || !m_hooks.serves(generation))
            co_return;
        QCoro::Task<> lowering = applyLocalSaleStock(std::move(sale.payload));
        co_await lowering;
    }
    if (owner && m_hooks.serves(generation))
        m_hooks.changed();
}

}  // namespace pemu
