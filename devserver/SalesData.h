#pragma once

#include "core/util/Json.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pemu::devserver {

using Json = ::Json;

// The point of sale's side of the stand-in server: one register per branch (closed at the
// start) and each branch's recorded sales, newest first. Not thread-safe: the server's lock
// guards it.
class SalesData {
public:
    // A few recorded sales per branch, every register closed.
    static SalesData seeded(const std::vector<long long>& branchIds);

    // The open register session of the branch, if any.
    const Json* openRegister(long long branchId) const;
    // Opens the branch's register; the new session record.
    Json openRegister(long long branchId, double openingCash, const Json& openedBy, const std::string& now);
    // Closes the branch's open register with the counted cash; the closing summary.
    Json closeRegister(long long branchId, double countedCash, const std::string& now);
    // The branch's closed register sessions, oldest first: the session record with its closing
    // summary's fields added.
    const std::vector<Json>& closedSessions(long long branchId) const;
    // Replaces (or, with nothing, clears) the branch's open register (tests).
    void setOpenRegister(long long branchId, std::optional<Json> session);

    // The branch's sales rows, newest first.
    const std::vector<Json>& sales(long long branchId) const;
    void addSale(long long branchId, Json row);

    // The answer a sale got when it was committed, by its client_sale_uuid: a resend is
    // answered with it and creates nothing.
    const Json* acceptedAnswer(const std::string& clientSaleUuid) const;
    // Records a committed sale: `detail` (without id and invoice number, which are given here)
    // is what GET /sales/{id} sends; its row joins the branch's list. The answer of POST /sales.
    Json recordSale(long long branchId, Json detail);
    // A sale of the branch as stored; recorded demo rows have no items.
    std::optional<Json> saleDetail(long long branchId, long long saleId) const;

    // The branch's recorded returns, oldest first (what the returns routes and reports read).
    const std::vector<Json>& returns(long long branchId) const;
    void addReturn(long long branchId, Json record);

    // ---- History and returns (SalesHistoryData.cpp) ----
    // Adds `count` recorded sales with items over the `days` days before `today` (YYYY-MM-DD),
    // in IQD and USD, the same for the same arguments; the demo's history.
    void addDemoHistory(long long branchId, int count, const std::string& today, int days = 60);
    // The lines of a sale that can still be returned: sale_item_id, name, unit and the quantity
    // sold less what earlier returns took; nothing when the branch has no such sale.
    std::optional<Json> returnableLines(long long branchId, long long saleId) const;
    // The sum of the refunds recorded for a sale.
    double returnedTotal(long long branchId, long long saleId) const;

private:
    std::map<long long, Json> m_open;
    std::map<long long, std::vector<Json>> m_closedSessions;
    std::map<long long, std::vector<Json>> m_returns;  // branch -> open session
    std::map<long long, std::vector<Json>> m_sales;
    long long m_nextSessionId = 1;
    long long m_nextSaleId = 5001;  // above the demo rows' ids
    std::map<std::string, Json> m_accepted;                  // client_sale_uuid -> answer
    std::map<std::pair<long long, long long>, Json> m_details;  // (branch, sale id) -> detail
};

}  // namespace pemu::devserver
