/*
 * Reads a branch's saved catalog, refreshes it with a download when it is stale, and keeps the
 * filtered, sorted and paged list of rows for a screen to draw. load() reads through
 * readAndApply() and then goes on to sync(), which downloads and comes back to readAndApply() for
 * the new rows. Reads and downloads suspend, so their results are applied only if the controller
 * still exists and its scope is the one they began with. The filter and sort setters change
 * m_filters, recompute m_visible from m_sorted and emit viewChanged().
 */
#include "features/inventory/InventoryController.h"

#include "core/api/RetailApi.h"
#include "core/localization/PemuStrings.h"
#include "core/util/DetachedTask.h"
#include "core/util/NumberText.h"
#include "core/util/WorkerPool.h"
#include "features/catalog/CatalogDownload.h"

#include <QPointer>
#include <QtDebug>

#include <algorithm>

namespace pemu::inventory {

namespace {

constexpr std::int64_t kFreshFor = 900'000'000;  // 15 minutes in microseconds

// m_index is dereferenced without a null check by index() and hasProducts(), so "no products" is
// an empty index and never a null pointer.
std::shared_ptr<const InventoryIndex> emptyIndex()
{
    return std::make_shared<const InventoryIndex>();
}

}  // namespace

bool isFresh(bool hasProducts, const Json& syncedAt, UtcTime now)
{
    // A sync time that is missing or not text counts as stale, as does text that parse() cannot
    // read below, so the outcome is a download rather than an error.
    if (!hasProducts || !syncedAt.is_string())
        return false;
    const std::optional<UtcTime> last = UtcTime::parse(syncedAt.get_ref<const std::string&>());
    return last && now - *last <= kFreshFor;
}

InventoryController::InventoryController(Inputs inputs, std::shared_ptr<RetailApi> api, const Clock* clock,
                                         QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_api(std::move(api)), m_clock(clock)
{
    // A caller that passes no API gets a default one, so sync() can hand m_api on unchecked. The
    // clock has no such fallback: it is a plain pointer, must not be null and must outlive the
    // controller.
    if (!m_api)
        m_api = std::make_shared<RetailApi>();
}

InventoryController::~InventoryController() = default;

void InventoryController::setInputs(const Inputs& inputs)
{
    // Copied before m_inputs is overwritten, because both branches below compare old values with
    // new ones.
    const Inputs previous = m_inputs;
    m_inputs = inputs;
    if (previous.scope != inputs.scope) {
        // Search text and sort order survive a change of scope; only these three filters and the
        // page go back to their defaults.
        m_filters.stock = m_filters.category = m_filters.supplier = QStringLiteral("all");
        m_page = 0;
        refilter();
        Q_EMIT viewChanged();
        startDetachedLoad();
    } else if (previous.offline && !inputs.offline) {
        startDetachedSync();
    }
}

void InventoryController::startDetachedLoad()
{
    startDetached(load(), "inventory", "reading the saved catalog");
}

void InventoryController::startDetachedSync()
{
    startDetached(sync(), "inventory", "downloading the catalog");
}

// Shows an empty list first, then the saved rows, then possibly downloaded ones. Without
// permission to view, it clears the rows and stops before touching the store.
QCoro::Task<> InventoryController::load()
{
    QPointer<InventoryController> self(this);
    if (!m_inputs.canView) {
        m_loading = false;
        m_index = emptyIndex();
        refilter();
        Q_EMIT productsReloaded();
        Q_EMIT activityChanged();
        co_return;
    }
    const Scope scope = m_inputs.scope;
    m_loading = true;
    m_error.reset();
    // The former rows go before the first wait, so products of the previous scope are not shown
    // while the new ones are read. refilter() then empties m_sorted and m_visible, whose numbers
    // pointed into the old index.
    m_index = emptyIndex();
    refilter();
    Q_EMIT productsReloaded();
    Q_EMIT activityChanged();

    bool applied = false;
    try {
        QCoro::Task<bool> reading = readAndApply(scope, false);
        applied = co_await reading;
    } catch (const std::exception& error) {
        qWarning("inventory: reading the saved catalog of branch %lld failed: %s", static_cast<long long>(scope.branchId),
                 error.what());
        // A failure that arrives after the scope has changed is logged but not shown, since it
        // says nothing about the branch now on screen.
        if (self && m_inputs.scope == scope) {
            m_loading = false;
            m_error = PemuStrings(m_inputs.language).inventoryReadFailed();
            Q_EMIT activityChanged();
        }
        co_return;
    }
    // m_loading is left alone here: when the scope changed, setInputs() started another load(),
    // and the flag belongs to that one.
    if (!self || !applied)
        co_return;
    m_loading = false;
    Q_EMIT activityChanged();

    if (m_inputs.offline || isFresh(hasProducts(), m_syncedAt, m_clock->now()))
        co_return;
    co_await sync();
}

QCoro::Task<> InventoryController::sync()
{
    // There is no wait between this test and setting m_syncing below, so a second call on the same
    // thread cannot slip in and start a parallel download.
    if (m_syncing || m_inputs.offline || !m_inputs.canView)
        co_return;
    QPointer<InventoryController> self(this);
    const Scope scope = m_inputs.scope;
    m_syncing = true;
    m_error.reset();
    Q_EMIT activityChanged();

    CatalogDownloadRequest request;
    request.api = m_api;
    request.store = m_store;
    request.userId = scope.userId;
    request.companyId = scope.companyId;
    request.branchId = scope.branchId;
    request.token = m_inputs.accessToken;
    request.full = true;
    request.clock = m_clock;
    QCoro::Task<CatalogSyncResult> downloading = performCatalogSync(std::move(request));
    const CatalogSyncResult result = co_await downloading;
    if (!self || m_inputs.scope != scope)
        co_return;

    // Server messages and rate limiting show the server's own text, while other failures get a
    // general sentence in the user's language. If failure stays empty, the saved catalog is read
    // again; otherwise the rows already shown stay.
    std::optional<QString> failure;
    if (result.failure == CatalogSyncResult::Failure::serverMessage
        || result.failure == CatalogSyncResult::Failure::rateLimited)
        failure = result.serverMessage;
    else if (result.failure == CatalogSyncResult::Failure::other)
        failure = PemuStrings(m_inputs.language).inventorySyncFailed();

    if (!failure) {
        try {
            QCoro::Task<bool> reading = readAndApply(scope, true);
            co_await reading;
        } catch (const std::exception& error) {
            qWarning("inventory: reading the downloaded catalog of branch %lld failed: %s",
                     static_cast<long long>(scope.branchId), error.what());
            failure = PemuStrings(m_inputs.language).inventorySyncFailed();
        }
        // The read waited too, so scope and lifetime are checked again. This also covers a false
        // result from readAndApply(), which is why that result is not used above.
        if (!self || m_inputs.scope != scope)
            co_return;
    }
    if (failure)
        m_error = failure;
    m_syncing = false;
    Q_EMIT activityChanged();
}

// Builds the index and its first sorted order on a worker, then swaps them in on return. The scope
// is taken by value because the coroutine goes on after its caller's arguments may be gone.
QCoro::Task<bool> InventoryController::readAndApply(Scope scope, bool afterDownload)
{
    QPointer<InventoryController> self(this);
    const CatalogSnapshot snapshot = co_await m_store.readSnapshot(scope.userId, scope.companyId, scope.branchId);
    if (!self || m_inputs.scope != scope)
        co_return false;
    // The lists and counts are worked out on a worker: at 50,000 products that is a few
    // hundred milliseconds the window should not wait for.
    // The first sort is made there too.
    struct Built {
        std::shared_ptr<const InventoryIndex> index;
        std::vector<int> sorted;
    };
    std::shared_ptr<const ProductList> products = snapshot.sharedData();
    // Expiry and stagnation are judged against the local calendar day, not the UTC one. The flags
    // are fixed at build time and change only when another index is built.
    const QDate day = m_clock->now().toQDateTime().toLocalTime().date();
    const QString sortKey = m_filters.sortKey;
    const bool ascending = m_filters.ascending;
    // Captures copies and a shared pointer, not the controller, so the worker stays valid if the
    // controller is destroyed or the user changes the sort meanwhile.
    std::function<Built()> build = [products, day, sortKey, ascending] {
        Built built{InventoryIndex::build(products, day), {}};
        built.sorted = built.index->sorted(sortKey, ascending);
        return built;
    };
    Built built = co_await WorkerPool::run(std::move(build));
    if (!self || m_inputs.scope != scope)
        co_return false;

    // Nothing waits from here to the signal, so no other code on this thread sees the new index
    // paired with the old row numbers.
    m_index = std::move(built.index);
    m_categories = snapshot.categories();
    m_suppliers = snapshot.suppliers();
    m_syncedAt = snapshot.syncedAt();
    if (afterDownload)
        m_error.reset();
    // Ids are compared in text form because the filter holds text while the lookup's id may be
    // another JSON type. Entries that are not objects, or whose id is absent or null, never match.
    auto knows = [](const Json& lookups, const QString& id) {
        const std::string wanted = id.toStdString();
        return std::any_of(lookups.begin(), lookups.end(), [&](const Json& lookup) {
            const Json* value = lookup.is_object() && lookup.contains("id") ? &lookup["id"] : nullptr;
            return value != nullptr && !value->is_null() && valueText(*value) == wanted;
        });
    };
    // A chosen category that the new lookups no longer list falls back to "all". This has to come
    // before the filtering below, which reads m_filters.
    if (m_filters.category != QLatin1String("all") && !knows(m_categories, m_filters.category))
        m_filters.category = QStringLiteral("all");
    if (m_filters.supplier != QLatin1String("all") && !knows(m_suppliers, m_filters.supplier))
        m_filters.supplier = QStringLiteral("all");
    if (m_filters.sortKey == sortKey && m_filters.ascending == ascending) {
        m_sorted = std::move(built.sorted);
        m_visible = m_index->filtered(m_sorted, m_filters);
    } else {
        resort();  // the sort changed while the rows were worked out
    }
    Q_EMIT productsReloaded();
    co_return true;
}

void InventoryController::setSearch(const QString& text)
{
    // Going from "mil" to "milk" narrows, so only the visible rows are tested again. Going from
    // "milk" to "mil" must bring rows back and takes the full path. The shortcut relies on
    // m_visible already reflecting the other filters, which holds because their setters refilter
    // at once.
    const bool narrows = text.trimmed().startsWith(m_filters.search.trimmed(), Qt::CaseSensitive)
                         && !m_filters.search.trimmed().isEmpty();
    m_filters.search = text;
    m_page = 0;
    // A longer query only narrows the rows shown: filtering those is enough.
    if (narrows) {
        m_visible = m_index->filtered(m_visible, m_filters);
    } else {
        refilter();
    }
    Q_EMIT viewChanged();
}

void InventoryController::setStockFilter(const QString& value)
{
    m_filters.stock = value;
    m_page = 0;
    refilter();
    Q_EMIT viewChanged();
}

void InventoryController::setCategoryFilter(const QString& value)
{
    if (value.isEmpty())
        return;
    m_filters.category = value;
    m_page = 0;
    refilter();
    Q_EMIT viewChanged();
}

void InventoryController::setSupplierFilter(const QString& value)
{
    if (value.isEmpty())
        return;
    m_filters.supplier = value;
    m_page = 0;
    refilter();
    Q_EMIT viewChanged();
}

void InventoryController::chooseSortColumn(const QString& key)
{
    setSort(key, key == m_filters.sortKey ? !m_filters.ascending : true);
}

void InventoryController::setSort(const QString& key, bool ascending)
{
    m_filters.sortKey = key;
    m_filters.ascending = ascending;
    m_page = 0;
    resort();
    Q_EMIT viewChanged();
}

int InventoryController::lastPage() const
{
    const int count = static_cast<int>(m_visible.size());
    // Pages count from 0: 50 rows give 49 / 50 = 0, and 51 rows give 50 / 50 = 1.
    return count == 0 ? 0 : (count - 1) / kRowsPerPage;
}

void InventoryController::setPage(int page)
{
    // Only the lower bound is enforced; a page past the end is kept and pageRows() returns no rows
    // for it.
    m_page = std::max(0, page);
    Q_EMIT viewChanged();
}

std::vector<int> InventoryController::pageRows() const
{
    const long long count = static_cast<long long>(m_visible.size());
    // With 120 visible rows, page 2 runs from 100 to 120, and page 3 is clamped to 120 at both
    // ends and so is empty. The product is formed in 64 bits so that a huge page number cannot
    // overflow.
    const long long from = std::clamp(static_cast<long long>(m_page) * kRowsPerPage, 0LL, count);
    const long long to = std::clamp(from + kRowsPerPage, 0LL, count);
    return std::vector<int>(m_visible.begin() + from, m_visible.begin() + to);
}

// Needed whenever the sort key or direction changes, because refilter() does not notice that.
void InventoryController::resort()
{
    m_sorted = m_index->sorted(m_filters.sortKey, m_filters.ascending);
    m_visible = m_index->filtered(m_sorted, m_filters);
}

void InventoryController::refilter()
{
    // The size test only detects that an index of another size was swapped in. Code that installs
    // a new index of possibly equal size must set m_sorted itself, as readAndApply() does.
    if (m_sorted.size() != m_index->size())
        m_sorted = m_index->sorted(m_filters.sortKey, m_filters.ascending);
    m_visible = m_index->filtered(m_sorted, m_filters);
}

}  // namespace pemu::inventory
