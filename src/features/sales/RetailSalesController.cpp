/*
 * Keeps the point of sale of one user, company and branch in step with its sales file on the
 * device and with the server. Loading shows the device files first, then asks the server for
 * options, recent sales and catalog changes, saves, and lets the queue pass send waiting sales; a
 * timer repeats what is left to do. Nearly all methods that wait note the scope and m_generation
 * beforehand and drop their results if the generation has moved on. Contents that could not be
 * written are marked by m_unsaved and pass to UnsavedWork when the screen closes or changes scope.
 */
#include "features/sales/RetailSalesController.h"

#include "core/api/ListPage.h"
#include "core/api/RetailApi.h"
#include "core/util/DeviceFiles.h"
#include "core/util/UnsavedWork.h"
#include "features/catalog/CatalogDownload.h"
#include "features/catalog/ProductCatalogController.h"
#include "features/sales/DetachedTask.h"
#include "features/sales/SalesValues.h"

#include <QGuiApplication>
#include <QPointer>
#include <QtDebug>

#include <utility>

namespace pemu {

QCoro::Task<CatalogSnapshot> readSalesCatalog(const RetailCatalogStore& store, qint64 userId, qint64 companyId,
                                              qint64 branchId)
{
    co_return co_await store.readSnapshot(userId, companyId, branchId);
}

// The clock is kept by address, so it must outlive the controller. The timer is only prepared
// here; show() starts it.
RetailSalesController::RetailSalesController(Inputs inputs, Timings timings, const Clock& clock, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_timings(timings), m_clock(&clock),
      m_api(std::make_shared<RetailApi>()), m_salesStore(clock)
{
    // The pass works on this controller's own state and reaches its methods through the hooks.
    m_queuePass = std::make_unique<SaleQueuePass>(this, m_state, m_api, m_catalogStore, queueHooks(), clock);
    m_timer.setInterval(m_timings.tick);
    connect(&m_timer, &QTimer::timeout, this, &RetailSalesController::tick);
    UnsavedWork::watch(this, [this] { return unsavedCount(); });
}

RetailSalesController::~RetailSalesController()
{
    // Makes sure unsaved contents are handed over even if nobody called close(); after an earlier
    // close() nothing is handed over twice.
    close();
}

double RetailSalesController::_num(const Json& value)
{
    return sales::num(value);
}

QString RetailSalesController::_money(double amount) const
{
    return sales::money(amount, m_state.options);
}

QString RetailSalesController::_baseCurrency() const
{
    return sales::baseCurrency(m_state.options);
}

long long RetailSalesController::_sessionId() const
{
    return sales::sessionId(m_state.session);
}

RetailSalesController::Scope RetailSalesController::currentScope() const
{
    return {m_inputs.userId, m_inputs.companyId, m_inputs.branchId, m_inputs.accessToken};
}

void RetailSalesController::show()
{
    // A controller is shown once: after close() it cannot be opened again.
    if (m_shown || m_closed)
        return;
    m_shown = true;
    // Without a graphical application the cast gives null, and the screen works without the
    // refresh on return to the foreground.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_foreground = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                returnedToForeground();
        });
    }
    sales::startDetached(load(), "loading");
    m_timer.start();
}

void RetailSalesController::close()
{
    // The flag is raised before the hand-over, and its old value lets a second call, such as the
    // destructor's, skip it.
    const bool wasClosed = std::exchange(m_closed, true);
    m_timer.stop();
    disconnect(m_foreground);
    if (!wasClosed)
        handOverUnsaved(currentScope());
}

UnsavedCount RetailSalesController::unsavedCount() const
{
    UnsavedCount count;
    // After closing, the contents are with the keeper, so counting them here as well would report
    // them twice.
    if (m_unsaved && !m_closed) {
        // Compares the queue with the uuids known to be in the file. With A, B and C queued and
        // only A saved, the count is two sales, in one file.
        count.sales = entriesNotIn(m_state.queue, "uuid", m_savedSales);
        count.files = 1;
    }
    return count;
}

