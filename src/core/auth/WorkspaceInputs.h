#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// What the sign-in gate hands the workspace: plain values of the session and callbacks back to
// the gate, never the session or the API client.
struct WorkspaceInputs {
    PemuLanguage language = PemuLanguage::arabic;
    std::function<void(PemuLanguage)> onLanguageChanged;
    QString userName;
    QString companyName;
    QString branchName;
    Json branches = Json::array();  // the session's branch maps, in the session's order
    long long activeBranchId = 0;
    long long companyId = 0;
    long long userId = 0;
    QString accessToken;
    QStringList permissions;
    // The gate's branch switch: a message to show, or nothing.
    std::function<QCoro::Task<std::optional<QString>>(long long branchId)> onSwitchBranch;
    bool offline = false;
    std::function<QCoro::Task<void>()> onLogout;
};

// The workspace keeps its state (section, mode, open screens) while the gate hands it new inputs
// after a language change, a branch switch or a refreshed session.
class WorkspaceView {
public:
    virtual ~WorkspaceView() = default;
    virtual QWidget* widget() = 0;
    virtual void setInputs(const WorkspaceInputs& inputs) = 0;
};

// Makes the workspace for the first inputs; the gate owns the widget it returns.
using WorkspaceFactory = std::function<WorkspaceView*(const WorkspaceInputs& inputs, QWidget* parent)>;
