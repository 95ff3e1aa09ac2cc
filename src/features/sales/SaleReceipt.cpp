/*
 * Builds the receipt record of a sale and reads such a record into plain fields for printing.
 * checkoutReceipt drives the building: queueFlags finds the sale's standing in the queue,
 * localReceipt computes a record from the request body, and once the sale has left the queue its
 * id in the recent sales leads to the server's copy, which replaces the local one. readReceipt
 * takes either kind of record, so its key lists allow for several names of the same value. Nothing
 * is kept between calls: the time, the options and the recent sales are passed in.
 */
#include "features/sales/SaleReceipt.h"

#include "core/util/NumberText.h"
#include "features/sales/SalesValues.h"

#include <QtDebug>

#include <algorithm>

namespace pemu::sales {

namespace {

const QString kDash = QStringLiteral("—");

// The first of the keys whose value is there and not null.
const Json* firstPresent(const Json& record, std::initializer_list<const char*> keys)
{
    // The keys are tried in order of preference. A 0 or an empty text counts as present and ends
    // the search, so a due_amount of 0 is kept and not worked out again. The pointer leads into
    // the record and must not outlive it.
    for (const char* key : keys) {
        const Json& value = field(record, key);
        if (!value.is_null())
            return &value;
    }
    return nullptr;
}

// Takes the pointer firstPresent returns, null included, so that each reader can name its fallback
// right beside its keys.
QString receiptTextOf(const Json* value, const QString& fallback = QString())
{
    return value ? QString::fromStdString(valueText(*value)) : fallback;
}

double numberOf(const Json* value, double fallback = 0)
{
    return value ? num(*value) : fallback;
}

ReceiptLine readLine(const Json& item)
{
    ReceiptLine line;
    line.name = receiptTextOf(firstPresent(item, {"name", "product_name"}), kDash);
    line.unit = receiptTextOf(firstPresent(item, {"unit", "unit_name"})).trimmed();
    line.quantity = numberOf(firstPresent(item, {"quantity"}));
    line.price = numberOf(firstPresent(item, {"price", "unit_price"}));
    // Quantity and price have to be read before this line, because their product is the fallback:
    // 3 at 250 without a total gives 750. A total the item states wins, even when it differs from
    // that product.
    line.lineTotal = numberOf(firstPresent(item, {"line_total", "total"}), line.quantity * line.price);
    return line;
}

// A tender currency's rate as checkout reads it: a readable number, else 1.
double tenderRate(const Json& options, const QString& code)
{
    const Json& tenders = field(options, "tender_currencies");
    if (!tenders.is_array())
        return 1;
    for (const Json& entry : tenders) {
        if (!entry.is_object() || QString::fromStdString(valueText(field(entry, "code"))) != code)
            continue;
        // The first entry with the code decides. A rate held as text gets a second try through
        // parseNumberText; if that fails too the answer is 1, and a later entry with the same code
        // is not looked at.
        const Json& rate = field(entry, "rate_to_base");
        if (const std::optional<double> number = strictNumber(rate))
            return *number;
        if (rate.is_string()) {
            if (const std::optional<double> parsed = parseNumberText(rate.get<std::string>()))
                return *parsed;
        }
        return 1;
    }
    return 1;
}

// Finds the first row of this client UUID, skipping rows whose UUID is not text. The result points
// into recentSales, so it is valid only while that array lives unchanged.
const Json* recentRowOf(const Json& recentSales, const QString& uuid)
{
    if (!recentSales.is_array())
        return nullptr;
    const std::string wanted = uuid.toStdString();
    for (const Json& row : recentSales) {
        const Json& rowUuid = field(row, "client_sale_uuid");
        if (rowUuid.is_string() && rowUuid.get<std::string>() == wanted)
            return &row;
    }
    return nullptr;
}

}  // namespace

ReceiptReading readReceipt(const Json& receipt, const QDateTime& now)
{
    ReceiptReading r;
    r.number = receiptTextOf(firstPresent(receipt, {"invoice_no", "id"}), kDash);
    r.date = receiptTextOf(firstPresent(receipt, {"date"}), now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    r.customerName = receiptTextOf(firstPresent(receipt, {"customer_name"}));
    // Missing or null items give a receipt without lines. Entries that are not objects are skipped
    // and the rest keep their order.
    if (const Json* items = firstPresent(receipt, {"items"})) {
        if (!items->is_array())
            throw ReceiptError("The receipt's items are not a list");
        for (const Json& item : *items) {
            if (item.is_object())
                r.items.append(readLine(item));
        }
    }
    // The total is taken from the record and never summed from the lines read above; without
    // either key it is 0.
    r.total = numberOf(firstPresent(receipt, {"total", "total_amount"}));
    r.paid = numberOf(firstPresent(receipt, {"paid_amount", "paid_amount_base", "paid_card_amount"}));
    // The fallback needs total and paid, so both are read first. It stops at 0: a total of 10000
    // with 12000 paid leaves 0 due, not -2000.
    r.due = numberOf(firstPresent(receipt, {"due_amount"}), std::max(r.total - r.paid, 0.0));
    r.paidForeign = numberOf(firstPresent(receipt, {"paid_amount_foreign"}));
    r.paidCurrency = receiptTextOf(firstPresent(receipt, {"paid_currency"}));
    r.currency = receiptTextOf(firstPresent(receipt, {"currency"}), QStringLiteral("IQD"));
    r.paymentType = receiptTextOf(firstPresent(receipt, {"payment_type"}));
    r.status = receiptTextOf(firstPresent(receipt, {"receipt_status"}), QStringLiteral("saved"));
    return r;
}

QString receiptJobName(const Json& receipt)
{
    return QStringLiteral("pemu-sale-") + receiptTextOf(firstPresent(receipt, {"invoice_no", "id"}), QStringLiteral("receipt"))
           + QStringLiteral(".pdf");
}

QString localIsoText(UtcTime moment)
{
    const std::int64_t micros = moment.microseconds();
    // The microseconds beyond the whole millisecond, kept within 0 to 999 for moments before 1970
    // as well. For 1234567 this is 567 and the rest is 1234 ms, giving ".234567"; for -1 it is 999
    // and the rest is -1 ms. A plain remainder would be negative there and spoil the digits.
    const std::int64_t extra = ((micros % 1000) + 1000) % 1000;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch((micros - extra) / 1000, Qt::LocalTime);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (extra != 0)
        text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
    return text;
}

// Recomputes every amount from the payload; the recent sales serve only to find the invoice
// number.
Json localReceipt(const Json& payload, const QString& uuid, bool queued, bool needsReview, const ReceiptContext& context)
{
    const QString base = baseCurrency(context.options);
    Json items = Json::array();
    double total = 0;
    const Json& payloadItems = field(payload, "items");
    if (payloadItems.is_array()) {
        for (const Json& item : payloadItems) {
            if (!item.is_object())
                continue;
            const Json& quantity = field(item, "quantity");
            const Json& price = field(item, "price");
            const double lineTotal = num(quantity) * num(price);
            const Json& name = field(item, "product_name");
            const Json& unit = field(item, "unit_name");
            // The line total is calculated with numbers, while quantity and price go into the
            // record in the form the payload has them, with 0 in place of null.
            items.push_back(Json{{"name", name.is_null() ? Json(kDash.toStdString()) : name},
                                 {"unit", unit.is_null() ? Json("") : unit},
                                 {"quantity", quantity.is_null() ? Json(0) : quantity},
                                 {"price", price.is_null() ? Json(0) : price},
                                 {"line_total", lineTotal}});
            total += lineTotal;
        }
    }

    const Json& paidCurrencyValue = field(payload, "paid_currency");
    const QString paidCurrency = paidCurrencyValue.is_null() ? base : QString::fromStdString(valueText(paidCurrencyValue));
    const double foreign = num(field(payload, "paid_amount_foreign"));
    // Converts the foreign tender into the base currency before it is added. With a rate of 1300,
    // 10 foreign units, a paid_amount of 2000 and a card amount of 0, paid becomes 15000. When the
    // tender is in the base currency the foreign amount adds nothing.
    const double foreignPart = paidCurrency == base ? 0 : tenderRate(context.options, paidCurrency) * foreign;
    const double paid = num(field(payload, "paid_amount")) + num(field(payload, "paid_card_amount")) + foreignPart;

    // Until a recent row supplies an invoice number, the first eight characters of the UUID
    // identify the receipt.
    Json invoiceNo = uuid.left(8).toStdString();
    if (const Json* row = recentRowOf(context.recentSales, uuid)) {
        const Json& number = field(*row, "invoice_no");
        if (!number.is_null())
            invoiceNo = number;
    }

    Json receipt = Json::object();
    receipt["invoice_no"] = std::move(invoiceNo);
    receipt["date"] = localIsoText(context.now).toStdString();
    receipt["items"] = std::move(items);
    receipt["total"] = total;
    receipt["paid_amount"] = paid;
    receipt["paid_amount_foreign"] = foreign;
    receipt["paid_currency"] = paidCurrency.toStdString();
    receipt["due_amount"] = total - paid > 0 ? total - paid : 0.0;
    receipt["currency"] = base.toStdString();
    // The payload's own values, left out when it has none.
    if (const auto type = payload.find("payment_type"); payload.is_object() && type != payload.end())
        receipt["payment_type"] = *type;
    if (const auto customer = payload.find("customer_name"); payload.is_object() && customer != payload.end())
        receipt["customer_name"] = *customer;
    // The order matters if both flags are passed as true: a sale that needs review is then a
    // draft, not queued.
    receipt["receipt_status"] = needsReview ? "draft" : queued ? "queued" : "saved";
    return receipt;
}

QueueFlags queueFlags(const Json& queue, const QString& uuid)
{
    QueueFlags flags;
    if (!queue.is_array())
        return flags;
    const std::string wanted = uuid.toStdString();
    for (const Json& entry : queue) {
        const Json& entryUuid = field(entry, "uuid");
        if (!entryUuid.is_string() || entryUuid.get<std::string>() != wanted)
            continue;
        const Json& state = field(entry, "state");
        // Any state other than "needs_review", even a missing one, counts as queued, so a sale
        // still in the queue is never reported as having left it. The two flags are never both
        // true.
        flags.needsReview = state.is_string() && state.get<std::string>() == "needs_review";
        flags.queued = !flags.needsReview;
        break;
    }
    return flags;
}

std::optional<long long> acceptedSaleId(const Json& recentSales, const QString& uuid)
{
    const Json* row = recentRowOf(recentSales, uuid);
    if (!row)
        return std::nullopt;
    return truncatedInteger(field(*row, "id"));
}

Json serverReceipt(const Json& answer, const Json& localReceipt, const QString& uuid)
{
    const Json& data = field(answer, "data");
    // Works on a copy, so the caller's local receipt stays as it is. Status and UUID are set
    // afterwards and therefore replace whatever the server's data holds under those keys.
    Json receipt = data.is_object() ? data : localReceipt;
    receipt["receipt_status"] = "saved";
    receipt["client_sale_uuid"] = uuid.toStdString();
    return receipt;
}

// The parameters are taken by value because the coroutine can be suspended during the fetch; its
// own copies stay alive then, while references to the caller's objects might not.
QCoro::Task<CheckoutReceipt> checkoutReceipt(Json payload, QString uuid, Json queue, bool online,
                                             ReceiptContext context, SaleDetailFetch fetch)
{
    CheckoutReceipt result;
    const QueueFlags flags = queueFlags(queue, uuid);
    result.queued = flags.queued;
    result.needsReview = flags.needsReview;
    result.receipt = localReceipt(payload, uuid, flags.queued, flags.needsReview, context);
    // The local receipt is final here: a sale still in the queue has no accepted copy to ask for,
    // and without a connection or a fetch function nothing can be asked.
    if (flags.queued || flags.needsReview || !online || !fetch)
        co_return result;
    const std::optional<long long> saleId = acceptedSaleId(context.recentSales, uuid);
    if (!saleId)
        co_return result;
    try {
        QCoro::Task<Json> fetching = fetch(*saleId);
        const Json answer = co_await fetching;
        // The local receipt is replaced only after the answer has arrived and the new record is
        // complete, so an exception from either step leaves it whole for the return below.
        result.receipt = serverReceipt(answer, result.receipt, uuid);
    } catch (const std::exception& error) {
        // The local receipt serves; the sale itself is saved either way.
        qWarning("point of sale: the server's copy of sale %lld could not be fetched: %s", *saleId, error.what());
    }
    co_return result;
}

}  // namespace pemu::sales
