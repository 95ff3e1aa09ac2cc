/*
 * Holds the wording of the settings screens: currency rates, cashier rules, receipts and printing,
 * and the app's own preferences. Each method takes no argument, reads no setting and hands three
 * literals to text() in the fixed order Arabic, English, Kurdish, returning what that gives. The
 * three have the same form, so a swapped pair still compiles and shows up only on screen. Which
 * text appears, and when, is up to the caller. A rule told in words here, such as which rate sales
 * use, is not enforced here and must be reworded when the rule changes.
 */
#include "core/localization/PemuStrings.h"

// Texts of the settings section: company settings and the app preferences.

QString PemuStrings::settingsTitle() const
{
    // The same three words as settings() in the navigation, so change both together or the entry
    // and this title will differ.
    return text("الإعدادات",
                "Settings",
                "ڕێکخستنەکان");
}

QString PemuStrings::settingsSubtitle() const
{
    return text("إعدادات التشغيل الخاصة بالشركة",
                "Company operational settings",
                "ڕێکخستنەکانی کارکردنی کۆمپانیا");
}

// settingsGroupNotLoaded() tells the user to press this by name in each language, so a new label
// here needs the same word there.
QString PemuStrings::settingsRefresh() const
{
    return text("تحديث",
                "Refresh",
                "نوێکردنەوە");
}

QString PemuStrings::settingsCurrencies() const
{
    return text("العملات",
                "Currencies",
                "دراوەکان");
}

QString PemuStrings::settingsCashierPolicies() const
{
    return text("سياسات الكاشير",
                "Cashier policies",
                "سیاسەتەکانی کاشێر");
}

QString PemuStrings::settingsInvoicesAndPrinting() const
{
    return text("الفواتير والطباعة",
                "Invoices & printing",
                "پسووڵە و چاپ");
}

QString PemuStrings::settingsAppPreferences() const
{
    return text("تفضيلات التطبيق",
                "App preferences",
                "هەڵبژاردەکانی ئەپ");
}

QString PemuStrings::settingsSaveChanges() const
{
    return text("حفظ التغييرات",
                "Save changes",
                "پاشەکەوتکردنی گۆڕانکارییەکان");
}

// Ends in the single ellipsis character, not three dots, in all three languages. It describes a
// save under way; settingsSaved() reports the outcome.
QString PemuStrings::settingsSaving() const
{
    return text("جارٍ الحفظ…",
                "Saving…",
                "پاشەکەوتکردن…");
}

QString PemuStrings::settingsSaved() const
{
    return text("تم حفظ الإعدادات بنجاح.",
                "Settings saved successfully.",
                "ڕێکخستنەکان بە سەرکەوتوویی پاشەکەوت کران.");
}

// Speaks of company settings only. The app preferences are kept on the device, as
// settingsAppPanelSubtitle() says, so this text would mislead there.
QString PemuStrings::settingsNeedConnection() const
{
    return text("إعدادات الشركة تحتاج اتصالاً بالإنترنت.",
                "Company settings need an internet connection.",
                "ڕێکخستنەکانی کۆمپانیا پێویستیان بە ئینتەرنێت هەیە.");
}

// A matter of the account's permission, so unlike settingsNeedConnection() and
// settingsGroupNotLoaded() it suggests no step such as going online or refreshing.
QString PemuStrings::settingsCannotView() const
{
    return text("حسابك لا يملك صلاحية عرض الإعدادات.",
                "Your account cannot view settings.",
                "هەژمارەکەت مافی بینینی ڕێکخستنەکانی نییە.");
}

// A longer heading than the short settingsCurrencies(), since it names the exchange rates too.
QString PemuStrings::settingsCurrencyPanelTitle() const
{
    return text("العملة وأسعار الصرف",
                "Currency & exchange rates",
                "دراو و نرخی ئاڵوگۆڕ");
}

