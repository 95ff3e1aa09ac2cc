#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The kinds of report and how their records read: names, amounts, labels and the cells of the
// result tables, shared by the screen, its summary cards and the printouts.
namespace pemu::reports {

// The report kinds in the order they are offered.
inline const QStringList kAllKinds{QStringLiteral("sales"),    QStringLiteral("purchases"),
                                   QStringLiteral("inventory"), QStringLiteral("expenses"),
                                   QStringLiteral("sessions"), QStringLiteral("returns")};

bool isInvoiceKind(const QString& kind);  // sales or purchases: fixed columns, currency summaries

// A whole number: a number truncated, else its text read as a whole decimal number, else the
// fallback ("7" gives 7, "7.5" and absent give the fallback).
long long wholeNumber(const Json& value, long long fallback = 0);
long long wholeNumber(const Json* valueOrNull, long long fallback = 0);

// An amount read leniently, written without decimals when whole, else with two: 1500, 12.50.
QString money(double amount);
QString money(const Json* valueOrNull);

// DD/MM/YYYY, the year unpadded.
QString dateLabel(QDate date);

// The text form of a value as received: texts unchanged, numbers plain; empty when absent.
QString plainText(const Json* valueOrNull);

// The member of a map, or null.
const Json* member(const Json& record, const char* key);

QString reportName(PemuLanguage language, const QString& kind);
// "Cash", "Card", "Credit", "Partial", "Transfer"; any other text unchanged; "—" when empty.
QString paymentLabel(PemuLanguage language, const QString& type);

// The payment status a row stands in: its "payment_status" when present, else derived from the
// due and paid amounts.
QString paymentStatusOf(const Json& row);
struct Badge {
    QString text;
    QColor colour;
};
Badge statusBadge(PemuLanguage language, const QString& status);

// The currency of a sales or purchases row: "IQD" when absent.
QString rowCurrency(const Json& row);

struct Column {
    QString key;
    QString label;
};

// The columns of the generic table of a kind; any unknown kind gets the returns columns.
QList<Column> genericColumns(PemuLanguage language, const QString& kind);
// The display text of one generic cell.
QString genericValue(PemuLanguage language, const Json& row, const QString& key);

// The wide table of sales and purchases: headers and the text of each cell (the status column
// holds the status key; the view draws its badge).
QStringList invoiceHeaders(PemuLanguage language, const QString& kind);
QStringList invoiceCells(PemuLanguage language, const QString& kind, const Json& row);
int invoiceStatusColumn(const QString& kind);

// The narrow row of a sales or purchases record: its title and its wrapping info items.
QString invoiceTitle(const QString& kind, const Json& row);
QStringList invoiceInfo(PemuLanguage language, const QString& kind, const Json& row);

// The kind's search hint and subtitle.
QString searchHint(PemuLanguage language, const QString& kind);
QString subtitle(PemuLanguage language, const QString& kind);

}  // namespace pemu::reports
