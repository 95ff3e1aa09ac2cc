/*
 * Reads single values out of loosely typed catalog JSON, where a member may be missing, null, a
 * number or text. The readers take the pointer memberOf returns, with nullptr standing for a
 * missing member, and give a default or an empty optional instead of throwing on an unexpected
 * type.
 */
#include "features/catalog/CatalogValues.h"

#include "core/util/NumberText.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pemu {

// A member that holds null still gives a pointer, so callers can tell it from a missing one. The
// pointer leads into object and is good only while that lives unchanged.
const Json* memberOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    // Searched by hand: Json::find compares each name with the C text (a length count and a
    // comparison per member), and the catalog's screens look up millions of members.
    const std::string_view wanted(key);
    for (const auto& [name, value] : object.get_ref<const Json::object_t&>()) {
        // Equal lengths are checked first, which keeps memcmp inside both texts and stops "id"
        // from matching "id_text".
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

namespace {

// The first character that is no ASCII blank decides: an ASCII one means there is text, any other
// has Qt judge the whole string. Empty text is blank.
bool blankText(std::string_view text)
{
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            continue;
        // Other blanks (a no-break space) are left to Qt's reading of white space.
        return static_cast<unsigned char>(c) >= 0x80 && QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().isEmpty();
    }
    return true;
}

std::optional<double> priceInRange(double amount)
{
    if (!std::isfinite(amount) || amount < 0 || amount > kLargestAmount)
        return std::nullopt;
    return amount;
}

}  // namespace

// No value, null and blank text count as a price of 0, while unreadable text, an amount outside 0
// to kLargestAmount and other types give nullopt.
std::optional<double> readablePrice(const Json* value)
{
    if (value == nullptr || value->is_null())
        return 0.0;
    if (value->is_number())
        return priceInRange(value->get<double>());
    if (value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        if (blankText(text))
            return 0.0;
        const std::optional<double> amount = parseNumberText(text);
        return amount ? priceInRange(*amount) : std::nullopt;
    }
    return std::nullopt;
}

std::string productIdText(const Json& product)
{
    const Json* id = memberOf(product, "id");
    // Integers are by far the most common ids; their text needs no serializer.
    char digits[24];
    // Unsigned is tested first because is_number_integer is true for it too: 9223372036854775808
    // read as signed would turn negative.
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

// Text is turned into a number first, so both forms of an id end in the same truncatedInteger
// rule.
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
