#include "features/inventory/InventoryColumnWidths.h"

#include <algorithm>
#include <numeric>

namespace pemu::inventory {

int wantedColumnWidth(int heading, int widestCell, int widest)
{
    return std::max(heading, std::min(widestCell, widest));
}

std::vector<int> fitColumnWidths(const std::vector<int>& wanted, const std::vector<int>& least, int available,
                                 int spareColumn)
{
    const std::size_t count = std::min(wanted.size(), least.size());
    std::vector<int> widths(wanted.begin(), wanted.begin() + std::ptrdiff_t(count));
    std::vector<long long> slack(count);
    for (std::size_t c = 0; c < count; ++c)
        slack[c] = std::max(0, wanted[c] - std::min(least[c], wanted[c]));
    const long long total = std::accumulate(widths.begin(), widths.end(), 0LL);
    const long long allSlack = std::accumulate(slack.begin(), slack.end(), 0LL);

    if (total <= available) {
        if (spareColumn >= 0 && std::size_t(spareColumn) < count)
            widths[std::size_t(spareColumn)] += int(available - total);
        return widths;
    }
    const long long excess = total - available;
    if (excess >= allSlack) {
        for (std::size_t c = 0; c < count; ++c)
            widths[c] -= int(slack[c]);
        return widths;
    }
    // Each column gives up its share of the excess, rounded down; what rounding leaves is taken
    // from the columns with slack left, one pixel each, so the columns fill the space exactly.
    long long taken = 0;
    for (std::size_t c = 0; c < count; ++c) {
        const long long share = slack[c] * excess / allSlack;
        widths[c] -= int(share);
        slack[c] -= share;
        taken += share;
    }
    for (std::size_t c = 0; taken < excess && c < count; ++c) {
        if (slack[c] > 0) {
            --widths[c];
            ++taken;
        }
    }
    return widths;
}

}  // namespace pemu::inventory
