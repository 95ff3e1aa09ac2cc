/*
 * Turns the server's answer for one purchase into the ready-made texts of the details page.
 * purchaseDetailFrom unwraps the record and refuses an answer without one; describePurchaseDetail
 * then builds the view from it in the chosen language. Reading goes through detailMember and
 * detailText, so a field that is missing or null becomes a fallback text instead of an error.
 * Amounts share one currency text, read once from the purchase.
 */
#include "features/purchases/PurchaseDetail.h"

#include "core/widgets/BidiText.h"
#include "core/api/ApiAnswer.h"
#include "core/util/NumberText.h"

#include <stdexcept>

namespace pemu {

namespace {

// A missing key, a JSON null and a parent that is not a map all give nullptr, so callers need a
// single test. The pointer leads into `map` and lives no longer than it.
const Json* detailMember(const Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    const auto found = map.find(key);
    return found == map.end() || found->is_null() ? nullptr : &*found;
}

// The fallback covers absent and null values; an empty string in the record counts as present and
// does not bring in the fallback.
QString detailText(const Json& map, const char* key, const QString& fallback = QString())
{
    const Json* value = detailMember(map, key);
    return value ? QString::fromStdString(valueText(*value)) : fallback;
}

}  // namespace

Json purchaseDetailFrom(const Json& answer)
{
    // A null "data" fails here just like a missing one, because detailMember folds the two
    // together.
    const Json* data = detailMember(answer, "data");
    if (!data || !data->is_object())
        throw std::runtime_error(ApiFailureText::unexpectedResponse().toStdString());
    return *data;
}

PurchaseDetailView describePurchaseDetail(const Json& detail, long long purchaseId, PemuLanguage language)
{
    const auto tr = [language](const char* ar, const char* en, const char* ku) { return t(language, ar, en, ku); };
    const QString dash = QStringLiteral("—");
    const QString currency = detailText(detail, "currency", QStringLiteral("IQD"));
    const auto amount = [&](const Json& map, const char* key) {
        return bidi::isolated(detailText(map, key, QStringLiteral("0")) + QLatin1Char(' ') + currency);
    };

    PurchaseDetailView view;
    // A supplier that is not a record also ends as the dash, since detailText finds no "name" in
    // it.
    const Json* supplier = detailMember(detail, "supplier");
    view.supplier = supplier ? detailText(*supplier, "name", dash) : dash;
    view.subtitle = bidi::isolated(detailText(detail, "date", dash)) + QStringLiteral(" • ") + tr("فاتورة", "Invoice", "پسووڵە")
                    + QLatin1Char(' ') + bidi::isolated(QStringLiteral("#") + detailText(detail, "id", QString::number(purchaseId)));
    view.facts = {
        {tr("حالة الدفع", "Payment status", "دۆخی پارەدان"), detailText(detail, "payment_status", dash)},
        {tr("طريقة الدفع", "Payment type", "جۆری پارەدان"), detailText(detail, "payment_type", dash)},
        {tr("عدد البنود", "Items", "ژمارەی ماددە"), detailText(detail, "items_count", QStringLiteral("0"))},
        {tr("المبلغ المدفوع", "Paid", "بڕی دراو"), amount(detail, "paid_amount")},
        {tr("المتبقي", "Due", "ماوە"), amount(detail, "due_amount")},
    };
    if (const Json* items = detailMember(detail, "items"); items && items->is_array()) {
        for (const Json& item : *items) {
            if (!item.is_object())
                continue;
            PurchaseDetailView::Line line;
            // The description stands in when the line has no name, as a manual item may; the dash
            // is the last resort.
            line.name = detailMember(item, "name") ? detailText(item, "name") : detailText(item, "description", dash);
            // Each part isolated, so an Arabic unit keeps its place between the numbers.
            QStringList figures{detailText(item, "quantity", QStringLiteral("0"))};
            if (const QString unit = detailText(item, "unit"); !unit.isEmpty())
                figures << unit;
            // `+` binds tighter than `<<`, so cost and currency form one part. Quantity 3, unit
            // Box and cost 250 in IQD give the parts "3", "Box", "×" and "250 IQD".
            figures << QStringLiteral("×") << detailText(item, "cost", QStringLiteral("0")) + QLatin1Char(' ') + currency;
            line.figures = bidi::joinIsolated(figures, QStringLiteral(" "));
            QStringList batch;
            for (const char* key : {"batch_no", "expiry_date"}) {
                if (const QString part = detailText(item, key); !part.isEmpty())
                    batch << part;
            }
            line.batch = bidi::joinIsolated(batch, QStringLiteral(" • "));
            line.total = amount(item, "line_total");
            view.lines.append(line);
        }
    }
    view.total = {tr("الإجمالي", "Total", "کۆی گشتی"), amount(detail, "total_amount")};
    view.notes = detailText(detail, "notes");
    return view;
}

}  // namespace pemu
