/*
 * Covers the wording around selling: connection state, opening and closing a register, saving
 * trouble, and closing the program while work is unsaved. Nearly all methods return one fixed text
 * chosen by text() from Arabic, English and Kurdish, in that order. unsavedNotSavedYet() is the
 * exception, since it picks between two sentences and fills in counts. Several messages promise
 * what happens to the user's data, so their wording has to stay in step with how sales and drafts
 * are really kept.
 */
#include "core/localization/PemuStrings.h"

// Texts of the sales screen's frame and of its register sessions.

QString PemuStrings::saleHistory() const { return text("الفواتير السابقة", "Recent sales", "فرۆشتنەکانی پێشوو"); }

QString PemuStrings::saleRefresh() const { return text("تحديث البيانات", "Refresh data", "نوێکردنەوەی داتا"); }

QString PemuStrings::saleOnline() const { return text("متصل", "Online", "پەیوەست"); }

QString PemuStrings::saleOffline() const { return text("دون اتصال", "Offline", "بێ ئینتەرنێت"); }

// Phrased as an instruction and not as a state, so an empty sales screen tells the cashier what to
// do next. saleSessionOpen() is the short label for that action.
QString PemuStrings::saleNoSession() const
{
    return text("افتح جلسة البيع للبدء", "Open a register to start", "بۆ دەستپێکردن سندوقەکە بکەرەوە");
}

QString PemuStrings::saleSessionSummary() const { return text("جلسة البيع", "Register session", "سندوقی فرۆشتن"); }

// Says where the data comes from instead of reporting an error: work goes on from the saved copy.
QString PemuStrings::catalogOffline() const
{
    return text("تعمل من النسخة المحفوظة على هذا الجهاز", "Using the copy saved on this device",
                "لە کۆپی پاشەکەوتکراوی ئەم ئامێرە کار دەکات");
}

QString PemuStrings::saleSessionOpen() const { return text("فتح جلسة البيع", "Open register", "کردنەوەی سندوق"); }

QString PemuStrings::saleSessionClose() const { return text("إغلاق الجلسة", "Close register", "داخستنی سندوق"); }

// Waiting sales need nothing but a sync, whereas saleNeedsReview() marks those a person has to
// look at. Mixing the two would leave the user waiting for something that needs action.
QString PemuStrings::salePending() const
{
    return text("مبيعات بانتظار المزامنة", "Sales waiting to sync", "فرۆشتنی چاوەڕوانی هاوکاتکردنەوە");
}

QString PemuStrings::saleNeedsReview() const { return text("تحتاج مراجعة", "Needs review", "پێویستی بە پێداچوونەوەیە"); }

QString PemuStrings::salePermissionDenied() const
{
    return text("لا تملك صلاحية استخدام شاشة المبيعات.", "You do not have permission to use Sales.",
                "دەسەڵاتی بەکارهێنانی فرۆشتنت نییە.");
}

// For a sale that is not on disk yet. It says that the sale is kept and that saving will be
// retried, so it must not be shown for a sale that has been dropped.
QString PemuStrings::saleNotYetSaved() const
{
    return text("لم يُحفظ البيع على هذا الجهاز بعد. هو باقٍ هنا وسنعيد محاولة الحفظ.",
                "Sale not yet saved on this device. It is kept here and saving will be tried again.",
                "فرۆشتنەکە هێشتا لەسەر ئەم ئامێرە پاشەکەوت نەکراوە. لێرە دەمێنێتەوە و دووبارە هەوڵی پاشەکەوتکردن دەدرێتەوە.");
}

// Part of the data may be lost here, and the text says so by promising just the sales that could
// still be read.
QString PemuStrings::saleFileDamaged() const
{
    return text("كانت بيانات المبيعات على هذا الجهاز تالفة. نُقلت جانباً واحتفظنا بما أمكن قراءته من المبيعات.",
                "The sales data on this device was damaged. It was set aside, and the sales that could still be read were kept.",
                "داتای فرۆشتن لەسەر ئەم ئامێرە تێکچووبوو. لاوەکرا و ئەو فرۆشتنانەی هێشتا دەخوێنرێنەوە پارێزران.");
}

// Differs from the damaged case: this data is intact but belongs to another user or branch. The
// text therefore says it was left unchanged and is not used, and makes no mention of recovered
// sales.
QString PemuStrings::saleFileForeign() const
{
    return text("وُجدت على هذا الجهاز بيانات مبيعات تخص مستخدماً أو فرعاً آخر. نُقلت جانباً دون تغيير ولم تُستخدم هنا.",
                "Sales data of another user or branch was found on this device. It was set aside unchanged and is not used here.",
                "داتای فرۆشتنی بەکارهێنەر یان لقێکی تر لەسەر ئەم ئامێرە دۆزرایەوە. بێ گۆڕان لاوەکرا و لێرە بەکارناهێنرێت.");
}

