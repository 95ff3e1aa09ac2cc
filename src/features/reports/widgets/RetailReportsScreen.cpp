/*
 * Builds the reports page once and afterwards only redraws it from the state its controller holds.
 * The constructor lays out the lasting widgets, then connects the controller's changed signal to
 * showState, which writes texts, visibility and enabled states in one pass and hands the tabs,
 * summary cards and rows to their own steps. Button presses start controller tasks and touch no
 * widget themselves; what they change comes back through that signal. Crossing the width limit
 * triggers the same redraw. Tabs and cards remember what they were last made for, so that frequent
 * redraws don't rebuild them.
 */
#include "features/reports/widgets/RetailReportsScreen.h"

#include "core/widgets/WidgetPalette.h"

#include "core/localization/PemuStrings.h"
#include "core/util/DetachedTask.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/AccessibleControls.h"
#include "core/widgets/TabOrder.h"
#include "features/reports/ReportPrintout.h"
#include "features/reports/ReportSummaryCards.h"
#include "features/reports/ReportValues.h"
#include "features/reports/ReportsController.h"
#include "features/reports/widgets/ReportFilterBar.h"
#include "features/reports/widgets/ReportIcons.h"
#include "features/reports/widgets/ReportRowModels.h"
#include "features/workspace/WorkspaceIcons.h"
#include "features/reports/widgets/ReportColours.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace pemu::reports {

namespace {

// Compared with the width of the whole screen, not of the inner column: 719 pixels is compact, 720
// is wide.
constexpr int kCompactBelow = 720;

// Returns the painter and not a finished icon, so that the caller picks colour and size. A kind
// not named here falls through to the last painter, so no kind is left without an icon.
icons::Painter kindIcon(const QString& kind)
{
    if (kind == QLatin1String("sales") || kind == QLatin1String("sessions"))
        return workspaceicons::paintPointOfSale;
    if (kind == QLatin1String("purchases"))
        return workspaceicons::paintShoppingBag;
    if (kind == QLatin1String("inventory"))
        return workspaceicons::paintStorageBox;
    if (kind == QLatin1String("expenses"))
        return reporticons::paintPayments;
    return reporticons::paintAssignmentReturn;
}

// The style is bound to the object name because a QLabel is a QFrame too: a rule for QFrame would
// put the border and the round corners on every label inside the card.
QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("reportCard"));
    frame->setStyleSheet(QStringLiteral("#reportCard{background:white;border:1px solid #E2EAF0;border-radius:12px;}"));
    return frame;
}

// The button has no text, so each caller's button needs a tooltip and an accessible name;
// showState sets both, since they depend on the language.
QToolButton* iconButton(QWidget* parent, icons::Painter paint)
{
    auto* button = new QToolButton(parent);
    button->setIcon(icons::icon(paint, colours::grey, 20));
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    return button;
}

}  // namespace

// The order matters. showState writes to widgets that buildFrame creates, so they must exist
// before the signal is connected and the controller started. The last call draws the first state
// even if start emitted nothing. The controller is a child of the screen and is deleted with it.
RetailReportsScreen::RetailReportsScreen(const RetailReportsInputs& inputs, QWidget* parent,
                                         std::function<QDate()> today)
    : QWidget(parent), m_controller(new ReportsController(inputs, std::move(today), this))
{
    buildFrame();
    connect(m_controller, &ReportsController::changed, this, [this] { showState(); });
    m_controller->start();
    showState();
}

// The controller is a child object, deleted only later by the base class, so it still exists here
// and can be closed before the widgets go.
RetailReportsScreen::~RetailReportsScreen()
{
    m_controller->close();
}

// Nothing is redrawn here: the widgets follow when the controller emits changed.
void RetailReportsScreen::setInputs(const RetailReportsInputs& inputs)
{
    m_controller->setInputs(inputs);
}

