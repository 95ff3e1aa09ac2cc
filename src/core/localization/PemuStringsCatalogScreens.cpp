/*
 * Supplies the wording for browsing, filtering and editing products. Each method hands text() its
 * Arabic, English and Kurdish variants in that fixed order and returns the resulting QString;
 * swapping two of them still compiles but shows the wrong language. Nothing is stored or changed,
 * so the methods can be called in any order. Apart from the numbered selling-unit caption, the
 * texts hold no values, so counts, dates and prices have to be joined to them by the caller.
 */
#include "core/localization/PemuStrings.h"

// Texts of the catalog screen, the product editor, the product tile and the details sheet.

// Catalog screen

QString PemuStrings::addProduct() const { return text("إضافة منتج", "Add product", "زیادکردنی بەرهەم"); }

// Speaks of changes, while syncCatalog() speaks of products, so the two captions can't stand in
// for each other in any of the three languages.
QString PemuStrings::syncPending() const
{
    return text("مزامنة التعديلات",
                "Sync changes",
                "هاوکاتکردنی گۆڕانکارییەکان");
}

QString PemuStrings::syncCatalog() const
{
    return text("مزامنة المنتجات",
                "Sync products",
                "هاوکاتکردنی بەرهەمەکان");
}

QString PemuStrings::syncing() const
{
    return text("جارٍ تحديث الكتالوج…",
                "Updating catalog…",
                "نوێکردنەوەی کەتەلۆگ…");
}

QString PemuStrings::catalogSynced() const
{
    return text("الكتالوج محفوظ على هذا الجهاز",
                "Catalog is saved on this device",
                "کەتەلۆگ لەم ئامێرەدا پاشەکەوت کراوە");
}

// A caption with no colon and no marker for a value, so the date or time has to be placed beside
// it.
QString PemuStrings::lastUpdated() const { return text("آخر تحديث", "Last updated", "دوایین نوێکردنەوە"); }

// Only the noun, in lower case in English so that it can follow a figure, as in 120 products.
QString PemuStrings::productsCount() const { return text("منتج", "products", "بەرهەم"); }

QString PemuStrings::productsList() const { return text("قائمة المنتجات", "Product list", "لیستی بەرهەمەکان"); }

QString PemuStrings::filters() const { return text("الفلاتر", "Filters", "فلتەرەکان"); }

QString PemuStrings::clearFilters() const
{
    return text("مسح الفلاتر",
                "Clear filters",
                "سڕینەوەی فلتەرەکان");
}

QString PemuStrings::category() const { return text("التصنيف", "Category", "پۆل"); }

QString PemuStrings::supplier() const { return text("المورّد", "Supplier", "دابینکەر"); }

QString PemuStrings::status() const { return text("الحالة", "Status", "دۆخ"); }

QString PemuStrings::all() const { return text("الكل", "All", "هەموو"); }

QString PemuStrings::active() const { return text("فعال", "Active", "چالاک"); }

QString PemuStrings::inactive() const { return text("متوقف", "Inactive", "ناچالاک"); }

QString PemuStrings::quickFilters() const { return text("فلاتر سريعة", "Quick filters", "فلتەری خێرا"); }

QString PemuStrings::nearExpiry() const { return text("قريب الانتهاء", "Near expiry", "نزیکەی بەسەرچوون"); }

QString PemuStrings::expired() const { return text("منتهي الصلاحية", "Expired", "بەسەرچوو"); }

// Kept apart from zeroStock(): this one says that stock is low, the other that there is none.
QString PemuStrings::lowStock() const { return text("مواد منخفضة", "Low stock", "کەمی کۆگا"); }

QString PemuStrings::hasBatches() const { return text("يحتوي دفعات", "Has batches", "باتچی هەیە"); }

QString PemuStrings::zeroPrice() const { return text("بدون سعر", "No price", "بێ نرخ"); }

QString PemuStrings::zeroStock() const { return text("بدون مخزون", "Out of stock", "بێ کۆگا"); }

QString PemuStrings::catalogAccessDenied() const
{
    return text("ما عندك صلاحية لعرض كتالوج المنتجات.",
                "You do not have permission to view the product catalog.",
                "مۆڵەتت نییە بۆ بینینی کەتەلۆگی بەرهەمەکان.");
}

