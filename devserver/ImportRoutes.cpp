/*
 * Answers an uploaded purchase invoice image with a canned reading, chosen by a text entry
 * embedded in a PNG rather than by the picture itself. importImage checks the form fields and the
 * user's rights in turn, pngText pulls the entry out of the file, and demoReading turns it into
 * invoice lines built on catalog products. An accepted image without a known entry still gets a
 * 200 answer, with an empty header and empty lists. The route asks for a token, so the handler can
 * dereference context.user.
 */
#include "devserver/ImportRoutes.h"

#include "devserver/CatalogRoutes.h"

#include <algorithm>
#include <limits>

namespace pemu::devserver {

namespace {

bool startsWith(const std::string& bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Reads 4 bytes, most significant first: 00 00 01 02 gives 258. The caller must make sure that at
// + 4 stays within bytes.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::optional<long long> wholeNumber(const std::string& text)
{
    // Up to 18 digits always fit a long long, so stoll cannot overflow. Signs, spaces and empty
    // text are refused, while "007" gives 7.
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(text);
}

bool hasPermission(const DemoUser& user, const std::string& permission)
{
    return std::find(user.permissions.begin(), user.permissions.end(), permission) != user.permissions.end();
}

// A matched line as the server gives it back for the invoice: a product line of the catalog.
Json strongLine(const Json& product, double quantity, double cost)
{
    // The first unit in the list is used; without one the id is null and the name falls back to
    // base_unit_name. The const operator[] does not create missing keys, so the product must hold
    // those read here.
    const Json& units = product["units"];
    const Json unitId = units.is_array() && !units.empty() ? units[0].value("id", Json()) : Json();
    const Json unitName = units.is_array() && !units.empty() ? units[0].value("name", Json()) : product["base_unit_name"];
    return Json{{"type", "product"},           {"product_id", product["id"]},   {"product_unit_id", unitId},
                {"product_name", product["name"]}, {"product_unit_name", unitName}, {"quantity", quantity},
                {"paid_quantity", quantity},   {"bonus_quantity", 0},           {"cost", cost},
                {"line_discount_type", "none"}, {"line_discount_value", 0}};
}

Json suggestion(const Json& product, double cost)
{
    const Json& units = product["units"];
    const bool hasUnit = units.is_array() && !units.empty();
    return Json{{"type", "product"},
                {"product_id", product["id"]},
                {"product_unit_id", hasUnit ? units[0].value("id", Json()) : Json()},
                {"product_name", product["name"]},
                {"product_unit_name", hasUnit ? units[0].value("name", Json()) : product["base_unit_name"]},
                {"cost", cost},
                {"batch_no", nullptr},
                {"expiry_date", nullptr}};
}

}  // namespace

ImportRoutes::ImportRoutes(DevServer& server) : m_server(server)
{
    // The handler captures this, so the module must live as long as the route can be called.
    server.handle("POST", "/purchases/import-image", [this](RouteContext& context) { importImage(context); });
}

bool ImportRoutes::looksLikeImage(const std::string& bytes)
{
    using namespace std::string_view_literals;
    // Goes by leading bytes, not by file name or declared type. The sv literals keep the zero
    // bytes inside the two TIFF signatures, where a conversion from const char* would stop short.
    return startsWith(bytes, "\x89PNG\r\n\x1a\n"sv) || startsWith(bytes, "\xff\xd8\xff"sv) || startsWith(bytes, "GIF87a"sv)
           || startsWith(bytes, "GIF89a"sv) || startsWith(bytes, "BM"sv) || startsWith(bytes, "II*\0"sv)
           || startsWith(bytes, "MM\0*"sv) || (startsWith(bytes, "RIFF"sv) && bytes.compare(8, 4, "WEBP") == 0);
}

std::string ImportRoutes::pngText(const std::string& bytes, const std::string& key)
{
    // The first chunk follows the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the
    // data and a 4-byte CRC.
    std::size_t at = 8;
    if (!startsWith(bytes, std::string_view("\x89PNG\r\n\x1a\n", 8)))
        return {};
    while (at + 8 <= bytes.size()) {
        const std::size_t length = bigEndian32(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        const std::size_t data = at + 8;
        // The loop condition keeps data within bytes.size(), so the subtraction cannot wrap. A
        // chunk claiming more bytes than remain ends the search with an empty result.
        if (length > bytes.size() - data)
            return {};
        const std::string chunk = bytes.substr(data, length);
        const std::size_t nul = chunk.find('\0');
        if (nul != std::string::npos && chunk.substr(0, nul) == key) {
            if (type == "tEXt")
                return chunk.substr(nul + 1);
            // iTXt: keyword, compression flag and method, language, translated keyword, text.
            if (type == "iTXt" && nul + 2 < chunk.size() && chunk[nul + 1] == 0) {
                // With a 3-letter key, nul is 3, the flag is at 4, the method at 5 and the
                // language starts at 6. If language and translated keyword are both empty, their
                // terminators are at 6 and 7 and the text starts at 8. Compressed text, with a
                // nonzero flag, is passed over.
                const std::size_t language = chunk.find('\0', nul + 3);
                const std::size_t translated = language == std::string::npos ? language : chunk.find('\0', language + 1);
                if (translated != std::string::npos)
                    return chunk.substr(translated + 1);
            }
        }
        if (type == "IEND")
            break;
        at = data + length + 4;
    }
    return {};
}

void ImportRoutes::importImage(RouteContext& context)
{
    const httplib::Request& request = context.request;
    // A missing field becomes an empty string, which wholeNumber refuses, so it gets the same 422
    // as a malformed one.
    const std::optional<long long> branchId =
        wholeNumber(request.has_file("branch_id") ? request.get_file_value("branch_id").content : std::string());
    if (!branchId) {
        context.validationError("branch_id", "حقل الفرع مطلوب.");
        return;
    }
    if (!DemoData::mayUseBranch(*context.user, *branchId) || context.data.findBranch(*branchId) == nullptr) {
        context.error(403, "لا تملك صلاحية الوصول إلى هذا الفرع.");
        return;
    }
    if (!hasPermission(*context.user, "purchases.manage")) {
        context.error(403, "لا تملك صلاحية إدارة المشتريات.");
        return;
    }
    if (!request.has_file("image") || request.get_file_value("image").filename.empty()) {
        context.validationError("image", "حقل الصورة مطلوب.");
        return;
    }
    // Binding to a member of a returned object extends that object's life, so bytes stays valid
    // even if get_file_value returns by value.
    const std::string& bytes = request.get_file_value("image").content;
    if (bytes.size() > kMaxImageBytes) {
        context.validationError("image", "يجب ألا يتجاوز حجم الصورة 10240 كيلوبايت.");
        return;
    }
    if (!looksLikeImage(bytes)) {
        context.validationError("image", "يجب أن يكون الملف صورة من نوع: jpg, jpeg, png, bmp, webp, gif, tif, tiff.");
        return;
    }
    // A file that is not PNG or lacks the key takes the empty fallback. Naming the result keeps it
    // alive while items() is iterated below.
    Json data = demoReading(pngText(bytes, kDemoKey), *branchId)
                    .value_or(Json{{"header", Json::object()}, {"strong_items", Json::array()},
                                   {"review_lines", Json::array()}});
    Json answer = Json::object();
    // Only requests that pass every check use up a number; handlers run one at a time, so a plain
    // increment is enough.
    answer["session_id"] = m_nextSession++;
    for (auto& [key, value] : data.items())
        answer[key] = value;
    context.json(200, Json{{"data", std::move(answer)}});
}

std::optional<Json> ImportRoutes::demoReading(const std::string& name, long long branchId)
{
    if (name != "pharmacy-1" && name != "pharmacy-2" && name != "pharmacy-3")
        return std::nullopt;
    Json products = Json::array();
    if (auto* catalog = m_server.module<CatalogRoutes>()) {
        catalog->withCatalog([&](CatalogData& data) {
            products = data.page(branchId, 0, 8, std::nullopt).products;
        });
    }
    // The readings index up to products[7], so eight entries are needed. Without a catalog module
    // the array stays empty and this branch is taken too.
    if (products.size() < 8)
        return Json{{"header", Json::object()}, {"strong_items", Json::array()}, {"review_lines", Json::array()}};

    // Products 0 and 1 are matched lines, 2 to 4 suggestions. The review lines differ in shape:
    // one has name, batch and expiry, the others raw_text, and cost is a number or the string
    // "2.10".
    if (name == "pharmacy-1") {
        Json review = Json::array();
        review.push_back(Json{{"name", "Amoxiclav 625 tabs"}, {"quantity", 12}, {"cost", 3.25}, {"batch_no", "AMX-77"},
                              {"expiry_date", "2027-03-31"},
                              {"suggestions", Json::array({suggestion(products[2], 3.0), suggestion(products[3], 3.5)})}});
        review.push_back(Json{{"raw_text", "Vit C 1000 effervescent x 6 @ 2.10"}, {"quantity", 6}, {"cost", "2.10"},
                              {"suggestions", Json::array({suggestion(products[4], 2.1)})}});
        review.push_back(Json{{"raw_text", "Cold-chain handling fee"}, {"quantity", 1}, {"cost", 5},
                              {"suggestions", Json::array()}});
        return Json{{"header", {{"invoice_number", "PP-2025-0412"}, {"supplier_name", "pioneer pharmaceuticals "},
                                {"invoice_date", "2025-05-10"}}},
                    {"strong_items", Json::array({strongLine(products[0], 24, 1.75), strongLine(products[1], 10, 4.5)})},
                    {"review_lines", std::move(review)}};
    }
    if (name == "pharmacy-2") {
        return Json{{"header", {{"invoice_number", "ش-1187"}, {"supplier_name", "مذخر الشفاء"},
                                {"invoice_date", "2025-06-02T09:30:00"}}},
                    {"strong_items", Json::array({strongLine(products[5], 50, 1250), strongLine(products[6], 20, 3000),
                                                  strongLine(products[7], 5, 17500)})},
                    {"review_lines", Json::array()}};
    }
    // Reached only for pharmacy-3, as the other names have returned: no supplier name, no matched
    // lines and an invoice date that does not parse.
    Json review = Json::array();
    review.push_back(Json{{"raw_text", "Surgical gloves M (box 100)"}, {"quantity", 4}, {"cost", 7},
                          {"suggestions", Json::array({suggestion(products[1], 6.5)})}});
    return Json{{"header", {{"invoice_number", "HK/7781"}, {"invoice_date", "not a date"}}},
                {"strong_items", Json::array()},
                {"review_lines", std::move(review)}};
}

}  // namespace pemu::devserver
