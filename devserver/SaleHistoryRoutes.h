#pragma once

#include "devserver/DevServer.h"

#include <vector>

namespace pemu::devserver {

class SalesData;

// The filters of GET /sales as the query gives them; empty texts are no filter.
struct SaleListFilter {
    std::string search;  // part of the invoice number or the customer's name, any case
    std::string from;    // YYYY-MM-DD, on or after
    std::string to;      // YYYY-MM-DD, on or before
    std::string paymentType;
    std::string paymentStatus;
    std::string currency;
    std::optional<double> totalFrom;
    std::optional<double> totalTo;

    static SaleListFilter fromQuery(const RouteContext& context);
    bool matches(const Json& row) const;
};

// One page of the branch's sales that pass the filter, with the paging meta and one summary
// per currency of everything that passes (invoice_count, sales_total, paid_total, due_total,
// returned_total), as GET /sales answers.
Json saleListPage(const SalesData& sales, long long branchId, const SaleListFilter& filter, long long page,
                  long long perPage);

// GET /sales/{id}/returnable and POST /sales/{id}/returns over the sales routes' data: what of a
// sale can still be returned, and returns that really lower it (over-returns refused with 422).
class SaleHistoryRoutes : public RouteModule {
public:
    explicit SaleHistoryRoutes(DevServer& server);

private:
    void returnable(RouteContext& context);
    void createReturn(RouteContext& context);

    DevServer& m_server;
};

}  // namespace pemu::devserver
