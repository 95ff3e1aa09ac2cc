/*
 * Lays out the point-of-sale screen and keeps it in step with its controller: user actions go to
 * the controller as calls or detached tasks, and its changed signal comes back to redraw, which
 * rewrites the widgets from the current state. Construction makes the frame and the cart; the
 * first showEvent then starts a staged build of the product and cart views, and later ones go
 * straight to the controller. When the controller needs an answer, it awaits a callback installed
 * here that opens a dialog or sheet. Typed keys and lost focus are steered to the search field,
 * and keys that come too early are held in m_earlyKeys until passEarlyKeys can deliver them.
 */
#include "features/sales/widgets/RetailSalesScreen.h"

#include "core/auth/AuthIcons.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/ElidedTextLabel.h"
#include "core/widgets/FirstFrame.h"
#include "core/widgets/KeptNotice.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/sales/DetachedTask.h"
#include "features/sales/RetailSalesCart.h"
#include "features/sales/SalesValues.h"
#include "features/sales/widgets/SaleQueueDialog.h"
#include "features/sales/widgets/SalesCartSheets.h"
#include "features/sales/widgets/SalesCartView.h"
#include "features/sales/widgets/SalesDialogs.h"
#include "features/sales/widgets/SalesHistoryPane.h"
#include "features/sales/widgets/SalesIcons.h"
#include "features/sales/widgets/SalesNotice.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "core/widgets/ScanWatch.h"
#include "features/workspace/WorkspaceIcons.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace pemu {

namespace {

// Both status colours spell out the opaque FF alpha because redraw reads them with
// QColor::fromRgba, which takes the top byte as alpha; written as 0x00138B72, the green would be
// fully transparent.
constexpr QRgb kOnlineGreen = 0xFF138B72;
constexpr QRgb kOfflineOrange = 0xFFE07B00;
const QString kBullet = QStringLiteral(" • ");

// A QLabel guesses the format of its text by default; plain text is forced so that characters such
// as < in a text are shown as they are instead of being read as markup.
QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Strong focus lets a click focus the button as well as Tab, where a tool button by default takes
// focus from Tab alone. Text typed afterwards that the button ignores travels up to the screen's
// keyPressEvent.
QToolButton* headerIconButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// An icon-only button is named by its tooltip.
void nameIconButton(QToolButton* button, const QString& text)
{
    button->setToolTip(text);
    button->setAccessibleName(text);
}

// A part of the body that the product list, the cart and the history fill.
QWidget* bodyPane(const char* name, const char* background, QWidget* parent)
{
    // A plain QWidget paints a style sheet background only with WA_StyledBackground set. The rule
    // is tied to the object name, so it does not spill onto child widgets: "salesCartPane" with
    // "#FFFFFF" gives "#salesCartPane { background: #FFFFFF; }". The layout starts empty, and the
    // build steps reach it later through layout().
    auto* pane = new QWidget(parent);
    pane->setObjectName(QString::fromLatin1(name));
    pane->setAttribute(Qt::WA_StyledBackground);
    pane->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(QLatin1String(name), QLatin1String(background)));
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    return pane;
}

}  // namespace

RetailSalesScreen::RetailSalesScreen(RetailSalesInputs inputs, QWidget* parent)
    : RetailSalesScreen(std::move(inputs), RetailSalesTimings{}, Clock::system(), parent)
{
}

// The order of the calls at the end matters: build makes the pages and panes that everything else
// writes into, makeCart makes the cart that the views later take by reference, and redraw comes
// last because it touches the widgets of build without checking them for null.
RetailSalesScreen::RetailSalesScreen(RetailSalesInputs inputs, RetailSalesTimings timings, const Clock& clock,
                                     QWidget* parent)
    : QWidget(parent), m_controller(new RetailSalesController(std::move(inputs), timings, clock, this))
{
    // The callbacks are held by the controller and run as coroutines, so they capture a guarded
    // pointer instead of this. With the screen gone they answer as if nothing had been chosen
    // (nullopt) or simply end.
    QPointer<RetailSalesScreen> self(this);
    m_controller->setAmountAsker([self](QString title) -> QCoro::Task<std::optional<double>> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->_numberDialog(std::move(title));
    });
    m_controller->setSummaryShower([self](Json summary) -> QCoro::Task<> {
        if (self)
            co_await self->_showSessionCloseSummary(std::move(summary));
    });
    installCheckout();
    m_controller->setSaleCompleteShower([self](Json receipt, bool queued, bool needsReview) -> QCoro::Task<> {
        if (self)
            co_await self->_showSaleComplete(std::move(receipt), queued, needsReview);
    });
    connect(m_controller, &RetailSalesController::changed, this, &RetailSalesScreen::redraw);
    // A toast that arrives while the screen is hidden is dropped, not saved for the next visit.
    // File notices, connected below, are passed on without that check.
    connect(m_controller, &RetailSalesController::toast, this, [this](const QString& text) {
        if (isVisible())
            SnackBar::show(this, text);
    });
    auto* fileNotice = new KeptNotice(this);
    connect(m_controller, &RetailSalesController::fileNotice, fileNotice, &KeptNotice::show);
    build();
    makeCart();
    installHistory();
    redraw();
}

