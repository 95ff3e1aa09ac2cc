/*
 * Holds the wording for viewing a branch's stock, filtering it, looking into a product's batches
 * and printing the result. Every method passes text() fixed Arabic, English and Kurdish strings,
 * in that order, and takes no argument, so figures and names are joined on by the caller. Summary
 * figures, filter chips, table columns, row statuses and the report have their own entries; some
 * match in one language and differ in another, so compare all three before merging two or reusing
 * one elsewhere.
 */
#include "core/localization/PemuStrings.h"

// Texts of the inventory screen, its notices and the printed inventory report.

QString PemuStrings::inventoryReadFailed() const { return text("تعذرت قراءة النسخة المحفوظة.", "Could not read the saved catalog.", "نەتوانرا کەتەلۆگی پاشەکەوتکراو بخوێندرێتەوە."); }

// Promises that an older copy is on view, so it fits only when one could be read;
// inventoryNoSnapshot() covers a branch that has none.
QString PemuStrings::inventorySyncFailed() const { return text("تعذرت المزامنة؛ نعرض آخر نسخة محفوظة.", "Sync failed; showing the last saved copy.", "هاوکاتکردن سەرکەوتوو نەبوو؛ دوا کۆپی پاشەکەوتکراو پیشان دەدرێت."); }

QString PemuStrings::inventoryNoPermission() const { return text("لا تملك صلاحية عرض المخزون.", "You do not have permission to view inventory.", "مۆڵەتت نییە بۆ بینینی کۆگا."); }

QString PemuStrings::inventoryTitle() const { return text("المخزون", "Inventory", "کۆگا"); }

QString PemuStrings::inventorySavedOnDevice() const { return text("نسخة محفوظة على الجهاز", "Saved on this device", "لە ئامێرەکە پاشەکەوتکراوە"); }

QString PemuStrings::inventorySubtitle() const { return text("مخزون الفرع والدفعات والصلاحية", "Branch stock, batches and expiry", "کۆگای لق، بەچ و بەسەرچوون"); }

QString PemuStrings::inventoryPrintReport() const { return text("طباعة التقرير", "Print report", "چاپکردنی ڕاپۆرت"); }

QString PemuStrings::inventoryRefresh() const { return text("تحديث", "Refresh", "نوێکردنەوە"); }

QString PemuStrings::inventoryMetricProducts() const { return text("منتج", "Products", "بەرهەم"); }

QString PemuStrings::inventoryLowStock() const { return text("مخزون منخفض", "Low stock", "کۆگای کەم"); }

QString PemuStrings::inventoryMetricOutOfStock() const { return text("نفد المخزون", "Out of stock", "کۆگا تەواو بووە"); }

// English and Kurdish match inventoryMetricOutOfStock(), but the Arabic is one short adjective
// here and a phrase there, so using one method for both would change the Arabic.
QString PemuStrings::inventoryChipOutOfStock() const { return text("نافد", "Out of stock", "کۆگا تەواو بووە"); }

QString PemuStrings::inventoryExpiringSoon() const { return text("قربت الصلاحية", "Expiring soon", "بەسەرچوون نزیکە"); }

// Lists what can be searched: name, code, barcode and batch. A field added to or dropped from the
// search has to be changed here in three languages.
QString PemuStrings::inventorySearchHint() const { return text("ابحث بالاسم أو الكود أو الباركود أو الدفعة", "Search name, code, barcode or batch", "بە ناو یان کۆد یان بارکۆد یان بەچ بگەڕێ"); }

QString PemuStrings::inventoryChipAll() const { return text("الكل", "All", "هەموو"); }

QString PemuStrings::inventoryChipExpired() const { return text("منتهي الصلاحية", "Expired", "بەسەرچوو"); }

// The 90 days are written into the strings, not passed in. If the filter's limit became 60, the
// chip would still say 90+ until all three texts were edited.
QString PemuStrings::inventoryChipStagnant() const { return text("راكدة 90+ يوم", "Stagnant 90+ days", "ڕاکد 90+ ڕۆژ"); }

QString PemuStrings::inventoryAllCategories() const { return text("كل التصنيفات", "All categories", "هەموو پۆلەکان"); }

QString PemuStrings::inventoryAllSuppliers() const { return text("كل الموردين", "All suppliers", "هەموو دابینکەران"); }

QString PemuStrings::inventoryItems() const { return text("مادة", "items", "مادە"); }

QString PemuStrings::inventoryUpdated() const { return text("آخر تحديث", "Updated", "نوێکراوەتەوە"); }