QString PemuStrings::settingsCurrencyPanelSubtitle() const
{
    return text("الأسعار المرتبطة بحساب الشركة، كما تستخدمها المبيعات والمشتريات.",
                "Company rates used by sales and purchases.",
                "نرخەکانی کۆمپانیا کە لە فرۆشتن و کڕیندا بەکاردێن.");
}

QString PemuStrings::settingsBaseCurrency() const
{
    return text("العملة الأساسية",
                "Base currency",
                "دراوی بنەڕەت");
}

// Gives the reason together with the lock, so the user does not take it for a missing permission.
// The method itself checks nothing.
QString PemuStrings::settingsBaseCurrencyLocked() const
{
    return text("العملة الأساسية مقفلة لوجود حركات محفوظة في الشركة.",
                "Base currency is locked because this company already has transactions.",
                "دراوی بنەڕەت داخراوە چونکە کۆمپانیا مامەڵەی پاشەکەوتکراوی هەیە.");
}

// settingsRatesNote() refers to this rate, and to the store rate below, by exactly these names;
// rename them there as well.
QString PemuStrings::settingsCustomerRate() const
{
    return text("سعر العميل",
                "Customer rate",
                "نرخی کڕیار");
}

QString PemuStrings::settingsStoreRate() const
{
    return text("سعر المتجر",
                "Store rate",
                "نرخی کۆگا");
}

// Explains both rates in one text: a sale uses the customer rate, a purchase the store rate, and
// the base currency counts as 1. The Kurdish writes that 1 as the digit ١, so a search for "1"
// finds only the other two.
QString PemuStrings::settingsRatesNote() const
{
    return text("سعر العميل للمبيعات، وسعر المتجر للمشتريات. العملة الأساسية دائماً تساوي 1.",
                "Customer rate applies to sales; store rate applies to purchases. The base currency is always 1.",
                "نرخی کڕیار بۆ فرۆشتنە و نرخی کۆگا بۆ کڕین؛ دراوی بنەڕەت هەمیشە ١ ـە.");
}

// Currency names are written in full, without a code or symbol, and each has its own method. A
// further currency needs another one in all three languages.
QString PemuStrings::settingsIraqiDinar() const
{
    return text("الدينار العراقي",
                "Iraqi dinar",
                "دیناری عێراقی");
}

QString PemuStrings::settingsUsDollar() const
{
    return text("الدولار الأمريكي",
                "US dollar",
                "دۆلاری ئەمریکی");
}

QString PemuStrings::settingsSyrianPound() const
{
    return text("الليرة السورية",
                "Syrian pound",
                "لیرەی سووری");
}

QString PemuStrings::settingsCashierPanelSubtitle() const
{
    return text("قواعد موحدة للشركة تطبق على عمليات البيع.",
                "Company-wide rules applied to checkout.",
                "ڕێسای یەکگرتوو بۆ کۆمپانیا لە کاتی فرۆشتندا.");
}

// Label of an option whose explanation is settingsBelowCostReasonLine(). The adjustment and
// rounding options below are paired the same way, so edit a label and its line together.
QString PemuStrings::settingsBelowCostReason() const
{
    return text("طلب سبب عند البيع تحت الكلفة",
                "Require a reason for below-cost sales",
                "هۆکار داوا بکە بۆ فرۆشتن بە کەمتر لە تێچوو");
}

QString PemuStrings::settingsBelowCostReasonLine() const
{
    return text("يظهر السبب ضمن عملية البيع لتوضيح الاستثناء.",
                "Record a reason when staff make an exception.",
                "هۆکارێک تۆمار دەکات کاتێک کارمەندەکان استثنا ئەنجام دەدەن.");
}

QString PemuStrings::settingsAdjustReason() const
{
    return text("طلب سبب عند تعديل الفاتورة",
                "Require a reason for invoice adjustments",
                "هۆکار داوا بکە بۆ دەستکاریکردنی پسووڵە");
}

