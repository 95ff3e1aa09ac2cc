/*
 * Composes the signed-in window and keeps its parts in step. Each change, whether new inputs, a
 * language, a section, a dashboard mode or a new layout step, is first stored in a member and then
 * pushed out by refresh(), which hands the navigation and the top bar their state and ends in
 * presentSection(). The parts answer through callbacks that lead back to selectSection() and
 * setMode(), so control runs in a circle through this one object. No part is updated on its own,
 * which is why a new piece of state needs only a member and a line in refresh().
 */
#include "features/workspace/WorkspaceScreen.h"

#include "core/theme/PemuTheme.h"
#include "core/widgets/FrostedBackdrop.h"
#include "features/workspace/SectionHost.h"
#include "features/workspace/SectionWiring.h"
#include "features/workspace/WorkspaceNavigation.h"
#include "features/workspace/WorkspaceTopBar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace pemu;
using namespace pemu::workspace;

// The child widgets have to exist before refresh() runs, since it calls them without null checks;
// m_layout has to be set before it too, because refresh() reads it.
WorkspaceScreen::WorkspaceScreen(WorkspaceInputs inputs, QWidget* parent, SectionScreens screens)
    : QWidget(parent), m_inputs(std::move(inputs)), m_screens(std::move(screens))
{
    setObjectName(QStringLiteral("workspace"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new Sidebar(this);
    row->addWidget(m_sidebar);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_topBar = new TopBar(this);
    m_host = new SectionHost(this);
    m_bottomNavigation = new BottomNavigation(this);
    column->addWidget(m_topBar);
    // The stretch of 1 gives the section all the height that the two bars leave.
    column->addWidget(m_host, 1);
    column->addWidget(m_bottomNavigation);
    row->addLayout(column, 1);
    // The bar is frosted glass over the workspace's background.
    new FrostedBackdrop(m_topBar, {this}, 0);

    // The width is only a provisional one before the widget is laid out; resizeEvent() picks the
    // layout again when the real size arrives.
    m_layout = WorkspaceLayout::forWidth(width());
    refresh();
}

WorkspaceScreen::~WorkspaceScreen() = default;

// Replaces the inputs whole and refreshes without comparing, so equal inputs do the same work
// again.
void WorkspaceScreen::setInputs(const WorkspaceInputs& inputs)
{
    m_inputs = inputs;
    refresh();
}

void WorkspaceScreen::applyLanguage(PemuLanguage language)
{
    if (language == m_inputs.language)
        return;
    // Goes through setInputs() with a changed copy, so a language change takes the same path as
    // any other. onLanguageChanged is not called here.
    WorkspaceInputs next = m_inputs;
    next.language = language;
    setInputs(next);
}

// Leaves the mode alone: a dashboard left in retail mode is in retail mode again on return.
void WorkspaceScreen::selectSection(WorkspaceSection section)
{
    m_state.section = section;
    refresh();
}

void WorkspaceScreen::setMode(WorkspaceMode mode)
{
    m_state.mode = mode;
    refresh();
}

QWidget* WorkspaceScreen::sectionScreen() const
{
    return m_host->screen();
}

void WorkspaceScreen::refresh()
{
    const PemuStrings strings = s();
    // Qt passes the direction on to children that have none of their own and mirrors the
    // horizontal layouts, so the sidebar changes sides in a right-to-left language.
    setLayoutDirection(textDirection(m_inputs.language));
    // Exactly one of the two navigations is visible.
    m_sidebar->setVisible(m_layout.sidebar);
    m_bottomNavigation->setVisible(!m_layout.sidebar);

    // The callbacks reach this workspace only while it exists.
    const QPointer<WorkspaceScreen> self(this);
    auto select = [self](WorkspaceSection section) {
        if (self)
            self->selectSection(section);
    };
    m_sidebar->setState(m_state.section, select, strings);
    m_bottomNavigation->setState(m_state.section, select, strings);

    TopBarInputs bar;
    bar.compact = m_layout.compact;
    bar.showBrand = !m_layout.sidebar;
    // Back always leads to the dashboard, not to the section shown before, so the dashboard itself
    // has no back button.
    bar.showBack = m_state.section != WorkspaceSection::dashboard;
    bar.onBack = [self] {
        if (self)
            self->selectSection(WorkspaceSection::dashboard);
    };
    bar.language = m_inputs.language;
    bar.onLanguageChanged = m_inputs.onLanguageChanged;
    bar.userName = m_inputs.userName;
    bar.branchName = m_inputs.branchName;
    bar.branches = m_inputs.branches;
    bar.activeBranchId = m_inputs.activeBranchId;
    bar.onSwitchBranch = m_inputs.onSwitchBranch;
    bar.offline = m_inputs.offline;
    bar.onLogout = m_inputs.onLogout;
    bar.strings = strings;
    m_topBar->setInputs(std::move(bar));

    presentSection();
}

void WorkspaceScreen::presentSection()
{
    const WorkspaceSection section = m_state.section;
    // The language and the offline flag are not handed to the key, so a change in either leaves it
    // as it was.
    const std::optional<QString> key =
        sectionKey(section, m_inputs.userId, m_inputs.companyId, m_inputs.activeBranchId);
    // Without a default case, compilers can warn about a section that is added to the enum but not
    // handled here.
    switch (section) {
    case WorkspaceSection::dashboard: {
        const QPointer<WorkspaceScreen> self(this);
        // The dashboard is filled in here because it needs the mode, the layout and callbacks into
        // this screen; the other sections need only m_inputs.
        DashboardInputs inputs;
        inputs.compact = m_layout.compact;
        inputs.mode = m_state.mode;
        inputs.onModeChanged = [self](WorkspaceMode mode) {
            if (self)
                self->setMode(mode);
        };
        inputs.onOpenSection = [self](WorkspaceSection chosen) {
            if (self)
                self->selectSection(chosen);
        };
        inputs.branchName = m_inputs.branchName;
        inputs.companyName = m_inputs.companyName;
        inputs.offline = m_inputs.offline;
        inputs.userId = m_inputs.userId;
        inputs.companyId = m_inputs.companyId;
        inputs.branchId = m_inputs.activeBranchId;
        inputs.strings = s();
        m_host->present(section, key, inputs, m_screens.dashboard);
        break;
    }
    case WorkspaceSection::sales: m_host->present(section, key, salesInputs(m_inputs), m_screens.sales); break;
    case WorkspaceSection::purchases:
        m_host->present(section, key, purchasesInputs(m_inputs), m_screens.purchases);
        break;
    case WorkspaceSection::products: m_host->present(section, key, productsInputs(m_inputs), m_screens.products); break;
    case WorkspaceSection::inventory:
        m_host->present(section, key, inventoryInputs(m_inputs), m_screens.inventory);
        break;
    case WorkspaceSection::reports: m_host->present(section, key, reportsInputs(m_inputs), m_screens.reports); break;
    case WorkspaceSection::settings: m_host->present(section, key, settingsInputs(m_inputs), m_screens.settings); break;
    }
}

void WorkspaceScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const WorkspaceLayout next = WorkspaceLayout::forWidth(width());
    // Resizing within one layout step ends here and costs no refresh.
    if (next == m_layout)
        return;
    m_layout = next;
    refresh();
}

void WorkspaceScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // fromRgba() keeps the alpha byte, which QColor's plain QRgb constructor ignores.
    painter.fillRect(rect(), QColor::fromRgba(PemuTheme::pageBackground));
}

// Uses the default section screens. A non-null parent owns the result; with a null parent the
// caller has to delete it.
WorkspaceView* makeWorkspace(const WorkspaceInputs& inputs, QWidget* parent)
{
    return new WorkspaceScreen(inputs, parent);
}
