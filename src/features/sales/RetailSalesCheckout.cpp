// Checkout of the point of sale: the cart becomes a queued sale, saved on the device before
// anything is sent.
#include "features/sales/RetailSalesController.h"

#include "core/api/RetailApi.h"
#include "core/util/NumberText.h"
#include "core/util/Uuid.h"
#include "features/sales/SalePayload.h"
#include "features/sales/SalesValues.h"

#include <QPointer>
#include <QScopeGuard>
#include <QtDebug>

namespace pemu {

QString RetailSalesController::_uuid()
{
    return QString::fromStdString(uuidV4());
}

QCoro::Task<> RetailSalesController::checkout()
{
    // One checkout at a time: a second press, or a press while the last sale is still being
    // sent, does nothing.
    if (m_state.checkingOut || m_state.cart.empty() || _sessionId() <= 0 || m_state.busy || !m_askCheckout
        || !isShown())
        co_return;
    QPointer<RetailSalesController> self(this);
    const quint64 generation = m_generation;
    const Scope scope = currentScope();
    m_state.checkingOut = true;
    Q_EMIT changed();
    const auto finished = qScopeGuard([self] {
        if (self && self->m_state.checkingOut) {
            self->m_state.checkingOut = false;
            Q_EMIT self->changed();
        }
    });

    CheckoutSheetInputs sheet;
    sheet.language = m_inputs.language;
    sheet.total = sales::cartTotal(m_state.cart);
    sheet.baseCurrency = _baseCurrency();
    sheet.currencies = sales::tenderCurrencies(m_state.options, m_state.online);
    sheet.api = m_api;
    sheet.token = scope.token;
    sheet.branchId = scope.branchId;
    QCoro::Task<std::optional<PaymentResult>> asking = m_askCheckout(std::move(sheet));
    const std::optional<PaymentResult> payment = co_await asking;
    if (!payment || !self || !self->serves(generation))
        co_return;

    sales::SaleContext sale;
    sale.branchId = scope.branchId;
    sale.registerSessionId = _sessionId();
    sale.uuid = _uuid().toStdString();
    sale.userId = scope.userId;
    sale.createdAt = m_clock->now().toIsoString();
    sale.baseCurrency = _baseCurrency();
    sale.cartTotal = sales::cartTotal(m_state.cart);
    sale.cart = m_state.cart;
    Json payload;
    try {
        payload = sales::salePayload(sale, *payment);
    } catch (const sales::SalePayloadError& error) {
        // Nothing is queued; the cart stays for the cashier to correct.
        qWarning("point of sale: checkout of u%lld c%lld b%lld refused: %s", scope.userId, scope.companyId,
                 scope.branchId, error.what());
        notify(strings().saleNotBuilt());
        co_return;
    }

    // The sale is kept before anything is sent: queued, the cart emptied, the file written.
    m_state.queue.push_back(sales::queuedSale(sale.uuid, m_clock->now().toIsoString(), payload));
    m_state.cart = Json::array();
    Q_EMIT changed();
    try {
        co_await persist();
    } catch (const std::exception&) {
        // persist() has said so; the sale stays queued in memory and the next change or tick
        // writes it again.
    }
    if (!self || !self->serves(generation))
        co_return;
    Q_EMIT changed();

    if (m_state.online) {
        try {
            co_await syncQueue();
        } catch (const std::exception& error) {
            qWarning("point of sale: queue pass after checkout failed: %s", error.what());
        }
        if (!self || !self->serves(generation))
            co_return;
    }

    QCoro::Task<sales::CheckoutReceipt> choosing = _checkoutReceipt(payload, QString::fromStdString(sale.uuid));
    sales::CheckoutReceipt chosen = co_await choosing;
    if (!self || !self->serves(generation))
        co_return;
    QCoro::Task<> showing = _showSaleComplete(std::move(chosen.receipt), chosen.queued, chosen.needsReview);
    co_await showing;
}

}  // namespace pemu
