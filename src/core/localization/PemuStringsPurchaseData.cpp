/*
 * Supplies the connection notes and draft messages by passing three wordings, in the order Arabic,
 * English, Kurdish, to a helper that hands back one QString. The notes are fixed text, while the
 * two count messages are put together from the number on each call.
 */
#include "core/localization/PemuStrings.h"

// Texts of the purchases section's data side: the connection view and the draft sync.

QString PemuStrings::purchasesOnlineNote() const
{
    return text("متصل • الفواتير المؤكدة تحدّث المخزون وحساب المورد من النظام المركزي.",
                "Online • confirmed purchases update stock and supplier ledger centrally.",
                "ئۆنلاین • پسووڵە پشتڕاستکراوەکان کۆگا و حسابی دابینکەر نوێ دەکەنەوە.");
}

QString PemuStrings::purchasesOfflineNote() const
{
    return text("دون اتصال • تحفظ الفواتير محلياً كمسودات وتُزامن تلقائياً عند عودة الإنترنت.",
                "Offline • purchases are saved locally and sync automatically when the internet returns.",
                "ئۆفلاین • پسووڵەکان لۆکاڵ پاشەکەوت دەکرێن و بە گەڕانەوەی ئینتەرنێت خۆکار هاوکات دەبن.");
}

QString PemuStrings::purchaseDraftCount(int count) const
{
    // The number leads in all three languages, so it is joined once in front of the translated
    // word: 3 gives "3 drafts" in English.
    return QString::number(count) + QLatin1Char(' ') + text("مسودات", "drafts", "ڕەشنووس");
}

QString PemuStrings::purchaseDraftsSynchronized(int count) const
{
    // Converted once because all three sentences below use it; QString::number gives plain digits
    // without grouping, so 1200 stays "1200".
    const QString number = QString::number(count);
    // The number stands inside the Arabic sentence, at the start of the English one and at the end
    // of the Kurdish one, so each sentence is built whole before one is picked.
    return pemu::t(language(), QStringLiteral("تمت مزامنة ") + number + QStringLiteral(" فاتورة محفوظة."),
                   number + QStringLiteral(" saved purchase(s) synchronized."),
                   QStringLiteral("پسووڵەی پاشەکەوتکراو هاوکات کران: ") + number);
}
