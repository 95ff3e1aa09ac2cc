#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemu {

// Form encoding of one key or value: letters, digits and - _ . ! ~ * ' ( ) kept, a space as
// "+", every other byte of the UTF-8 text as %XX (upper-case hex).
std::string formEncode(std::string_view text);

// "k1=v1&k2&k3=v3": pairs in the given order; a pair whose value is empty is the key alone.
std::string formQuery(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace pemu
