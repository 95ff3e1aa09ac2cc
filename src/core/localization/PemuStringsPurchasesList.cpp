/*
 * Holds the wording for browsing, filtering and opening purchases and for turning a scanned
 * invoice image into lines. Each method passes fixed Arabic, English and Kurdish texts, in that
 * order, to the shared text() helper and returns its result. No method takes an argument or
 * changes anything, so they can be called in any order. The order of the three texts is the one
 * rule to keep: the compiler cannot notice two swapped languages.
 */
#include "core/localization/PemuStrings.h"

// Texts of the purchases list, the invoice image import and the purchase details page.

QString PemuStrings::purchasesRefresh() const
{
    return text("تحديث", "Refresh", "نوێکردنەوە");
}

QString PemuStrings::purchasesNewPurchase() const
{
    return text("فاتورة شراء", "New purchase", "پسووڵەی کڕین");
}

QString PemuStrings::purchasesSearchHint() const
{
    return text("بحث باسم المورد أو رقم الفاتورة", "Search supplier or invoice number", "گەڕان بە ناوی دابینکەر یان ژمارەی پسووڵە");
}

QString PemuStrings::purchasesClearSearch() const
{
    return text("مسح البحث", "Clear search", "سڕینەوەی گەڕان");
}

QString PemuStrings::purchasesFilters() const
{
    return text("الفلاتر", "Filters", "پاڵاوتنەکان");
}

// Lists the seven filter topics in one line, joined by bullets. It is written by hand and not
// assembled from the filter labels below, so a filter that is added, renamed or dropped has to be
// changed here too, in all three languages. "Payment" stands for both the payment status and the
// payment type.
QString PemuStrings::purchasesFiltersSubtitle() const
{
    return text("المورد • الصنف • المنتج • التاريخ • الدفع • العملة • الإجمالي", "Supplier • category • product • dates • payment • currency • total", "دابینکەر • پۆل • بەرهەم • بەروار • پارەدان • دراو • کۆ");
}

QString PemuStrings::purchasesFilterSupplier() const
{
    return text("المورد", "Supplier", "دابینکەر");
}

QString PemuStrings::purchasesAllSuppliers() const
{
    return text("كل الموردين", "All suppliers", "هەموو دابینکەرەکان");
}

QString PemuStrings::purchasesFilterCategory() const
{
    return text("الصنف", "Category", "پۆل");
}

QString PemuStrings::purchasesAllCategories() const
{
    return text("كل الأصناف", "All categories", "هەموو پۆلەکان");
}

QString PemuStrings::purchasesFilterProduct() const
{
    return text("المنتج", "Product", "بەرهەم");
}

// Serves two purposes in one text: it says that no product narrows the list and that typing
// searches for one. The other "all" texts here name just the unfiltered choice.
QString PemuStrings::purchasesAllProductsHint() const
{
    return text("كل المنتجات — اكتب للبحث", "All products — type to search", "هەموو بەرهەمەکان — بۆ گەڕان بنووسە");
}

QString PemuStrings::purchasesPaymentStatus() const
{
    return text("حالة الدفع", "Payment status", "دۆخی پارەدان");
}

QString PemuStrings::purchasesAllStatuses() const
{
    return text("كل الحالات", "All statuses", "هەموو دۆخەکان");
}

// This and the next two texts name how far an invoice has been paid. They belong with
// purchasesPaymentStatus() and are separate from the payment types further down.
QString PemuStrings::purchasesPaid() const
{
    return text("مدفوع", "Paid", "دراوە");
}

QString PemuStrings::purchasesPartiallyPaid() const
{
    return text("مدفوع جزئياً", "Partially paid", "بەشێک دراوە");
}

QString PemuStrings::purchasesUnpaid() const
{
    return text("غير مدفوع", "Unpaid", "نەدراوە");
}

QString PemuStrings::purchasesPaymentType() const
{
    return text("طريقة الدفع", "Payment type", "جۆری پارەدان");
}

QString PemuStrings::purchasesAllMethods() const
{
    return text("كل الطرق", "All methods", "هەموو ڕێگاکان");
}

// Cash, credit and partial name the way of paying and belong with purchasesPaymentType(). Partial
// is kept apart from purchasesPartiallyPaid(): the English and Kurdish wordings differ, so using
// one for the other would label a type as a status.
QString PemuStrings::purchasesCash() const
{
    return text("نقداً", "Cash", "نەقد");
}

QString PemuStrings::purchasesCredit() const
{
    return text("آجل", "Credit", "قەرز");
}

QString PemuStrings::purchasesPartial() const
{
    return text("جزئي", "Partial", "بەشێک");
}

QString PemuStrings::purchasesCurrency() const
{
    return text("العملة", "Currency", "دراو");
}

QString PemuStrings::purchasesAllCurrencies() const
{
    return text("كل العملات", "All currencies", "هەموو دراوەکان");
}

