/*
 * Lays out one purchase invoice as an A4 document and hands it to the print service.
 * `invoiceDocument` reads the purchase and the print settings through helpers that tolerate
 * missing fields, and appends the blocks from top to bottom: header, facts, item table, totals,
 * notes and footer. Amounts are printed from the purchase's own fields; nothing is added up here.
 * `printInvoice` wraps that work in a callable that owns its data, so the layout is built when the
 * callable runs, not when the job is requested.
 */
#include "features/purchases/RetailPurchasePrinter.h"

#include "core/documents/DocumentPrinting.h"
#include "core/theme/AppAssets.h"
#include "core/util/NumberText.h"
#include "core/widgets/BidiText.h"

namespace pemu {

namespace {

using namespace documents;

// A4 in points, 32 points all round.
const QSizeF kA4(595.28, 841.89);
constexpr double kMargin = 32;

const QColor kTeal(0x00, 0x79, 0x6B);
const QColor kSlate(0x45, 0x5A, 0x64);
const QColor kFactsGrey(0xF5, 0xF5, 0xF5);
const QColor kRuleGrey(0xE0, 0xE0, 0xE0);
const QColor kFooterRule(0xBD, 0xBD, 0xBD);

// Picks one of three texts by the language name. Any name other than "english" or "kurdish" gives
// Arabic, which agrees with the page direction in `invoiceDocument`, where everything but
// "english" runs right to left.
class InvoiceLabels {
public:
    explicit InvoiceLabels(const QString& languageName) : m_name(languageName) {}

