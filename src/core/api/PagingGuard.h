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

// Bounds a download that follows a server's "more pages" answers, so a server that never says
// "no more" cannot keep it going, and its memory growing, for ever. Every page, in order, is
// handed to take(); it raises PagingRunaway when the download must end:
// - more pages than the first page's meta implies ("total" or "last_page"), with a generous
//   margin; without either, more than kMaxItems could fill at the page size;
// - more than kMaxItems items in all;
// - more than kMaxRepeatedPages pages' worth of items received twice (by "id"), or
//   kMaxFruitlessPages pages in a row that bring nothing new: a cursor that creeps on while
//   the same items come back.
class PagingGuard {
public:
    static constexpr std::size_t kMaxItems = 2'000'000;
    static constexpr std::size_t kMaxRepeatedPages = 5;
    static constexpr std::size_t kMaxFruitlessPages = 50;

    // `requestedPerPage`: the page size asked for (the meta's "per_page" wins when it has one);
    // `maxItems` is kMaxItems but in tests.
    explicit PagingGuard(std::size_t requestedPerPage, std::size_t maxItems = kMaxItems);

    void take(const Json& meta, const Json& items);

    std::size_t pages() const { return m_pages; }

private:
    std::size_t m_perPage;
    std::size_t m_maxItems;
    std::size_t m_pageLimit = 0;  // set by the first page
    std::size_t m_pages = 0;
    std::size_t m_items = 0;
    std::size_t m_repeated = 0;
    std::size_t m_fruitless = 0;
    std::unordered_set<std::string> m_seen;
};

}  // namespace pemu
