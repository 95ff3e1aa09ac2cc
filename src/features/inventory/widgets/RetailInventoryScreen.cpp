/*
 * Shows a branch's stock as metric cards, filters and one page of rows, drawn as a table on a wide
 * window and as cards on a narrow one. The widgets are built once; typing and clicks go to the
 * InventoryController, and its signals lead to the redraw functions, which read the state back
 * from it. Both lists share one rows model, which redrawRows() fills before it works out column
 * widths and heights, because those are measured from the rows. Printing and the product sheet run
 * as coroutines that may still be waiting when the screen closes.
 */
#include "features/inventory/widgets/RetailInventoryScreen.h"

#include "core/widgets/BidiText.h"
#include "core/auth/AuthIcons.h"
#include "core/localization/PemuStrings.h"
#include "core/util/DetachedTask.h"
#include "core/util/NumberText.h"
#include "core/widgets/ChipGroup.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/FirstFrame.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/CatalogValues.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/inventory/InventoryColumnWidths.h"
#include "features/inventory/InventoryController.h"
#include "features/inventory/InventoryReport.h"
#include "features/inventory/widgets/InventoryDelegates.h"
#include "features/inventory/widgets/InventoryProductSheet.h"
#include "features/inventory/widgets/InventoryRowsModel.h"
#include "features/inventory/widgets/InventoryStyle.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace pemu {

using inventory::InventoryController;
using inventory::InventoryRowsModel;
namespace style = inventory::style;

namespace {

// A screen 759 pixels wide shows cards, one of 760 shows the table.
constexpr int kCompactBelow = 760;
constexpr int kWideMetricWidth = 210;
// This margin and kResultsSpacing are used twice, in the layouts and in sizeTable(), which
// subtracts them from the visible height. Keep both uses on the same constants, or the table will
// no longer fit the page exactly.
constexpr int kPageBottomMargin = 20;
constexpr int kResultsSpacing = 10;     // between the table and the page controls
constexpr int kProductColumnWidth = 210;  // the name column keeps one width; long names are cut
constexpr int kLeastCategoryWidth = 110;  // a category is cut before the table scrolls sideways
// The table is not made lower than this many rows, however little room there is; a shorter list
// needs just its own rows.
constexpr int kLeastTableRows = 4;

// The values are page positions in m_body, so buildResults() has to insert the pages in this
// order.
enum BodyPage { loadingPage, messagePage, resultsPage };

// Used by the constructor and by setInputs(), so the controller gets its scope built in the same
// way at the start and on each later change.
InventoryController::Inputs controllerInputs(const RetailInventoryInputs& in)
{
    InventoryController::Inputs out;
    out.language = in.language;
    out.accessToken = in.accessToken;
    out.scope = {in.userId, in.companyId, in.branchId};
    out.offline = in.offline;
    out.canView = in.canView;
    return out;
}

// The format is fixed to plain text because a QLabel otherwise guesses, and a message containing
// markup characters could be shown as rich text.
QLabel* plainLabel(QWidget* parent, int size, int weight, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(palette::sized(size, weight));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

QPixmap glyph(icons::Painter paint, const QColor& colour, int size)
{
    return icons::icon(paint, colour, size).pixmap(size, size);
}

// The glyph takes half of the box, so a box of 44 holds a 22 pixel icon. An alpha of 26 out of 255
// is about 10 %, the same strength as style::tint().
QLabel* tintedIcon(QWidget* parent, icons::Painter paint, const QColor& colour, int box)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(box, box);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(glyph(paint, colour, box / 2));
    label->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 26); border-radius: 10px;")
                             .arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    return label;
}

void paintLock(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        painter.drawRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        icons::useStroke(painter, colour, 2);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // 180 * 16 draws the upper half of the ellipse. Its box runs from y 3 to y 15, so the
        // shackle ends at 9, just above the body that starts at 10.
        painter.drawArc(QRectF(8, 3, 8, 12), 0, 180 * 16);
    });
}

}  // namespace

RetailInventoryScreen::RetailInventoryScreen(RetailInventoryInputs inputs, QWidget* parent)
    : RetailInventoryScreen(std::move(inputs), &Clock::system(), parent)
{
}

// The order matters: build() hands the rows model to both lists, so the model comes first, and
// retranslate() sets texts on widgets that build() has made. retranslate() also draws everything
// once from the controller as it stands before start().
RetailInventoryScreen::RetailInventoryScreen(RetailInventoryInputs inputs, const Clock* clock, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("inventoryScreen"));
    m_controller = new InventoryController(controllerInputs(m_inputs), nullptr, clock, this);
    m_rowsModel = new InventoryRowsModel(this);
    m_rowsModel->setLanguage(m_inputs.language);
    build();
    // Reloaded products change the totals and the lookup lists as well as the rows. A change of
    // view leaves those two alone, so it is connected to redrawRows() by itself.
    connect(m_controller, &InventoryController::productsReloaded, this, [this] {
        redrawMetrics();
        redrawLookups();
        redrawRows();
    });
    connect(m_controller, &InventoryController::viewChanged, this, &RetailInventoryScreen::redrawRows);
    connect(m_controller, &InventoryController::activityChanged, this, &RetailInventoryScreen::redrawActivity);
    retranslate();
    // The saved catalog is read once the first frame is painted: parsed beside that frame, it
    // slowed the frame and the read alike.
    runAfterFirstFrame(this, [this] { m_controller->start(); });
}