namespace {

// A plain function, not a capturing lambda: the keeper may drop its copy while this runs.
QCoro::Task<> writeHeldSales(qint64 userId, qint64 companyId, qint64 branchId, Json contents)
{
    SalesDocumentParts parts;
    parts.options = RetailSalesStore::_map(contents["options"]);
    parts.session = RetailSalesStore::_map(contents["session"]);
    parts.cart = RetailSalesStore::_maps(contents["cart"]);
    parts.queue = RetailSalesStore::_maps(contents["queue"]);
    parts.sales = RetailSalesStore::_maps(contents["sales"]);
    co_await RetailSalesStore().write(userId, companyId, branchId, std::move(parts));
}

}  // namespace

UnsavedWork::Held RetailSalesController::heldDocument(const Scope& scope, SalesDocumentParts parts,
                                                      const std::set<std::string>& savedSales, quint64 stamp)
{
    UnsavedWork::Held held;
    // Counted first, because the queue is moved into the contents below.
    held.count.sales = entriesNotIn(parts.queue, "uuid", savedSales);
    held.count.files = 1;
    // Starting from the default document gives any key not set below its default value.
    held.contents = RetailSalesStore::defaultResult();
    held.contents["options"] = std::move(parts.options);
    held.contents["session"] = std::move(parts.session);
    held.contents["cart"] = std::move(parts.cart);
    held.contents["queue"] = std::move(parts.queue);
    held.contents["sales"] = std::move(parts.sales);
    // Captures the three ids and not the controller, since the keeper may write after this screen
    // is destroyed.
    held.write = [userId = scope.userId, companyId = scope.companyId, branchId = scope.branchId](Json contents) {
        return writeHeldSales(userId, companyId, branchId, std::move(contents));
    };
    held.stamp = stamp;
    return held;
}

void RetailSalesController::handOverUnsaved(const Scope& scope)
{
    if (!m_unsaved)
        return;
    // Lowered before handing over, so a later call finds nothing left to give.
    m_unsaved = false;
    // The file's path is the key; load() takes the contents back under the same path.
    UnsavedWork::hold(RetailSalesStore::_file(scope.userId, scope.companyId, scope.branchId),
                      heldDocument(scope, savedParts(), m_savedSales, UnsavedWork::nextStamp()));
}

void RetailSalesController::setInputs(Inputs inputs)
{
    // From here on currentScope() gives the new scope, which is why the hand-over below is passed
    // the old ids explicitly.
    const Inputs before = std::exchange(m_inputs, std::move(inputs));
    // A new token, language or offline flag is no change of scope: the cart stays and running work
    // keeps its results.
    const bool scopeChanged = before.userId != m_inputs.userId || before.companyId != m_inputs.companyId
                              || before.branchId != m_inputs.branchId;
    if (scopeChanged) {
        // What the old scope's file still lacks stays bound to that file.
        handOverUnsaved({before.userId, before.companyId, before.branchId, before.accessToken});
        // Work still waiting for the old scope drops its results and leaves the flags alone.
        ++m_generation;
        // Must come after the hand-over, which still copies the old scope's cart and queue out of
        // m_state.
        m_state.resetForNewScope();
        // Cleared here because clearBusy() ignores calls from the old generation; otherwise the
        // new scope would stay busy for good.
        m_state.busy = false;
        m_state.historyLoading = false;
        m_unsaved = false;
        // These uuids describe the old scope's file; load() fills the set again from the new one.
        m_savedSales.clear();
    }
    Q_EMIT changed();
    if (!isShown())
        return;
    // A new scope needs its files read, and load() refreshes from the server itself. Coming back
    // online within the same scope needs only the refresh.
    if (scopeChanged)
        sales::startDetached(load(), "loading");
    else if (before.offline && !m_inputs.offline)
        sales::startDetached(refreshRemote(), "refresh");
}