    QString operator()(const char* ar, const char* en, const char* ku) const
    {
        if (m_name == QLatin1String("english"))
            return QString::fromUtf8(en);
        if (m_name == QLatin1String("kurdish"))
            return QString::fromUtf8(ku);
        return QString::fromUtf8(ar);
    }

private:
    QString m_name;
};

// Null counts as absent, so callers fall back in both cases. A map that is no object has no
// fields, so print settings of null still give a complete invoice with the built-in texts. The
// pointer leads into `map` and must not outlive it.
const Json* invoiceField(const Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    const auto found = map.find(key);
    return found == map.end() || found->is_null() ? nullptr : &*found;
}

// The text form as received; `fallback` when absent.
QString invoiceText(const Json& map, const char* key, const QString& fallback = QString())
{
    const Json* value = invoiceField(map, key);
    return value ? QString::fromStdString(valueText(*value)) : fallback;
}

bool isBlankText(const QString& value) { return value.trimmed().isEmpty(); }

// Above 0 when the text form reads as a decimal number above 0; other texts count as 0.
bool readsAboveZero(const Json& map, const char* key)
{
    // Goes through the text form, so a number and a text are judged alike: "0.00" gives false,
    // "2500" gives true, and a missing field reads as "0".
    const std::optional<double> value = parseNumberText(invoiceText(map, key, QStringLiteral("0")).toStdString());
    return value && *value > 0;
}

Paragraph centredLine(const QString& value, double size, QColor colour)
{
    Paragraph paragraph;
    paragraph.runs = {TextRun{value, size, false, colour}};
    paragraph.align = Align::Center;
    return paragraph;
}

}  // namespace

// The value must come in already isolated, since this function does not know the page's direction.
SpreadRow RetailPurchasePrinter::_row(const QString& label, const QString& value)
{
    SpreadRow row;
    row.start = {TextRun{label, 9, false}};
    row.end = {TextRun{value, 9, true}};
    row.gap = 10;
    row.spacing = {3, 3};
    return row;
}

// Purchase 42 gives "purchase-42.pdf", and one without an id "purchase-invoice.pdf". The
// document's title uses the same text, so the two stay equal.
QString RetailPurchasePrinter::jobName(const Json& purchase)
{
    return QStringLiteral("purchase-") + invoiceText(purchase, "id", QStringLiteral("invoice")) + QStringLiteral(".pdf");
}

Document RetailPurchasePrinter::invoiceDocument(const Json& purchase, const QString& languageName,
                                                const Json& printSettings)
{
    const InvoiceLabels label(languageName);
    const Json* supplier = invoiceField(purchase, "supplier");
    // A missing supplier is allowed and prints as "—". One of the wrong shape stops the whole
    // document, as does a wrong item list below, rather than printing an invoice with silent gaps.
    if (supplier && !supplier->is_object())
        throw DocumentError("The purchase's supplier is not a record");
    const Json* items = invoiceField(purchase, "items");
    if (items && !items->is_array())
        throw DocumentError("The purchase's items are not a list");

    const bool rightToLeft = languageName != QLatin1String("english");
    // Isolated, a value keeps its own order in a right-to-left line: "10 Box", not "Box 10".
    const auto shown = [rightToLeft](const QString& value) { return rightToLeft ? bidi::isolated(value) : value; };
    const QString currency = invoiceText(purchase, "currency");
    // The number and the currency are isolated together as one value, so a right-to-left line
    // cannot place them apart. A missing amount prints as 0.
    const auto amount = [&](const char* key) {
        return shown(invoiceText(purchase, key, QStringLiteral("0")) + QLatin1Char(' ') + currency);
    };
    const QString supplierText = supplier ? invoiceText(*supplier, "name", QStringLiteral("—")) : QStringLiteral("—");
    // Trimmed so that a name made of blanks counts as empty and the header falls back to its
    // default text.
    const QString businessName = invoiceText(printSettings, "business_name").trimmed();
    QStringList headerLines;
    // Blank settings are skipped, so the header gets no empty lines. The order of the keys is the
    // printed order.
    for (const char* key : {"business_phone", "business_address"}) {
        if (const QString line = invoiceText(printSettings, key); !isBlankText(line))
            headerLines << line;
    }
    if (const QString tax = invoiceText(printSettings, "tax_number"); !isBlankText(tax))
        headerLines << label("الرقم الضريبي", "Tax number", "ژمارەی باج") + QStringLiteral(": ") + tax;

    Document document;
    document.pageSize = kA4;
    document.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    document.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    document.fonts.regular = AppAssets::path(QStringLiteral("assets/fonts/NotoKufiArabic-Regular.ttf"));
    document.fonts.bold = AppAssets::path(QStringLiteral("assets/fonts/NotoKufiArabic-Bold.ttf"));
    document.fonts.latinRegular = AppAssets::path(QStringLiteral("assets/fonts/NotoSans-Regular.ttf"));
    document.fonts.latinBold = AppAssets::path(QStringLiteral("assets/fonts/NotoSans-Bold.ttf"));
    document.title = jobName(purchase);
    QList<Block>& blocks = document.blocks;

    // Header: the identity as one column at the start, the title at the end. The column's
    // lines are one paragraph broken by line separators, so the row centres it as a whole.
    SpreadRow header;
    header.start = {TextRun{businessName.isEmpty() ? QStringLiteral("PEMU") : businessName, 22, true, kTeal}};
    // Each further run brings its own leading separator, so leaving out the tagline leaves no gap
    // above the next line.
    if (const QString tagline = invoiceText(printSettings, "tagline"); !isBlankText(tagline))
        header.start.append(TextRun{QChar(QChar::LineSeparator) + tagline, 9, false, kSlate});
    for (const QString& line : headerLines)
        header.start.append(TextRun{QChar(QChar::LineSeparator) + line, 8, false, kSlate});
    const QString receiptTitle = invoiceText(printSettings, "receipt_title");
    header.end = {TextRun{isBlankText(receiptTitle) ? label("فاتورة شراء", "PURCHASE INVOICE", "پسووڵەی کڕین") : receiptTitle,
                          18, true}};
    header.gap = 16;
    blocks.append(header);
    blocks.append(VerticalSpace{22});

    Panel facts;
    facts.background = kFactsGrey;
    facts.padding = 12;
    // Only the labels are translated; the payment status and method print as the purchase holds
    // them. The "#" is isolated together with the id so that it stays on the number's side.
    facts.rows = {
        _row(label("رقم الفاتورة", "Invoice number", "ژمارەی پسووڵە"), shown(QStringLiteral("#") + invoiceText(purchase, "id"))),
        _row(label("المورد", "Supplier", "دابینکەر"), shown(supplierText)),
        _row(label("التاريخ", "Date", "بەروار"), shown(invoiceText(purchase, "date", QStringLiteral("—")))),
        _row(label("حالة الدفع", "Payment status", "دۆخی پارەدان"), shown(invoiceText(purchase, "payment_status", QStringLiteral("—")))),
        _row(label("طريقة الدفع", "Payment method", "ڕێگای پارەدان"), shown(invoiceText(purchase, "payment_type", QStringLiteral("—")))),
    };
    blocks.append(facts);
    blocks.append(VerticalSpace{18});

    // Right-aligned cells in either direction: the right edge is the end edge left to right and
    // the start edge right to left.
    const Align right = document.direction == Qt::LeftToRight ? Align::End : Align::Start;
    Table lines;
    lines.columns = {TableColumn{label("المنتج", "Product", "بەرهەم"), 4, right},
                     TableColumn{label("الكمية", "Qty", "بڕ"), 1.6, right},
                     TableColumn{label("الكلفة", "Cost", "تێچوو"), 2, right},
                     TableColumn{label("الإجمالي", "Line total", "کۆ"), 2.2, right}};
    // Set for every language, while the alignment of the cells above still follows the page's
    // direction.
    lines.leftToRight = true;
    lines.size = 8;
    lines.headerSize = 9;
    lines.headerColour = Qt::white;
    lines.headerBackground = kTeal;
    lines.ruleColour = kRuleGrey;
    lines.gridWidth = 0.5;
    lines.centreVertically = true;
    lines.cellPadding = 7;
    lines.repeatHeader = true;
    if (items) {
        for (const Json& line : *items) {
            // An entry that is no object is left out of the table. The totals are unaffected, as
            // they come from the purchase's own fields and not from these rows.
            if (!line.is_object())
                continue;
            QString name = invoiceText(line, "name");
            // The description stands in only when the name is missing or null; a name that is
            // present but empty stays empty.
            if (!invoiceField(line, "name"))
                name = invoiceText(line, "description", QStringLiteral("—"));
            // The four cells must keep the order of the columns declared above: product, quantity,
            // cost, line total.
            lines.rows.append({shown(name),
                               shown(invoiceText(line, "quantity", QStringLiteral("0")) + QLatin1Char(' ') + invoiceText(line, "unit")),
                               shown(invoiceText(line, "cost", QStringLiteral("0")) + QLatin1Char(' ') + currency),
                               shown(invoiceText(line, "line_total", QStringLiteral("0")) + QLatin1Char(' ') + currency)});
        }
    }
    // The block list receives a copy, so the rows must be complete before this point; later
    // changes to `lines` would not be printed.
    blocks.append(lines);
    blocks.append(VerticalSpace{15});

    Panel totals;
    totals.width = 270;
    totals.atRightEdge = true;
    totals.rows.append(_row(label("مجموع البنود", "Items subtotal", "کۆی ماددەکان"), amount("items_subtotal")));
    // The two discounts and the expenses get a row only when above 0, so a "0.00" discount is left
    // out. Subtotal, total, paid and due are printed even at 0.
    if (readsAboveZero(purchase, "line_discount_total"))
        totals.rows.append(_row(label("خصم البنود", "Line discounts", "داشکاندنی ماددەکان"), amount("line_discount_total")));
    if (readsAboveZero(purchase, "invoice_discount_amount"))
        totals.rows.append(_row(label("خصم الفاتورة", "Invoice discount", "داشکاندنی پسووڵە"), amount("invoice_discount_amount")));
    if (readsAboveZero(purchase, "expenses_total"))
        totals.rows.append(_row(label("المصاريف الإضافية", "Additional expenses", "خەرجی زیادە"), amount("expenses_total")));
    totals.rows.append(_row(label("الإجمالي", "Total", "کۆی گشتی"), amount("total_amount")));
    totals.rows.append(_row(label("المدفوع", "Paid", "دراو"), amount("paid_amount")));
    totals.rows.append(_row(label("المتبقي", "Due", "ماوە"), amount("due_amount")));
    blocks.append(totals);

    // The blank test only decides whether the paragraph appears; the notes themselves are printed
    // untrimmed.
    if (const QString notes = invoiceText(purchase, "notes"); !isBlankText(notes)) {
        Paragraph paragraph;
        paragraph.runs = {TextRun{label("ملاحظات", "Notes", "تێبینی") + QStringLiteral(": ") + notes, 9, false}};
        paragraph.spacing.before = 16;
        blocks.append(paragraph);
    }

    blocks.append(VerticalSpace{24});
    blocks.append(Divider{0.6, kFooterRule, Spacing{0, 6}});
    // A blank note counts as none and gives way to the default line, so the footer is not left
    // empty.
    const QString footer = invoiceText(printSettings, "footer_note");
    blocks.append(centredLine(isBlankText(footer) ? label("تم إنشاء التقرير من نظام PEMU", "Generated by PEMU", "لە سیستەمی PEMU دروست کراوە")
                                        : footer,
                          8, kSlate));
    return document;
}

// The arguments are taken by value because a coroutine can outlast the call that started it, and
// references to the caller's data could then dangle.
QCoro::Task<> RetailPurchasePrinter::printInvoice(Json purchase, QString languageName, Json printSettings, QWidget* parent,
                                                  documents::PrintJobs::Job job)
{
    // Taken before `purchase` is moved into the callable below; afterwards its id can no longer be
    // read from here.
    const QString name = jobName(purchase);
    DocumentMaker make = [purchase = std::move(purchase), languageName = std::move(languageName),
                          printSettings = std::move(printSettings)] {
        // A `DocumentError` for a malformed purchase is thrown when the callable runs, not while
        // `printInvoice` prepares it.
        return invoiceDocument(purchase, languageName, printSettings);
    };
    // Whether the job completed is the print service's business.
    QCoro::Task<bool> printing = printDocument(parent, name, std::move(make), std::move(job));
    co_await printing;
}

}  // namespace pemu