RetailInventoryScreen::~RetailInventoryScreen() = default;

// The languages are compared before m_inputs is overwritten, and the controller gets the new
// inputs before anything is redrawn, because the redraw functions read from both.
void RetailInventoryScreen::setInputs(RetailInventoryInputs inputs)
{
    const bool newLanguage = inputs.language != m_inputs.language;
    m_inputs = std::move(inputs);
    m_controller->setInputs(controllerInputs(m_inputs));
    if (newLanguage)
        retranslate();
    // Needed even when the language is unchanged, since permission and the offline subtitle are
    // shown by the header's redraw.
    redrawHeader();
}

// Goes through setInputs() so that the controller learns of the language too, not just the
// widgets.
void RetailInventoryScreen::applyLanguage(PemuLanguage language)
{
    RetailInventoryInputs inputs = m_inputs;
    inputs.language = language;
    setInputs(std::move(inputs));
}

// Page 0 of m_root is the notice for a user without permission and page 1 is the scrolling
// inventory. redrawHeader() chooses between them by these numbers, so the order of the two
// addWidget() calls has to stay.
void RetailInventoryScreen::build()
{
    m_root = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_root);

    auto* denied = new QWidget(m_root);
    auto* deniedLayout = new QVBoxLayout(denied);
    m_deniedIcon = new QLabel(denied);
    m_deniedIcon->setPixmap(glyph(paintLock, style::grey(), 48));
    m_denied = plainLabel(denied, 15, QFont::DemiBold, style::dark());
    m_denied->setWordWrap(true);
    m_denied->setAlignment(Qt::AlignCenter);
    deniedLayout->addStretch(1);
    deniedLayout->addWidget(m_deniedIcon, 0, Qt::AlignHCenter);
    deniedLayout->addWidget(m_denied);
    deniedLayout->addStretch(1);
    m_root->addWidget(denied);

    m_scroll = new QScrollArea(m_root);
    m_scroll->setObjectName(QStringLiteral("inventoryScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page is as wide as the viewport and does not move sideways; a table that needs more
    // width scrolls within itself.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, kPageBottomMargin);
    column->setSpacing(14);
    column->addWidget(buildHeader());
    column->addWidget(buildMetrics());
    column->addWidget(buildFilters());
    m_notice = plainLabel(page, 13, QFont::DemiBold, style::amber());
    m_notice->setObjectName(QStringLiteral("inventoryNotice"));
    m_notice->setWordWrap(true);
    column->addWidget(m_notice);
    column->addWidget(buildResults(), 1);
    m_scroll->setWidget(page);
    // The table's height depends on how much of the page is visible, so resizes of this viewport
    // are caught in eventFilter() and lead to sizeTable().
    m_scroll->viewport()->installEventFilter(this);
    m_root->addWidget(m_scroll);
}

QWidget* RetailInventoryScreen::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_headerIcon = tintedIcon(header, catalogicons::paintInventory, style::blue(), 44);
    row->addWidget(m_headerIcon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = plainLabel(header, 22, QFont::Bold, style::dark());
    m_subtitle = plainLabel(header, 13, QFont::Normal, style::grey());
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);

    m_printProgress = new QProgressBar(header);
    m_printProgress->setObjectName(QStringLiteral("inventoryPrintProgress"));
    m_printProgress->setRange(0, 100);
    m_printProgress->setFixedWidth(120);
    m_printProgress->setTextVisible(true);
    m_printProgress->hide();
    row->addWidget(m_printProgress);

    m_print = new QPushButton(header);
    m_print->setObjectName(QStringLiteral("inventoryPrint"));
    m_print->setIcon(icons::icon(icons::paintPrinter, style::blue(), 18));
    m_print->setCursor(Qt::PointingHandCursor);
    connect(m_print, &QPushButton::clicked, this, [this] { startDetached(printReport(), "inventory", "printing the report"); });
    row->addWidget(m_print);

    m_refreshSpinner = new CircularSpinner(20, header);
    m_refreshSpinner->setColor(style::blue());
    m_refreshSpinner->hide();
    row->addWidget(m_refreshSpinner);
    m_refresh = new QToolButton(header);
    m_refresh->setObjectName(QStringLiteral("inventoryRefresh"));
    m_refresh->setIcon(icons::icon(authicons::paintSync, style::blue(), 20));
    m_refresh->setAutoRaise(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_controller->startDetachedSync(); });
    row->addWidget(m_refresh);
    return header;
}