void RetailSalesController::returnedToForeground()
{
    if (isShown() && !m_inputs.offline)
        sales::startDetached(refreshRemote(), "refresh");
}

void RetailSalesController::tick()
{
    if (!isShown())
        return;
    // Tries again after a failed save, whether or not the server can be reached.
    if (m_unsaved)
        sales::startDetached(persistQuietly(), "saving");
    // While the server answers, waiting sales are sent. If it did not answer last time but the
    // device is not set offline, a refresh tries it again, and on success runs the queue pass
    // itself.
    if (m_state.online)
        sales::startDetached(syncQueue(), "queue pass");
    else if (!m_inputs.offline)
        sales::startDetached(refreshRemote(), "refresh");
}

void RetailSalesController::toggleHistory()
{
    m_state.historyMode = !m_state.historyMode;
    Q_EMIT changed();
    // Only entering the history loads it; leaving just switches the view back.
    if (m_state.historyMode)
        sales::startDetached(_loadHistory(true), "loading the sales history");
}

void RetailSalesController::clearBusy(quint64 generation)
{
    // Work of an earlier scope must not lower a busy flag that now belongs to the new scope's
    // work.
    if (!serves(generation))
        return;
    m_state.busy = false;
    Q_EMIT changed();
}

void RetailSalesController::setCart(Json cart)
{
    m_state.cart = std::move(cart);
    Q_EMIT changed();
    // The save runs behind the already visible change. If it fails, m_unsaved is set and the next
    // tick tries again.
    sales::startDetached(persistQuietly(), "saving the cart");
}

void RetailSalesController::notify(const QString& text)
{
    if (isShown())
        Q_EMIT toast(text);
}

SalesDocumentParts RetailSalesController::savedParts() const
{
    // Copies the five parts, so a write in progress is not affected by later changes of the state.
    return SalesDocumentParts{m_state.options, m_state.session, m_state.cart, m_state.queue, m_state.recentSales};
}

QCoro::Task<> RetailSalesController::persist()
{
    QPointer<RetailSalesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    // Taken together with the copy below, before the write, so the stamp marks the age of the
    // contents and not the moment a failure was noticed.
    const quint64 stamp = UnsavedWork::nextStamp();
    const SalesDocumentParts parts = savedParts();
    // Needed if the write fails after this controller is gone, when the member can no longer be
    // read.
    const std::set<std::string> savedBefore = m_savedSales;
    bool failed = false;
    try {
        co_await m_salesStore.write(scope.userId, scope.companyId, scope.branchId, parts);
    } catch (const std::exception& error) {
        qWarning("point of sale: saving the sales file of u%lld c%lld b%lld failed: %s", scope.userId,
                 scope.companyId, scope.branchId, error.what());
        failed = true;
    }
    // False once the controller is destroyed, closed or moved to another scope; its members then
    // no longer describe the file just written.
    const bool owned = self && !self->m_closed && self->m_generation == generation;
    if (failed && !owned) {
        // Nobody here serves that file any more: the keeper writes it once it can.
        UnsavedWork::hold(RetailSalesStore::_file(scope.userId, scope.companyId, scope.branchId),
                          heldDocument(scope, parts, savedBefore, stamp));
    }
    if (owned) {
        // Uses the queue that was written, not the present one. If A was written and B was queued
        // meanwhile, only A counts as saved.
        if (!failed)
            m_savedSales = entryKeys(parts.queue, "uuid");
        // The old value is kept so that changed is emitted when the flag flips and not after each
        // ordinary save.
        const bool wasUnsaved = std::exchange(m_unsaved, failed);
        if (failed && isShown())
            Q_EMIT toast(strings().saleSaveFailed());
        if (wasUnsaved != failed)
            Q_EMIT changed();
        // Accepted sales whose own save failed are in the file now: their stock comes off.
        if (!failed && m_queuePass->hasSalesAwaitingSave())
            sales::startDetached(m_queuePass->settleSavedSales(), "lowering the stock of saved sales");
    }
    // Thrown also when the contents went to the keeper, so a caller never takes a failed write for
    // a saved one. It is the one type persistQuietly() catches.
    if (failed)
        throw DeviceFileError("the sales file was not saved");
}

