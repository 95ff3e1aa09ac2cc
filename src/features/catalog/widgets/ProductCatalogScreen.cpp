/*
 * Shows the catalog with search, filters and sync buttons, and opens the details sheet and the
 * editor over itself. User input either changes the filters or search text and calls redraw, or
 * starts a controller operation as a detached coroutine. The controller's changed signal leads to
 * redraw too, which brings the widgets in line with the controller and the filters. Positions
 * found by the search index hold only for the list it was built from, so m_index and
 * m_shownProducts are replaced together. The controller is started from the first showEvent, not
 * from the constructor.
 */
#include "features/catalog/widgets/ProductCatalogScreen.h"

#include "core/auth/AuthIcons.h"
#include "core/localization/PemuStrings.h"
#include "core/util/NumberText.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/CappedScrollArea.h"
#include "core/widgets/ChipGroup.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/FirstFrame.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/PemuFilterPanel.h"
#include "core/widgets/KeptNotice.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/catalog/widgets/CatalogListView.h"
#include "features/catalog/widgets/CatalogScreenParts.h"
#include "features/catalog/widgets/CatalogStatusLine.h"
#include "features/catalog/widgets/ProductDetailsSheet.h"
#include "features/catalog/widgets/ProductEditorDialog.h"
#include "features/catalog/widgets/ProductImageCache.h"
#include "features/catalog/widgets/ProductTileDelegate.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include "core/util/WorkerPool.h"

using namespace pemu;

namespace {

constexpr int kCompactMargin = 14;
constexpr int kWideMargin = 26;
constexpr int kListReserve = 160;  // what the top block leaves to the list on a short window

template <typename T>
void startDetached(QCoro::Task<T>&& task)
{
    // A task let go of runs on to its end; the controller's operations catch their own failures.
    [[maybe_unused]] QCoro::Task<T> running = std::move(task);
}

// The editor for the controller: opened over the screen's window and awaited, never run in a
// loop of its own. Takes everything by value: the screen may go while the editor is open.
QCoro::Task<std::optional<ProductEditorResult>> openEditor(QPointer<ProductCatalogScreen> screen,
                                                           std::function<void(QWidget*)> keep, PemuLanguage language,
                                                           Json categories, Json suppliers,
                                                           std::optional<CatalogProduct> product)
{
    // With the screen gone there is no window to open over, so the answer is the empty result.
    if (!screen)
        co_return std::nullopt;
    auto* editor = new ProductEditorDialog(screen, PemuStrings(language), std::move(categories), std::move(suppliers),
                                           std::move(product));
    // Registered before it opens, so the screen's destructor can reach it and cancel it. The
    // screen may be gone once the co_await below resumes, so nothing after it touches the screen.
    keep(editor);
    editor->open();
    // Held in a local of the coroutine, the task stays alive for the whole wait.
    QCoro::Task<std::optional<ProductEditorResult>> waiting = editor->result();
    std::optional<ProductEditorResult> result = co_await waiting;
    co_return result;
}

QIcon glyph(authicons::Painter paint, const QColor& colour, int size = 18) { return authicons::icon(paint, colour, size); }

QString noMatchText(PemuLanguage language)
{
    return t(language, "ما لقينا منتجات تطابق البحث", "No products match your search",
             "هیچ بەرهەمێک لەگەڵ گەڕانەکەت ناگونجێت");
}

QString searchHint(PemuLanguage language)
{
    return t(language, "ابحث باسم المنتج أو الباركود", "Search by product name or barcode",
             "بە ناوی بەرهەم یان بارکۆد بگەڕێ");
}

// Maps a quick filter's key to its chip label. A key without a case of its own, such as "all",
// gets the "All" label, so a new key in kQuickFilterKeys needs a case here or its chip reads as
// "All".
QString quickLabel(const PemuStrings& strings, const QString& key)
{
    if (key == QLatin1String("near_expiry"))
        return strings.nearExpiry();
    if (key == QLatin1String("expired"))
        return strings.expired();
    if (key == QLatin1String("low_stock"))
        return strings.lowStock();
    if (key == QLatin1String("has_batches"))
        return strings.hasBatches();
    if (key == QLatin1String("zero_price"))
        return strings.zeroPrice();
    if (key == QLatin1String("zero_stock"))
        return strings.zeroStock();
    return strings.all();
}

}  // namespace