// Position i means the same thing in the colours, the glyphs, the labels set by retranslate() and
// the values set by redrawMetrics(): 0 products, 1 low, 2 out of stock, 3 expiring soon. A change
// of order has to be made in all of these places.
QWidget* RetailInventoryScreen::buildMetrics()
{
    auto* metrics = new QWidget(this);
    m_metricsLayout = new FlowLayout(metrics);
    m_metricsLayout->setContentsMargins(0, 0, 0, 0);
    m_metricsLayout->setHorizontalSpacing(12);
    m_metricsLayout->setVerticalSpacing(12);
    const std::array<QColor, 4> colours{style::blue(), style::amber(), style::red(), style::amber()};
    const std::array<icons::Painter, 4> glyphs{catalogicons::paintInventory, catalogicons::paintMedication,
                                               catalogicons::paintFilterOff, catalogicons::paintInfo};
    for (std::size_t i = 0; i < m_metricCards.size(); ++i) {
        auto* card = new QFrame(metrics);
        card->setObjectName(QStringLiteral("inventoryMetric%1").arg(i));
        // The rule is bound to the card's object name, so the border and background do not pass
        // down to the labels inside. The name has to be set before the rule is made from it.
        card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E3E8EF; border-radius: 14px; }")
                                .arg(card->objectName()));
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(14, 12, 14, 12);
        layout->setSpacing(4);
        layout->addWidget(tintedIcon(card, glyphs[i], colours[i], 34));
        m_metricValues[i] = plainLabel(card, 24, QFont::Bold, colours[i]);
        m_metricLabels[i] = plainLabel(card, 12, QFont::Normal, style::grey());
        layout->addWidget(m_metricValues[i]);
        layout->addWidget(m_metricLabels[i]);
        m_metricCards[i] = card;
        m_metricsLayout->addWidget(card);
    }
    return metrics;
}

QWidget* RetailInventoryScreen::buildFilters()
{
    auto* filters = new QWidget(this);
    auto* layout = new QVBoxLayout(filters);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(filters);
    m_search->setObjectName(QStringLiteral("inventorySearch"));
    m_search->addAction(icons::icon(catalogicons::paintSearch, style::grey(), 18), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    // The handler uses m_clearSearch, which is created a few lines below. That works because the
    // text does not change before build() has finished.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clearSearch->setVisible(!text.isEmpty());
        m_controller->setSearch(text);
    });
    searchRow->addWidget(m_search, 1);
    m_clearSearch = new QToolButton(filters);
    m_clearSearch->setObjectName(QStringLiteral("inventoryClearSearch"));
    m_clearSearch->setIcon(icons::icon(catalogicons::paintClose, style::grey(), 16));
    m_clearSearch->setAutoRaise(true);
    m_clearSearch->hide();
    // Clearing the field fires textChanged, so the controller gets the empty search by the same
    // path as typing.
    connect(m_clearSearch, &QToolButton::clicked, this, [this] { m_search->clear(); });
    searchRow->addWidget(m_clearSearch);
    layout->addLayout(searchRow);

    auto* chipBox = new QWidget(filters);
    auto* chipFlow = new FlowLayout(chipBox);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    chipFlow->setHorizontalSpacing(8);
    chipFlow->setVerticalSpacing(8);
    m_chips = new ChipGroup(ChipGroup::Mode::Single, chipBox);
    // The keys are a contract: a clicked chip sends its key to setStockFilter(), retranslate()
    // labels chips by key, and redrawRows() selects the chip whose key the filters hold. The
    // labels stay empty until retranslate() runs.
    for (const char* key : {"all", "low", "zero", "expiring", "expired", "stagnant"}) {
        FilterChip* chip = m_chips->addChip(QString::fromLatin1(key), QString());
        chip->setCheckMarkShown(false);
        chipFlow->addWidget(chip);
    }
    m_chips->setSelectedKey(QStringLiteral("all"));
    connect(m_chips, &ChipGroup::chipClicked, this, [this](const QString& key) { m_controller->setStockFilter(key); });
    layout->addWidget(chipBox);

    auto* lookups = new QHBoxLayout;
    m_categories = new QComboBox(filters);
    m_categories->setObjectName(QStringLiteral("inventoryCategories"));
    m_suppliers = new QComboBox(filters);
    m_suppliers->setObjectName(QStringLiteral("inventorySuppliers"));
    for (QComboBox* box : {m_categories, m_suppliers}) {
        box->setMinimumWidth(180);
        // The width is based on 16 characters rather than on the longest entry, so a long category
        // or supplier name cannot stretch the row.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(16);
    }
    // activated is sent for a choice by the user and not for setCurrentIndex(), so when
    // redrawRows() sets the boxes, no filter change comes back to the controller.
    connect(m_categories, &QComboBox::activated, this,
            [this](int at) { m_controller->setCategoryFilter(m_categories->itemData(at).toString()); });
    connect(m_suppliers, &QComboBox::activated, this,
            [this](int at) { m_controller->setSupplierFilter(m_suppliers->itemData(at).toString()); });
    lookups->addWidget(m_categories);
    lookups->addWidget(m_suppliers);
    lookups->addStretch(1);
    layout->addLayout(lookups);

    auto* countRow = new QHBoxLayout;
    m_count = plainLabel(filters, 12, QFont::DemiBold, style::dark());
    m_count->setObjectName(QStringLiteral("inventoryCount"));
    m_pageSizeNote = plainLabel(filters, 12, QFont::Normal, style::grey());
    countRow->addWidget(m_count, 1);
    countRow->addWidget(m_pageSizeNote);
    layout->addLayout(countRow);
    return filters;
}

