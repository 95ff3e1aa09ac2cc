#pragma once

#include "devserver/CatalogData.h"

#include "core/util/Json.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pemu::devserver {

// One checked line of a sale body.
struct SaleLine {
    long long productId = 0;
    std::optional<long long> batchId;
    double quantity = 0;
    double factor = 1;
    double price = 0;
    std::string name;
    std::string unit;
};

// A sale body that passed every check, with what the server records of it.
struct CheckedSale {
    std::string uuid;
    std::vector<SaleLine> lines;
    double total = 0;
    double paidBase = 0;  // cash in the base currency, the foreign cash at its rate, the card amount
    std::string paymentType;
    std::string paidCurrency;
    std::string baseCurrency;
};

// Why a sale body is refused: the field and the message of a 422 answer.
struct SaleRejection {
    std::string field;
    std::string message;
};

// Checks a POST /sales body as the retail server does: the branch's register is the one open,
// every item names a known product (and batch, and unit of that product) with a quantity and a
// price within the server's limits, the branch has the stock for all items together counted in
// the product's own unit factors (never the client's), and the payment fits its
// type (cash covers the total, partial pays part of it and names a customer, credit names a
// customer, card pays the total) in a known currency.
std::variant<CheckedSale, SaleRejection> checkSale(const ::Json& body, long long branchId,
                                                   const ::Json* openRegister,
                                                   const CatalogData& catalog,
                                                   const ::Json& currencies);

}  // namespace pemu::devserver
