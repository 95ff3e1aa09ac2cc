/*
 * Keeps the visible page in step with the session state of the gate. The constructor shows the
 * loading page and starts restore(); from then on an operation changes m_state and calls
 * updateView(), which derives the page from that state and creates, refreshes or drops the
 * screens. Data goes down to the screens as plain input structs, and requests come back through
 * the callbacks in them. Those callbacks hold a guarded pointer, because a screen or a caller may
 * keep them longer than the gate lives.
 */
#include "core/auth/RetailAuthGate.h"

#include "core/auth/WorkspaceStandIn.h"
#include "core/platform/PlatformServices.h"
#include "core/theme/PemuTheme.h"
#include "core/util/NumberText.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/TabOrder.h"
#include "features/auth/RetailLoginScreen.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QWidget* makeLoadingPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("loadingPage"));
    // A plain child widget does not paint its palette's window colour unless this is set.
    page->setAutoFillBackground(true);
    QPalette colours = page->palette();
    colours.setColor(QPalette::Window, QColor::fromRgba(PemuTheme::pageBackground));
    page->setPalette(colours);
    auto* layout = new QVBoxLayout(page);
    auto* spinner = new pemu::CircularSpinner(30, page);
    spinner->setStrokeWidth(2.5);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

// An id of a user or company map as a whole number; 0 when it has none.
long long idOf(const Json& map)
{
    if (!map.is_object())
        return 0;
    const auto id = map.find("id");
    return id == map.end() ? 0 : pemu::truncatedInteger(*id).value_or(0);
}

// What a callback of a gate that is gone does.
QCoro::Task<void> nothingToDo()
{
    co_return;
}

QCoro::Task<std::optional<QString>> nothingToSay()
{
    co_return std::nullopt;
}

void dropPage(QStackedLayout* pages, QWidget* page)
{
    // Later, not now: the page may be the one whose callback is running.
    pages->removeWidget(page);
    // Taking a widget out of the layout neither hides it nor changes its parent, so without this
    // it could stay visible until the deferred deletion runs.
    page->hide();
    page->deleteLater();
}

}  // namespace

RetailAuthGate::RetailAuthGate(PemuLanguage language, LanguageCallback onLanguageChanged,
                               WorkspaceFactory makeWorkspace, QWidget* parent)
    : QWidget(parent), m_language(language), m_onLanguageChanged(std::move(onLanguageChanged)),
      m_makeWorkspace(std::move(makeWorkspace))
{
    setObjectName(QStringLiteral("authGate"));
    m_state.api = std::make_shared<RetailApi>();
    try {
        // On an exception the pointer stays null, which authenticate() answers with false.
        m_state.localAuth = &pemu::PlatformServices::localUserVerification();
    } catch (const std::exception&) {
        // Without the service every verification counts as refused.
    }
    if (!m_makeWorkspace) {
        m_makeWorkspace = [](const WorkspaceInputs& inputs, QWidget* parent) {
            return new pemu::WorkspaceStandIn(inputs, parent);
        };
    }

    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_loadingPage = makeLoadingPage(this);
    m_pages->addWidget(m_loadingPage);
    // The pages must exist before restore() is called: a QCoro task runs at once up to its first
    // wait and may update the view itself. The task goes on although its return value is dropped
    // here.
    updateView();
    restore();
}

RetailAuthGate::~RetailAuthGate()
{
    // The chooser lives on the window; deleted later, it answers nothing to a gate that is gone.
    if (m_branchChooser)
        m_branchChooser->deleteLater();
}

void RetailAuthGate::applyLanguage(PemuLanguage language)
{
    if (language == m_language)
        return;
    m_language = language;
    updateView();
}

RetailLoginScreen* RetailAuthGate::loginScreen() const
{
    return m_loginScreen;
}

pemu::BottomSheet* RetailAuthGate::branchChooser() const
{
    return m_branchChooser;
}

RetailAuthGate::Page RetailAuthGate::page() const
{
    // Loading wins over the session, so a page is shown for each combination of the two.
    if (m_state.loading)
        return Page::loading;
    return m_state.session ? Page::workspace : Page::login;
}

