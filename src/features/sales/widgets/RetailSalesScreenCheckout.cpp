#include "features/sales/widgets/RetailSalesScreen.h"

#include "core/widgets/BottomSheet.h"
#include "features/sales/DetachedTask.h"
#include "features/sales/widgets/CheckoutSheet.h"

#include <QPointer>

namespace pemu {

void RetailSalesScreen::installCheckout()
{
    QPointer<RetailSalesScreen> self(this);
    m_controller->setCheckoutAsker([self](CheckoutSheetInputs inputs) -> QCoro::Task<std::optional<PaymentResult>> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->_openCheckoutSheet(std::move(inputs));
    });
}

void RetailSalesScreen::requestCheckout()
{
    Q_EMIT checkoutRequested();
    // Whichever way the sale ends (dismissed, completed and its dialog closed), the next
    // customer's scans go to the search field.
    startReturningFocus(m_controller->checkout(), "checkout");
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
