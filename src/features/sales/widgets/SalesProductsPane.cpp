#include "features/sales/widgets/SalesProductsPane.h"

#include "core/widgets/AccessibleNames.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/DialogFrame.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/ScanWatch.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/sales/DetachedTask.h"
#include "features/sales/RetailSalesCart.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/SalesProductRules.h"
#include "features/sales/SalesValues.h"
#include "features/sales/widgets/SalesProductGrid.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace pemu {

namespace {

// The application's key filter while the look-ups are held: every key press goes to the pane
// first, whichever widget it was meant for.
class HeldKeyFilter : public QObject {
public:
    explicit HeldKeyFilter(std::function<bool(QObject*, QKeyEvent*)> divert) : m_divert(std::move(divert)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && m_divert(watched, static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(QObject*, QKeyEvent*)> m_divert;
};

}  // namespace

SalesProductsPane::SalesProductsPane(RetailSalesController& controller, RetailSalesCart& cart, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_cart(cart)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 0);
    layout->setSpacing(12);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("salesProductSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(44);
    m_search->addAction(icons::icon(catalogicons::paintSearch, palette::mutedInk(), 20), QLineEdit::LeadingPosition);
    m_search->setInputMethodHints(Qt::ImhNoPredictiveText);
    layout->addWidget(m_search);

    m_stack = new QStackedWidget(this);
    m_empty = new QLabel(m_stack);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setFont(palette::sized(14, QFont::Medium));
    m_empty->setStyleSheet(QStringLiteral("color: #6B7C8F;"));
    m_stack->addWidget(m_empty);
    m_grid = new SalesProductGrid(m_stack);
    m_stack->addWidget(m_grid);
    layout->addWidget(m_stack, 1);

    m_search->installEventFilter(this);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &SalesProductsPane::refresh);
    // Enter (a scanner ends its code with one) is taken in eventFilter, where its time is known.
    connect(m_search, &QLineEdit::textEdited, this, &SalesProductsPane::searchEdited);
    connect(&m_cart, &RetailSalesCart::searchTextChanged, this, [this](const QString& text) {
        if (m_search->text() != text)
            m_search->setText(text);
    });
    connect(&m_cart, &RetailSalesCart::productsChanged, this, &SalesProductsPane::refresh);
    // Prices, stock, currency and language come from the rest of the state.
    connect(&m_controller, &RetailSalesController::changed, this, &SalesProductsPane::refresh);
    connect(m_grid, &SalesProductGrid::productChosen, this, &SalesProductsPane::choose);
    // A scanner's keys aimed at whatever covers the till (a sheet, a dialog card, a drop-down
    // list, a menu) are the till's.
    ScanWatch::addTarget({.field = m_search,
                          .taking = [this] { return !m_holding; },
                          .take = [this](ScannedCodes codes) { takeScan(std::move(codes)); },
                          .names = [this](const QString& code) { return m_cart.firstNamingCode({code}).has_value(); }});
    // A sheet or dialog that closes hands the focus back: what was scanned over it is looked up.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (!m_held.empty())
            lookUpKept();
    });
    setTabOrder(m_search, m_grid);
    refresh();
}

void SalesProductsPane::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    m_grid->setCompact(compact);
}