// Runs once, from the constructor. It sets no text at all: wording depends on the language and is
// written by showState, so a change of language needs no new frame.
void RetailReportsScreen::buildFrame()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_permission = new QLabel(this);
    m_permission->setAlignment(Qt::AlignCenter);
    m_permission->setTextFormat(Qt::PlainText);
    m_permission->setStyleSheet(QStringLiteral("color:#5F6B7A;font-weight:bold;"));
    // The permission label and the scroll area share the outer layout, and showState shows exactly
    // one of them.
    outer->addWidget(m_permission);

    m_scroll = new QScrollArea(this);
    // Lets the holder follow the width of the viewport; otherwise it would keep the size its
    // contents ask for and the column would neither grow nor shrink with the window.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(16, 16, 16, 16);
    m_column = new QWidget(holder);
    // Past this width the layout leaves the spare room equally on both sides. With a viewport of
    // 1600, the margins leave 1568, so 64 pixels stay free left and right of the column.
    m_column->setMaximumWidth(1440);
    centred->addWidget(m_column);
    m_scroll->setWidget(holder);
    outer->addWidget(m_scroll);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout;
    m_badge = new QLabel(m_column);
    m_badge->setFixedSize(44, 44);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setPixmap(icons::icon(workspaceicons::paintAnalytics, colours::brand, 24).pixmap(24, 24));
    m_badge->setStyleSheet(QStringLiteral("background:#EAF5F4;border-radius:10px;"));
    auto* titles = new QVBoxLayout;
    m_title = new QLabel(m_column);
    m_title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;color:#14283F;"));
    m_subtitle = new QLabel(m_column);
    m_subtitle->setStyleSheet(QStringLiteral("color:#5F6B7A;"));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    m_print = new QPushButton(m_column);
    m_print->setIcon(icons::icon(reporticons::paintPrint, colours::brand, 18));
    m_printIcon = iconButton(m_column, reporticons::paintPrint);
    m_refresh = iconButton(m_column, reporticons::paintRefresh);
    header->addWidget(m_badge);
    header->addLayout(titles, 1);
    header->addWidget(m_print);
    header->addWidget(m_printIcon);
    header->addWidget(m_refresh);
    column->addLayout(header);
    // One handler for the text button of the wide layout and the icon button of the compact one;
    // showState shows one of the two at a time.
    const auto print = [this] { startDetached(printReport(), "reports", "printing"); };
    connect(m_print, &QPushButton::clicked, this, print);
    connect(m_printIcon, &QToolButton::clicked, this, print);
    // The page number is read when the button is pressed, not captured here, so it is the
    // controller's current one. Retry in the error banner makes the same request.
    connect(m_refresh, &QToolButton::clicked, this,
            [this] { startDetached(m_controller->load(m_controller->page().page), "reports", "refresh"); });

    // Kind selector.
    m_selector = card(m_column);
    auto* selectorLayout = new QHBoxLayout(m_selector);
    selectorLayout->setContentsMargins(6, 6, 6, 6);
    auto* tabScroll = new QScrollArea(m_selector);
    m_tabScroll = tabScroll;
    tabScroll->setFrameShape(QFrame::NoFrame);
    tabScroll->setWidgetResizable(true);
    // The tabs form a single row and buildTabs fixes the height of this area to fit it, so only
    // sideways scrolling is needed.
    tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* tabRow = new QWidget;
    m_tabs = new QHBoxLayout(tabRow);
    m_tabs->setContentsMargins(0, 0, 0, 0);
    // The row already has its layout at this point, as QScrollArea needs for a widget handed to
    // it; the area then owns the row.
    tabScroll->setWidget(tabRow);
    selectorLayout->addWidget(tabScroll);
    column->addWidget(m_selector);

    m_filters = new ReportFilterBar(m_controller, m_column);
    column->addWidget(m_filters);

    // Error banner.
    m_errorBanner = new QFrame(m_column);
    m_errorBanner->setObjectName(QStringLiteral("reportError"));
    m_errorBanner->setStyleSheet(QStringLiteral("#reportError{background:#FFF5E8;border-radius:10px;}"));
    auto* banner = new QHBoxLayout(m_errorBanner);
    auto* wifiOff = new QLabel(m_errorBanner);
    wifiOff->setPixmap(icons::icon(reporticons::paintWifiOff, colours::amber, 20).pixmap(20, 20));
    m_errorText = new QLabel(m_errorBanner);
    // A QLabel guesses by default whether its text is rich text. Plain text shows an error message
    // that contains angle brackets as it is.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_retry = new QPushButton(m_errorBanner);
    m_retry->setFlat(true);
    banner->addWidget(wifiOff);
    banner->addWidget(m_errorText, 1);
    banner->addWidget(m_retry);
    column->addWidget(m_errorBanner);
    connect(m_retry, &QPushButton::clicked, this,
            [this] { startDetached(m_controller->load(m_controller->page().page), "reports", "retry"); });

    // Summary cards.
    m_summary = new QWidget(m_column);
    auto* summaryColumn = new QVBoxLayout(m_summary);
    summaryColumn->setContentsMargins(0, 0, 0, 0);
    auto* summaryHead = new QHBoxLayout;
    m_summaryTitle = new QLabel(m_summary);
    m_summaryTitle->setStyleSheet(QStringLiteral("font-weight:bold;color:#14283F;"));
    m_summarySpinner = new CircularSpinner(16, m_summary);
    summaryHead->addWidget(m_summaryTitle);
    summaryHead->addWidget(m_summarySpinner);
    summaryHead->addStretch();
    summaryColumn->addLayout(summaryHead);
    // Stays empty here; showSummary fills and empties it.
    m_cards = new QGridLayout;
    m_cards->setSpacing(10);
    summaryColumn->addLayout(m_cards);
    column->addWidget(m_summary);

    // Result card.
    m_tableCard = card(m_column);
    auto* tableColumn = new QVBoxLayout(m_tableCard);
    auto* tableHead = new QHBoxLayout;
    m_tableTitle = new QLabel(m_tableCard);
    m_tableTitle->setStyleSheet(QStringLiteral("font-weight:bold;color:#14283F;"));
    m_tableCount = new QLabel(m_tableCard);
    m_tableCount->setStyleSheet(QStringLiteral("color:#5F6B7A;"));
    m_tableSpinner = new CircularSpinner(16, m_tableCard);
    tableHead->addWidget(m_tableTitle, 1);
    tableHead->addWidget(m_tableCount);
    tableHead->addWidget(m_tableSpinner);
    tableColumn->addLayout(tableHead);
    auto* divider = new QFrame(m_tableCard);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#E2EAF0;"));
    tableColumn->addWidget(divider);
    m_empty = new QLabel(m_tableCard);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#5F6B7A;padding:24px;"));
    tableColumn->addWidget(m_empty);
    // A view doesn't take ownership of its model, so the screen is the parent. This model and the
    // list model below both get each page, which lets the two layouts swap without loading again.
    m_tableModel = new ReportTableModel(this);
    m_table = new QTableView(m_tableCard);
    m_table->setObjectName(QStringLiteral("reportTable"));
    m_table->setModel(m_tableModel);
    // A view doesn't own its delegate either; making the view the parent deletes the two together.
    m_table->setItemDelegate(new BadgeDelegate(m_table));
    m_table->verticalHeader()->hide();
    // showRows makes the table as high as all its rows, so the outer scroll area does the vertical
    // scrolling and a second bar would be in the way.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    // The columns share the width equally until they reach the minimum section size set in
    // showRows; below that the table scrolls sideways.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setStyleSheet(palette::tableHeaderStyleSheet());
    // showRows reads this height back to work out the height of the table, so it can be changed
    // here alone.
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->setFrameShape(QFrame::NoFrame);
    tableColumn->addWidget(m_table);
    m_listModel = new ReportRowListModel(this);
    m_list = new QListView(m_tableCard);
    m_list->setObjectName(QStringLiteral("reportRows"));
    m_list->setModel(m_listModel);
    m_list->setItemDelegate(new ReportRowDelegate(m_list));
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setResizeMode(QListView::Adjust);
    // Rows can differ in height because the line of facts wraps, so the view must ask for each
    // row's size and not reuse the first one's.
    m_list->setUniformItemSizes(false);
    tableColumn->addWidget(m_list);
    column->addWidget(m_tableCard);

    // Pagination.
    auto* pages = new QHBoxLayout;
    m_pageLabel = new QLabel(m_column);
    m_pageLabel->setStyleSheet(QStringLiteral("color:#5F6B7A;font-size:11px;"));
    m_previous = iconButton(m_column, workspaceicons::paintChevronBack);
    m_next = iconButton(m_column, workspaceicons::paintChevronForward);
    pages->addWidget(m_pageLabel);
    pages->addStretch();
    pages->addWidget(m_previous);
    pages->addWidget(m_next);
    column->addLayout(pages);
    // Takes up the spare height when a report is shorter than the window, so the sections stay
    // together at the top.
    column->addStretch();
    // Neither this handler nor the next one checks a bound. They rely on showState, which disables
    // the buttons at the first and last page and while loading.
    connect(m_previous, &QToolButton::clicked, this,
            [this] { startDetached(m_controller->load(m_controller->page().page - 1), "reports", "previous page"); });
    connect(m_next, &QToolButton::clicked, this,
            [this] { startDetached(m_controller->load(m_controller->page().page + 1), "reports", "next page"); });
}

