/*
 * Provides the wording for finding products, choosing a unit and filling the cart. Fixed texts
 * pass through text() in the order Arabic, English, Kurdish; the message for an unknown barcode
 * also takes the code and puts it into the chosen sentence.
 */
#include "core/localization/PemuStrings.h"

// Texts of the sales screen's products pane, its unit and batch sheets and the cart.

QString PemuStrings::searchProducts() const
{
    return text("ابحث باسم المنتج أو الباركود", "Search by product name or barcode", "بە ناوی بەرهەم یان بارکۆد بگەڕێ");
}

QString PemuStrings::noProductsFound() const
{
    return text("ما لقينا منتجات تطابق البحث", "No products match your search", "هیچ بەرهەمێک لەگەڵ گەڕانەکەت ناگونجێت");
}

QString PemuStrings::saleCodeNotFound(const QString& code) const
{
    // The code replaces %1 after the language is chosen, so one call serves all three sentences
    // and each needs the marker. Code 12345 gives "No product has this barcode: 12345". An empty
    // code leaves the sentence ending after the colon.
    return text("ما لقينا منتجاً بهذا الباركود: %1", "No product has this barcode: %1", "هیچ بەرهەمێک ئەم بارکۆدەی نییە: %1").arg(code);
}

QString PemuStrings::saleInStock() const { return text("المتوفر", "Available", "بەردەست"); }

QString PemuStrings::saleChooseUnit() const { return text("اختيار وحدة البيع", "Choose selling unit", "یەکەی فرۆشتن هەڵبژێرە"); }

// Stands in front of a quantity and carries no number or unit itself; unitPiece() supplies the
// word for a single piece.
QString PemuStrings::saleUnitFactor() const { return text("يعادل", "Contains", "یەکسانە بە"); }

QString PemuStrings::unitPiece() const { return text("قطعة", "Piece", "دانە"); }

QString PemuStrings::batchesExpiry() const { return text("الدفعات والصلاحية", "Batches and expiry", "باتچ و بەسەرچوون"); }

QString PemuStrings::saleOutOfStock() const { return text("غير متوفر", "Out of stock", "لە کۆگا نییە"); }

QString PemuStrings::saleCart() const { return text("سلة البيع", "Current sale", "فرۆشتنی ئێستا"); }

QString PemuStrings::saleCheckout() const { return text("الدفع وإتمام البيع", "Checkout", "پارەدان و تەواوکردن"); }

QString PemuStrings::saleTotal() const { return text("الإجمالي", "Total", "کۆی کۆتایی"); }

QString PemuStrings::saleEmptyCart() const
{
    return text("السلة فارغة. أضف صنفاً للبدء.", "The sale is empty. Add a product to begin.", "سەبەتەکە بەتاڵە؛ بەرهەمێک زیاد بکە.");
}

QString PemuStrings::saleClearCart() const { return text("تفريغ السلة", "Clear sale", "بەتاڵکردنی سەبەتە"); }