ProductCatalogScreen::ProductCatalogScreen(ProductCatalogInputs inputs, QWidget* parent)
    : ProductCatalogScreen(std::move(inputs), ProductCatalogTimings{}, Clock::system(), parent)
{
}

ProductCatalogScreen::ProductCatalogScreen(ProductCatalogInputs inputs, ProductCatalogTimings timings,
                                           const Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(&clock)
{
    // The controller and the picture cache come before build(), which hands the cache to the tile
    // delegate. The connections that use m_list must come after it. The texts and layout are
    // applied once the widgets exist, and the closing redraw fills in the state.
    m_controller = new ProductCatalogController(std::move(inputs), timings, clock, this);
    m_pictures = new ProductImageCache(this);
    const QPointer<ProductCatalogScreen> self(this);
    // This lambda is a plain function, not a coroutine: it passes its values on to openEditor,
    // which copies them into its own frame. The wait therefore does not depend on the lambda's
    // captures staying alive.
    m_controller->setEditorOpener([self](PemuLanguage language, Json categories, Json suppliers,
                                         std::optional<CatalogProduct> product) {
        auto keep = [self](QWidget* overlay) {
            if (self)
                self->keepOverlay(overlay);
        };
        return openEditor(self, keep, language, std::move(categories), std::move(suppliers), std::move(product));
    });
    build();
    connect(m_controller, &ProductCatalogController::changed, this, &ProductCatalogScreen::redraw);
    connect(m_controller, &ProductCatalogController::notice, this,
            [this](const QString& text) { SnackBar::show(this, text); });
    auto* fileNotice = new KeptNotice(this);
    connect(m_controller, &ProductCatalogController::fileNotice, fileNotice, &KeptNotice::show);
    // Category and supplier filters hold ids from the lookup lists of the scope just left, which
    // may mean nothing in the new one. The status, the quick filter and the search text do not
    // depend on those lists and stay.
    connect(m_controller, &ProductCatalogController::scopeChanged, this, [this] {
        m_filters.category = "all";
        m_filters.supplier = "all";
    });
    // Asks only for a repaint: the tiles are painted again once a picture has arrived, with no
    // change to the model or the layout.
    connect(m_pictures, &ProductImageCache::pictureArrived, m_list->viewport(), qOverload<>(&QWidget::update));
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // `last` remembers the previous state, so only steps into or out of the active state count; a
    // change from inactive to hidden does not start a second absence. Hidden and suspended are
    // noted in addition, because cameBack decides from both the time away and these marks whether
    // the controller is told.
    connect(application, &QGuiApplication::applicationStateChanged, this,
            [this, last = application->applicationState()](Qt::ApplicationState state) mutable {
                if (state == Qt::ApplicationActive && last != Qt::ApplicationActive) {
                    if (m_foreground.cameBack(m_clock->now()))
                        m_controller->returnedToForeground();
                } else if (state != Qt::ApplicationActive && last == Qt::ApplicationActive) {
                    m_foreground.wentToBackground(m_clock->now());
                }
                if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
                    m_foreground.wasMinimizedOrHidden();
                last = state;
            });
    applyTexts();
    applyLayout();
    redraw();
}

ProductCatalogScreen::~ProductCatalogScreen()
{
    // The controller is closed first, while the members that its signals and callbacks reach still
    // exist.
    m_controller->close();
    // The editor and the sheet belong to this screen: they go with it.
    for (const QPointer<QWidget>& overlay : std::as_const(m_overlays)) {
        // An overlay that is already gone leaves a null pointer, for which both casts give null,
        // so it is skipped. The editor is tested first because it is ended by cancel() and a sheet
        // by dismiss().
        if (auto* editor = qobject_cast<ProductEditorDialog*>(overlay.data()))
            editor->cancel();
        else if (auto* sheet = qobject_cast<BottomSheet*>(overlay.data()))
            sheet->dismiss();
    }
}

QWidget* makeProductCatalogScreen(const ProductCatalogInputs& inputs, QWidget* parent)
{
    return new ProductCatalogScreen(inputs, parent);
}

const ProductCatalogInputs& ProductCatalogScreen::inputs() const { return m_controller->inputs(); }

void ProductCatalogScreen::setInputs(ProductCatalogInputs inputs)
{
    // Compared before the move: afterwards `inputs` is spent and the controller already holds the
    // new language.
    const bool languageChanged = inputs.language != m_controller->inputs().language;
    m_controller->setInputs(std::move(inputs));
    if (languageChanged)
        applyTexts();
    // applyTexts only empties the remembered lookup lists; this redraw refills the drop-downs, so
    // it has to come last.
    redraw();
}

void ProductCatalogScreen::applyLanguage(PemuLanguage language)
{
    if (language == m_controller->inputs().language)
        return;
    ProductCatalogInputs inputs = m_controller->inputs();
    inputs.language = language;
    setInputs(std::move(inputs));
}

void ProductCatalogScreen::keepOverlay(QWidget* overlay)
{
    // Overlays that have closed leave null pointers behind; dropping them here keeps the list from
    // growing with each sheet opened.
    m_overlays.removeAll(nullptr);
    m_overlays.append(overlay);
}

// ---- Building ----

void ProductCatalogScreen::build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The refusal text and the page are siblings in one layout, and redraw shows exactly one of
    // them, depending on canView.
    m_denied = new QLabel(this);
    m_denied->setTextFormat(Qt::PlainText);
    m_denied->setWordWrap(true);
    m_denied->setAlignment(Qt::AlignCenter);
    m_denied->setFont(palette::sized(15, QFont::Bold));
    QPalette grey = m_denied->palette();
    grey.setColor(QPalette::WindowText, palette::mutedInk());
    m_denied->setPalette(grey);
    m_denied->setContentsMargins(24, 24, 24, 24);
    root->addWidget(m_denied);

    m_page = new QWidget(this);
    // The window's size is the workspace's: a tall filter panel squeezes the list (and the list
    // scrolls) rather than making the window grow.
    m_page->setMinimumSize(1, 1);
    root->addWidget(m_page, 1);
    auto* page = new QVBoxLayout(m_page);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_topHost = new QWidget(m_page);
    // On a short window the top block (with the open filter panel) scrolls inside itself, so
    // each of its controls can be reached and the list keeps a share of the screen.
    m_topScroll = new CappedScrollArea(m_topHost, m_page);
    m_topScroll->setReservedBelow(kListReserve);
    auto* topRow = new QHBoxLayout(m_topHost);
    topRow->setSpacing(0);
    m_top = new QWidget(m_topHost);
    m_top->setMaximumWidth(kMaximumContentWidth);
    // Centred once it reaches its maximum width: the two stretches share what is left.
    topRow->addStretch(1);
    topRow->addWidget(m_top, 100000);
    topRow->addStretch(1);
    page->addWidget(m_topScroll);

    auto* top = new QVBoxLayout(m_top);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(10);
    top->addWidget(buildTitleRow());
    m_status = new CatalogStatusLine(m_top);
    top->addWidget(m_status);

    // Each change of the text, typed or set from code, arrives through textChanged, so the clear
    // action only has to empty the field to bring all products of the current filters back.
    m_search = new QLineEdit(m_top);
    m_search->addAction(glyph(catalogicons::paintSearch, palette::mutedInk()), QLineEdit::LeadingPosition);
    m_clearSearch = m_search->addAction(glyph(catalogicons::paintClose, palette::mutedInk()), QLineEdit::TrailingPosition);
    m_clearSearch->setVisible(false);
    connect(m_clearSearch, &QAction::triggered, this, [this] { setSearchText(QString()); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clearSearch->setVisible(!text.isEmpty());
        redraw();
    });
    top->addWidget(m_search);
    top->addWidget(buildCountRow());
    buildFilters();
    top->addWidget(m_panel);

    // redraw picks the pages by number, so the order in which they are added matters: 0 is the
    // progress circle, 1 the list and 2 the empty state.
    m_listStack = new QStackedWidget(m_page);
    // Its pages (the empty state's texts) would otherwise claim a minimum height that pushes
    // the top block's scrolled end out of reach on a short window.
    m_listStack->setMinimumSize(1, 1);
    auto* loading = new QWidget(m_listStack);
    auto* loadingLayout = new QVBoxLayout(loading);
    m_spinner = new CircularSpinner(32, loading);
    m_spinner->setColor(palette::primary());
    loadingLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_listStack->addWidget(loading);

    m_list = new CatalogListView(m_listStack);
    m_model = new CatalogProductModel(m_list);
    // The delegate takes the screen's clock, the same one redraw uses for the expiry window.
    m_delegate = new ProductTileDelegate(m_pictures, *m_clock, m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Scrolling down the list folds the top block away; back at the top it returns.
    m_topScroll->collapseWhileScrolling(m_list);
    connect(m_list, &CatalogListView::productActivated, this, [this](int row) {
        // productAt throws for a row outside the model, so the row is checked before it is used.
        if (row >= 0 && row < m_model->rowCount())
            showDetails(m_model->productAt(row));
    });
    m_listStack->addWidget(m_list);

    m_empty = new EmptyCatalogView(m_listStack);
    connect(m_empty, &EmptyCatalogView::buttonClicked, this, [this] { startDetached(m_controller->synchronize()); });
    m_listStack->addWidget(m_empty);
    page->addWidget(m_listStack, 1);
}

QWidget* ProductCatalogScreen::buildTitleRow()
{
    auto* row = new QWidget(m_top);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_title = new QLabel(row);
    m_title->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title, 1);

    m_add = new TitleIconButton(catalogicons::paintAddBox, palette::primary(), row);
    // An empty product asks the controller for a new one; the details sheet passes an existing
    // product to the same operation.
    connect(m_add, &QToolButton::clicked, this, [this] { startDetached(m_controller->editProduct(std::nullopt)); });
    layout->addWidget(m_add);
    m_syncChanges = new TitleIconButton(catalogicons::paintCloudUpload, palette::ink(), row);
    connect(m_syncChanges, &QToolButton::clicked, this,
            [this] { startDetached(m_controller->syncPendingOperations()); });
    layout->addWidget(m_syncChanges);
    m_syncProducts = new TitleIconButton(authicons::paintSync, palette::ink(), row);
    connect(m_syncProducts, &QToolButton::clicked, this, [this] { startDetached(m_controller->synchronize()); });
    layout->addWidget(m_syncProducts);
    return row;
}

