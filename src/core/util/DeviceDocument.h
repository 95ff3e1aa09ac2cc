#pragma once

#include "core/util/Json.h"
#include "core/util/UtcTime.h"

#include <string>

// What the device files of one user, company and branch (sales, purchases) share: the scope
// check on reading, the form of their "saved_at" and how their lists are read.
namespace pemu {

// Whether a stored document names this scope: "user_id", "company_id" and "branch_id" equal by
// value (7 and 7.0 are the same id); a text "7" is never an id.
bool documentBelongsTo(const Json& document, long long userId, long long companyId, long long branchId);

// "saved_at": UTC ISO-8601 with milliseconds always and microseconds only when they are not
// zero ("...05.120Z", "...05.123456Z").
std::string deviceSaveTimeText(UtcTime time);

// The object elements of a list, in order (others dropped); anything else gives [].
Json objectElements(const Json& list);

}  // namespace pemu
