/*
 * Words the payment step of a sale: the ways to pay, the amounts, the customer search and the
 * reasons a sale is turned down. The texts go to text() as Arabic, English and Kurdish, in that
 * order. Only saleRateUnusable() takes data and reads m_language itself, because its list
 * separator depends on the language as well as its sentence.
 */
#include "core/localization/PemuStrings.h"

// Texts of the checkout sheet.

QString PemuStrings::salePaymentMethod() const { return text("طريقة الدفع", "Payment method", "شێوازی پارەدان"); }

QString PemuStrings::saleCash() const { return text("نقداً", "Cash", "نەقد"); }

QString PemuStrings::saleCard() const { return text("بطاقة", "Card", "کارتی بانکی"); }

QString PemuStrings::salePartial() const { return text("دفع جزئي", "Partial payment", "پارەدانی بەشێک"); }

QString PemuStrings::saleTenderCurrency() const { return text("عملة القبض", "Tender currency", "دراوی پارەدان"); }

QString PemuStrings::saleAmountReceived() const { return text("المبلغ المستلم", "Amount received", "بڕی وەرگیراو"); }

QString PemuStrings::saleAmountTooLarge() const
{
    // Ends by naming the field to correct, in the words of saleAmountReceived(); if that label is
    // renamed, this sentence has to follow in each language.
    return text("هذا المبلغ كبير جداً لعملية دفع. تحقق من المبلغ المستلم.",
                "This amount is too large for a payment. Check the amount received.",
                "ئەم بڕە زۆر گەورەیە بۆ پارەدان. بڕی وەرگیراو بپشکنە.");
}

// Said of the cart total, whatever the payment type: card and credit have no amount to check.
QString PemuStrings::saleTotalTooLarge() const
{
    return text("هذا الإجمالي كبير جداً لعملية بيع واحدة. راجع الكميات والأسعار في السلة.",
                "This total is too large for one sale. Check the quantities and prices in the cart.",
                "ئەم کۆیە زۆر گەورەیە بۆ یەک فرۆشتن. ژمارە و نرخەکانی ناو سەبەتە بپشکنە.");
}

// The tender currencies whose exchange rate converts no payment, each named.
QString PemuStrings::saleRateUnusable(const QStringList& currencies) const
{
    // English joins the names with a Latin comma; every other language value gets the Arabic
    // comma, which suits Arabic and Kurdish. USD and EUR give "USD, EUR" in English; a single name
    // gets no separator, and an empty list leaves nothing after the colon.
    const QString names = currencies.join(m_language == PemuLanguage::english ? QStringLiteral(", ") : QStringLiteral("، "));
    return text("لا يمكن القبض بهذه العملة لأن سعر صرفها مفقود أو غير صالح: %1",
                "Cannot be taken, as the exchange rate is missing or not valid: %1",
                "ناتوانرێت پارەی پێ وەربگیرێت، چونکە نرخی ئاڵوگۆڕەکەی نییە یان نادروستە: %1")
        .arg(names);
}

QString PemuStrings::saleChange() const { return text("الباقي", "Change", "ماوە"); }

// Money the customer still owes, the opposite of saleChange(), which goes back to them.
QString PemuStrings::saleDue() const { return text("المتبقي على الزبون", "Balance due", "ماوەی قەرز"); }

QString PemuStrings::saleSearchCustomer() const
{
    return text("ابحث باسم الزبون أو هاتفه", "Search by customer name or phone", "بە ناو یان ژمارەی کڕیار بگەڕێ");
}

QString PemuStrings::saleCustomerName() const { return text("اسم الزبون", "Customer name", "ناوی کڕیار"); }

QString PemuStrings::saleCustomerPhone() const { return text("رقم الهاتف", "Phone number", "ژمارەی تەلەفۆن"); }

QString PemuStrings::saleNotBuilt() const
{
    return text("تعذر إنشاء البيع: في السلة مبلغ غير صالح. راجع الأسعار والكميات.",
                "The sale could not be made: the cart holds an amount that is not valid. Check its prices and quantities.",
                "فرۆشتنەکە نەکرا: بڕێکی نادروست لە سەبەتەکەدایە. نرخ و ژمارەکان بپشکنە.");
}