// The results page holds the cards and the table side by side on one model, and applyCompact()
// shows one of them. The loading and message pages share the same space, and redrawActivity()
// decides which page is in front.
QWidget* RetailInventoryScreen::buildResults()
{
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("inventoryBody"));

    auto* loading = new QWidget(m_body);
    auto* loadingLayout = new QVBoxLayout(loading);
    m_loadingSpinner = new CircularSpinner(32, loading);
    m_loadingSpinner->setColor(style::blue());
    loadingLayout->addWidget(m_loadingSpinner, 0, Qt::AlignCenter);
    m_body->insertWidget(loadingPage, loading);

    auto* message = new QWidget(m_body);
    auto* messageLayout = new QVBoxLayout(message);
    messageLayout->setContentsMargins(0, 30, 0, 30);
    m_messageIcon = new QLabel(message);
    m_message = plainLabel(message, 14, QFont::DemiBold, style::grey());
    m_message->setObjectName(QStringLiteral("inventoryMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    messageLayout->addWidget(m_messageIcon, 0, Qt::AlignHCenter);
    messageLayout->addWidget(m_message);
    messageLayout->addStretch(1);
    m_body->insertWidget(messagePage, message);

    auto* results = new QWidget(m_body);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->setSpacing(kResultsSpacing);

    m_cards = new QListView(results);
    m_cards->setObjectName(QStringLiteral("inventoryCards"));
    m_cards->setModel(m_rowsModel);
    m_cards->setItemDelegate(new inventory::InventoryCardDelegate(m_cards));
    m_cards->setFrameShape(QFrame::NoFrame);
    // The cards have no scroll bar of their own, because redrawRows() makes the list as tall as
    // its cards together and the page does the scrolling.
    m_cards->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cards->setMouseTracking(true);
    m_cards->setUniformItemSizes(false);
    m_cards->viewport()->setAutoFillBackground(false);
    connect(m_cards, &QListView::clicked, this,
            [this](const QModelIndex& at) { startDetached(showProduct(at.row()), "inventory", "showing a product"); });
    connect(m_cards, &QListView::activated, this,
            [this](const QModelIndex& at) { startDetached(showProduct(at.row()), "inventory", "showing a product"); });
    resultsLayout->addWidget(m_cards);

    m_table = new QTableView(results);
    m_table->setObjectName(QStringLiteral("inventoryTable"));
    m_table->setModel(m_rowsModel);
    m_table->setItemDelegate(new inventory::InventoryBadgeDelegate(m_table));
    m_table->verticalHeader()->hide();
    // At most as tall as the page's visible height: its rows scroll under the heading, which
    // stays in view, and its sideways scroll bar is on screen whenever its rows are.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setShowGrid(false);
    m_table->setStyleSheet(QStringLiteral("QTableView { background: white; border: 1px solid #E3E8EF; border-radius: 12px; }"
                                          "QTableView::item { padding: 0 8px; border-bottom: 1px solid #EEF1F5; }"));
    // sizeTable() reads this default as the height of each row, so a row given another height
    // would make its sum wrong.
    m_table->verticalHeader()->setDefaultSectionSize(44);
    QHeaderView* header = m_table->horizontalHeader();
    header->setStyleSheet(palette::tableHeaderStyleSheet());
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(false);  // fitColumns gives the room left to the status column
    header->setMinimumSectionSize(40);
    // The viewport also changes width when the table's vertical scroll bar comes or goes, without
    // any resize of the screen. The filter catches that and fits the columns again.
    m_table->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        const QString key = InventoryRowsModel::sortKey(column);
        if (!key.isEmpty())
            m_controller->chooseSortColumn(key);
        else
            redrawRows();  // a column that does not sort keeps the indicator where it was
    });
    // In the table just the product column opens the sheet, whereas a card opens it wherever it is
    // clicked.
    auto openFromTable = [this](const QModelIndex& at) {
        if (at.column() == InventoryRowsModel::productColumn)
            startDetached(showProduct(at.row()), "inventory", "showing a product");
    };
    connect(m_table, &QTableView::clicked, this, openFromTable);
    connect(m_table, &QTableView::activated, this, openFromTable);
    resultsLayout->addWidget(m_table);

    auto* paging = new QHBoxLayout;
    m_range = plainLabel(results, 12, QFont::Normal, style::grey());
    m_range->setObjectName(QStringLiteral("inventoryRange"));
    m_previous = new QToolButton(results);
    m_previous->setObjectName(QStringLiteral("inventoryPrevious"));
    m_previous->setAutoRaise(true);
    m_pageLabel = plainLabel(results, 12, QFont::DemiBold, style::dark());
    m_pageLabel->setObjectName(QStringLiteral("inventoryPage"));
    m_next = new QToolButton(results);
    m_next->setObjectName(QStringLiteral("inventoryNext"));
    m_next->setAutoRaise(true);
    // Pages count from 0. redrawRows() disables this button on page 0 and the next one on the last
    // page, which keeps the clicks within range.
    connect(m_previous, &QToolButton::clicked, this, [this] { m_controller->setPage(m_controller->page() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_controller->setPage(m_controller->page() + 1); });
    paging->addWidget(m_range);
    paging->addStretch(1);
    paging->addWidget(m_previous);
    paging->addWidget(m_pageLabel);
    paging->addWidget(m_next);
    resultsLayout->addLayout(paging);
    m_body->insertWidget(resultsPage, results);
    return m_body;
}