// Makes the tabs again only when the list of kinds or the language changes. Which tab is selected
// is not part of that: showState marks it on the existing buttons, so an ordinary redraw keeps
// them and their focus.
void RetailReportsScreen::buildTabs()
{
    const PemuLanguage l = m_controller->inputs().language;
    const QStringList kinds = m_controller->availableReports();
    // With the kinds sales and inventory and a language index of 1, the key is "sales,inventory1".
    const QString key = kinds.join(',') + QString::number(languageIndex(l));
    if (key == m_tabsLanguageKey)
        return;
    m_tabsLanguageKey = key;
    // Deleting a widget also takes it out of its layout, so m_tabs needs no clearing of its own.
    // The list must be cleared straight after, as it would otherwise hold pointers to deleted
    // buttons.
    qDeleteAll(m_tabButtons);
    m_tabButtons.clear();
    for (const QString& kind : kinds) {
        // "Stock & expiry": a button takes a lone & for a shortcut mark.
        auto* tab = new QPushButton(m_tabs->parentWidget());
        markAsTab(tab);  // before its text is set: that makes its accessible interface
        tab->setText(QString(reportName(l, kind)).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // Lets showState match a button to the selected kind without relying on its text or its
        // position.
        tab->setProperty("reportKind", kind);
        tab->setIconSize(QSize(19, 19));
        // Takes the name with its single &, since the doubled one is only meant for the button's
        // drawing of its text.
        tab->setAccessibleName(reportName(l, kind));
        tab->setCursor(Qt::PointingHandCursor);
        // The kind is captured by value because the loop variable refers to a list that ends with
        // this method.
        connect(tab, &QPushButton::clicked, this,
                [this, kind] { startDetached(m_controller->selectKind(kind), "reports", "kind switch"); });
        m_tabs->addWidget(tab);
        m_tabButtons << tab;
    }
    orderTabsByLayout(this);  // made anew, the tabs would come after everything else
    // One row of tabs high, with room for the scroll bar a narrow window shows under it.
    m_tabScroll->setFixedHeight(m_tabs->parentWidget()->sizeHint().height() +
                                m_tabScroll->horizontalScrollBar()->sizeHint().height() + 10);
}

void RetailReportsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyCompact(event->size().width() < kCompactBelow);
}

