/*
 * Turns the JSON records of a report into the texts that tables, narrow rows and labels show.
 * Lookups go through member and plainText, which answer an absent value with null or empty text,
 * so the cell builders can chain them and let textOr supply the fallback. Sales and purchases use
 * the invoice functions, where headers, cells and the status column index have to agree on one
 * order. The other kinds use genericColumns, whose keys are handed to genericValue cell by cell.
 * Every function works from its arguments alone, apart from constant tables.
 */
#include "features/reports/ReportValues.h"

#include "core/util/NumberText.h"

#include <charconv>
#include <string>

namespace pemu::reports {

namespace {

// Shown in place of missing text, so that an empty cell can be told from one that failed to draw.
const QString kDash = QStringLiteral("—");

// Absent, null and empty text all give the fallback. Zero is a value, not a gap: the number 0
// gives "0". Calling plainText before the null test is fine because it accepts a null pointer.
QString textOr(const Json* value, const QString& fallback)
{
    const QString text = plainText(value);
    return value == nullptr || value->is_null() || text.isEmpty() ? fallback : text;
}

}  // namespace

bool isInvoiceKind(const QString& kind)
{
    // Decides which half of the code a kind goes through: invoice tables and currency cards, or
    // the generic ones. The comparison is exact and case-sensitive.
    return kind == QLatin1String("sales") || kind == QLatin1String("purchases");
}

long long wholeNumber(const Json& value, long long fallback)
{
    // JSON numbers are truncated, so 7.9 gives 7, whereas the text "7.9" gives the fallback below.
    // The fallback also covers a number that truncatedInteger can't turn into an integer.
    if (value.is_number())
        return truncatedInteger(value).value_or(fallback);
    if (value.is_null())
        return fallback;
    const std::string text = valueText(value);
    long long result = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over first.
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, result);
    // The whole text must be used up: "7.5" stops at the point and " 7" fails on the blank, as
    // from_chars skips no white space. A number too large for long long sets the error and gives
    // the fallback too, as does a lone "+".
    if (error != std::errc() || end != last || first == last)
        return fallback;
    return result;
}

// Takes the result of member directly, so callers needn't test for an absent member first.
long long wholeNumber(const Json* valueOrNull, long long fallback)
{
    return valueOrNull == nullptr ? fallback : wholeNumber(*valueOrNull, fallback);
}

// Decimals are decided for each amount on its own, so one column can hold both 1500 and 12.50.
QString money(double amount)
{
    return QString::fromStdString(fixedText(amount, isWholeAmount(amount) ? 0 : 2));
}

QString money(const Json* valueOrNull)
{
    return money(lenientNumber(valueOrNull));
}

