#pragma once

#include "core/auth/WorkspaceInputs.h"

class QLabel;
class QPushButton;

namespace pemu {

// The signed-in page until the workspace shell takes its place: who is signed in, where, and
// a way to sign out.
class WorkspaceStandIn : public QWidget, public WorkspaceView {
    Q_OBJECT
public:
    explicit WorkspaceStandIn(const WorkspaceInputs& inputs, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void setInputs(const WorkspaceInputs& inputs) override;

private:
    WorkspaceInputs m_inputs;
    QLabel* m_company;
    QLabel* m_user;
    QLabel* m_branch;
    QPushButton* m_signOut;
};

}  // namespace pemu
