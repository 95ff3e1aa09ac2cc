/*
 * Fills a branch with generated sales and works out what is left to return of a sale. The
 * generator draws from a small number sequence seeded by the branch id and hands each sale to
 * recordSale, so generated sales get ids, rows and details just as real ones do. returnableLines
 * and returnedTotal store no running figures: they go through the branch's returns on each call
 * and match them by sale_id and, for lines, by sale_item_id. The line ids must therefore come out
 * the same on every call.
 */
#include "devserver/SalesData.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>

// The recorded history of the stand-in server's point of sale: generated demo sales with their
// lines, and what of each sale can still be returned.

namespace pemu::devserver {

namespace {

// The days before a date, as YYYY-MM-DD (proleptic Gregorian, UTC).
std::string daysBefore(const std::string& today, int days)
{
    std::tm date{};
    date.tm_year = std::stoi(today.substr(0, 4)) - 1900;
    date.tm_mon = std::stoi(today.substr(5, 2)) - 1;
    // The day may fall to zero or below here; timegm carries it into earlier months. 2026-12-15
    // less 20 days gives day -5 of December, which becomes 2026-11-25.
    date.tm_mday = std::stoi(today.substr(8, 2)) - days;
    date.tm_hour = 12;
    const std::time_t time = timegm(&date);
    std::tm normal{};
    gmtime_r(&time, &normal);
    char text[40];  // room for any int the compiler cannot rule out
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", normal.tm_year + 1900, normal.tm_mon + 1, normal.tm_mday);
    return text;
}

// The sale line's id: its own "id" when it has one, else made from the sale and its place.
long long lineId(long long saleId, std::size_t index, const Json& item)
{
    const auto id = item.find("id");
    if (id != item.end() && id->is_number_integer())
        return id->get<long long>();
    // The first line of sale 5001 gets 500101. Recorded returns refer to these ids, so the stored
    // order of a sale's items must not change.
    return saleId * 100 + static_cast<long long>(index) + 1;
}

// Whole amounts as integers, as the server writes them (3, not 3.0).
Json wholeOrReal(double value)
{
    return std::floor(value) == value ? Json(static_cast<long long>(value)) : Json(value);
}

double numberOf(const Json& value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

}  // namespace

void SalesData::addDemoHistory(long long branchId, int count, const std::string& today, int days)
{
    static const char* customers[] = {"", "سارة محمود", "", "حسين علي", "Omar Saleh", "", "زينب كاظم", ""};
    static const struct {
        const char* name;
        const char* unit;
        double iqd;
    } products[] = {{"باراسيتامول 500 ملغ", "علبة", 2500},  {"أموكسيسيلين 250 ملغ", "علبة", 6000},
                    {"Vitamin C 1000 mg", "Box", 9000},      {"شراب السعال للأطفال", "قنينة", 4500},
                    {"ضماد طبي", "قطعة", 750},               {"Ibuprofen 400 mg", "Strip", 1500}};
    static const char* types[] = {"cash", "cash", "card", "credit", "partial", "transfer"};
    // Seeded from the branch alone, so branches differ while repeated runs agree. Unsigned
    // arithmetic wraps on overflow, which the sequence relies on.
    std::uint32_t seed = static_cast<std::uint32_t>(branchId) * 2654435761u + 17u;
    const auto next = [&seed](std::uint32_t below) {
        // Each call moves the sequence on, so adding, removing or reordering a call changes the
        // sales generated after it. The shift drops the low bits, which repeat in short cycles in
        // a generator of this kind.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    // Oldest first, so the list (newest first) ends with the oldest.
    for (int i = count - 1; i >= 0; --i) {
        const bool usd = next(4) == 0;
        const std::string type = types[next(6)];
        Json items = Json::array();
        double total = 0;
        const int lines = 1 + static_cast<int>(next(3));
        for (int line = 0; line < lines; ++line) {
            const auto& product = products[next(6)];
            const long long quantity = 1 + next(3);
            // Dollar prices are the dinar price at 1500 to the dollar, rounded to cents: 2500 / 15
            // is 166.67, rounded to 167, which gives 1.67.
            const double price = usd ? std::round(product.iqd / 15.0) / 100.0 : product.iqd;
            items.push_back(Json{{"name", product.name}, {"unit", product.unit}, {"quantity", quantity},
                                 {"price", wholeOrReal(price)}, {"line_total", wholeOrReal(quantity * price)}});
            total += quantity * price;
        }
        // Credit pays nothing, partial pays half, and the other types pay in full; the payment
        // status and the amount due follow from this.
        const double paid = type == "credit" ? 0.0 : type == "partial" ? total / 2 : total;
        Json detail = Json::object();
        // Spreads the sales evenly over the days: with 10 sales in 60 days, i = 9 lies 54 days
        // back and i = 0 is today. Minutes run from 10 to 59, so they need no leading zero.
        detail["date"] = daysBefore(today, (i * days) / std::max(count, 1)) + "T09:" + std::to_string(10 + next(50)) + ":00Z";
        detail["customer_name"] = customers[next(8)];
        detail["payment_type"] = type;
        detail["payment_status"] = paid >= total ? "paid" : paid > 0 ? "partial" : "unpaid";
        detail["items"] = std::move(items);
        detail["total"] = wholeOrReal(total);
        detail["paid_amount"] = wholeOrReal(paid);
        detail["paid_total"] = wholeOrReal(paid);
        detail["due_amount"] = wholeOrReal(total - paid);
        detail["currency"] = usd ? "USD" : "IQD";
        detail["session_id"] = nullptr;
        // recordSale puts each sale at the front of the list, so this loop must go from the oldest
        // to the newest.
        recordSale(branchId, std::move(detail));
    }
}

std::optional<Json> SalesData::returnableLines(long long branchId, long long saleId) const
{
    const std::optional<Json> sale = saleDetail(branchId, saleId);
    if (!sale)
        return std::nullopt;
    // Quantity returned so far by line id; several returns of one line add up.
    std::map<long long, double> returned;
    for (const Json& record : returns(branchId)) {
        if (record.value("sale_id", Json()) != Json(saleId))
            continue;
        for (const Json& line : record.value("items", Json::array()))
            returned[line.value("sale_item_id", 0LL)] += numberOf(line.value("quantity", Json()));
    }
    Json lines = Json::array();
    const Json items = sale->value("items", Json::array());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Json& item = items[i];
        const long long id = lineId(saleId, i, item);
        // A line without returns gets a fresh 0 from the map. Sold 5, with returns of 2 and 1,
        // leaves 2.
        const double remaining = numberOf(item.value("quantity", Json())) - returned[id];
        // Lines with nothing left stay in the list with 0, and so do remainders too small to be
        // more than rounding. The place in the array thus matches the sale's items.
        lines.push_back(Json{{"sale_item_id", id}, {"name", item.value("name", Json(""))},
                             {"remaining_quantity", wholeOrReal(remaining > 1e-9 ? remaining : 0.0)},
                             {"unit", item.value("unit", Json(""))}, {"price", item.value("price", Json(0))}});
    }
    return lines;
}

// Adds the money of the returns, not their quantities; a sale without returns gives 0.
double SalesData::returnedTotal(long long branchId, long long saleId) const
{
    double total = 0;
    for (const Json& record : returns(branchId)) {
        if (record.value("sale_id", Json()) == Json(saleId))
            total += numberOf(record.value("total", Json()));
    }
    return total;
}

}  // namespace pemu::devserver
