/*
 * Shows the purchases section as one scrolling page and turns presses into work for a
 * RetailPurchasesController, which holds the inputs, the filters and the loaded state. Filter
 * edits pass through editFilters to the controller, and its changed signal runs redraw, which
 * reads the state again and updates the widgets. To spare the drop-downs, the product field and
 * the draft tiles, redraw rebuilds them only when the language or a remembered m_shown value
 * differs. Pages and dialogs are awaited in coroutines, which check that the screen still exists
 * before they go on. The build functions must run before applyTexts and redraw, which use the
 * widgets they create.
 */
#include "features/purchases/widgets/RetailPurchasesScreen.h"

#include "core/widgets/BidiText.h"
#include "core/api/RetailApi.h"
#include "core/util/NumberText.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/DateRangeDialog.h"
#include "core/widgets/DoublePressGuard.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/KeptNotice.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/PemuFilterPanel.h"
#include "core/widgets/RowsHighList.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"
#include "features/purchases/PurchaseListRules.h"
#include "features/purchases/widgets/ComposerParts.h"
#include "features/purchases/widgets/PurchaseComposer.h"
#include "features/purchases/widgets/PurchaseDetailsPage.h"
#include "features/purchases/widgets/PurchaseListParts.h"
#include "features/purchases/widgets/PurchasesConnectionView.h"
#include "features/sales/DetachedTask.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pemu {

using composer::ComposerChoice;
using composer::ComposerField;