// The first call goes through even if the flag already has the right value, because the filter bar
// has not been told yet. After that only crossing the limit counts: going from 800 to 750 pixels
// does nothing, from 750 to 700 redraws.
void RetailReportsScreen::applyCompact(bool compact)
{
    if (compact == m_compact && m_started)
        return;
    m_compact = compact;
    m_started = true;
    // Comes before showState, which refreshes the filter bar and should find it in the new layout.
    m_filters->setCompact(compact);
    showState();
}

// Can be called in any state once buildFrame has run, and calling it twice gives the same screen.
// It reads everything from the controller; the screen itself keeps just the compact flag and the
// keys that save needless rebuilding.
void RetailReportsScreen::showState()
{
    const PemuLanguage l = m_controller->inputs().language;
    // Child widgets inherit the direction, so the layouts mirror themselves for a right-to-left
    // language.
    setLayoutDirection(textDirection(l));
    const QStringList kinds = m_controller->availableReports();
    m_permission->setText(t(l, "لا تملك صلاحية عرض التقارير.", "You do not have permission to view reports.",
                            "مۆڵەتی بینینی ڕاپۆرتەکانت نییە."));
    m_permission->setVisible(kinds.isEmpty());
    m_scroll->setVisible(!kinds.isEmpty());
    // Without a permitted kind the rest is hidden and can keep its old contents; a later call with
    // kinds writes all of it again. The direction and the message are set before this point, so
    // they are right in both cases.
    if (kinds.isEmpty())
        return;

    const ReportQuery& query = m_controller->query();
    const ReportPage& page = m_controller->page();
    const bool loading = m_controller->loading();

    m_title->setText(t(l, "التقارير", "Reports", "ڕاپۆرتەکان"));
    m_subtitle->setText(subtitle(l, query.kind));
    const QString printText = t(l, "طباعة التقرير", "Print report", "چاپکردنی ڕاپۆرت");
    m_print->setText(printText);
    m_print->setAccessibleName(printText);
    m_printIcon->setToolTip(printText);
    m_printIcon->setAccessibleName(printText);
    m_print->setVisible(!m_compact);
    m_printIcon->setVisible(m_compact);
    // Rows still on show during a load can't be printed; the buttons come back with the redraw
    // after it.
    const bool canPrintNow = !loading && !page.rows.empty();
    m_print->setEnabled(canPrintNow);
    m_printIcon->setEnabled(canPrintNow);
    const QString refreshText = t(l, "تحديث", "Refresh", "نوێکردنەوە");
    m_refresh->setToolTip(refreshText);
    m_refresh->setAccessibleName(refreshText);
    m_refresh->setEnabled(!loading);

    // Must run before the tabs are styled: it can replace the buttons, and it updates the key that
    // the next lines compare.
    buildTabs();
    // A single kind leaves nothing to choose, so the selector is hidden.
    m_selector->setVisible(kinds.size() > 1);
    // The key joins the tab set, the language and the selected kind. New buttons or another
    // selection change it; otherwise the loop below skips the costly icons and style sheets and
    // only renews the selected mark.
    const bool restyleTabs = m_tabsStyledFor != m_tabsLanguageKey + query.kind;
    m_tabsStyledFor = m_tabsLanguageKey + query.kind;
    for (QPushButton* tab : std::as_const(m_tabButtons)) {
        const QString kind = tab->property("reportKind").toString();
        const bool selected = kind == query.kind;
        // Never disabled: the selected tab stays a Tab stop that says it is selected, and the
        // tab just chosen keeps the focus while its kind loads. The controller ignores a press
        // on the selected kind and any press while a kind loads.
        setTabSelected(tab, selected);
        if (!restyleTabs)
            continue;
        tab->setIcon(icons::icon(kindIcon(kind), selected ? colours::brand : colours::grey, 19));
        tab->setStyleSheet(selected ? QStringLiteral("QPushButton{background:#EAF5F4;color:#004AAD;border:none;"
                                                     "border-radius:10px;padding:8px 14px;font-weight:bold;}")
                                    : QStringLiteral("QPushButton{background:transparent;color:#5F6B7A;border:none;"
                                                     "border-radius:10px;padding:8px 14px;}"));
    }

    m_filters->refresh();

    const std::optional<QString>& error = m_controller->error();
    m_errorBanner->setVisible(error.has_value());
    // Without an error the text is emptied, so an old message doesn't linger in the hidden banner.
    m_errorText->setText(error.value_or(QString()));
    const QString retryText = t(l, "إعادة المحاولة", "Retry", "دووبارە هەوڵدان");
    m_retry->setText(retryText);
    m_retry->setAccessibleName(retryText);
    m_retry->setEnabled(!loading);

    showSummary();
    showRows();

    // Page 2 of 5 with 113 records reads "Page 2 of 5 • 113 results" in English. The total counts
    // the whole result, not just this page.
    m_pageLabel->setText(t(l, "الصفحة ", "Page ", "پەڕە ") + QString::number(page.page) +
                         t(l, " من ", " of ", " لە ") + QString::number(page.lastPage) + QStringLiteral(" • ") +
                         QString::number(page.total) + t(l, " نتيجة", " results", " ئەنجام"));
    const QString previousText = t(l, "السابق", "Previous", "پێشتر");
    const QString nextText = t(l, "التالي", "Next", "دواتر");
    m_previous->setToolTip(previousText);
    m_previous->setAccessibleName(previousText);
    m_next->setToolTip(nextText);
    m_next->setAccessibleName(nextText);
    // The chevrons point the way the pages go in the reading direction.
    const bool rtl = textDirection(l) == Qt::RightToLeft;
    // Mirroring moves the buttons but doesn't flip their icons, so right-to-left swaps the two
    // painters. The icons are made again only when the direction changes.
    if (m_chevronsRightToLeft != rtl) {
        m_chevronsRightToLeft = rtl;
        m_previous->setIcon(icons::icon(rtl ? workspaceicons::paintChevronForward : workspaceicons::paintChevronBack,
                                        colours::grey, 20));
        m_next->setIcon(icons::icon(rtl ? workspaceicons::paintChevronBack : workspaceicons::paintChevronForward,
                                    colours::grey, 20));
    }
    // With a single page both tests fail and both buttons are disabled; a last page of 0 gives the
    // same result.
    m_previous->setEnabled(!loading && page.page > 1);
    m_next->setEnabled(!loading && page.page < page.lastPage);
}

