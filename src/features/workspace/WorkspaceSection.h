#pragma once

#include <QString>

// The sections of the workspace, in the order of their indices.
enum class WorkspaceSection { dashboard = 0, sales = 1, purchases = 2, products = 3, inventory = 4, reports = 5, settings = 6 };

// The dashboard's mode; the workspace keeps it so it survives leaving the dashboard.
enum class WorkspaceMode { pharmacy = 0, retail = 1 };

namespace pemu {

// "WorkspaceSection.dashboard", ...
QString sectionText(WorkspaceSection section);

}  // namespace pemu
