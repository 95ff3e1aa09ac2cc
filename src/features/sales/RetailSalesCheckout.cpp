// Checkout of the point of sale: the cart becomes a queued sale, saved on the device before
// anything is sent.
#include "features/sales/RetailSalesController.h"

#include "core/api/RetailApi.h"
#include "core/util/NumberText.h"
#include "core/util/Uuid.h"
#include "features/sales/SalePayload.h"
#include "features/sales/SalesValues.h"

#include <QPointer>
#include <QtDebug>

namespace pemu {

namespace {

struct QueueFlags {
    bool queued = false;
    bool needsReview = false;
};

// Where the sale stands after the queue pass: still queued, refused into review, or gone from
// the queue because the server accepted it.
QueueFlags queueFlagsOf(const Json& queue, const std::string& uuid)
{
    for (const Json& entry : queue) {
        const Json& id = sales::field(entry, "uuid");
        if (!id.is_string() || id.get_ref<const std::string&>() != uuid)
            continue;
        const Json& state = sales::field(entry, "state");
        const bool review = state.is_string() && state.get_ref<const std::string&>() == "needs_review";
        return QueueFlags{!review, review};
    }
    return {};
}

}  // namespace

QString RetailSalesController::_uuid()
{
    return QString::fromStdString(uuidV4());
}

Json RetailSalesController::_localReceipt(const Json& payload, const QString& uuid, bool queued, bool needsReview) const
{
    // Until the receipts are built the sale is shown by what identifies it.
    Json receipt = Json::object();
    receipt["invoice_no"] = uuid.left(8).toStdString();
    receipt["items"] = sales::field(payload, "items");
    receipt["receipt_status"] = needsReview ? "draft" : (queued ? "queued" : "saved");
    return receipt;
}

QCoro::Task<> RetailSalesController::checkout()
{
    if (m_state.cart.empty() || _sessionId() <= 0 || m_state.busy || !m_askCheckout || !isShown())
        co_return;
    QPointer<RetailSalesController> self(this);
    const quint64 generation = m_generation;
    const Scope scope = currentScope();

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

    const QString uuid = QString::fromStdString(sale.uuid);
    const QueueFlags flags = queueFlagsOf(m_state.queue, sale.uuid);
    Json receipt = _localReceipt(payload, uuid, flags.queued, flags.needsReview);
    if (!flags.queued && !flags.needsReview && m_state.online) {
        QCoro::Task<Json> fetching = serverReceiptOr(std::move(receipt), uuid, scope);
        receipt = co_await fetching;
        if (!self || !self->serves(generation))
            co_return;
    }
    if (m_showSaleComplete) {
        QCoro::Task<> showing = m_showSaleComplete(std::move(receipt), flags.queued, flags.needsReview);
        co_await showing;
    }
}

QCoro::Task<Json> RetailSalesController::serverReceiptOr(Json localReceipt, QString uuid, Scope scope)
{
    const std::string key = uuid.toStdString();
    std::optional<long long> saleId;
    for (const Json& row : m_state.recentSales) {
        const Json& rowUuid = sales::field(row, "client_sale_uuid");
        if (rowUuid.is_string() && rowUuid.get_ref<const std::string&>() == key) {
            saleId = truncatedInteger(sales::field(row, "id"));
            break;
        }
    }
    if (!saleId)
        co_return localReceipt;
    const std::shared_ptr<RetailApi> api = m_api;
    try {
        QCoro::Task<Json> call = api->saleDetail(scope.branchId, *saleId, scope.token);
        const Json answer = co_await call;
        const Json& data = sales::field(answer, "data");
        Json receipt = data.is_object() ? data : localReceipt;
        receipt["receipt_status"] = "saved";
        receipt["client_sale_uuid"] = key;
        co_return receipt;
    } catch (const std::exception& error) {
        // The receipt made on the device serves as well.
        qWarning("point of sale: the server copy of sale %lld could not be fetched: %s", *saleId, error.what());
    }
    co_return localReceipt;
}

}  // namespace pemu