namespace {

// Gives the text of one field of a JSON entry for a drop-down. An entry that is not an object, a
// missing key and a null value all give a dash, so a label is never empty for want of data.
QString purchaseChoiceText(const Json& map, const char* key)
{
    const auto found = map.is_object() ? map.find(key) : map.end();
    return map.is_object() && found != map.end() && !found->is_null() ? QString::fromStdString(valueText(*found))
                                                                     : QStringLiteral("—");
}

// Fills a drop-down with its "all" entry and the given items, keeping the chosen value.
void fillPurchaseChoice(ComposerChoice* choice, const QString& all, const QList<std::pair<QString, QVariant>>& items, const QVariant& chosen)
{
    QComboBox* box = choice->box();
    // Refilling changes the current index several times; the blocker keeps those passing changes
    // from reaching listeners of the box.
    const QSignalBlocker quiet(box);
    box->clear();
    // The "all" entry carries an invalid QVariant. The filter handlers test isValid() and turn it
    // into an empty optional, so it must not be given a real value.
    box->addItem(all, QVariant());
    for (const auto& [label, value] : items)
        box->addItem(label, value);
    // An invalid chosen value picks entry 0, "all". findData gives -1 for a value that is not
    // among the items, and the next line turns that into 0 as well. With "all", A and B in the
    // box, choosing B's value gives index 2.
    const int at = chosen.isValid() ? box->findData(chosen) : 0;
    box->setCurrentIndex(at < 0 ? 0 : at);
}

// Turns an unset filter into an invalid QVariant, which fillPurchaseChoice reads as "all". A set
// value keeps its own type, so a long long id is compared with the long long ids stored in the
// items.
template <typename T>
QVariant optionalChoiceValue(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// Starts a coroutine from a place that cannot await it, such as a signal handler. The task is
// moved in, and `what` names the piece of work beside the section's own tag.
void detachPurchasesWork(QCoro::Task<> task, const char* what)
{
    startDetached(std::move(task), "purchases", what);
}

}  // namespace

RetailPurchasesScreen::RetailPurchasesScreen(RetailPurchasesInputs inputs, QWidget* parent)
    : RetailPurchasesScreen(std::move(inputs), RetailPurchasesTimings{}, Clock::system(), parent)
{
}

// The inputs are moved into the controller, so the language is read back from there and not from
// the parameter. This relies on m_controller being declared before m_textsLanguage, because
// members are initialised in declaration order.
RetailPurchasesScreen::RetailPurchasesScreen(RetailPurchasesInputs inputs, RetailPurchasesTimings timings,
                                             const Clock& clock, QWidget* parent)
    : QWidget(parent), m_controller(new RetailPurchasesController(std::move(inputs), timings, clock, this)),
      m_textsLanguage(m_controller->inputs().language)
{
    setObjectName(QStringLiteral("purchasesScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 0, 20, 0);
    outer->setSpacing(0);

    // The section is one scrolling page: the header, the strip, the search, the filters, the
    // drafts and the purchases. What stands above the list scrolls away with it, so an open
    // filter panel or a few drafts never squeeze the list nor make the window grow.
    m_page = new QScrollArea(this);
    m_page->setObjectName(QStringLiteral("purchasesPage"));
    m_page->setFrameShape(QFrame::NoFrame);
    // The content widget follows the width of the viewport. With the horizontal bar off, anything
    // wider would otherwise be cut off with no way to reach it.
    m_page->setWidgetResizable(true);
    m_page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_page->setFocusPolicy(Qt::NoFocus);
    m_page->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(m_page);
    content->setObjectName(QStringLiteral("purchasesPageContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(10);
    layout->addWidget(buildHeader());
    m_connection = new PurchasesConnectionView(content);
    layout->addWidget(m_connection);
    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(content);
    m_search->setClearButtonEnabled(false);
    searchRow->addWidget(m_search, 1);
    m_clearSearch = icons::iconButton(icons::paintClose, palette::mutedInk(), QString(), content, 18, 36);
    searchRow->addWidget(m_clearSearch);
    layout->addLayout(searchRow);
    layout->addWidget(buildFilters());
    m_count = new QLabel(content);
    m_count->setTextFormat(Qt::PlainText);
    layout->addWidget(m_count, 0, Qt::AlignTrailing);

    m_errorStrip = new QWidget(content);
    auto* strip = new QHBoxLayout(m_errorStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    auto* info = new QLabel(QStringLiteral("ⓘ"), m_errorStrip);
    info->setStyleSheet(QStringLiteral("color: #EF6C00; font-weight: bold;"));
    strip->addWidget(info);
    m_error = new QLabel(m_errorStrip);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    strip->addWidget(m_error, 1);
    m_retry = new QPushButton(m_errorStrip);
    m_retry->setAutoDefault(false);
    strip->addWidget(m_retry);
    layout->addWidget(m_errorStrip);

    m_spinner = new CircularSpinner(28, content);
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    layout->addWidget(buildBody());
    layout->addStretch(1);
    m_page->setWidget(content);
    content->setAutoFillBackground(false);
    outer->addWidget(m_page, 1);

    connect(m_controller, &RetailPurchasesController::changed, this, &RetailPurchasesScreen::redraw);
    connect(m_controller, &RetailPurchasesController::toast, this, [this](const QString& text) {
        // A toast is dropped while the section is hidden. Notices take the other route below,
        // through KeptNotice, and have no such test here.
        if (isVisible())
            SnackBar::show(this, text);
    });
    auto* fileNotice = new KeptNotice(this);
    connect(m_controller, &RetailPurchasesController::notice, fileNotice, &KeptNotice::show);
    // Each keystroke goes into the filters, but only Enter, on the next connection, asks the
    // controller for a refresh.
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { editFilters([&](PurchaseListFilters& f) { f._search = text; }); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { detachPurchasesWork(m_controller->_refresh(), "search"); });
    connect(m_clearSearch, &QToolButton::clicked, this, [this] {
        // clear() emits textChanged at once, so the filters already hold the empty search when
        // _refresh starts. Swapping the two lines would start the refresh with the old text.
        m_search->clear();
        detachPurchasesWork(m_controller->_refresh(), "search cleared");
    });
    connect(m_retry, &QPushButton::clicked, this, [this] { detachPurchasesWork(m_controller->_load(), "retry"); });
    // The first applyTexts has to be called by hand: redraw calls it only when the language
    // differs from m_textsLanguage, and the two are equal at this point. redraw comes second
    // because it fills the texts that depend on state.
    applyTexts();
    redraw();
}

// The controller is a child object and is deleted only later, by the base class destructor.
// Closing it here happens while the screen's own members still exist.
RetailPurchasesScreen::~RetailPurchasesScreen()
{
    m_controller->close();
}

// Builds the title row. The visibility of the refresh button and its spinner is left to redraw,
// and the texts to applyTexts, so the widgets start without either.
QWidget* RetailPurchasesScreen::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(header);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(palette::sized(22, QFont::Bold));
    row->addWidget(m_title, 1);
    m_refreshSpinner = new CircularSpinner(18, header);
    row->addWidget(m_refreshSpinner);
    m_refresh = icons::iconButton(icons::paintRefresh, palette::primary(), QString(), header, 22, 40);
    row->addWidget(m_refresh);
    m_new = new QPushButton(header);
    m_new->setAutoDefault(false);
    row->addWidget(m_new);
    connect(m_refresh, &QToolButton::clicked, this, [this] { detachPurchasesWork(m_controller->_refresh(true), "refresh"); });
    connect(m_new, &QPushButton::clicked, this, [this] { detachPurchasesWork(_newPurchase(), "new purchase"); });
    return header;
}

// Creates the filter widgets and wires each one to a single member of PurchaseListFilters. The
// panel is returned without its fields; panelInputs hands them over on the first redraw.
QWidget* RetailPurchasesScreen::buildFilters()
{
    m_supplier = new ComposerChoice(QString(), this);
    m_category = new ComposerChoice(QString(), this);
    // A lasting holder for the product field. rebuildProductField replaces the field inside it, so
    // the list of fields given to the panel never has to change.
    m_productHost = new QWidget(this);
    auto* productLayout = new QVBoxLayout(m_productHost);
    productLayout->setContentsMargins(0, 0, 0, 0);
    m_status = new ComposerChoice(QString(), this);
    m_type = new ComposerChoice(QString(), this);
    m_currency = new ComposerChoice(QString(), this);
    m_totalFrom = new ComposerField(QString(), QString(), true, this);
    m_totalTo = new ComposerField(QString(), QString(), true, this);

    m_footer = new QWidget(this);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addStretch(1);
    m_dates = new QPushButton(m_footer);
    m_clearFilters = new QPushButton(m_footer);
    m_apply = new QPushButton(m_footer);
    for (QPushButton* button : {m_dates, m_clearFilters, m_apply}) {
        button->setAutoDefault(false);
        footer->addWidget(button);
    }

    const auto chosen = [](ComposerChoice* choice, int index) { return choice->box()->itemData(index); };
    // activated is emitted for a user's choice and not when code sets the index, so fillChoices
    // can refill the boxes without writing back to the filters.
    connect(m_supplier->box(), &QComboBox::activated, this, [=, this](int index) {
        const QVariant id = chosen(m_supplier, index);
        editFilters([&](PurchaseListFilters& f) { f._supplierId = id.isValid() ? std::optional(id.toLongLong()) : std::nullopt; });
    });
    connect(m_category->box(), &QComboBox::activated, this, [=, this](int index) {
        const QVariant id = chosen(m_category, index);
        editFilters([&](PurchaseListFilters& f) { f._categoryId = id.isValid() ? std::optional(id.toLongLong()) : std::nullopt; });
    });
    // Wires a drop-down whose filter is an optional string; the member pointer says which one. The
    // inner lambda must copy choice and member, since both are parameters that end when textChoice
    // returns, long before a choice is made.
    const auto textChoice = [=, this](ComposerChoice* choice, std::optional<QString> PurchaseListFilters::*member) {
        connect(choice->box(), &QComboBox::activated, this, [=, this](int index) {
            const QVariant value = chosen(choice, index);
            editFilters([&](PurchaseListFilters& f) { f.*member = value.isValid() ? std::optional(value.toString()) : std::nullopt; });
        });
    };
    textChoice(m_status, &PurchaseListFilters::_paymentStatus);
    textChoice(m_type, &PurchaseListFilters::_paymentType);
    textChoice(m_currency, &PurchaseListFilters::_currency);
    // The totals are stored as typed text, without any parsing or checking here. A half-typed
    // number is therefore a normal value for these two filter members.
    connect(m_totalFrom->edit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { editFilters([&](PurchaseListFilters& f) { f._totalFrom = text; }); });
    connect(m_totalTo->edit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { editFilters([&](PurchaseListFilters& f) { f._totalTo = text; }); });
    connect(m_dates, &QPushButton::clicked, this, [this] { detachPurchasesWork(_choosePurchaseDates(), "date range"); });
    connect(m_clearFilters, &QPushButton::clicked, this, &RetailPurchasesScreen::_clearFilters);
    connect(m_apply, &QPushButton::clicked, this, [this] { detachPurchasesWork(m_controller->_refresh(), "apply filters"); });

    PemuFilterPanel::Inputs inputs;
    inputs.collapsible = true;
    // Folded unless a filter is in force when the section opens, so the list comes first; the
    // header shows how many filters are in force. Later edits leave the fold to the user.
    inputs.initiallyExpanded = activeFilterCount(m_controller->filters()) > 0;
    m_panel = new PemuFilterPanel(inputs, this);
    // Needs m_productHost and its layout, both made above. applyTexts later replaces this first
    // field with one in the current language.
    rebuildProductField();
    return m_panel;
}

// Builds what is hidden as a whole during loading: drafts, empty message, list and Load more.
// redraw reaches this widget as the parent of m_list, so the list must stay a direct child of it.
QWidget* RetailPurchasesScreen::buildBody()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    m_drafts = new QWidget(body);
    auto* drafts = new QVBoxLayout(m_drafts);
    drafts->setContentsMargins(0, 0, 0, 0);
    m_draftsHeading = new QLabel(m_drafts);
    m_draftsHeading->setTextFormat(Qt::PlainText);
    m_draftsHeading->setFont(palette::sized(15, QFont::Bold));
    drafts->addWidget(m_draftsHeading);
    m_draftRows = new QVBoxLayout;
    drafts->addLayout(m_draftRows);
    column->addWidget(m_drafts);
    m_empty = new QLabel(body);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);
    m_model = new PurchaseListModel(this);
    m_list = new QListView(body);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PurchaseTileDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // The view may measure one row and use its size for all, which holds only while every tile has
    // the same height.
    m_list->setUniformItemSizes(true);
    // Mouse moves reach the view without a pressed button, which hover effects on the rows depend
    // on.
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    RowsHighList::install(m_list);
    // Rows that Load more, a refresh or a closing page put under the pointer take no second press.
    DoublePressGuard::followRows(m_list);
    column->addWidget(m_list);
    auto* more = new QHBoxLayout;
    more->addStretch(1);
    m_loadMoreSpinner = new CircularSpinner(16, body);
    more->addWidget(m_loadMoreSpinner);
    m_loadMore = new QPushButton(body);
    m_loadMore->setAutoDefault(false);
    more->addWidget(m_loadMore);
    more->addStretch(1);
    column->addLayout(more);
    // Opens a purchase by RowIndexRole, the position among the loaded rows, not by the row in the
    // view. If the filter hides loaded rows 0 and 1, the first visible tile stands for loaded row
    // 2.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
        detachPurchasesWork(_openPurchase(index.data(PurchaseListModel::RowIndexRole).toInt()), "open purchase");
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Some styles already emit activated on a single click. There this handler does nothing,
        // since the purchase would otherwise open twice; on other styles it makes one click
        // enough.
        if (!m_list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_list))
            detachPurchasesWork(_openPurchase(index.data(PurchaseListModel::RowIndexRole).toInt()), "open purchase");
    });
    connect(m_loadMore, &QPushButton::clicked, this, [this] { detachPurchasesWork(m_controller->_loadMore(), "load more"); });
    return body;
}

