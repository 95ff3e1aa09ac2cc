#pragma once

#include "core/localization/PemuStrings.h"
#include "core/util/Json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// What the sales history shows, as plain functions over its records: the payment labels, the
// invoice tiles, the summary cards, the filter choices and the sale-detail lines.
namespace pemu::sales {

// Label of a payment type: cash, card, credit, partial and transfer by their texts; any other
// value as its own text.
QString paymentTypeLabel(const PemuStrings& strings, const Json& value);

// One invoice tile of the list.
struct InvoiceTileTexts {
    QString title;     // "Invoice #S-1-1005"
    QString subtitle;  // customer • date • payment label
    QStringList subtitleParts;  // the same three parts, for a line that isolates each one
    QString amount;    // "27500 IQD"
};
InvoiceTileTexts invoiceTileTexts(const PemuStrings& strings, const Json& row, const Json& options);

// One per-currency summary card: its bold heading and its four amount texts.
struct SummaryCardTexts {
    QString heading;       // "Results summary • 12 Invoice"
    QStringList amounts;   // Total, Paid, Balance due, Total returned: "label: amount currency"
    QStringList labels;    // the same four, apart: "Total" ...
    QStringList values;    // ... and "1000.50 IQD"
};
SummaryCardTexts summaryCardTexts(const PemuStrings& strings, const Json& summary, const Json& options);

// A drop-down entry: the value sent ("" for all) and its label.
using FilterChoice = std::pair<QString, QString>;
std::vector<FilterChoice> paymentStatusChoices(const PemuStrings& strings);
std::vector<FilterChoice> paymentTypeChoices(const PemuStrings& strings);
// The currency choices, only when the options offer more than one currency object; else none.
std::vector<FilterChoice> currencyChoices(const PemuStrings& strings, const Json& options);

// The label of the date button: "All dates" without a from-date, else "from — to".
QString dateRangeLabel(const PemuStrings& strings, const std::optional<QString>& from,
                       const std::optional<QString>& to);

// What the date-range picker proposes and offers.
struct HistoryRangeProposal {
    QDate start;
    QDate end;
    QDate first;  // 1 January 2000
    QDate last;   // 31 December of next year
};
HistoryRangeProposal historyRangeProposal(const std::optional<QString>& from, const std::optional<QString>& to,
                                          QDate today);

// The sale-detail dialog's texts.
struct SaleDetailLine {
    QString name;
    QString quantityAndPrice;  // "2 × 1500 IQD", values as sent
    QString lineTotal;
};
struct SaleDetailTexts {
    QString title;
    std::vector<SaleDetailLine> lines;
    QString total;  // "27500 IQD"
    QString due;    // as sent, no currency
};
SaleDetailTexts saleDetailTexts(const PemuStrings& strings, const Json& detail, long long saleId,
                                const Json& options);

// The options grant only with the value true.
bool optionGranted(const Json& options, const char* key);

}  // namespace pemu::sales
