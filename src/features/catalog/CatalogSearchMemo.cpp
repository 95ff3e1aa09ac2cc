/*
 * Answers catalog searches from a short list of earlier answers kept in order of last use. A call
 * first drops the list if the index, filters or expiry window differ, then looks for the same key,
 * then for an earlier answer to narrow, and otherwise has the index go through all its products.
 */
#include "features/catalog/CatalogSearchMemo.h"

#include <algorithm>

namespace pemu {

bool CatalogSearchMemo::sameQuestion(const std::shared_ptr<const CatalogSearchIndex>& index,
                                     const CatalogFilters& filters, const ExpiryWindow& window) const
{
    return index == m_index && filters.category == m_filters.category && filters.supplier == m_filters.supplier
           && filters.status == m_filters.status && filters.quick == m_filters.quick && window.today == m_window.today
           && window.nearLimit == m_window.nearLimit;
}

std::vector<int> CatalogSearchMemo::visible(const std::shared_ptr<const CatalogSearchIndex>& index,
                                            const CatalogFilters& filters, const QString& searchText,
                                            const ExpiryWindow& window)
{
    if (!index)
        return {};
    if (!sameQuestion(index, filters, window)) {
        m_answers.clear();
        m_index = index;
        m_filters = filters;
        m_window = window;
    }
    // The normalized text is the key, so " Milk" and "milk " share one answer.
    std::string key = CatalogSearchIndex::searchKey(searchText);
    const auto known = std::find_if(m_answers.begin(), m_answers.end(), [&](const Answer& a) { return a.key == key; });
    if (known != m_answers.end()) {
        // Moved out before the erase, which invalidates the iterator; going back to the front
        // makes it the last to be dropped.
        Answer answer = std::move(*known);
        m_answers.erase(known);
        m_answers.push_front(std::move(answer));
        return m_answers.front().rows;
    }
    // The smallest earlier answer whose text this one holds: every product this text finds, it
    // found too.
    const Answer* narrowest = nullptr;
    for (const Answer& answer : m_answers) {
        if (key.find(answer.key) != std::string::npos && (narrowest == nullptr || answer.rows.size() < narrowest->rows.size()))
            narrowest = &answer;
    }
    std::vector<int> rows = narrowest != nullptr ? index->visibleAmong(narrowest->rows, filters, searchText, window)
                                                 : index->visible(filters, searchText, window);
    // The narrowing is finished by now, so dropping the oldest answer cannot pull the rows from
    // under narrowest.
    m_answers.push_front(Answer{std::move(key), rows});
    if (m_answers.size() > kAnswersKept)
        m_answers.pop_back();
    return rows;
}

}  // namespace pemu
