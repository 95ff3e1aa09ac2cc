/*
 * Lays out the dashboard page once, in the constructor, and afterwards changes it only through
 * applyView, which pushes the inputs and the load state into the widgets. loadSnapshot is a
 * coroutine: it reads the catalog, then the purchases, has the figures counted on a worker and
 * stores them if the user, company and branch it began with still apply. Because it can outlive
 * the widget, it works from local copies and checks after its waits before touching a member.
 */
#include "features/workspace/Dashboard.h"

#include "core/widgets/WidgetPalette.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/purchases/RetailPurchaseStore.h"
#include "features/workspace/CardGridLayout.h"
#include "features/workspace/DashboardParts.h"
#include "features/workspace/WorkspaceNavigation.h"
#include "features/workspace/WorkspaceParts.h"
#include "features/workspace/WorkspaceRules.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include "core/util/WorkerPool.h"

namespace pemu::workspace {

namespace {

QLabel* sectionHeading(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(palette::sized(19, 800));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::ink());
    label->setPalette(p);
    return label;
}

// Anything but a string counts as no sync time; applyView then hands the stock card an empty text.
std::optional<QString> syncedAtOf(const CatalogSnapshot& snapshot)
{
    const Json& value = snapshot.syncedAt();
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

}  // namespace

Dashboard::Dashboard(const DashboardInputs& inputs, QWidget* parent) : QWidget(parent), m_inputs(inputs)
{
    setObjectName(QStringLiteral("dashboard"));
    // Shared ownership, because a running load holds its own pointers to the stores and may
    // outlast this dashboard.
    m_state.catalogStore = std::make_shared<RetailCatalogStore>();
    m_state.purchaseStore = std::make_shared<RetailPurchaseStore>();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(m_scroll);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("dashboardPage"));
    auto* centring = new QHBoxLayout(page);
    m_column = new QWidget(page);
    // Past this width the layout splits the spare space evenly: a page 1656 wide, less margins of
    // 28 on both sides, leaves 1600, so the 1360 column gets 120 on either side.
    m_column->setMaximumWidth(maxContentWidth);
    centring->addWidget(m_column, 1);
    m_scroll->setWidget(page);

    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    m_modeSelector = new ModeSelector(m_column);
    column->addWidget(m_modeSelector, 0, Qt::AlignLeading);
    m_welcome = new WelcomeCard(m_column);
    column->addWidget(m_welcome);
    m_notice = new FoundationNotice(m_column);
    column->addWidget(m_notice);

    m_overview = sectionHeading(m_column);
    column->addSpacing(4);
    column->addWidget(m_overview);
    // The call is qualified because the plain name would find the member metricColumns(), which
    // takes no width.
    m_metricGrid = new CardGridLayout([](double width) { return pemu::metricColumns(width); });
    // The order matters: applyView fills these cards by index, 0 with the saved count, 1 with the
    // pending count and 2 with the low-stock count.
    const std::array<std::tuple<workspaceicons::Painter, QRgb>, 3> metrics{{
        {workspaceicons::paintMedication, 0xFF004AAD},
        {authicons::paintSync, 0xFF3EAECC},
        {workspaceicons::paintStorageBox, 0xFFB8791E},
    }};
    for (const auto& [glyph, colour] : metrics) {
        auto* card = new MetricCard(glyph, QColor::fromRgba(colour), m_column);
        m_metrics.append(card);
        m_metricGrid->addWidget(card);
    }
    column->addLayout(m_metricGrid);

    m_stockCard = new StockSnapshotCard(m_column);
    column->addWidget(m_stockCard);

    m_quickAccess = sectionHeading(m_column);
    column->addSpacing(4);
    column->addWidget(m_quickAccess);
    m_moduleGrid = new CardGridLayout([](double width) { return pemu::moduleColumns(width); });
    for (WorkspaceSection section : {WorkspaceSection::sales, WorkspaceSection::purchases, WorkspaceSection::products,
                                     WorkspaceSection::inventory, WorkspaceSection::reports, WorkspaceSection::settings}) {
        auto* card = new ModuleCard(section, sectionGlyph(section), m_column);
        // The section is captured by value, but the callback is read from m_inputs at the click,
        // so one replaced through setInputs takes effect without reconnecting.
        connect(card, &QAbstractButton::clicked, this, [this, section] {
            // Copied: opening a section closes this dashboard.
            const auto open = m_inputs.onOpenSection;
            if (open)
                open(section);
        });
        m_modules.append(card);
        m_moduleGrid->addWidget(card);
    }
    column->addLayout(m_moduleGrid);
    column->addStretch(1);

    applyView();
    // A QCoro task starts at once, so loadSnapshot runs up to its first wait inside this
    // constructor and needs the widgets and stores above to exist. Dropping the task object does
    // not cancel it.
    [[maybe_unused]] QCoro::Task<void> loading = loadSnapshot();
}

Dashboard::~Dashboard() = default;

void Dashboard::setInputs(const DashboardInputs& inputs)
{
    // Compared before the assignment, since sameScope reads m_inputs. Other changes, such as
    // language or compact mode, only need a redraw; loadSnapshot does its own.
    const bool scopeChanged = !sameScope(inputs.userId, inputs.companyId, inputs.branchId);
    m_inputs = inputs;
    if (scopeChanged) {
        [[maybe_unused]] QCoro::Task<void> loading = loadSnapshot();
    } else {
        applyView();
    }
}

