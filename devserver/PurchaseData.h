#pragma once

#include "devserver/CatalogSeed.h"

#include "core/util/Json.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pemu::devserver {

// The purchasing side of the stand-in server: the suppliers with their usual currency, and each
// branch's purchase invoices, kept whole (with their lines) and listed newest first. Creation
// is idempotent on the client's operation uuid: the first answer is kept and given again.
// Not thread-safe: the server's lock guards it.
class PurchaseData {
public:
    using Json = ::Json;

    // The list filters of GET /purchases, as read from the query.
    struct Filter {
        std::string search;  // lower-cased: supplier name, invoice id or notes contain it
        std::optional<std::string> paymentStatus;
        std::optional<std::string> paymentType;
        std::optional<long long> supplierId;
        std::optional<long long> productId;
        std::optional<long long> categoryId;
        std::optional<std::string> from;  // "YYYY-MM-DD", inclusive
        std::optional<std::string> to;
        std::optional<std::string> currency;  // upper-cased
        std::optional<double> totalFrom;
        std::optional<double> totalTo;
    };

    // `perBranch` invoices for every branch, dated over the year before `today` ("YYYY-MM-DD"),
    // their lines taken from the seeded catalog products.
    static PurchaseData seeded(const std::vector<long long>& branchIds, const std::vector<CatalogItem>& products,
                               int perBranch, const std::string& today);

    // {"id", "name", "currency", "rate_to_base"} for every supplier, by id.
    static Json suppliers(const Json& currencies);

    // The matching invoices of the branch, newest first (date, then id).
    std::vector<const Json*> list(long long branchId, const Filter& filter) const;
    const Json* find(long long branchId, long long id) const;

    // The answer first given to this operation uuid, if any.
    const Json* answerFor(const std::string& operationUuid) const;
    // Stores a new invoice under the next id and remembers the answer made of it for the uuid.
    const Json& create(Json purchase, const std::string& operationUuid, const std::function<Json(const Json&)>& answer);
    // Replaces the invoice's editable fields and lines; the stored invoice.
    const Json& update(long long branchId, long long id, const Json& changes, const std::string& editedAt);

    // The row of the list for an invoice: id, supplier, date, counts, amounts and payment.
    static Json summaryOf(const Json& purchase);
    // Fills each line's "line_total" and the invoice's "items_count", "items_subtotal",
    // "line_discount_total", "invoice_discount_amount", "expenses_total", "total_amount",
    // "paid_amount", "due_amount" and "payment_status" from its lines, discount, expenses and
    // payment type.
    static void settleTotals(Json& purchase);

private:
    std::map<long long, Json> m_purchases;  // by id
    std::map<std::string, Json> m_answers;  // by operation uuid
    long long m_nextId = 1;
};

// The number a JSON value holds: a number, or a text that is wholly a finite decimal number.
std::optional<double> numericValue(const PurchaseData::Json& value);

}  // namespace pemu::devserver