QWidget* ProductCatalogScreen::buildCountRow()
{
    auto* row = new QWidget(m_top);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_count = new QLabel(row);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(palette::sized(13, QFont::Bold));
    layout->addWidget(m_count, 1);
    m_filtersButton = new QPushButton(row);
    m_filtersButton->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    connect(m_filtersButton, &QPushButton::clicked, this, &ProductCatalogScreen::toggleFilters);
    layout->addWidget(m_filtersButton);
    m_clearFilters = new QPushButton(row);
    m_clearFilters->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    connect(m_clearFilters, &QPushButton::clicked, this, &ProductCatalogScreen::clearFilters);
    layout->addWidget(m_clearFilters);
    return row;
}

void ProductCatalogScreen::buildFilters()
{
    m_categoryField = new LabeledComboBox(m_top);
    // `activated` comes only from a choice the user makes, so selectValue can move the box during
    // a redraw without setting the filter again.
    connect(m_categoryField->box(), &QComboBox::activated, this,
            [this](int index) { setCategoryFilter(m_categoryField->box()->itemData(index).toString()); });
    m_supplierField = new LabeledComboBox(m_top);
    connect(m_supplierField->box(), &QComboBox::activated, this,
            [this](int index) { setSupplierFilter(m_supplierField->box()->itemData(index).toString()); });
    m_statusField = new LabeledComboBox(m_top);
    // The items carry their filter value as data and get their text later. applyTexts names them
    // by position, so this order and its indexes 0, 1 and 2 must change together.
    for (const char* value : {"active", "inactive", "all"})
        m_statusField->box()->addItem(QString(), QString::fromLatin1(value));
    connect(m_statusField->box(), &QComboBox::activated, this,
            [this](int index) { setStatusFilter(m_statusField->box()->itemData(index).toString()); });

    m_chips = new ChipGroup(ChipGroup::Mode::Single, m_top);
    // Chips start without a label; applyTexts fills them in by key, here and after each change of
    // language.
    for (const char* key : kQuickFilterKeys)
        m_chips->addChip(QString::fromLatin1(key), QString());
    m_chips->setSelectedKey(QStringLiteral("all"));
    connect(m_chips, &ChipGroup::chipClicked, this, &ProductCatalogScreen::setQuickFilter);

    PemuFilterPanel::Inputs inputs;
    inputs.fields = {m_categoryField, m_supplierField, m_statusField};
    inputs.chips = m_chips->chips();
    // The panel does not fold by itself: m_showFilters decides, and redraw shows or hides the
    // whole panel.
    inputs.collapsible = false;
    inputs.initiallyExpanded = true;
    m_panel = new PemuFilterPanel(inputs, m_top);
    m_panel->hide();
}

