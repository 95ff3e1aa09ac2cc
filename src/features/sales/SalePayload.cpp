/*
 * Builds the body sent for a sale and the queue entry that holds it until it is sent. salePayload
 * fills the fields from the sale and the payment, drops the empty ones, then overrides the paid
 * fields for card and credit, and last checks each number. The order matters: the overrides come
 * after the clean-up, and the check sees the final body.
 */
#include "features/sales/SalePayload.h"

#include "features/sales/SalesValues.h"

#include <array>
#include <cmath>

namespace pemu::sales {

namespace {

// The cart line keys a sale item carries, in order; the stock snapshot stays on the device.
constexpr std::array<const char*, 9> kItemKeys{"product_id", "product_unit_id", "stock_batch_id", "quantity", "price",
                                               "factor",     "barcode",         "product_name",   "unit_name"};

// Each item gets all nine keys, with null for what the line lacks. These nulls stay, since the
// clean-up in salePayload looks only at the top level.
Json saleItems(const Json& cart)
{
    Json items = Json::array();
    if (!cart.is_array())
        return items;
    for (const Json& line : cart) {
        Json item = Json::object();
        for (const char* key : kItemKeys)
            item[key] = field(line, key);
        items.push_back(std::move(item));
    }
    return items;
}

Json customerIdValue(const std::optional<long long>& id)
{
    return id ? Json(*id) : Json();
}

bool isNullOrEmptyText(const Json& value)
{
    return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
}

}  // namespace

std::string offlineDeviceId(long long userId)
{
    return "pemu-retail-mobile-" + std::to_string(userId);
}

Json salePayload(const SaleContext& sale, const PaymentResult& payment)
{
    const std::string base = sale.baseCurrency.toStdString();
    const std::string paidCurrency = payment.paidCurrency.toStdString();
    const bool inBase = paidCurrency == base;

    Json body = Json::object();
    body["branch_id"] = sale.branchId;
    body["register_session_id"] = sale.registerSessionId;
    body["offline_sale"] = true;
    body["client_sale_uuid"] = sale.uuid;
    body["offline_device_id"] = offlineDeviceId(sale.userId);
    body["offline_created_at"] = sale.createdAt;
    body["payment_type"] = payment.paymentType.toStdString();
    body["paid_currency"] = paidCurrency;
    // The amount goes into one of the two fields and the other gets 0. With base IQD, 20 paid in
    // USD gives paid_amount 0 and paid_amount_foreign 20.
    body["paid_amount"] = inBase ? Json(payment.amount) : Json(0);
    body["paid_amount_foreign"] = inBase ? Json(0) : Json(payment.amount);
    body["customer_id"] = customerIdValue(payment.customerId);
    body["customer_name"] = payment.customerName.toStdString();
    body["customer_phone"] = payment.customerPhone.toStdString();
    body["items"] = saleItems(sale.cart);

    // erase returns the element after the removed one, so the iterator moves on by itself only
    // when nothing was erased. Zeros and an empty item list are kept.
    for (auto it = body.begin(); it != body.end();) {
        if (isNullOrEmptyText(*it))
            it = body.erase(it);
        else
            ++it;
    }

    if (payment.paymentType == QLatin1String("card")) {
        body["paid_currency"] = base;
        body["paid_amount"] = 0;
        body["paid_card_amount"] = sale.cartTotal;
        body["paid_amount_foreign"] = 0;
    } else if (payment.paymentType == QLatin1String("credit")) {
        body["paid_currency"] = base;
        body["paid_amount"] = 0;
        body["paid_amount_foreign"] = 0;
    }

    // Cart values were copied into the items as they stood, so the check has to cover the whole
    // body and not just the payment.
    if (!hasOnlyFiniteNumbers(body))
        throw SalePayloadError("a number of the sale is not finite");
    return body;
}

Json queuedSale(const std::string& uuid, const std::string& createdAt, Json payload)
{
    Json entry = Json::object();
    entry["uuid"] = uuid;
    // The queue pass sends only entries in this state.
    entry["state"] = "queued";
    entry["created_at"] = createdAt;
    entry["payload"] = std::move(payload);
    return entry;
}

// Goes down through arrays and objects and stops at the first bad number; integers, texts, null
// and empty containers pass.
bool hasOnlyFiniteNumbers(const Json& value)
{
    if (value.is_number_float())
        return std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const Json& element : value) {
            if (!hasOnlyFiniteNumbers(element))
                return false;
        }
    }
    return true;
}

}  // namespace pemu::sales
