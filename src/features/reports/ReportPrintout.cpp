/*
 * Turns one loaded page of a report into a printable document and passes it to the document
 * printing code. printReport checks the content, fixes the job name and wraps printoutDocument in
 * a callback that builds the document on demand. printoutDocument sets up the page and the fonts,
 * then lets one of two builders append its blocks in reading order: one for invoice kinds with a
 * currency summary, one for all other kinds with columns looked up by kind. Nothing is loaded
 * here, so the tables hold just the records already in the content.
 */
#include "features/reports/ReportPrintout.h"

#include "core/api/ListPage.h"
#include "core/documents/DocumentPrinting.h"
#include "core/theme/AppAssets.h"
#include "features/reports/ReportValues.h"

#include <algorithm>

namespace pemu::reports {

using namespace documents;

namespace {

const QColor kTitleBlue(0x0D, 0x47, 0xA1);
const QColor kNoteGrey(0x45, 0x5A, 0x64);

// Makes a paragraph of a single run, so the whole line shares one size, weight and colour.
Paragraph line(const QString& text, double size, bool bold, QColor colour, double after)
{
    Paragraph paragraph;
    paragraph.runs = {TextRun{text, size, bold, colour}};
    paragraph.spacing.after = after;
    return paragraph;
}

// Gives both layouts the same table look; only the text size and the space below differ. The cells
// of each row must come in the order of the headers, since nothing here checks their number or
// order.
Table table(const QStringList& headers, QList<QList<QString>> rows, double size, double after)
{
    Table block;
    for (const QString& header : headers)
        block.columns.append(TableColumn{header, 1, Align::Center});
    block.rows = std::move(rows);
    block.size = size;
    block.headerSize = 8;
    block.centreVertically = true;
    block.headerBackground = kTitleBlue;
    block.headerColour = Qt::white;
    block.ruleColour = QColor(0xE0, 0xE0, 0xE0);
    block.cellPadding = 5;
    block.repeatHeader = true;
    // Set on the table itself, apart from the document direction, which follows the language.
    // Column order therefore does not depend on the language chosen.
    block.leftToRight = true;
    block.gridWidth = 0.5;
    block.spacing.after = after;
    return block;
}

// A missing or null count prints as 0, while a present value is printed as its own text without
// being parsed as a number.
QString countText(const Json& record, const char* key)
{
    const Json* value = member(record, key);
    return value == nullptr || value->is_null() ? QStringLiteral("0") : plainText(value);
}

// Replaces only the empty string; a text of spaces passes through unchanged.
QString orDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// Adds the title, the filter line, the currency summary, the details and a closing note, in that
// order. Any invoice kind other than sales takes the purchase wording, keys and columns.
void addInvoiceContent(const PrintoutContent& c, QList<Block>& blocks)
{
    const PemuLanguage l = c.language;
    const bool sales = c.kind == QLatin1String("sales");
    // Five spaces that keep branch, period and page apart within one paragraph.
    const QString gap(5, QLatin1Char(' '));
    blocks << line(QStringLiteral("PEMU  •  ") +
                       (sales ? t(l, "تقرير المبيعات", "Sales report", "ڕاپۆرتی فرۆشتن")
                              : t(l, "تقرير المشتريات", "Purchase report", "ڕاپۆرتی کڕین")),
                   18, true, kTitleBlue, 5);
    blocks << line(t(l, "الفرع", "Branch", "لق") + QStringLiteral(": ") + branchNameOf(c.branches, c.branchId) + gap +
                       t(l, "الفترة", "Period", "ماوە") + QStringLiteral(": ") + dateLabel(c.from) +
                       QStringLiteral(" — ") + dateLabel(c.to) + gap + t(l, "صفحة", "Page", "پەڕە") +
                       QStringLiteral(": ") + QString::number(c.page) + QStringLiteral(" / ") +
                       QString::number(c.lastPage),
                   9, false, Qt::black, 10);
    blocks << line(t(l, "ملخص العملة", "Currency summary", "پوختەی دراو"), 11, true, Qt::black, 4);

    const QString currency = t(l, "العملة", "Currency", "دراو");
    const QString invoices = t(l, "الفواتير", "Invoices", "پسووڵەکان");
    const QString paid = t(l, "المدفوع", "Paid", "دراو");
    const QString due = t(l, "المتبقي", "Due", "ماوە");
    QStringList summaryHeaders{currency, invoices,
                               sales ? t(l, "المبيعات", "Sales", "فرۆشتن") : t(l, "المشتريات", "Purchases", "کڕین"),
                               paid, due};
    // The returns header and the returns cell below hang on the same condition. Change them
    // together, or the sales table of six columns and the purchase table of five lose their match
    // between headers and cells.
    if (sales)
        summaryHeaders << t(l, "الإرجاع", "Returns", "گەڕاندنەوە");
    QList<QList<QString>> summaryRows;
    // Each summary record becomes its own row. Amounts are never added up here, so different
    // currencies are not mixed.
    for (const Json& record : c.summary) {
        QList<QString> cells{plainText(member(record, "currency")), countText(record, "invoice_count"),
                             money(member(record, sales ? "sales_total" : "purchase_total")),
                             money(member(record, "paid_total")), money(member(record, "due_total"))};
        if (sales)
            cells << money(member(record, "returned_total"));
        summaryRows << cells;
    }
    blocks << table(summaryHeaders, std::move(summaryRows), 8, 14);

    blocks << line(t(l, "تفاصيل الصفحة الحالية", "Current page details", "وردەکاری ئەم پەڕەیە"), 11, true, Qt::black,
                   4);
    const QString invoice = t(l, "الفاتورة", "Invoice", "پسووڵە");
    const QString date = t(l, "التاريخ", "Date", "بەروار");
    const QString total = t(l, "الإجمالي", "Total", "کۆی گشتی");
    const QStringList detailHeaders =
        sales ? QStringList{invoice, date, t(l, "الزبون", "Customer", "کڕیار"), t(l, "الدفع", "Payment", "پارەدان"),
                            total, due}
              : QStringList{invoice, date, t(l, "المورد", "Supplier", "دابینکەر"), t(l, "البنود", "Items", "ماددەکان"),
                            total, due};
    QList<QList<QString>> detailRows;
    for (const Json& row : c.rows) {
        // The qualifier is needed: the new variable is already in scope in its own initializer, so
        // the bare name would mean the string and not the function.
        const QString rowCurrency = reports::rowCurrency(row);
        const auto amount = [&](const char* key) { return money(member(row, key)) + QLatin1Char(' ') + rowCurrency; };
        const QString dateText = orDash(plainText(member(row, "date")));
        if (sales) {
            QString number = plainText(member(row, "invoice_no"));
            // An empty invoice number falls back to the record id, so id 42 prints as #42. The six
            // cells that follow must keep the order of detailHeaders.
            if (number.isEmpty())
                number = plainText(member(row, "id"));
            detailRows << QList<QString>{QLatin1Char('#') + number,
                                         dateText,
                                         orDash(plainText(member(row, "customer_name"))),
                                         paymentLabel(l, plainText(member(row, "payment_type"))),
                                         amount("total"),
                                         amount("due_amount")};
        } else {
            // The supplier is a nested object, unlike the flat customer name of a sale. If it is
            // absent or not an object, the name stays empty and orDash prints a dash.
            const Json* supplier = member(row, "supplier");
            const QString supplierName =
                supplier != nullptr && supplier->is_object() ? plainText(member(*supplier, "name")) : QString();
            detailRows << QList<QString>{QLatin1Char('#') + plainText(member(row, "id")),
                                         dateText,
                                         orDash(supplierName),
                                         countText(row, "items_count"),
                                         amount("total_amount"),
                                         amount("due_amount")};
        }
    }
    blocks << table(detailHeaders, std::move(detailRows), 7, 10);
    blocks << line(t(l, "تتضمن التفاصيل سجلات الصفحة الحالية فقط؛ ملخص العملة يخص كامل النتائج المطابقة للفلاتر.",
                     "The detail table contains this page only; currency totals cover all filtered results.",
                     "خشتەی وردەکاری تەنها ئەم پەڕەیەیە؛ کۆی دراو بۆ هەموو ئەنجامە گونجاوەکانە."),
                   8, false, kNoteGrey, 0);
}

// Prints kinds without a currency summary: a title, a filter line, one table and a note.
void addGenericContent(const PrintoutContent& c, QList<Block>& blocks)
{
    const PemuLanguage l = c.language;
    const QString gap(4, QLatin1Char(' '));
    blocks << line(QStringLiteral("PEMU  •  ") + reportName(l, c.kind), 18, true, kTitleBlue, 5);
    blocks << line(t(l, "الفرع", "Branch", "لق") + QStringLiteral(": ") + branchNameOf(c.branches, c.branchId) + gap +
                       t(l, "الفترة", "Period", "ماوە") + QStringLiteral(": ") + dateLabel(c.from) +
                       QStringLiteral(" — ") + dateLabel(c.to) + gap +
                       t(l, "النتائج المطابقة", "Matching records", "تۆمارە گونجاوەکان") + QStringLiteral(": ") +
                       QString::number(c.total),
                   9, false, Qt::black, 12);
    // The same column list drives headers and cells, so the two cannot drift apart. A new column
    // needs a key that genericValue can resolve.
    const QList<Column> columns = genericColumns(l, c.kind);
    QStringList headers;
    for (const Column& column : columns)
        headers << column.label;
    QList<QList<QString>> rows;
    rows.reserve(static_cast<qsizetype>(c.rows.size()));
    for (const Json& row : c.rows) {
        QList<QString> cells;
        for (const Column& column : columns)
            cells << genericValue(l, row, column.key);
        rows << cells;
    }
    blocks << table(headers, std::move(rows), 7, 9);
    blocks << line(t(l, "تفاصيل الصفحة الحالية فقط.", "This printout contains the current page only.",
                     "ئەم چاپە تەنها پەڕەی ئێستایە."),
                   8, false, kNoteGrey, 0);
}

}  // namespace

// Returns the name of the first entry with the given id. Without an array or a match the result is
// empty, and the printed branch line then ends after its colon.
QString branchNameOf(const Json& branches, long long branchId)
{
    if (!branches.is_array())
        return {};
    for (const Json& branch : branches) {
        if (wholeNumber(member(branch, "id")) == branchId)
            return plainText(member(branch, "name"));
    }
    return {};
}

QString printoutJobName(const PrintoutContent& content)
{
    // An invoice kind such as sales gives a name that starts with pemu-sales-report-, while other
    // kinds go straight from the kind to the dates.
    const QString middle = isInvoiceKind(content.kind) ? QStringLiteral("-report-") : QStringLiteral("-");
    return QStringLiteral("pemu-") + content.kind + middle + dateKey(content.from) + QLatin1Char('-') +
           dateKey(content.to) + QStringLiteral(".pdf");
}

Document printoutDocument(const PrintoutContent& content)
{
    Document document;
    // A4 in points: 210 mm / 25.4 * 72 is 595.28 and 297 mm gives 841.89. With margins of 28 on
    // each side, 539.28 by 785.89 remain for the content.
    document.pageSize = QSizeF(595.28, 841.89);
    document.margins = QMarginsF(28, 28, 28, 28);
    document.direction = textDirection(content.language);
    document.fonts.regular = AppAssets::path(QStringLiteral("assets/fonts/NotoKufiArabic-Regular.ttf"));
    document.fonts.bold = AppAssets::path(QStringLiteral("assets/fonts/NotoKufiArabic-Bold.ttf"));
    document.fonts.latinRegular = AppAssets::path(QStringLiteral("assets/fonts/NotoSans-Regular.ttf"));
    document.fonts.latinBold = AppAssets::path(QStringLiteral("assets/fonts/NotoSans-Bold.ttf"));
    // The title equals the print job name, as both come from the same function.
    document.title = printoutJobName(content);
    if (isInvoiceKind(content.kind))
        addInvoiceContent(content, document.blocks);
    else
        addGenericContent(content, document.blocks);
    return document;
}

bool canPrint(const PrintoutContent& content)
{
    // The array checks come first, so the emptiness tests run on arrays only. Both parts are
    // required for every kind, even though the generic layout prints no summary.
    return content.rows.is_array() && !content.rows.empty() && content.summary.is_array() && !content.summary.empty();
}

// The content is taken by value, so the coroutine owns it and does not depend on the caller's
// object while it is suspended. Content that cannot be printed ends the task quietly.
QCoro::Task<> printReport(QWidget* parent, PrintoutContent content)
{
    if (!canPrint(content))
        co_return;
    // Must be read before the next statement moves the content away.
    const QString jobName = printoutJobName(content);
    // The callback owns the content and only reads it, so each call builds a complete new
    // document.
    documents::DocumentMaker make = [content = std::move(content)] { return printoutDocument(content); };
    QCoro::Task<bool> printing = documents::printDocument(parent, jobName, std::move(make));
    // Waits until printing has finished. The bool result is dropped, so awaiting callers learn
    // that the task ended but not how.
    co_await printing;
}

}  // namespace pemu::reports
