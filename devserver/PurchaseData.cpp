/*
 * Keeps a branch's purchase invoices as JSON objects in memory and works out their money fields.
 * Seeding, creation and editing all write the raw fields first and then run settleTotals, so the
 * list filters and the summary rows read finished amounts instead of computing them again.
 * Creation also stores the answer built for an operation uuid, which answerFor gives back for a
 * resend. The list and the lookups hand out pointers into the maps, and nothing here erases an
 * invoice, so a pointer keeps naming the same one, though a later update changes what it shows.
 */
#include "devserver/PurchaseData.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pemu::devserver {

namespace {

using Json = PurchaseData::Json;

struct SupplierCurrency {
    long long supplierId;
    const char* currency;
};

// Importers bill in dollars; the local stores in dinars.
constexpr SupplierCurrency kDollarSuppliers[] = {{2, "USD"}, {4, "USD"}, {7, "USD"}};

// A supplier outside the table falls back to dinars: id 2 gives "USD", id 3 gives "IQD".
std::string supplierCurrency(long long supplierId)
{
    for (const SupplierCurrency& entry : kDollarSuppliers) {
        if (entry.supplierId == supplierId)
            return entry.currency;
    }
    return "IQD";
}

// Rounds to two decimals with halves away from zero: 0.125 becomes 12.5, then 13, then 0.13.
double roundedCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// A missing key, a null or a text that is no number counts as 0, so sums need no checks of their
// own. The text "15000" counts as 15000.
double amount(const Json& purchase, const char* key)
{
    const auto it = purchase.find(key);
    return it == purchase.end() ? 0.0 : numericValue(*it).value_or(0.0);
}

std::string lowered(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which the bytes of Arabic UTF-8 text become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string textOf(const Json& value)
{
    return value.is_string() ? value.get<std::string>() : std::string();
}

// A small deterministic generator, so every start serves the same invoices.
struct Random {
    std::uint64_t state;
    int below(int bound)
    {
        // The multiplication is meant to overflow: unsigned arithmetic wraps modulo 2^64, which is
        // part of the generator.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Uses the high bits, since the low bits of this kind of generator repeat after short
        // cycles. The result runs from 0 to bound - 1, and bound must be above 0 or the remainder
        // divides by zero.
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(bound));
    }
};

// Counts in whole days, so month and year ends need no special case: "2026-03-01" less 1 day gives
// "2026-02-28". A part that cannot be read keeps its default from the line below.
std::string dateDaysBefore(const std::string& today, int days)
{
    int year = 2026, month = 1, day = 1;
    std::sscanf(today.c_str(), "%d-%d-%d", &year, &month, &day);
    using namespace std::chrono;
    const sys_days date = sys_days(std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month))
                                   / std::chrono::day(static_cast<unsigned>(day)))
                          - std::chrono::days(days);
    const year_month_day ymd(date);
    char text[16];
    // The zero padding matters: list compares dates as text, which follows the calendar only at
    // fixed width.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

// The line's value before rounding. 10 pieces at 2.5 with 10 percent off give 22.5; a fixed
// discount of 30 on the same line gives 0, not -5. A missing or unknown discount type takes
// nothing off.
double lineNet(const Json& line)
{
    const double quantity = amount(line, "quantity");
    const double cost = amount(line, "cost");
    const double value = amount(line, "line_discount_value");
    const std::string type = textOf(line.value("line_discount_type", Json()));
    const double discount = type == "percent" ? quantity * cost * value / 100.0 : type == "fixed" ? value : 0.0;
    return std::max(0.0, quantity * cost - discount);
}

// One matching line is enough. The number check comes before the conversion because category_id is
// null for a product without a category, and converting null would throw.
bool hasLine(const Json& purchase, const char* key, long long id)
{
    for (const Json& line : purchase.value("items", Json::array())) {
        const auto it = line.find(key);
        if (it != line.end() && it->is_number() && it->get<long long>() == id)
            return true;
    }
    return false;
}

}  // namespace

