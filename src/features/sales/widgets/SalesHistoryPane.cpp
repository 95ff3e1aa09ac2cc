/*
 * Builds the history page once, then redraws it from the controller's state as often as refresh()
 * is called. Controls don't change what is shown: they start a controller task, and the result
 * appears at the next refresh(), which nothing here calls after the constructor. To keep redraws
 * cheap, refresh() compares the state with the m_shown members and rebuilds drop-downs, cards and
 * row texts when those differ. The list model reads the controller's recentSales by pointer, so
 * the rows have to stay at the same address while the pane lives.
 */
#include "features/sales/widgets/SalesHistoryPane.h"

#include "core/api/ListPage.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/DateRangeDialog.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/DoublePressGuard.h"
#include "core/widgets/RowsHighList.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/sales/DetachedTask.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/SaleHistory.h"
#include "features/sales/SalesValues.h"
#include "features/sales/widgets/SalesHistoryList.h"
#include "features/sales/widgets/SalesIcons.h"
#include "core/widgets/PaintedIcons.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace pemu {

namespace {

// The button shows an icon and no text, so each one made here also needs nameButton(). That
// happens in refresh(), because the name follows the language.
QToolButton* iconButton(QWidget* parent, icons::Painter paint)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setIcon(icons::icon(paint, palette::mutedInk(), 20));
    button->setIconSize(QSize(20, 20));
    return button;
}

// The tooltip tells mouse users what the icon means, and the accessible name tells screen readers.
void nameButton(QToolButton* button, const QString& text)
{
    button->setToolTip(text);
    button->setAccessibleName(text);
}

// Refills a drop-down and selects the entry whose data equals the current value. A missing value
// is looked up as an empty string. When findData() finds nothing it gives -1, which becomes 0, the
// first entry; on an empty list, index 0 leaves nothing selected.
void fill(QComboBox* box, const std::vector<sales::FilterChoice>& choices, const std::optional<QString>& current)
{
    box->clear();
    for (const auto& [value, label] : choices)
        box->addItem(label, value);
    const int at = box->findData(current.value_or(QString()));
    box->setCurrentIndex(at < 0 ? 0 : at);
}

// QLabel guesses the format by default and would render text that looks like HTML as rich text.
// Plain text shows names and amounts as they are.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// build() has to run first, since refresh() uses the widgets without a null check.
SalesHistoryPane::SalesHistoryPane(RetailSalesController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    build();
    refresh();
}

