/*
 * Turns sales records into the texts and choices of the history view. Tiles, summary cards and the
 * detail dialog each take a JSON record plus the shop's options, and fall back to the options'
 * base currency when the record names none. Amounts on tiles and cards go through money(), while
 * the detail dialog shows numbers as they were sent. Invoice numbers and dates are isolated so
 * they keep their order inside right-to-left text. The functions keep no state, so they can be
 * called in any order.
 */
#include "features/sales/SaleHistory.h"

#include "core/widgets/BidiText.h"
#include "core/api/ListPage.h"
#include "core/util/NumberText.h"
#include "features/sales/SalesValues.h"

namespace pemu::sales {

namespace {

const QString kBullet = QStringLiteral(" • ");

// An absent or empty value shows as "0", so a detail line never has a gap where a number belongs.
QString sentOrZero(const Json& record, const char* key)
{
    const QString text = sentText(record, key);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString currencyOf(const Json& record, const Json& options)
{
    const QString code = sentText(record, "currency");
    return code.isEmpty() ? baseCurrency(options) : code;
}

// Text that is no valid ISO date counts as no date, so callers need just one fallback for both
// cases.
std::optional<QDate> dateOf(const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    const QDate date = QDate::fromString(*key, Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

}  // namespace

// Null gives an empty label. "partial" shares its label with the payment status of the same name.
QString paymentTypeLabel(const PemuStrings& strings, const Json& value)
{
    const QString type = value.is_null() ? QString() : QString::fromStdString(valueText(value));
    if (type == QLatin1String("cash"))
        return strings.saleCash();
    if (type == QLatin1String("card"))
        return strings.saleCard();
    if (type == QLatin1String("credit"))
        return strings.saleCredit();
    if (type == QLatin1String("partial"))
        return strings.salePartialStatus();
    if (type == QLatin1String("transfer"))
        return strings.saleTransfer();
    return type;
}

InvoiceTileTexts invoiceTileTexts(const PemuStrings& strings, const Json& row, const Json& options)
{
    const SaleSummary sale(row);
    InvoiceTileTexts texts;
    // The "#" is isolated together with the number; left outside, it could move to the other side
    // of the number in an Arabic title.
    texts.title = strings.saleInvoice() + QLatin1Char(' ') + bidi::isolated(QStringLiteral("#") + sale.invoiceText());
    texts.subtitleParts = {sale.text("customer_name"), bidi::isolated(sale.text("date")), paymentTypeLabel(strings, field(row, "payment_type"))};
    texts.subtitle = texts.subtitleParts.join(kBullet);
    texts.amount = bidi::isolated(money(sale.amount("total"), options) + QLatin1Char(' ') + currencyOf(row, options));
    return texts;
}

SummaryCardTexts summaryCardTexts(const PemuStrings& strings, const Json& summary, const Json& options)
{
    const ReportSummary entry(summary);
    const QString currency = entry.currency(baseCurrency(options));
    SummaryCardTexts texts;
    // Each call also appends to labels and values. The braced list below evaluates its calls from
    // left to right, so entry 0 is the sales total in all three lists and entry 3 the returned
    // total.
    const auto line = [&](const QString& label, const char* key) {
        const QString value = money(entry.amount(key), options) + QLatin1Char(' ') + currency;
        texts.labels << label;
        texts.values << value;
        return label + QStringLiteral(": ") + value;
    };
    texts.heading = strings.saleHistorySummary() + kBullet + entry.invoiceCount() + QLatin1Char(' ') + strings.saleInvoice();
    texts.amounts = {line(strings.saleTotal(), "sales_total"), line(strings.salePaid(), "paid_total"),
                     line(strings.saleDue(), "due_total"), line(strings.saleReturnedTotal(), "returned_total")};
    return texts;
}

std::vector<FilterChoice> paymentStatusChoices(const PemuStrings& strings)
{
    return {{QString(), strings.saleAllStatuses()},
            {QStringLiteral("paid"), strings.salePaidStatus()},
            {QStringLiteral("partial"), strings.salePartialStatus()},
            {QStringLiteral("unpaid"), strings.saleUnpaidStatus()}};
}

std::vector<FilterChoice> paymentTypeChoices(const PemuStrings& strings)
{
    std::vector<FilterChoice> choices{{QString(), strings.saleAllPaymentTypes()}};
    // Labels come from paymentTypeLabel, so the filter and the tiles name a type alike.
    for (const char* type : {"cash", "card", "credit", "partial", "transfer"})
        choices.emplace_back(QString::fromLatin1(type), paymentTypeLabel(strings, Json(type)));
    return choices;
}

std::vector<FilterChoice> currencyChoices(const PemuStrings& strings, const Json& options)
{
    const Json& currencies = field(options, "currencies");
    // With fewer than two entries there is nothing to choose between, and the empty result tells
    // the caller so.
    if (!currencies.is_array() || currencies.size() < 2)
        return {};
    std::vector<FilterChoice> choices{{QString(), strings.saleAllCurrencies()}};
    for (const Json& currency : currencies) {
        if (!currency.is_object())
            continue;
        const QString code = sentText(currency, "code");
        const QString name = sentText(currency, "name");
        // Code "IQD" with the name "Dinar" reads "Dinar (IQD)"; without a name it reads "IQD
        // (IQD)".
        choices.emplace_back(code, (name.isEmpty() ? code : name) + QStringLiteral(" (") + code + QLatin1Char(')'));
    }
    return choices;
}

QString dateRangeLabel(const PemuStrings& strings, const std::optional<QString>& from,
                       const std::optional<QString>& to)
{
    // The from-date alone decides: a to-date without it still reads as all dates, and a from-date
    // without an end leaves the right side empty.
    if (!from)
        return strings.saleAllDates();
    return bidi::isolated(*from) + QStringLiteral(" — ") + bidi::isolated(to.value_or(QString()));
}

HistoryRangeProposal historyRangeProposal(const std::optional<QString>& from, const std::optional<QString>& to,
                                          QDate today)
{
    HistoryRangeProposal proposal;
    // On 17 May 2024 with no dates set, the proposal runs from 1 to 17 May. With only a to-date of
    // 10 April, the default start of 1 May would lie after the end, so it is pulled back to 10
    // April and the range is that one day.
    proposal.end = dateOf(to).value_or(today);
    proposal.start = dateOf(from).value_or(QDate(today.year(), today.month(), 1));
    if (proposal.start > proposal.end)
        proposal.start = proposal.end;
    proposal.first = QDate(2000, 1, 1);
    proposal.last = QDate(today.year() + 1, 12, 31);
    return proposal;
}

SaleDetailTexts saleDetailTexts(const PemuStrings& strings, const Json& detail, long long saleId,
                                const Json& options)
{
    SaleDetailTexts texts;
    const QString invoice = sentText(detail, "invoice_no");
    // The sale's id stands in when the record has no invoice number, so the title always carries a
    // number to quote.
    texts.title = strings.saleInvoice() + QLatin1Char(' ') + bidi::isolated(QStringLiteral("#") + (invoice.isEmpty() ? QString::number(saleId) : invoice));
    const QString currency = currencyOf(detail, options);
    const Json& items = field(detail, "items");
    if (items.is_array()) {
        for (const Json& item : items) {
            // Entries that are not objects are skipped, so there may be fewer lines than items
            // sent.
            if (!item.is_object())
                continue;
            texts.lines.push_back({sentText(item, "name"),
                                   sentOrZero(item, "quantity") + QStringLiteral(" × ") + sentOrZero(item, "price")
                                       + QLatin1Char(' ') + currency,
                                   sentOrZero(item, "line_total")});
        }
    }
    texts.total = sentOrZero(detail, "total") + QLatin1Char(' ') + currency;
    texts.due = sentOrZero(detail, "due_amount");
    return texts;
}

bool optionGranted(const Json& options, const char* key)
{
    // The number 1, the text "true" and an absent key all refuse.
    const Json& value = field(options, key);
    return value.is_boolean() && value.get<bool>();
}

}  // namespace pemu::sales