// Runs after build() and may be repeated. After the fixed texts it calls the redraw functions,
// since the counts, the first entry of each lookup and the messages contain translated words too.
void RetailInventoryScreen::retranslate()
{
    const PemuStrings strings(m_inputs.language);
    // Child widgets inherit the direction, so layouts and leading or trailing alignments turn
    // around with the language.
    setLayoutDirection(textDirection(m_inputs.language));
    m_rowsModel->setLanguage(m_inputs.language);
    m_denied->setText(strings.inventoryNoPermission());
    m_title->setText(strings.inventoryTitle());
    m_print->setToolTip(strings.inventoryPrintReport());
    m_print->setAccessibleName(strings.inventoryPrintReport());
    m_printProgress->setAccessibleName(strings.inventoryPrintProgress());
    m_refresh->setToolTip(strings.inventoryRefresh());
    m_refresh->setAccessibleName(strings.inventoryRefresh());
    m_metricLabels[0]->setText(strings.inventoryMetricProducts());
    m_metricLabels[1]->setText(strings.inventoryLowStock());
    m_metricLabels[2]->setText(strings.inventoryMetricOutOfStock());
    m_metricLabels[3]->setText(strings.inventoryExpiringSoon());
    m_search->setPlaceholderText(strings.inventorySearchHint());
    m_search->setAccessibleName(strings.inventorySearchHint());
    // The search glyph in the field is a button to a screen reader: it reads as the search.
    for (QToolButton* glyphButton : m_search->findChildren<QToolButton*>())
        glyphButton->setAccessibleName(strings.inventorySearchHint());
    m_clearSearch->setToolTip(strings.inventorySearchClear());
    m_clearSearch->setAccessibleName(strings.inventorySearchClear());
    m_chips->setLabel(QStringLiteral("all"), strings.inventoryChipAll());
    m_chips->setLabel(QStringLiteral("low"), strings.inventoryLowStock());
    m_chips->setLabel(QStringLiteral("zero"), strings.inventoryChipOutOfStock());
    m_chips->setLabel(QStringLiteral("expiring"), strings.inventoryExpiringSoon());
    m_chips->setLabel(QStringLiteral("expired"), strings.inventoryChipExpired());
    m_chips->setLabel(QStringLiteral("stagnant"), strings.inventoryChipStagnant());
    m_categories->setAccessibleName(strings.inventoryCategoryFilter());
    m_suppliers->setAccessibleName(strings.inventorySupplierFilter());
    m_pageSizeNote->setText(strings.inventoryRowsPerPage());
    m_cards->setAccessibleName(strings.inventoryTitle());
    m_table->setAccessibleName(strings.inventoryTitle());
    m_previous->setToolTip(strings.inventoryPrevious());
    m_previous->setAccessibleName(strings.inventoryPrevious());
    m_next->setToolTip(strings.inventoryNext());
    m_next->setAccessibleName(strings.inventoryNext());
    redrawHeader();
    redrawMetrics();
    redrawLookups();
    redrawRows();
    redrawActivity();
}

void RetailInventoryScreen::redrawHeader()
{
    const PemuStrings strings(m_inputs.language);
    m_root->setCurrentIndex(m_inputs.canView ? 1 : 0);
    m_subtitle->setText(m_inputs.offline ? strings.inventorySavedOnDevice() : strings.inventorySubtitle());
    m_title->setFont(palette::sized(m_compact ? 20 : 24, QFont::Bold));
    // A compact header shows the printer icon alone; the tooltip and the accessible name set in
    // retranslate() still say what it does.
    m_print->setText(m_compact ? QString() : strings.inventoryPrintReport());
    m_print->setEnabled(!m_controller->visible().empty());
    // Any language other than English counts as right-to-left here, so adding another
    // left-to-right language means changing this test.
    const bool rtl = m_inputs.language != PemuLanguage::english;
    // Chevrons point the way the pages turn in the reading direction.
    m_previous->setIcon(icons::icon(rtl ? catalogicons::paintChevronRight : catalogicons::paintChevronLeft, style::dark(), 18));
    m_next->setIcon(icons::icon(rtl ? catalogicons::paintChevronLeft : catalogicons::paintChevronRight, style::dark(), 18));
}

// The numbers come from the whole index and not from the visible rows, so choosing a filter leaves
// them as they are.
void RetailInventoryScreen::redrawMetrics()
{
    const inventory::InventoryIndex& index = m_controller->index();
    m_metricValues[0]->setText(QString::number(index.size()));
    m_metricValues[1]->setText(QString::number(index.lowCount()));
    m_metricValues[2]->setText(QString::number(index.zeroCount()));
    m_metricValues[3]->setText(QString::number(index.expiryCount()));
}

