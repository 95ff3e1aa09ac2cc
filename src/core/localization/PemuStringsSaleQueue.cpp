#include "core/localization/PemuStrings.h"

// Texts of the sale queue: its dialog and the titles of a sale still waiting or refused.

QString PemuStrings::saleQueued() const
{
    return text("حُفظ البيع على الجهاز وينتظر المزامنة", "Sale saved locally and waiting to sync",
                "فرۆشتن لەسەر ئامێر پاشەکەوت کرا و چاوەڕێی هاوکاتکردنەوەیە");
}

QString PemuStrings::saleReviewMessage() const
{
    return text("بعض المبيعات تحتاج مراجعة قبل إعادة المحاولة.", "Some sales need review before they can be retried.",
                "هەندێک فرۆشتن پێویستی بە پێداچوونەوە هەیە پێش هەوڵدانەوە.");
}

QString PemuStrings::saleInvoice() const { return text("فاتورة", "Invoice", "پسووڵە"); }

QString PemuStrings::saleProducts() const { return text("الأصناف", "Products", "بەرهەمەکان"); }