bool Dashboard::sameScope(qint64 userId, qint64 companyId, qint64 branchId) const
{
    return m_inputs.userId == userId && m_inputs.companyId == companyId && m_inputs.branchId == branchId;
}

int Dashboard::metricColumns() const
{
    return m_metricGrid->columnCount();
}

int Dashboard::moduleColumns() const
{
    return m_moduleGrid->columnCount();
}

QCoro::Task<void> Dashboard::loadSnapshot()
{
    // Copied before the first wait: the dashboard may close, or change scope, meanwhile.
    const qint64 userId = m_inputs.userId;
    const qint64 companyId = m_inputs.companyId;
    const qint64 branchId = m_inputs.branchId;
    const std::shared_ptr<RetailCatalogStore> catalogStore = m_state.catalogStore;
    const std::shared_ptr<RetailPurchaseStore> purchaseStore = m_state.purchaseStore;
    // Turns null when the dashboard is destroyed, which `this` would not show after a wait.
    const QPointer<Dashboard> self(this);
    m_state.loading = true;
    applyView();

    // The captured references stay valid across the waits because the locals live in the
    // coroutine's frame. Example: a load for branch 3 is waiting when setInputs brings branch 4.
    // On resuming, the first load finds the ids different and leaves m_state to the second.
    auto stillCurrent = [&] { return self && self->sameScope(userId, companyId, branchId); };
    std::optional<DashboardFigures> figures;
    try {
        QCoro::Task<CatalogSnapshot> readingCatalog = catalogStore->readSnapshot(userId, companyId, branchId);
        const CatalogSnapshot snapshot = co_await readingCatalog;
        if (stillCurrent()) {
            QCoro::Task<Json> readingPurchases = purchaseStore->read(userId, companyId, branchId);
            const Json purchases = co_await readingPurchases;
            if (stillCurrent()) {
                // Counted on a worker: the catalog may hold tens of thousands of products.
                QFuture<DashboardFigures> counting = WorkerPool::submit<DashboardFigures>([snapshot, purchases] {
                    // The worker uses only its own captured copies and no member, so it does not
                    // depend on the dashboard staying open.
                    return computeDashboardFigures(snapshot.data(), waitingProductChanges(snapshot.pendingOperations()),
                                                   syncedAtOf(snapshot), purchases);
                });
                // The wait resumes on the thread that began it, so the widget work below stays on
                // the GUI thread. The result is held in a local until the scope has been checked
                // again.
                figures = co_await counting;
            }
        }
    } catch (...) {
        // A failed load keeps the figures it had.
    }
    if (!self)
        co_return;
    // The loading flag is cleared after a failure too, or the cards would go on showing "…". If
    // the scope has changed, the flag belongs to the newer load and is left alone.
    if (stillCurrent()) {
        if (figures)
            m_state.figures = *figures;
        m_state.loading = false;
        applyView();
    }
    Q_EMIT loadFinished();
}

void Dashboard::applyView()
{
    const bool compact = m_inputs.compact;
    const PemuStrings& s = m_inputs.strings;
    const int side = compact ? 16 : 28;
    // Reaches the page through the scroll area, so setWidget must have run before the first call.
    m_scroll->widget()->layout()->setContentsMargins(side, compact ? 14 : 22, side, 28);

    m_modeSelector->setState(m_inputs.mode, m_inputs.onModeChanged, s);
    m_welcome->setState(compact, m_inputs.branchName, m_inputs.companyName, s);
    // Depends on the loaded sync time as well as on the inputs, so the notice can change when a
    // load ends.
    switch (dashboardNotice(m_inputs.offline, m_state.figures.syncedAt)) {
    case DashboardNotice::offlineSession: m_notice->setText(s.offlineSessionNotice()); break;
    case DashboardNotice::catalogNotSyncedYet: m_notice->setText(s.catalogNotSyncedYet()); break;
    case DashboardNotice::localSnapshotOnly: m_notice->setText(s.localSnapshotOnly()); break;
    }

    m_overview->setText(s.overview());
    const DashboardFigures& f = m_state.figures;
    // While loading, the kept figures are hidden: a count of 12 shows as "…" and becomes "12" once
    // the flag is cleared.
    auto value = [&](int count) { return m_state.loading ? QStringLiteral("…") : QString::number(count); };
    m_metrics.at(0)->setState(s.savedProducts(), value(f.savedCount));
    m_metrics.at(1)->setState(s.pendingLocalOperations(), value(f.pendingCount));
    m_metrics.at(2)->setState(s.lowStockProducts(), value(f.lowStockCount));

    // The card is filled only when it will be shown; while hidden it keeps its earlier contents.
    const bool stock = showsStockCard(m_state.loading, f.savedCount);
    if (stock) {
        m_stockCard->setState(f.healthyCount(), f.lowStockCount, f.outOfStockCount,
                              f.syncedAt ? syncTimeText(*f.syncedAt) : QString(), s);
    }
    m_stockCard->setVisible(stock);

    m_quickAccess->setText(s.quickAccess());
    for (ModuleCard* card : m_modules) {
        card->setText(sectionTitle(card->section(), s));
        card->setAccessibleName(card->text());
        // Asks for a repaint even when the title is the same, since setText does nothing for an
        // unchanged text.
        card->update();
    }
}

}  // namespace pemu::workspace
