/*
 * Answers customer searches from a list that starts with demo rows and lives as long as the
 * module. A request must first pass the selling check of SalesRoutes; then its search text is
 * trimmed, lowered and looked for in names and phones. The server runs the handler under its data
 * lock, which guards the list.
 */
#include "devserver/CustomerRoutes.h"

#include "devserver/SalesRoutes.h"

#include <algorithm>
#include <cctype>

namespace pemu::devserver {

namespace {

// Customers a pharmacy would have: Arabic, Kurdish and Latin names, one without a phone.
std::vector<Json> demoCustomers()
{
    struct Row {
        const char* name;
        const char* phone;
    };
    static const Row rows[] = {
        {"سارة محمود", "07711112222"},        {"حسين علي", "07801234567"},
        {"زينب جاسم", "07705556677"},         {"Ali Hassan", "07501239876"},
        {"هەورێ عەزیز", "07501112233"},       {"مريم كاظم", "07712223344"},
        {"Omar Khalid", "07709998877"},       {"فاطمة حسين", "07801234000"},
        {"صيدلية النور - حساب آجل", nullptr}, {"Sara Ahmed", "07719990011"},
    };
    std::vector<Json> customers;
    long long id = 301;
    for (const Row& row : rows) {
        Json customer = Json::object();
        customer["id"] = id++;
        customer["name"] = row.name;
        // A missing phone is stored as JSON null, so the "phone" key still exists for search() to
        // read.
        customer["phone"] = row.phone != nullptr ? Json(row.phone) : Json();
        customers.push_back(std::move(customer));
    }
    return customers;
}

std::string latinLower(std::string text)
{
    // tolower needs a value in the unsigned char range; UTF-8 bytes of Arabic letters would be
    // negative as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // For "  ali " the first kept index is 2 and the last 4, so 4 - 2 + 1 = 3 characters are
    // taken.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The needle must already be in lower case, since just the value is lowered here. A null phone
// never matches.
bool holds(const Json& value, const std::string& needle)
{
    return value.is_string() && latinLower(value.get<std::string>()).find(needle) != std::string::npos;
}

}  // namespace

CustomerRoutes::CustomerRoutes(DevServer& server) : m_server(server), m_customers(demoCustomers())
{
    server.handle("GET", "/sales/customers", [this](RouteContext& context) { search(context); });
}

void CustomerRoutes::search(RouteContext& context)
{
    SalesRoutes* sales = m_server.module<SalesRoutes>();
    if (sales == nullptr) {
        context.error(500, "Sales routes are missing.");
        return;
    }
    // Nothing is written here on refusal, so the answer is left to sellingBranch.
    if (!sales->sellingBranch(context, Json(context.query("branch_id").value_or(""))))
        return;
    const std::string needle = latinLower(trimmed(context.query("q").value_or("")));
    Json data = Json::array();
    for (const Json& customer : m_customers) {
        if (data.size() == kMaxResults)
            break;
        // Reading a const object with [] needs the key to exist, so customers added by tests need
        // both keys.
        if (needle.empty() || holds(customer["name"], needle) || holds(customer["phone"], needle))
            data.push_back(customer);
    }
    context.json(200, Json{{"data", std::move(data)}});
}

}  // namespace pemu::devserver
