#pragma once

#include <cstddef>

namespace pemu::devserver {

// What the server takes as an amount, a quantity or a rate: finite, far above any real invoice,
// and far below where a sum over a few thousand lines would lose its cents or overflow.
struct AmountLimits {
    static constexpr double kLargestAmount = 1e12;       // a price, cost, payment, expense or discount
    static constexpr double kLargestQuantity = 1e9;
    static constexpr double kSmallestQuantity = 0.000001; // a positive quantity below this is noise
    static constexpr double kSmallestRate = 0.000001;
    static constexpr double kLargestRate = 1e9;
    static constexpr std::size_t kMostLines = 2000;       // lines of one sale or purchase
};

}  // namespace pemu::devserver