void RetailInventoryScreen::redrawLookups()
{
    const PemuStrings strings(m_inputs.language);
    auto fill = [](QComboBox* box, const QString& allText, const Json& lookups, const QString& current) {
        // Clearing and refilling move the current index several times; the box stays silent until
        // the right entry is selected again.
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItem(allText, QStringLiteral("all"));
        for (const Json& lookup : lookups) {
            const Json* id = memberOf(lookup, "id");
            const Json* name = memberOf(lookup, "name");
            const QString label = name == nullptr || name->is_null()
                                      ? QStringLiteral("—")
                                      : QString::fromStdString(name->is_string() ? name->get_ref<const std::string&>()
                                                                                 : valueText(*name));
            // The id is stored as text because findData() compares it with the filter, which is a
            // string.
            box->addItem(label, id == nullptr ? QStringLiteral("null") : QString::fromStdString(valueText(*id)));
        }
        // findData() gives -1 when the chosen entry is no longer in the list. The maximum turns
        // that into 0, the entry for everything, where -1 would leave the box blank.
        box->setCurrentIndex(std::max(0, box->findData(current)));
    };
    fill(m_categories, strings.inventoryAllCategories(), m_controller->categories(), m_controller->filters().category);
    fill(m_suppliers, strings.inventoryAllSuppliers(), m_controller->suppliers(), m_controller->filters().supplier);
}

// Gives an empty text when there is no sync time. A time that can be parsed is shown in local
// time, and anything else appears as it was stored. The value is isolated so that its digits and
// dashes keep their order inside a right-to-left line.
QString RetailInventoryScreen::updatedLabel() const
{
    const Json& syncedAt = m_controller->syncedAt();
    if (syncedAt.is_null())
        return {};
    QString when = QString::fromStdString(valueText(syncedAt));
    if (syncedAt.is_string()) {
        if (const std::optional<UtcTime> time = UtcTime::parse(syncedAt.get_ref<const std::string&>()))
            when = time->toQDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    return QStringLiteral("  ·  ") + PemuStrings(m_inputs.language).inventoryUpdated() + QLatin1Char(' ') + bidi::isolated(when);
}

// Brings the filter widgets in line with the controller, fills the model, and then sizes the lists
// from it. The sizing calls have to come after setRows(), because they use the row count and the
// size hints of the new rows. The closing redrawActivity() picks the page of m_body.
void RetailInventoryScreen::redrawRows()
{
    const PemuStrings strings(m_inputs.language);
    const InventoryController& c = *m_controller;
    m_chips->setSelectedKey(c.filters().stock);
    // The text is written back just when it differs, because setText() would move the cursor to
    // the end while the user types. The blocker keeps this write from reaching the controller as a
    // new search.
    if (m_search->text() != c.filters().search) {
        const QSignalBlocker blocker(m_search);
        m_search->setText(c.filters().search);
    }
    m_categories->setCurrentIndex(std::max(0, m_categories->findData(c.filters().category)));
    m_suppliers->setCurrentIndex(std::max(0, m_suppliers->findData(c.filters().supplier)));

    const int count = static_cast<int>(c.visible().size());
    m_count->setText(QString::number(count) + QLatin1Char(' ') + strings.inventoryItems() + updatedLabel());
    m_print->setEnabled(count > 0);

    // The model shares ownership of the index, so its row positions stay valid until the next
    // setRows(), even if the controller moves on to another index.
    m_rowsModel->setRows(c.sharedIndex(), c.pageRows());
    m_table->scrollToTop();
    // With 50 rows a page and 120 items, page 2 starts at 2 * 50 + 1 = 101 and ends at 150,
    // clamped to 120. If the list then shrinks to 80, the end becomes 80, lies before 101, and the
    // range reads 0–0. An empty list starts at 0 rather than 1.
    int first = count == 0 ? 0 : c.page() * inventory::kRowsPerPage + 1;
    int last = std::clamp(c.page() * inventory::kRowsPerPage + inventory::kRowsPerPage, 0, count);
    // Past the end (a download shrank the list) the page shows no rows, and the range says so.
    if (first > last)
        first = last = 0;
    m_range->setText(QStringLiteral("%1–%2 %3 %4").arg(first).arg(last).arg(strings.inventoryOf()).arg(count));
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(c.page() + 1).arg(c.lastPage() + 1));
    m_previous->setEnabled(c.page() > 0);
    m_next->setEnabled(c.page() < c.lastPage());

    // Set from the filters each time, because a click on a heading moves the header's indicator by
    // itself, even for a column that does not sort.
    m_table->horizontalHeader()->setSortIndicator(InventoryRowsModel::columnOfSortKey(c.filters().sortKey),
                                                  c.filters().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The page scrolls as a whole: the list in use is as tall as its rows.
    const int rows = m_rowsModel->rowCount();
    if (m_compact) {
        // Cards can differ in height, so their hints are added up one by one. The table has equal
        // rows and gets its height in sizeTable().
        int cardsHeight = 0;
        for (int row = 0; row < rows; ++row)
            cardsHeight += m_cards->sizeHintForRow(row);
        m_cards->setFixedHeight(cardsHeight + 2);
    }
    applyCompact();
    fitColumns();
    sizeTable();
    redrawActivity();
}

// Shows what the controller is doing without touching the rows: the spinner in place of the
// refresh button while syncing, the error notice, and the page of m_body. It runs by itself on
// activityChanged and at the end of redrawRows().
void RetailInventoryScreen::redrawActivity()
{
    const PemuStrings strings(m_inputs.language);
    const InventoryController& c = *m_controller;
    m_refresh->setEnabled(!c.syncing());
    m_refresh->setVisible(!c.syncing());
    m_refreshSpinner->setVisible(c.syncing());

    const bool hasProducts = c.hasProducts();
    m_notice->setVisible(c.error().has_value());
    m_notice->setText(c.error().value_or(QString()));
    // An error is amber while there are products to work with and red when there is nothing to
    // show. Text and background take the same colour, so both are set again each time.
    QPalette p = m_notice->palette();
    p.setColor(QPalette::WindowText, hasProducts ? style::amber() : style::red());
    m_notice->setPalette(p);
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, 26); border-radius: 10px; padding: 10px; }")
                                .arg((hasProducts ? style::amber() : style::red()).red())
                                .arg((hasProducts ? style::amber() : style::red()).green())
                                .arg((hasProducts ? style::amber() : style::red()).blue()));

    // The order of the tests decides the message. Loading comes first, so an empty list is not
    // reported too early; a branch without products comes before the filters, so that they are not
    // blamed for it. The message about no match is left for products that exist but are filtered
    // out.
    if (c.loading()) {
        m_body->setCurrentIndex(loadingPage);
    } else if (!hasProducts) {
        m_messageIcon->setPixmap(glyph(catalogicons::paintInventory, style::grey(), 44));
        m_message->setText(m_inputs.offline ? strings.inventoryNoSnapshot() : strings.inventoryEmptyBranch());
        m_body->setCurrentIndex(messagePage);
    } else if (!c.visible().empty()) {
        m_body->setCurrentIndex(resultsPage);
    } else {
        m_messageIcon->setPixmap(glyph(catalogicons::paintFilterOff, style::grey(), 44));
        m_message->setText(strings.inventoryNoMatch());
        m_body->setCurrentIndex(messagePage);
    }
}