// The title and the spinner are renewed on each call, the cards only when needed. An empty summary
// hides the whole section, but still runs on so that cards of an earlier report are removed.
void RetailReportsScreen::showSummary()
{
    const PemuLanguage l = m_controller->inputs().language;
    const QString& kind = m_controller->query().kind;
    const Json& summary = m_controller->page().summary;
    m_summary->setVisible(!summary.empty());
    m_summaryTitle->setText(summaryTitle(l, kind));
    m_summarySpinner->setVisible(m_controller->loading());
    // The cards are made again only when what they say changed, not on every redraw.
    const QString cardsKey = kind + QString::number(languageIndex(l)) + (m_compact ? "c" : "w");
    if (cardsKey == m_cardsKey && summary == m_cardsSummary)
        return;
    m_cardsKey = cardsKey;
    m_cardsSummary = summary;
    // takeAt hands over the layout item but leaves its widget alive under m_summary, so both are
    // deleted, the widget first since it is reached through the item. Deleting a card takes its
    // labels with it. A null item ends the loop.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Used as a divisor when the cards are placed, so it must be at least 1.
    const int columns = summaryColumns(m_compact, static_cast<qsizetype>(summary.size()));
    int index = 0;
    for (const Json& record : summary) {
        const SummaryCardContent content = summaryCard(l, kind, record);
        QFrame* cardFrame = card(m_summary);
        auto* lines = new QVBoxLayout(cardFrame);
        lines->setContentsMargins(14, 10, 14, 10);
        auto* head = new QHBoxLayout;
        auto* headLabel = new QLabel(content.head, cardFrame);
        // Keeps characters that look like markup in the heading as literal text; the metric values
        // below are treated the same way.
        headLabel->setTextFormat(Qt::PlainText);
        headLabel->setStyleSheet(QStringLiteral("font-weight:bold;color:#004AAD;"));
        head->addWidget(headLabel);
        head->addStretch();
        if (!content.headEnd.isEmpty()) {
            auto* headEnd = new QLabel(content.headEnd, cardFrame);
            headEnd->setStyleSheet(QStringLiteral("color:#5F6B7A;"));
            head->addWidget(headEnd);
        }
        lines->addLayout(head);
        auto* rule = new QFrame(cardFrame);
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(QStringLiteral("color:#E2EAF0;"));
        lines->addWidget(rule);
        for (const MetricLine& metric : content.lines) {
            auto* row = new QHBoxLayout;
            auto* label = new QLabel(metric.label, cardFrame);
            label->setStyleSheet(QStringLiteral("color:#5F6B7A;font-size:12px;"));
            auto* value = new QLabel(metric.value, cardFrame);
            value->setTextFormat(Qt::PlainText);
            value->setStyleSheet(QStringLiteral("font-weight:bold;color:%1;").arg(metric.colour.name()));
            row->addWidget(label);
            row->addStretch();
            row->addWidget(value);
            lines->addLayout(row);
        }
        // Fills the grid row by row: with two columns, the card with index 3 goes to row 1, column
        // 1.
        m_cards->addWidget(cardFrame, index / columns, index % columns);
        ++index;
    }
    // The grid is reused, and stretch outlives the cards. Without the reset to 0, going from two
    // columns to one would leave an empty second column that takes half the width.
    for (int c = 0; c < 2; ++c)
        m_cards->setColumnStretch(c, c < columns ? 1 : 0);
}