QCoro::Task<> RetailSalesController::persistQuietly()
{
    try {
        co_await persist();
    } catch (const DeviceFileError&) {
        // Already shown, and the next tick tries again.
    }
}

QCoro::Task<> RetailSalesController::load()
{
    QPointer<RetailSalesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    m_state.loading = true;
    m_state.errorText.reset();
    Q_EMIT changed();

    // Sales that could not be written yet (here or by an earlier screen) are newer than the
    // file: they are this load's now. Taken before the read, so that nothing else writes them.
    handOverUnsaved(scope);
    // Taking removes the contents from the keeper, so each way out that does not use them has to
    // give them back through keepHeld.
    std::optional<UnsavedWork::Held> held =
        UnsavedWork::take(RetailSalesStore::_file(scope.userId, scope.companyId, scope.branchId));
    const auto keepHeld = [&held, &scope] {
        if (held)
            UnsavedWork::hold(RetailSalesStore::_file(scope.userId, scope.companyId, scope.branchId), std::move(*held));
    };
    bool failed = false;
    try {
        // Both files at once: each has its own queue. A read left behind when the other fails
        // finishes on its own.
        QCoro::Task<CatalogSnapshot> readingCatalog =
            readSalesCatalog(m_catalogStore, scope.userId, scope.companyId, scope.branchId);
        // A QCoro task starts when it is called, so this read is already under way while the
        // catalog is awaited.
        QCoro::Task<Json> readingSales = m_salesStore.read(scope.userId, scope.companyId, scope.branchId);
        CatalogSnapshot catalog = co_await std::move(readingCatalog);
        Json saved = co_await std::move(readingSales);
        if (!self || !self->serves(generation)) {
            keepHeld();
            co_return;
        }
        // Set from the file before the held contents replace it. With A in the file and A and B
        // held, the set is A alone, and B is rightly counted as unsaved.
        m_savedSales = entryKeys(saved["queue"], "uuid");
        if (held) {
            // The held parts replace the file's parts whole; nothing is merged, as they are the
            // newer version.
            for (const char* key : {"options", "session", "cart", "queue", "sales"})
                saved[key] = std::move(held->contents[key]);
            // This load owns the contents now. Without the reset, an error further down would give
            // them to the keeper a second time.
            held.reset();
            m_unsaved = true;
        }
        m_state.catalog = std::move(catalog);
        const std::optional<QString> catalogNotice = claimCatalogFileNotice(m_state.catalog, strings());
        m_state.options = std::move(saved["options"]);
        m_state.session = std::move(saved["session"]);
        m_state.cart = std::move(saved["cart"]);
        m_state.queue = std::move(saved["queue"]);
        m_state.recentSales = std::move(saved["sales"]);
        // Loading ends here, before the server is asked, so the device's copy can be used while
        // the refresh is still running.
        m_state.loading = false;
        Q_EMIT changed();
        QStringList fileNotices;
        if (saved.contains(RetailSalesStore::kDamagedKey))
            fileNotices.append(strings().saleFileDamaged());
        if (saved.contains(RetailSalesStore::kForeignKey))
            fileNotices.append(strings().saleFileForeign());
        if (catalogNotice)
            fileNotices.append(*catalogNotice);
        if (!fileNotices.isEmpty())
            Q_EMIT fileNotice(fileNotices.join(QLatin1Char('\n')));
        // Set above if held contents were taken over. They are written before the refresh, so a
        // slow server does not delay the save.
        if (m_unsaved) {
            co_await persistQuietly();
            if (!self || !self->serves(generation))
                co_return;
        }
        if (!m_inputs.offline)
            co_await refreshRemote();
    } catch (const std::exception& error) {
        qWarning("point of sale: reading the device files of u%lld c%lld b%lld failed: %s", scope.userId,
                 scope.companyId, scope.branchId, error.what());
        failed = true;
        keepHeld();
    }
    // Only the screen that still serves this scope shows the error; for another one the failure is
    // just logged.
    if (failed && self && self->serves(generation)) {
        m_state.loading = false;
        m_state.errorText = ProductCatalogController::noSavedCatalogText(m_inputs.language);
        Q_EMIT changed();
    }
}