void RetailPurchasesScreen::setInputs(RetailPurchasesInputs inputs)
{
    m_controller->setInputs(std::move(inputs));
}

// Changes the language and keeps all other inputs by sending back an edited copy. The same
// language again returns early, so the controller is not given inputs that have not changed.
void RetailPurchasesScreen::applyLanguage(PemuLanguage language)
{
    RetailPurchasesInputs inputs = m_controller->inputs();
    if (inputs.language == language)
        return;
    inputs.language = language;
    m_controller->setInputs(std::move(inputs));
}

// Show events come each time the section becomes visible, not just the first time, so the
// controller's show() is called repeatedly during the life of the screen.
void RetailPurchasesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_controller->show();
}

// Sets the texts that depend on language alone. Those that also depend on state, such as the date
// button, the panel's title and the count line, are left to redraw, so a call has to be followed
// by the rest of redraw, as both callers do.
void RetailPurchasesScreen::applyTexts()
{
    const PemuStrings strings = m_controller->strings();
    // Recorded so that the next redraw sees matching languages and does not run this function
    // again.
    m_textsLanguage = m_controller->inputs().language;
    setLayoutDirection(textDirection(m_textsLanguage));
    m_title->setText(strings.purchases());
    m_refresh->setToolTip(strings.purchasesRefresh());
    m_refresh->setAccessibleName(strings.purchasesRefresh());
    m_new->setText(strings.purchasesNewPurchase());
    m_new->setAccessibleName(strings.purchasesNewPurchase());
    m_search->setPlaceholderText(strings.purchasesSearchHint());
    m_search->setAccessibleName(strings.purchasesSearchHint());
    m_clearSearch->setToolTip(strings.purchasesClearSearch());
    m_clearSearch->setAccessibleName(strings.purchasesClearSearch());
    m_supplier->setLabel(strings.purchasesFilterSupplier());
    m_category->setLabel(strings.purchasesFilterCategory());
    m_status->setLabel(strings.purchasesPaymentStatus());
    m_type->setLabel(strings.purchasesPaymentType());
    m_currency->setLabel(strings.purchasesCurrency());
    m_totalFrom->setLabel(strings.purchasesTotalFrom());
    m_totalTo->setLabel(strings.purchasesTotalTo());
    m_clearFilters->setText(strings.purchasesClearFilters());
    m_clearFilters->setAccessibleName(strings.purchasesClearFilters());
    m_apply->setText(strings.purchasesApply());
    m_apply->setAccessibleName(strings.purchasesApply());
    m_retry->setText(strings.purchasesRetry());
    m_retry->setAccessibleName(strings.purchasesRetry());
    m_draftsHeading->setText(strings.purchasesDraftsOnDevice());
    m_loadMore->setText(strings.purchasesLoadMore() + QStringLiteral(" ↓"));
    // The accessible name leaves out the arrow, which is there for the eye and would only be noise
    // in a screen reader.
    m_loadMore->setAccessibleName(strings.purchasesLoadMore());
    m_list->setAccessibleName(strings.purchases());
    m_shownDrafts = nullptr;  // the tiles' texts follow the language
    fillChoices();
    rebuildProductField();
    m_textsApplied = true;
}