std::optional<double> numericValue(const Json& value)
{
    double number = 0;
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // Runs before strtod, which by itself would also take leading spaces, "inf", "nan" and
        // hexadecimal numbers.
        if (text.empty() || text.find_first_not_of("0123456789.-+eE") != std::string::npos)
            return std::nullopt;
        char* end = nullptr;
        number = std::strtod(text.c_str(), &end);
        // The whole text must be used up: "12-3" has only allowed characters, but strtod stops
        // after 12.
        if (end != text.c_str() + text.size())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // A text such as "1e999" parses to infinity, which would spoil every sum it enters.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

Json PurchaseData::suppliers(const Json& currencies)
{
    Json list = Json::array();
    for (const CatalogLookupItem& supplier : CatalogSeed::suppliers()) {
        const std::string code = supplierCurrency(supplier.id);
        // Stays 1 when the supplier's currency is not among the given ones.
        Json rate = 1;
        for (const Json& currency : currencies) {
            if (currency.value("code", "") == code)
                rate = currency.value("rate_to_base", Json(1));
        }
        list.push_back(Json{{"id", supplier.id}, {"name", supplier.name}, {"currency", code}, {"rate_to_base", rate}});
    }
    return list;
}

// Every draw comes from the branch's generator in a fixed order, so adding, removing or moving a
// call to below changes all the data after it. Invoice ids run on across the branches, while the
// draws of one branch do not depend on the others. Without products no invoice is made.
PurchaseData PurchaseData::seeded(const std::vector<long long>& branchIds, const std::vector<CatalogItem>& products,
                                  int perBranch, const std::string& today)
{
    static const char* const kPaymentTypes[] = {"cash", "cash", "credit", "partial"};
    static const char* const kNotes[] = {"", "فاتورة رقم ", "INV-", "طلبية شهرية ", ""};
    const std::vector<CatalogLookupItem> supplierList = CatalogSeed::suppliers();
    PurchaseData data;
    for (long long branchId : branchIds) {
        Random random{0xBEEFULL + static_cast<std::uint64_t>(branchId)};
        for (int i = 0; i < perBranch && !products.empty(); ++i) {
            const CatalogLookupItem& supplier = supplierList[static_cast<std::size_t>(random.below(static_cast<int>(supplierList.size())))];
            const std::string currency = supplierCurrency(supplier.id);
            Json purchase = Json::object();
            purchase["id"] = data.m_nextId++;
            purchase["branch_id"] = branchId;
            purchase["supplier_id"] = supplier.id;
            purchase["supplier"] = Json{{"id", supplier.id}, {"name", supplier.name}};
            // Spreads the dates evenly, oldest first: with 40 invoices the first lies 365 days
            // back and the last 365 / 40 = 9 days, so within a branch the ids rise with the dates.
            purchase["date"] = dateDaysBefore(today, (perBranch - i) * 365 / std::max(perBranch, 1));
            const char* note = kNotes[random.below(5)];
            // An empty prefix leaves the notes empty; any other gets a number, such as "INV-1003"
            // for i = 3.
            purchase["notes"] = *note ? std::string(note) + std::to_string(1000 + i) : std::string();
            const std::string paymentType = kPaymentTypes[random.below(4)];
            purchase["payment_type"] = paymentType;
            purchase["paid_amount"] = 0;
            purchase["currency"] = currency;
            purchase["exchange_rate"] = currency == "USD" ? 1500.0 : 1.0;
            purchase["invoice_discount_type"] = random.below(5) == 0 ? "percent" : "none";
            purchase["invoice_discount_value"] = purchase["invoice_discount_type"] == "percent" ? 5 : 0;
            // Expenses are stored as text here; amount turns them into numbers when the totals are
            // made.
            purchase["shipping_expense"] = currency == "USD" ? "25" : "15000";
            purchase["customs_expense"] = "0";
            purchase["transport_expense"] = "0";
            purchase["labor_expense"] = "0";
            purchase["other_expense"] = "0";
            Json items = Json::array();
            const int lineCount = 1 + random.below(6);
            for (int l = 0; l < lineCount; ++l) {
                const CatalogItem& product = products[static_cast<std::size_t>(random.below(static_cast<int>(products.size())))];
                // Catalog prices are taken as dinars: a cost of 30000 becomes 20.00 dollars at
                // 1500.
                const double cost = currency == "USD" ? roundedCents(product.costPrice / 1500.0) : product.costPrice;
                const int quantity = 5 * (1 + random.below(20));
                // Line ids are the invoice id times ten plus the position. With at most six lines
                // they cannot collide: invoice 12 has 120 to 125.
                items.push_back(Json{{"id", purchase["id"].get<long long>() * 10 + l},
                                     {"type", "product"},
                                     {"product_id", product.id},
                                     {"product_name", product.name},
                                     {"category_id", product.categoryId ? Json(*product.categoryId) : Json()},
                                     {"product_unit_id", nullptr},
                                     {"quantity", quantity},
                                     {"paid_quantity", quantity},
                                     {"bonus_quantity", 0},
                                     {"cost", cost},
                                     {"sale_price", product.salePrice},
                                     {"batch_no", ""},
                                     {"expiry_date", ""},
                                     {"line_discount_type", "none"},
                                     {"line_discount_value", 0}});
            }
            purchase["items"] = std::move(items);
            if (paymentType == "partial")
                purchase["paid_amount"] = "1";  // settled below to half the total
            settleTotals(purchase);
            // Half the total is known only after the first settling, so a partial invoice is
            // settled twice. A total of 1000 gives 500 paid, and the second pass brings the due
            // amount and the status into line.
            if (paymentType == "partial") {
                purchase["paid_amount"] = roundedCents(purchase["total_amount"].get<double>() / 2);
                settleTotals(purchase);
            }
            purchase["created_at"] = textOf(purchase["date"]) + "T09:00:00.000000Z";
            // The id is read out first, because the next line moves the invoice away.
            const long long id = purchase["id"].get<long long>();
            data.m_purchases[id] = std::move(purchase);
        }
    }
    return data;
}

// Running it again on an unchanged invoice gives the same result. For one line of 10 at 5 with 10
// percent off, an invoice discount of 10 percent and 5 of expenses: gross 50, subtotal 45,
// discount 4.5, total 45.5.
void PurchaseData::settleTotals(Json& purchase)
{
    double gross = 0;     // quantity times cost over the lines
    double subtotal = 0;  // the same after each line's discount
    // A missing "items" becomes null here, which loops zero times and counts as 0 lines.
    Json& items = purchase["items"];
    for (Json& line : items) {
        line["line_total"] = roundedCents(lineNet(line));
        gross += amount(line, "quantity") * amount(line, "cost");
        // Adds the unrounded value, so cents lost on single lines do not pile up in the total.
        subtotal += lineNet(line);
    }
    const std::string discountType = textOf(purchase.value("invoice_discount_type", Json()));
    const double discountValue = amount(purchase, "invoice_discount_value");
    const double discount = discountType == "percent" ? subtotal * discountValue / 100.0
                            : discountType == "fixed"  ? discountValue
                                                       : 0.0;
    double expenses = 0;
    for (const char* key : {"shipping_expense", "customs_expense", "transport_expense", "labor_expense", "other_expense"})
        expenses += amount(purchase, key);
    const double total = roundedCents(std::max(0.0, subtotal - discount + expenses));
    const std::string paymentType = textOf(purchase.value("payment_type", Json()));
    // Only a partial payment uses the stored paid amount; cash is always paid in full and credit
    // not at all.
    const double paid = paymentType == "cash" ? total : paymentType == "credit" ? 0.0 : roundedCents(amount(purchase, "paid_amount"));
    purchase["items_count"] = items.size();
    // Items subtotal less line discounts, less the invoice discount, plus expenses is the total
    // (a discount never takes the total below 0, so only what it took off is shown).
    purchase["items_subtotal"] = roundedCents(gross);
    purchase["line_discount_total"] = roundedCents(gross - subtotal);
    // With subtotal 40, expenses 10 and a fixed discount of 70, the total is 0 and the discount
    // shown is 50. std::clamp needs an upper bound not below 0, so expenses must not be negative.
    purchase["invoice_discount_amount"] = roundedCents(std::clamp(discount, 0.0, subtotal + expenses));
    purchase["expenses_total"] = roundedCents(expenses);
    purchase["total_amount"] = total;
    purchase["paid_amount"] = paid;
    purchase["due_amount"] = roundedCents(std::max(0.0, total - paid));
    // A total of 0 counts as paid, even on credit, because 0 >= 0 is tested first.
    purchase["payment_status"] = paid >= total ? "paid" : paid > 0 ? "partial" : "unpaid";
}

// Each row has the same keys; a field the invoice lacks is null. The paid amount appears under two
// names, "paid_amount" and "paid_total".
Json PurchaseData::summaryOf(const Json& purchase)
{
    Json row = Json::object();
    for (const char* key : {"id", "supplier", "date", "items_count", "total_amount", "currency", "payment_status",
                            "payment_type", "paid_amount"}) {
        row[key] = purchase.value(key, Json());
    }
    row["paid_total"] = purchase.value("paid_amount", Json());
    row["due_amount"] = purchase.value("due_amount", Json());
    row["notes"] = purchase.value("notes", Json());
    return row;
}

// An invoice must pass every filter that is set. The pointers lead into m_purchases, whose nodes
// stay in place when others are added.
std::vector<const Json*> PurchaseData::list(long long branchId, const Filter& filter) const
{
    std::vector<const Json*> rows;
    for (const auto& [id, purchase] : m_purchases) {
        if (purchase.value("branch_id", 0LL) != branchId)
            continue;
        if (!filter.search.empty()) {
            const std::string supplier = lowered(textOf(purchase["supplier"].value("name", Json())));
            const std::string notes = lowered(textOf(purchase.value("notes", Json())));
            // The id matches on any part of its digits, so "12" also finds 112 and 120.
            if (supplier.find(filter.search) == std::string::npos && std::to_string(id).find(filter.search) == std::string::npos
                && notes.find(filter.search) == std::string::npos)
                continue;
        }
        if (filter.paymentStatus && textOf(purchase["payment_status"]) != *filter.paymentStatus)
            continue;
        if (filter.paymentType && textOf(purchase["payment_type"]) != *filter.paymentType)
            continue;
        if (filter.supplierId && purchase.value("supplier_id", 0LL) != *filter.supplierId)
            continue;
        if (filter.productId && !hasLine(purchase, "product_id", *filter.productId))
            continue;
        if (filter.categoryId && !hasLine(purchase, "category_id", *filter.categoryId))
            continue;
        // Dates in "YYYY-MM-DD" form sort as text in calendar order, so plain string comparison is
        // enough.
        const std::string date = textOf(purchase["date"]).substr(0, 10);
        if ((filter.from && date < *filter.from) || (filter.to && date > *filter.to))
            continue;
        if (filter.currency && textOf(purchase["currency"]) != *filter.currency)
            continue;
        const double total = amount(purchase, "total_amount");
        if ((filter.totalFrom && total < *filter.totalFrom) || (filter.totalTo && total > *filter.totalTo))
            continue;
        rows.push_back(&purchase);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Json* a, const Json* b) {
        const std::string da = textOf((*a)["date"]), db = textOf((*b)["date"]);
        // Ids are unique, so invoices of the same day have a fixed order and pages do not shift
        // between requests.
        return da != db ? da > db : (*a)["id"].get<long long>() > (*b)["id"].get<long long>();
    });
    return rows;
}

