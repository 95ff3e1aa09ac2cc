#include "features/catalog/CatalogValues.h"

#include "core/util/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pemu {

const Json* memberOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    // Searched by hand: Json::find compares each name with the C text (a length count and a
    // comparison per member), and the catalog's screens look up millions of members.
    const std::string_view wanted(key);
    for (const auto& [name, value] : object.get_ref<const Json::object_t&>()) {
        if (name.size() == wanted.size() && std::memcmp(name.data(), wanted.data(), wanted.size()) == 0)
            return &value;
    }
    return nullptr;
}

Json objectMaps(const Json* value)
{
    Json result = Json::array();
    if (value == nullptr || !value->is_array())
        return result;
    for (const Json& element : *value) {
        if (element.is_object())
            result.push_back(element);
    }
    return result;
}

std::string productIdText(const Json& product)
{
    const Json* id = memberOf(product, "id");
    // Integers are by far the most common ids; their text needs no serializer.
    char digits[24];
    if (id != nullptr && id->is_number_unsigned()) {
        const auto end = std::to_chars(digits, digits + sizeof digits, id->get<std::uint64_t>()).ptr;
        return std::string(digits, end);
    }
    if (id != nullptr && id->is_number_integer()) {
        const auto end = std::to_chars(digits, digits + sizeof digits, id->get<std::int64_t>()).ptr;
        return std::string(digits, end);
    }
    return valueText(id);
}

std::optional<long long> wholeId(const Json* value)
{
    if (value == nullptr)
        return std::nullopt;
    if (value->is_string()) {
        const std::optional<double> number = parseNumberText(value->get_ref<const std::string&>());
        if (!number)
            return std::nullopt;
        return truncatedInteger(Json(*number));
    }
    return truncatedInteger(*value);
}

}  // namespace pemu
