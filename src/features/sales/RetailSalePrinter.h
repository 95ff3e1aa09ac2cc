#pragma once

#include "core/documents/DocumentBlocks.h"
#include "core/documents/PrintJobs.h"
#include "core/util/Json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

class QWidget;

namespace pemu {

// The sale receipt: an 80 x 220 mm roll page in the language's direction, in the bundled Kufi
// faces (Noto Sans for Latin letters), printed through the system print dialog.
class RetailSalePrinter {
public:
    // Prints a SaleReceipt (or a server SaleDetail). `language` is "ar", "en" or "ku"; every
    // code but "en" lays the receipt out right to left. Completes when the print service is
    // done; raises when a font cannot be loaded, the receipt cannot be laid out or the service
    // fails. The sale itself is never touched. The print job counts from `job`: this call by
    // default, the press when the caller waits in between.
    static QCoro::Task<> printInvoice(Json data, QString language, QString branchName, QString companyName,
                                      QWidget* parent = nullptr, documents::PrintJobs::Job job = {});

    // The receipt as a document; `now` stands in for a missing date. Raises when the receipt's
    // items are no list.
    static documents::Document receiptDocument(const Json& data, const QString& language, const QString& branchName,
                                               const QString& companyName, const QDateTime& now);

    // An amount or quantity: whole values without decimals (2500), others with two (2.50).
    static QString _format(double value);

    // One label/value line: the label in the regular face taking the free width, the value bold.
    static documents::SpreadRow _row(const QString& label, const QString& value);
};

}  // namespace pemu