// Shows one of the two lists and sets the width of the metric cards. It is cheap enough to run on
// each resize that keeps the same layout.
void RetailInventoryScreen::applyCompact()
{
    m_cards->setVisible(m_compact);
    m_table->setVisible(!m_compact);
    // The page's own width: the screen less its margins and room for the vertical scroll bar.
    const int available = std::max(200, width() - 40 - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2);
    // Two cards and the 12 pixel gap from buildMetrics() share the row. On a screen 500 wide with
    // a 15 pixel scroll bar, 500 - 40 - 15 - 2 = 443 is available and each card gets (443 - 12) /
    // 2 = 215.
    const int metricWidth = m_compact ? (available - 12) / 2 : kWideMetricWidth;
    for (QWidget* card : m_metricCards)
        card->setFixedWidth(metricWidth);
}

// Gives each column a wanted and a least width and lets fitColumnWidths() share out the viewport
// between them. The category is the one column whose least width can be below the wanted one, so
// it gives way first when room is short.
void RetailInventoryScreen::fitColumns()
{
    if (m_compact)
        return;
    QHeaderView* header = m_table->horizontalHeader();
    const QAbstractItemView* view = m_table;  // its size hints are public here
    std::vector<int> wanted(std::size_t(InventoryRowsModel::columnCount_));
    std::vector<int> least(wanted.size());
    for (int c = 0; c < InventoryRowsModel::columnCount_; ++c) {
        const int heading = header->sectionSizeHint(c);
        const std::size_t at = std::size_t(c);
        // Without rows there is no content to measure, so the heading alone sets the width.
        wanted[at] = inventory::wantedColumnWidth(heading, m_rowsModel->rowCount() > 0 ? view->sizeHintForColumn(c) : 0);
        least[at] = wanted[at];
        // The name column does not follow its content: with a heading of 90 both widths are 210. A
        // category that wants 260 under a heading of 80 may shrink to 110, while one that wants 95
        // keeps 95, so the least width does not exceed the wanted one.
        if (c == InventoryRowsModel::productColumn)
            wanted[at] = least[at] = std::max(heading, kProductColumnWidth);
        else if (c == InventoryRowsModel::categoryColumn)
            least[at] = std::min(wanted[at], std::max(heading, kLeastCategoryWidth));
    }
    const std::vector<int> widths = inventory::fitColumnWidths(wanted, least, m_table->viewport()->width(),
                                                               InventoryRowsModel::statusColumn);
    for (int c = 0; c < InventoryRowsModel::columnCount_; ++c) {
        // An unchanged width is not set again, which spares the table a new layout when a resize
        // makes no difference.
        if (header->sectionSize(c) != widths[std::size_t(c)])
            header->resizeSection(c, widths[std::size_t(c)]);
    }
}

