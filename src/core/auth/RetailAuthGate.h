#pragma once

#include "core/api/RetailApi.h"
#include "core/auth/WorkspaceInputs.h"
#include "core/localization/LanguageAware.h"
#include "core/localization/PemuLanguage.h"
#include "core/session/RetailSession.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QStackedLayout;
class RetailLoginScreen;
struct LoginScreenInputs;

namespace pemu {
class BottomSheet;
class LocalUserVerification;
}  // namespace pemu

// The home of the application: it owns the session of the running program and shows the
// loading page, the login screen or the workspace. At start it restores the saved session
// (asking the local user verification first when quick unlock is on) and refreshes it; without
// a connection it may open it offline within the grace of the last online contact. It signs in,
// unlocks, switches branches and signs out, and hands the screens plain values and callbacks.
//
// Every operation checks after each wait that the gate still exists and otherwise stops
// without touching anything.
class RetailAuthGate : public QWidget, public pemu::LanguageAware {
    Q_OBJECT

public:
    using LanguageCallback = std::function<void(PemuLanguage)>;

    struct RetailAuthGateState {
        // Shared so that an operation still running when the gate goes keeps its client.
        std::shared_ptr<RetailApi> api;
        pemu::LocalUserVerification* localAuth = nullptr;
        std::optional<RetailSession> session;       // present: signed in
        std::optional<RetailSession> savedSession;  // last read from or written to the store
        bool loading = true;
        bool busy = false;
        bool quickUnlockOn = false;
        std::optional<QString> error;  // shown on the login screen
    };

    enum class Page { loading, login, workspace };

    // Without a workspace factory a stand-in shows the user, company and branch names.
    RetailAuthGate(PemuLanguage language, LanguageCallback onLanguageChanged, WorkspaceFactory makeWorkspace = {},
                   QWidget* parent = nullptr);
    ~RetailAuthGate() override;

    void applyLanguage(PemuLanguage language) override;
    PemuLanguage language() const { return m_language; }

    const RetailAuthGateState& state() const { return m_state; }
    Page page() const;
    RetailLoginScreen* loginScreen() const;
    // The workspace while it is shown (its widget is the gate's child).
    WorkspaceView* workspace() const { return m_workspaceWidget ? m_workspace : nullptr; }
    QWidget* workspaceWidget() const { return m_workspaceWidget; }
    // The branch chooser while it is open.
    pemu::BottomSheet* branchChooser() const;

    // The inputs the workspace gets for the present session (also handed to it on each change).
    WorkspaceInputs workspaceInputs() const;

Q_SIGNALS:
    // After every change of what is shown or of the state behind it.
    void viewUpdated();

private:
    QString t(const char* ar, const char* en, const char* ku) const { return pemu::t(m_language, ar, en, ku); }

    QCoro::Task<void> restore();
    QCoro::Task<void> login(QString loginText, QString password, bool enableQuickUnlock);
    QCoro::Task<void> quickUnlock();
    QCoro::Task<bool> authenticate();
    QCoro::Task<void> activate(RetailSession session);
    QCoro::Task<std::optional<long long>> chooseBranch(RetailSession session);
    QCoro::Task<std::optional<QString>> switchBranch(long long branchId);
    QCoro::Task<void> logout();

    // Signs out on the server and clears the stored session after a sign-in that failed once
    // the new session was stored; failures are ignored.
    QCoro::Task<void> dropStoredSignIn(QString token);
    void showQuickUnlockNotEnabled();

    LoginScreenInputs loginInputs() const;
    void updateView();

    PemuLanguage m_language;
    LanguageCallback m_onLanguageChanged;
    WorkspaceFactory m_makeWorkspace;
    RetailAuthGateState m_state;

    QStackedLayout* m_pages = nullptr;
    QWidget* m_loadingPage = nullptr;
    QPointer<RetailLoginScreen> m_loginScreen;
    WorkspaceView* m_workspace = nullptr;     // valid while its widget lives
    QPointer<QWidget> m_workspaceWidget;
    QPointer<pemu::BottomSheet> m_branchChooser;
};