// Refills the five drop-downs from the state and selects what the filters hold. It reads the
// filters but never changes them, and it has to run again after the options, the products, the
// language or the whole filter set change.
void RetailPurchasesScreen::fillChoices()
{
    const PemuStrings strings = m_controller->strings();
    const PurchasesScreenState& state = m_controller->state();
    const PurchaseListFilters& filters = m_controller->filters();
    const Json& options = state._options;
    QList<std::pair<QString, QVariant>> suppliers;
    // An options value with no such key, or with something other than an array under it, leaves
    // only the "all" entry.
    if (const auto list = options.find("suppliers"); list != options.end() && list->is_array()) {
        for (const Json& supplier : *list) {
            const auto id = supplier.is_object() ? supplier.find("id") : supplier.end();
            // The object test comes first, so `id` is used only when it points into a real object.
            // Suppliers with no id, or with one that does not convert to an integer, are left out
            // because they could not be filtered by.
            if (!supplier.is_object() || id == supplier.end())
                continue;
            if (const std::optional<long long> value = truncatedInteger(*id))
                suppliers.append({purchaseChoiceText(supplier, "name"), QVariant::fromValue(*value)});
        }
    }
    fillPurchaseChoice(m_supplier, strings.purchasesAllSuppliers(), suppliers, optionalChoiceValue(filters._supplierId));
    QList<std::pair<QString, QVariant>> categories;
    for (const Json& category : state._categories)
        categories.append({purchaseChoiceText(category, "name"), QVariant::fromValue(category.value("id", 0LL))});
    fillPurchaseChoice(m_category, strings.purchasesAllCategories(), categories, optionalChoiceValue(filters._categoryId));
    // The labels are translated but the stored values are fixed codes, so a chosen status survives
    // a change of language. "partial" is a code here and in the payment type below; the two go to
    // separate filter members and do not mix.
    fillPurchaseChoice(m_status, strings.purchasesAllStatuses(),
         {{strings.purchasesPaid(), QStringLiteral("paid")},
          {strings.purchasesPartiallyPaid(), QStringLiteral("partial")},
          {strings.purchasesUnpaid(), QStringLiteral("unpaid")}},
         optionalChoiceValue(filters._paymentStatus));
    fillPurchaseChoice(m_type, strings.purchasesAllMethods(),
         {{strings.purchasesCash(), QStringLiteral("cash")},
          {strings.purchasesCredit(), QStringLiteral("credit")},
          {strings.purchasesPartial(), QStringLiteral("partial")}},
         optionalChoiceValue(filters._paymentType));
    QList<std::pair<QString, QVariant>> currencies;
    if (const auto list = options.find("currencies"); list != options.end() && list->is_array()) {
        for (const Json& currency : *list) {
            // The code is both the label and the filter value, so it looks the same in every
            // language.
            const QString code = purchaseChoiceText(currency, "code");
            currencies.append({code, code});
        }
    }
    fillPurchaseChoice(m_currency, strings.purchasesAllCurrencies(), currencies, optionalChoiceValue(filters._currency));
    // Remembers what the boxes were filled from; redraw compares it with the state to decide
    // whether to fill them again.
    m_shownOptions = options;
}

