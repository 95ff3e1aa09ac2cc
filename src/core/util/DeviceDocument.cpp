/*
 * Checks the scope of stored JSON documents, shortens their save times and filters their lists,
 * without shared state.
 */
#include "core/util/DeviceDocument.h"

namespace pemu {

namespace {

bool sameId(const Json& document, const char* key, long long id)
{
    const auto it = document.find(key);
    return it != document.end() && it->is_number() && *it == Json(id);
}

}  // namespace

bool documentBelongsTo(const Json& document, long long userId, long long companyId, long long branchId)
{
    return document.is_object() && sameId(document, "user_id", userId) && sameId(document, "company_id", companyId)
           && sameId(document, "branch_id", branchId);
}

std::string deviceSaveTimeText(UtcTime time)
{
    std::string text = time.toIsoString();  // "...05.123456Z"
    // Points at the last three of six fraction digits, just before the "Z": "05.120000Z" has "000"
    // there and becomes "05.120Z", while "05.123456Z" has "456" and stays. Fewer digits from
    // toIsoString would break this offset.
    const std::size_t micros = text.size() - 4;
    if (text.compare(micros, 3, "000") == 0)
        text.erase(micros, 3);
    return text;
}

Json objectElements(const Json& list)
{
    Json result = Json::array();
    if (!list.is_array())
        return result;
    for (const Json& element : list) {
        if (element.is_object())
            result.push_back(element);
    }
    return result;
}

}  // namespace pemu
