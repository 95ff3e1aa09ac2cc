#pragma once

#include "core/documents/DocumentBlocks.h"
#include "core/localization/PemuLanguage.h"
#include "features/inventory/InventoryIndex.h"
#include "features/inventory/InventoryRules.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

// The printed inventory report: a landscape A4 table of the products listed, one row each, in
// the order given, on as many pages as it takes.
namespace pemu::inventory {

// The status as the report words it.
QString reportStatusWord(StockStatus status, PemuLanguage language);

// "pemu-inventory-12.pdf"
QString reportJobName(qint64 branchId);

// The report of `rows` (indexes into the index's products). Blocking at 50,000 rows: call it
// on a worker. `progress` is handed to the table (see documents::Table::progress).
documents::Document reportDocument(const InventoryIndex& index, const std::vector<int>& rows, qint64 branchId,
                                   PemuLanguage language, const QDateTime& printedAt,
                                   std::function<void(qsizetype, qsizetype)> progress = {});

// Makes the document off the UI thread and hands it to the printing service. Raises what
// loading the fonts, laying out or the service raised. Nothing happens for no rows.
QCoro::Task<> printReport(QWidget* parent, std::shared_ptr<const InventoryIndex> index, std::vector<int> rows,
                          qint64 branchId, PemuLanguage language,
                          std::function<void(qsizetype, qsizetype)> progress = {});

}  // namespace pemu::inventory