// Replaces the product field with a new one made from the current products, texts and chosen
// product. It is used wherever one of these changes, because the field takes them all in its
// constructor.
void RetailPurchasesScreen::rebuildProductField()
{
    const PemuStrings strings = m_controller->strings();
    if (m_product) {
        // deleteLater frees the old field only once control is back in the event loop. Hiding it
        // now keeps it from appearing beside the new one until then.
        m_product->hide();
        m_product->deleteLater();
    }
    // Only the address is kept, as a mark of which product list is on show. It is compared in
    // redraw and not read through.
    m_shownProducts = m_controller->state()._products.get();
    m_product = new PurchaseProductFilterField(m_controller->state().products(), m_controller->filters()._productId,
                                               strings.purchasesFilterProduct(), strings.purchasesAllProductsHint(),
                                               m_productHost);
    m_productHost->layout()->addWidget(m_product);
    connect(m_product, &PurchaseProductFilterField::changed, this, [this](std::optional<long long> productId) {
        editFilters([&](PurchaseListFilters& f) { f._productId = productId; });
        // Rebuilt on the next turn: the field is still inside its own signal.
        QMetaObject::invokeMethod(this, &RetailPurchasesScreen::rebuildProductField, Qt::QueuedConnection);
    });
}

// Sends the panel its texts, fields and count of active filters. It starts from the panel's
// present inputs, so settings not named here, such as initiallyExpanded, keep their values.
void RetailPurchasesScreen::panelInputs()
{
    if (!m_panel)
        return;
    const PemuStrings strings = m_controller->strings();
    PemuFilterPanel::Inputs inputs = m_panel->inputs();
    inputs.title = strings.purchasesFilters();
    inputs.subtitle = strings.purchasesFiltersSubtitle();
    inputs.fields = {m_supplier, m_category, m_productHost, m_status, m_type, m_currency, m_totalFrom, m_totalTo};
    inputs.footer = m_footer;
    inputs.collapsible = true;
    inputs.activeCount = activeFilterCount(m_controller->filters());
    m_panel->setInputs(inputs);
}