// Gives the page to both models, but fixes the height of just the view in use. The other gets its
// height when the layout changes, since applyCompact comes back here through showState.
void RetailReportsScreen::showRows()
{
    const PemuLanguage l = m_controller->inputs().language;
    const QString& kind = m_controller->query().kind;
    const ReportPage& page = m_controller->page();
    const bool loading = m_controller->loading();
    m_tableTitle->setText(kind == QLatin1String("sales")       ? t(l, "فواتير المبيعات", "Sales invoices", "پسووڵەکانی فرۆشتن")
                          : kind == QLatin1String("purchases") ? t(l, "فواتير المشتريات", "Purchase invoices",
                                                                   "پسووڵەکانی کڕین")
                                                               : reportName(l, kind));
    m_tableCount->setText(QString::number(page.total) + QLatin1Char(' ') + t(l, "سجل", "records", "تۆمار"));
    m_tableSpinner->setVisible(loading);
    m_empty->setText(t(l, "ماكو نتائج ضمن الفلاتر الحالية.", "No results match these filters.",
                       "هیچ ئەنجامێک لەگەڵ ئەم فلتەرانە ناگونجێت."));
    // During a load, missing rows don't count as an empty result, so the message doesn't flash up
    // before the answer. The wide layout then shows the table with its header alone, the compact
    // one no list.
    const bool empty = page.rows.empty() && !loading;
    m_empty->setVisible(empty);
    m_tableModel->setPage(l, kind, page.rows);
    m_listModel->setPage(l, kind, page.rows);
    const QString tableName = m_tableTitle->text();
    m_table->setAccessibleName(tableName);
    m_list->setAccessibleName(tableName);
    m_table->setVisible(!empty && !m_compact);
    m_list->setVisible(!empty && m_compact && !page.rows.empty());
    if (!m_compact) {
        // A model without columns would otherwise cause a division by zero below.
        const int columns = std::max(1, m_tableModel->columnCount());
        // Splits the least table width evenly: 760 over four columns keeps each at 190 pixels or
        // more.
        m_table->horizontalHeader()->setMinimumSectionSize(m_tableModel->minimumTableWidth() / columns);
        // Header, all rows and 24 extra pixels: ten rows of 40 give 424 plus the header, so no row
        // needs scrolling inside the table.
        m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height() +
                                m_tableModel->rowCount() * m_table->verticalHeader()->defaultSectionSize() + 24);
    } else {
        // The heights are added up row by row, as a wrapped line of facts makes one row taller
        // than another.
        int height = 0;
        for (int row = 0; row < m_listModel->rowCount(); ++row)
            height += m_list->sizeHintForRow(row);
        m_list->setFixedHeight(height + 4);
    }
}