// An invoice of another branch gives null just as an unknown id does.
const Json* PurchaseData::find(long long branchId, long long id) const
{
    const auto it = m_purchases.find(id);
    if (it == m_purchases.end() || it->second.value("branch_id", 0LL) != branchId)
        return nullptr;
    return &it->second;
}

const Json* PurchaseData::answerFor(const std::string& operationUuid) const
{
    const auto it = m_answers.find(operationUuid);
    return it == m_answers.end() ? nullptr : &it->second;
}

// The caller must ask answerFor first: a repeated uuid would store a second invoice here and
// replace the remembered answer.
const Json& PurchaseData::create(Json purchase, const std::string& operationUuid,
                                 const std::function<Json(const Json&)>& answer)
{
    const long long id = m_nextId++;
    Json stored = Json::object();
    stored["id"] = id;
    for (auto& [key, value] : purchase.items()) {
        // An "id" in the incoming object is dropped so the one just assigned stands.
        if (key != "id")
            stored[key] = std::move(value);
    }
    settleTotals(stored);
    Json& kept = m_purchases[id] = std::move(stored);
    // Built after settling, so it holds the totals. It is a separate value that a later update
    // does not touch.
    m_answers[operationUuid] = answer(kept);
    return kept;
}

const Json& PurchaseData::update(long long branchId, long long id, const Json& changes, const std::string& editedAt)
{
    // Throws for an unknown id, so the caller must have found the invoice before.
    Json& purchase = m_purchases.at(id);
    // Keys absent from the changes keep their stored values, such as "created_at".
    for (const auto& [key, value] : changes.items())
        purchase[key] = value;
    // Set after the loop so they win over the same keys in the changes.
    purchase["branch_id"] = branchId;
    purchase["updated_at"] = editedAt;
    settleTotals(purchase);
    return purchase;
}

}  // namespace pemu::devserver