// Sets the texts that depend only on the language. Counts, status and drop-down contents belong to
// redraw, which must follow a call to this.
void ProductCatalogScreen::applyTexts()
{
    const PemuLanguage language = m_controller->inputs().language;
    const PemuStrings strings(language);
    // Child widgets without a direction of their own inherit this one, so the whole screen mirrors
    // for Arabic and Kurdish.
    setLayoutDirection(textDirection(language));
    m_denied->setText(strings.catalogAccessDenied());
    m_title->setText(strings.products());
    m_add->setToolTip(strings.addProduct());
    m_syncChanges->setToolTip(strings.syncPending());
    m_syncProducts->setToolTip(strings.syncCatalog());
    m_search->setPlaceholderText(searchHint(language));
    m_list->setAccessibleName(strings.productsList());
    m_clearSearch->setText(strings.inventorySearchClear());
    m_clearFilters->setText(strings.clearFilters());
    m_categoryField->setCaption(strings.category());
    m_supplierField->setCaption(strings.supplier());
    m_statusField->setCaption(strings.status());
    m_statusField->box()->setItemText(0, strings.active());
    m_statusField->box()->setItemText(1, strings.inactive());
    m_statusField->box()->setItemText(2, strings.all());
    for (const QString& key : m_chips->keys())
        m_chips->setLabel(key, quickLabel(strings, key));
    // The "all" items of the lookups are rebuilt with their lists.
    m_shownCategories = Json();
    m_shownSuppliers = Json();
    m_delegate->setLanguage(language);

    // Starting from the panel's present inputs keeps its fields, chips and fold settings; only the
    // two texts are replaced.
    PemuFilterPanel::Inputs inputs = m_panel->inputs();
    inputs.title = strings.filters();
    inputs.chipsLabel = strings.quickFilters();
    m_panel->setInputs(inputs);
}

