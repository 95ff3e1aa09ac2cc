#include "core/localization/PemuStrings.h"

// Texts of the sales screen's frame and of its register sessions.

QString PemuStrings::saleHistory() const { return text("الفواتير السابقة", "Recent sales", "فرۆشتنەکانی پێشوو"); }

QString PemuStrings::saleRefresh() const { return text("تحديث البيانات", "Refresh data", "نوێکردنەوەی داتا"); }

QString PemuStrings::saleOnline() const { return text("متصل", "Online", "پەیوەست"); }

QString PemuStrings::saleOffline() const { return text("دون اتصال", "Offline", "بێ ئینتەرنێت"); }

QString PemuStrings::saleNoSession() const
{
    return text("افتح جلسة البيع للبدء", "Open a register to start", "بۆ دەستپێکردن سندوقەکە بکەرەوە");
}

QString PemuStrings::saleSessionSummary() const { return text("جلسة البيع", "Register session", "سندوقی فرۆشتن"); }

QString PemuStrings::catalogOffline() const
{
    return text("تعمل من النسخة المحفوظة على هذا الجهاز", "Using the copy saved on this device",
                "لە کۆپی پاشەکەوتکراوی ئەم ئامێرە کار دەکات");
}

QString PemuStrings::saleSessionOpen() const { return text("فتح جلسة البيع", "Open register", "کردنەوەی سندوق"); }

QString PemuStrings::saleSessionClose() const { return text("إغلاق الجلسة", "Close register", "داخستنی سندوق"); }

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

QString PemuStrings::saleSaveFailed() const
{
    return text("تعذر حفظ بيانات المبيعات على هذا الجهاز. سنحاول مجدداً.",
                "Could not save the sales data on this device. It will be tried again.",
                "نەتوانرا داتای فرۆشتن لەسەر ئەم ئامێرە پاشەکەوت بکرێت؛ دووبارە هەوڵ دەدرێتەوە.");
}

// Register sessions

QString PemuStrings::saleOpeningCash() const { return text("الرصيد الافتتاحي", "Opening cash", "پارەی دەستپێک"); }

QString PemuStrings::saleCountedCash() const
{
    return text("النقد الموجود عند الإغلاق", "Counted cash at close", "پارەی ژمێردراو لە کاتی داخستن");
}

QString PemuStrings::saleCannotClosePending() const
{
    return text("زامن المبيعات المعلقة قبل إغلاق الجلسة.", "Sync pending sales before closing the register.",
                "پێش داخستنی سندوق فرۆشتنە چاوەڕوانەکان هاوکات بکە.");
}

QString PemuStrings::saleSessionClosed() const { return text("ملخص إغلاق الجلسة", "Register close summary", "پوختەی داخستنی سندوق"); }

QString PemuStrings::saleSessionCashSales() const { return text("مبيعات نقدية", "Cash sales", "فرۆشتنی نەقد"); }

QString PemuStrings::saleSessionReturns() const { return text("مرتجعات نقدية", "Cash refunds", "گەڕاندنەوەی نەقد"); }

QString PemuStrings::saleSessionExpenses() const { return text("المصاريف", "Expenses", "خەرجییەکان"); }

QString PemuStrings::saleSessionExpected() const { return text("النقد المتوقع", "Expected cash", "پارەی چاوەڕوانکراو"); }

QString PemuStrings::saleSessionCounted() const { return text("النقد المعدود", "Counted cash", "پارەی ژمێردراو"); }

QString PemuStrings::saleSessionDifference() const { return text("الفرق", "Difference", "جیاوازی"); }

// The one confirm text of the point of sale's dialogs (register amounts, checkout, returns).
QString PemuStrings::saleConfirm() const { return text("تأكيد البيع", "Complete sale", "تەواوکردنی فرۆشتن"); }
