#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/localization/PemuStrings.h"
#include "core/util/Json.h"
#include "features/catalog/ProductCatalogController.h"
#include "features/purchases/RetailPurchasesInputs.h"
#include "features/reports/RetailReportsInputs.h"
#include "features/sales/RetailSalesInputs.h"
#include "features/settings/RetailSettingsInputs.h"
#include "features/workspace/WorkspaceSection.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// What the workspace hands each section's screen, in the order of the screen's inputs. The
// workspace builds these afresh on every change from its own inputs (see SectionWiring.h).

struct DashboardInputs {
    bool compact = false;  // the workspace is narrower than 760
    WorkspaceMode mode = WorkspaceMode::pharmacy;
    std::function<void(WorkspaceMode)> onModeChanged;
    std::function<void(WorkspaceSection)> onOpenSection;
    QString branchName;
    QString companyName;
    bool offline = false;
    qint64 userId = 0;
    qint64 companyId = 0;
    qint64 branchId = 0;
    PemuStrings strings{PemuLanguage::arabic};
};

// The sales section takes RetailSalesInputs (features/sales).

// The purchases section takes RetailPurchasesInputs (features/purchases).

// The products section takes ProductCatalogInputs (features/catalog).

struct RetailInventoryInputs {
    PemuLanguage language = PemuLanguage::arabic;
    QString accessToken;
    qint64 userId = 0;
    qint64 companyId = 0;
    qint64 branchId = 0;
    bool offline = false;
    bool canView = false;
};

// The reports section takes RetailReportsInputs (features/reports).

// The settings section takes RetailSettingsInputs (features/settings).
