/*
 * Fills the SectionScreens table with one factory per section. The dashboard's factory returns the
 * screen itself, while the other six go through screenFactory, which wraps each new widget in a
 * SectionScreenAdapter that forwards setInputs to it. No screen is built here; that happens when a
 * factory is called with inputs and a parent.
 */
#include "features/workspace/SectionScreen.h"

#include "features/catalog/widgets/ProductCatalogScreen.h"
#include "features/inventory/widgets/RetailInventoryScreen.h"
#include "features/purchases/widgets/RetailPurchasesScreen.h"
#include "features/reports/widgets/RetailReportsScreen.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/settings/widgets/RetailSettingsScreen.h"
#include "features/workspace/Dashboard.h"
#include "features/workspace/SectionStandIn.h"

namespace pemu {

namespace {

template <typename Inputs>
SectionFactory<Inputs> standIn(WorkspaceSection section)
{
    return [section](const Inputs& inputs, QWidget* parent) -> SectionScreen<Inputs>* {
        return new SectionStandIn<Inputs>(section, inputs, parent);
    };
}

}  // namespace

SectionScreens defaultSectionScreens()
{
    SectionScreens screens;
    // Dashboard converts directly to SectionScreen<DashboardInputs>*, so it needs no adapter. The
    // return type is spelled out so that the lambda gives back the base pointer.
    screens.dashboard = [](const DashboardInputs& inputs, QWidget* parent) -> SectionScreen<DashboardInputs>* {
        return new workspace::Dashboard(inputs, parent);
    };
    // Each section's own screen takes the place of its stand-in here.
    screens.sales = pemu::screenFactory<RetailSalesInputs, RetailSalesScreen>();
    screens.purchases = pemu::screenFactory<RetailPurchasesInputs, RetailPurchasesScreen>();
    screens.products = pemu::screenFactory<ProductCatalogInputs, ProductCatalogScreen>();
    screens.inventory = pemu::screenFactory<RetailInventoryInputs, RetailInventoryScreen>();
    screens.reports = pemu::screenFactory<RetailReportsInputs, reports::RetailReportsScreen>();
    screens.settings = pemu::screenFactory<RetailSettingsInputs, RetailSettingsScreen>();
    return screens;
}

}  // namespace pemu
