/*
 * Measures a paged download page by page and throws once a bound is passed. The first page's meta
 * fixes the page size and the page limit; later pages are checked against these and against
 * running totals of items, bytes and repeated ids. So one guard serves one download, and each page
 * is handed over once, in order.
 */
#include "core/api/PagingGuard.h"

#include "core/util/NumberText.h"

#include <algorithm>
#include <cmath>

namespace pemu {

namespace {

constexpr std::size_t kPageMargin = 10;
// What one allocation costs beyond its bytes: the allocator's header and rounding.
constexpr std::size_t kAllocationOverhead = 16;

// A positive whole count of the meta, below `ceiling`, else 0.
std::size_t metaCount(const Json& meta, const char* key, std::size_t ceiling)
{
    if (!meta.is_object())
        return 0;
    const auto found = meta.find(key);
    if (found == meta.end() || !found->is_number())
        return 0;
    const double value = found->get<double>();
    // A count equal to the ceiling passes; a larger one becomes 0, which take() treats as not
    // given, so the fixed limits stay in force. The range check also comes before the cast, which
    // cuts fractions: 2.7 gives 2.
    if (!std::isfinite(value) || value < 1 || value > double(ceiling))
        return 0;
    return std::size_t(value);
}

std::size_t textBytes(const std::string& text)
{
    // Short texts live inside the string object itself.
    return text.capacity() > 15 ? text.capacity() + 1 + kAllocationOverhead : 0;
}

}  // namespace

std::size_t approximateHeldBytes(const Json& value)
{
    // The node itself is counted by whoever holds it (a list, a member table, a pointer).
    switch (value.type()) {
    case Json::value_t::object: {
        const auto& members = value.get_ref<const Json::object_t&>();
        std::size_t bytes = sizeof(Json::object_t) + kAllocationOverhead
                            + members.capacity() * sizeof(Json::object_t::value_type) + kAllocationOverhead;
        // The table size above already covers each member's own node; the recursion adds only what
        // key and value hold outside it.
        for (const auto& [key, member] : members)
            bytes += textBytes(key) + approximateHeldBytes(member);
        return bytes;
    }
    case Json::value_t::array: {
        const auto& elements = value.get_ref<const Json::array_t&>();
        std::size_t bytes = sizeof(Json::array_t) + kAllocationOverhead + elements.capacity() * sizeof(Json)
                            + kAllocationOverhead;
        for (const Json& element : elements)
            bytes += approximateHeldBytes(element);
        return bytes;
    }
    case Json::value_t::string:
        return sizeof(Json::string_t) + kAllocationOverhead + textBytes(value.get_ref<const std::string&>());
    default:
        return 0;
    }
}

// The page size is at least 1 because take() divides by it.
PagingGuard::PagingGuard(std::size_t requestedPerPage, PagingLimits limits)
    : m_perPage(std::max<std::size_t>(requestedPerPage, 1)), m_limits(limits)
{
}

void PagingGuard::take(const Json& meta, const Json& items)
{
    ++m_pages;
    if (m_pages == 1) {
        if (const std::size_t perPage = metaCount(meta, "per_page", m_limits.items))
            m_perPage = perPage;
        std::size_t implied = m_limits.pages;
        // A total of 1,000 at 50 a page is 20 pages, so at most 2 * 20 + 10 = 50 are allowed.
        if (const std::size_t total = metaCount(meta, "total", m_limits.items))
            implied = std::min(implied, 2 * ((total + m_perPage - 1) / m_perPage) + kPageMargin);
        if (const std::size_t lastPage = metaCount(meta, "last_page", m_limits.pages))
            implied = std::min(implied, 2 * lastPage + kPageMargin);
        m_pageLimit = implied;
    }
    if (m_pages > m_pageLimit)
        throw PagingRunaway("more pages than the list can hold");

    std::size_t fresh = 0;
    if (items.is_array()) {
        m_items += items.size();
        m_heldBytes += approximateHeldBytes(items);
        for (const Json& item : items) {
            const auto id = item.is_object() ? item.find("id") : item.end();
            // An item without an id cannot be recognised again and counts as new each time, so
            // only the page, item and byte bounds apply to it.
            if (!item.is_object() || id == item.end() || m_seen.insert(valueText(*id)).second)
                ++fresh;
            else
                ++m_repeated;
        }
    }
    if (m_items > m_limits.items)
        throw PagingRunaway("more items than any list holds");
    if (m_heldBytes > m_limits.heldBytes)
        throw PagingRunaway("more memory than any list takes");
    // Repeats add up over the whole download, not in a row: at 50 a page, 250 are allowed.
    if (m_repeated > kMaxRepeatedPages * m_perPage)
        throw PagingRunaway("the same items keep coming back");
    // An empty page counts as fruitless too; a single new item starts the run over.
    m_fruitless = fresh == 0 ? m_fruitless + 1 : 0;
    if (m_fruitless > kMaxFruitlessPages)
        throw PagingRunaway("pages keep coming with nothing new");
}

}  // namespace pemu
