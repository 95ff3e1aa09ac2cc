#pragma once

#include "core/util/Json.h"
#include "features/sales/CheckoutSheetState.h"

#include <QString>

#include <stdexcept>
#include <string>

namespace pemu::sales {

// Everything of a sale that is not the payment: where and when it was made and what it holds.
struct SaleContext {
    long long branchId = 0;
    long long registerSessionId = 0;
    std::string uuid;          // the client sale UUID, also the queue entry's
    long long userId = 0;      // names the device the sale was made on
    std::string createdAt;     // UTC ISO-8601 with fractional seconds and "Z"
    QString baseCurrency;
    double cartTotal = 0;
    Json cart = Json::array();  // CartLine records, in cart order
};

// A sale body with a number that is not finite: JSON has no text for it and the server would
// read something else, so no such sale is made.
class SalePayloadError : public std::domain_error {
public:
    using std::domain_error::domain_error;
};

// The body of POST /sales: keys in the server's order, null and empty top-level values left
// out, and the paid fields written per payment type (card: the cart total as the card amount,
// added last; card and credit: nothing paid in cash or in another currency). Zeros are the
// integer 0, amounts real numbers. Raises SalePayloadError when a number would not be finite.
Json salePayload(const SaleContext& sale, const PaymentResult& payment);

// The queue entry checkout makes: uuid, state "queued", created_at and the payload.
Json queuedSale(const std::string& uuid, const std::string& createdAt, Json payload);

// The device id sales of this user carry.
std::string offlineDeviceId(long long userId);

// Whether every number in the value is finite.
bool hasOnlyFiniteNumbers(const Json& value);

}  // namespace pemu::sales
