/*
 * Turns the workspace's inputs into the narrower set each section's screen takes. Every function
 * is a plain mapping with no state: it copies the fields the screen needs and reduces the
 * permissions, through sectionFlags, to the few booleans that concern that section. The result is
 * a snapshot, so a change in the workspace reaches a screen only when these are called again.
 */
#include "features/workspace/SectionWiring.h"

#include "features/workspace/WorkspaceRules.h"

namespace pemu {

RetailSalesInputs salesInputs(const WorkspaceInputs& inputs)
{
    // The values are matched to the struct's fields by position. Neighbouring ids share a type, so
    // swapping two of them would still compile; keep this order in step with the struct.
    return RetailSalesInputs{inputs.language,  inputs.accessToken,
                             inputs.userId,    inputs.companyId,
                             inputs.activeBranchId, inputs.offline,
                             sectionFlags(inputs.permissions).canSell,
                             inputs.companyName, inputs.branchName};
}

RetailPurchasesInputs purchasesInputs(const WorkspaceInputs& inputs)
{
    return RetailPurchasesInputs{inputs.language, inputs.accessToken, inputs.userId, inputs.companyId,
                                 inputs.activeBranchId, inputs.offline,
                                 sectionFlags(inputs.permissions).canManagePurchases};
}

ProductCatalogInputs productsInputs(const WorkspaceInputs& inputs)
{
    const SectionFlags flags = sectionFlags(inputs.permissions);
    return ProductCatalogInputs{inputs.language, inputs.accessToken, inputs.userId, inputs.companyId,
                                inputs.activeBranchId, inputs.offline, flags.canViewProducts, flags.canManageProducts};
}

RetailInventoryInputs inventoryInputs(const WorkspaceInputs& inputs)
{
    return RetailInventoryInputs{inputs.language, inputs.accessToken, inputs.userId, inputs.companyId,
                                 inputs.activeBranchId, inputs.offline,
                                 sectionFlags(inputs.permissions).canViewInventory};
}

RetailReportsInputs reportsInputs(const WorkspaceInputs& inputs)
{
    const SectionFlags flags = sectionFlags(inputs.permissions);
    // The screen is handed a JSON array in every case: a null or an object in branches becomes an
    // empty array.
    return RetailReportsInputs{inputs.language,
                               inputs.accessToken,
                               inputs.activeBranchId,
                               inputs.branches.is_array() ? inputs.branches : Json::array(),
                               flags.canViewSalesReports,
                               flags.canViewPurchaseReports,
                               flags.canViewInventoryReports,
                               flags.canViewExpenses,
                               flags.canViewSessions,
                               flags.canViewReturns};
}

RetailSettingsInputs settingsInputs(const WorkspaceInputs& inputs)
{
    const SectionFlags flags = sectionFlags(inputs.permissions);
    // The callback lets the settings screen send a language choice back up to the workspace.
    return RetailSettingsInputs{inputs.language,    inputs.onLanguageChanged, inputs.accessToken,
                                inputs.companyName, inputs.userName,          inputs.offline,
                                flags.canViewSettings, flags.canManageSettings};
}

}  // namespace pemu
