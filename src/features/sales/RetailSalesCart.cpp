/*
 * Turns searches, taps and scanned codes into a new cart, which it hands to the controller to
 * store, announce and save. A scan is first matched to a row of the catalog, then goes the way of
 * a tapped product: batch, unit, stock check, new cart. Search and scan share one index of the
 * catalog, which is made on a worker and used only while it belongs to the controller's present
 * catalog. The two sheets are waited for, so an add checks afterwards that the cart still exists
 * and the screen still serves the same scope.
 */
#include "features/sales/RetailSalesCart.h"

#include "core/util/WorkerPool.h"
#include "features/catalog/CatalogFilter.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/SalesCartRules.h"
#include "features/sales/SalesProductRules.h"
#include "features/sales/SalesValues.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtDebug>

namespace pemu {

namespace {

// The search keys last made, with the product list they were made for. Sales opened again on the
// same catalog is a new screen: it takes them at once instead of making them again, so a scan
// made meanwhile does not read the whole catalog on the window's thread.
struct LastIndex {
    // Held weakly, so this cache does not itself keep a replaced catalog's product list in memory.
    // An expired pointer tells followCatalog to drop the index as well.
    std::weak_ptr<const ProductList> products;
    std::shared_ptr<const sales::SalesProductSearch> index;
};

// There is no lock: use it on the application's thread only, where the continuation in
// followCatalog is delivered too.
LastIndex& lastIndex()
{
    static LastIndex last;
    return last;
}

}  // namespace

RetailSalesCart::RetailSalesCart(RetailSalesController& controller, QObject* parent)
    : QObject(parent), m_controller(controller)
{
    connect(&m_controller, &RetailSalesController::changed, this, &RetailSalesCart::followCatalog);
    // The controller may have loaded its catalog before this cart existed, and no signal would
    // come for that one.
    followCatalog();
}

RetailSalesCart::~RetailSalesCart() = default;

bool RetailSalesCart::serves(quint64 generation) const
{
    // Work that waited may go on only if the screen is still open and the generation is the one it
    // started under.
    return m_controller.isShown() && m_controller.scopeGeneration() == generation;
}

// A new catalog (a load, a download, a change of branch): its search keys are made on a worker
// and swapped in when ready; until then a search reads the products themselves.
void RetailSalesCart::followCatalog()
{
    const CatalogSnapshot& catalog = m_controller.state().catalog;
    // The controller emits changed for cart and busy changes too; this test keeps those from
    // starting a new index.
    if (catalog.isSameAs(m_indexed))
        return;
    m_indexed = catalog;
    m_index.reset();
    // A higher number makes any build still running out of date. If build 4 is on the worker when
    // the catalog changes, this one becomes 5, and the result of 4 fails the comparison in the
    // continuation.
    const quint64 build = ++m_indexBuild;
    Q_EMIT productsChanged();
    const std::shared_ptr<const ProductList> products = catalog.sharedData();
    if (!products || products->empty())
        return;
    if (lastIndex().products.expired())
        lastIndex() = LastIndex{};
    // Compares the address of the list, not its contents: an equal list loaded anew gets its own
    // index.
    if (lastIndex().index && lastIndex().products.lock() == products) {
        m_index = lastIndex().index;
        Q_EMIT productsChanged();
        return;
    }
    QPointer<RetailSalesCart> self(this);
    // The captured shared pointer keeps the product list alive while the worker reads it, even if
    // the controller moves on to another catalog.
    std::function<std::shared_ptr<const sales::SalesProductSearch>()> making = [products] {
        return std::make_shared<const sales::SalesProductSearch>(*products);
    };
    // The application, not this cart, is the continuation's context: the cart may be gone before
    // the index is ready, and a context destroyed meanwhile is read from the worker's thread.
    std::weak_ptr<const ProductList> madeFor = products;
    WorkerPool::submit(std::move(making)).then(QCoreApplication::instance(), [self, build, madeFor](std::shared_ptr<const sales::SalesProductSearch> index) {
        // Stored before the check on the cart, so an index finished after its screen was closed
        // still serves the next screen.
        lastIndex() = LastIndex{madeFor, index};
        if (!self || self->m_indexBuild != build)
            return;
        self->m_index = std::move(index);
        Q_EMIT self->productsChanged();
    });
}

void RetailSalesCart::buildIndexNow()
{
    m_indexed = m_controller.state().catalog;
    // Makes a worker's build still under way out of date, so it cannot replace the index made
    // here.
    ++m_indexBuild;
    m_index = std::make_shared<const sales::SalesProductSearch>(m_indexed.data());
    Q_EMIT productsChanged();
}

void RetailSalesCart::setSearchText(const QString& text, bool showNow)
{
    if (text == searchText())
        return;
    m_controller.setSearchText(text);
    if (showNow)
        Q_EMIT productsChanged();
}

const QString& RetailSalesCart::searchText() const
{
    return m_controller.state().searchText;
}

std::vector<SharedProduct> RetailSalesCart::_visibleProducts() const
{
    const ProductList& products = m_controller.state().products();
    // The index belongs to the catalog it was made for; a newer one is read directly.
    const bool indexed = m_index && m_indexed.isSameAs(m_controller.state().catalog);
    // Both ways give row numbers in the present list. An index of another catalog would give rows
    // that point at different products or past the end, hence the check above.
    const std::vector<std::size_t> rows =
        indexed ? m_index->visible(searchText()) : sales::visibleProducts(products, searchText());
    std::vector<SharedProduct> visible;
    visible.reserve(rows.size());
    for (const std::size_t row : rows)
        visible.push_back(products.shared()[row]);
    return visible;
}

double RetailSalesCart::_effectivePrice(const Json& product)
{
    return sales::effectivePrice(product);
}

Json RetailSalesCart::_canonicalUnits(const Json& product)
{
    return sales::canonicalUnits(product);
}

QCoro::Task<> RetailSalesCart::_add(Json product, bool chooseUnit, std::optional<Json> preselectedUnit)
{
    // Taken before the first wait: while a sheet is open the cart can be destroyed or the scope
    // can change.
    QPointer<RetailSalesCart> self(this);
    const quint64 generation = m_controller.scopeGeneration();
    const PemuStrings s = m_controller.strings();
    if (!sales::pricesReadable(product)) {
        m_controller.notify(s.salePriceUnreadable());
        co_return;
    }

    std::optional<Json> batch;
    // Only a true boolean asks for a batch. A missing field, a text or the number 1 takes the path
    // without one.
    const Json& tracks = sales::field(product, "track_batches");
    if (tracks.is_boolean() && tracks.get<bool>()) {
        const std::int64_t today = ExpiryWindow::at(m_controller.clock().now()).today;
        Json sellable = sales::sellableBatches(product, today);
        if (sellable.empty()) {
            m_controller.notify(s.saleOutOfStock());
            co_return;
        }
        // With one sellable batch there is nothing to choose, so no sheet opens.
        if (sellable.size() == 1) {
            batch = std::move(sellable[0]);
        } else {
            if (!m_chooseBatch)
                co_return;
            QCoro::Task<std::optional<Json>> asking = m_chooseBatch(product, std::move(sellable));
            std::optional<Json> chosen = co_await asking;
            // The pointer is tested first because serves() reads members of this cart.
            if (!self || !serves(generation) || !chosen)
                co_return;
            batch = std::move(chosen);
        }
    }

    // Points into the local batch, which is not changed from here on and lives until the add is
    // done.
    const Json* chosenBatch = batch ? &*batch : nullptr;
    Json units = sales::canonicalUnits(product);
    Json unit;
    // A unit given by the caller comes first, then the sheet if it was asked for and the product
    // has canonical units, then the base unit. A scan that names no unit therefore adds the base
    // unit without a question.
    if (preselectedUnit) {
        unit = std::move(*preselectedUnit);
    } else if (chooseUnit && !units.empty() && m_chooseUnit) {
        UnitSheetChoice choice;
        choice.productTitle = QString::fromStdString(sales::textOf(sales::field(product, "name")));
        choice.baseUnit = sales::baseUnitChoice(product, chosenBatch, s.unitPiece());
        choice.baseUnitName = QString::fromStdString(choice.baseUnit["name"].get<std::string>());
        choice.basePrice = sales::basePrice(product, chosenBatch);
        for (const Json& canonical : units)
            choice.unitPrices.push_back(sales::unitPrice(product, canonical, chosenBatch));
        // Moved only after the loop has priced each unit; moving earlier would leave the loop
        // nothing to read.
        choice.units = std::move(units);
        QCoro::Task<std::optional<Json>> asking = m_chooseUnit(std::move(choice));
        std::optional<Json> chosen = co_await asking;
        if (!self || !serves(generation) || !chosen)
            co_return;
        unit = std::move(*chosen);
    } else {
        unit = sales::baseUnitChoice(product, chosenBatch, s.unitPiece());
    }

    // The cart and the queue as they are now: a line added while a sheet was open is grown.
    const SalesScreenState& state = m_controller.state();
    // The answer is a whole new cart, or nothing when the stock has no room; the present cart is
    // not changed in place.
    std::optional<Json> changed = sales::addOne(state.cart, state.queue, product, unit, chosenBatch, s.unitPiece());
    if (!changed) {
        m_controller.notify(s.saleOutOfStock());
        co_return;
    }
    m_controller.setCart(std::move(*changed));
}

std::optional<sales::ScanMatch> RetailSalesCart::scanMatch(const QString& text) const
{
    const ProductList& products = m_controller.state().products();
    // The index narrows a scan to the few products whose codes may equal it.
    std::optional<std::vector<std::size_t>> candidates;
    if (m_index && m_indexed.isSameAs(m_controller.state().catalog))
        candidates = m_index->codeCandidates(text);
    // A null pointer means no index is at hand and the whole catalog is read; an empty candidate
    // list means the index found no product for the code.
    return sales::findScannedProduct(products, text, candidates ? &*candidates : nullptr);
}

std::optional<QString> RetailSalesCart::firstNamingCode(const std::vector<QString>& codes) const
{
    for (const QString& code : codes) {
        if (scanMatch(code))
            return code;
    }
    return std::nullopt;
}

QCoro::Task<bool> RetailSalesCart::_scanBarcode(QString text)
{
    const std::optional<sales::ScanMatch> match = scanMatch(text);
    if (!match)
        co_return false;
    // Copied out of the catalog, which may be replaced while the add waits for a batch sheet.
    Json product = m_controller.state().products()[match->index];
    setSearchText(QString());
    // Emitted separately because setSearchText returns early on equal text and does not send this
    // signal itself.
    Q_EMIT searchTextChanged(QString());
    QCoro::Task<> adding = _add(std::move(product), false, match->unit);
    co_await adding;
    // True says the code named a product, even if the add then gave up for lack of stock.
    co_return true;
}

double RetailSalesCart::_total() const
{
    return sales::cartTotal(m_controller.state().cart);
}

long long RetailSalesCart::itemCount() const
{
    return sales::cartItemCount(m_controller.state().cart);
}

bool RetailSalesCart::checkoutOffered() const
{
    const SalesScreenState& state = m_controller.state();
    return !state.checkingOut && sales::checkoutOffered(state.cart, m_controller._sessionId(), state.busy);
}

double RetailSalesCart::_stockLimit(const Json& line) const
{
    return sales::stockLimit(line, m_controller.state().products());
}

double RetailSalesCart::_reservedQuantity(const std::string& productId, const Json& batchId,
                                          std::optional<std::size_t> excludeCartIndex) const
{
    const SalesScreenState& state = m_controller.state();
    return sales::reservedQuantity(state.cart, state.queue, productId, batchId, excludeCartIndex);
}

void RetailSalesCart::_changeQuantity(std::size_t index, double step)
{
    const SalesScreenState& state = m_controller.state();
    // An index past the end, for example from a row already removed, is ignored without a message.
    if (index >= state.cart.size())
        return;
    std::optional<Json> changed = sales::stepQuantity(state.cart, state.queue, state.products(), index, step);
    if (!changed) {
        m_controller.notify(m_controller.strings().saleOutOfStock());
        return;
    }
    m_controller.setCart(std::move(*changed));
}

void RetailSalesCart::clearCart()
{
    // Goes through setCart, so the emptied cart is announced and saved like any other change.
    m_controller.setCart(Json::array());
}

}  // namespace pemu