// Applies the compact or the wide look. The top block and the tiles get the same side margin, so
// their edges line up.
void ProductCatalogScreen::applyLayout()
{
    const int margin = m_compact ? kCompactMargin : kWideMargin;
    m_topHost->layout()->setContentsMargins(margin, 14, margin, 6);
    m_title->setFont(palette::sized(m_compact ? 23 : 28, QFont::ExtraBold));
    m_delegate->setCompact(m_compact);
    m_delegate->setSideMargin(margin);
    // The tile measures may have changed with the delegate's settings while the model has not, so
    // the view must be told to lay out again.
    m_list->doItemsLayout();
    m_list->viewport()->update();
}

// ---- Actions ----

void ProductCatalogScreen::setSearchText(const QString& text)
{
    m_search->setText(text);  // textChanged redraws
}

void ProductCatalogScreen::setCategoryFilter(const QString& value)
{
    // The value is the item data of the drop-down: a lookup's id as text, or "all". The supplier
    // filter works the same way.
    m_filters.category = value.toStdString();
    redraw();
}

void ProductCatalogScreen::setSupplierFilter(const QString& value)
{
    m_filters.supplier = value.toStdString();
    redraw();
}

void ProductCatalogScreen::setStatusFilter(const QString& value)
{
    m_filters.status = value.toStdString();
    redraw();
}