// The page size is part of the text as well: with pages of 100 rows it would still read 50.
QString PemuStrings::inventoryRowsPerPage() const { return text("50 مادة لكل صفحة", "50 rows per page", "50 مادە لە هەر پەڕەیەک"); }

QString PemuStrings::inventoryNoSnapshot() const { return text("لا توجد نسخة مخزون محفوظة لهذا الفرع على الجهاز.", "No saved inventory snapshot exists for this branch.", "هیچ کۆپییەکی کۆگای ئەم لقە لە ئامێرەکەدا نییە."); }

// Says that the branch has no products saved, whereas inventoryNoSnapshot() says there is no saved
// copy at all and inventoryNoMatch() that nothing fits the search or filter. It also tells the
// user to pull, so it needs a list that syncs on that gesture.
QString PemuStrings::inventoryEmptyBranch() const { return text("ماكو منتجات محفوظة لهذا الفرع بعد. اسحب للتحديث.", "No products are saved for this branch yet. Pull to sync.", "هێشتا هیچ بەرهەمێک بۆ ئەم لقە پاشەکەوت نەکراوە. بۆ هاوکاتکردن ڕابکێشە."); }

QString PemuStrings::inventoryNoMatch() const { return text("ما لقينا مواد تطابق البحث أو الفلتر.", "No items match this search or filter.", "هیچ مادەیەک لەگەڵ گەڕان یان فلتەرەکەدا ناگونجێت."); }

QString PemuStrings::inventoryBadgeExpiredBatch() const { return text("دفعة منتهية", "Expired batch", "بەچی بەسەرچوو"); }

// Shares its Arabic and Kurdish with inventoryStatusAvailable(); only the English differs, in
// lower case here so that it can follow a quantity.
QString PemuStrings::inventoryInStock() const { return text("متوفر", "in stock", "بەردەست"); }

QString PemuStrings::inventoryColumnProduct() const { return text("المنتج", "Product", "بەرهەم"); }

QString PemuStrings::inventoryColumnCode() const { return text("الكود", "Code", "کۆد"); }

QString PemuStrings::inventoryColumnCategory() const { return text("التصنيف", "Category", "پۆل"); }

QString PemuStrings::inventoryColumnStock() const { return text("الرصيد", "Stock", "کۆگا"); }

QString PemuStrings::inventoryColumnBatches() const { return text("الدفعات", "Batches", "بەچ"); }

QString PemuStrings::inventoryColumnNearestExpiry() const { return text("أقرب صلاحية", "Nearest expiry", "نزیکترین بەسەرچوون"); }

QString PemuStrings::inventoryColumnSalesActivity() const { return text("حركة البيع", "Sales activity", "جووڵەی فرۆشتن"); }

QString PemuStrings::inventoryColumnStatus() const { return text("الحالة", "Status", "دۆخ"); }

QString PemuStrings::inventoryStatusExpired() const { return text("منتهي", "Expired", "بەسەرچوو"); }

// Shortened to "Out" in English and to one word in Kurdish, where the chip says that the stock has
// run out; away from a status column it is easily misread.
QString PemuStrings::inventoryStatusOut() const { return text("نافد", "Out", "تەواو"); }

QString PemuStrings::inventoryStatusLow() const { return text("منخفض", "Low", "کەم"); }

QString PemuStrings::inventoryStatusExpiring() const { return text("قربت الصلاحية", "Expiring", "نزیکە"); }

QString PemuStrings::inventoryStatusAvailable() const { return text("متوفر", "Available", "بەردەست"); }

// Just the linking word for a pair such as 2 of 5; both figures and the spaces around it come from
// the caller.
QString PemuStrings::inventoryOf() const { return text("من", "of", "لە"); }

QString PemuStrings::inventoryPrevious() const { return text("السابق", "Previous", "پێشوو"); }

QString PemuStrings::inventoryNext() const { return text("التالي", "Next", "دواتر"); }

QString PemuStrings::inventoryCurrentQuantity() const { return text("الرصيد الحالي في هذا الفرع", "Current quantity in this branch", "بڕی ئێستا لەم لقە"); }

QString PemuStrings::inventorySellingUnits() const { return text("وحدات البيع", "Selling units", "یەکەکانی فرۆشتن"); }

QString PemuStrings::inventoryPackFactor() const { return text("معامل التعبئة", "Pack factor", "فاکتەری پاکەت"); }