// Lower end of the total range; purchasesTotalTo() is the upper end. Each is a complete label of
// its own, so neither needs the other beside it to be understood.
QString PemuStrings::purchasesTotalFrom() const
{
    return text("الإجمالي من", "Total from", "کۆ لە");
}

QString PemuStrings::purchasesTotalTo() const
{
    return text("الإجمالي إلى", "Total to", "کۆ تا");
}

QString PemuStrings::purchasesDateRange() const
{
    return text("الفترة الزمنية", "Date range", "ماوەی بەروار");
}

QString PemuStrings::purchasesClearFilters() const
{
    return text("مسح الفلاتر", "Clear filters", "پاککردنەوەی پاڵاوتنەکان");
}

QString PemuStrings::purchasesApply() const
{
    return text("تطبيق", "Apply", "جێبەجێکردن");
}

QString PemuStrings::purchasesRetry() const
{
    return text("إعادة", "Retry", "دووبارە");
}

QString PemuStrings::purchasesDraftsOnDevice() const
{
    return text("مسودات هذا الجهاز", "Drafts on this device", "ڕەشنووسەکانی ئەم ئامێرە");
}

// Speaks of purchases in general, whereas purchasesNoneLocal() speaks of what is saved locally for
// this branch. Showing this one for an empty local list would tell the user that no purchases
// exist at all.
QString PemuStrings::purchasesNoneYet() const
{
    return text("ماكو فواتير شراء بعد.", "No purchases yet.", "هێشتا پسووڵەی کڕین نییە.");
}

QString PemuStrings::purchasesNoneLocal() const
{
    return text("ماكو فواتير محفوظة لهذا الفرع بعد.", "No locally saved purchases for this branch.", "هێشتا پسووڵەی پاشەکەوتکراو بۆ ئەم لقە نییە.");
}

QString PemuStrings::purchasesLoadMore() const
{
    return text("تحميل المزيد", "Load more", "زیاتر باربکە");
}

// The wording limits the need for a connection to the present moment, and it concerns the details
// of an invoice, not the list or the saving of drafts.
QString PemuStrings::purchasesDetailsNeedInternet() const
{
    return text("تفاصيل الفاتورة تحتاج اتصالاً بالإنترنت حالياً.", "Invoice details need an internet connection right now.", "وردەکاری پسووڵە ئێستا پێویستی بە ئینتەرنێت هەیە.");
}

// Names the reason as well as the remedy: suppliers and currencies have to be synced before a
// first purchase can be created. It therefore fits a device that lacks this data, not every
// offline state; purchasesOfflineNote() covers ordinary offline work.
QString PemuStrings::purchasesConnectFirst() const
{
    return text("اتصل بالإنترنت لمزامنة الموردين والعملات قبل إنشاء أول فاتورة.", "Connect to sync suppliers and currencies before creating the first purchase.", "پەیوەندی بکە بۆ هاوکاتکردنی دابینکەر و دراوەکان پێش دروستکردنی یەکەم پسووڵە.");
}

// Promises both that the draft is stored and that it syncs by itself later, so it fits after a
// successful save. For a failed save there is purchasesFileFailed().
QString PemuStrings::purchasesSavedAsDraft() const
{
    return text("حُفظت كمسودة وستتم مزامنتها تلقائياً عند عودة الاتصال.", "Saved as a draft and will sync automatically when connected.", "وەک ڕەشنووس پاشەکەوت کرا و کاتێک پەیوەندی هەبێت خۆکار هاوکات دەکرێت.");
}

// Tells the user three things: the data was damaged, it was set aside, and the readable drafts
// were kept. It does not claim that every draft survived, and a translation has to keep that
// limit.
QString PemuStrings::purchasesFileDamaged() const
{
    return text("كانت بيانات المشتريات على هذا الجهاز تالفة. نُقلت جانباً واحتفظنا بما أمكن قراءته من المسودات.",
                "The purchases data on this device was damaged. It was set aside, and the drafts that could still be read were kept.",
                "داتای کڕین لەسەر ئەم ئامێرە تێکچووبوو. لاوەکرا و ئەو ڕەشنووسانەی هێشتا دەخوێنرێنەوە پارێزران.");
}

// Covers reading and saving in one message, so it does not tell the user which of the two failed.
// Unlike the damaged-data text, it makes no statement about drafts being kept.
QString PemuStrings::purchasesFileFailed() const
{
    return text("تعذرت قراءة بيانات المشتريات على هذا الجهاز أو حفظها.",
                "The purchases data on this device could not be read or saved.",
                "داتای کڕین لەسەر ئەم ئامێرە نەخوێندرایەوە یان پاشەکەوت نەکرا.");
}

// A bare noun, as is purchasesDraftWord(), with no number, colon or trailing space. Whatever
// stands next to it has to bring its own separator.
QString PemuStrings::purchasesInvoiceWord() const
{
    return text("فاتورة", "Invoice", "فاتورة");
}

QString PemuStrings::purchasesDraftWord() const
{
    return text("مسودة شراء", "Purchase draft", "مسودة شراء");
}

QString PemuStrings::purchasesSync() const
{
    return text("مزامنة", "Sync", "مزامنة");
}

