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
    return text("هذا المبلغ كبير جداً لعملية دفع. تحقق من المبلغ المستلم.",
                "This amount is too large for a payment. Check the amount received.",
                "ئەم بڕە زۆر گەورەیە بۆ پارەدان. بڕی وەرگیراو بپشکنە.");
}

QString PemuStrings::saleChange() const { return text("الباقي", "Change", "ماوە"); }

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
