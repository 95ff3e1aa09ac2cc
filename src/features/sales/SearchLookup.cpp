#include "features/sales/SearchLookup.h"

#include <algorithm>

namespace pemu::sales {

std::vector<QString> codesToTry(const SearchLookup& lookup)
{
    std::vector<QString> codes = lookup.scanned ? lookup.candidates : std::vector<QString>{};
    const QString whole = lookup.scanned ? lookup.fieldText : lookup.code;
    // A scanner's first key or two may stand alone before a pause, typed into the field as if
    // by hand: the scan with them, once the scan alone has named nothing.
    if (!codes.empty() && whole.endsWith(codes.front())) {
        const QString scanned = codes.front();
        for (qsizetype before = 1; before <= kTypedBeforeScan && scanned.size() + before < whole.size(); ++before)
            codes.push_back(whole.right(scanned.size() + before));
    }
    if (!whole.trimmed().isEmpty() && std::find(codes.begin(), codes.end(), whole) == codes.end())
        codes.push_back(whole);
    return codes;
}

SearchFieldAfterLookup searchFieldAfterLookup(const SearchLookup& lookup, bool found, bool listsProducts)
{
    if (found)
        return {};
    if (lookup.scanned) {
        const QString named = lookup.whole || lookup.fieldText.trimmed().isEmpty() ? lookup.code : lookup.fieldText;
        return {named, true, true};
    }
    if (lookup.code.trimmed().isEmpty() || listsProducts)
        return {lookup.code, false, false};
    return {lookup.code, true, true};
}

}  // namespace pemu::sales