QCoro::Task<> RetailSalesController::refreshRemote()
{
    // The busy flag also keeps two refreshes, or a refresh and an opening or closing of the
    // register, from running together.
    if (m_inputs.offline || m_state.busy || !m_inputs.canSell || !isShown())
        co_return;
    QPointer<RetailSalesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    m_state.busy = true;
    m_state.errorText.reset();
    Q_EMIT changed();

    // The filters are copied before the first wait, so changes made while the options are fetched
    // do not mix into this request.
    pemu::SalesQuery filters;
    filters.from = m_state.historyFrom;
    filters.to = m_state.historyTo;
    filters.paymentType = m_state.historyPaymentType;
    filters.paymentStatus = m_state.historyPaymentStatus;
    filters.currency = m_state.historyCurrency;
    const QString search = m_state.historySearchText;

    try {
        const Json optionsAnswer = co_await m_api->salesOptions(scope.branchId, scope.token);
        // The till may have been closed while the options were on their way.
        if (!self || !self->serves(generation))
            co_return;
        // Asks for the first page, so after a refresh the history list is back at its start.
        const Json page = co_await m_api->sales(scope.branchId, 1, search, filters, scope.token);
        if (!self || !self->serves(generation))
            co_return;
        Json options = RetailSalesStore::_map(sales::field(optionsAnswer, "data"));
        // Read out of the options before they are moved into the state below.
        Json session = RetailSalesStore::_map(sales::field(options, "register_session"));
        const Json meta = listPageMeta(page);
        // The state is replaced only after both answers have come; if the second request fails,
        // options and session stay as they were.
        m_state.options = std::move(options);
        m_state.session = std::move(session);
        // Has to be set before synchronizeCatalog(), which returns at once while the state is not
        // online.
        m_state.online = true;
        m_state.recentSales = listPageRows(page);
        m_state.historyMeta = meta;
        m_state.currentPage = sales::metaPage(meta, "current_page", 1);
        m_state.lastPage = sales::metaPage(meta, "last_page", 1);
        // The server has answered: the header says so now, not after the catalog download and
        // the save that follow (a large catalog's download kept it saying offline meanwhile).
        Q_EMIT changed();

        co_await synchronizeCatalog();
        if (!self || !self->serves(generation))
            co_return;
        co_await persist();
        if (self && self->serves(generation))
            Q_EMIT changed();
    } catch (const RetailApiException& error) {
        if (self && self->serves(generation)) {
            m_state.online = false;
            const int status = error.statusCode().value_or(0);
            // The server's message is shown for a refusal, such as status 403. A 503, or no status
            // at all (counted as 0), only marks the screen offline.
            if (status >= 400 && status <= 499)
                m_state.errorText = error.message();
            Q_EMIT changed();
        }
    } catch (const std::exception& error) {
        qWarning("point of sale: refresh of u%lld c%lld b%lld failed: %s", scope.userId, scope.companyId,
                 scope.branchId, error.what());
        if (self && self->serves(generation)) {
            m_state.online = false;
            Q_EMIT changed();
        }
    }
    if (!self || !self->serves(generation))
        co_return;
    // Comes before the queue pass, because the mayStart hook refuses to start while busy is set.
    clearBusy(generation);
    if (m_state.online)
        co_await syncQueue();
}

QCoro::Task<> RetailSalesController::syncQueue()
{
    co_await m_queuePass->run();
}

