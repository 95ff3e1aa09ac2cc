#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"

#include <QColor>
#include <QList>
#include <QString>

// What each summary card of the reports screen says: its head and its metric lines, by kind.
namespace pemu::reports {

namespace metric {
inline const QColor neutral{0x14, 0x28, 0x3F};
inline const QColor loss{0xB3, 0x48, 0x51};
inline const QColor warning{0xB8, 0x79, 0x1E};
inline const QColor received{0x19, 0x83, 0x6D};
inline const QColor brand{0x00, 0x4A, 0xAD};
}  // namespace metric

struct MetricLine {
    QString label;
    QString value;
    QColor colour;
};

struct SummaryCardContent {
    QString head;     // the currency (sales, purchases) or the report name
    QString headEnd;  // "12 invoices" for sales and purchases, else empty
    QList<MetricLine> lines;
};

SummaryCardContent summaryCard(PemuLanguage language, const QString& kind, const Json& summary);

// "Summary by currency" for sales and purchases, else "Report summary".
QString summaryTitle(PemuLanguage language, const QString& kind);

// The columns of the card grid: 1 when compact, else the number of summaries within 1..2.
int summaryColumns(bool compact, qsizetype summaries);

}  // namespace pemu::reports
