#include "core/localization/PemuStrings.h"

// Texts of the product catalog: downloads, product changes and the product editor.

QString PemuStrings::syncFailed() const
{
    return text("تعذرت المزامنة؛ أبقينا البيانات المحفوظة كما هي.",
                "Sync failed; the saved catalog was kept unchanged.",
                "هاوکاتکردن سەرکەوتوو نەبوو؛ کەتەلۆگی پاشەکەوتکراو وەک خۆی مایەوە.");
}

QString PemuStrings::syncRateLimited() const
{
    return text("الخادم طلب تهدئة المزامنة. احتفظنا بالبيانات الحالية وسنحاول لاحقاً.",
                "The server asked us to slow down. Your saved catalog is safe; sync will retry later.",
                "سێرڤەر داوای کەمکردنەوەی خێرایی هاوکاتکردن دەکات؛ کەتەلۆگی پاشەکەوتکراو پارێزراوە و دواتر هەوڵ دەدەین.");
}

QString PemuStrings::productSavedOffline() const
{
    return text("حُفظت العملية على الجهاز. سترسل تلقائياً الآن أو عند عودة الاتصال.",
                "Saved on this device. It will sync now or when the connection returns.",
                "کردارەکە لەم ئامێرە پاشەکەوت کرا و دوای گەڕانەوەی پەیوەندی هاوکات دەبێت.");
}

// A change that could not be written to the catalog file is not kept anywhere: say so.
QString PemuStrings::productSaveFailed() const
{
    return text("تعذر حفظ التعديل على هذا الجهاز. حاول مجدداً.",
                "This change could not be saved on this device. Try again.",
                "ئەم گۆڕانکارییە لەم ئامێرە پاشەکەوت نەکرا. دووبارە هەوڵ بدەرەوە.");
}

QString PemuStrings::fieldRequired() const
{
    return text("هذا الحقل مطلوب",
                "This field is required",
                "ئەم خانەیە پێویستە");
}

QString PemuStrings::invalidNumber() const
{
    return text("أدخل رقماً صحيحاً",
                "Enter a valid number",
                "ژمارەیەکی دروست بنووسە");
}
