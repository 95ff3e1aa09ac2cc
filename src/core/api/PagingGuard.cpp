#include "core/api/PagingGuard.h"

#include "core/util/NumberText.h"

#include <algorithm>
#include <cmath>

namespace pemu {

namespace {

constexpr std::size_t kPageMargin = 10;

// A positive whole count of the meta, else 0.
std::size_t metaCount(const Json& meta, const char* key)
{
    if (!meta.is_object())
        return 0;
    const auto found = meta.find(key);
    if (found == meta.end() || !found->is_number())
        return 0;
    const double value = found->get<double>();
    if (!std::isfinite(value) || value < 1 || value > double(PagingGuard::kMaxItems))
        return 0;
    return std::size_t(value);
}

}  // namespace

PagingGuard::PagingGuard(std::size_t requestedPerPage, std::size_t maxItems)
    : m_perPage(std::max<std::size_t>(requestedPerPage, 1)), m_maxItems(maxItems)
{
}

void PagingGuard::take(const Json& meta, const Json& items)
{
    ++m_pages;
    if (m_pages == 1) {
        if (const std::size_t perPage = metaCount(meta, "per_page"))
            m_perPage = perPage;
        std::size_t implied = m_maxItems / m_perPage + 1;
        if (const std::size_t total = metaCount(meta, "total"))
            implied = std::min(implied, 2 * ((total + m_perPage - 1) / m_perPage));
        if (const std::size_t lastPage = metaCount(meta, "last_page"))
            implied = std::min(implied, 2 * lastPage);
        m_pageLimit = implied + kPageMargin;
    }
    if (m_pages > m_pageLimit)
        throw PagingRunaway("more pages than the list can hold");

    std::size_t fresh = 0;
    if (items.is_array()) {
        m_items += items.size();
        for (const Json& item : items) {
            const auto id = item.is_object() ? item.find("id") : item.end();
            if (!item.is_object() || id == item.end() || m_seen.insert(valueText(*id)).second)
                ++fresh;
            else
                ++m_repeated;
        }
    }
    if (m_items > m_maxItems)
        throw PagingRunaway("more items than any list holds");
    if (m_repeated > kMaxRepeatedPages * m_perPage)
        throw PagingRunaway("the same items keep coming back");
    m_fruitless = fresh == 0 ? m_fruitless + 1 : 0;
    if (m_fruitless > kMaxFruitlessPages)
        throw PagingRunaway("pages keep coming with nothing new");
}

}  // namespace pemu