RetailSalesScreen::~RetailSalesScreen()
{
    // The window closing as the screen goes changes the focus: that is no focus lost.
    disconnect(m_focusWatch);
    // Done by hand while the screen's own members still exist: the controller is a child object,
    // so it is deleted only later, in the base class destructor.
    m_controller->close();
}

void RetailSalesScreen::setInputs(RetailSalesInputs inputs)
{
    m_controller->setInputs(std::move(inputs));
}

void RetailSalesScreen::applyLanguage(PemuLanguage language)
{
    // Works on a copy of the current inputs, so that everything but the language goes back to the
    // controller unchanged.
    RetailSalesInputs inputs = m_controller->inputs();
    if (inputs.language == language)
        return;
    inputs.language = language;
    m_controller->setInputs(std::move(inputs));
}

void RetailSalesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first scan comes straight after the click that opened the till: its keys must not
    // reach the side bar (whose button the click focused) before the search field takes them.
    setFocus(Qt::OtherFocusReason);
    // On a return visit the views are there already, so the controller is told at once, and focus
    // and any held keys can move on to the search field without waiting for a redraw.
    if (m_viewsBuilt) {
        m_controller->show();
        passEarlyKeys();
        return;
    }
    // The section opens in steps, each its own turn of the event loop: the frame with the
    // header and the spinner, then the search field and product grid (ready for a scan), then
    // the cart; only then are the device files read. Made all at once, the click stood still.
    if (!std::exchange(m_buildingViews, true))
        runAfterFirstFrame(this, [this] { buildProductsStep(); });
}

void RetailSalesScreen::buildProductsStep()
{
    buildProductsPane();
    // Polishing applies the style now, which keeps that cost inside this step instead of adding it
    // to a later one or to the first paint.
    m_productsView->ensurePolished();
    // Gives the new pane its compact setting and, if the catalog is already loaded, lets
    // passEarlyKeys hand over the focus and the held keys before the cart exists.
    redraw();
    // A zero timer lets pending events, such as the painting of the product pane, run before the
    // cart is made. With this as its context it does not fire once the screen has been destroyed.
    QTimer::singleShot(0, this, [this] {
        buildCart();
        m_cartView->ensurePolished();
        m_cartBarButton->ensurePolished();
        m_viewsBuilt = true;
        redraw();
        // If the user left during the build, the controller is not told of a show here; the next
        // showEvent finds m_viewsBuilt set and tells it then.
        if (isVisible())
            m_controller->show();
    });
}

void RetailSalesScreen::passEarlyKeys()
{
    // Leaving here drops nothing: the keys stay in m_earlyKeys, and each later redraw that reaches
    // its end tries again. Keys typed during loading thus also wait out a spell in history mode.
    const SalesScreenState& state = m_controller->state();
    if (m_productsView == nullptr || state.loading || state.historyMode || m_pages->currentWidget() != m_main
        || !m_productsView->isVisible())
        return;
    // Focus moves only if the screen itself still holds it; a control that the user has focused in
    // the meantime keeps it, though the held keys still go to the search field.
    if (window()->focusWidget() == this)
        m_productsView->returnFocus();
    if (m_earlyKeys.empty())
        return;
    // The list is emptied before anything is sent. If a key leads to a redraw, passEarlyKeys runs
    // again inside this loop, and with the keys still in the member it would deliver them twice.
    std::vector<std::unique_ptr<QKeyEvent>> keys = std::exchange(m_earlyKeys, {});
    // Handling a key could destroy the field, so it is guarded and checked before each send. The
    // keys left over are then freed with the local vector.
    QPointer<QLineEdit> field = m_productsView->searchField();
    for (std::unique_ptr<QKeyEvent>& key : keys) {
        if (field == nullptr)
            return;
        // sendEvent delivers at once and does not take ownership, so the keys arrive in the order
        // typed and the unique_ptr still frees each one.
        QCoreApplication::sendEvent(field, key.get());
    }
}

