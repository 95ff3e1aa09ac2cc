/*
 * Gives the labels for searching past invoices, reading their payment state and returning items.
 * Each method returns one fixed text picked by text() from Arabic, English and Kurdish, in that
 * order, and none of them depends on another. Some English words are the same where the other
 * languages differ, so methods cannot be merged by comparing the English alone.
 */
#include "core/localization/PemuStrings.h"

// Texts of the sales history, the sale-detail dialog and the return dialog.

QString PemuStrings::saleLoadMore() const { return text("تحميل فواتير أقدم", "Load older invoices", "پسووڵەی کۆنتر باربکە"); }

QString PemuStrings::saleNoHistory() const
{
    return text("لا توجد فواتير محفوظة بعد.", "No sales recorded yet.", "هێشتا هیچ فرۆشتنێک تۆمار نەکراوە.");
}

QString PemuStrings::saleAllCurrencies() const { return text("كل العملات", "All currencies", "هەموو دراوەکان"); }

QString PemuStrings::saleCurrencyLabel() const { return text("العملة", "Currency", "دراو"); }

QString PemuStrings::saleAllPaymentTypes() const { return text("كل الطرق", "All methods", "هەموو شێوازەکان"); }

// The three payment states use the feminine form in Arabic because they describe an invoice. The
// purchase list has its own masculine forms, so the two sets are not interchangeable.
QString PemuStrings::saleUnpaidStatus() const { return text("غير مدفوعة", "Unpaid", "نەدراوە"); }

QString PemuStrings::salePartialStatus() const { return text("مدفوعة جزئياً", "Partially paid", "بەشێک دراوە"); }

QString PemuStrings::salePaidStatus() const { return text("مدفوعة", "Paid", "دراوە"); }

QString PemuStrings::saleAllStatuses() const { return text("كل الحالات", "All statuses", "هەموو دۆخەکان"); }

QString PemuStrings::salePaymentStatus() const { return text("حالة الدفع", "Payment status", "دۆخی پارەدان"); }

// Says "Clear search" in all three languages although the method speaks of filters;
// purchasesClearFilters() has the wording that names filters.
QString PemuStrings::saleClearFilters() const { return text("مسح البحث", "Clear search", "گەڕان پاک بکەرەوە"); }

QString PemuStrings::saleAllDates() const { return text("كل التواريخ", "All dates", "هەموو بەروارەکان"); }

QString PemuStrings::saleHistorySearch() const
{
    return text("ابحث برقم الفاتورة أو اسم الزبون", "Search invoice number or customer",
                "بە ژمارەی پسووڵە یان ناوی کڕیار بگەڕێ");
}

QString PemuStrings::saleTransfer() const { return text("تحويل", "Transfer", "گواستنەوە"); }

QString PemuStrings::saleCredit() const { return text("آجل", "Credit", "قەرز"); }

QString PemuStrings::saleReturnInvoice() const { return text("ترجيع أصناف", "Return items", "گەڕاندنەوەی کاڵا"); }

QString PemuStrings::saleReturnedTotal() const { return text("إجمالي الترجيعات", "Total returned", "کۆی گەڕاندنەوە"); }

// Label for the amount paid, not for a state. English has "Paid" here and in salePaidStatus(), but
// the Arabic and Kurdish texts differ, so replacing one by the other would go unnoticed in English
// and read wrongly elsewhere.
QString PemuStrings::salePaid() const { return text("المدفوع", "Paid", "دراو"); }

QString PemuStrings::saleHistorySummary() const { return text("ملخص النتائج", "Results summary", "پوختەی ئەنجامەکان"); }

QString PemuStrings::saleDateRange() const { return text("الفترة الزمنية", "Date range", "ماوەی کات"); }

// Speaks of remaining quantities, so it also fits an invoice whose items have all been returned
// already.
QString PemuStrings::saleNoReturnableItems() const
{
    return text("لا توجد كميات متبقية قابلة للترجيع.", "No remaining quantities can be returned.",
                "هیچ بڕێکی ماوە بۆ گەڕاندنەوە نییە.");
}

// States the upper limit in words without giving the number; the remaining amount has to be
// visible next to it for the hint to help.
QString PemuStrings::saleReturnQuantityHint() const
{
    return text("أدخل الكمية المطلوب ترجيعها، ضمن المتبقي.", "Enter the return quantity, up to the remaining amount.",
                "بڕی گەڕاندنەوە بنووسە، تا ئەوەی ماوەتەوە.");
}

QString PemuStrings::saleQuantity() const { return text("الكمية", "Quantity", "بڕ"); }

QString PemuStrings::saleReturnReason() const { return text("سبب الترجيع", "Return reason", "هۆکاری گەڕاندنەوە"); }

QString PemuStrings::saleRefundMethod() const { return text("طريقة رد المبلغ", "Refund method", "شێوازی گەڕاندنەوەی پارە"); }

// Names both requirements in one message: a reason, and a quantity for at least one item. It fits
// when either is absent, so the user is not told which one.
QString PemuStrings::saleRefundReasonRequired() const
{
    return text("أدخل سبب الترجيع وحدد كمية لصنف واحد على الأقل.",
                "Enter a return reason and a quantity for at least one item.",
                "هۆکاری گەڕاندنەوە بنووسە و بڕێک بۆ لانیکەم یەک کاڵا دیاری بکە.");
}

// Claims that stock and account are already updated, so it belongs after a completed return and
// not after one that is still waiting to be recorded.
QString PemuStrings::saleReturnSaved() const
{
    return text("تم تسجيل الترجيع وتحديث المخزون والحساب.", "Return recorded; stock and account were updated.",
                "گەڕاندنەوە تۆمار کرا و کۆگا و هەژمار نوێکرانەوە.");
}

// The accessible name of the invoice list (screen readers).
QString PemuStrings::saleHistoryList() const { return text("قائمة الفواتير", "Invoice list", "لیستی پسووڵەکان"); }

