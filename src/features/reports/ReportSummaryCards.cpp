/*
 * Builds the ready-to-show text and colours of one summary card from one summary map. Invoice
 * kinds get a card headed by its currency, with an invoice count beside it; the other kinds get
 * the report name as head and lines of their own. Counts are shown as received, while amounts are
 * read as numbers and formatted through money. Nothing is kept between calls, so a change of
 * language or data needs the cards built again.
 */
#include "features/reports/ReportSummaryCards.h"

#include "core/util/NumberText.h"
#include "features/reports/ReportValues.h"

#include <algorithm>

namespace pemu::reports {

namespace {

// Returns text, not a number: a missing or null count reads "0", while a count that is present is
// shown as it came.
QString count(const Json& summary, const char* key)
{
    const Json* value = member(summary, key);
    return value == nullptr || value->is_null() ? QStringLiteral("0") : plainText(value);
}

}  // namespace

SummaryCardContent summaryCard(PemuLanguage l, const QString& kind, const Json& summary)
{
    SummaryCardContent card;
    if (isInvoiceKind(kind)) {
        const QString currency = rowCurrency(summary);
        // Takes a number rather than a key, unlike the amount helper for the other kinds, because
        // the net line is computed before it is formatted. The currency is never empty here, since
        // rowCurrency falls back to "IQD".
        const auto amount = [&](double value) { return money(value) + QLatin1Char(' ') + currency; };
        const auto read = [&](const char* key) { return lenientNumber(member(summary, key)); };
        card.head = currency;
        card.headEnd = count(summary, "invoice_count") + QLatin1Char(' ') + t(l, "فاتورة", "invoices", "پسووڵە");
        const QString paid = t(l, "المدفوع", "Paid", "دراو");
        const QString outstanding = t(l, "المتبقي", "Outstanding", "ماوە");
        if (kind == QLatin1String("sales")) {
            // The net is worked out here from two members: sales_total 1500 and returned_total 250
            // give 1250 after returns. The returned amount is also shown on a line of its own, so
            // the two lines explain each other.
            card.lines = {
                {t(l, "إجمالي المبيعات", "Gross sales", "کۆی فرۆشتن"), amount(read("sales_total")), metric::neutral},
                {t(l, "الصافي بعد الإرجاع", "Net after returns", "خالصی دوای گەڕاندنەوە"),
                 amount(read("sales_total") - read("returned_total")), metric::brand},
                {paid, amount(read("paid_total")), metric::received},
                {outstanding, amount(read("due_total")), metric::warning},
                {t(l, "الإرجاعات", "Returns", "گەڕاندنەوە"), amount(read("returned_total")), metric::loss}};
        } else {
            // Purchases read purchase_total and have no net or returns line; the paid and due
            // members have the same names as for sales.
            card.lines = {
                {t(l, "إجمالي المشتريات", "Purchases total", "کۆی کڕین"), amount(read("purchase_total")),
                 metric::neutral},
                {paid, amount(read("paid_total")), metric::received},
                {outstanding, amount(read("due_total")), metric::warning}};
        }
        return card;
    }
    // From here on the kind isn't an invoice kind, and one that reportName doesn't know is headed
    // as returns, in step with the last branch below.
    card.head = reportName(l, kind);
    // Read with plainText and not rowCurrency, so a missing currency stays empty instead of
    // becoming "IQD".
    const QString currency = plainText(member(summary, "currency"));
    // An amount without a currency still ends in the blank.
    const auto amount = [&](const char* key) { return money(member(summary, key)) + QLatin1Char(' ') + currency; };
    // Stock lines are all counts, so neither the currency nor the amount helper is used.
    if (kind == QLatin1String("inventory")) {
        card.lines = {{t(l, "عدد المنتجات", "Products", "ژمارەی بەرهەم"), count(summary, "product_count"), metric::neutral},
                      {t(l, "نافد", "Out of stock", "نەماوە"), count(summary, "out_count"), metric::loss},
                      {t(l, "مخزون منخفض", "Low stock", "کۆگای کەم"), count(summary, "low_count"), metric::warning},
                      {t(l, "منتهي الصلاحية", "Expired", "بەسەرچوو"), count(summary, "expired_count"), metric::loss},
                      {t(l, "قريب الصلاحية", "Near expiry", "نزیکە بەسەر بچێت"), count(summary, "near_expiry_count"),
                       metric::warning}};
    } else if (kind == QLatin1String("expenses")) {
        card.lines = {{t(l, "عدد المصاريف", "Expense records", "ژمارەی خەرجی"), count(summary, "record_count"),
                       metric::neutral},
                      {t(l, "مجموع المصاريف", "Total expenses", "کۆی خەرجی"), amount("amount_total"), metric::loss}};
    } else if (kind == QLatin1String("sessions")) {
        card.lines = {{t(l, "عدد الجلسات", "Sessions", "ژمارەی دانیشتن"), count(summary, "session_count"), metric::neutral},
                      {t(l, "المبيعات المسجلة", "Recorded sales", "فرۆشتنی تۆمارکراو"), amount("sales_total"),
                       metric::received},
                      {t(l, "المصاريف", "Expenses", "خەرجی"), amount("expenses_total"), metric::warning},
                      {t(l, "فروقات الإغلاق", "Closing differences", "جیاوازی داخستن"), amount("difference_total"),
                       metric::neutral}};
    } else {
        // With a currency this reads "12 • USD"; without one the bullet is left out and the text
        // is "12" followed by a blank.
        QString transactions = count(summary, "record_count") + QLatin1Char(' ');
        if (!currency.isEmpty())
            transactions += QStringLiteral("• ") + currency;
        card.lines = {{t(l, "عدد العمليات", "Transactions", "ژمارەی مامەڵە"), transactions, metric::neutral},
                      {t(l, "إجمالي المرتجعات", "Return total", "کۆی گەڕاندنەوە"), amount("return_total"), metric::loss}};
    }
    return card;
}

QString summaryTitle(PemuLanguage l, const QString& kind)
{
    // Follows the same split as summaryCard, whose invoice cards are headed by a currency and the
    // others by the report name.
    return isInvoiceKind(kind) ? t(l, "ملخص حسب العملة", "Summary by currency", "پوختە بەپێی دراو")
                               : t(l, "ملخص التقرير", "Report summary", "پوختەی ڕاپۆرت");
}

int summaryColumns(bool compact, qsizetype summaries)
{
    if (compact)
        return 1;
    // No summaries still give one column, and five give two; the clamp comes before the cast, so
    // the narrowing to int loses nothing.
    return static_cast<int>(std::clamp<qsizetype>(summaries, 1, 2));
}

}  // namespace pemu::reports