// Gives the reason and the consequence: the product stays unsellable until its price is corrected.
// saleNoPrice() is the short form for places where a price would stand.
QString PemuStrings::salePriceUnreadable() const
{
    return text("لا يوجد سعر صالح لهذا المنتج، ولا يمكن بيعه حتى يُصحَّح سعره.",
                "This product has no valid price and cannot be sold until its price is corrected.",
                "ئەم بەرهەمە نرخێکی دروستی نییە و تا نرخەکەی ڕاست نەکرێتەوە نافرۆشرێت.");
}

QString PemuStrings::saleNoPrice() const
{
    return text("بلا سعر", "No price", "بێ نرخ");
}

// Warns that closing now loses data, and covers both sales and purchase drafts.
// unsavedCloseAnyway() and unsavedKeepOpen() are worded as the two answers to it.
QString PemuStrings::unsavedCloseQuestion() const
{
    return text("تعذر حتى الآن حفظ بعض المبيعات أو مسودات المشتريات على هذا الجهاز. إغلاق البرنامج الآن يفقدها.",
                "Some sales or purchase drafts could not be saved on this device yet. Closing now discards them.",
                "هەندێک فرۆشتن یان ڕەشنووسی کڕین هێشتا لەسەر ئەم ئامێرە پاشەکەوت نەکراون. داخستنی ئێستا لەناویان دەبات.");
}

QString PemuStrings::unsavedCloseAnyway() const
{
    return text("إغلاق على أي حال", "Close anyway", "بەهەرحاڵ دابخە");
}

QString PemuStrings::unsavedKeepOpen() const
{
    return text("إبقاء البرنامج مفتوحاً", "Keep open", "کراوە بهێڵەوە");
}

QString PemuStrings::unsavedNotSavedYet(int sales, int drafts) const
{
    // With neither count above zero there is nothing to number, so a general sentence is used
    // instead of "0 sale(s) and 0 purchase draft(s)". One positive count is enough for the
    // numbered form: 0 sales and 3 drafts gives "0 sale(s) and 3 purchase draft(s)".
    if (sales <= 0 && drafts <= 0)
        return text("بعض التغييرات لم تُحفظ بعد على هذا الجهاز.", "Some changes are not saved on this device yet.",
                    "هەندێک گۆڕانکاری هێشتا لەسەر ئەم ئامێرە پاشەکەوت نەکراون.");
    // The counts go in after the language is chosen, so each translation can place %1 and %2 where
    // its grammar needs them. QString::arg() replaces the lowest-numbered marker first: with 2
    // sales and 1 draft, the first call fills %1 with 2 and the second fills %2 with 1. Every
    // translation has to contain both markers, and swapping the two calls would swap the counts.
    return text("لم يُحفظ بعد على هذا الجهاز: %1 من المبيعات و%2 من مسودات المشتريات.",
                "Not saved on this device yet: %1 sale(s) and %2 purchase draft(s).",
                "هێشتا لەسەر ئەم ئامێرە پاشەکەوت نەکراون: %1 فرۆشتن و %2 ڕەشنووسی کڕین.")
        .arg(sales)
        .arg(drafts);
}

QString PemuStrings::unsavedKeptForLater() const
{
    // Neighbouring literals without a comma join into one string, so the commas alone separate the
    // three languages. Each piece that continues on the next line ends in a space; without it two
    // words would run together.
    return text("تبقى لمستخدمها وفرعها وتُحفظ على هذا الجهاز حالما تمكن الكتابة عليه. إغلاق البرنامج قبل ذلك يفقدها.",
                "They stay with their own user and branch and are saved on this device as soon as it can be "
                "written. Closing the program before then discards them.",
                "بۆ بەکارهێنەر و لقی خۆیان دەمێننەوە و هەرکە بتوانرێت لەسەر ئەم ئامێرە پاشەکەوت دەکرێن. داخستنی "
                "بەرنامەکە پێش ئەوە لەناویان دەبات.");
}

// Announces that the window closes by itself after the printout, so the user has no need to close
// it a second time.
QString PemuStrings::printFinishingBeforeClose() const
{
    return text("ما زالت الطباعة قيد الإعداد. ستُغلق النافذة حين تنتهي.",
                "A printout is still being made. The window will close once it is finished.",
                "چاپکراوێک هێشتا ئامادە دەکرێت. پەنجەرەکە دادەخرێت کاتێک تەواو دەبێت.");
}