// The tests run from the most to the least restrictive: keys of an overlay are left alone, early
// keys are stored, typed text goes to the search field, and the rest gets Qt's default handling,
// which offers the key to the parent widget.
void RetailSalesScreen::keyPressEvent(QKeyEvent* event)
{
    // A key that a sheet or dialog card over the till let through (its first, or a held one
    // handed on) stays theirs: it never leaks into the search field behind them.
    if (ScanWatch::isOverlayFocus(QApplication::focusWidget())) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Until the search field is there to take them (the till opening, its files being read),
    // the keys that the screen's own focus catches wait for it.
    const bool early = m_productsView == nullptr || m_controller->state().loading || m_pages->currentWidget() != m_main;
    // Enter is stored along with text, so a scan that ends in Enter is replayed whole. Without the
    // right to sell nothing is stored, because the denied page never gives way to the search field
    // while that lasts.
    if (early && m_controller->inputs().canSell
        && (SalesProductsPane::isEnter(*event) || SalesProductsPane::typesText(*event))) {
        // Qt owns the event and it lives only for this call, so a clone is kept. Returning without
        // the base handler leaves the event accepted, and the parent does not see the key as well.
        m_earlyKeys.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone())));
        return;
    }
    // Only text is redirected here, unlike in the early case: an Enter that reaches the screen now
    // goes on to the default handling.
    if (m_productsView != nullptr && m_pages->currentWidget() == m_main && !m_controller->state().historyMode
        && m_productsView->isVisible()
        && SalesProductsPane::typesText(*event)) {
        m_productsView->takeTypedKey(event);
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace {

// A free coroutine that takes its arguments by value: the task and the guarded pane live in the
// coroutine's own frame and do not depend on the screen, which may be destroyed while the dialog
// is open.
QCoro::Task<> returningFocus(QCoro::Task<> task, QPointer<SalesProductsPane> pane)
{
    co_await task;
    if (pane)
        pane->returnFocus();
}

}  // namespace

void RetailSalesScreen::startReturningFocus(QCoro::Task<> task, const char* what)
{
    // The pane pointer is read when the task starts, so a task begun before the product pane
    // exists ends without moving the focus.
    sales::startDetached(returningFocus(std::move(task), m_productsView), what);
}

void RetailSalesScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// Makes only the fixed frame: the denied, loading and main pages, and within the main page empty
// panes for the views to fill later. Texts that depend on language or state are left to redraw.
void RetailSalesScreen::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    m_denied = plainLabel(m_pages);
    m_denied->setAlignment(Qt::AlignCenter);
    m_denied->setWordWrap(true);
    m_denied->setFont(palette::sized(15, QFont::DemiBold));
    m_pages->addWidget(m_denied);

    auto* loading = new QWidget(m_pages);
    auto* loadingLayout = new QVBoxLayout(loading);
    m_spinner = new CircularSpinner(36, loading);
    m_spinner->setColor(palette::primary());
    loadingLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_pages->addWidget(loading);

    m_main = new QWidget(m_pages);
    auto* column = new QVBoxLayout(m_main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    m_errorNotice = new SalesNotice(true, m_main);
    column->addWidget(m_errorNotice);
    m_queueNotice = new SalesNotice(false, m_main);
    m_queueNotice->setTapAction([this] { startReturningFocus(_showQueueState(), "the queue dialog"); });
    column->addWidget(m_queueNotice);

    m_body = new QWidget(m_main);
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_productsPane = bodyPane("salesProductsPane", "transparent", m_body);
    // The stretch factors 6 and 5 share out the width left by the 1 pixel divider, as far as the
    // contents allow: at 1101 pixels, 1100 remain and the panes get 600 and 500. The history
    // pane's factor has nothing to compete with, as redraw hides the other panes while it shows.
    row->addWidget(m_productsPane, 6);
    m_divider = new QFrame(m_body);
    m_divider->setFixedWidth(1);
    m_divider->setStyleSheet(QStringLiteral("background: #E2EAF0; border: none;"));
    row->addWidget(m_divider);
    m_cartPane = bodyPane("salesCartPane", "#FFFFFF", m_body);
    row->addWidget(m_cartPane, 5);
    m_historyPane = bodyPane("salesHistoryPane", "transparent", m_body);
    row->addWidget(m_historyPane, 1);
    column->addWidget(m_body, 1);

    m_cartBar = bodyPane("salesCartBar", "#FFFFFF", m_main);
    m_cartBar->setMinimumHeight(64);
    column->addWidget(m_cartBar);
    m_pages->addWidget(m_main);
}

// Must run after m_main is made, since the header takes it as its parent. Fonts, margins, button
// sizes and most texts are missing here because they change with the layout or the language, and
// redraw sets them.
QWidget* RetailSalesScreen::buildHeader()
{
    m_header = new QWidget(m_main);
    m_header->setObjectName(QStringLiteral("salesHeader"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setStyleSheet(QStringLiteral("#salesHeader { background: #FFFFFF; border-bottom: 1px solid #E2EAF0; }"));
    auto* layout = new QVBoxLayout(m_header);
    layout->setSpacing(6);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    m_title = plainLabel(m_header);
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    titleRow->addWidget(m_title, 1);
    m_refresh = headerIconButton(m_header);
    m_refresh->setIcon(authicons::icon(authicons::paintSync, palette::primary(), 22));
    connect(m_refresh, &QToolButton::clicked, this,
            [this] { sales::startDetached(m_controller->refreshRemote(), "refresh"); });
    titleRow->addWidget(m_refresh);
    m_history = headerIconButton(m_header);
    connect(m_history, &QToolButton::clicked, this, [this] { m_controller->toggleHistory(); });
    titleRow->addWidget(m_history);
    layout->addLayout(titleRow);

    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    m_statusIcon = new QLabel(m_header);
    status->addWidget(m_statusIcon, 0, Qt::AlignVCenter);
    m_statusText = new ElidedTextLabel(m_header);
    m_statusText->setTextColor(palette::mutedInk());
    status->addWidget(m_statusText, 1, Qt::AlignVCenter);
    m_session = new QPushButton(m_header);
    m_session->setProperty("buttonStyle", QStringLiteral("filled"));
    connect(m_session, &QPushButton::clicked, this, &RetailSalesScreen::runSessionButton);
    status->addWidget(m_session, 0, Qt::AlignVCenter);
    layout->addLayout(status);

    setTabOrder(m_refresh, m_history);
    setTabOrder(m_history, m_session);
    return m_header;
}

void RetailSalesScreen::makeCart()
{
    // Made before the views because the product pane and both cart views are constructed with a
    // reference to it.
    m_cart = new RetailSalesCart(*m_controller, this);
    QPointer<RetailSalesScreen> self(this);
    m_cart->setBatchChooser([self](Json product, Json batches) -> QCoro::Task<std::optional<Json>> {
        if (!self)
            co_return std::nullopt;
        const RetailSalesController& controller = *self->m_controller;
        // The sheet may call this formatter at any time while it is open, so it carries its own
        // guarded pointer and returns an empty string once the screen is gone.
        std::function<QString(double)> money = [self](double amount) { return self ? self->m_controller->_money(amount) : QString(); };
        QCoro::Task<std::optional<Json>> showing = showBatchSheet(self, controller.inputs().language, std::move(product),
                                                                  std::move(batches), std::move(money),
                                                                  controller._baseCurrency());
        co_return co_await showing;
    });
    m_cart->setUnitChooser([self](UnitSheetChoice choice) -> QCoro::Task<std::optional<Json>> {
        if (!self)
            co_return std::nullopt;
        const RetailSalesController& controller = *self->m_controller;
        std::function<QString(double)> money = [self](double amount) { return self ? self->m_controller->_money(amount) : QString(); };
        QCoro::Task<std::optional<Json>> showing =
            showUnitSheet(self, controller.inputs().language, std::move(choice), std::move(money), controller._baseCurrency());
        co_return co_await showing;
    });

    // A control that held the focus went away (Clear cart hides itself, a cart line is removed):
    // the next scan goes to the search field.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &RetailSalesScreen::keepFocus);
}

void RetailSalesScreen::buildProductsPane()
{
    m_productsView = new SalesProductsPane(*m_controller, *m_cart, m_productsPane);
    m_productsPane->layout()->addWidget(m_productsView);
}

// Both forms of the cart are made whatever the width; redraw only switches their visibility, so
// crossing the 900 pixel limit while resizing rebuilds nothing and both show the same cart.
void RetailSalesScreen::buildCart()
{
    m_cartView = new SalesCartView(SalesCartView::Form::panel, *m_controller, *m_cart, m_cartPane);
    m_cartPane->layout()->addWidget(m_cartView);
    connect(m_cartView, &SalesCartView::checkoutRequested, this, &RetailSalesScreen::requestCheckout);
    m_cartBarButton = new SalesCartBar(*m_controller, *m_cart, m_cartBar);
    // Replaces the zero margins that bodyPane gives its panes.
    m_cartBar->layout()->setContentsMargins(12, 8, 12, 10);
    m_cartBar->layout()->addWidget(m_cartBarButton);
    connect(m_cartBarButton, &QPushButton::clicked, this,
            [this] { startReturningFocus(_openMobileCart(), "opening the cart"); });
    // Whatever a snack bar says, the way to payment stays in view and in reach.
    SnackBar::keepClearOf(m_cartView->checkoutButton());
    SnackBar::keepClearOf(m_cartBarButton);
}

void RetailSalesScreen::keepFocus(QWidget* old, QWidget* now)
{
    // Acts only when focus went from a widget inside this screen to nothing at all. A move to
    // another widget, a first gain of focus, and losses elsewhere, such as in a dialog window, are
    // ignored. Leaving the window passes this test too, which is why the active window is checked
    // again later.
    if (now != nullptr || old == nullptr || !isAncestorOf(old))
        return;
    // Once the control has gone; nothing else may have taken the focus meanwhile, and a window
    // that was left keeps nothing.
    QTimer::singleShot(0, this, [this] {
        if (m_productsView != nullptr && QApplication::focusWidget() == nullptr && isActiveWindow())
            m_productsView->returnFocus();
    });
}

QCoro::Task<> RetailSalesScreen::_openMobileCart()
{
    QPointer<RetailSalesScreen> self(this);
    QCoro::Task<bool> showing = showCartSheet(this, *m_controller, *m_cart);
    const bool checkout = co_await showing;
    // The screen may have been destroyed or left while the sheet was open, so both are checked
    // after the wait; the pointer comes first because isShown is reached through it.
    if (checkout && self && self->m_controller->isShown())
        self->requestCheckout();
}

void RetailSalesScreen::runSessionButton()
{
    // Session ids start at 1 here: with id 7 the button closes the register, with 0 it opens one.
    // redraw uses the same limit for the button's text, and the two must agree or the label would
    // promise the opposite action.
    if (m_controller->_sessionId() > 0)
        startReturningFocus(m_controller->closeSession(), "closing the register");
    else
        startReturningFocus(m_controller->openSession(), "opening the register");
}

// The limits are 900 inclusive for wide and 600 exclusive for compact: 900 is wide, 899 and 600
// are neither, 599 is compact. Going from 1000 to 950 changes no flag and costs no redraw. The
// flags are stored before redraw because it reads them.
void RetailSalesScreen::applyLayout()
{
    const int width = this->width();
    const bool wide = width >= kWideFrom;
    const bool compact = width < kCompactBelow;
    const bool changedLayout = wide != m_wide || compact != m_compact;
    m_wide = wide;
    m_compact = compact;
    if (changedLayout)
        redraw();
}

// Safe to call at any point after build, since views that may not exist yet are checked or made
// first. It picks the page before anything else: missing permission wins over loading, and in both
// cases the rest is left as it was until a later call reaches the main page.
void RetailSalesScreen::redraw()
{
    const RetailSalesInputs& inputs = m_controller->inputs();
    const SalesScreenState& state = m_controller->state();
    const PemuStrings s = m_controller->strings();
    // Set ahead of the early returns so that the denied and loading pages follow the reading
    // direction too.
    setLayoutDirection(textDirection(inputs.language));

    if (!inputs.canSell) {
        m_denied->setText(s.salePermissionDenied());
        m_pages->setCurrentWidget(m_denied);
        return;
    }
    if (state.loading) {
        // The page in the stack is the unnamed widget around the spinner, not the spinner itself,
        // so it is reached through the parent.
        m_pages->setCurrentWidget(m_spinner->parentWidget());
        return;
    }
    m_pages->setCurrentWidget(m_main);

    // Header, compact below 600: smaller type, paddings and buttons, up to 4 lines of status.
    m_header->layout()->setContentsMargins(m_compact ? 12 : 20, m_compact ? 8 : 14, m_compact ? 12 : 20,
                                           m_compact ? 8 : 12);
    m_title->setFont(palette::sized(m_compact ? 18 : 22, QFont::ExtraBold));
    m_title->setText(state.historyMode ? s.saleHistory() : s.sales());
    const int iconButton = m_compact ? 36 : 42;
    m_refresh->setFixedSize(iconButton, iconButton);
    m_history->setFixedSize(iconButton, iconButton);
    m_refresh->setIconSize(QSize(m_compact ? 20 : 22, m_compact ? 20 : 22));
    m_history->setIconSize(m_refresh->iconSize());
    nameIconButton(m_refresh, s.saleRefresh());
    m_refresh->setEnabled(!state.busy);
    nameIconButton(m_history, s.saleHistory());
    // The icon shows where the button leads: in history mode it is the point-of-sale icon for the
    // way back, otherwise a receipt.
    m_history->setIcon(state.historyMode ? icons::icon(workspaceicons::paintPointOfSale, palette::primary(), 22)
                                         : icons::icon(salesicons::paintReceipt, palette::primary(), 22));

    const int statusIconSize = m_compact ? 16 : 18;
    if (state.online) {
        m_statusIcon->setPixmap(icons::icon(catalogicons::paintCloudDone, QColor::fromRgba(kOnlineGreen), statusIconSize)
                                    .pixmap(statusIconSize, statusIconSize));
        m_statusText->setText(s.saleOnline() + kBullet
                              + (m_controller->_sessionId() < 1 ? s.saleNoSession() : s.saleSessionSummary()));
    } else {
        m_statusIcon->setPixmap(icons::icon(catalogicons::paintCloudOff, QColor::fromRgba(kOfflineOrange), statusIconSize)
                                    .pixmap(statusIconSize, statusIconSize));
        m_statusText->setText(s.saleOffline() + kBullet + s.catalogOffline());
    }
    m_statusText->setFont(palette::sized(m_compact ? 12 : 13, QFont::Medium));
    m_statusText->setMaximumLines(m_compact ? 4 : 2);
    m_statusText->setAccessibleName(m_statusText->text());
    // Registers are opened and closed only with a connection.
    m_session->setVisible(state.online);
    const QString sessionText = m_controller->_sessionId() > 0 ? s.saleSessionClose() : s.saleSessionOpen();
    m_session->setText(sessionText);
    m_session->setAccessibleName(sessionText);
    m_session->setEnabled(!state.busy);
    m_session->setMinimumHeight(m_compact ? 32 : 38);

    m_errorNotice->setVisible(state.errorText.has_value());
    if (state.errorText)
        m_errorNotice->setText(*state.errorText);
    m_queueNotice->setVisible(!state.queue.empty());
    if (!state.queue.empty()) {
        m_queueNotice->setText(saleQueueNoticeText(s, state.queue));
    }

    // Null until the first build step has run; that step calls redraw right after making the pane,
    // so the setting is not missed.
    if (m_productsView != nullptr)
        m_productsView->setCompact(m_compact);
    if (state.historyMode) {
        // The view is made on demand and refreshed before its pane is shown. While history mode
        // lasts, each redraw refreshes it again.
        ensureHistoryView();
        m_historyView->refresh();
    }
    // One of three arrangements results: the history alone; at 900 pixels or more, products,
    // divider and cart; below that, products with the cart bar under them.
    m_historyPane->setVisible(state.historyMode);
    m_productsPane->setVisible(!state.historyMode);
    m_divider->setVisible(!state.historyMode && m_wide);
    m_cartPane->setVisible(!state.historyMode && m_wide);
    m_cartBar->setVisible(!state.historyMode && !m_wide);
    // Has to come last: passEarlyKeys tests the current page and whether the product view is
    // visible, and both are settled only by the lines above.
    passEarlyKeys();
}

QCoro::Task<std::optional<double>> RetailSalesScreen::_numberDialog(QString title)
{
    auto* dialog = new SalesAmountDialog(this, m_controller->inputs().language, title, m_controller->_baseCurrency());
    dialog->open();
    // The task is suspended here instead of blocking, so the event loop keeps running and the
    // screen can still redraw behind the dialog.
    co_return co_await dialog->result();
}

QCoro::Task<> RetailSalesScreen::_showSessionCloseSummary(Json summary)
{
    auto* dialog = new SessionSummaryDialog(this, m_controller->inputs().language, summary, m_controller->state().options);
    dialog->open();
    co_await dialog->closed();
}

QCoro::Task<> RetailSalesScreen::_showQueueState()
{
    auto* dialog = new SaleQueueDialog(this, m_controller->inputs().language, m_controller->state().queue);
    dialog->open();
    // Waiting for the close, not just opening the dialog, is what makes startReturningFocus move
    // the focus at the right moment: after the dialog has gone.
    co_await dialog->closed();
}

}  // namespace pemu
