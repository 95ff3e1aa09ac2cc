#pragma once

#include "core/documents/DocumentBlocks.h"
#include "core/documents/PrintJobs.h"
#include "core/util/Json.h"

#include <QCoroTask>
#include <QString>

class QWidget;

namespace pemu {

// The purchase invoice on A4: the company's receipt identity, the invoice facts, the lines
// table (its header repeated on every page it reaches), the totals, the notes and a footer, in
// the interface language and its direction. Values are printed as the server sent them.
class RetailPurchasePrinter {
public:
    // `languageName` is "arabic", "english" or "kurdish"; any other name prints Arabic. Completes
    // when the print service is done; raises what loading the fonts, laying out or the service
    // raised, and DocumentError for a supplier or lines list of the wrong kind. The print job
    // counts from `job`: this call by default, the press when the caller waits in between.
    static QCoro::Task<> printInvoice(Json purchase, QString languageName, Json printSettings,
                                      QWidget* parent = nullptr, documents::PrintJobs::Job job = {});

    static documents::Document invoiceDocument(const Json& purchase, const QString& languageName,
                                               const Json& printSettings);
    // "purchase-" with the id ("invoice" without one) and ".pdf".
    static QString jobName(const Json& purchase);

    // One label/value row: the label in the regular face taking the free width, the value bold.
    static documents::SpreadRow _row(const QString& label, const QString& value);
};

}  // namespace pemu