SaleQueueHooks RetailSalesController::queueHooks()
{
    SaleQueueHooks hooks;
    // Sending needs a server that has answered, an open screen and no other work under way. It
    // reads the flags at the moment of the call.
    hooks.mayStart = [this] { return !m_inputs.offline && m_state.online && !m_state.busy && isShown(); };
    hooks.generation = [this] { return m_generation; };
    hooks.serves = [this](quint64 generation) { return serves(generation); };
    hooks.scope = [this] {
        // Built from the inputs at each call, so a token set through setInputs is used from the
        // next call on.
        const Scope scope = currentScope();
        return SaleQueueHooks::Scope{scope.userId, scope.companyId, scope.branchId, scope.token};
    };
    hooks.persist = [this] { return persist(); };
    hooks.synchronizeCatalog = [this](std::optional<UtcTime> soldSince) { return synchronizeCatalog(soldSince); };
    hooks.hasUnsavedChanges = [this] { return m_unsaved; };
    hooks.started = [this] { Q_EMIT queuePassStarted(); };
    hooks.changed = [this] { Q_EMIT changed(); };
    return hooks;
}

QCoro::Task<> RetailSalesController::synchronizeCatalog(std::optional<UtcTime> soldSince)
{
    // Both flags are needed: the device is not set offline and the server has answered.
    if (m_inputs.offline || !m_state.online || !isShown())
        co_return;
    QPointer<RetailSalesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    try {
        // The file's own times decide between a full and an incremental download, not the copy
        // this screen holds (another screen may have downloaded since).
        const CatalogSnapshot held = co_await readSalesCatalog(m_catalogStore, scope.userId, scope.companyId, scope.branchId);
        if (!self || !self->serves(generation))
            co_return;
        CatalogDownloadRequest request;
        request.api = m_api;
        request.store = m_catalogStore;
        request.userId = scope.userId;
        request.companyId = scope.companyId;
        request.branchId = scope.branchId;
        request.token = scope.token;
        request.full = catalogFullSyncIsDue(!held.data().empty(), held.fullSyncedAt(), m_clock->now());
        // Without a saved time updatedSince stays unset, and the download is not limited by a
        // start time here.
        if (!request.full && held.syncedAt().is_string())
            request.updatedSince = QString::fromStdString(held.syncedAt().get<std::string>());
        // A sale the server took before the last download but answered only now (the first
        // answer was lost) is in that download already and was lowered again here: ask for
        // everything changed since it was made, so the server's stock replaces both.
        const std::optional<UtcTime> syncedAt =
            held.syncedAt().is_string() ? UtcTime::parse(held.syncedAt().get<std::string>()) : std::nullopt;
        // Moves the start back, never forward. With a last download at 10:00, a sale from 9:50
        // asks for changes since 9:50, while one from 10:05 leaves 10:00 in place. With no
        // readable time the sale's own time is used.
        if (!request.full && soldSince && (!syncedAt || *soldSince < *syncedAt))
            request.updatedSince = QString::fromStdString(soldSince->toIsoString());
        request.clock = m_clock;
        // The key holds only the three ids, so requests for the same branch share it whatever
        // start time they ask for.
        const QString key = catalogSyncKey(scope.userId, scope.companyId, scope.branchId);
        // Named, not a temporary of the awaited call: GCC 12 mishandles lambda temporaries there.
        std::function<QCoro::Task<CatalogSyncResult>()> start = [request] { return performCatalogSync(request); };
        QCoro::Task<CatalogSyncResult> download = CatalogDownloads::join(key, std::move(start));
        const CatalogSyncResult result = co_await download;
        if (!result.succeeded() || !self || !self->serves(generation))
            co_return;
        // The new catalog is read from the store the download was given, not from its result, and
        // the scope is checked again after this read.
        CatalogSnapshot catalog = co_await readSalesCatalog(m_catalogStore, scope.userId, scope.companyId, scope.branchId);
        if (self && self->serves(generation)) {
            m_state.catalog = std::move(catalog);
            if (const std::optional<QString> told = claimCatalogFileNotice(m_state.catalog, strings()))
                Q_EMIT fileNotice(*told);
        }
    } catch (const std::exception& error) {
        // The catalog stays as it was; the sale goes on with the copy on the device.
        qWarning("point of sale: catalog download of u%lld c%lld b%lld failed: %s", scope.userId, scope.companyId,
                 scope.branchId, error.what());
    }
}

