/*
 * Turns a list of product positions into a printable table and passes it to the print layer.
 * reportDocument builds the whole document from its arguments alone, with the cell texts taken
 * from the stock rules, so the same input gives the same pages. printReport fixes the print time,
 * packs the input into a closure and waits for printDocument, which calls that closure to get the
 * document. The closure shares ownership of the index, so the products stay alive until the work
 * is done.
 */
#include "features/inventory/InventoryReport.h"

#include "core/documents/DocumentPrinting.h"
#include "core/localization/PemuStrings.h"
#include "core/theme/AppAssets.h"
#include "core/util/NumberText.h"
#include "features/catalog/CatalogValues.h"

#include <QPageSize>

#include <algorithm>

namespace pemu::inventory {

namespace {

using namespace documents;

constexpr double kMargin = 24;
const QColor kGrid(0xB0, 0xBE, 0xC5);
const QColor kHeaderFill(0xBB, 0xDE, 0xFB);
const QString kSeparator = QStringLiteral("    ·    ");

// A missing or null field prints as a dash, while an empty string stays an empty cell. Values that
// are not strings, such as a numeric code, go through valueText.
QString textOr(const Json& product, const char* key)
{
    const Json* value = memberOf(product, key);
    if (value == nullptr || value->is_null())
        return QStringLiteral("—");
    return QString::fromStdString(value->is_string() ? value->get_ref<const std::string&>() : valueText(*value));
}

Paragraph line(const QString& text, double size, bool bold)
{
    Paragraph paragraph;
    paragraph.runs = {TextRun{text, size, bold, Qt::black}};
    paragraph.align = Align::Start;
    return paragraph;
}

}  // namespace

// There is no default case, so a compiler can warn when a new status is not handled. The available
// case leaves the switch and shares the last return, which also gives the function a result on
// every path.
QString reportStatusWord(StockStatus status, PemuLanguage language)
{
    const PemuStrings strings(language);
    switch (status) {
    case StockStatus::expired:
        return strings.inventoryReportExpiredBatch();
    case StockStatus::out:
        return strings.inventoryReportOutOfStock();
    case StockStatus::low:
        return strings.inventoryReportLowStock();
    case StockStatus::expiring:
        return strings.inventoryReportExpiringSoon();
    case StockStatus::available:
        break;
    }
    return strings.inventoryReportAvailable();
}

QString reportJobName(qint64 branchId)
{
    return QStringLiteral("pemu-inventory-%1.pdf").arg(branchId);
}

Document reportDocument(const InventoryIndex& index, const std::vector<int>& rows, qint64 branchId,
                        PemuLanguage language, const QDateTime& printedAt,
                        std::function<void(qsizetype, qsizetype)> progress)
{
    const PemuStrings strings(language);
    // Taken from the print time and not from the clock, so that all rows are judged against the
    // same day even when the work runs past midnight.
    const QDate today = printedAt.date();

    Document document;
    // A4 in points is 595 by 842; transposing it gives the landscape page, 842 wide and 595 high.
    document.pageSize = QPageSize(QPageSize::A4).size(QPageSize::Point).transposed();
    document.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    // Right to left in every language; only the words change.
    document.direction = Qt::RightToLeft;
    document.fonts.regular = AppAssets::path(QStringLiteral("assets/fonts/NotoKufiArabic-Regular.ttf"));
    document.fonts.bold = AppAssets::path(QStringLiteral("assets/fonts/NotoKufiArabic-Bold.ttf"));
    document.fonts.latinRegular = AppAssets::path(QStringLiteral("assets/fonts/NotoSans-Regular.ttf"));
    document.fonts.latinBold = AppAssets::path(QStringLiteral("assets/fonts/NotoSans-Bold.ttf"));
    document.title = reportJobName(branchId);

    const QString printed = printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // The item count is the number of rows handed in, which may be fewer than the index holds.
    const QString header = strings.inventoryReportBranch() + QStringLiteral(": ") + QString::number(branchId) + kSeparator
                           + strings.inventoryReportItems() + QStringLiteral(": ") + QString::number(rows.size())
                           + kSeparator + strings.inventoryReportPrinted() + QStringLiteral(": ") + printed;
    document.blocks.append(line(strings.inventoryReportTitle(), 17, true));
    document.blocks.append(VerticalSpace{4});
    document.blocks.append(line(header, 8, false));
    document.blocks.append(VerticalSpace{12});

    // Listed from left to right; the right-to-left page places the first column at the right,
    // so the table is handed over in the reverse order.
    const QList<TableColumn> columns{
        {strings.inventoryReportProduct(), 2.5, Align::Start},
        {strings.inventoryReportCode(), 1.2, Align::Start},
        {strings.inventoryReportCategory(), 1.4, Align::Start},
        {strings.inventoryReportUnit(), 1.0, Align::Start},
        {strings.inventoryReportStock(), 0.8, Align::Start},
        {strings.inventoryReportBatches(), 0.8, Align::Start},
        {strings.inventoryReportNearestExpiry(), 1.2, Align::Start},
        {strings.inventoryReportSalesActivity(), 1.6, Align::Start},
        {strings.inventoryReportStatus(), 1.2, Align::Start},
    };
    Table table;
    // The reversal here and the one applied to the cells of each row belong together: with just
    // one of them, product names would stand under the status heading.
    table.columns = QList<TableColumn>(columns.rbegin(), columns.rend());
    table.size = 7;
    table.headerSize = 8;
    table.repeatHeader = false;
    table.headerBackground = kHeaderFill;
    table.ruleColour = kGrid;
    table.gridWidth = 0.4;
    table.cellPaddings = QSizeF(5, 6);
    table.centreVertically = true;
    table.progress = std::move(progress);
    table.rows.reserve(static_cast<qsizetype>(rows.size()));
    // Each number must be a valid position in products(), since nothing is checked here. The table
    // follows the order of the list, and a repeated number prints its product again.
    for (const int row : rows) {
        const Json& product = index.products()[static_cast<std::size_t>(row)];
        // This is the text as stored, not a parsed date. The marker for "no expiry" is turned into
        // a dash below, so it does not reach the paper.
        const std::string expiry = nearestExpiry(product);
        // The order must match the columns above, entry for entry; a new column needs its cell at
        // the same place.
        QList<QString> cells{
            textOr(product, "name"),
            textOr(product, "code"),
            textOr(product, "category_name"),
            textOr(product, "base_unit_name"),
            quantityText(quantity(product)),
            QString::number(batchCount(product)),
            expiry == kNoExpiry ? QStringLiteral("—") : QString::fromStdString(expiry),
            salesActivityText(product, today, language),
            reportStatusWord(stockStatus(product, today), language),
        };
        std::reverse(cells.begin(), cells.end());
        table.rows.append(std::move(cells));
    }
    document.blocks.append(std::move(table));
    return document;
}

QCoro::Task<> printReport(QWidget* parent, std::shared_ptr<const InventoryIndex> index, std::vector<int> rows,
                          qint64 branchId, PemuLanguage language, std::function<void(qsizetype, qsizetype)> progress)
{
    // Checked before the closure is made, because the closure dereferences the index without a
    // test of its own.
    if (rows.empty() || !index)
        co_return;
    // Read before the work is handed over, so the printed time is that of the request and not of
    // the moment the table is built.
    const QDateTime printedAt = QDateTime::currentDateTime();
    // At 50,000 rows even the cell texts take a while: the document layer makes them on a
    // worker, counted as the print job from here on.
    documents::DocumentMaker make = [index, rows = std::move(rows), branchId, language, printedAt,
                                     progress = std::move(progress)] {
        // The lambda is not mutable, so its captures stay unchanged: progress is copied into the
        // call, and calling the closure again would give the same document.
        return reportDocument(*index, rows, branchId, language, printedAt, progress);
    };
    const QString jobName = reportJobName(branchId);
    // The name and the task are locals of the coroutine and so live until the wait ends. The bool
    // it yields is dropped; an exception passes on to whoever awaits printReport.
    QCoro::Task<bool> printing = documents::printDocument(parent, jobName, std::move(make));
    co_await printing;
}

}  // namespace pemu::inventory
