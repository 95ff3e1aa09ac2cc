/*
 * Feeds the sales controller's state to the receipt functions and passes the finished receipt to
 * the completion hook. Both receipt members pack the options, recent sales and present time into a
 * context, and the checkout one adds a way to fetch the sale's detail.
 */
#include "core/api/RetailApi.h"
#include "features/sales/RetailSalesController.h"

// The controller's receipt members: the checkout's last steps.

namespace pemu {

Json RetailSalesController::_localReceipt(const Json& payload, const QString& uuid, bool queued, bool needsReview) const
{
    return sales::localReceipt(payload, uuid, queued, needsReview,
                               sales::ReceiptContext{m_state.options, m_state.recentSales, m_clock->now()});
}

QCoro::Task<sales::CheckoutReceipt> RetailSalesController::_checkoutReceipt(Json payload, QString uuid)
{
    const Scope scope = currentScope();
    sales::ReceiptContext context{m_state.options, m_state.recentSales, m_clock->now()};
    // Holds its own API handle and a copy of the scope, so a later change of branch or token does
    // not alter this request.
    sales::SaleDetailFetch fetch = [api = m_api, scope](long long saleId) {
        return api->saleDetail(scope.branchId, saleId, scope.token);
    };
    QCoro::Task<sales::CheckoutReceipt> choosing = sales::checkoutReceipt(
        std::move(payload), std::move(uuid), m_state.queue, m_state.online, std::move(context), std::move(fetch));
    co_return co_await choosing;
}

QCoro::Task<> RetailSalesController::_showSaleComplete(Json receipt, bool queued, bool needsReview)
{
    if (!m_showSaleComplete || !isShown())
        co_return;
    QCoro::Task<> showing = m_showSaleComplete(std::move(receipt), queued, needsReview);
    co_await showing;
}

}  // namespace pemu
