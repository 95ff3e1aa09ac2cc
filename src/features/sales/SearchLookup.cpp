#include "features/sales/SearchLookup.h"

#include <algorithm>

namespace pemu::sales {

std::vector<QString> codesToTry(const SearchLookup& lookup)
{
    std::vector<QString> codes = lookup.scanned ? lookup.candidates : std::vector<QString>{};
    const QString whole = lookup.scanned ? lookup.fieldText : lookup.code;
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
