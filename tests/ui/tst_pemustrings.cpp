/*
 * Compares the texts of PemuStrings with a fixed table of expected Arabic, English and Kurdish
 * wording. Each table row joins an accessor with its three texts; one data-driven test walks the
 * table, builds a PemuStrings for each language and calls the accessor on it. A separate test
 * looks inside one Kurdish text for a character that can't be seen on screen. The expected texts
 * are written out here instead of being read from the class, so a change of wording must be made
 * in both places.
 */
#include "core/localization/PemuStrings.h"

#include <QTest>

namespace {

// One expected row. A text added to the table needs no new test code, since the data-driven test
// works from the row alone. Where a text is the same in all three languages, as for appName, the
// row checks the wording but can't reveal a mix-up of languages.
struct Message {
    // Becomes the row's name in the test output, so it tells which accessor failed.
    const char* name;
    // Points to a const member function without parameters, so an accessor that takes arguments
    // doesn't fit the table.
    QString (PemuStrings::*accessor)() const;
    // The texts are UTF-8 bytes and go through QString::fromUtf8 before they are compared.
    const char* ar;
    const char* en;
    const char* ku;
};

// Every accessor of the app core, workspace shell and dashboard, in the three languages.
const Message messages[] = {
        {"appName", &PemuStrings::appName,
         "PEMU Retail",
         "PEMU Retail",
         "PEMU Retail"},
        {"back", &PemuStrings::back,
         "رجوع",
         "Back",
         "گەڕانەوە"},
        {"workspace", &PemuStrings::workspace,
         "مساحة العمل",
         "Workspace",
         "شوێنی کار"},
        {"openFullSystem", &PemuStrings::openFullSystem,
         "النظام الكامل على الويب",
         "Open full web system",
         "سیستەمی تەواوی وێب بکەرەوە"},
        {"localFirst", &PemuStrings::localFirst,
         "جاهز لتجهيز العمل المحلي",
         "Local-first foundation",
         "بنەمای کارکردنی ناوخۆیی"},
        {"logout", &PemuStrings::logout,
         "تسجيل الخروج",
         "Sign out",
         "چوونەدەرەوە"},
        {"logoutConfirmation", &PemuStrings::logoutConfirmation,
         "هل تريد تسجيل الخروج من هذا الجهاز؟",
         "Sign out from this device?",
         "دەتەوێت لەم ئامێرە بچیتەدەرەوە؟"},
        {"cancel", &PemuStrings::cancel,
         "إلغاء",
         "Cancel",
         "هەڵوەشاندنەوە"},
        {"webSystemOpenFailed", &PemuStrings::webSystemOpenFailed,
         "تعذر فتح النظام الكامل. تحقق من إعدادات المتصفح.",
         "Could not open the full system. Check your browser settings.",
         "نەتوانرا سیستەمی تەواو بکرێتەوە؛ ڕێکخستنەکانی وێبگەڕ بپشکنە."},
        {"switchBranch", &PemuStrings::switchBranch,
         "تبديل الفرع",
         "Switch branch",
         "گۆڕینی لق"},
        {"branchSwitchOffline", &PemuStrings::branchSwitchOffline,
         "تبديل الفرع يحتاج اتصالاً بالإنترنت",
         "Switching branches requires an internet connection",
         "گۆڕینی لق پێویستی بە پەیوەندی ئینتەرنێت هەیە"},
        {"branchLabel", &PemuStrings::branchLabel,
         "إدارة الصيدليات والتجزئة",
         "Pharmacy & Retail System",
         "سیستەمی دەرمانخانە و فرۆشتن"},
        {"dashboard", &PemuStrings::dashboard,
         "الرئيسية",
         "Home",
         "سەرەکی"},
        {"products", &PemuStrings::products,
         "المنتجات",
         "Products",
         "بەرهەمەکان"},
        {"sales", &PemuStrings::sales,
         "المبيعات",
         "Sales",
         "فرۆشتن"},
        {"purchases", &PemuStrings::purchases,
         "المشتريات",
         "Purchases",
         "کڕین"},
        {"more", &PemuStrings::more,
         "المزيد",
         "More",
         "زیاتر"},
        {"inventory", &PemuStrings::inventory,
         "المخزون",
         "Inventory",
         "کۆگا"},
        {"reports", &PemuStrings::reports,
         "التقارير",
         "Reports",
         "ڕاپۆرتەکان"},
        {"settings", &PemuStrings::settings,
         "الإعدادات",
         "Settings",
         "ڕێکخستنەکان"},
        {"pharmacy", &PemuStrings::pharmacy,
         "الصيدليات",
         "Pharmacy",
         "دەرمانخانە"},
        {"retail", &PemuStrings::retail,
         "الوحدات والبيع بالتجزئة",
         "Retail & Units",
         "فرۆشتنی تاکە"},
        {"welcomeTitle", &PemuStrings::welcomeTitle,
         "إدارة أوضح، أينما تعمل",
         "A clearer way to run your business",
         "بەڕێوەبردنێکی ڕوونتر"},
        {"branchName", &PemuStrings::branchName,
         "الفرع الرئيسي",
         "Main branch",
         "لقی سەرەکی"},
        {"overview", &PemuStrings::overview,
         "نظرة عامة",
         "Overview",
         "پوختە"},
        {"quickAccess", &PemuStrings::quickAccess,
         "وصول سريع",
         "Quick access",
         "گەیشتنی خێرا"},
        {"localSnapshotOnly", &PemuStrings::localSnapshotOnly,
         "الأرقام أدناه من النسخة المحفوظة على هذا الجهاز.",
         "Figures below come from the copy saved on this device.",
         "ژمارەکانی خوارەوە لە کۆپی پاشەکەوتکراوی ئەم ئامێرەن."},
        {"catalogNotSyncedYet", &PemuStrings::catalogNotSyncedYet,
         "ما تمت مزامنة الكتالوج على هذا الجهاز بعد.",
         "The catalog has not been synced to this device yet.",
         "کەتەلۆگ هێشتا لەم ئامێرەدا هاوکات نەکراوە."},
        {"offlineSessionNotice", &PemuStrings::offlineSessionNotice,
         "أنت دون اتصال • بيانات العمل الكاملة لم تُحمّل بعد على هذا الجهاز",
         "You are offline • full operational data has not been downloaded to this device yet",
         "ئێستا ئۆفلاینیت • داتای تەواوی کار هێشتا لەم ئامێرەدا داونلۆد نەکراوە"},
        {"savedProducts", &PemuStrings::savedProducts,
         "منتجات محفوظة محلياً",
         "Products saved on this device",
         "بەرهەمە پاشەکەوتکراوەکان"},
        {"lowStockProducts", &PemuStrings::lowStockProducts,
         "منتجات منخفضة المخزون",
         "Low-stock products",
         "بەرهەمە کەم\u200cکۆگاکان"},
        {"pendingLocalOperations", &PemuStrings::pendingLocalOperations,
         "عمليات تنتظر المزامنة",
         "Operations waiting to sync",
         "کردارە چاوەڕوانەکانی هاوکاتکردن"},
        {"stockDistribution", &PemuStrings::stockDistribution,
         "حالة مخزون الكتالوج المحفوظ",
         "Stock status in the saved catalog",
         "دۆخی کۆگا لە کەتەلۆگی پاشەکەوتکراو"},
        {"healthyStock", &PemuStrings::healthyStock,
         "مخزون كافٍ",
         "Healthy stock",
         "کۆگای بەس"},
        {"zeroStockCount", &PemuStrings::zeroStockCount,
         "نفد المخزون",
         "Out of stock",
         "کۆگا تەواو بووە"},
};

}  // namespace

