#pragma once

#include "core/util/Json.h"
#include "core/util/UtcTime.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// The receipt of a sale (SaleReceipt): built on the device from the queued request, or the
// server's copy of the sale. Plain functions over the screen's records, so tests drive them
// without a window.
namespace pemu::sales {

// A receipt that cannot be read: its "items" is there but is no list.
class ReceiptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ReceiptLine {
    QString name;
    QString unit;
    double quantity = 0;
    double price = 0;
    double lineTotal = 0;
};

// A receipt as the printer reads it, every missing value replaced by its fallback.
struct ReceiptReading {
    QString number;  // "invoice_no", else "id", else "—"
    QString date;    // as given, else the present local time as "YYYY-MM-DD HH:MM"
    QString customerName;
    QList<ReceiptLine> items;
    double total = 0;
    double paid = 0;
    double due = 0;
    double paidForeign = 0;
    QString paidCurrency;
    QString currency;
    QString paymentType;
    QString status;  // "saved", "queued" or "draft" (or what the record says)
};

// Reads a SaleReceipt or a server SaleDetail. `now` stands in for a missing date. Raises
// ReceiptError when "items" is present but no list.
ReceiptReading readReceipt(const Json& receipt, const QDateTime& now);

// "pemu-sale-" + ("invoice_no", else "id", else "receipt") + ".pdf"
QString receiptJobName(const Json& receipt);

// A moment as local ISO-8601 without zone: "2026-03-01T13:00:00.250", with three more digits
// when the microseconds are not zero.
QString localIsoText(UtcTime moment);

// What the receipt of a sale needs from the sales screen.
struct ReceiptContext {
    Json options = Json::object();     // SalesOptions
    Json recentSales = Json::array();  // SaleSummary rows
    UtcTime now;
};

// The receipt computed on the device from the sale's request body, in the key order of a
// local receipt. A tender currency's rate is read as checkout reads it: 1 when the currency
// has no entry or its entry has no readable rate, so a foreign payment never counts as 0.
Json localReceipt(const Json& payload, const QString& uuid, bool queued, bool needsReview, const ReceiptContext& context);

// The sale's state in the queue after the checkout's pass: "queued" while its first entry
// waits, "needs review" when the server refused it, neither when it left the queue.
struct QueueFlags {
    bool queued = false;
    bool needsReview = false;
};
QueueFlags queueFlags(const Json& queue, const QString& uuid);

// The server's id of an accepted sale: the first recent row of that client UUID, its "id" as
// an integer; nothing without such a row or id.
std::optional<long long> acceptedSaleId(const Json& recentSales, const QString& uuid);

// The server's answer of GET /sales/{id} as a receipt: its "data" object (the local receipt
// when there is none), "receipt_status" "saved" and "client_sale_uuid" the sale's UUID.
Json serverReceipt(const Json& answer, const Json& localReceipt, const QString& uuid);

struct CheckoutReceipt {
    Json receipt;
    bool queued = false;
    bool needsReview = false;
};

// Fetches the server's copy of a sale (GET /sales/{id} of the screen's branch).
using SaleDetailFetch = std::function<QCoro::Task<Json>(long long saleId)>;

// The receipt at the end of a checkout: the local one; the server's copy instead when the sale
// has left the queue, the screen is online and the copy can be fetched. A failure of the fetch
// keeps the local receipt and is not shown.
QCoro::Task<CheckoutReceipt> checkoutReceipt(Json payload, QString uuid, Json queue, bool online,
                                             ReceiptContext context, SaleDetailFetch fetch);

}  // namespace pemu::sales