void ProductCatalogScreen::setQuickFilter(const QString& key)
{
    m_filters.quick = key.toStdString();
    redraw();
}

void ProductCatalogScreen::toggleFilters()
{
    m_showFilters = !m_showFilters;
    redraw();
}

void ProductCatalogScreen::clearFilters()
{
    // Resets the four filter fields to their defaults; the search text is not among them and stays
    // in its field.
    m_filters = CatalogFilters{};
    redraw();
}

void ProductCatalogScreen::showDetails(const CatalogProduct& product)
{
    // The callbacks keep a guarded pointer and their own copy of the product. A redraw may replace
    // the model's list while the sheet is open, and the reference passed in would then no longer
    // be valid.
    const QPointer<ProductCatalogScreen> self(this);
    ProductDetailsView::Inputs inputs;
    inputs.product = product;
    inputs.language = m_controller->inputs().language;
    inputs.canManage = m_controller->inputs().canManage;
    inputs.onEdit = [self, product] {
        if (self)
            startDetached(self->m_controller->editProduct(product));
    };
    inputs.onDeactivate = [self, product] {
        if (self)
            startDetached(self->m_controller->deactivate(product));
    };
    // Kept like the editor, so that a sheet still open is dismissed when the screen is destroyed.
    keepOverlay(ProductDetailsView::open(this, std::move(inputs)));
}

// ---- Drawing ----

bool ProductCatalogScreen::refreshIndex()
{
    // Brings the search index up to the controller's current list and returns true while a worker
    // still builds it. Lists are compared by pointer, not by content, so asking again on each
    // redraw costs next to nothing.
    const std::shared_ptr<const ProductList> products = m_controller->snapshot().sharedData();
    if (products == m_shownProducts && m_index)
        return false;
    // This list is already with a worker; without the test, each keystroke during the build would
    // submit the same work again.
    if (products == m_indexing)
        return true;
    // A short list is indexed at once; a long one (77 ms at 50,000) on a worker.
    constexpr std::size_t kIndexHere = 2000;
    // A list of 1,999 products is indexed right here and can be shown in the same redraw; one of
    // 2,000 goes to the worker.
    if (products->size() < kIndexHere) {
        m_index = std::make_shared<const CatalogSearchIndex>(*products);
        m_shownProducts = products;
        m_indexing.reset();
        return false;
    }
    // Remembers which list the pending build belongs to. m_index and m_shownProducts stay as they
    // are, so the previous list can still be searched and scrolled meanwhile.
    m_indexing = products;
    const QPointer<ProductCatalogScreen> self(this);
    QFuture<std::shared_ptr<const CatalogSearchIndex>> building = WorkerPool::submit<std::shared_ptr<const CatalogSearchIndex>>(
        [products] { return std::make_shared<const CatalogSearchIndex>(*products); });
    // The application, not this screen, is the continuation's context: the screen may be gone
    // before the index is ready, and a context destroyed meanwhile is read from the worker's thread.
    building.then(QCoreApplication::instance(), [self, products](std::shared_ptr<const CatalogSearchIndex> index) {
        // If list B was submitted while A was being indexed, m_indexing is B and the index for A
        // is dropped when it arrives. A screen that is gone drops it as well.
        if (!self || self->m_indexing != products)
            return;
        // The index and its list are replaced in one step, because the index yields positions into
        // exactly this list. The redraw then filters with the new pair.
        self->m_index = std::move(index);
        self->m_shownProducts = products;
        self->m_indexing.reset();
        self->redraw();
    });
    return true;
}