// Product editor

QString PemuStrings::productName() const { return text("اسم المنتج", "Product name", "ناوی بەرهەم"); }

QString PemuStrings::productCode() const { return text("كود المنتج", "Product code", "کۆدی بەرهەم"); }

QString PemuStrings::barcode() const { return text("الباركود", "Barcode", "بارکۆد"); }

QString PemuStrings::baseUnit() const { return text("الوحدة الأساسية", "Base unit", "یەکەی بنەڕەتی"); }

QString PemuStrings::costPrice() const { return text("سعر الكلفة", "Cost price", "نرخی کڕین"); }

QString PemuStrings::salePrice() const { return text("سعر البيع", "Sale price", "نرخی فرۆشتن"); }

QString PemuStrings::notSet() const { return text("غير محدد", "Not set", "دیاری نەکراوە"); }

QString PemuStrings::addSellingUnit() const
{
    return text("إضافة وحدة بيع",
                "Add selling unit",
                "زیادکردنی یەکەی فرۆشتن");
}

QString PemuStrings::unitName() const { return text("اسم الوحدة", "Unit name", "ناوی یەکە"); }

// The factor counts base units in one selling unit: with pieces as the base unit, a box of 12 has
// the factor 12.
QString PemuStrings::unitFactor() const
{
    return text("معامل التحويل للوحدة الأساسية",
                "Factor in base units",
                "ژمارەی یەکەی بنەڕەتی");
}

// Tells the user that stock moves through purchases and stocktaking; if the product form ever
// gains an editable stock field, this sentence becomes untrue.
QString PemuStrings::stockIsManagedByPurchases() const
{
    return text("الرصيد يتغير عبر المشتريات والجرد، ولا يُعدّل من نموذج بيانات المنتج.",
                "Stock changes through purchases and stocktaking, not this product form.",
                "بڕی کۆگا لە ڕێگەی کڕین و ژماردنەوە دەگۆڕێت، نەک لەم فۆڕمەوە.");
}

QString PemuStrings::saveProduct() const
{
    return text("حفظ المنتج",
                "Save product",
                "پاشەکەوتکردنی بەرهەم");
}

QString PemuStrings::sellingUnitNumber(int number) const
{
    // Each prefix ends in a space because the number is appended directly; without it, 2 would
    // give "Selling unit2". QString::number() writes the digits 0-9 whatever the language. The
    // number is printed as passed, so a caller counting from 0 has to add 1 if the first unit is
    // to read "Selling unit 1".
    return text("وحدة بيع ", "Selling unit ", "یەکەی فرۆشتن ") + QString::number(number);
}

// Product tile and details

QString PemuStrings::stockInBranch() const
{
    return text("المتوفر بهذا الفرع",
                "Available in this branch",
                "بڕی بەردەست لەم لقەدا");
}

QString PemuStrings::noCategory() const { return text("بدون تصنيف", "Uncategorized", "بێ پۆل"); }

QString PemuStrings::noSupplier() const { return text("بدون مورّد", "No supplier", "بێ دابینکەر"); }

QString PemuStrings::productDetails() const
{
    return text("تفاصيل المنتج",
                "Product details",
                "وردەکاری بەرهەم");
}

QString PemuStrings::editProduct() const
{
    return text("تعديل المنتج",
                "Edit product",
                "دەستکاریکردنی بەرهەم");
}

// Shares its word stem with inactive() in all three languages, so a new wording for one needs the
// other checked too.
QString PemuStrings::deactivate() const
{
    return text("إيقاف المنتج",
                "Deactivate product",
                "ناچالاککردنی بەرهەم");
}

QString PemuStrings::productStatus() const { return text("حالة المنتج", "Product status", "دۆخی بەرهەم"); }

QString PemuStrings::sellingUnits() const { return text("وحدات البيع", "Selling units", "یەکەکانی فرۆشتن"); }

// A short phrase without a full stop; inventoryNoBatches() says the same as a full sentence about
// one product.
QString PemuStrings::noBatches() const
{
    return text("لا توجد دفعات مسجلة",
                "No batches recorded",
                "هیچ باتچێک تۆمار نەکراوە");
}
