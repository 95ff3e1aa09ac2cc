/*
 * Lays out a sale as a receipt and hands it to the print service. printInvoice() packs the sale,
 * the texts and the current time into a maker, which calls receiptDocument() when the document is
 * wanted. That function reads the sale once through readReceipt() and appends blocks in reading
 * order: heading, status note, invoice details, items, totals and footer. Sums and balances are
 * printed as the reading gives them, not calculated here.
 */
#include "features/sales/RetailSalePrinter.h"

#include "core/documents/DocumentPrinting.h"
#include "core/theme/AppAssets.h"
#include "core/util/NumberText.h"
#include "core/widgets/BidiText.h"
#include "features/sales/SaleReceipt.h"

namespace pemu {

namespace {

using namespace documents;

// 80 x 220 mm, 5 mm margins.
const QSizeF kPage(80 * kPointsPerMillimetre, 220 * kPointsPerMillimetre);
constexpr double kMargin = 5 * kPointsPerMillimetre;

const QColor kCompanyBlue(0x0D, 0x47, 0xA1);
const QColor kQueuedOrange(0xEF, 0x6C, 0x00);
const QColor kDraftRed(0xD3, 0x2F, 0x2F);
const QColor kFooterGrey(0x54, 0x6E, 0x7A);

// The printer's own three-language choice, by language code.
class Labels {
public:
    explicit Labels(const QString& language) : m_language(language) {}

    // Any code other than "en" or "ku" gets the Arabic text. receiptDocument() lays out everything
    // but "en" right to left, so this fallback matches the direction of the page.
    QString operator()(const char* ar, const char* en, const char* ku) const
    {
        if (m_language == QLatin1String("en"))
            return QString::fromUtf8(en);
        if (m_language == QLatin1String("ku"))
            return QString::fromUtf8(ku);
        return QString::fromUtf8(ar);
    }

