/*
 * Words the entry of a purchase invoice from its first line to saving: items, supplier and
 * payment, discounts, expenses, the prompts for something missing, and drafts. The strings go to
 * text() as Arabic, English and Kurdish, in that order. Most are plain labels; the two currency
 * notices fill in currency names through numbered markers after text() has returned, so each
 * translation must keep the same markers. Some field hints and save notices ask for the same thing
 * in different words, so a change to one may concern the other.
 */
#include "core/localization/PemuStrings.h"

// Texts of the purchase composer: its lines and totals, header, discounts and expenses, the
// checks before saving, and keeping a draft on the device.

QString PemuStrings::purchaseInvoiceItems() const { return text("بنود الفاتورة", "Invoice items", "ماددەکانی پسووڵە"); }

// Lower-case noun to put after a count, as in 3 items; purchaseInvoiceItems() is the heading.
QString PemuStrings::purchaseItemsWord() const { return text("بنود", "items", "ماددە"); }

QString PemuStrings::purchaseAddManualItem() const { return text("إضافة صنف يدوي", "Add manual item", "زیادکردنی ماددەی دەستی"); }

QString PemuStrings::purchaseNoItems() const { return text("ابدأ بإضافة المنتجات أو استورد القائمة من صورة", "Add products or scan the invoice image", "بەرهەم زیاد بکە یان لیستەکە لە وێنەوە بهێنە"); }

// Says the discounts are already taken off, so the figure beside it has to be the sum after them:
// a line of 100 with 10 off and one of 50 with none show as 140.
QString PemuStrings::purchaseItemsSubtotal() const { return text("مجموع البنود بعد الخصومات", "Items subtotal after discounts", "کۆی ماددەکان دوای داشکاندن"); }

QString PemuStrings::purchaseQuickEntry() const { return text("إدخال سريع للبنود", "Quick item entry", "تۆمارکردنی خێرای ماددە"); }

QString PemuStrings::purchasePhotoCamera() const { return text("صورة / كاميرا", "Photo / camera", "وێنە / کامێرا"); }

QString PemuStrings::purchaseSearchItem() const { return text("ابحث عن صنف أو امسح الباركود", "Search item or scan barcode", "بەدوای ماددەدا بگەڕێ یان بارکۆد بخوێنەوە"); }

QString PemuStrings::purchaseSearchHint() const { return text("الاسم / الرمز / الباركود", "Name / SKU / barcode", "ناو / کۆد / بارکۆد"); }

QString PemuStrings::purchaseQty() const { return text("الكمية", "Qty", "بڕ"); }

QString PemuStrings::purchaseCost() const { return text("الكلفة", "Cost", "تێچوو"); }

QString PemuStrings::purchaseAddItem() const { return text("إضافة البند", "Add item", "زیادکردنی ماددە"); }

// Sends the user to manual entry, so it makes sense only where purchaseAddManualItem() is on
// offer.
QString PemuStrings::purchaseNoMatch() const { return text("ما لقينا منتج مطابق؛ تقدر تضيفه يدوياً.", "No matching product; you can add it manually.", "هیچ بەرهەمێکی هاوتا نەدۆزرایەوە؛ دەتوانیت بە دەستی زیاد بکەیت."); }

QString PemuStrings::purchaseItemName() const { return text("اسم الصنف", "Item name", "ناوی ماددە"); }

QString PemuStrings::purchaseQuantity() const { return text("الكمية", "Quantity", "بڕ"); }

QString PemuStrings::purchaseAdd() const { return text("إضافة", "Add", "زیادکردن"); }

QString PemuStrings::purchaseSave() const { return text("حفظ", "Save", "پاشەکەوت"); }

QString PemuStrings::purchaseBonusQuantity() const { return text("الكمية المجانية", "Bonus quantity", "بڕی خۆڕایی"); }

QString PemuStrings::purchaseOptionalSalePrice() const { return text("سعر البيع الجديد اختياري", "Optional sale price", "نرخی فرۆشتنی نوێ، ئارەزوومەندانە"); }

QString PemuStrings::purchaseBatchRequired() const { return text("رقم الدفعة مطلوب", "Batch number required", "ژمارەی باتچ پێویستە"); }

// The Arabic and English labels carry the date pattern, year first, so 31 January 2030 is typed as
// 2030-01-31. A change in the accepted format has to be repeated here.
QString PemuStrings::purchaseExpiry() const { return text("الصلاحية YYYY-MM-DD", "Expiry YYYY-MM-DD", "بەسەرچوون"); }

QString PemuStrings::purchaseLineDiscount() const { return text("خصم البند", "Line discount", "داشکاندنی ماددە"); }
QString PemuStrings::purchaseDeleteLine() const { return text("حذف البند", "Delete line", "سڕینەوەی ماددە"); }

QString PemuStrings::purchaseDiscountNone() const { return text("بدون", "None", "نییە"); }

