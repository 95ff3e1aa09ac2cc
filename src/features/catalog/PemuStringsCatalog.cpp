#include "core/localization/PemuStrings.h"

#include "core/widgets/BidiText.h"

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

QString PemuStrings::catalogFileDamaged() const
{
    return text("كانت نسخة المنتجات المحفوظة على هذا الجهاز تالفة. نُقلت جانباً واحتفظنا بما أمكن قراءته من تعديلات المنتجات.",
                "The catalog saved on this device was damaged. It was set aside, and the product changes that could still be read were kept.",
                "کەتەلۆگی پاشەکەوتکراو لەسەر ئەم ئامێرە تێکچووبوو. لاوەکرا و ئەو گۆڕانکارییانەی بەرهەم کە هێشتا دەخوێنرێنەوە پارێزران.");
}

// Said instead of catalogFileDamaged() when a change waiting to be sent did not survive: the
// products it changed are named where their names could still be read, each isolated so that
// names of different scripts neither swap places nor run together. Past a few names, or when
// some could not be read, the count says how many there were.
QString PemuStrings::catalogFileChangesLost(const QStringList& productNames, qsizetype lostCount, bool mayBeMore) const
{
    QString said;
    if (productNames.isEmpty()) {
        said = text("كانت نسخة المنتجات المحفوظة على هذا الجهاز تالفة. نُقلت جانباً، وفُقدت تعديلات منتجات تعذرت قراءتها.",
                    "The catalog saved on this device was damaged. It was set aside, and product changes that could not be read were lost.",
                    "کەتەلۆگی پاشەکەوتکراو لەسەر ئەم ئامێرە تێکچووبوو. لاوەکرا، و ئەو گۆڕانکارییانەی بەرهەم کە نەخوێنرانەوە ونبوون.");
    } else {
        const QString names = pemu::bidi::joinIsolated(
            productNames, m_language == PemuLanguage::english ? QStringLiteral(", ") : QStringLiteral("، "));
        if (lostCount > productNames.size()) {
            said = text("كانت نسخة المنتجات المحفوظة على هذا الجهاز تالفة. نُقلت جانباً، وتعذرت قراءة تعديلات %2 منتجات ففُقدت، منها: %1",
                        "The catalog saved on this device was damaged. It was set aside, and the changes to %2 products could not be read and were lost, among them: %1",
                        "کەتەلۆگی پاشەکەوتکراو لەسەر ئەم ئامێرە تێکچووبوو. لاوەکرا، و گۆڕانکارییەکانی %2 بەرهەم نەخوێنرانەوە و ونبوون، لەوانە: %1")
                       .arg(names)
                       .arg(lostCount);
        } else {
            said = text("كانت نسخة المنتجات المحفوظة على هذا الجهاز تالفة. نُقلت جانباً، وتعذرت قراءة تعديلات هذه المنتجات ففُقدت: %1",
                        "The catalog saved on this device was damaged. It was set aside, and the changes to these products could not be read and were lost: %1",
                        "کەتەلۆگی پاشەکەوتکراو لەسەر ئەم ئامێرە تێکچووبوو. لاوەکرا، و گۆڕانکارییەکانی ئەم بەرهەمانە نەخوێنرانەوە و ونبوون: %1")
                       .arg(names);
        }
    }
    if (mayBeMore) {
        said += QLatin1Char(' ')
                + text("وربما فُقدت أيضاً تعديلات أخرى أُجريت على هذا الجهاز ولم تُرسل بعد.",
                       "Other changes made on this device that were not sent yet may have been lost too.",
                       "لەوانەیە گۆڕانکاریی تریش کە لەم ئامێرە کرابوون و هێشتا نەنێردرابوون ونبووبن.");
    }
    return said;
}

// Said when the damage took the list of waiting changes with it: none can be named or counted.
QString PemuStrings::catalogFileChangesMayBeLost() const
{
    return text("كانت نسخة المنتجات المحفوظة على هذا الجهاز تالفة. نُقلت جانباً، وربما فُقدت تعديلات منتجات أُجريت على هذا الجهاز ولم تُرسل بعد.",
                "The catalog saved on this device was damaged. It was set aside, and product changes made on this device that were not sent yet may have been lost.",
                "کەتەلۆگی پاشەکەوتکراو لەسەر ئەم ئامێرە تێکچووبوو. لاوەکرا، و لەوانەیە ئەو گۆڕانکارییانەی بەرهەم کە لەم ئامێرە کرابوون و هێشتا نەنێردرابوون ونبووبن.");
}

QString PemuStrings::catalogFileForeign() const
{
    return text("وُجدت على هذا الجهاز نسخة منتجات تخص مستخدماً أو فرعاً آخر. نُقلت جانباً دون تغيير وسيُعاد تنزيل منتجات هذا الفرع.",
                "A catalog of another user or branch was found on this device. It was set aside unchanged, and this branch's catalog will be downloaded again.",
                "کەتەلۆگی بەکارهێنەر یان لقێکی تر لەسەر ئەم ئامێرە دۆزرایەوە. بێ گۆڕان لاوەکرا و کەتەلۆگی ئەم لقە دووبارە دادەبەزێنرێتەوە.");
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

// A price no till or server takes; `largest` is the highest one that is.
QString PemuStrings::priceTooLarge(const QString& largest) const
{
    return text("أدخل سعراً لا يزيد على %1", "Enter a price no larger than %1", "نرخێک بنووسە کە لە %1 زیاتر نەبێت").arg(largest);
}