void SalesProductsPane::refresh()
{
    const PemuStrings s = m_controller.strings();
    setLayoutDirection(textDirection(m_controller.inputs().language));
    m_search->setPlaceholderText(s.searchProducts());
    m_search->setAccessibleName(s.searchProducts());
    syncAccessibleNames(m_search);  // its search and clear icons were named before the field was
    m_empty->setText(s.noProductsFound());
    m_grid->cardDelegate()->setUnitTooltip(s.saleChooseUnit());
    m_grid->setAccessibleName(s.productsList());
    if (m_search->text() != m_cart.searchText())
        m_search->setText(m_cart.searchText());

    const QString currency = m_controller._baseCurrency();
    const QString available = s.saleInStock();
    std::vector<ProductCard> cards;
    for (SharedProduct& product : m_cart._visibleProducts()) {
        ProductCard card;
        const double stock = sales::num(sales::field(*product, "stock_quantity"));
        card.name = QString::fromStdString(sales::textOf(sales::field(*product, "name")));
        // The amount and its code stay together in an Arabic line.
        // A price that does not read is never shown as 0: it would look sellable for nothing.
        const QString price = sales::pricesReadable(*product)
                                  ? m_controller._money(sales::effectivePrice(*product)) + QLatin1Char(' ') + currency
                                  : s.saleNoPrice();
        card.detail = bidi::joinIsolated({price,
                                          available + QStringLiteral(": ")
                                              + QString::fromStdString(sales::fixedDecimals(stock, 0))},
                                         QStringLiteral(" • "));
        card.enabled = stock > 0;
        card.product = std::move(product);
        cards.push_back(std::move(card));
    }
    m_stack->setCurrentWidget(cards.empty() ? static_cast<QWidget*>(m_empty) : m_grid);
    m_grid->cards()->setCards(std::move(cards));
}

void SalesProductsPane::choose(int row, bool chooseUnit)
{
    const ProductCard& card = m_grid->cards()->cardAt(row);
    if (!card.enabled)
        return;
    // The tap adds the card; the scanner's next code goes to the search field, not to the grid
    // (whose Enter would add the tapped card again), and replaces the text that found the card.
    returnFocus();
    selectSearchText();
    sales::startDetached(addAndReturn(*card.product, chooseUnit), "adding a product");
}

QCoro::Task<> SalesProductsPane::addAndReturn(Json product, bool chooseUnit)
{
    QPointer<SalesProductsPane> self(this);
    QCoro::Task<> adding = m_cart._add(std::move(product), chooseUnit);
    co_await adding;
    if (!self)
        co_return;
    self->returnFocus();
    self->selectSearchText();
}

void SalesProductsPane::searchEdited(const QString& text)
{
    if (m_scanner.inBurst()) {
        m_cart.setSearchText(text, false);
        m_settle.start();
        return;
    }
    m_settle.stop();
    m_cart.setSearchText(text);
}

bool SalesProductsPane::isEnter(const QKeyEvent& event)
{
    return ScanWatch::isEnter(event);
}

bool SalesProductsPane::typesText(const QKeyEvent& event)
{
    return ScanWatch::typesText(event);
}

void SalesProductsPane::takeTypedKey(QKeyEvent* event)
{
    m_search->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendEvent(m_search, event);
}

void SalesProductsPane::enterPressed(quint64 at)
{
    m_settle.stop();
    std::optional<ScannedCodes> scanned = m_scanner.enter(at);
    sales::SearchLookup lookup{m_search->text(), false, {}, m_search->text(), true};
    if (scanned) {
        lookup.code = scanned->shown;
        lookup.scanned = true;
        lookup.candidates = std::move(scanned->candidates);
        lookup.whole = scanned->whole;
    }
    if (m_holding) {
        // Looked up once the sale has ended; the field is free for what comes next.
        if (!lookup.code.trimmed().isEmpty())
            m_held.push_back(std::move(lookup));
        m_search->clear();
        m_cart.setSearchText(QString());
        return;
    }
    sales::startDetached(lookUp(std::move(lookup)), "looking up a code");
}

QCoro::Task<> SalesProductsPane::lookUp(sales::SearchLookup lookup)
{
    QPointer<SalesProductsPane> self(this);
    // A scan's longest code that names a product (text typed just before it is not part of
    // it), else the field's whole text.
    const QString code = m_cart.firstNamingCode(sales::codesToTry(lookup)).value_or(lookup.code);
    QCoro::Task<bool> scanning = m_cart._scanBarcode(code);
    const bool found = co_await scanning;
    if (!self)
        co_return;
    const bool listsProducts = !found && !lookup.scanned && !m_cart._visibleProducts().empty();
    const sales::SearchFieldAfterLookup after = sales::searchFieldAfterLookup(lookup, found, listsProducts);
    if (m_search->text() != after.text) {
        m_search->setText(after.text);
        m_cart.setSearchText(after.text);
    }
    if (after.saysNotFound)
        m_controller.notify(m_controller.strings().saleCodeNotFound(bidi::isolated(after.text)));
    returnFocus();
    if (after.selected)
        selectSearchText();
}