    QString payment(const QString& type) const
    {
        if (type == QLatin1String("cash"))
            return (*this)("نقداً", "Cash", "نەقد");
        if (type == QLatin1String("card"))
            return (*this)("بطاقة", "Card", "کارتی بانکی");
        if (type == QLatin1String("credit"))
            return (*this)("آجل", "Credit", "قەرز");
        if (type == QLatin1String("partial"))
            return (*this)("دفع جزئي", "Partial", "پارەدانی بەشێک");
        // An unknown payment type is printed as it came, so the row still tells something.
        return type;
    }

private:
    QString m_language;
};

Paragraph centred(const QString& text, double size, bool bold, QColor colour = Qt::black)
{
    Paragraph paragraph;
    paragraph.runs = {TextRun{text, size, bold, colour}};
    paragraph.align = Align::Center;
    return paragraph;
}

// Isolated, so a right-to-left line keeps "2500 IQD" in that order instead of "IQD 2500".
QString amount(double value, const QString& currency)
{
    return bidi::isolated(RetailSalePrinter::_format(value) + QLatin1Char(' ') + currency);
}

void addItem(QList<Block>& blocks, const sales::ReceiptLine& item, const QString& currency)
{
    Paragraph name;
    name.runs = {TextRun{item.name, 8, true}};
    name.align = Align::Start;
    name.spacing.before = 3;
    // Keeps the name on the same page as its figures, since the two are separate blocks.
    name.keepWithNext = true;
    blocks.append(name);

    // A quantity of 2 in "kg" at 1250 reads "2 kg × 1250"; without a unit it reads "2 × 1250".
    QStringList parts{RetailSalePrinter::_format(item.quantity)};
    if (!item.unit.isEmpty())
        parts << item.unit;
    parts << QStringLiteral("×") << RetailSalePrinter::_format(item.price);
    // Each part isolated: a unit in the other script than the line (a Latin unit in a
    // right-to-left receipt, an Arabic one in an English receipt) keeps its place between the
    // numbers instead of pulling the price next to the quantity.
    const QString quantity = bidi::joinIsolated(parts, QStringLiteral(" "));
    // The line total comes from the receipt reading and is not multiplied out from the quantity
    // and price shown beside it.
    SpreadRow figures;
    figures.start = {TextRun{quantity, 7, false}};
    figures.end = {TextRun{amount(item.lineTotal, currency), 7, true}};
    figures.spacing.after = 3;
    blocks.append(figures);
}

}  // namespace

QString RetailSalePrinter::_format(double value)
{
    // 2500 prints as "2500" and 2.5 as "2.50". Quantities use this too, so two and a half units
    // also show two decimals.
    return QString::fromStdString(fixedText(value, isWholeAmount(value) ? 0 : 2));
}

SpreadRow RetailSalePrinter::_row(const QString& label, const QString& value)
{
    // The label is regular and the value bold at the same size, placed at opposite ends of the
    // row. Which side is the start follows the document's direction.
    SpreadRow row;
    row.start = {TextRun{label, 7, false}};
    row.end = {TextRun{value, 7, true}};
    row.gap = 4;
    row.spacing = {2, 2};
    return row;
}

Document RetailSalePrinter::receiptDocument(const Json& data, const QString& language, const QString& branchName,
                                            const QString& companyName, const QDateTime& now)
{
    // The time is a parameter and the clock is not read in here, so the same sale and time give
    // the same receipt.
    const sales::ReceiptReading receipt = sales::readReceipt(data, now);
    const Labels label(language);

    Document document;
    document.pageSize = kPage;
    document.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    document.direction = language == QLatin1String("en") ? Qt::LeftToRight : Qt::RightToLeft;
    // Both font pairs are set whatever the language, because names, units and currency codes can
    // be in the other script than the labels.
    document.fonts.regular = AppAssets::path(QStringLiteral("assets/fonts/NotoKufiArabic-Regular.ttf"));
    document.fonts.bold = AppAssets::path(QStringLiteral("assets/fonts/NotoKufiArabic-Bold.ttf"));
    document.fonts.latinRegular = AppAssets::path(QStringLiteral("assets/fonts/NotoSans-Regular.ttf"));
    document.fonts.latinBold = AppAssets::path(QStringLiteral("assets/fonts/NotoSans-Bold.ttf"));
    document.title = sales::receiptJobName(data);

    QList<Block>& blocks = document.blocks;
    // A blank company name is replaced by "PEMU" so the heading is not empty, whereas a blank
    // branch simply drops its line.
    const QString company = companyName.trimmed();
    blocks.append(centred(company.isEmpty() ? QStringLiteral("PEMU") : company, 15, true, kCompanyBlue));
    if (const QString branch = branchName.trimmed(); !branch.isEmpty())
        blocks.append(centred(label("الفرع", "Branch", "لق") + QStringLiteral(": ") + branch, 8, false));
    blocks.append(VerticalSpace{5});
    blocks.append(centred(label("فاتورة بيع", "Sales receipt", "پسووڵەی فرۆشتن"), 12, true));
    blocks.append(Divider{});
    // The status can match only one of the two notes, and any status other than "queued" or
    // "draft" prints neither.
    if (receipt.status == QLatin1String("queued")) {
        blocks.append(centred(label("نسخة مؤقتة • بانتظار المزامنة", "Provisional copy • waiting to sync",
                                    "کۆپی کاتی • چاوەڕێی هاوکاتکردنەوە"),
                              8, true, kQueuedOrange));
    }
    if (receipt.status == QLatin1String("draft"))
        blocks.append(centred(label("مسودة غير معتمدة", "Unconfirmed draft", "ڕەشنووسی پشتڕاستنەکراو"), 8, true, kDraftRed));
    // Isolated so that the "#" stays in front of the number on a right-to-left receipt.
    blocks.append(_row(label("رقم الفاتورة", "Invoice", "پسووڵە"), bidi::isolated(QStringLiteral("#") + receipt.number)));
    blocks.append(_row(label("التاريخ", "Date", "بەروار"), bidi::isolated(receipt.date)));
    // Trimming only decides whether the row appears; the name itself is printed as it was read.
    if (!receipt.customerName.trimmed().isEmpty())
        blocks.append(_row(label("الزبون", "Customer", "کڕیار"), receipt.customerName));
    blocks.append(Divider{});
    for (const sales::ReceiptLine& item : receipt.items)
        addItem(blocks, item, receipt.currency);
    blocks.append(Divider{});
    blocks.append(_row(label("الإجمالي", "Total", "کۆی گشتی"), amount(receipt.total, receipt.currency)));
    blocks.append(_row(label("المدفوع", "Paid", "دراو"), amount(receipt.paid, receipt.currency)));
    // An extra row beside the paid amount, in the currency actually handed over: a payment of 10
    // dollars shows 10 with the dollar code here, while the row above stays in the receipt's
    // currency. Zero leaves the row out.
    if (receipt.paidForeign > 0) {
        blocks.append(_row(label("المقبوض بعملة أخرى", "Received in other currency", "پارەی وەرگیراو بە دراوی تر"),
                           amount(receipt.paidForeign, receipt.paidCurrency)));
    }
    blocks.append(_row(label("المتبقي", "Due", "ماوە"), amount(receipt.due, receipt.currency)));
    // The last block is a SpreadRow whether or not this row is added, since the due row comes
    // before it. The std::get below depends on that and throws if a block of another kind is
    // appended in between.
    if (!receipt.paymentType.isEmpty())
        blocks.append(_row(label("طريقة الدفع", "Payment", "پارەدان"), label.payment(receipt.paymentType)));
    // The footer never stands alone on a last page.
    std::get<SpreadRow>(blocks.last()).keepWithNext = true;
    blocks.append(VerticalSpace{10});
    blocks.append(centred(QStringLiteral("PEMU"), 8, true, kFooterGrey));
    return document;
}

// The texts and the sale are taken by value because a coroutine can outlive its caller's variables
// once it suspends.
QCoro::Task<> RetailSalePrinter::printInvoice(Json data, QString language, QString branchName, QString companyName,
                                              QWidget* parent, documents::PrintJobs::Job job)
{
    // Has to be read before the sale is moved into the maker below. receiptDocument() derives the
    // document title from the same data, so the title and the job name agree.
    const QString jobName = sales::receiptJobName(data);
    // The maker owns everything it uses, so it does not depend on this call's parameters. The time
    // is captured once, so making the document later or again still gives the moment printing was
    // asked for.
    DocumentMaker make = [data = std::move(data), language = std::move(language), branchName = std::move(branchName),
                          companyName = std::move(companyName), now = QDateTime::currentDateTime()] {
        return receiptDocument(data, language, branchName, companyName, now);
    };
    // The dialog's own answer (whether the job completed) is the print service's business.
    QCoro::Task<bool> printing = printDocument(parent, jobName, std::move(make), std::move(job));
    // An exception from printing passes on to whoever awaits this task.
    co_await printing;
}

}  // namespace pemu
