/*
 * Supplies the words of the frame around the app: top bar, navigation and dashboard, with the
 * messages for signing out and switching branches. The methods keep no state and pass Arabic,
 * English and Kurdish, in that order, to text(). Several names sound like data, such as
 * zeroStockCount(), savedProducts() and branchName(), but they give fixed labels, and any figure
 * shown beside them has to come from the caller.
 */
#include "core/localization/PemuStrings.h"

// Texts of the app core, the workspace shell, its top bar and the dashboard.

// Top bar and its menus

QString PemuStrings::appName() const { return text("PEMU Retail", "PEMU Retail", "PEMU Retail"); }

QString PemuStrings::back() const { return text("رجوع", "Back", "گەڕانەوە"); }

QString PemuStrings::workspace() const { return text("مساحة العمل", "Workspace", "شوێنی کار"); }

QString PemuStrings::openFullSystem() const
{
    return text("النظام الكامل على الويب",
                "Open full web system",
                "سیستەمی تەواوی وێب بکەرەوە");
}

QString PemuStrings::localFirst() const
{
    return text("جاهز لتجهيز العمل المحلي",
                "Local-first foundation",
                "بنەمای کارکردنی ناوخۆیی");
}

QString PemuStrings::logout() const { return text("تسجيل الخروج", "Sign out", "چوونەدەرەوە"); }

QString PemuStrings::logoutConfirmation() const
{
    return text("هل تريد تسجيل الخروج من هذا الجهاز؟",
                "Sign out from this device?",
                "دەتەوێت لەم ئامێرە بچیتەدەرەوە؟");
}

QString PemuStrings::cancel() const { return text("إلغاء", "Cancel", "هەڵوەشاندنەوە"); }
QString PemuStrings::close() const { return text("إغلاق", "Close", "داخستن"); }

// Goes with openFullSystem(). It points at the browser, not the connection, so it does not suit an
// offline error.
QString PemuStrings::webSystemOpenFailed() const
{
    return text("تعذر فتح النظام الكامل. تحقق من إعدادات المتصفح.",
                "Could not open the full system. Check your browser settings.",
                "نەتوانرا سیستەمی تەواو بکرێتەوە؛ ڕێکخستنەکانی وێبگەڕ بپشکنە.");
}

QString PemuStrings::switchBranch() const { return text("تبديل الفرع", "Switch branch", "گۆڕینی لق"); }

// Tells why switchBranch() cannot be used offline. It is worded as a condition, not as a failed
// attempt to repeat.
QString PemuStrings::branchSwitchOffline() const
{
    return text("تبديل الفرع يحتاج اتصالاً بالإنترنت",
                "Switching branches requires an internet connection",
                "گۆڕینی لق پێویستی بە پەیوەندی ئینتەرنێت هەیە");
}

// Sidebar and navigation

QString PemuStrings::branchLabel() const
{
    // Describes the kind of system, not a branch, whatever the method's name suggests; the branch
    // wording is in branchName().
    return text("إدارة الصيدليات والتجزئة",
                "Pharmacy & Retail System",
                "سیستەمی دەرمانخانە و فرۆشتن");
}

// Reads "Home" on screen, so a search of the sources for the visible word "Dashboard" will not
// lead here.
QString PemuStrings::dashboard() const { return text("الرئيسية", "Home", "سەرەکی"); }

QString PemuStrings::products() const { return text("المنتجات", "Products", "بەرهەمەکان"); }

QString PemuStrings::sales() const { return text("المبيعات", "Sales", "فرۆشتن"); }

QString PemuStrings::purchases() const { return text("المشتريات", "Purchases", "کڕین"); }

QString PemuStrings::more() const { return text("المزيد", "More", "زیاتر"); }

QString PemuStrings::inventory() const { return text("المخزون", "Inventory", "کۆگا"); }

QString PemuStrings::reports() const { return text("التقارير", "Reports", "ڕاپۆرتەکان"); }

QString PemuStrings::settings() const { return text("الإعدادات", "Settings", "ڕێکخستنەکان"); }

// Dashboard

QString PemuStrings::pharmacy() const { return text("الصيدليات", "Pharmacy", "دەرمانخانە"); }

QString PemuStrings::retail() const
{
    return text("الوحدات والبيع بالتجزئة",
                "Retail & Units",
                "فرۆشتنی تاکە");
}

QString PemuStrings::welcomeTitle() const
{
    return text("إدارة أوضح، أينما تعمل",
                "A clearer way to run your business",
                "بەڕێوەبردنێکی ڕوونتر");
}

// Fixed wording that does not follow a branch switch. A view that shows the current branch by its
// real name needs that name from its data.
QString PemuStrings::branchName() const { return text("الفرع الرئيسي", "Main branch", "لقی سەرەکی"); }

QString PemuStrings::overview() const { return text("نظرة عامة", "Overview", "پوختە"); }

QString PemuStrings::quickAccess() const { return text("وصول سريع", "Quick access", "گەیشتنی خێرا"); }

// Warns that the figures describe the device's copy, which can lag behind changes made elsewhere.
QString PemuStrings::localSnapshotOnly() const
{
    return text("الأرقام أدناه من النسخة المحفوظة على هذا الجهاز.",
                "Figures below come from the copy saved on this device.",
                "ژمارەکانی خوارەوە لە کۆپی پاشەکەوتکراوی ئەم ئامێرەن.");
}

// Tells "no catalog here yet" apart from a catalog without products; without it, zeros could be
// read as real counts.
QString PemuStrings::catalogNotSyncedYet() const
{
    return text("ما تمت مزامنة الكتالوج على هذا الجهاز بعد.",
                "The catalog has not been synced to this device yet.",
                "کەتەلۆگ هێشتا لەم ئامێرەدا هاوکات نەکراوە.");
}

QString PemuStrings::offlineSessionNotice() const
{
    return text("أنت دون اتصال • بيانات العمل الكاملة لم تُحمّل بعد على هذا الجهاز",
                "You are offline • full operational data has not been downloaded to this device yet",
                "ئێستا ئۆفلاینیت • داتای تەواوی کار هێشتا لەم ئامێرەدا داونلۆد نەکراوە");
}

QString PemuStrings::savedProducts() const
{
    return text("منتجات محفوظة محلياً",
                "Products saved on this device",
                "بەرهەمە پاشەکەوتکراوەکان");
}

QString PemuStrings::lowStockProducts() const
{
    return text("منتجات منخفضة المخزون",
                "Low-stock products",
                "بەرهەمە کەم\u200cکۆگاکان");
}

QString PemuStrings::pendingLocalOperations() const
{
    return text("عمليات تنتظر المزامنة",
                "Operations waiting to sync",
                "کردارە چاوەڕوانەکانی هاوکاتکردن");
}

// Names the saved catalog on purpose: like the counts, the stock status is that of the device's
// copy.
QString PemuStrings::stockDistribution() const
{
    return text("حالة مخزون الكتالوج المحفوظ",
                "Stock status in the saved catalog",
                "دۆخی کۆگا لە کەتەلۆگی پاشەکەوتکراو");
}

QString PemuStrings::healthyStock() const { return text("مخزون كافٍ", "Healthy stock", "کۆگای بەس"); }

// A label, not a number, despite "Count" in the name. It stands beside healthyStock() and
// lowStockProducts() as the wording for empty stock.
QString PemuStrings::zeroStockCount() const { return text("نفد المخزون", "Out of stock", "کۆگا تەواو بووە"); }