void SalesProductsPane::selectSearchText()
{
    if (m_search->hasFocus())
        m_search->selectAll();
}

void SalesProductsPane::holdLookups()
{
    if (m_holding)
        return;
    m_holding = true;
    m_heldKeys = std::make_unique<HeldKeyFilter>(
        [this](QObject* receiver, QKeyEvent* key) { return divertHeldKey(receiver, key); });
    QCoreApplication::instance()->installEventFilter(m_heldKeys.get());
}

QCoro::Task<> SalesProductsPane::releaseLookups()
{
    m_holding = false;
    m_heldKeys.reset();
    QCoro::Task<> looking = lookUpInOrder(std::exchange(m_held, {}));
    co_await looking;
}

QCoro::Task<> SalesProductsPane::lookUpInOrder(std::vector<sales::SearchLookup> lookups)
{
    QPointer<SalesProductsPane> self(this);
    for (sales::SearchLookup& lookup : lookups) {
        QCoro::Task<> looking = lookUp(std::move(lookup));
        co_await looking;
        if (!self)
            co_return;
    }
}

void SalesProductsPane::takeScan(ScannedCodes codes)
{
    m_held.push_back({codes.shown, true, std::move(codes.candidates), codes.shown, true});
    lookUpKept();
}

void SalesProductsPane::lookUpKept()
{
    // A checkout under way empties the cart it sells: what was scanned over its sheet waits for it.
    if (m_holding || m_held.empty() || m_controller.state().checkingOut || isCovered())
        return;
    sales::startDetached(lookUpInOrder(std::exchange(m_held, {})), "looking up kept codes");
}

bool SalesProductsPane::isCovered() const
{
    return ScanWatch::isCovered(this);
}

bool SalesProductsPane::divertHeldKey(QObject* receiver, QKeyEvent* key)
{
    if (receiver == m_search || !receiver->isWidgetType() || static_cast<QWidget*>(receiver)->window() != window())
        return false;
    // Text goes to the search field; so does a scan's Enter. A person's Enter, Space or Escape
    // still answers the sale's dialog.
    if (!typesText(*key) && !(isEnter(*key) && m_scanner.endsScan(key->timestamp())))
        return false;
    QCoreApplication::sendEvent(m_search, key);
    return true;
}

void SalesProductsPane::returnFocus()
{
    if (!isVisible() || m_search->hasFocus())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != window()) {
        if (modal != m_focusAfter) {
            m_focusAfter = modal;
            modal->installEventFilter(this);
        }
        return;
    }
    const BottomSheet* sheet = BottomSheet::of(QApplication::focusWidget());
    if (sheet != nullptr && !sheet->isClosing())
        return;
    for (const DialogFrame* dialog : window()->findChildren<DialogFrame*>(Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible())
            return;  // it gives the focus back as it closes
    }
    m_search->setFocus(Qt::OtherFocusReason);
    m_search->selectAll();
}

bool SalesProductsPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_focusAfter && event->type() == QEvent::Hide) {
        m_focusAfter->removeEventFilter(this);
        m_focusAfter = nullptr;
        // Once the dialog has handed the focus back to whatever it took it from.
        QTimer::singleShot(0, this, &SalesProductsPane::returnFocus);
    }
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(*key)) {
            enterPressed(key->timestamp());
            return true;
        }
        if (typesText(*key))
            m_scanner.typed(key->text(), key->timestamp());
        else if (!ScanWatch::isModifierOnly(*key))
            m_scanner.interrupted();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pemu
