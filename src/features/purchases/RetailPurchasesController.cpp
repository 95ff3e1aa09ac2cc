/*
 * Runs the purchases section: shows what the device holds, refreshes it from the server and sends
 * the waiting drafts. After show(), the load is followed by a refresh when the server may be used;
 * a finished refresh starts the draft sync and, if needed, a catalog pull, while timers repeat
 * these or probe a lost connection. These tasks share m_state, so they note the generation at
 * their start and check it after waiting, before touching members. Writes go through writeFile,
 * which tracks whether memory is ahead of the file; unsaved contents left by a scope change or
 * close go to UnsavedWork.
 */
#include "features/purchases/RetailPurchasesController.h"

#include "core/api/ListPage.h"
#include "core/api/RetailApi.h"
#include "core/util/DetachedTask.h"
#include "core/util/DeviceDocument.h"
#include "core/util/DeviceFiles.h"
#include "core/util/UnsavedWork.h"
#include "core/util/NumberText.h"
#include "features/catalog/CatalogDownload.h"

#include <QPointer>
#include <QtDebug>

#include <exception>
#include <functional>
#include <limits>
#include <set>
#include <utility>

namespace pemu {

namespace {

constexpr const char* kArea = "purchases";

// Gives a shared null for a missing key or a record that is not an object, so a lookup in an
// unexpected answer needs no check first. A found value is a reference into the record, which must
// therefore outlive its use.
const Json& member(const Json& record, const char* key)
{
    static const Json missing;
    if (!record.is_object())
        return missing;
    const auto it = record.find(key);
    return it == record.end() ? missing : *it;
}

Json objectOrEmpty(const Json& value)
{
    return value.is_object() ? value : Json::object();
}

// A page number of the list's meta: a number (truncated) or a text holding a whole number.
int metaPage(const Json& meta, const char* key, int fallback)
{
    // The number 3 and the text "3" both give 3. A negative page, one too large for an int, or
    // anything unreadable gives the fallback; zero is let through, and as a last page it simply
    // means there is nothing more to load.
    const Json& value = member(meta, key);
    std::optional<long long> page = truncatedInteger(value);
    if (!page && value.is_string()) {
        if (const std::optional<double> number = parseNumberText(value.get<std::string>()))
            page = truncatedInteger(Json(*number));
    }
    if (!page || *page < 0 || *page > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*page);
}

// What tells drafts apart across a draft sync: the "draft_id", else the whole record.
std::string draftKey(const Json& draft)
{
    // The prefixes keep the two kinds of key apart: an id "7f" becomes "id:7f" and can never equal
    // the dump of a draft without an id.
    const Json& id = member(draft, "draft_id");
    return id.is_string() && !id.get<std::string>().empty() ? "id:" + id.get<std::string>() : "record:" + draft.dump();
}

// A refusal that will not change by resending the same body: a 4xx other than 408 and 429.
bool isRefusal(int status)
{
    // So 422 is a refusal, while 408, 429 and 500 are not. _syncDrafts uses this to decide whether
    // a kept draft is marked with the server's message.
    return status >= 400 && status <= 499 && status != 408 && status != 429;
}

}  // namespace

// The timers get their intervals here but do not run until show(). The clock is kept by address,
// here and in the store, so it must outlive the controller.
RetailPurchasesController::RetailPurchasesController(Inputs inputs, Timings timings, const Clock& clock,
                                                     QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_timings(timings), m_clock(&clock),
      m_api(std::make_shared<RetailApi>()), m_store(clock)
{
    m_state._online = !m_inputs.offline;
    m_syncTimer.setInterval(m_timings.syncTick);
    m_catalogTimer.setInterval(m_timings.catalogTick);
    connect(&m_syncTimer, &QTimer::timeout, this, &RetailPurchasesController::syncTick);
    connect(&m_catalogTimer, &QTimer::timeout, this, &RetailPurchasesController::catalogTick);
    UnsavedWork::watch(this, [this] { return unsavedCount(); });
}

RetailPurchasesController::~RetailPurchasesController()
{
    close();
}

RetailPurchasesController::Scope RetailPurchasesController::currentScope() const
{
    return {m_inputs.userId, m_inputs.companyId, m_inputs.branchId, m_inputs.accessToken};
}

// Works once: a second call, or one after close(), does nothing, so there is never a second pair
// of timer starts or a second first load.
void RetailPurchasesController::show()
{
    if (m_shown || m_closed)
        return;
    m_shown = true;
    startDetached(_load(), kArea, "loading");
    m_syncTimer.start();
    m_catalogTimer.start();
}

// The closed flag is set before anything else, so a write still running no longer counts this
// controller as the owner of its result and hands failed contents to UnsavedWork itself. Later
// calls, the destructor's included, find the flag set and hand nothing over twice.
void RetailPurchasesController::close()
{
    const bool wasClosed = std::exchange(m_closed, true);
    m_syncTimer.stop();
    m_catalogTimer.stop();
    if (!wasClosed)
        handOverUnsaved(currentScope());
}

UnsavedCount RetailPurchasesController::unsavedCount() const
{
    UnsavedCount count;
    // After close() the count is empty, because the contents then carry their own count in
    // UnsavedWork and would be counted twice. The file counts as one even when all drafts are
    // saved, since options or rows may be what is missing from it.
    if (m_unsaved && !m_closed) {
        count.drafts = entriesNotIn(m_state._drafts, "draft_id", m_savedDrafts);
        count.files = 1;
    }
    return count;
}

namespace {

// A plain function, not a capturing lambda: the keeper may drop its copy while this runs.
QCoro::Task<> writeHeldPurchases(qint64 userId, qint64 companyId, qint64 branchId, Json contents)
{
    // Uses a store of its own with the system clock, because the controller that held these
    // records may be gone by the time this runs. The contents must have the three keys that
    // heldDocument fills in.
    co_await RetailPurchaseStore().write(userId, companyId, branchId, std::move(contents["drafts"]),
                                         std::move(contents["options"]), std::move(contents["purchases"]));
}

}  // namespace

// Packs the records so that they can be written without this controller: the write callback
// captures the three ids and nothing else. The drafts are counted before they are moved into the
// contents; counting afterwards would see an emptied value.
UnsavedWork::Held RetailPurchasesController::heldDocument(const Scope& scope, Json drafts, Json options, Json rows,
                                                          const std::set<std::string>& savedDrafts, quint64 stamp)
{
    UnsavedWork::Held held;
    held.count.drafts = entriesNotIn(drafts, "draft_id", savedDrafts);
    held.count.files = 1;
    held.contents = RetailPurchaseStore::emptyResult();
    held.contents["options"] = std::move(options);
    held.contents["drafts"] = std::move(drafts);
    held.contents["purchases"] = std::move(rows);
    held.write = [userId = scope.userId, companyId = scope.companyId, branchId = scope.branchId](Json contents) {
        return writeHeldPurchases(userId, companyId, branchId, std::move(contents));
    };
    held.stamp = stamp;
    return held;
}

void RetailPurchasesController::handOverUnsaved(const Scope& scope)
{
    if (!m_unsaved)
        return;
    // Clearing the flag first makes a repeated call do nothing. The records are copied, not moved,
    // so the screen keeps its drafts while _load reads the file again.
    m_unsaved = false;
    UnsavedWork::hold(RetailPurchaseStore::filePath(scope.userId, scope.companyId, scope.branchId),
                      heldDocument(scope, m_state._drafts, m_state._options, m_state._purchases, m_savedDrafts,
                                   UnsavedWork::nextStamp()));
}

// A change of user, company or branch starts over with an empty state; a new access token alone
// does not, and tasks already running go on with the token they captured. Coming back from offline
// keeps the state but loads again.
void RetailPurchasesController::setInputs(Inputs inputs)
{
    const Inputs before = std::exchange(m_inputs, std::move(inputs));
    // m_inputs already holds the new values here, so the old scope has to be taken from `before`.
    // The handover must also come before the state is replaced, because it copies the drafts from
    // m_state.
    const bool scopeChanged = before.userId != m_inputs.userId || before.companyId != m_inputs.companyId
                              || before.branchId != m_inputs.branchId;
    if (scopeChanged) {
        // What the old scope's file still lacks stays bound to that file.
        handOverUnsaved({before.userId, before.companyId, before.branchId, before.accessToken});
        // Work still waiting for the old scope drops its results and leaves the new state alone.
        ++m_generation;
        m_state = PurchasesScreenState{};
        m_state._online = !m_inputs.offline;
        m_unsaved = false;
        m_savedDrafts.clear();
    }
    bool reload = scopeChanged;
    if (before.offline && !m_inputs.offline) {
        m_state._online = true;
        reload = true;
    }
    Q_EMIT changed();
    if (reload && isShown())
        startDetached(_load(), kArea, "loading");
}

void RetailPurchasesController::setFilters(PurchaseListFilters filters)
{
    m_filters = std::move(filters);
    Q_EMIT changed();
}

void RetailPurchasesController::syncTick()
{
    if (!isShown())
        return;
    // Comes before the canManage check, so a user who may not manage purchases still gets unsaved
    // contents written.
    if (m_unsaved)
        startDetached(retrySave(), kArea, "saving");
    if (!m_inputs.canManage)
        return;
    if (m_state._online)
        startDetached(_syncDrafts(), kArea, "draft sync");
    else
        startDetached(_probeConnection(), kArea, "connection probe");
}

void RetailPurchasesController::catalogTick()
{
    if (isShown() && mayTalkToServer())
        startDetached(_syncCatalog(), kArea, "catalog pull");
}

// Replaces the whole list, pages added by _loadMore included, so the next _loadMore starts again
// after this page. Without usable meta both page numbers become 1 and no further page is asked
// for. The caller must set m_appliedFilters to the filters of this page as well, or later pages
// would come from another list.
void RetailPurchasesController::takeFirstPage(const Json& page)
{
    const Json meta = listPageMeta(page);
    m_state._purchases = listPageRows(page);
    m_state._currentPage = metaPage(meta, "current_page", 1);
    m_state._lastPage = metaPage(meta, "last_page", 1);
}

// Errors of the device files get the interface language's text; any other message is shown as it
// came.
QString RetailPurchasesController::failureText(const std::exception& error) const
{
    if (dynamic_cast<const DeviceFileError*>(&error))
        return strings().purchasesFileFailed();
    return QString::fromUtf8(error.what());
}

QCoro::Task<> RetailPurchasesController::_persist()
{
    co_await writeFile(m_state._drafts, m_state._options, m_state._purchases);
}

// Writes the given records, which may differ from m_state: _refresh passes rows that are not on
// screen yet. Updates m_savedDrafts and m_unsaved if this controller still serves the scope,
// otherwise passes failed contents to UnsavedWork. Raises the failure again at the end, once this
// bookkeeping is done.
QCoro::Task<> RetailPurchasesController::writeFile(Json drafts, Json options, Json rows)
{
    QPointer<RetailPurchasesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    // Taken when the write is asked for, not when it fails, so the stamp tells the age of the
    // contents and not of the failure.
    const quint64 stamp = UnsavedWork::nextStamp();
    const std::set<std::string> savedBefore = m_savedDrafts;
    // Collected before the drafts are moved away. After the wait m_state may hold newer drafts
    // that this write did not contain, so the ids cannot be read from there.
    const std::set<std::string> written = entryKeys(drafts, "draft_id");
    // Kept for the keeper of unsaved work, in case nobody here serves the file when this fails.
    const Json keptDrafts = drafts;
    const Json keptOptions = options;
    const Json keptRows = rows;
    std::exception_ptr failure;
    try {
        co_await m_store.write(scope.userId, scope.companyId, scope.branchId, std::move(drafts), std::move(options),
                               std::move(rows));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    const bool failed = bool(failure);
    // The controller may have been destroyed during the wait. Testing `self` first keeps the
    // following member reads from happening then; everything the failed branch needs lies in
    // locals.
    const bool owned = self && !self->m_closed && self->m_generation == generation;
    if (failed && !owned) {
        UnsavedWork::hold(RetailPurchaseStore::filePath(scope.userId, scope.companyId, scope.branchId),
                          heldDocument(scope, keptDrafts, keptOptions, keptRows, savedBefore, stamp));
    }
    if (owned && !failed)
        m_savedDrafts = written;
    // What is in memory and not in the file is unsaved until a later write succeeds.
    if (owned && m_unsaved != failed) {
        m_unsaved = failed;
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// The result can be ignored: writeFile keeps m_unsaved set after another failure, and the next
// sync tick tries again.
QCoro::Task<> RetailPurchasesController::retrySave()
{
    QCoro::Task<bool> saving = persistChange();
    co_await saving;
}

// Turns a failed save into false, so callers need no handler of their own. The scope is copied
// before the wait because the log line may be written after the controller is gone.
QCoro::Task<bool> RetailPurchasesController::persistChange()
{
    const Scope scope = currentScope();
    try {
        co_await _persist();
        co_return true;
    } catch (const std::exception& error) {
        qWarning("purchases: saving the purchases file of u%lld c%lld b%lld failed: %s", scope.userId,
                 scope.companyId, scope.branchId, error.what());
    }
    co_return false;
}

QCoro::Task<bool> RetailPurchasesController::addDraft(Json draft)
{
    // Memory and screen change before the file does. If the save fails the draft stays in the
    // list, false is returned, and syncTick repeats the save. Sending is left to a later draft
    // sync.
    m_state._drafts.push_back(std::move(draft));
    Q_EMIT changed();
    co_return co_await persistChange();
}

QCoro::Task<bool> RetailPurchasesController::deleteDraft(QString draftId)
{
    Json& drafts = m_state._drafts;
    const std::string id = draftId.toStdString();
    for (auto it = drafts.begin(); it != drafts.end(); ++it) {
        const Json& value = member(*it, "draft_id");
        if (value.is_string() && value.get<std::string>() == id) {
            // Erasing invalidates the iterator, so the loop has to end here. An id that is not
            // found changes nothing, yet the file is still rewritten.
            drafts.erase(it);
            break;
        }
    }
    Q_EMIT changed();
    co_return co_await persistChange();
}

QCoro::Task<> RetailPurchasesController::_load()
{
    QPointer<RetailPurchasesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    m_state._loading = true;
    m_state._error.reset();
    Q_EMIT changed();

    // Drafts that could not be written yet (here or by an earlier screen) are newer than the
    // file: they are this load's now. Taken before the read, so that nothing else writes them.
    const QString file = RetailPurchaseStore::filePath(scope.userId, scope.companyId, scope.branchId);
    handOverUnsaved(scope);
    std::optional<UnsavedWork::Held> held = UnsavedWork::take(file);
    // Gives the contents back when this load cannot use them, so that drafts are not lost with it.
    // Once they are merged and `held` is reset, this does nothing, and a later failure cannot hand
    // back contents that were moved out.
    const auto keepHeld = [&held, &file] {
        if (held)
            UnsavedWork::hold(file, std::move(*held));
    };
    std::optional<QString> failure;
    try {
        // Behind every write of the file already started (one queue per file), so this never
        // shows a list older than one being saved.
        Json saved = co_await m_store.read(scope.userId, scope.companyId, scope.branchId);
        CatalogSnapshot catalog = co_await m_catalogStore.readSnapshot(scope.userId, scope.companyId, scope.branchId);
        if (!self || !self->serves(generation)) {
            keepHeld();
            co_return;
        }
        // Taken from the file's own drafts, before the held ones replace them. Taken afterwards,
        // drafts that never reached the file would count as saved.
        m_savedDrafts = entryKeys(saved["drafts"], "draft_id");
        if (held) {
            for (const char* key : {"options", "drafts", "purchases"})
                saved[key] = std::move(held->contents[key]);
            held.reset();
            m_unsaved = true;
        }
        m_state._options = objectOrEmpty(saved["options"]);
        m_state._optionsLoaded = !m_state._options.empty();
        m_state._drafts = std::move(saved["drafts"]);
        m_state._purchases = std::move(saved["purchases"]);
        m_state._products = catalog.sharedData();
        m_state._categories = _buildPurchaseCategories(*m_state._products);
        m_state._loading = false;
        Q_EMIT changed();
        if (saved.contains(RetailPurchaseStore::kDamagedKey))
            Q_EMIT notice(strings().purchasesFileDamaged());
        // Held contents are written at once instead of waiting for the next tick. A failure gives
        // a toast and the load continues, because the drafts are in memory and m_unsaved stays
        // set.
        if (m_unsaved) {
            const bool saving = co_await persistChange();
            if (!self || !self->serves(generation))
                co_return;
            if (!saving)
                Q_EMIT toast(strings().purchasesFileFailed());
        }
        if (mayTalkToServer())
            co_await _refresh(true);
    } catch (const std::exception& error) {
        qWarning("purchases: reading the device files of u%lld c%lld b%lld failed: %s", scope.userId,
                 scope.companyId, scope.branchId, error.what());
        // The file's own error names paths and is English: the user gets the language's text.
        failure = strings().purchasesFileFailed();
        keepHeld();
    }
    if (failure && self && self->serves(generation)) {
        m_state._loading = false;
        m_state._error = failure;
        Q_EMIT changed();
    }
}

// Fetches options if needed and the first page, saves both, then shows them. One refresh runs at a
// time; calls made meanwhile are merged into one more pass. With three calls during the first
// pass, the second pass serves all three, and it reads the options again if one of them asked for
// metadata.
QCoro::Task<> RetailPurchasesController::_refresh(bool refreshMetadata)
{
    if (!mayTalkToServer() || !isShown())
        co_return;
    if (m_state._refreshing) {
        // The running refresh makes one more pass for every call that came meanwhile.
        m_state._refreshQueued = true;
        m_state._queuedMetadata = m_state._queuedMetadata || refreshMetadata;
        co_return;
    }
    QPointer<RetailPurchasesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    m_state._refreshing = true;
    Q_EMIT changed();
    bool first = refreshMetadata || !m_state._optionsLoaded;
    // Decided before the loop and only ever widened in it: the catalog is pulled if a pass read
    // the options or if the device had no products at the start.
    bool pull = first || m_state._products->empty();
    bool finished = false;

    try {
        for (;;) {
            // Both queue marks are cleared before the pass waits for anything, so a call that
            // arrives during the wait sets them again and is not lost.
            m_state._refreshQueued = false;
            const bool loadOptions = first || m_state._queuedMetadata || !m_state._optionsLoaded;
            pull = pull || loadOptions;
            m_state._queuedMetadata = false;
            Json options = m_state._options;
            if (loadOptions) {
                const Json answer = co_await m_api->purchaseOptions(scope.branchId, scope.token);
                if (!self || !self->serves(generation))
                    co_return;
                options = objectOrEmpty(member(answer, "data"));
                m_state._optionsLoaded = true;
            }
            // A copy, because the user may edit m_filters while the page is on its way. The same
            // copy becomes m_appliedFilters, which keeps _loadMore in step with the rows shown.
            const PurchaseListFilters applying = m_filters;
            const PurchasesQuery query = purchaseListQuery(applying, 1);
            const Json page = co_await m_api->purchases(scope.branchId, applying._search, query, scope.token);
            if (!self || !self->serves(generation))
                co_return;
            const Json rows = listPageRows(page);
            // The file comes first: if this raises, the rows on screen and their page numbers stay
            // as they were, and the error text tells of the file.
            co_await writeFile(m_state._drafts, options, rows);
            if (!self || !self->serves(generation))
                co_return;
            m_state._options = std::move(options);
            takeFirstPage(page);
            m_appliedFilters = applying;
            m_state._error.reset();
            Q_EMIT changed();
            if (m_state._refreshQueued && m_state._online) {
                first = false;
                continue;
            }
            finished = true;
            break;
        }
    } catch (const RetailApiException& error) {
        if (self && self->serves(generation)) {
            // An exception without a status code means no answer came. It switches the section to
            // offline, where syncTick probes the connection instead of sending drafts.
            if (!error.statusCode()) {
                m_state._online = false;  // no answer: offline, not an error
                m_state._error.reset();
            } else {
                m_state._error = error.message();
            }
        }
    } catch (const std::exception& error) {
        qWarning("purchases: refresh of u%lld c%lld b%lld failed: %s", scope.userId, scope.companyId, scope.branchId,
                 error.what());
        if (self && self->serves(generation))
            m_state._error = failureText(error);
    }
    if (!self || !self->serves(generation))
        co_return;
    // A failed refresh drops the queued passes too; otherwise their marks would carry over into
    // the next refresh.
    if (!finished) {
        m_state._refreshQueued = false;
        m_state._queuedMetadata = false;
    }
    // Cleared before the follow-up tasks start. Those run on their own, so a long draft sync does
    // not keep the section in its refreshing state.
    m_state._refreshing = false;
    Q_EMIT changed();
    if (finished) {
        startDetached(_syncDrafts(), kArea, "draft sync");
        if (pull)
            startDetached(_syncCatalog(), kArea, "catalog pull");
    }
}

QCoro::Task<> RetailPurchasesController::_loadMore()
{
    // On page 1 of 3 this asks for page 2; at page 3 of 3 it returns at once. The loading flag
    // stops a second call from fetching and appending the same page twice.
    if (!mayTalkToServer() || !isShown() || m_state._loadingMore || m_state._currentPage >= m_state._lastPage)
        co_return;
    QPointer<RetailPurchasesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    m_state._loadingMore = true;
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        // The next page of the list on screen: the filters that made it, not ones edited since.
        const PurchaseListFilters applied = m_appliedFilters;
        const PurchasesQuery query = purchaseListQuery(applied, m_state._currentPage + 1);
        const Json page = co_await m_api->purchases(scope.branchId, applied._search, query, scope.token);
        if (!self || !self->serves(generation))
            co_return;
        const Json meta = listPageMeta(page);
        for (Json& row : listPageRows(page))
            m_state._purchases.push_back(std::move(row));
        // An answer without page numbers still moves on by one page, so the next call does not ask
        // for the same rows again.
        m_state._currentPage = metaPage(meta, "current_page", m_state._currentPage + 1);
        m_state._lastPage = metaPage(meta, "last_page", m_state._lastPage);
        Q_EMIT changed();
        // The rows are already on screen, so a failed save does not remove them: the user gets a
        // toast and syncTick writes them later.
        co_await _persist();
    } catch (const RetailApiException& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        qWarning("purchases: loading more of u%lld c%lld b%lld failed: %s", scope.userId, scope.companyId,
                 scope.branchId, error.what());
        failure = failureText(error);
    }
    if (!self || !self->serves(generation))
        co_return;
    if (failure)
        Q_EMIT toast(*failure);
    m_state._loadingMore = false;
    Q_EMIT changed();
}

// Sends the drafts one after another and rebuilds the list from what must stay. Sent drafts leave
// it, refused ones stay with the server's message in "sync_error", and other failures stay
// unchanged. The first missing answer ends the run.
QCoro::Task<> RetailPurchasesController::_syncDrafts()
{
    if (!mayTalkToServer() || !isShown() || m_state._syncingDrafts || m_state._drafts.empty())
        co_return;
    QPointer<RetailPurchasesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    m_state._syncingDrafts = true;
    Q_EMIT changed();

    // A copy, since drafts can be added or deleted during each wait. `draft` refers into this copy
    // and so stays valid throughout the loop.
    const Json run = m_state._drafts;
    Json kept = Json::array();
    int sent = 0;
    bool offline = false;
    std::size_t next = 0;
    for (; next < run.size(); ++next) {
        const Json& draft = run[next];
        // The stored payload as it is: its "operation_uuid" makes a resend harmless.
        Json payload = objectOrEmpty(member(draft, "payload"));
        std::optional<Json> keep;
        try {
            co_await m_api->createPurchase(std::move(payload), scope.token);
            ++sent;
        } catch (const RetailApiException& error) {
            if (!error.statusCode()) {
                offline = true;
            } else if (isRefusal(*error.statusCode())) {
                Json refused = draft;
                refused["sync_error"] = error.message().toStdString();
                keep = std::move(refused);
            } else {
                keep = draft;
            }
        } catch (const std::exception& error) {
            qWarning("purchases: sending a draft failed: %s", error.what());
            keep = draft;
        }
        if (!self || !self->serves(generation))
            co_return;  // the drafts left are sent by whoever shows this branch next
        if (offline)
            break;
        if (keep)
            kept.push_back(std::move(*keep));
    }
    // After a break `next` still points at the unanswered draft, so that one and all behind it are
    // kept. With four drafts and no answer to the second, one was sent and three stay; after a
    // full run this loop adds nothing.
    for (; next < run.size(); ++next)
        kept.push_back(run[next]);

    // Drafts the user deleted meanwhile stay deleted; drafts added meanwhile follow the kept ones.
    std::set<std::string> now;
    for (const Json& draft : m_state._drafts)
        now.insert(draftKey(draft));
    std::set<std::string> inRun;
    for (const Json& draft : run)
        inRun.insert(draftKey(draft));
    // Example: A and B are in the run, A is sent, B gets a server error and the user adds C
    // meanwhile. `kept` holds B, which is still in the list, and C is not in the run, so the
    // result is B, C. A is in the run but not in `kept`, so it is not added back.
    Json merged = Json::array();
    for (Json& draft : kept) {
        if (now.count(draftKey(draft)) != 0)
            merged.push_back(std::move(draft));
    }
    for (const Json& draft : m_state._drafts) {
        if (inRun.count(draftKey(draft)) == 0)
            merged.push_back(draft);
    }
    m_state._drafts = std::move(merged);
    if (offline)
        m_state._online = false;
    Q_EMIT changed();

    // A failed save is only logged, as writeFile has marked the contents unsaved and syncTick
    // repeats it.
    try {
        co_await _persist();
    } catch (const std::exception& error) {
        qWarning("purchases: saving the drafts after a sync failed: %s", error.what());
    }
    if (!self || !self->serves(generation))
        co_return;
    Q_EMIT changed();
    // The sent drafts are purchases on the server now, so the first page is read again to show
    // them. A failure here leaves the old rows in place, and the drafts still count as sent.
    if (sent > 0) {
        Q_EMIT toast(strings().purchaseDraftsSynchronized(sent));
        try {
            const PurchaseListFilters applying = m_filters;
            const PurchasesQuery query = purchaseListQuery(applying, 1);
            const Json page = co_await m_api->purchases(scope.branchId, applying._search, query, scope.token);
            if (!self || !self->serves(generation))
                co_return;
            takeFirstPage(page);
            m_appliedFilters = applying;
            co_await _persist();
        } catch (const std::exception& error) {
            qWarning("purchases: reloading the list after a draft sync failed: %s", error.what());
        }
        if (!self || !self->serves(generation))
            co_return;
        Q_EMIT changed();
    }
    // Held until the list is reloaded and saved, so that a tick in between cannot start a second
    // run over the same drafts.
    m_state._syncingDrafts = false;
    Q_EMIT changed();
}

// Asks for the purchase options as a test of the connection. Any failure, an error answer
// included, leaves the section offline.
QCoro::Task<> RetailPurchasesController::_probeConnection()
{
    if (m_state._online || m_state._refreshing || !m_inputs.canManage || !isShown())
        co_return;
    QPointer<RetailPurchasesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    Json answer;
    try {
        answer = co_await m_api->purchaseOptions(scope.branchId, scope.token);
    } catch (const std::exception&) {
        co_return;  // still offline; the next tick asks again
    }
    if (!self || !self->serves(generation))
        co_return;
    m_state._online = true;
    // The answer is used and not thrown away: with _optionsLoaded set, the _refresh(false) below
    // need not read the options again.
    m_state._options = objectOrEmpty(member(answer, "data"));
    m_state._optionsLoaded = true;
    Q_EMIT changed();
    // Awaited before the refresh, so that products fetched here are in place when _refresh checks
    // for an empty catalog, and it does not pull a second time for that reason.
    co_await _syncCatalog();
    if (!self || !self->serves(generation))
        co_return;
    co_await _refresh(false);
}

// Brings the device's catalog up to date, then shows it from the device. One pull runs at a time
// for this controller, and failures are only logged.
QCoro::Task<> RetailPurchasesController::_syncCatalog()
{
    if (!mayTalkToServer() || !isShown() || m_state._syncingCatalog)
        co_return;
    QPointer<RetailPurchasesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    m_state._syncingCatalog = true;
    try {
        const Json syncedAt = co_await m_catalogStore.readSyncedAt(scope.userId, scope.companyId, scope.branchId);
        if (!self || !self->serves(generation))
            co_return;
        // The request carries its own copies of the ids, token and store, and shares m_api, so it
        // has no need of this controller if that goes away during the download.
        CatalogDownloadRequest request;
        request.api = m_api;
        request.store = m_catalogStore;
        request.userId = scope.userId;
        request.companyId = scope.companyId;
        request.branchId = scope.branchId;
        request.token = scope.token;
        // Without a stored sync time the whole catalog is requested; with one, the request asks
        // for what changed since then.
        request.full = !syncedAt.is_string() || syncedAt.get<std::string>().empty();
        if (!request.full)
            request.updatedSince = QString::fromStdString(syncedAt.get<std::string>());
        request.clock = m_clock;
        // Named, not a temporary of the awaited call: GCC 12 mishandles lambda temporaries there.
        std::function<QCoro::Task<CatalogSyncResult>()> start = [request] { return performCatalogSync(request); };
        QCoro::Task<CatalogSyncResult> download =
            CatalogDownloads::join(catalogSyncKey(scope.userId, scope.companyId, scope.branchId), std::move(start));
        const CatalogSyncResult result = co_await download;
        if (!self || !self->serves(generation))
            co_return;
        // The products are read back from the device store, not taken from the result, so the
        // screen shows the stored catalog even when the request covered only changes.
        if (result.succeeded()) {
            CatalogSnapshot catalog =
                co_await m_catalogStore.readSnapshot(scope.userId, scope.companyId, scope.branchId);
            if (!self || !self->serves(generation))
                co_return;
            m_state._products = catalog.sharedData();
            m_state._categories = _buildPurchaseCategories(*m_state._products);
            Q_EMIT changed();
        }
    } catch (const std::exception& error) {
        // Silent: the section goes on with the catalog on the device.
        qWarning("purchases: catalog pull of u%lld c%lld b%lld failed: %s", scope.userId, scope.companyId,
                 scope.branchId, error.what());
    }
    // Reached after a failure as well, since a flag left set would block every later pull for this
    // scope. A task of an older generation leaves it alone, as it may belong to a newer pull.
    if (self && self->serves(generation))
        m_state._syncingCatalog = false;
}

}  // namespace pemu