void ProductCatalogScreen::fillLookupBox(LabeledComboBox* field, const Json& lookups, Json& shown)
{
    // Refilling on each redraw would be wasted work and would disturb an open drop-down.
    // applyTexts sets `shown` to a null value, which differs even from an empty array, to force a
    // refill in the new language.
    if (lookups == shown)
        return;
    shown = lookups;
    QComboBox* box = field->box();
    // Clearing and filling moves the current item, and listeners should not take that for a
    // choice. The box ends up on "All", so redraw calls selectValue afterwards to restore the
    // filter's item.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(PemuStrings(m_controller->inputs().language).all(), QStringLiteral("all"));
    for (const Json& lookup : lookups) {
        const auto id = lookup.find("id");
        const auto name = lookup.find("name");
        // A missing, null or empty name becomes a dash, so the entry can still be seen and chosen.
        const QString label = name == lookup.end() || name->is_null() || valueText(*name).empty()
                                  ? QStringLiteral("—")
                                  : QString::fromStdString(valueText(*name));
        box->addItem(label, QString::fromStdString(valueText(id == lookup.end() ? nullptr : &*id)));
    }
}

void ProductCatalogScreen::selectValue(LabeledComboBox* field, const std::string& value)
{
    QComboBox* box = field->box();
    // Runs on each redraw, so the box also follows filters changed from code, as clearFilters
    // does.
    const QSignalBlocker quiet(box);
    // A value no longer among the items (the lookups changed) shows no item; it keeps applying.
    box->setCurrentIndex(box->findData(QString::fromStdString(value)));
}

// Brings every changing part of the page in line with the controller, the filters and the search
// text. It may be called at any time after build() and as often as needed; the costly parts
// (status line, model, lookup boxes) are touched only when their content differs.
void ProductCatalogScreen::redraw()
{
    const ProductCatalogInputs& inputs = m_controller->inputs();
    const PemuStrings strings(inputs.language);
    m_denied->setVisible(!inputs.canView);
    m_page->setVisible(inputs.canView);
    if (!inputs.canView)
        return;

    m_add->setVisible(inputs.canManage);
    // While changes are being uploaded the add button stays in view but cannot be pressed, and the
    // upload button beside it shows the progress circle.
    m_add->setEnabled(!m_controller->uploading());
    m_syncChanges->setVisible(inputs.canManage);
    m_syncChanges->setBusy(m_controller->uploading());
    // A download needs the server, so its button is taken away offline and not merely disabled.
    m_syncProducts->setVisible(!inputs.offline);
    m_syncProducts->setBusy(m_controller->syncing());
    m_status->setStatus(catalogStatus(inputs.language, inputs.offline, m_controller->syncing(),
                                      !m_controller->products().empty(), m_controller->message(),
                                      m_controller->syncedAt()));

    // Must come before the filtering: a short list gets its index in this call and is searched
    // just below.
    const bool indexing = refreshIndex();
    // Judged by the list on display, not the controller's newest one, which may still be waiting
    // for its index.
    const bool hasProducts = m_shownProducts && !m_shownProducts->empty();
    std::vector<int> visible;
    // The current time goes in with the filters, because whether a batch is near its expiry or
    // past it changes without any change to the products.
    if (m_index)
        visible = m_searchMemo.visible(m_index, m_filters, m_search->text(), ExpiryWindow::at(m_clock->now()));
    // The same rows over a new list still need a reset, since the model would go on reading the
    // old products. If both are unchanged, a repaint is enough and the list keeps its place.
    if (visible != m_model->rows() || m_model->products() != m_shownProducts.get()) {
        // A model reset sends the view back to the top, so the position is saved and put back.
        const int scrolled = m_list->verticalScrollBar()->value();
        m_model->setRows(m_shownProducts, visible);
        // The scroll range has to be computed for the new rows before the position is restored.
        // setValue then limits it: a saved 5000 with a new maximum of 1200 ends at 1200.
        m_list->doItemsLayout();
        m_list->verticalScrollBar()->setValue(scrolled);
    } else {
        m_list->viewport()->update();
    }
    m_visible = std::move(visible);
    m_count->setText(QString::number(m_visible.size()) + QLatin1Char(' ') + strings.productsCount());

    m_filtersButton->setText(strings.filters());
    // A new icon repaints the button: set only when the panel opens or closes.
    if (m_filtersIconOpen != m_showFilters) {
        m_filtersIconOpen = m_showFilters;
        m_filtersButton->setIcon(m_showFilters ? glyph(catalogicons::paintFilterOff, palette::primary())
                                               : glyph(icons::paintTune, palette::primary()));
    }
    m_clearFilters->setVisible(m_filters.any());
    // The boxes are filled before the values are selected, because findData can only find items
    // that are already there.
    fillLookupBox(m_categoryField, m_controller->categories(), m_shownCategories);
    fillLookupBox(m_supplierField, m_controller->suppliers(), m_shownSuppliers);
    selectValue(m_categoryField, m_filters.category);
    selectValue(m_supplierField, m_filters.supplier);
    selectValue(m_statusField, m_filters.status);
    m_chips->setSelectedKey(QString::fromStdString(m_filters.quick));
    m_panel->setVisible(m_showFilters);

    // The first list of a scope shows once its index is ready; a later one replaces the
    // previous list when its own index is.
    if (m_controller->loading() || (indexing && !hasProducts)) {
        m_listStack->setCurrentIndex(0);
    } else if (!m_visible.empty()) {
        m_listStack->setCurrentIndex(1);
    } else {
        m_listStack->setCurrentIndex(2);
        // An empty result over a filled catalog is a matter of search or filters; without products
        // there is nothing saved to search, and the text says so.
        m_empty->setMessage(hasProducts ? noMatchText(inputs.language)
                                        : ProductCatalogController::noSavedCatalogText(inputs.language));
        // The download button is offered in both empty cases, but not offline.
        m_empty->setButton(strings.syncCatalog(), !inputs.offline);
    }
}