// 5 March 2026 gives "05/03/2026". A null QDate has zero for each part and reads "00/00/0".
QString dateLabel(QDate date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

// Absent and JSON null both become an empty string, so the word null never reaches the screen.
QString plainText(const Json* value)
{
    if (value == nullptr || value->is_null())
        return {};
    return QString::fromStdString(valueText(*value));
}

// The pointer leads into the record, so it is valid only while the record lives unchanged. A
// member that is present but null gives a non-null pointer to a JSON null, which is why callers
// test both the pointer and is_null. A record that isn't a map has no members.
const Json* member(const Json& record, const char* key)
{
    if (!record.is_object())
        return nullptr;
    const auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

// Any kind not named above the last line reads as returns. The same holds in genericColumns,
// searchHint and subtitle, so a new kind needs its own branch in each of them.
QString reportName(PemuLanguage l, const QString& kind)
{
    if (kind == QLatin1String("sales"))
        return t(l, "المبيعات", "Sales", "فرۆشتن");
    if (kind == QLatin1String("purchases"))
        return t(l, "المشتريات", "Purchases", "کڕین");
    if (kind == QLatin1String("inventory"))
        return t(l, "المخزون والصلاحية", "Stock & expiry", "کۆگا و بەسەرچوون");
    if (kind == QLatin1String("expenses"))
        return t(l, "المصاريف", "Expenses", "خەرجییەکان");
    if (kind == QLatin1String("sessions"))
        return t(l, "جلسات الكاشير", "Cashier sessions", "دانیشتنەکانی کاشێر");
    return t(l, "المرتجعات", "Returns", "گەڕاندنەوەکان");
}

QString paymentLabel(PemuLanguage l, const QString& type)
{
    if (type == QLatin1String("cash"))
        return t(l, "نقد", "Cash", "نەقد");
    if (type == QLatin1String("card"))
        return t(l, "بطاقة", "Card", "کارت");
    if (type == QLatin1String("credit"))
        return t(l, "آجل", "Credit", "قەرز");
    if (type == QLatin1String("partial"))
        return t(l, "جزئي", "Partial", "بەشێک");
    if (type == QLatin1String("transfer"))
        return t(l, "تحويل", "Transfer", "گواستنەوە");
    // A type without a translation is shown as received, so a new one from the server stays
    // readable.
    return type.isEmpty() ? kDash : type;
}

// A status sent with the row wins, and the amounts aren't looked at. Otherwise the order of the
// tests matters: nothing due means paid, whatever was paid; then due 30 with paid 20 gives
// "partial", and due 50 with paid 0 gives "unpaid". The result is a key for statusBadge, not a
// text to show.
QString paymentStatusOf(const Json& row)
{
    if (const Json* status = member(row, "payment_status"); status != nullptr && !status->is_null())
        return plainText(status);
    if (lenientNumber(member(row, "due_amount")) <= 0)
        return QStringLiteral("paid");
    if (lenientNumber(member(row, "paid_amount")) > 0)
        return QStringLiteral("partial");
    return QStringLiteral("unpaid");
}

// Expects the untranslated key from paymentStatusOf. Any key other than "paid" and "partial" gets
// the unpaid badge.
Badge statusBadge(PemuLanguage l, const QString& status)
{
    if (status == QLatin1String("paid"))
        return {t(l, "مدفوع", "Paid", "دراوە"), QColor(0x19, 0x83, 0x6D)};
    if (status == QLatin1String("partial"))
        return {t(l, "جزئي", "Partial", "بەشێک"), QColor(0xB8, 0x79, 0x1E)};
    return {t(l, "غير مدفوع", "Unpaid", "نەدراوە"), QColor(0xB3, 0x48, 0x51)};
}

// Null and empty text fall back to "IQD" as well, so invoice amounts always carry a currency.
QString rowCurrency(const Json& row)
{
    return textOr(member(row, "currency"), QStringLiteral("IQD"));
}

// Each key is both the member looked up in the row and the name genericValue tests to choose a
// format, so a key changed here must be changed there too or its cell falls back to raw text. The
// list order is the column order.
QList<Column> genericColumns(PemuLanguage l, const QString& kind)
{
    if (kind == QLatin1String("inventory"))
        return {{"name", t(l, "المنتج", "Product", "بەرهەم")},
                {"code", t(l, "الكود", "Code", "کۆد")},
                {"category_name", t(l, "التصنيف", "Category", "پۆل")},
                {"stock_quantity", t(l, "الرصيد", "Balance", "باڵانس")},
                {"stock_status", t(l, "الحالة", "Status", "دۆخ")},
                {"nearest_expiry", t(l, "أقرب صلاحية", "Nearest expiry", "نزیکترین بەسەرچوون")},
                {"last_sold_at", t(l, "آخر بيع", "Last sale", "دوایین فرۆشتن")}};
    if (kind == QLatin1String("expenses"))
        return {{"spent_at", t(l, "التاريخ", "Date", "بەروار")},
                {"title", t(l, "المصروف", "Expense", "خەرجی")},
                {"user_name", t(l, "الموظف", "Staff", "کارمەند")},
                {"register_session_id", t(l, "الجلسة", "Session", "دانیشتن")},
                {"amount", t(l, "المبلغ", "Amount", "بڕ")}};
    if (kind == QLatin1String("sessions"))
        return {{"id", t(l, "الجلسة", "Session", "دانیشتن")},
                {"user_name", t(l, "الموظف", "Staff", "کارمەند")},
                {"status", t(l, "الحالة", "Status", "دۆخ")},
                {"opened_at", t(l, "الفتح", "Opened", "کردنەوە")},
                {"closed_at", t(l, "الإغلاق", "Closed", "داخستن")},
                {"cash_sales_total", t(l, "مبيعات نقدية", "Cash sales", "فرۆشتنی نەقد")},
                {"expenses_total", t(l, "المصاريف", "Expenses", "خەرجی")},
                {"difference", t(l, "الفرق", "Difference", "جیاوازی")}};
    // Reached by returns and by any kind not tested above.
    return {{"invoice_no", t(l, "الفاتورة", "Invoice", "پسووڵە")},
            {"created_at", t(l, "التاريخ", "Date", "بەروار")},
            {"customer_name", t(l, "الزبون", "Customer", "کڕیار")},
            {"type", t(l, "النوع", "Type", "جۆر")},
            {"reason", t(l, "السبب", "Reason", "هۆکار")},
            {"return_total", t(l, "المبلغ", "Amount", "بڕ")},
            {"refund_payment_type", t(l, "استرجاع عبر", "Refund via", "گەڕاندنەوە بە")}};
}

// Formats a cell by its key alone, without knowing the kind, so a key shared by two kinds, such as
// expenses_total in a table and elsewhere, has one format. The row is needed as well as the value
// because amounts and quantities take their unit from a neighbouring member.
QString genericValue(PemuLanguage l, const Json& row, const QString& key)
{
    const std::string name = key.toStdString();
    const Json* value = member(row, name.c_str());
    const QString text = plainText(value);
    // Tested before any key, so a missing amount or status gives a dash instead of being formatted
    // as a number or falling into one of the defaults below.
    if (text.isEmpty())
        return kDash;
    if (key == QLatin1String("stock_status")) {
        if (text == QLatin1String("expired"))
            return t(l, "منتهي", "Expired", "بەسەرچوو");
        if (text == QLatin1String("near_expiry"))
            return t(l, "قريب الصلاحية", "Near expiry", "نزیکە بەسەر بچێت");
        if (text == QLatin1String("out"))
            return t(l, "نافد", "Out", "نەماوە");
        if (text == QLatin1String("low"))
            return t(l, "منخفض", "Low", "کەم");
        if (text == QLatin1String("slow"))
            return t(l, "راكد", "Slow moving", "ڕاکد");
        // Every status not named above reads as available, including ones the code doesn't know.
        return t(l, "متوفر", "Available", "بەردەستە");
    }
    // Only the exact text "open" counts as open; any other status reads as closed.
    if (key == QLatin1String("status"))
        return text == QLatin1String("open") ? t(l, "مفتوحة", "Open", "کراوە") : t(l, "مغلقة", "Closed", "داخراو");
    if (key == QLatin1String("type"))
        return text == QLatin1String("exchange") ? t(l, "استبدال", "Exchange", "گۆڕینەوە")
                                                 : t(l, "ترجيع", "Return", "گەڕاندنەوە");
    if (key == QLatin1String("refund_payment_type"))
        return paymentLabel(l, text);
    static const QStringList amountKeys{"amount", "return_total", "cash_sales_total", "expenses_total", "difference"};
    // The trim removes the blank left when the row has no currency: 1500 gives "1500 USD" with one
    // and "1500" without.
    if (amountKeys.contains(key))
        return (money(value) + QLatin1Char(' ') + plainText(member(row, "currency"))).trimmed();
    // Quantities share the money format, so 12.5 with the unit "kg" reads "12.50 kg" and 12 reads
    // "12 kg".
    if (key == QLatin1String("stock_quantity"))
        return (money(value) + QLatin1Char(' ') + plainText(member(row, "base_unit_name"))).trimmed();
    return text;
}

// A zero-based index into the lists of invoiceHeaders and invoiceCells. Purchases have the extra
// items column at index 3, which moves the status from 4 to 5; adding or moving a column before it
// means changing this too.
int invoiceStatusColumn(const QString& kind)
{
    return kind == QLatin1String("purchases") ? 5 : 4;
}

// Purchases have nine columns and sales eight. The order has to match invoiceCells, since the two
// lists are paired by position only.
QStringList invoiceHeaders(PemuLanguage l, const QString& kind)
{
    const QString invoice = t(l, "الفاتورة", "Invoice", "پسووڵە");
    const QString date = t(l, "التاريخ", "Date", "بەروار");
    const QString payment = t(l, "طريقة الدفع", "Payment", "پارەدان");
    const QString status = t(l, "الحالة", "Status", "دۆخ");
    const QString total = t(l, "الإجمالي", "Total", "کۆی گشتی");
    const QString paid = t(l, "المدفوع", "Paid", "دراو");
    const QString due = t(l, "المتبقي", "Due", "ماوە");
    if (kind == QLatin1String("purchases"))
        return {invoice, date, t(l, "المورد", "Supplier", "دابینکەر"), t(l, "عدد البنود", "Items", "ماددەکان"),
                payment, status, total, paid, due};
    return {invoice, date, t(l, "الزبون", "Customer", "کڕیار"), payment, status, total, paid, due};
}

namespace {

// The name sits in a nested map. A supplier that is absent, null or plain text gives an empty
// name, and the caller picks the placeholder.
QString supplierName(const Json& row)
{
    const Json* supplier = member(row, "supplier");
    if (supplier == nullptr || !supplier->is_object())
        return {};
    return plainText(member(*supplier, "name"));
}

// Prefers paid_total and turns to paid_amount only when the first is absent or null; a paid_total
// of 0 is still used. The result points into the row and may be null.
const Json* paidAmount(const Json& row)
{
    const Json* paid = member(row, "paid_total");
    return paid != nullptr && !paid->is_null() ? paid : member(row, "paid_amount");
}

// Sales fall back from invoice_no to id and then to the dash: an empty invoice_no with id 42 gives
// "42". Purchases go straight to id. Callers add the "#" themselves.
QString invoiceNumber(const QString& kind, const Json& row)
{
    if (kind == QLatin1String("sales"))
        return textOr(member(row, "invoice_no"), textOr(member(row, "id"), kDash));
    return textOr(member(row, "id"), kDash);
}

QString withCurrency(const Json* amount, const QString& currency)
{
    return money(amount) + QLatin1Char(' ') + currency;
}

}  // namespace

// Builds the cells in the order of invoiceHeaders. Missing texts get a dash and a missing item
// count "0", but the amounts always go through money and so never show a dash.
QStringList invoiceCells(PemuLanguage l, const QString& kind, const Json& row)
{
    const QString currency = rowCurrency(row);
    const QString number = QLatin1Char('#') + invoiceNumber(kind, row);
    const QString date = textOr(member(row, "date"), kDash);
    const QString payment = paymentLabel(l, plainText(member(row, "payment_type")));
    const QString status = paymentStatusOf(row);
    const QString paid = withCurrency(paidAmount(row), currency);
    const QString due = withCurrency(member(row, "due_amount"), currency);
    if (kind == QLatin1String("purchases")) {
        const QString supplier = supplierName(row);
        // The purchase total is read from total_amount, while the sales row below reads total.
        return {number,
                date,
                supplier.isEmpty() ? kDash : supplier,
                textOr(member(row, "items_count"), QStringLiteral("0")),
                payment,
                status,
                withCurrency(member(row, "total_amount"), currency),
                paid,
                due};
    }
    // Used for any kind but purchases, matching the last list of invoiceHeaders.
    return {number, date, textOr(member(row, "customer_name"), kDash), payment, status,
            withCurrency(member(row, "total"), currency), paid, due};
}

// The party gets no placeholder: without a name the title ends after the bullet, as in "#42  •  ".
QString invoiceTitle(const QString& kind, const Json& row)
{
    const QString party = kind == QLatin1String("purchases") ? supplierName(row)
                                                             : plainText(member(row, "customer_name"));
    return QLatin1Char('#') + invoiceNumber(kind, row) + QStringLiteral("  •  ") + party.trimmed();
}

// Holds the same facts as invoiceCells for the narrow layout, but each amount carries its label
// because there are no headers. Sales give five items and purchases six; the number, party and
// status aren't among them.
QStringList invoiceInfo(PemuLanguage l, const QString& kind, const Json& row)
{
    const QString currency = rowCurrency(row);
    QStringList info{textOr(member(row, "date"), kDash), paymentLabel(l, plainText(member(row, "payment_type")))};
    // The plus signs bind tighter than <<, so count and word are joined into one item such as "3
    // items".
    if (kind == QLatin1String("purchases"))
        info << textOr(member(row, "items_count"), QStringLiteral("0")) + QLatin1Char(' ') + t(l, "بند", "items", "ماددە");
    const Json* total = member(row, kind == QLatin1String("purchases") ? "total_amount" : "total");
    info << t(l, "الإجمالي", "Total", "کۆ") + QStringLiteral(": ") + withCurrency(total, currency)
         << t(l, "المدفوع", "Paid", "دراو") + QStringLiteral(": ") + withCurrency(paidAmount(row), currency)
         << t(l, "المتبقي", "Due", "ماوە") + QStringLiteral(": ") + withCurrency(member(row, "due_amount"), currency);
    return info;
}

// The hint only tells the user what can be typed; the search text itself is passed on unchanged by
// requestReport.
QString searchHint(PemuLanguage l, const QString& kind)
{
    if (kind == QLatin1String("sales"))
        return t(l, "رقم الفاتورة أو اسم الزبون أو هاتفه", "Invoice, customer name or phone",
                 "ژمارەی پسووڵە یان ناو یان تەلەفۆنی کڕیار");
    if (kind == QLatin1String("purchases"))
        return t(l, "رقم الفاتورة أو المورد أو المنتج", "Invoice, supplier or product",
                 "ژمارەی پسووڵە یان دابینکەر یان بەرهەم");
    if (kind == QLatin1String("inventory"))
        return t(l, "ابحث باسم المنتج أو الكود أو الباركود", "Search product, code or barcode",
                 "بگەڕێ بە ناو یان کۆد یان بارکۆد");
    if (kind == QLatin1String("expenses"))
        return t(l, "ابحث بعنوان المصروف أو الموظف", "Search expense or staff", "بگەڕێ بە خەرجی یان کارمەند");
    if (kind == QLatin1String("sessions"))
        return t(l, "ابحث باسم الموظف أو رقم الجلسة", "Search staff or session number",
                 "بگەڕێ بە کارمەند یان ژمارەی دانیشتن");
    return t(l, "ابحث برقم الفاتورة أو الزبون أو السبب", "Search invoice, customer or reason",
             "بگەڕێ بە پسووڵە یان کڕیار یان هۆکار");
}

QString subtitle(PemuLanguage l, const QString& kind)
{
    if (kind == QLatin1String("sales"))
        return t(l, "متابعة الفواتير والتحصيل والإرجاعات", "Track invoices, collections and returns",
                 "چاودێریکردنی پسووڵە و پارەدان و گەڕاندنەوە");
    if (kind == QLatin1String("purchases"))
        return t(l, "متابعة فواتير التوريد والمدفوعات", "Track supplier invoices and payments",
                 "چاودێریکردنی پسووڵە و پارەدانەکان");
    if (kind == QLatin1String("inventory"))
        return t(l, "الأرصدة والتنبيهات والصلاحية والمواد الراكدة", "Balances, expiry alerts and slow moving items",
                 "باڵانس و ئاگادارکردنەوەی بەسەرچوون و ماددە ڕاکدەکان");
    if (kind == QLatin1String("expenses"))
        return t(l, "حركة المصروفات المسجلة على جلسات الكاشير", "Expenses recorded against cashier sessions",
                 "جوڵەی خەرجییە تۆمارکراوەکان لە دانیشتنی کاشێر");
    if (kind == QLatin1String("sessions"))
        return t(l, "مبيعات ومصاريف وفروقات إغلاق الجلسات", "Sales, expenses and closing differences",
                 "فرۆشتن و خەرجی و جیاوازی داخستنی دانیشتن");
    // The line for returns, and for any kind without a branch above.
    return t(l, "عمليات الترجيع والاستبدال على الفواتير", "Invoice returns and exchanges",
             "گەڕاندنەوە و گۆڕینەوەی پسووڵەکان");
}

}  // namespace pemu::reports