// Names both possible causes, a full folder and a refused write, with a remedy for each, because
// the message does not tell them apart. It ends by asking for a restart, so it fits where the
// program cannot go on.
QString PemuStrings::dataFolderNotWritable() const
{
    return text("لا يستطيع PEMU Retail حفظ بياناته على هذا الجهاز، فمجلد بياناته ممتلئ أو لا يقبل الكتابة. وفّر مساحة "
                "على القرص أو اطلب من المسؤول عن هذا الجهاز السماح بالكتابة فيه، ثم افتح البرنامج مجدداً.",
                "PEMU Retail cannot save its data on this device: its data folder is full or cannot be written. "
                "Free some disk space, or ask whoever looks after this device to allow writing, then open the "
                "program again.",
                "PEMU Retail ناتوانێت داتاکانی لەسەر ئەم ئامێرە پاشەکەوت بکات، چونکە بوخچەی داتاکەی پڕە یان "
                "ناتوانرێت تێیدا بنووسرێت. هەندێک شوێن لەسەر دیسک بەتاڵ بکەرەوە یان داوا لە بەرپرسی ئەم ئامێرە بکە "
                "ڕێگەی نووسین بدات، پاشان بەرنامەکە دووبارە بکەرەوە.");
}

QString PemuStrings::ok() const
{
    return text("حسناً", "OK", "باشە");
}

QString PemuStrings::alreadyRunning() const
{
    return text("برنامج PEMU Retail مفتوح بالفعل لهذا المستخدم. استخدم النافذة المفتوحة.",
                "PEMU Retail is already open for this user. Use the window that is already open.",
                "PEMU Retail پێشتر بۆ ئەم بەکارهێنەرە کراوەتەوە. ئەو پەنجەرەیە بەکاربهێنە کە کراوەیە.");
}

// Speaks of the sales data as a whole, while saleNotYetSaved() speaks of one sale and says that it
// is kept. Both promise another attempt.
QString PemuStrings::saleSaveFailed() const
{
    return text("تعذر حفظ بيانات المبيعات على هذا الجهاز. سنحاول مجدداً.",
                "Could not save the sales data on this device. It will be tried again.",
                "نەتوانرا داتای فرۆشتن لەسەر ئەم ئامێرە پاشەکەوت بکرێت؛ دووبارە هەوڵ دەدرێتەوە.");
}

// Register sessions

QString PemuStrings::saleOpeningCash() const { return text("الرصيد الافتتاحي", "Opening cash", "پارەی دەستپێک"); }

// The longer label, which says when the cash is counted; saleSessionCounted() is the short form
// beside the other figures of the close summary.
QString PemuStrings::saleCountedCash() const
{
    return text("النقد الموجود عند الإغلاق", "Counted cash at close", "پارەی ژمێردراو لە کاتی داخستن");
}

// States an order the cashier has to follow: sync the pending sales first, then close the
// register.
QString PemuStrings::saleCannotClosePending() const
{
    return text("زامن المبيعات المعلقة قبل إغلاق الجلسة.", "Sync pending sales before closing the register.",
                "پێش داخستنی سندوق فرۆشتنە چاوەڕوانەکان هاوکات بکە.");
}

QString PemuStrings::saleSessionClosed() const { return text("ملخص إغلاق الجلسة", "Register close summary", "پوختەی داخستنی سندوق"); }

QString PemuStrings::saleSessionCashSales() const { return text("مبيعات نقدية", "Cash sales", "فرۆشتنی نەقد"); }

QString PemuStrings::saleSessionReturns() const { return text("مرتجعات نقدية", "Cash refunds", "گەڕاندنەوەی نەقد"); }

QString PemuStrings::saleSessionExpenses() const { return text("المصاريف", "Expenses", "خەرجییەکان"); }

// Expected, counted and difference are three separate labels. They carry no amounts and no sign,
// so whether cash is short or over has to show in the figure itself.
QString PemuStrings::saleSessionExpected() const { return text("النقد المتوقع", "Expected cash", "پارەی چاوەڕوانکراو"); }

QString PemuStrings::saleSessionCounted() const { return text("النقد المعدود", "Counted cash", "پارەی ژمێردراو"); }

QString PemuStrings::saleSessionDifference() const { return text("الفرق", "Difference", "جیاوازی"); }

// The one confirm text of the point of sale's dialogs (register amounts, checkout, returns).
QString PemuStrings::saleConfirm() const { return text("تأكيد البيع", "Complete sale", "تەواوکردنی فرۆشتن"); }