// All three languages speak of the invoice amount, so the text does not cover changes to other
// invoice details.
QString PemuStrings::settingsAdjustReasonLine() const
{
    return text("يوثق سبب تغيير مبلغ الفاتورة أثناء البيع.",
                "Record why an invoice amount was adjusted.",
                "هۆکاری گۆڕینی بڕی پسووڵە تۆمار دەکات.");
}

QString PemuStrings::settingsRoundSales() const
{
    return text("تفعيل تقريب مبالغ المبيعات",
                "Round sales amounts",
                "خڕکردنەوەی بڕی فرۆشتن چالاک بکە");
}

// Names no rounding step, so no figure here has to follow a change in how sales are rounded. Only
// the Arabic adds that the rounding applies to the total.
QString PemuStrings::settingsRoundSalesLine() const
{
    return text("يطبق تقريب النظام الحالي على الإجمالي.",
                "Use the existing sales rounding behavior.",
                "ڕەفتاری خڕکردنەوەی ئێستای فرۆشتن بەکاربهێنە.");
}

QString PemuStrings::settingsPrintPanelSubtitle() const
{
    return text("هوية الفاتورة والقوالب وسلوك الطباعة في الكاشير.",
                "Receipt identity, templates, and cashier print behavior.",
                "ناسنامەی پسووڵە، قاڵبەکان و ڕەفتاری چاپ لە کاشێر.");
}

QString PemuStrings::settingsReceiptIdentity() const
{
    return text("بيانات الفاتورة",
                "Receipt identity",
                "زانیاری پسووڵە");
}

QString PemuStrings::settingsBusinessName() const
{
    return text("اسم النشاط التجاري",
                "Business name",
                "ناوی بازرگانی");
}

QString PemuStrings::settingsPhoneNumber() const
{
    return text("رقم الهاتف",
                "Phone number",
                "ژمارەی تەلەفۆن");
}

QString PemuStrings::settingsAddress() const
{
    return text("العنوان",
                "Address",
                "ناونیشان");
}

// Arabic and Kurdish use one word for both "title" and "address", so this text adds "of the
// receipt" to stand apart from settingsAddress(). Shortening it would give two fields the same
// label.
QString PemuStrings::settingsReceiptTitle() const
{
    return text("عنوان الفاتورة",
                "Receipt title",
                "ناونیشانی پسووڵە");
}

QString PemuStrings::settingsTagline() const
{
    return text("سطر تعريفي",
                "Tagline",
                "دەقی ناساندن");
}

QString PemuStrings::settingsTaxNumber() const
{
    return text("الرقم الضريبي",
                "Tax number",
                "ژمارەی باج");
}

QString PemuStrings::settingsFooterNote() const
{
    return text("ملاحظة أسفل الفاتورة",
                "Footer note",
                "تێبینیی کۆتایی پسووڵە");
}

QString PemuStrings::settingsPrintTemplates() const
{
    return text("قوالب الطباعة",
                "Print templates",
                "قاڵبەکانی چاپ");
}

// Arabic and Kurdish say "size" where the English says "format"; settingsThermal() and
// settingsA4() have to read well as answers to either.
QString PemuStrings::settingsDefaultPrintFormat() const
{
    return text("حجم الفاتورة الافتراضي",
                "Default print format",
                "قەبارەی بنەڕەتیی پسووڵە");
}

QString PemuStrings::settingsThermal() const
{
    return text("حرارية",
                "Thermal",
                "گەرمی");
}

// The paper size is written alike in all languages, yet still goes through text(), so the method
// keeps the form of the others.
QString PemuStrings::settingsA4() const
{
    return text("A4",
                "A4",
                "A4");
}

// Introduces what happens to printing once a sale is done. The three texts after it are the
// choices: ask, print at once, or do not print.
QString PemuStrings::settingsAfterCheckout() const
{
    return text("بعد إتمام البيع",
                "After checkout",
                "دوای تەواوکردنی فرۆشتن");
}

