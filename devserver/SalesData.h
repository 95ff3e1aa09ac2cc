#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pemu::devserver {

using Json = nlohmann::ordered_json;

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
    // Replaces (or, with nothing, clears) the branch's open register (tests).
    void setOpenRegister(long long branchId, std::optional<Json> session);

    // The branch's sales rows, newest first.
    const std::vector<Json>& sales(long long branchId) const;
    void addSale(long long branchId, Json row);

private:
    std::map<long long, Json> m_open;  // branch -> open session
    std::map<long long, std::vector<Json>> m_sales;
    long long m_nextSessionId = 1;
};

}  // namespace pemu::devserver