// Copies everything the printout needs before the first wait, because the controller can load
// another page, or the screen can be closed, while printing runs. The kind, dates and branch come
// from shownQuery and not from the query that the tabs and titles follow.
QCoro::Task<> RetailReportsScreen::printReport()
{
    // This reference and the next point into the controller, so they are not used after the
    // co_await.
    const ReportQuery& shown = m_controller->shownQuery();
    const ReportPage& page = m_controller->page();
    PrintoutContent content;
    content.language = m_controller->inputs().language;
    content.kind = shown.kind;
    content.rows = page.rows;
    content.summary = page.summary;
    content.page = page.page;
    content.lastPage = page.lastPage;
    content.total = page.total;
    content.from = shown.from;
    content.to = shown.to;
    content.branchId = shown.branchId;
    content.branches = m_controller->inputs().branches;
    // Checked here as well as through the disabled buttons; a refusal ends quietly, without a
    // message.
    if (!canPrint(content))
        co_return;
    // Becomes null if the screen is deleted during the wait. After the co_await, only this pointer
    // and the local values are used.
    QPointer<RetailReportsScreen> self(this);
    // Kept apart because content is moved into the print call and can't be read for the failure
    // message afterwards.
    const PemuLanguage language = content.language;
    bool failed = false;
    try {
        // The reports:: prefix is needed: inside the class the bare name finds this method and
        // hides the free function.
        co_await reports::printReport(window(), std::move(content));
    } catch (const std::exception& error) {
        // The log gets the technical reason, while the user sees a general message in the language
        // the printing started with.
        qWarning("reports: printing failed: %s", error.what());
        failed = true;
    }
    // The inventory report's words for the same failure.
    if (failed && self)
        SnackBar::show(self, PemuStrings(language).inventoryPrintFailed());
}

}  // namespace pemu::reports
