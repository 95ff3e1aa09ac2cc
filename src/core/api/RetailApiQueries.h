#pragma once

#include <QString>

#include <optional>

namespace pemu {

// Optional filters of the sales list. Texts are written only when present and not empty.
struct SalesQuery {
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> paymentType;
    std::optional<QString> paymentStatus;
    std::optional<QString> currency;
    std::optional<int> perPage;  // 30 when absent
    std::optional<double> totalFrom;
    std::optional<double> totalTo;
};

// Optional filters of the purchase list.
struct PurchasesQuery {
    std::optional<QString> paymentStatus;
    std::optional<QString> paymentType;
    std::optional<long long> supplierId;
    std::optional<long long> productId;
    std::optional<long long> categoryId;
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> currency;
    std::optional<double> totalFrom;
    std::optional<double> totalTo;
    std::optional<int> page;  // 1 when absent
};

}  // namespace pemu
