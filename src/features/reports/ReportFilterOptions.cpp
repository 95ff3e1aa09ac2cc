/*
 * Builds the choices of the report filters: fixed lists whose labels follow the language, and a
 * branch list read from JSON. The values stay the same in all languages, so a stored choice
 * survives a language change. The unrestricted choice must stay first in the fixed lists, because
 * optionIndex falls back to position 0.
 */
#include "features/reports/ReportFilterOptions.h"

#include "features/reports/ReportValues.h"

namespace pemu::reports {

QList<Option> paymentStatusOptions(PemuLanguage l)
{
    return {{"", t(l, "كل حالات الدفع", "All payment statuses", "هەموو دۆخەکانی پارەدان")},
            {"paid", t(l, "مدفوع", "Paid", "دراوە")},
            {"partial", t(l, "مدفوع جزئياً", "Partially paid", "بەشێک دراوە")},
            {"unpaid", t(l, "غير مدفوع", "Unpaid", "نەدراوە")}};
}

QList<Option> paymentMethodOptions(PemuLanguage l, const QString& kind)
{
    // The comparison is exact. The sales kind gets six entries, any other kind four: the
    // unrestricted one, cash, credit and partial.
    const bool sales = kind == QLatin1String("sales");
    QList<Option> options{{"", t(l, "كل طرق الدفع", "All payment methods", "هەموو ڕێگاکانی پارەدان")},
                          {"cash", t(l, "نقد", "Cash", "نەقد")}};
    if (sales)
        options << Option{"card", t(l, "بطاقة", "Card", "کارت")}
                << Option{"transfer", t(l, "تحويل", "Transfer", "گواستنەوە")};
    options << Option{"credit", t(l, "آجل", "Credit", "قەرز")} << Option{"partial", t(l, "جزئي", "Partial", "بەشێک")};
    return options;
}

QList<Option> currencyOptions(PemuLanguage l)
{
    // The codes serve as their own labels; only the first entry is translated.
    return {{"", t(l, "كل العملات", "All currencies", "هەموو دراوەکان")}, {"IQD", "IQD"}, {"USD", "USD"}, {"SYP", "SYP"}};
}

QList<Option> inventoryStatusOptions(PemuLanguage l)
{
    // The unrestricted value here is the word all, not the empty string used by the payment and
    // currency lists.
    return {{"all", t(l, "كل حالات المخزون", "All stock states", "هەموو دۆخەکانی کۆگا")},
            {"low", t(l, "مخزون منخفض", "Low stock", "کۆگای کەم")},
            {"out", t(l, "نافد", "Out of stock", "نەماوە")},
            {"expired", t(l, "منتهي الصلاحية", "Expired", "بەسەرچوو")},
            {"near_expiry", t(l, "قريب الصلاحية", "Near expiry", "نزیکە بەسەر بچێت")},
            {"slow", t(l, "راكد 90 يوم", "No sale in 90 days", "٩٠ ڕۆژ بێ فرۆشتن")}};
}

QList<Option> sessionStatusOptions(PemuLanguage l)
{
    return {{"all", t(l, "كل الجلسات", "All sessions", "هەموو دانیشتنەکان")},
            {"open", t(l, "مفتوحة", "Open", "کراوە")},
            {"closed", t(l, "مغلقة", "Closed", "داخراو")}};
}

QList<Option> returnTypeOptions(PemuLanguage l)
{
    return {{"all", t(l, "كل الأنواع", "All types", "هەموو جۆرەکان")},
            {"return", t(l, "ترجيع", "Return", "گەڕاندنەوە")},
            {"exchange", t(l, "استبدال", "Exchange", "گۆڕینەوە")}};
}

QList<BranchOption> branchOptions(const Json& branches)
{
    QList<BranchOption> options;
    if (!branches.is_array())
        return options;
    for (const Json& branch : branches) {
        if (!branch.is_object())
            continue;
        const long long id = wholeNumber(member(branch, "id"));
        const Json* name = member(branch, "name");
        const QString label = name == nullptr || name->is_null() ? QStringLiteral("—") : plainText(name);
        // A repeated id keeps its first position and takes the last label: 3 A, 5 B, 3 C gives 3
        // C, 5 B. Entries without a usable id share id 0 and so merge into one.
        auto listed = std::find_if(options.begin(), options.end(), [&](const BranchOption& o) { return o.id == id; });
        if (listed != options.end())
            listed->label = label;
        else
            options << BranchOption{id, label};
    }
    return options;
}

int optionIndex(const QList<Option>& options, const QString& value)
{
    // The match is exact: card looked up in the purchase payment methods is not found and gives 0.
    // An empty list gives 0 too, so check the size before indexing.
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options[i].value == value)
            return static_cast<int>(i);
    }
    return 0;
}

}  // namespace pemu::reports