QString PemuStrings::purchasesDeleteDraft() const
{
    return text("حذف المسودة", "Delete draft", "سڕینەوەی ڕەشنووس");
}

// Offers a way forward besides stating the limit: the import has to wait for a connection, but the
// invoice can still be saved as a draft.
QString PemuStrings::purchaseImportNeedsInternet() const
{
    return text("استيراد الصورة يحتاج اتصالاً بالإنترنت. تقدر تحفظ الفاتورة كمسودة الآن.", "Image import needs an internet connection. You can save the invoice as a draft for now.", "هێنانی وێنە پێویستی بە ئینتەرنێت هەیە. ئێستا دەتوانیت وەک ڕەشنووس پاشەکەوتی بکەیت.");
}

QString PemuStrings::purchaseImportChooseImage() const
{
    return text("اختيار صورة", "Choose an image", "وێنە هەڵبژێرە");
}

QString PemuStrings::purchaseImportReviewTitle() const
{
    return text("مراجعة بنود الصورة", "Review scanned lines", "پشکنینی ماددەکانی وێنە");
}

// Counterpart of purchaseImportNeedReview(): together they separate scanned lines with a clear
// match from those the user still has to look at.
QString PemuStrings::purchaseImportMatched() const
{
    return text("مطابقة واضحة", "Matched", "هاوتای ڕوون");
}

QString PemuStrings::purchaseImportNeedReview() const
{
    return text("تحتاج مراجعة", "Need review", "پێویستی بە پشکنین");
}

// Names the two ways to keep a scanned line, by matching it to a product or by entering it as a
// manual item. Leaving a line out is a third choice with its own text, purchaseImportSkipLine().
QString PemuStrings::purchaseImportMatchHint() const
{
    return text("طابق المنتج أو اختر صنفاً يدوياً", "Match a product or choose manual item", "بەرهەم هاوتا بکە یان ماددەی دەستی هەڵبژێرە");
}

QString PemuStrings::purchaseImportAddManual() const
{
    return text("إضافة كصنف يدوي", "Add as manual item", "زیادکردن وەک ماددەی دەستی");
}

// "Explicitly" matters here: leaving a line out is presented as a decision of the user, in line
// with purchaseImportDecideEveryLine(), which asks for a match or a skip on every line.
QString PemuStrings::purchaseImportSkipLine() const
{
    return text("تجاوز هذا البند صراحةً", "Explicitly skip this line", "بە ئاشکرا ئەم ماددەیە تێپەڕێنە");
}

QString PemuStrings::purchaseImportCancel() const
{
    return text("إلغاء", "Cancel", "هەڵوەشاندنەوە");
}

QString PemuStrings::purchaseImportAddConfirmed() const
{
    return text("إضافة البنود المؤكدة", "Add confirmed items", "زیادکردنی ماددە پشتڕاستکراوەکان");
}

QString PemuStrings::purchaseImportDecideEveryLine() const
{
    return text("طابق كل بند أو اختر تجاوزه.", "Match or explicitly skip every line.", "هەموو ماددەیەک هاوتا بکە یان تێپەڕێنە.");
}

// Keeps two steps apart for the user: the items are now on the invoice, but stock changes when the
// invoice is confirmed. Shortening it to "items added" would lose that and could suggest that
// stock has already moved.
QString PemuStrings::purchaseImportAdded() const
{
    return text("أضيفت البنود التي راجعتها؛ المخزون لا يتغير قبل تأكيد الفاتورة.", "Reviewed items added; stock stays unchanged until you confirm the invoice.", "ماددە پشکنراوەکان زیاد کران؛ کۆگا پێش پشتڕاستکردنەوە ناگۆڕێت.");
}

QString PemuStrings::purchaseDetailsTitle() const
{
    return text("تفاصيل فاتورة", "Invoice details", "وردەکاری پسووڵە");
}

QString PemuStrings::purchaseDetailsInvoiceItems() const
{
    return text("بنود الفاتورة", "Invoice items", "ماددەکانی پسووڵە");
}

QString PemuStrings::purchaseDetailsNotes() const
{
    return text("ملاحظات", "Notes", "تێبینی");
}

QString PemuStrings::purchaseDetailsPrint() const
{
    return text("طباعة الفاتورة", "Print invoice", "چاپکردنی پسووڵە");
}

QString PemuStrings::purchaseDetailsEdit() const
{
    return text("تعديل الفاتورة", "Edit invoice", "دەستکاری پسووڵە");
}

// Ends in a colon and a space because it is a prefix for the reason of the failure. The space is
// part of all three texts; without it the reason would stick to the colon, and shown alone the
// sentence looks cut off.
QString PemuStrings::purchaseDetailsPrintFailed() const
{
    return text("تعذرت الطباعة: ", "Printing failed: ", "چاپکردن سەرکەوتوو نەبوو: ");
}

QString PemuStrings::purchaseDetailsBack() const
{
    return text("رجوع", "Back", "گەڕانەوە");
}

