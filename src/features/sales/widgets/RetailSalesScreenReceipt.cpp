/*
 * Collects the finished receipt and the controller's current inputs, options and unsaved-changes
 * flag, then awaits the sale-complete dialog. The controller is read only before the await, so
 * nothing here depends on its state while the dialog is open.
 */
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SaleCompleteDialog.h"

namespace pemu {

QCoro::Task<> RetailSalesScreen::_showSaleComplete(Json receipt, bool queued, bool needsReview)
{
    const RetailSalesInputs& inputs = m_controller->inputs();
    SaleCompleteInputs dialog;
    dialog.language = inputs.language;
    dialog.receipt = std::move(receipt);
    dialog.queued = queued;
    dialog.needsReview = needsReview;
    dialog.notSaved = m_controller->hasUnsavedChanges();
    dialog.options = m_controller->state().options;
    dialog.branchName = inputs.branchName;
    dialog.companyName = inputs.companyName;
    QCoro::Task<> showing = showSaleComplete(this, std::move(dialog));
    co_await showing;
}

}  // namespace pemu