// Picks the full height of the rows if it fits, otherwise the room on the page, but not less than
// four rows need. With a frame of 2, a heading of 30 and a bar of 15, 3 rows take 179 in full. 50
// rows would need 2247 and are cut to a room of 600; if the room is just 150, they still get 223.
void RetailInventoryScreen::sizeTable()
{
    if (m_compact)
        return;
    const int rows = m_rowsModel->rowCount();
    const int frame = 2 * m_table->frameWidth();
    const int heading = m_table->horizontalHeader()->sizeHint().height();
    const int rowHeight = m_table->verticalHeader()->defaultSectionSize();
    // The height of the sideways bar is counted whether it is showing or not, so that it does not
    // cover part of the last row when it appears.
    const int sideways = m_table->horizontalScrollBar()->sizeHint().height();
    const int whole = frame + heading + rows * rowHeight + sideways;
    // Scrolled to its end, the page shows the table from its heading down to the page controls.
    const int pageControls = std::max(m_previous->sizeHint().height(), m_range->sizeHint().height());
    const int room = m_scroll->viewport()->height() - kResultsSpacing - pageControls - kPageBottomMargin;
    const int least = frame + heading + std::min(rows, kLeastTableRows) * rowHeight + sideways;
    const int height = std::max(least, std::min(whole, room));
    // setFixedHeight() also sets the minimum, so that is compared as well: a layout may have given
    // the table the right height without fixing it. Skipping equal values lets the chain of
    // resizes through eventFilter() come to rest.
    if (m_table->height() != height || m_table->minimumHeight() != height)
        m_table->setFixedHeight(height);
}

// The table's viewport decides the column widths and the page's viewport decides the table's
// height. The event goes on to the base class and is not consumed, because the watched areas still
// have to lay themselves out.
bool RetailInventoryScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_table->viewport())
            fitColumns();
        else if (watched == m_scroll->viewport())
            sizeTable();
    }
    return QWidget::eventFilter(watched, event);
}

void RetailInventoryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = event->size().width() < kCompactBelow;
    // Crossing the limit changes which list is in use, and that list has to be measured, so the
    // rows are redrawn in full; redrawRows() calls applyCompact() itself. On the same side of the
    // limit just the metric cards need new widths.
    if (compact != m_compact) {
        m_compact = compact;
        redrawHeader();
        redrawRows();
    } else {
        applyCompact();
    }
}

// Prints the whole filtered list and not just the page on screen. It suspends while the report is
// being written, so the user can go on filtering, start another print or close the screen.
QCoro::Task<> RetailInventoryScreen::printReport()
{
    // A copy, because the controller's list may change while the report is being written.
    const std::vector<int> rows = m_controller->visible();
    if (rows.empty())
        co_return;
    // Both pointers become null when their widget is destroyed. The first is tested after the
    // wait, and the second travels with the progress callback, which can arrive after the screen
    // has gone.
    QPointer<RetailInventoryScreen> self(this);
    QPointer<QProgressBar> progress(m_printProgress);
    // Prints can overlap and share one bar, so they are counted. With two running, the first to
    // finish brings the count to 1 and leaves the bar up, and the second brings it to 0 and hides
    // it.
    ++m_printsRunning;
    m_printProgress->setValue(0);
    m_printProgress->show();
    // Called on the writer's thread: the bar is moved on the UI thread, if it is still there.
    auto report = [progress](qsizetype placed, qsizetype total) {
        // 30 of 120 gives 25. A total of 0 counts as finished, which also avoids a division by
        // zero.
        const int percent = total > 0 ? int(placed * 100 / total) : 100;
        // The call is posted to the application object, which lives on the UI thread and does not
        // go away with the screen. The pointer is tested when the call runs there, not when it is
        // posted.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [progress, percent] {
            if (progress)
                progress->setValue(percent);
        }, Qt::QueuedConnection);
    };
    // The failure is remembered rather than shown in the catch block, so that the count and the
    // bar are put right on either outcome before the message appears.
    bool failed = false;
    try {
        QCoro::Task<> printing = inventory::printReport(this, m_controller->sharedIndex(), rows, m_inputs.branchId,
                                                        m_inputs.language, report);
        co_await printing;
    } catch (const std::exception& error) {
        qWarning("inventory: printing the report of branch %lld failed: %s", static_cast<long long>(m_inputs.branchId),
                 error.what());
        failed = true;
    }
    if (!self)
        co_return;
    if (--m_printsRunning == 0)
        m_printProgress->hide();
    if (failed)
        SnackBar::show(this, PemuStrings(m_inputs.language).inventoryPrintFailed());
}

// Opens the sheet for a row of the current page and resumes when it is closed. Nothing of the
// screen is used after the wait, so no check is needed that it still exists.
QCoro::Task<> RetailInventoryScreen::showProduct(int pageRow)
{
    // The row comes from a view's index, which can be -1 when invalid, and product() would throw
    // for a row off the page.
    if (pageRow < 0 || pageRow >= m_rowsModel->rowCount())
        co_return;
    // Copied out of the index, because a sync or a new filter may replace the page while the sheet
    // is open.
    Json product = m_rowsModel->product(pageRow);
    // The date comes from the model, so the sheet marks expired batches by the same day as the
    // rows behind it.
    QCoro::Task<> sheet = inventory::showProductSheet(window(), std::move(product), m_rowsModel->today(), m_inputs.language);
    co_await sheet;
}

}  // namespace pemu
