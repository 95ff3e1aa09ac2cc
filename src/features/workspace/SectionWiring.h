#pragma once

#include "core/auth/WorkspaceInputs.h"
#include "features/workspace/SectionInputs.h"

// Each section screen's inputs, from the workspace's inputs and its permission flags.
namespace pemu {

RetailSalesInputs salesInputs(const WorkspaceInputs& inputs);
RetailPurchasesInputs purchasesInputs(const WorkspaceInputs& inputs);
ProductCatalogInputs productsInputs(const WorkspaceInputs& inputs);
RetailInventoryInputs inventoryInputs(const WorkspaceInputs& inputs);
RetailReportsInputs reportsInputs(const WorkspaceInputs& inputs);
RetailSettingsInputs settingsInputs(const WorkspaceInputs& inputs);

}  // namespace pemu
