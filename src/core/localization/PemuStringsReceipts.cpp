/*
 * Returns fixed Arabic, English and Kurdish wordings, in that order, through text(), with separate
 * labels for printing a receipt and printing a draft.
 */
#include "core/localization/PemuStrings.h"

// Texts of the sale-complete dialog and of receipt printing.

QString PemuStrings::saleSaved() const { return text("تم حفظ الفاتورة", "Sale saved", "فرۆشتن پاشەکەوت کرا"); }

QString PemuStrings::salePrintInvoice() const { return text("طباعة الفاتورة", "Print receipt", "چاپکردنی پسووڵە"); }

QString PemuStrings::salePrintDraft() const { return text("طباعة مسودة", "Print draft", "چاپکردنی ڕەشنووس"); }

// A complete sentence that sends the user to the printer settings, so no reason needs to be added
// after it, unlike purchaseDetailsPrintFailed().
QString PemuStrings::salePrintFailed() const
{
    return text("تعذرت الطباعة. تحقق من إعدادات الطابعة وحاول مجدداً.",
                "Could not open printing. Check printer settings and try again.",
                "چاپکردن نەکرا؛ ڕێکخستنەکانی چاپکەر بپشکنە و دووبارە هەوڵ بدە.");
}