QCoro::Task<> RetailSalesController::openSession()
{
    if (m_state.busy || !m_askAmount || !isShown())
        co_return;
    QPointer<RetailSalesController> self(this);
    const quint64 generation = m_generation;
    QCoro::Task<std::optional<double>> asking = m_askAmount(strings().saleOpeningCash());
    const std::optional<double> amount = co_await asking;
    // Busy is not set while the amount sheet is open, so a refresh may have started meanwhile;
    // opening then gives up instead of running beside it.
    if (!amount || !self || !self->serves(generation) || m_state.busy)
        co_return;
    // Read after the sheet, so a token renewed while it was open is used. The generation check has
    // already shown that the ids are the same.
    const Scope scope = currentScope();
    m_state.busy = true;
    Q_EMIT changed();
    try {
        const Json answer = co_await m_api->openSalesSession(scope.branchId, *amount, scope.token);
        if (self && self->serves(generation)) {
            // An answer whose data is no object leaves the present session as it was.
            const Json& data = sales::field(answer, "data");
            if (data.is_object())
                m_state.session = data;
            // An answer proves the server can be reached, so waiting sales may be sent without a
            // refresh first.
            m_state.online = true;
            co_await persist();
            if (self && self->serves(generation))
                Q_EMIT changed();
        }
    } catch (const RetailApiException& error) {
        if (self && self->serves(generation))
            Q_EMIT toast(error.message());
    } catch (const std::exception& error) {
        qWarning("point of sale: opening the register failed: %s", error.what());
    }
    // Reached after success and after either failure, so the register does not stay busy. The
    // pointer is tested because clearBusy() is a member.
    if (self)
        clearBusy(generation);
}

QCoro::Task<> RetailSalesController::closeSession()
{
    if (m_state.busy || !m_askAmount || !isShown())
        co_return;
    // Checked before asking for the cash. Only entries with the status "queued" hold the register
    // open; those in another state do not.
    if (sales::queueCount(m_state.queue, "queued") > 0) {
        Q_EMIT toast(strings().saleCannotClosePending());
        co_return;
    }
    QPointer<RetailSalesController> self(this);
    const quint64 generation = m_generation;
    QCoro::Task<std::optional<double>> asking = m_askAmount(strings().saleCountedCash());
    const std::optional<double> counted = co_await asking;
    if (!counted || !self || !self->serves(generation) || m_state.busy)
        co_return;
    const Scope scope = currentScope();
    m_state.busy = true;
    Q_EMIT changed();
    try {
        const Json answer = co_await m_api->closeSalesSession(scope.branchId, *counted, scope.token);
        if (self && self->serves(generation)) {
            const Json summary = RetailSalesStore::_map(sales::field(answer, "summary"));
            // Emptied and saved before the summary is shown, so ending the program with the
            // summary open does not bring the closed session back.
            m_state.session = Json::object();
            co_await persist();
            if (self && self->serves(generation)) {
                Q_EMIT changed();
                // The register stays busy while its summary is on screen.
                if (!summary.empty() && m_showSummary) {
                    QCoro::Task<> showing = m_showSummary(summary);
                    co_await showing;
                }
            }
        }
    } catch (const RetailApiException& error) {
        if (self && self->serves(generation))
            Q_EMIT toast(error.message());
    } catch (const std::exception& error) {
        qWarning("point of sale: closing the register failed: %s", error.what());
    }
    // Runs after the summary has been dismissed as well, which is what lets ticks and refreshes
    // work again.
    if (self)
        clearBusy(generation);
}

}  // namespace pemu