QString PemuStrings::settingsAskWhetherToPrint() const
{
    return text("السؤال عن الطباعة",
                "Ask whether to print",
                "پرسیار بکە بۆ چاپکردن");
}

QString PemuStrings::settingsPrintDirectly() const
{
    return text("الطباعة مباشرة",
                "Print directly",
                "ڕاستەوخۆ چاپ بکە");
}

// The word "automatically" matters: the choice rules out printing that starts by itself after a
// sale, not printing on request.
QString PemuStrings::settingsDoNotPrint() const
{
    return text("عدم الطباعة تلقائياً",
                "Do not print automatically",
                "بەخۆکارانە چاپ مەکە");
}

QString PemuStrings::settingsThermalTemplate() const
{
    return text("قالب الفاتورة الحرارية",
                "Thermal invoice template",
                "قاڵبی پسووڵەی گەرمی");
}

QString PemuStrings::settingsA4Template() const
{
    return text("قالب فاتورة A4",
                "A4 invoice template",
                "قاڵبی پسووڵەی A4");
}

// One bare word with no number or placeholder, so a caller that lists several templates has to add
// what tells them apart.
QString PemuStrings::settingsTemplate() const
{
    return text("قالب",
                "Template",
                "قاڵب");
}

// Sends the user to the web settings, because the logo is managed there and has no label among the
// receipt fields above.
QString PemuStrings::settingsLogoNote() const
{
    return text("شعار الفاتورة محفوظ من إعدادات الويب.",
                "The invoice logo is managed from web settings.",
                "لۆگۆی پسووڵە لە ڕێکخستنەکانی وێب بەڕێوە دەبرێت.");
}

// Sets these preferences apart from the company-wide rules: they are saved on this device for the
// workspace.
QString PemuStrings::settingsAppPanelSubtitle() const
{
    return text("تفضيلات محفوظة على هذا الجهاز وحساب العمل.",
                "Preferences saved on this device and workspace.",
                "هەڵبژاردەکان لەم ئامێرە و شوێنی کارەدا پاشەکەوت دەکرێن.");
}

QString PemuStrings::settingsInterfaceLanguage() const
{
    return text("لغة الواجهة",
                "Interface language",
                "زمانی ڕووکار");
}

QString PemuStrings::settingsQuickUnlock() const
{
    return text("فتح سريع بالبصمة أو قفل الجهاز",
                "Quick unlock with biometrics or device lock",
                "کردنەوەی خێرا بە پەنجەمۆر یان قفڵی ئامێر");
}

// The English names the offline grace period but not its length, so a change to that length needs
// no new text here.
QString PemuStrings::settingsQuickUnlockLine() const
{
    return text("يسمح بفتح التطبيق محلياً خلال فترة الاتصال دون إعادة كتابة كلمة المرور.",
                "Allows secure local unlock during the offline grace period.",
                "لە ماوەی ئۆفلاین ڕێگە بە کردنەوەی پارێزراوی ئەپ دەدات.");
}

QString PemuStrings::settingsCompany() const
{
    return text("الشركة",
                "Company",
                "کۆمپانیا");
}

QString PemuStrings::settingsUser() const
{
    return text("المستخدم",
                "User",
                "بەکارهێنەر");
}

// Says "these settings", so it can stand over a single group. It gives the cause, then why saving
// is impossible, then the way on.
QString PemuStrings::settingsGroupNotLoaded() const
{
    return text("لم تصل هذه الإعدادات من الخادم، لذلك لا يمكن حفظها. اضغط تحديث للمحاولة مرة أخرى.",
                "These settings did not arrive from the server, so they cannot be saved. Press Refresh to try again.",
                "ئەم ڕێکخستنانە لە ڕاژەکارەوە نەگەیشتن، بۆیە پاشەکەوت ناکرێن. نوێکردنەوە دابگرە بۆ هەوڵدانەوە.");
}
