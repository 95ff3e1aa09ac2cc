/*
 * Turns the JSON body of a sale into a CheckedSale or into the first SaleRejection met. The small
 * readers at the top make absent, null and wrongly typed fields look alike, so the checks after
 * them test one condition instead of several. checkLines adds up what all lines take from the
 * stock, and checkSale then works out the total, converts the payment to the base currency and
 * holds it against the rule of the payment type. Nothing is reserved or recorded here: the stock
 * has to be taken afterwards with the same quantity times factor that was checked.
 */
#include "devserver/SaleValidation.h"

#include "devserver/AmountLimits.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace pemu::devserver {

namespace {

using Json = ::Json;

// Gives nullptr for a non-object, a missing key and an explicit null alike. The pointer leads into
// the given object, so it must not outlive that object or a change to it.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// A number sent as text, such as "5", is not converted and counts as no number.
std::optional<double> finiteNumber(const Json* value)
{
    if (value == nullptr || !value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
}

std::optional<long long> wholeNumber(const Json* value)
{
    const std::optional<double> number = finiteNumber(value);
    // The number is read as a double, so 3 and 3.0 both give 3, while 3.5 gives nothing instead of
    // being cut to 3.
    if (!number || *number != std::floor(*number))
        return std::nullopt;
    return static_cast<long long>(*number);
}

std::string textOf(const Json* value)
{
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

// Either a whole customer_id or a name with something besides spaces and tabs is enough. The id is
// not looked up here.
bool hasCustomer(const Json& body)
{
    const std::string name = textOf(member(body, "customer_name"));
    return wholeNumber(member(body, "customer_id")).has_value() || name.find_first_not_of(" \t") != std::string::npos;
}

// The factor of the product's unit with that id, 1 (the base unit) when no unit is named;
// nothing when the product has no such unit.
std::optional<double> unitFactor(const CatalogItem& product, const Json* unitId)
{
    if (unitId == nullptr)
        return 1.0;
    const std::optional<long long> id = wholeNumber(unitId);
    // A unit id that is no whole number leaves id empty and so matches no unit. It is refused like
    // an unknown id and does not fall back to the base unit.
    const auto unit = std::find_if(product.units.begin(), product.units.end(),
                                   [&](const CatalogUnit& u) { return id && u.id == *id; });
    // A factor of zero or less would let a line take nothing from the stock or add to it; the
    // negated comparison turns away NaN as well.
    if (unit == product.units.end() || !(unit->factor > 0))
        return std::nullopt;
    return unit->factor;
}

std::variant<std::vector<SaleLine>, SaleRejection> checkLines(const Json& body, long long branchId,
                                                              const CatalogData& catalog)
{
    const Json* items = member(body, "items");
    if (items == nullptr || !items->is_array() || items->empty())
        return SaleRejection{"items", "يجب أن تحتوي الفاتورة على صنف واحد على الأقل."};
    if (items->size() > AmountLimits::kMostLines)
        return SaleRejection{"items", "عدد الأصناف أكبر من المسموح."};
    std::vector<SaleLine> lines;
    // Running sums over the lines read so far. With 10 in stock, two lines of 6 of one product
    // each fit alone, but the second brings the sum to 12 and is refused.
    std::map<long long, double> perProduct;
    std::map<std::pair<long long, long long>, double> perBatch;
    for (const Json& item : *items) {
        const std::optional<long long> productId = wholeNumber(member(item, "product_id"));
        const CatalogItem* product = productId ? catalog.find(*productId) : nullptr;
        if (product == nullptr)
            return SaleRejection{"items", "أحد الأصناف غير موجود على الخادم."};
        SaleLine line;
        line.productId = *productId;
        line.name = product->name;
        line.unit = textOf(member(item, "unit_name"));
        const std::optional<double> quantity = finiteNumber(member(item, "quantity"));
        const std::optional<double> price = finiteNumber(member(item, "price"));
        if (!quantity || *quantity < AmountLimits::kSmallestQuantity || *quantity > AmountLimits::kLargestQuantity)
            return SaleRejection{"items", "كمية الصنف غير صالحة."};
        if (!price || *price < 0 || *price > AmountLimits::kLargestAmount)
            return SaleRejection{"items", "سعر الصنف غير صالح."};
        // The stock is counted in the product's own units, whatever factor the client sent.
        const std::optional<double> factor = unitFactor(*product, member(item, "product_unit_id"));
        if (!factor)
            return SaleRejection{"items", "وحدة الصنف غير موجودة."};
        line.quantity = *quantity;
        line.factor = *factor;
        line.price = *price;
        const BranchStock stock = catalog.stockOf(*product, branchId);
        if (const Json* batchValue = member(item, "stock_batch_id")) {
            line.batchId = wholeNumber(batchValue);
            const auto batch = std::find_if(stock.batches.begin(), stock.batches.end(),
                                            [&](const BatchStock& b) { return line.batchId && b.id == *line.batchId; });
            if (batch == stock.batches.end())
                return SaleRejection{"items", "الدفعة المختارة غير موجودة."};
            // The key holds the product as well as the batch, and the sum is kept in base units: 2
            // boxes of factor 10 take 20.
            double& taken = perBatch[{line.productId, batch->id}];
            taken += line.quantity * line.factor;
            // The slack absorbs rounding in sums of doubles: 0.1 + 0.2 comes out slightly above
            // 0.3 and must still fit a batch of 0.3.
            if (taken > batch->quantity + 1e-9)
                return SaleRejection{"items", "الكمية غير متوفرة في الدفعة: " + product->name};
        }
        double& taken = perProduct[line.productId];
        taken += line.quantity * line.factor;
        // Lines with a batch count here too, so a product sold partly by batch and partly without
        // one cannot exceed the branch's stock in total.
        if (taken > stock.quantity + 1e-9)
            return SaleRejection{"items", "الكمية غير متوفرة: " + product->name};
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

std::variant<CheckedSale, SaleRejection> checkSale(const Json& body, long long branchId, const Json* openRegister,
                                                   const CatalogData& catalog, const Json& currencies)
{
    CheckedSale sale;
    sale.uuid = textOf(member(body, "client_sale_uuid"));
    // The uuid is the key under which the accepted answer is kept for a resend, so a sale without
    // one is not taken.
    if (sale.uuid.empty())
        return SaleRejection{"client_sale_uuid", "معرّف البيع مطلوب."};
    const std::optional<long long> registerId = wholeNumber(member(body, "register_session_id"));
    // An open register whose record has no whole id gives an empty optional, which differs from
    // the id sent and is refused as well.
    if (openRegister == nullptr || !registerId || wholeNumber(member(*openRegister, "id")) != registerId)
        return SaleRejection{"register_session_id", "جلسة البيع غير مفتوحة."};

    auto lines = checkLines(body, branchId, catalog);
    if (auto* refused = std::get_if<SaleRejection>(&lines))
        return *refused;
    sale.lines = std::move(std::get<std::vector<SaleLine>>(lines));
    // The price belongs to the unit sold, so the factor stays out of the money: 2 boxes of factor
    // 10 at 500 make 1000, although 20 base units leave the stock.
    for (const SaleLine& line : sale.lines)
        sale.total += line.quantity * line.price;
    // Lines of fair prices may still add up beyond any amount a payment can carry.
    if (!(sale.total <= AmountLimits::kLargestAmount))
        return SaleRejection{"items", "إجمالي الفاتورة أكبر من المسموح."};

    // Stays 0 when no currency has the paid code, which the check after the loops refuses together
    // with a listed rate of zero or less.
    double rate = 0;
    for (const Json& currency : currencies) {
        if (currency.value("is_base", false))
            sale.baseCurrency = currency.value("code", "");
    }
    sale.paidCurrency = textOf(member(body, "paid_currency"));
    // The base currency has to be found before this fallback, which is why the list is walked
    // twice.
    if (sale.paidCurrency.empty())
        sale.paidCurrency = sale.baseCurrency;
    for (const Json& currency : currencies) {
        if (currency.value("code", "") == sale.paidCurrency)
            rate = currency.value("rate_to_base", 0.0);
    }
    if (rate <= 0)
        return SaleRejection{"paid_currency", "عملة الدفع غير معروفة."};

    // A payment field that is missing or no number counts as 0; whether that is enough is left to
    // the rule of the payment type.
    const double paid = finiteNumber(member(body, "paid_amount")).value_or(0);
    const double foreign = finiteNumber(member(body, "paid_amount_foreign")).value_or(0);
    const double card = finiteNumber(member(body, "paid_card_amount")).value_or(0);
    const auto plausible = [](double amount) { return amount >= 0 && amount <= AmountLimits::kLargestAmount; };
    // A foreign amount counts at its value in the base currency as well: 10^12 dollars are no
    // payment even though 10^12 is.
    const double foreignBase = sale.paidCurrency == sale.baseCurrency ? 0 : foreign * rate;
    // The field at fault is named: a negative card amount is no fault of the cash paid.
    for (const auto& [field, amount, baseValue] :
         {std::tuple{"paid_amount", paid, paid}, std::tuple{"paid_amount_foreign", foreign, foreignBase},
          std::tuple{"paid_card_amount", card, card}}) {
        if (!plausible(amount) || !plausible(baseValue))
            return SaleRejection{field, "المبلغ المدفوع غير صالح."};
    }
    // With 10000 in cash and 5 foreign at a rate of 1300, the sum is 16500. When the paid currency
    // is the base currency, foreignBase is 0 and a foreign amount adds nothing.
    sale.paidBase = paid + card + foreignBase;
    sale.paymentType = textOf(member(body, "payment_type"));
    constexpr double tolerance = 0.0001;
    if (sale.paymentType == "cash") {
        // Paying more than the total is accepted, since the customer may get change; the tolerance
        // forgives only a rounding shortfall, such as 99.99995 for 100.
        if (sale.paidBase + tolerance < sale.total)
            return SaleRejection{"paid_amount", "المبلغ المدفوع أقل من الإجمالي."};
    } else if (sale.paymentType == "card") {
        // Here the tolerance works both ways, and only the card amount is compared: for 12250 the
        // card must carry 12250, not more.
        if (std::abs(card - sale.total) > tolerance)
            return SaleRejection{"paid_card_amount", "مبلغ البطاقة يجب أن يساوي الإجمالي."};
    } else if (sale.paymentType == "partial") {
        // Both bounds are strict and without tolerance: of 98000, a payment of 50000 passes, while
        // 0 and 98000 are refused.
        if (sale.paidBase <= 0 || sale.paidBase >= sale.total)
            return SaleRejection{"paid_amount", "الدفع الجزئي يجب أن يكون أكبر من صفر وأقل من الإجمالي."};
        if (!hasCustomer(body))
            return SaleRejection{"customer_name", "الزبون مطلوب للبيع الآجل أو الجزئي."};
    } else if (sale.paymentType == "credit") {
        // The amount paid is not held against the total for credit, so a credit sale may carry a
        // payment.
        if (!hasCustomer(body))
            return SaleRejection{"customer_name", "الزبون مطلوب للبيع الآجل أو الجزئي."};
    } else {
        return SaleRejection{"payment_type", "طريقة الدفع غير صالحة."};
    }
    return sale;
}

}  // namespace pemu::devserver