// ---- Events ----

void ProductCatalogScreen::watchWindow()
{
    // Follows the window that holds this screen, so its hiding and minimizing can be noticed. The
    // window can change when the screen is moved to another parent, so the filter is taken off the
    // old one first. A screen that is its own window installs nothing.
    QWidget* top = window();
    if (top == m_watchedWindow || top == this)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    top->installEventFilter(this);
}

bool ProductCatalogScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Window events supplement the application state: a window can be hidden or minimized and come
    // back while the application's state gives no such sign.
    if (watched == m_watchedWindow) {
        if (event->type() == QEvent::Hide) {
            m_foreground.wasMinimizedOrHidden();
        } else if (event->type() == QEvent::WindowStateChange) {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            // windowState() already holds the new state and the event carries the old one; only a
            // change from minimized to not minimized is a return. Maximizing a normal window
            // passes through here without asking cameBack.
            const bool minimized = m_watchedWindow->windowState().testFlag(Qt::WindowMinimized);
            if (minimized)
                m_foreground.wasMinimizedOrHidden();
            else if (change->oldState().testFlag(Qt::WindowMinimized) && m_foreground.cameBack(m_clock->now()))
                m_controller->returnedToForeground();
        } else if (event->type() == QEvent::Show && m_foreground.cameBack(m_clock->now())) {
            m_controller->returnedToForeground();
        }
    }
    // The events are only observed: the base class lets them through, so the window handles them
    // as usual.
    return QWidget::eventFilter(watched, event);
}

void ProductCatalogScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done on each show, not just the first, because the screen may have been given another window
    // while it was hidden.
    watchWindow();
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The saved catalog is read once the first frame is painted: workers parsing tens of
        // megabytes beside it slowed that frame (a new window's slowest) until the two together
        // held the window. Without the right to view there is nothing to read.
        if (m_controller->inputs().canView)
            runAfterFirstFrame(this, [this] { m_controller->show(); });
        else
            m_controller->show();
    }
}

void ProductCatalogScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = width() < kCompactBelow;
    // Resizing within the same width class changes nothing here; only crossing kCompactBelow
    // causes the full new layout of fonts, margins and tiles.
    if (compact != m_compact) {
        m_compact = compact;
        applyLayout();
    }
}
