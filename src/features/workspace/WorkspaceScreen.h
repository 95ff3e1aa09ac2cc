#pragma once

#include "core/auth/WorkspaceInputs.h"
#include "core/localization/LanguageAware.h"
#include "core/localization/PemuStrings.h"
#include "features/workspace/SectionScreen.h"
#include "features/workspace/WorkspaceRules.h"
#include "features/workspace/WorkspaceSection.h"

#include <QWidget>

namespace pemu {
class SectionHost;
namespace workspace {
class BottomNavigation;
class Dashboard;
class Sidebar;
class TopBar;
}  // namespace workspace
}  // namespace pemu

// The signed-in face of the application: the navigation (a sidebar from 1100 wide, else a
// bottom bar), the top bar above everything, and the current section's screen, built from plain
// values of the session. It owns only the current section and the dashboard's mode; branch
// switching, sign-out and the language go back through the callbacks of its inputs.
//
// New inputs (a language, a branch switch, a refreshed session) never rebuild what is shown:
// the section's screen keeps its state while its key stays the same.
class WorkspaceScreen : public QWidget, public WorkspaceView, public pemu::LanguageAware {
    Q_OBJECT

public:
    explicit WorkspaceScreen(WorkspaceInputs inputs, QWidget* parent = nullptr,
                             pemu::SectionScreens screens = pemu::defaultSectionScreens());
    ~WorkspaceScreen() override;

    QWidget* widget() override { return this; }
    void setInputs(const WorkspaceInputs& inputs) override;
    void applyLanguage(PemuLanguage language) override;
    const WorkspaceInputs& inputs() const { return m_inputs; }

    // The one way of changing the section: navigation, "More", back and the dashboard's cards.
    void selectSection(WorkspaceSection section);
    WorkspaceSection section() const { return m_state.section; }
    WorkspaceMode mode() const { return m_state.mode; }
    PemuStrings s() const { return PemuStrings(m_inputs.language); }

    pemu::WorkspaceLayout layoutMode() const { return m_layout; }
    pemu::workspace::TopBar* topBar() const { return m_topBar; }
    pemu::workspace::Sidebar* sidebar() const { return m_sidebar; }
    pemu::workspace::BottomNavigation* bottomNavigation() const { return m_bottomNavigation; }
    pemu::SectionHost* sectionHost() const { return m_host; }
    // The current section's screen.
    QWidget* sectionScreen() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct WorkspaceScreenState {
        WorkspaceSection section = WorkspaceSection::dashboard;
        WorkspaceMode mode = WorkspaceMode::pharmacy;
    };

    // Hands every part the current inputs, section and layout.
    void refresh();
    void presentSection();
    void setMode(WorkspaceMode mode);

    WorkspaceInputs m_inputs;
    WorkspaceScreenState m_state;
    pemu::SectionScreens m_screens;
    pemu::WorkspaceLayout m_layout;

    pemu::workspace::Sidebar* m_sidebar = nullptr;
    pemu::workspace::TopBar* m_topBar = nullptr;
    pemu::SectionHost* m_host = nullptr;
    pemu::workspace::BottomNavigation* m_bottomNavigation = nullptr;
};

// The factory the app installs in the sign-in gate.
WorkspaceView* makeWorkspace(const WorkspaceInputs& inputs, QWidget* parent);
