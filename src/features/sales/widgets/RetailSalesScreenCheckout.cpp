#include "features/sales/widgets/RetailSalesScreen.h"

#include "core/widgets/BottomSheet.h"
#include "features/sales/DetachedTask.h"
#include "features/sales/widgets/CheckoutSheet.h"
#include "features/sales/widgets/SalesProductsPane.h"

#include <QPointer>

namespace pemu {

void RetailSalesScreen::installCheckout()
{
    QPointer<RetailSalesScreen> self(this);
    m_controller->setCheckoutAsker([self](CheckoutSheetInputs inputs) -> QCoro::Task<std::optional<PaymentResult>> {
        if (!self)
            co_return std::nullopt;
        QCoro::Task<std::optional<PaymentResult>> asking = self->_openCheckoutSheet(std::move(inputs));
        std::optional<PaymentResult> payment = co_await asking;
        if (payment && self) {
            // The sale is being completed: the focus stays at the search field, and what is
            // scanned until its dialog closes is looked up then.
            self->m_productsView->holdLookups();
            self->m_productsView->returnFocus();
        }
        co_return payment;
    });
}

void RetailSalesScreen::requestCheckout()
{
    Q_EMIT checkoutRequested();
    // A press while a sale is under way does nothing; that sale gives the look-ups back.
    if (m_controller->state().checkingOut)
        return;
    sales::startDetached(checkoutAndLookUp(), "checkout");
}

QCoro::Task<> RetailSalesScreen::checkoutAndLookUp()
{
    QPointer<RetailSalesScreen> self(this);
    QCoro::Task<> selling = m_controller->checkout();
    co_await selling;
    if (!self)
        co_return;
    // Whichever way the sale ended (dismissed, completed and its dialog closed), the next
    // customer's scans go to the search field, and those made meanwhile are looked up now.
    SalesProductsPane* pane = self->m_productsView;
    pane->returnFocus();
    QCoro::Task<> releasing = pane->releaseLookups();
    co_await releasing;
}

QCoro::Task<std::optional<PaymentResult>> RetailSalesScreen::_openCheckoutSheet(CheckoutSheetInputs inputs)
{
    CheckoutSheet* sheet = CheckoutSheet::open(this, std::move(inputs));
    // The sheet lives on the window; a sale begun on this screen ends with it.
    connect(this, &QObject::destroyed, BottomSheet::of(sheet), &BottomSheet::dismiss);
    QCoro::Task<std::optional<PaymentResult>> chosen = sheet->result();
    co_return co_await chosen;
}

}  // namespace pemu
