#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"

#include <QList>
#include <QString>

namespace pemu {

// The PurchaseDetail in an answer of GET /purchases/{id}. An answer without a "data" record
// raises std::runtime_error with the client's text for an unexpected answer: the page shows a
// failure, never an empty invoice that could be printed or edited.
Json purchaseDetailFrom(const Json& answer);

// What the details page shows of a loaded purchase, as texts.
struct PurchaseDetailView {
    struct Row {
        QString label;
        QString value;
    };
    struct Line {
        QString name;
        QString figures;  // quantity, unit, " × ", cost and currency
        QString batch;    // batch and expiry joined by " • "; empty hides the line
        QString total;
    };

    QString supplier;
    QString subtitle;  // date • Invoice #id
    QList<Row> facts;  // payment status, payment type, items, paid, due
    QList<Line> lines;
    Row total;
    QString notes;     // empty: no notes row
};

PurchaseDetailView describePurchaseDetail(const Json& detail, long long purchaseId, PemuLanguage language);

}  // namespace pemu
