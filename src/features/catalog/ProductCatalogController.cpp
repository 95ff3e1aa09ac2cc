/*
 * Loads the saved catalog of the current user, company and branch, refreshes it by downloads and
 * announces new state through changed(). show() begins the work; after that the timers, new inputs
 * and returns to the foreground lead to synchronize() and syncPendingOperations(), where m_syncing
 * and m_uploading keep a second run from starting beside the first. The coroutines take the scope
 * before they wait and compare it afterwards, because setInputs() may have replaced it meanwhile,
 * and a QPointer tells them whether the controller still exists. Snapshots reach the view's state
 * through takeSnapshot().
 */
#include "features/catalog/ProductCatalogController.h"

#include "core/api/RetailApi.h"

#include <QPointer>

#include <utility>

namespace {

template <typename T>
void startDetached(QCoro::Task<T>&& task)
{
    // A task let go of keeps running to its end; these coroutines catch their own failures.
    [[maybe_unused]] QCoro::Task<T> running = std::move(task);
}

}  // namespace

// The clock is kept by address, so the caller's object must outlive the controller. The timers
// only get their intervals here; show() starts them.
ProductCatalogController::ProductCatalogController(Inputs inputs, Timings timings, const pemu::Clock& clock, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_timings(timings), m_clock(&clock), m_api(std::make_shared<RetailApi>())
{
    m_downloadTimer.setInterval(m_timings.download);
    m_uploadTimer.setInterval(m_timings.upload);
    connect(&m_downloadTimer, &QTimer::timeout, this, [this] {
        if (isShown() && m_inputs.canView && !m_inputs.offline)
            startDetached(synchronize());
    });
    // Needs no condition of its own: syncPendingOperations() returns at once when the screen is
    // not shown, an upload is running, the device is offline or the user may not manage products.
    connect(&m_uploadTimer, &QTimer::timeout, this, [this] { startDetached(syncPendingOperations()); });
}

ProductCatalogController::~ProductCatalogController() = default;

QString ProductCatalogController::noSavedCatalogText(PemuLanguage language)
{
    return pemu::t(language, "ماكو نسخة منتجات محفوظة لهذا الفرع. اتصل بالإنترنت ونفّذ المزامنة أولاً.",
                   "No saved catalog for this branch. Connect to the internet and sync first.",
                   "هیچ کەتەلۆگێک بۆ ئەم لقە پاشەکەوت نەکراوە؛ پەیوەندی ئینتەرنێت بکە و سەرەتا هاوکاتی بکە.");
}

QString ProductCatalogController::needsReviewText(PemuLanguage language)
{
    return pemu::t(language, "التعديل يحتاج مراجعة قبل المزامنة.", "This change needs review before syncing.",
                   "ئەم گۆڕانکارییە پێویستی بە پێداچوونەوە هەیە.");
}

void ProductCatalogController::show()
{
    if (m_shown || m_closed)
        return;
    m_shown = true;
    if (m_inputs.canView) {
        startDetached(loadLocalThenSync());
    } else {
        m_loading = false;
        Q_EMIT changed();
    }
    // Runs even when offline: the timeout handler checks the connection at each tick, so downloads
    // resume without a restart of the timer.
    m_downloadTimer.start();
    if (!m_inputs.offline) {
        QTimer::singleShot(m_timings.firstUpload, this, [this] { startDetached(syncPendingOperations()); });
    }
    m_uploadTimer.start();
}

// Final, since m_closed is not reset: isShown() stays false from here on and a later show() does
// nothing.
void ProductCatalogController::close()
{
    m_closed = true;
    m_downloadTimer.stop();
    m_uploadTimer.stop();
}

void ProductCatalogController::setInputs(Inputs inputs)
{
    const Inputs before = m_inputs;
    m_inputs = std::move(inputs);
    Q_EMIT changed();
    if (!isShown())
        return;
    // The access token is left out on purpose: a renewed token alone must not empty and reload the
    // list.
    const bool scopeChanged = before.userId != m_inputs.userId || before.companyId != m_inputs.companyId
                              || before.branchId != m_inputs.branchId;
    // The first matching case wins. A reload downloads by itself when a sync is due, so a
    // reconnection starts its own download and upload only when neither the view permission nor
    // the scope called for a reload.
    if (!before.canView && m_inputs.canView) {
        startDetached(loadLocalThenSync());
    } else if (scopeChanged) {
        Q_EMIT this->scopeChanged();
        startDetached(loadLocalThenSync());
    } else if (before.offline && !m_inputs.offline) {
        startDetached(synchronize());
        startDetached(syncPendingOperations());
    }
}

// Does not ask syncIsDue(): the return itself is reason enough to download. If the saved list is
// still loading, synchronize() puts the download off until it is in.
void ProductCatalogController::returnedToForeground()
{
    if (isShown() && !m_inputs.offline && m_inputs.canView) {
        startDetached(synchronize());
        startDetached(syncPendingOperations());
    }
}

// The token travels along for the requests, but comparing two scopes ignores it, so results that
// arrive after a token renewal are still applied.
ProductCatalogController::Scope ProductCatalogController::currentScope() const
{
    return {m_inputs.userId, m_inputs.companyId, m_inputs.branchId, m_inputs.accessToken};
}

QString ProductCatalogController::syncKey() const
{
    return pemu::catalogSyncKey(m_inputs.userId, m_inputs.companyId, m_inputs.branchId);
}

bool ProductCatalogController::syncIsDue() const
{
    return pemu::catalogSyncIsDue(!products().empty(), m_syncedAt, m_clock->now());
}

bool ProductCatalogController::fullSyncIsDue() const
{
    return pemu::catalogFullSyncIsDue(!products().empty(), m_fullSyncedAt, m_clock->now());
}

void ProductCatalogController::takeSnapshot(CatalogSnapshot snapshot)
{
    // Both times are read before the move below, after which `snapshot` can no longer be relied
    // on; the notice is therefore claimed from m_saved.
    m_syncedAt = snapshot.syncedAt();
    m_fullSyncedAt = snapshot.fullSyncedAt();
    m_saved = std::move(snapshot);
    // A saved file that could not be used as it was is told once, by whichever screen sees it first.
    if (const std::optional<QString> told = pemu::claimCatalogFileNotice(m_saved, strings()))
        Q_EMIT fileNotice(*told);
}

void ProductCatalogController::setMessage(std::optional<QString> message)
{
    m_message = std::move(message);
}

QCoro::Task<> ProductCatalogController::loadLocalThenSync()
{
    if (!m_inputs.canView)
        co_return;
    QPointer<ProductCatalogController> self(this);
    const Scope scope = currentScope();
    m_loading = true;
    m_message.reset();
    // Emptied before the read, so that products of the previous scope are not shown under the new
    // one while the file loads.
    m_saved = CatalogSnapshot();
    m_syncedAt = nullptr;
    m_fullSyncedAt = nullptr;
    Q_EMIT changed();

    bool failed = false;
    try {
        CatalogSnapshot snapshot = co_await m_store.readSnapshot(scope.userId, scope.companyId, scope.branchId);
        if (!self || !self->isShown() || !(self->currentScope() == scope))
            co_return;
        takeSnapshot(std::move(snapshot));
        // Must be cleared before the download: with m_loading still set, synchronize() would only
        // set m_syncAfterLoad and return.
        m_loading = false;
        Q_EMIT changed();
        // Taking the request also clears it, so it is served once. A requested download runs even
        // when none is due; offline, the request is dropped.
        const bool asked = std::exchange(m_syncAfterLoad, false);
        if (!m_inputs.offline && (asked || syncIsDue()))
            co_await synchronize();
    } catch (...) {
        failed = true;
    }
    if (failed && self && self->isShown()) {
        m_loading = false;
        m_syncAfterLoad = false;
        setMessage(noSavedCatalogText(m_inputs.language));
        Q_EMIT changed();
    }
}

// Unlike loadLocalThenSync(), keeps the present list and message while it reads, and lets a failed
// read through to the awaiting caller, which has to catch it.
QCoro::Task<> ProductCatalogController::reloadLocal()
{
    QPointer<ProductCatalogController> self(this);
    const Scope scope = currentScope();
    CatalogSnapshot snapshot = co_await m_store.readSnapshot(scope.userId, scope.companyId, scope.branchId);
    if (!self || !self->isShown() || !(self->currentScope() == scope))
        co_return;
    takeSnapshot(std::move(snapshot));
    Q_EMIT changed();
}

QCoro::Task<> ProductCatalogController::synchronize()
{
    if (m_inputs.offline || !m_inputs.canView || !isShown() || m_syncing)
        co_return;
    if (m_loading) {
        m_syncAfterLoad = true;
        co_return;
    }
    QPointer<ProductCatalogController> self(this);
    const QString key = syncKey();
    const Scope scope = currentScope();
    m_syncing = true;
    m_message.reset();
    Q_EMIT changed();

    pemu::CatalogDownloadRequest request;
    request.api = m_api;
    request.store = m_store;
    request.userId = scope.userId;
    request.companyId = scope.companyId;
    request.branchId = scope.branchId;
    request.token = scope.token;
    request.full = fullSyncIsDue();
    // Without a saved time (null) no lower bound is set, and a full download ignores the saved
    // time as well.
    if (!request.full && m_syncedAt.is_string())
        request.updatedSince = QString::fromStdString(m_syncedAt.get<std::string>());
    request.clock = m_clock;
    request.limits = m_timings.downloadLimits;
    // Named, not a temporary of the awaited call: GCC 12 mishandles lambda temporaries there.
    std::function<QCoro::Task<pemu::CatalogSyncResult>()> start = [request] { return pemu::performCatalogSync(request); };

    bool failed = false;
    try {
        QCoro::Task<pemu::CatalogSyncResult> download = pemu::CatalogDownloads::join(key, std::move(start));
        const pemu::CatalogSyncResult result = co_await download;

        if (self && self->isShown() && self->syncKey() == key) {
            if (result.succeeded()) {
                CatalogSnapshot snapshot = co_await m_store.readSnapshot(scope.userId, scope.companyId, scope.branchId);
                // Checked again because reading the snapshot is another wait, during which the
                // scope may change or the controller may go.
                if (self && self->isShown() && self->syncKey() == key) {
                    takeSnapshot(std::move(snapshot));
                    m_message.reset();
                }
            } else {
                setMessage(result.message(strings()));
            }
        }
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // With products on screen the message says they were kept; with an empty list it asks the user
    // to connect and sync first.
    if (failed && isShown() && syncKey() == key)
        setMessage(products().empty() ? noSavedCatalogText(m_inputs.language) : strings().syncFailed());
    // The call that set the flag clears it, whatever scope the screen shows by now.
    if (isShown())
        m_syncing = false;
    Q_EMIT changed();
}