// The one way a single filter is edited: copy the current set, let the callback change the copy,
// then hand over the whole. The callback runs before this returns, so callers may capture their
// locals by reference.
void RetailPurchasesScreen::editFilters(const std::function<void(PurchaseListFilters&)>& change)
{
    PurchaseListFilters filters = m_controller->filters();
    change(filters);
    m_controller->setFilters(std::move(filters));
}

// Lists the tiles now in the layout. Tiles that rebuildDrafts has taken out but that still await
// deletion are not included.
QList<QWidget*> RetailPurchasesScreen::draftTiles() const
{
    QList<QWidget*> tiles;
    for (int i = 0; i < m_draftRows->count(); ++i) {
        if (QWidget* tile = m_draftRows->itemAt(i)->widget())
            tiles.append(tile);
    }
    return tiles;
}

void RetailPurchasesScreen::rebuildDrafts()
{
    const Json& drafts = m_controller->state()._drafts;
    // The drafts are compared by value, so a redraw for another reason keeps the tiles. applyTexts
    // sets m_shownDrafts to null, which differs from any array, even an empty one, and so forces a
    // rebuild.
    if (drafts == m_shownDrafts)
        return;
    m_shownDrafts = drafts;
    // takeAt hands over ownership of the layout item but not of the widget in it, so the two are
    // freed separately. The widget waits for the event loop, as this may run while one of its own
    // buttons is still emitting a signal.
    while (QLayoutItem* item = m_draftRows->takeAt(0)) {
        if (QWidget* tile = item->widget()) {
            tile->hide();
            tile->deleteLater();
        }
        delete item;
    }
    for (const Json& draft : drafts) {
        auto* tile = new PurchaseDraftTile(draft, m_controller->inputs().language, m_drafts);
        m_draftRows->addWidget(tile);
        // The type is checked first because operator[] on a const object requires the key to
        // exist. A draft without a string draft_id still gets its tile, with an empty id.
        const QString draftId = draft.is_object() && draft.value("draft_id", Json()).is_string()
                                    ? QString::fromStdString(draft["draft_id"].get<std::string>())
                                    : QString();
        // Sync on any tile asks for all drafts to be synced; no id is passed on.
        connect(tile, &PurchaseDraftTile::syncRequested, this, [this] { detachPurchasesWork(m_controller->_syncDrafts(), "draft sync"); });
        connect(tile, &PurchaseDraftTile::deleteRequested, this, [this, draftId] {
            // The lambda captures nothing and takes its values as parameters, because parameters
            // are copied into the coroutine's frame, while captures would vanish with the
            // temporary lambda. The QPointer turns null if the controller is deleted.
            detachPurchasesWork([](QPointer<RetailPurchasesController> controller, QString id) -> QCoro::Task<> {
                if (controller)
                    co_await controller->deleteDraft(id);
            }(m_controller, draftId),
                   "draft delete");
        });
    }
}

// Applies the filters to the loaded rows and resets the model. The model keeps a pointer to
// state._purchases and indexes into it, so this must follow every change of rows or filters; old
// indexes could point past a shorter list.
void RetailPurchasesScreen::refreshList()
{
    const PurchasesScreenState& state = m_controller->state();
    std::vector<int> visible = _visiblePurchases(state._purchases, m_controller->filters());
    // Taken before the vector is moved into the model. With 50 rows loaded and 12 matching, the
    // count line is given 12 and 50.
    const int shown = static_cast<int>(visible.size());
    m_model->reset(&state._purchases, std::move(visible), m_controller->inputs().language);
    m_count->setText(purchaseCountLine(m_controller->inputs().language, shown, static_cast<int>(state._purchases.size()),
                                       state._online, state._currentPage, state._lastPage));
}