// The same sign in all three languages, yet passed through text() like its neighbours. A lone % is
// no marker for QString::arg(), which needs a number after it.
QString PemuStrings::purchaseDiscountPercent() const { return text("%", "%", "%"); }

QString PemuStrings::purchaseDiscountFixed() const { return text("مبلغ ثابت", "Fixed amount", "بڕی جێگیر"); }

// Belongs to the discount of one line, while purchaseDiscountValue() goes with the invoice
// discount. The Kurdish is the same for both, so there only the place on the form tells them
// apart.
QString PemuStrings::purchaseLineDiscountValue() const { return text("قيمة خصم البند", "Line discount value", "بڕی داشکاندن"); }

QString PemuStrings::purchaseNewInvoice() const { return text("فاتورة شراء جديدة", "New purchase invoice", "پسووڵەی کڕینی نوێ"); }

QString PemuStrings::purchaseEditInvoice() const { return text("تعديل فاتورة شراء", "Edit purchase invoice", "دەستکاری پسووڵەی کڕین"); }

QString PemuStrings::purchaseScanInvoice() const { return text("صوّر الفاتورة", "Scan invoice", "وێنەی پسووڵە"); }

QString PemuStrings::purchaseInvoiceInformation() const { return text("معلومات الفاتورة", "Invoice information", "زانیاری پسووڵە"); }

QString PemuStrings::purchaseInvoiceInformationHint() const { return text("حدد المورد والتاريخ والعملة وطريقة الدفع", "Supplier, date, currency and payment", "دابینکەر و بەروار و دراو و شێوازی پارەدان"); }

QString PemuStrings::purchaseSupplier() const { return text("المورد", "Supplier", "دابینکەر"); }

QString PemuStrings::purchaseChooseSupplier() const { return text("اختر المورد", "Choose a supplier", "دابینکەر هەڵبژێرە"); }

QString PemuStrings::purchaseInvoiceDate() const { return text("تاريخ الفاتورة", "Invoice date", "بەرواری پسووڵە"); }

QString PemuStrings::purchaseInvoiceCurrency() const { return text("عملة الفاتورة", "Invoice currency", "دراوی پسووڵە"); }

QString PemuStrings::purchasePaymentType() const { return text("طريقة الدفع", "Payment type", "جۆری پارەدان"); }

QString PemuStrings::purchaseCash() const { return text("نقداً", "Cash", "نەقد"); }

QString PemuStrings::purchaseCredit() const { return text("آجل", "Credit", "قەرز"); }

QString PemuStrings::purchasePartial() const { return text("جزئي", "Partial", "بەشێک"); }

// purchaseEnterPartialAmount() refers to this amount by the same words, so rename them together.
QString PemuStrings::purchaseAmountPaid() const { return text("المبلغ المدفوع", "Amount paid", "بڕی دراو"); }

QString PemuStrings::purchaseEnterValidAmount() const { return text("أدخل مبلغاً صحيحاً", "Enter a valid amount", "بڕێکی دروست بنووسە"); }

// One field serves for the invoice number or for free notes, so its content can't be relied on to
// be a number.
QString PemuStrings::purchaseNotes() const { return text("رقم الفاتورة أو ملاحظات", "Invoice number or notes", "ژمارەی پسووڵە یان تێبینی"); }

QString PemuStrings::purchaseCompanyRate() const { return text("سعر الصرف المعتمد من الشركة", "Company exchange rate", "نرخی ئاڵوگۆڕی کۆمپانیا"); }

QString PemuStrings::purchaseEditReason() const { return text("سبب التعديل", "Reason for edit", "هۆکاری دەستکاری"); }

QString PemuStrings::purchaseEnterShortReason() const { return text("اكتب سبباً مختصراً", "Enter a short reason", "هۆکارێکی کورت بنووسە"); }

QString PemuStrings::purchaseDiscountsAndExpenses() const { return text("الخصومات والمصاريف", "Discounts and expenses", "داشکاندن و خەرجی"); }

// Tells the user that expenses count towards the invoice cost; the Arabic goes further and says
// that they are spread over it. If expenses were kept out of the cost, this hint would be wrong.
QString PemuStrings::purchaseExpensesHint() const { return text("توزع المصاريف على تكلفة الفاتورة", "Expenses are included in invoice cost", "خەرجییەکان لە تێچووی پسووڵەدا هەژمار دەکرێن"); }

QString PemuStrings::purchaseInvoiceDiscountType() const { return text("نوع خصم الفاتورة", "Invoice discount type", "جۆری داشکاندنی پسووڵە"); }

QString PemuStrings::purchaseDiscountValue() const { return text("قيمة الخصم", "Discount value", "بڕی داشکاندن"); }

QString PemuStrings::purchaseShipping() const { return text("الشحن", "Shipping", "گواستنەوە"); }

QString PemuStrings::purchaseCustoms() const { return text("الجمارك", "Customs", "گومرگ"); }

QString PemuStrings::purchaseTransport() const { return text("النقل", "Transport", "هاتووچۆ"); }