LoginScreenInputs RetailAuthGate::loginInputs() const
{
    // The callbacks call operations that change the gate, hence the cast in this const method.
    const QPointer<RetailAuthGate> gate(const_cast<RetailAuthGate*>(this));
    LoginScreenInputs inputs;
    inputs.language = m_language;
    inputs.onLanguageChanged = m_onLanguageChanged;
    inputs.onLogin = [gate](QString loginText, QString password, bool enableQuickUnlock) {
        return gate ? gate->login(std::move(loginText), std::move(password), enableQuickUnlock) : nothingToDo();
    };
    inputs.onQuickUnlock = [gate] {
        if (gate)
            gate->quickUnlock();
    };
    // Both are needed: after a sign-out the saved session is empty, so quick unlock is not offered
    // even if its flag is still set.
    inputs.canQuickUnlock = m_state.savedSession.has_value() && m_state.quickUnlockOn;
    inputs.error = m_state.error;
    inputs.busy = m_state.busy;
    return inputs;
}

WorkspaceInputs RetailAuthGate::workspaceInputs() const
{
    const QPointer<RetailAuthGate> gate(const_cast<RetailAuthGate*>(this));
    WorkspaceInputs inputs;
    inputs.language = m_language;
    inputs.onLanguageChanged = m_onLanguageChanged;
    inputs.onSwitchBranch = [gate](long long branchId) { return gate ? gate->switchBranch(branchId) : nothingToSay(); };
    inputs.onLogout = [gate] { return gate ? gate->logout() : nothingToDo(); };
    // Without a session the inputs carry the language and the callbacks, and the other fields keep
    // their defaults.
    if (!m_state.session)
        return inputs;

    const RetailSession& session = *m_state.session;
    inputs.userName = session.userName();
    inputs.companyName = session.companyName();
    inputs.branchName = session.branchName();
    for (const SessionBranch& branch : session.branches())
        inputs.branches.push_back(branch);
    inputs.activeBranchId = session.activeBranchId();
    inputs.companyId = idOf(session.company());
    inputs.userId = idOf(session.user());
    inputs.accessToken = session.accessToken();
    inputs.permissions = session.permissions();
    inputs.offline = session.offline();
    return inputs;
}

// Call this after each change of m_state. It first drops pages that no longer fit, then creates
// the needed page or hands fresh inputs to the existing one. A failed sign-in therefore keeps the
// same login screen object, and a branch switch the same workspace.
void RetailAuthGate::updateView()
{
    if (!m_state.session && m_workspaceWidget) {
        dropPage(m_pages, m_workspaceWidget);
        m_workspaceWidget = nullptr;
        // This raw pointer is cleared together with its widget, as it must not be used once the
        // widget is deleted.
        m_workspace = nullptr;
    }
    if ((m_state.loading || m_state.session) && m_loginScreen) {
        dropPage(m_pages, m_loginScreen);
        m_loginScreen = nullptr;
    }

    switch (page()) {
    case Page::loading:
        m_pages->setCurrentWidget(m_loadingPage);
        break;
    case Page::login:
        if (m_loginScreen) {
            m_loginScreen->setInputs(loginInputs());
        } else {
            m_loginScreen = new RetailLoginScreen(loginInputs(), this);
            m_pages->addWidget(m_loginScreen);
        }
        m_pages->setCurrentWidget(m_loginScreen);
        break;
    case Page::workspace:
        if (m_workspaceWidget) {
            m_workspace->setInputs(workspaceInputs());
        } else {
            m_workspace = m_makeWorkspace(workspaceInputs(), this);
            m_workspaceWidget = m_workspace->widget();
            m_pages->addWidget(m_workspaceWidget);
            // Made current before the focus is set, since a hidden widget cannot take the keyboard
            // focus at once.
            m_pages->setCurrentWidget(m_workspaceWidget);
            // The page that had the focus is gone: the keyboard starts at the workspace's first
            // control, as Tab would reach it, instead of nowhere.
            if (QWidget* first = pemu::firstTabStop(m_workspaceWidget))
                first->setFocus(Qt::OtherFocusReason);
        }
        m_pages->setCurrentWidget(m_workspaceWidget);
        break;
    }
    // Sent at the end of each call, even when the page stayed the same.
    Q_EMIT viewUpdated();
}
