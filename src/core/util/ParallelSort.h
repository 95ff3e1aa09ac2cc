#pragma once

#include "core/util/WorkerPool.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pemu {

// std::stable_sort spread over the workers: equal items keep their order. Each of up to eight
// stretches is sorted on its own, then neighbours are merged pairwise. Short lists are sorted
// here. Blocking; safe to call from a worker.
template <typename T, typename Less>
void parallelStableSort(std::vector<T>& items, Less less)
{
    constexpr std::size_t kAlone = 8192;
    std::size_t parts = 1;
    while (parts < 8 && items.size() / (parts * 2) >= kAlone / 2)
        parts *= 2;
    if (parts == 1) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    const auto at = [&](std::size_t part) { return items.begin() + std::ptrdiff_t(items.size() * std::min(part, parts) / parts); };
    WorkerPool::forEachIndex(parts, [&](std::size_t part) { std::stable_sort(at(part), at(part + 1), less); });
    for (std::size_t width = 1; width < parts; width *= 2) {
        WorkerPool::forEachIndex(parts / (2 * width), [&](std::size_t merge) {
            const std::size_t first = merge * 2 * width;
            std::inplace_merge(at(first), at(first + width), at(first + 2 * width), less);
        });
    }
}

}  // namespace pemu