QString PemuStrings::purchaseLabor() const { return text("التحميل والعمل", "Labor", "کرێی کار"); }

QString PemuStrings::purchaseOtherExpenses() const { return text("مصاريف أخرى", "Other expenses", "خەرجی تر"); }

QString PemuStrings::purchaseEstimatedTotal() const { return text("الإجمالي المتوقع", "Estimated total", "کۆی خەمڵێنراو"); }

QString PemuStrings::purchaseDraft() const { return text("مسودة", "Draft", "ڕەشنووس"); }

QString PemuStrings::purchaseConfirmInvoice() const { return text("تأكيد الفاتورة", "Confirm invoice", "پشتڕاستکردنەوەی پسووڵە"); }

QString PemuStrings::purchaseChooseSupplierFirst() const { return text("اختر المورد أولاً.", "Choose a supplier first.", "سەرەتا دابینکەر هەڵبژێرە."); }

QString PemuStrings::purchaseAddOneItem() const { return text("أضف بنداً واحداً على الأقل.", "Add at least one item.", "لانیکەم یەک ماددە زیاد بکە."); }

QString PemuStrings::purchaseAddShortReason() const { return text("اكتب سبباً مختصراً للتعديل.", "Add a short reason for this change.", "هۆکاری گۆڕانکارییەکە بنووسە."); }

// The Arabic and Kurdish send the user to the settings for the rate, so moving that setting
// elsewhere means rewording them.
QString PemuStrings::purchaseSetCurrencyRate() const { return text("اضبط سعر الصرف من إعدادات العملات قبل تأكيد الفاتورة.", "Set the company currency rate before confirming this invoice.", "نرخی دراو لە ڕێکخستنەکان دیاری بکە پێش پشتڕاستکردنەوە."); }

QString PemuStrings::purchaseEnterPartialAmount() const { return text("أدخل المبلغ المدفوع للدفع الجزئي.", "Enter the partial amount paid.", "بڕی دراو بنووسە."); }

QString PemuStrings::purchaseSaveDraftUntilOnline() const { return text("احفظها كمسودة لحين عودة الاتصال.", "Save it as a draft until online.", "وەک ڕەشنووس پاشەکەوتی بکە تا ئۆنلاین بیت."); }

// Promises a later sync without any action by the user, so it fits only after the draft has been
// stored; purchaseDraftNotSaved() covers the failed case.
QString PemuStrings::purchaseDraftSaved() const { return text("حُفظت كمسودة وستتم مزامنتها تلقائياً عند عودة الاتصال.", "Saved as a draft and will sync automatically when connected.", "وەک ڕەشنووس پاشەکەوت کرا و کاتێک پەیوەندی هەبێت خۆکار هاوکات دەکرێت."); }

// Makes two promises that the caller has to keep: the draft stays available here, and the next
// change saves it again.
QString PemuStrings::purchaseDraftNotSaved() const { return text("تعذر حفظ المسودة على هذا الجهاز. ستبقى محفوظة هنا مؤقتاً وتُحفظ مع التغيير التالي.", "The draft could not be saved on this device. It is kept here and will be saved with the next change.", "ڕەشنووسەکە لەسەر ئەم ئامێرە پاشەکەوت نەکرا. لێرە دەمێنێتەوە و لەگەڵ گۆڕانکاریی داهاتوو پاشەکەوت دەکرێت."); }

QString PemuStrings::purchaseAmountsConverted(const QString& from, const QString& to) const
{
    // The two-argument arg() fills %1 with from and %2 with to in one pass, so a marker inside a
    // name is not replaced in turn, as it could be with two chained calls. USD and IQD give
    // "converted from USD to IQD"; passing them the other way round would compile and reverse the
    // meaning.
    return text("تم تحويل المبالغ من %1 إلى %2 بسعر الصرف المعتمد. راجعها قبل الحفظ.",
                "The amounts were converted from %1 to %2 at the company rates. Check them before saving.",
                "بڕەکان لە %1 بۆ %2 بە نرخی کۆمپانیا گۆڕدران. پێش پاشەکەوتکردن بیانپشکنە.")
        .arg(from, to);
}

QString PemuStrings::purchaseAmountsNotConverted(const QString& to) const
{
    // Only the new currency is named. The figures stay as typed, so 100 entered in USD still reads
    // 100 after a switch to IQD and means a different sum; the text therefore asks for a
    // correction, where purchaseAmountsConverted() asks for a check.
    return text("تغيرت العملة إلى %1 لكن المبالغ بقيت كما كتبت لعدم وجود سعر صرف. صححها قبل الحفظ.",
                "The currency is now %1, but the amounts were kept as typed: an exchange rate is missing. Correct them before saving.",
                "دراوەکە بوو بە %1، بەڵام بڕەکان وەک خۆیان مانەوە چونکە نرخی ئاڵوگۆڕ نییە. پێش پاشەکەوتکردن ڕاستیان بکەرەوە.")
        .arg(to);
}