class TestPemuStrings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyAccessorInEveryLanguage_data()
    {
        // The column holds the row's position and not the Message itself, so the struct needs no
        // metatype registration.
        QTest::addColumn<int>("row");
        // The bound comes from the array, so added rows are picked up without a count to maintain.
        for (int row = 0; row < int(std::size(messages)); ++row)
            QTest::newRow(messages[row].name) << row;
    }

    void everyAccessorInEveryLanguage()
    {
        QFETCH(int, row);
        const Message& message = messages[row];
        // The parentheses around the .* expression are required, because a call binds tighter than
        // .* in C++. A failed comparison leaves the function, so a wrong Arabic text hides the
        // English and Kurdish results of the same row.
        QCOMPARE((PemuStrings(PemuLanguage::arabic).*message.accessor)(), QString::fromUtf8(message.ar));
        QCOMPARE((PemuStrings(PemuLanguage::english).*message.accessor)(), QString::fromUtf8(message.en));
        QCOMPARE((PemuStrings(PemuLanguage::kurdish).*message.accessor)(), QString::fromUtf8(message.ku));
    }

    // The zero width non-joiner (U+200C) separates two letters without a visible space, so its
    // loss is easy to miss when reading the text. The table row writes it as an escape; this test
    // finds it by its position.
    void kurdishLowStockKeepsTheZeroWidthNonJoiner()
    {
        const QString text = PemuStrings(PemuLanguage::kurdish).lowStockProducts();
        const QString low = QString::fromUtf8("کەم");
        // The index just after the first half of the compound: the word starts at index 8 and is 3
        // characters long, so joint is 11.
        const int joint = text.indexOf(low) + low.size();
        // If the word is missing, indexOf gives -1 and joint is 2, which fails here before text.at
        // is reached.
        QVERIFY(joint > low.size());
        QCOMPARE(text.at(joint), QChar(0x200C));
        QCOMPARE(text.mid(joint + 1), QString::fromUtf8("کۆگاکان"));
        QCOMPARE(text.count(QChar(0x200C)), 1);
    }
};

QTEST_GUILESS_MAIN(TestPemuStrings)
#include "tst_pemustrings.moc"