// Runs once. Texts, enabled states and visibility are left to refresh(), as they follow the
// language and the controller's state; a new control needs its part in both methods.
void SalesHistoryPane::build()
{
    // One page scrolls: the filters and the summary cards scroll away with the invoices, so they
    // never squeeze the list nor make the window grow.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_page = new QScrollArea(this);
    m_page->setObjectName(QStringLiteral("salesHistoryPage"));
    m_page->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so the page needs no sideways scrolling.
    m_page->setWidgetResizable(true);
    m_page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_page->setFocusPolicy(Qt::NoFocus);
    m_page->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_page);
    auto* content = new QWidget(m_page);
    content->setObjectName(QStringLiteral("salesHistoryPageContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    // Search: submitting loads page 1; the clear button empties the field and loads page 1.
    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("salesHistorySearch"));
    m_search->setMinimumHeight(40);
    m_search->addAction(icons::icon(catalogicons::paintSearch, palette::mutedInk(), 20),
                        QLineEdit::LeadingPosition);
    // textEdited is sent for the user's edits and not for setText(), so the text that refresh()
    // writes into the field is not sent back to the controller. Typing starts no filter task; that
    // waits for Return.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_controller.setHistorySearchText(text); });
    connect(m_search, &QLineEdit::returnPressed, this,
            [this] { runFilter(m_controller.searchHistory(m_search->text())); });
    searchRow->addWidget(m_search, 1);
    m_clearSearch = iconButton(this, catalogicons::paintClose);
    // clear() does not send textEdited, so the handler above stays silent, and the controller
    // learns of the empty search from the call that follows.
    connect(m_clearSearch, &QToolButton::clicked, this, [this] {
        m_search->clear();
        runFilter(m_controller.searchHistory(QString()));
    });
    searchRow->addWidget(m_clearSearch);
    column->addLayout(searchRow);

    auto* dateRow = new QHBoxLayout;
    m_date = new QPushButton(this);
    m_date->setProperty("buttonStyle", QStringLiteral("outlined"));
    m_date->setIcon(icons::icon(icons::paintCalendar, palette::primary(), 18));
    m_date->setMinimumHeight(38);
    connect(m_date, &QPushButton::clicked, this,
            [this] { sales::startDetached(_chooseHistoryRange(), "choosing the history dates"); });
    dateRow->addWidget(m_date, 1);
    m_clearDates = iconButton(this, catalogicons::paintFilterOff);
    // Both ends are cleared together, as refresh() shows this button while either of them is set.
    connect(m_clearDates, &QToolButton::clicked, this,
            [this] { runFilter(m_controller.setHistoryRange(std::nullopt, std::nullopt)); });
    dateRow->addWidget(m_clearDates);
    column->addLayout(dateRow);

    auto* paymentRow = new QHBoxLayout;
    paymentRow->setSpacing(10);
    m_status = new QComboBox(this);
    m_type = new QComboBox(this);
    for (QComboBox* box : {m_status, m_type}) {
        box->setMinimumHeight(38);
        paymentRow->addWidget(box, 1);
    }
    // activated is sent when the user picks an entry, even the one already selected, so picking it
    // again runs the filter again. The controller gets the entry's data and not its label, which
    // keeps the filter independent of the language.
    connect(m_status, &QComboBox::activated, this, [this](int at) {
        if (!m_filling)
            runFilter(m_controller.setHistoryPaymentStatus(m_status->itemData(at).toString()));
    });
    connect(m_type, &QComboBox::activated, this, [this](int at) {
        if (!m_filling)
            runFilter(m_controller.setHistoryPaymentType(m_type->itemData(at).toString()));
    });
    column->addLayout(paymentRow);

    m_currency = new QComboBox(this);
    m_currency->setMinimumHeight(38);
    connect(m_currency, &QComboBox::activated, this, [this](int at) {
        if (!m_filling)
            runFilter(m_controller.setHistoryCurrency(m_currency->itemData(at).toString()));
    });
    column->addWidget(m_currency);

    m_cards = new QWidget(this);
    m_cardsLayout = new FlowLayout(m_cards, 10, 10);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_cards);

    // Three pages share one place: the list, a spinner and the note for no invoices. refresh()
    // chooses which one is in front.
    m_listArea = new QStackedWidget(this);
    m_model = new SalesHistoryModel(this);
    m_list = new QListView(m_listArea);
    m_list->setObjectName(QStringLiteral("salesHistoryList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SalesHistoryDelegate(m_list));
    // The rows have one height, so the view can measure a single row and use the result for the
    // others, which keeps long lists quick to lay out.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The record is looked up by row when the invoice is opened, straight from the controller's
    // rows.
    const auto open = [this](const QModelIndex& index) {
        if (index.isValid())
            sales::startDetached(m_controller._openSale(m_model->rowAt(index.row())), "opening a sale");
    };
    // Enter opens the focused invoice; a click opens it too, unless the style already makes a
    // click an activation (then one tap would open it twice).
    connect(m_list, &QListView::activated, this, open);
    if (!m_list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_list))
        connect(m_list, &QListView::clicked, this, open);
    m_listArea->addWidget(m_list);
    auto* spinnerPage = new QWidget(m_listArea);
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    m_listSpinner = new CircularSpinner(32, spinnerPage);
    m_listSpinner->setColor(palette::primary());
    spinnerLayout->addWidget(m_listSpinner, 0, Qt::AlignCenter);
    m_listArea->addWidget(spinnerPage);
    m_empty = plainLabel(QString(), m_listArea);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(QStringLiteral("color: #6B7C8F;"));
    m_listArea->addWidget(m_empty);
    RowsHighList::install(m_list);
    // "Load more" brings rows under the pointer: a burst's later presses do not open them.
    DoublePressGuard::followRows(m_list);
    column->addWidget(m_listArea, 1);

    m_loadMore = new QPushButton(this);
    m_loadMore->setProperty("buttonStyle", QStringLiteral("outlined"));
    m_loadMore->setMinimumHeight(38);
    // QPushButton paints its own text and icon, so this layout holds just the spinner; the stretch
    // keeps it at the leading edge. refresh() takes the icon away while the spinner shows.
    auto* inside = new QHBoxLayout(m_loadMore);
    inside->setContentsMargins(12, 0, 12, 0);
    m_loadMoreSpinner = new CircularSpinner(16, m_loadMore);
    m_loadMoreSpinner->setColor(palette::primary());
    inside->addWidget(m_loadMoreSpinner, 0, Qt::AlignVCenter);
    inside->addStretch(1);
    connect(m_loadMore, &QPushButton::clicked, this,
            [this] { sales::startDetached(m_controller._loadHistory(false), "loading older invoices"); });
    column->addWidget(m_loadMore);
    m_page->setWidget(content);
    // setWidget() switches the background fill on for the widget it receives, so it has to be
    // switched off after that call; done earlier, it would be undone.
    content->setAutoFillBackground(false);

    // The model keeps the address of recentSales, so this must be a reference to the controller's
    // lasting state and not a copy of it. The first refresh() calls setRows() again, as
    // m_shownLanguage starts at -1.
    const SalesScreenState& state = m_controller.state();
    m_model->setRows(&state.recentSales, m_controller.strings(), state.options);
}