// Brings all widgets in line with the controller's state. It can run at any time and any number of
// times, since it takes everything from the state and keeps nothing from the previous run but the
// m_shown values.
void RetailPurchasesScreen::redraw()
{
    const PurchasesScreenState& state = m_controller->state();
    const PemuStrings strings = m_controller->strings();
    // applyTexts fills the drop-downs as well, so the options are compared only when the language
    // is unchanged.
    if (m_controller->inputs().language != m_textsLanguage)
        applyTexts();
    else if (state._options != m_shownOptions)
        fillChoices();
    // After applyTexts this is already equal, because rebuildProductField updates m_shownProducts,
    // so a language change does not build the field twice.
    if (state._products.get() != m_shownProducts) {
        fillChoices();  // the categories come from the products
        rebuildProductField();
    }
    m_connection->present(m_controller->inputs().language, state._online, static_cast<int>(state._drafts.size()));
    m_refresh->setVisible(state._online);
    m_refresh->setEnabled(!state._refreshing);
    m_refreshSpinner->setVisible(state._online && state._refreshing);
    m_apply->setEnabled(!state._refreshing);
    const PurchaseListFilters& filters = m_controller->filters();
    // Each date is isolated so that right-to-left text around it cannot reorder its year, month
    // and day.
    m_dates->setText(filters._dateRange ? bidi::isolated(filters._dateRange->first.toString(QStringLiteral("yyyy-MM-dd"))) + QStringLiteral(" — ")
                                              + bidi::isolated(filters._dateRange->second.toString(QStringLiteral("yyyy-MM-dd")))
                                        : strings.purchasesDateRange());
    // Reads the button's text back, so it has to come after setText.
    m_dates->setAccessibleName(strings.purchasesDateRange() + QStringLiteral(": ") + m_dates->text());
    panelInputs();

    m_errorStrip->setVisible(state._error.has_value());
    m_error->setText(state._error.value_or(QString()));
    m_spinner->setVisible(state._loading);
    // Hides the whole body, not just the list, while the first spinner runs.
    m_list->parentWidget()->setVisible(!state._loading);
    rebuildDrafts();
    m_drafts->setVisible(!state._drafts.empty());
    // Looks at the loaded purchases and not the filtered ones. When the filters hide every row
    // this message stays hidden, and the count line reports 0 shown.
    const bool nothing = state._purchases.empty() && state._drafts.empty();
    m_empty->setVisible(nothing);
    m_empty->setText(state._online ? strings.purchasesNoneYet() : strings.purchasesNoneLocal());
    refreshList();
    // On page 1 of 3 there is more to load; on page 3 of 3 the button and its spinner both
    // disappear.
    const bool more = state._currentPage < state._lastPage;
    m_loadMore->setVisible(more);
    m_loadMore->setEnabled(!state._loadingMore);
    m_loadMoreSpinner->setVisible(more && state._loadingMore);
}

// Opens the composer, waits for it to close, then either keeps a draft or refreshes the list.
// Works offline too, as long as suppliers and currencies have been loaded before.
QCoro::Task<> RetailPurchasesScreen::_newPurchase()
{
    const RetailPurchasesInputs& inputs = m_controller->inputs();
    if (!inputs.canManage)
        co_return;
    const PurchasesScreenState& state = m_controller->state();
    const auto listed = [&](const char* key) {
        const auto found = state._options.find(key);
        return found != state._options.end() && found->is_array() && !found->empty();
    };
    // A purchase cannot be composed without at least one supplier and one currency. A missing key,
    // a value that is not an array and an empty array all count as not listed.
    if (!listed("suppliers") || !listed("currencies")) {
        SnackBar::show(this, m_controller->strings().purchasesConnectFirst());
        co_return;
    }
    PurchaseComposerInputs composerInputs;
    composerInputs.language = inputs.language;
    composerInputs.accessToken = inputs.accessToken;
    composerInputs.branchId = inputs.branchId;
    composerInputs.offline = !state._online;
    composerInputs.options = state._options;
    composerInputs.products = state.products();
    // The screen can be destroyed during either wait below, and then no member may be touched, so
    // this local pointer is what gets checked after each one.
    QPointer<RetailPurchasesScreen> self(this);
    // The page receives the API by reference; this shared pointer sits in the coroutine's frame
    // and keeps the object alive through the wait.
    const std::shared_ptr<RetailApi> api = m_controller->api();
    auto* page = new PurchaseComposer(this, std::move(composerInputs), *api);
    page->open();
    auto waiting = page->result();
    const std::optional<Json> result = co_await waiting;
    // The order matters: m_controller is a member of this screen and can be read only once self is
    // known to be set. Closing the composer without a result ends here.
    if (!self || !result || !m_controller->isShown())
        co_return;
    if (result->value("draft", false)) {
        auto keeping = m_controller->addDraft(result->value("value", Json::object()));
        const bool kept = co_await keeping;
        // A draft that did not reach the file is never reported as saved.
        if (self)
            SnackBar::show(this, kept ? m_controller->strings().purchasesSavedAsDraft()
                                      : m_controller->strings().purchaseDraftNotSaved());
        co_return;
    }
    // Any result not marked as a draft leads to a refresh, with the same argument that the
    // header's refresh button passes.
    auto refreshing = m_controller->_refresh(true);
    co_await refreshing;
}