QString PemuStrings::inventoryBatchesAndExpiry() const { return text("الدفعات والصلاحية", "Batches and expiry", "بەچ و بەسەرچوون"); }

QString PemuStrings::inventoryNoBatches() const { return text("ماكو دفعات مسجلة لهذا المنتج.", "No batches are recorded for this product.", "هیچ بەچێک بۆ ئەم بەرهەمە تۆمار نەکراوە."); }

// For a batch that exists but has no number, not for a product without batches, which is
// inventoryNoBatches().
QString PemuStrings::inventoryNoBatchNumber() const { return text("بدون رقم دفعة", "No batch number", "بێ ژمارەی بەچ"); }

QString PemuStrings::inventorySheetExpiry() const { return text("الصلاحية", "Expiry", "بەسەرچوون"); }

// The Arabic is feminine, to agree with the words for batch and expiry, while
// inventoryStatusExpired() is masculine, to agree with the word for product. Swapping them leaves
// English and Kurdish unchanged but breaks the Arabic grammar.
QString PemuStrings::inventorySheetExpired() const { return text("منتهية", "Expired", "بەسەرچوو"); }

QString PemuStrings::inventoryCategoryFilter() const { return text("التصنيف", "Category", "پۆل"); }

QString PemuStrings::inventorySupplierFilter() const { return text("المورد", "Supplier", "دابینکەر"); }

QString PemuStrings::inventorySearchClear() const { return text("مسح البحث", "Clear search", "سڕینەوەی گەڕان"); }

QString PemuStrings::inventoryPrintProgress() const { return text("جارٍ تجهيز التقرير", "Preparing the report", "ئامادەکردنی ڕاپۆرت"); }

QString PemuStrings::inventoryReportTitle() const { return text("تقرير المخزون", "Inventory report", "ڕاپۆرتی کۆگا"); }

QString PemuStrings::inventoryReportBranch() const { return text("الفرع", "Branch", "لق"); }

// The Arabic spells out a number of items, so the value beside it has to be a count, not a list.
QString PemuStrings::inventoryReportItems() const { return text("عدد المواد", "Items", "مادەکان"); }

QString PemuStrings::inventoryReportPrinted() const { return text("تاريخ الطباعة", "Printed", "کاتی چاپ"); }

QString PemuStrings::inventoryReportProduct() const { return text("اسم المنتج", "Product", "بەرهەم"); }

QString PemuStrings::inventoryReportCode() const { return text("الكود", "Code", "کۆد"); }

QString PemuStrings::inventoryReportCategory() const { return text("التصنيف", "Category", "پۆل"); }

// The report names the unit under a heading of its own; the inventoryColumn texts have no such
// heading.
QString PemuStrings::inventoryReportUnit() const { return text("الوحدة", "Unit", "یەکە"); }

QString PemuStrings::inventoryReportStock() const { return text("الرصيد", "Stock", "کۆگا"); }

QString PemuStrings::inventoryReportBatches() const { return text("الدفعات", "Batches", "بەچ"); }

QString PemuStrings::inventoryReportNearestExpiry() const { return text("أقرب صلاحية", "Nearest expiry", "نزیکترین بەسەرچوون"); }

QString PemuStrings::inventoryReportSalesActivity() const { return text("حركة البيع", "Sales activity", "جووڵەی فرۆشتن"); }

QString PemuStrings::inventoryReportStatus() const { return text("الحالة", "Status", "دۆخ"); }

// English and Kurdish name the batch as expired, and the Arabic is the same as
// inventoryChipExpired(); inventoryBadgeExpiredBatch() uses a different Arabic phrase.
QString PemuStrings::inventoryReportExpiredBatch() const { return text("منتهي الصلاحية", "Expired batch", "بەچی بەسەرچوو"); }

QString PemuStrings::inventoryReportOutOfStock() const { return text("نافد", "Out of stock", "کۆگا تەواو بووە"); }

QString PemuStrings::inventoryReportLowStock() const { return text("مخزون منخفض", "Low stock", "کۆگای کەم"); }

QString PemuStrings::inventoryReportExpiringSoon() const { return text("قربت الصلاحية", "Expiring soon", "بەسەرچوون نزیکە"); }

QString PemuStrings::inventoryReportAvailable() const { return text("متوفر", "Available", "بەردەست"); }

QString PemuStrings::inventoryPrintFailed() const { return text("تعذرت طباعة التقرير.", "Could not print the report.", "نەتوانرا ڕاپۆرتەکە چاپ بکرێت."); }