// A task can be moved but not copied, hence the move. The filter controls share this one
// description for their tasks.
void SalesHistoryPane::runFilter(QCoro::Task<> task)
{
    sales::startDetached(std::move(task), "filtering the sales history");
}

// Rebuilds the entries and selections of the three drop-downs from the state. While m_filling is
// set, their handlers in build() return at once, so a refill cannot start a load.
void SalesHistoryPane::fillChoices()
{
    const SalesScreenState& state = m_controller.state();
    const PemuStrings s = m_controller.strings();
    m_filling = true;
    fill(m_status, sales::paymentStatusChoices(s), state.historyPaymentStatus);
    fill(m_type, sales::paymentTypeChoices(s), state.historyPaymentType);
    fill(m_currency, sales::currencyChoices(s, state.options), state.historyCurrency);
    m_filling = false;
}

// Reads m_shownSummaries, so refresh() stores the new summaries there before it calls this.
void SalesHistoryPane::rebuildCards()
{
    // takeAt() hands over the layout item but does not delete the widget it holds, so both are
    // deleted here. The loop ends when the layout is empty and takeAt() returns null.
    while (QLayoutItem* item = m_cardsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const SalesScreenState& state = m_controller.state();
    const PemuStrings s = m_controller.strings();
    for (const Json& summary : m_shownSummaries) {
        const sales::SummaryCardTexts texts = sales::summaryCardTexts(s, summary, state.options);
        auto* card = new QFrame(m_cards);
        card->setObjectName(QStringLiteral("salesSummaryCard"));
        // The selector names the card itself. Without it the border would also apply to the labels
        // inside, which are frames too.
        card->setStyleSheet(QStringLiteral("#salesSummaryCard { background: #FFFFFF; border: 1px solid #E2EAF0;"
                                           " border-radius: 12px; }"));
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(14, 10, 14, 10);
        layout->setSpacing(4);
        QLabel* heading = plainLabel(texts.heading, card);
        heading->setFont(palette::sized(14, QFont::Bold));
        layout->addWidget(heading);
        auto* amounts = new QWidget(card);
        auto* flow = new FlowLayout(amounts, 14, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        // labels, values and amounts are parallel lists: the count comes from labels and the same
        // index reads the other two, so all three must have the same length. A label Total with
        // the value 12 is shown as Total: 12.
        for (int i = 0; i < texts.labels.size(); ++i) {
            // The amount and its currency stay one run in either direction.
            QLabel* label = plainLabel(texts.labels[i] + QStringLiteral(": ") + bidi::isolated(texts.values[i]), amounts);
            label->setAccessibleName(texts.amounts[i]);
            label->setFont(palette::sized(13, QFont::Normal));
            flow->addWidget(label);
        }
        layout->addWidget(amounts);
        m_cardsLayout->addWidget(card);
    }
}

// Can be called at any time after build(). Each part compares the state with what it last showed,
// because rebuilding everything would close or disturb what the user is working with.
void SalesHistoryPane::refresh()
{
    const SalesScreenState& state = m_controller.state();
    const PemuStrings s = m_controller.strings();
    const bool loading = state.historyLoading;
    const int language = static_cast<int>(m_controller.inputs().language);

    m_search->setPlaceholderText(s.saleHistorySearch());
    m_search->setAccessibleName(s.saleHistorySearch());
    // setText() moves the cursor to the end and drops the undo history, so an unchanged text is
    // left alone while the user types.
    if (m_search->text() != state.historySearchText)
        m_search->setText(state.historySearchText);
    nameButton(m_clearSearch, s.saleClearFilters());

    const QString dates = sales::dateRangeLabel(s, state.historyFrom, state.historyTo);
    // Of the button's width, 48 pixels are kept free of text, and the text gets at least 80: a
    // width of 300 leaves 252, while a width of 100 would leave 52 and is raised to 80. The full
    // dates stay available in the tooltip and the accessible name.
    m_date->setText(m_date->fontMetrics().elidedText(dates, Qt::ElideRight, std::max(80, m_date->width() - 48)));
    m_date->setAccessibleName(s.saleDateRange() + QStringLiteral(": ") + dates);
    m_date->setToolTip(dates);
    m_date->setEnabled(!loading);
    m_clearDates->setVisible(state.historyFrom.has_value() || state.historyTo.has_value());
    nameButton(m_clearDates, s.saleClearFilters());
    m_clearDates->setEnabled(!loading);

    const Json currencies = sales::field(state.options, "currencies");
    // New entries are needed after a change of language or currencies, or when the boxes are still
    // empty. Otherwise just the selection moves, and a value that is not in the list selects the
    // first entry, as max(0, -1) is 0.
    if (language != m_shownLanguage || currencies != m_shownCurrencies || m_status->count() == 0) {
        fillChoices();
        m_shownCurrencies = currencies;
    } else {
        m_filling = true;
        m_status->setCurrentIndex(std::max(0, m_status->findData(state.historyPaymentStatus.value_or(QString()))));
        m_type->setCurrentIndex(std::max(0, m_type->findData(state.historyPaymentType.value_or(QString()))));
        m_currency->setCurrentIndex(std::max(0, m_currency->findData(state.historyCurrency.value_or(QString()))));
        m_filling = false;
    }
    m_status->setAccessibleName(s.salePaymentStatus());
    m_status->setToolTip(s.salePaymentStatus());
    m_type->setAccessibleName(s.salePaymentMethod());
    m_type->setToolTip(s.salePaymentMethod());
    m_currency->setAccessibleName(s.saleCurrencyLabel());
    m_currency->setToolTip(s.saleCurrencyLabel());
    // currencyChoices() decides whether there is a choice to offer: an empty list hides the box.
    m_currency->setVisible(m_currency->count() > 0);
    // The drop-downs are locked during a load, like the date buttons. The search field is not,
    // since a disabled field would lose the keyboard focus in the middle of typing.
    for (QComboBox* box : {m_status, m_type, m_currency})
        box->setEnabled(!loading);

    // The sales list sends its summaries as a list; anything else shows no cards.
    const Json& summaryField = sales::field(state.historyMeta, "summary");
    const Json summaries = summaryField.is_array() ? listPageSummaries(state.historyMeta) : Json::array();
    // The cards hold translated texts, so a new language rebuilds them even when the summaries are
    // equal.
    if (summaries != m_shownSummaries || language != m_shownLanguage) {
        m_shownSummaries = summaries;
        rebuildCards();
    }
    m_cards->setVisible(!summaries.empty());

    // The language and the options change how a row reads even if the rows are the same, so they
    // go to the model through setRows(). In other cases sync() just looks for changed rows.
    if (language != m_shownLanguage || state.options != m_shownOptions) {
        m_shownOptions = state.options;
        m_model->setRows(&state.recentSales, s, state.options);
    }
    else
        m_model->sync();
    m_list->setAccessibleName(s.saleHistoryList());
    const bool hasRows = !state.recentSales.empty();
    m_empty->setText(s.saleNoHistory());
    // Rows win over the spinner: with 20 invoices shown and more loading, the list stays and the
    // button below shows the progress. The large spinner appears when there are no rows and a load
    // runs, the note when there are no rows and none runs.
    if (hasRows)
        m_listArea->setCurrentWidget(m_list);
    else if (loading)
        m_listArea->setCurrentWidget(m_listSpinner->parentWidget());
    else
        m_listArea->setCurrentWidget(m_empty);

    // Page 2 of 3 shows the button, page 3 of 3 hides it.
    m_loadMore->setVisible(state.currentPage < state.lastPage);
    m_loadMore->setText(s.saleLoadMore());
    m_loadMore->setAccessibleName(s.saleLoadMore());
    m_loadMore->setEnabled(!loading);
    // The icon and the spinner take the same end of the button, so one is shown at a time.
    m_loadMore->setIcon(loading ? QIcon() : icons::icon(icons::paintExpandMore, palette::primary(), 18));
    m_loadMoreSpinner->setVisible(loading);
    // Stored last, because the drop-downs, the cards and the model above all compare with the old
    // value. Set any earlier, the parts after it would keep their texts in the old language.
    m_shownLanguage = language;
}

// Shows the picker and waits for it as a coroutine, so the event loop keeps running meanwhile. A
// cancelled dialog gives no range and leaves the filter as it was.
QCoro::Task<> SalesHistoryPane::_chooseHistoryRange()
{
    const SalesScreenState& state = m_controller.state();
    const sales::HistoryRangeProposal proposal =
        sales::historyRangeProposal(state.historyFrom, state.historyTo, QDate::currentDate());
    // The pane can be destroyed while the dialog is open. The pointer is then null, and it must be
    // checked after the wait before any member is used, m_controller included.
    QPointer<SalesHistoryPane> self(this);
    auto* dialog = new DateRangeDialog(this, m_controller.strings().language(), DateRange{proposal.start, proposal.end},
                                       proposal.first, proposal.last, m_controller.strings().saleDateRange());
    dialog->open();
    const std::optional<DateRange> range = co_await dialog->result();
    if (!range || !self)
        co_return;
    // Awaited directly and not passed to runFilter(), as the click handler has already detached
    // this coroutine.
    co_await m_controller.setHistoryRange(dateKey(range->start), dateKey(range->end));
}

}  // namespace pemu
