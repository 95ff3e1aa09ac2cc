#pragma once

#include "core/util/Json.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace pemu {

// A paged download that had to be stopped: the server kept announcing more pages than any
// real list holds. Its text is for the log only.
class PagingRunaway : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a paged download may hold and take, whatever the server says. A real branch catalog
// holds up to about 100,000 products: at 50 a page (a server may page by less than asked) that
// is 2,000 pages, and a few hundred megabytes in memory. A quarter more pages than that keeps
// a server paging by one item to a minute or two of round trips.
struct PagingLimits {
    std::size_t items = 250'000;
    std::size_t pages = 2'500;
    // The memory the items received take, as approximateHeldBytes() counts it: with the pages
    // being read and the rest of the app, the process stays under about a gigabyte.
    std::size_t heldBytes = std::size_t(640) << 20;
};

// Bounds a download that follows a server's "more pages" answers, so a server that never says
// "no more" cannot keep it going, and its memory growing, for ever. Every page, in order, is
// handed to take(); it raises PagingRunaway when the download must end:
// - more pages than the first page's meta implies ("total" or "last_page", in pages of its own
//   "per_page"), with a generous margin;
// - more pages, items or held bytes than the limits allow, whatever the meta claims: a server
//   that says it pages by 1 or holds two million products is not believed;
// - more than kMaxRepeatedPages pages' worth of items received twice (by "id"), or
//   kMaxFruitlessPages pages in a row that bring nothing new: a cursor that creeps on while
//   the same items come back.
class PagingGuard {
public:
    static constexpr std::size_t kMaxRepeatedPages = 5;
    static constexpr std::size_t kMaxFruitlessPages = 50;

    // `requestedPerPage`: the page size asked for (the meta's "per_page" wins when it has one).
    explicit PagingGuard(std::size_t requestedPerPage, PagingLimits limits = {});

    void take(const Json& meta, const Json& items);

    std::size_t pages() const { return m_pages; }

private:
    std::size_t m_perPage;
    PagingLimits m_limits;
    std::size_t m_pageLimit = 0;  // set by the first page
    std::size_t m_pages = 0;
    std::size_t m_items = 0;
    std::size_t m_heldBytes = 0;
    std::size_t m_repeated = 0;
    std::size_t m_fruitless = 0;
    std::unordered_set<std::string> m_seen;
};

// About the memory a value takes once read: its nodes, the lists and member tables that hold
// them, and texts beyond the in-place buffer, each allocation with the allocator's overhead.
std::size_t approximateHeldBytes(const Json& value);

}  // namespace pemu
