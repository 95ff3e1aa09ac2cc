/*
 * Keeps the point of sale's state in memory, by branch: the open register, the closed sessions,
 * the sales rows and the returns. A recorded sale is stored three ways: in full for the detail, as
 * a shorter row at the front of the list, and as an answer found by its client_sale_uuid. Seeded
 * sales exist only as rows, so saleDetail falls back to the list for them. Closing a register
 * links the two halves by summing the cash sales whose session_id is that of the session.
 */
#include "devserver/SalesData.h"

namespace pemu::devserver {

namespace {

// Anything but a number, null included, counts as 0, so a row without the field does not disturb a
// sum.
double amountOf(const Json& value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

// Recorded sales of a branch: invoice numbers and customers a pharmacy would have.
std::vector<Json> demoSales(long long branchId)
{
    struct Row {
        const char* customer;
        const char* paymentType;
        const char* paymentStatus;
        double total;
        double paid;
        const char* date;
    };
    static const Row rows[] = {
        {"", "cash", "paid", 27500, 27500, "2026-12-15"},
        {"سارة محمود", "credit", "unpaid", 64000, 0, "2026-12-14"},
        {"", "card", "paid", 12250, 12250, "2026-12-14"},
        {"حسين علي", "partial", "partial", 98000, 50000, "2026-12-13"},
        {"", "cash", "paid", 4500, 4500, "2026-12-12"},
    };
    std::vector<Json> sales;
    // The table runs from newest to oldest, so the ids count down: branch 1 gets 1005 for the
    // first row and 1001 for the last.
    long long id = branchId * 1000 + 5;
    for (const Row& row : rows) {
        Json sale = Json::object();
        sale["id"] = id;
        sale["invoice_no"] = "S-" + std::to_string(branchId) + "-" + std::to_string(id);
        sale["date"] = row.date;
        sale["customer_name"] = row.customer;
        sale["payment_type"] = row.paymentType;
        sale["payment_status"] = row.paymentStatus;
        sale["total"] = row.total;
        sale["paid_total"] = row.paid;
        sale["due_amount"] = row.total - row.paid;
        sale["currency"] = "IQD";
        // A null session keeps seeded sales out of every closing, as the sessions opened here have
        // numeric ids.
        sale["session_id"] = nullptr;
        sales.push_back(std::move(sale));
        --id;
    }
    return sales;
}

}  // namespace

SalesData SalesData::seeded(const std::vector<long long>& branchIds)
{
    SalesData data;
    for (long long branchId : branchIds)
        data.m_sales[branchId] = demoSales(branchId);
    return data;
}

// The pointer leads into m_open and is dead once the branch's register is closed or cleared.
const Json* SalesData::openRegister(long long branchId) const
{
    const auto it = m_open.find(branchId);
    return it == m_open.end() ? nullptr : &it->second;
}

Json SalesData::openRegister(long long branchId, double openingCash, const Json& openedBy, const std::string& now)
{
    Json session = Json::object();
    session["id"] = m_nextSessionId++;
    session["branch_id"] = branchId;
    session["status"] = "open";
    session["opened_at"] = now;
    session["opening_cash"] = openingCash;
    session["opened_by"] = openedBy;
    // An entry already there would be overwritten without a closing record, so callers first check
    // that no register is open.
    m_open[branchId] = session;
    return session;
}

Json SalesData::closeRegister(long long branchId, double countedCash, const std::string& now)
{
    // The session is copied before the erase because the summary still needs it. With no open
    // register, at() throws, so callers check first.
    Json session = m_open.at(branchId);
    m_open.erase(branchId);
    double cashSales = 0;
    for (const Json& sale : m_sales[branchId]) {
        // Paid amounts are summed, not totals, and only from sales of type cash made in this
        // session.
        if (sale.value("session_id", Json()) == session["id"] && sale.value("payment_type", "") == "cash")
            cashSales += amountOf(sale.value("paid_total", Json()));
    }
    const double opening = amountOf(session["opening_cash"]);
    const double expected = opening + cashSales;
    Json summary = Json::object();
    summary["session_id"] = session["id"];
    summary["closed_at"] = now;
    summary["opening_cash"] = opening;
    summary["cash_sales_total"] = cashSales;
    summary["returns_cash_total"] = 0.0;
    summary["expenses_total"] = 0.0;
    summary["expected_cash"] = expected;
    summary["counted_cash"] = countedCash;
    // Negative when cash is missing: opening 50000 plus sales 27500 expects 77500, so a count of
    // 77000 gives -500.
    summary["difference"] = countedCash - expected;
    // The summary is laid over a copy of the session, so where both have a key, such as
    // opening_cash, the summary's value stays.
    Json closed = session;
    for (const auto& [key, value] : summary.items())
        closed[key] = value;
    m_closedSessions[branchId].push_back(std::move(closed));
    return summary;
}

const std::vector<Json>& SalesData::closedSessions(long long branchId) const
{
    // An empty list with static lifetime gives unknown branches something a returned reference can
    // point to, without adding an entry to the map from a const method.
    static const std::vector<Json> none;
    const auto it = m_closedSessions.find(branchId);
    return it == m_closedSessions.end() ? none : it->second;
}

const std::vector<Json>& SalesData::returns(long long branchId) const
{
    static const std::vector<Json> none;
    const auto it = m_returns.find(branchId);
    return it == m_returns.end() ? none : it->second;
}

void SalesData::addReturn(long long branchId, Json record)
{
    m_returns[branchId].push_back(std::move(record));
}

void SalesData::setOpenRegister(long long branchId, std::optional<Json> session)
{
    if (session)
        m_open[branchId] = std::move(*session);
    else
        m_open.erase(branchId);
}

const std::vector<Json>& SalesData::sales(long long branchId) const
{
    static const std::vector<Json> none;
    const auto it = m_sales.find(branchId);
    return it == m_sales.end() ? none : it->second;
}

void SalesData::addSale(long long branchId, Json row)
{
    auto& list = m_sales[branchId];
    // Inserting at the front keeps the list newest first, but moves the rows: pointers or
    // iterators to rows taken earlier are no longer valid.
    list.insert(list.begin(), std::move(row));
}

const Json* SalesData::acceptedAnswer(const std::string& clientSaleUuid) const
{
    const auto it = m_accepted.find(clientSaleUuid);
    return it == m_accepted.end() ? nullptr : &it->second;
}

Json SalesData::recordSale(long long branchId, Json detail)
{
    const long long id = m_nextSaleId++;
    Json sale = Json::object();
    sale["id"] = id;
    sale["invoice_no"] = "S-" + std::to_string(branchId) + "-" + std::to_string(id);
    // Copied after the two given fields, so an id or invoice_no inside detail would replace them;
    // detail must come without these keys.
    for (auto& [key, value] : detail.items())
        sale[key] = value;
    m_details[{branchId, id}] = sale;

    Json row = Json::object();
    // A field missing from the detail becomes null in the row, so each recorded row has the same
    // keys.
    for (const char* key : {"id", "invoice_no", "date", "customer_name", "payment_type", "payment_status", "total",
                            "paid_total", "due_amount", "currency", "session_id", "client_sale_uuid"})
        row[key] = sale.value(key, Json());
    // Counts the lines, not the pieces: one line of 12 boxes is 1.
    row["item_count"] = sale.value("items", Json::array()).size();
    addSale(branchId, std::move(row));

    Json answer = Json::object();
    answer["message"] = "تم حفظ البيع.";
    answer["data"] = Json{{"sale_id", id}, {"id", id}, {"invoice_no", sale["invoice_no"]},
                          {"client_sale_uuid", sale.value("client_sale_uuid", Json())}, {"total", sale["total"]}};
    // Sales without a uuid, such as the generated history, leave no entry and cannot be answered
    // as a resend.
    if (sale.contains("client_sale_uuid") && sale["client_sale_uuid"].is_string())
        m_accepted[sale["client_sale_uuid"].get<std::string>()] = answer;
    return answer;
}

std::optional<Json> SalesData::saleDetail(long long branchId, long long saleId) const
{
    if (const auto it = m_details.find({branchId, saleId}); it != m_details.end())
        return it->second;
    // Reached for sales that were seeded as rows only, and for ids the branch does not have.
    for (const Json& row : sales(branchId)) {
        if (row.value("id", Json()) == Json(saleId)) {
            Json detail = row;
            // An empty array instead of a missing key lets readers walk the items of any sale in
            // the same way.
            detail["items"] = Json::array();
            return detail;
        }
    }
    return std::nullopt;
}

}  // namespace pemu::devserver