// Opens the details of a loaded purchase and refreshes the list if the page reports a change.
// rowIndex counts loaded rows, not visible ones.
QCoro::Task<> RetailPurchasesScreen::_openPurchase(int rowIndex)
{
    const PurchasesScreenState& state = m_controller->state();
    std::optional<long long> id;
    // The sign is tested before the cast, since -1 as a size_t would be a huge number. An index
    // out of range, a missing id or one that does not convert leaves `id` empty and ends in the
    // message below.
    if (rowIndex >= 0 && std::size_t(rowIndex) < state._purchases.size()) {
        const Json& row = state._purchases[std::size_t(rowIndex)];
        if (const auto found = row.find("id"); found != row.end())
            id = truncatedInteger(*found);
    }
    if (!id || !state._online) {
        SnackBar::show(this, m_controller->strings().purchasesDetailsNeedInternet());
        co_return;
    }
    const RetailPurchasesInputs& inputs = m_controller->inputs();
    PurchaseDetailsInputs details;
    details.accessToken = inputs.accessToken;
    details.branchId = inputs.branchId;
    details.purchaseId = *id;
    details.language = inputs.language;
    details.options = state._options;
    details.products = state.products();
    details.canManage = inputs.canManage;
    QPointer<RetailPurchasesScreen> self(this);
    const std::shared_ptr<RetailApi> api = m_controller->api();
    auto* page = new PurchaseDetailsPage(this, std::move(details), *api);
    page->open();
    auto waiting = page->result();
    const std::optional<bool> saved = co_await waiting;
    // No result and a result of false are treated alike: nothing was saved, so the list stays as
    // it is.
    if (!self || !saved.value_or(false) || !m_controller->isShown())
        co_return;
    auto refreshing = m_controller->_refresh(true);
    co_await refreshing;
}

// Empties the widgets and the filters together, then refreshes once.
void RetailPurchasesScreen::_clearFilters()
{
    {
        // Without the blockers each clear() would pass through editFilters and hand the controller
        // a half-cleared filter set. They end with the block, so typing works again afterwards.
        const QSignalBlocker quietSearch(m_search);
        const QSignalBlocker quietFrom(m_totalFrom->edit());
        const QSignalBlocker quietTo(m_totalTo->edit());
        m_search->clear();
        m_totalFrom->edit()->clear();
        m_totalTo->edit()->clear();
    }
    m_controller->setFilters(PurchaseListFilters{});
    // Must follow setFilters, because both rebuilds take their selection from the filters; run
    // earlier, they would show the old choices again.
    fillChoices();
    rebuildProductField();
    detachPurchasesWork(m_controller->_refresh(), "clear filters");
}

// Lets the user pick a date range, opening with the current one if there is one. It only edits the
// filters; no refresh is started from here.
QCoro::Task<> RetailPurchasesScreen::_choosePurchaseDates()
{
    const int year = QDate::currentDate().year();
    std::optional<DateRange> initial;
    if (const auto& range = m_controller->filters()._dateRange)
        initial = DateRange{range->first, range->second};
    QPointer<RetailPurchasesScreen> self(this);
    // The dialog's limits follow the current year: in 2030 they run from the first day of 2020 to
    // the first day of 2032.
    auto* dialog = new DateRangeDialog(this, m_controller->inputs().language, initial, QDate(year - 10, 1, 1),
                                       QDate(year + 2, 1, 1));
    dialog->open();
    auto waiting = dialog->result();
    const std::optional<DateRange> chosen = co_await waiting;
    // A cancelled dialog gives no range and leaves the existing date filter in force; Clear
    // filters is what removes it.
    if (!self || !chosen)
        co_return;
    editFilters([&](PurchaseListFilters& f) { f._dateRange = std::pair{chosen->start, chosen->end}; });
}

}  // namespace pemu
