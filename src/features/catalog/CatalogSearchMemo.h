#pragma once

#include "features/catalog/CatalogFilter.h"

#include <QString>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace pemu {

// The last answers of one search index under one set of filters, so that a keystroke seldom
// costs a pass over every product: a text that holds an earlier one (typing on) is looked for
// only among that text's products, and an earlier text (erasing) is answered from memory.
class CatalogSearchMemo {
public:
    std::vector<int> visible(const std::shared_ptr<const CatalogSearchIndex>& index, const CatalogFilters& filters,
                             const QString& searchText, const ExpiryWindow& window);

private:
    struct Answer {
        std::string key;  // the search text as looked for
        std::vector<int> rows;
    };
    static constexpr std::size_t kAnswersKept = 24;

    bool sameQuestion(const std::shared_ptr<const CatalogSearchIndex>& index, const CatalogFilters& filters,
                      const ExpiryWindow& window) const;

    // Held, so that no later index can take its address while answers to it are kept.
    std::shared_ptr<const CatalogSearchIndex> m_index;
    CatalogFilters m_filters;
    ExpiryWindow m_window;
    std::deque<Answer> m_answers;  // the newest first
};

}  // namespace pemu
