/*
 * Holds one purchase while it is entered or edited and turns it into the body that is saved. The
 * constructor fills the fields with defaults and, given editData, with that purchase; choosing a
 * supplier may switch the currency, which rewrites the typed amounts at the new rate. Invoice
 * amounts stay as text and are parsed whenever a sum is asked for, so no stored total can go
 * stale. payload() checks nothing itself, so saveRefusal() has to be asked first; draft() then
 * wraps the finished body.
 */
#include "features/purchases/PurchaseComposerState.h"

#include "core/util/NumberText.h"
#include "core/util/Uuid.h"
#include "features/catalog/CatalogValues.h"
#include "features/purchases/PurchaseLine.h"

#include <cmath>

namespace pemu {

using purchases::amountOf;
using purchases::isNonFiniteNumberText;
using purchases::textOf;

namespace {

// QString holds UTF-16; toStdString() yields the UTF-8 bytes that go into the Json strings.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Gives a null value for a missing key, so callers can parse the result without a pointer test.
// The reference points into `record` or at the shared static null, so `record` must outlive it.
const Json& valueAt(const Json& record, const char* key)
{
    static const Json none;
    const Json* value = memberOf(record, key);
    return value != nullptr ? *value : none;
}

// An amount field that must hold a finite number when it holds a number at all.
std::optional<QString> finiteAmountError(const QString& text, const PemuStrings& strings)
{
    return isNonFiniteNumberText(text) ? std::optional<QString>(strings.purchaseEnterValidAmount()) : std::nullopt;
}

}  // namespace

// Each error field has to be named here or looped over; a new one left out would not count as an
// error.
bool PurchaseFormErrors::any() const
{
    if (supplier || paidAmount || editReason || discountValue)
        return true;
    for (const auto& error : expenses) {
        if (error)
            return true;
    }
    return false;
}

PurchaseComposerState::PurchaseComposerState(PurchaseComposerInputs composerInputs, QDateTime now)
    : inputs(std::move(composerInputs)), invoiceDate(std::move(now))
{
    // Has to come first: the base currency is the fallback below when the edited purchase names no
    // currency.
    currency = baseCurrencyText();
    setRate(currency);
    if (!inputs.editData)
        return;
    const Json& purchase = *inputs.editData;
    supplierId = wholeId(memberOf(purchase, "supplier_id"));
    const QString date = textOf(memberOf(purchase, "date"));
    // A date that does not parse leaves invoiceDate at the `now` passed in. The local conversion
    // can move the day: 22:30 UTC on the 1st is 01:30 on the 2nd at UTC+3.
    if (const std::optional<UtcTime> parsed = UtcTime::parse(utf8(date)))
        invoiceDate = parsed->toQDateTime().toLocalTime();
    notes = textOf(memberOf(purchase, "notes"));
    paymentType = textOf(memberOf(purchase, "payment_type"), QStringLiteral("cash"));
    paidAmount = textOf(memberOf(purchase, "paid_amount"), QStringLiteral("0"));
    setRate(textOf(memberOf(purchase, "currency"), currency));
    const Json* exchangeRate = memberOf(purchase, "exchange_rate");
    // The rate saved with the purchase replaces the one setRate() just took from the currency
    // list, so an old invoice keeps its own rate until the currency is chosen again.
    if (exchangeRate != nullptr && !exchangeRate->is_null())
        rate = amountOf(*exchangeRate);
    discountType = textOf(memberOf(purchase, "invoice_discount_type"), QStringLiteral("none"));
    discountValue = textOf(memberOf(purchase, "invoice_discount_value"), QStringLiteral("0"));
    for (int i = 0; i < kExpenseCount; ++i)
        expenses[std::size_t(i)] = textOf(memberOf(purchase, kExpenseKeys[i]), QStringLiteral("0"));
    const Json* lines = memberOf(purchase, "items");
    if (lines != nullptr && lines->is_array()) {
        for (const Json& line : *lines) {
            if (line.is_object())
                items.push_back(purchases::lineFromServer(line));
        }
    }
}

// The currencies on offer, plus the edited purchase's own when the list no longer has it. Without
// that entry setRate() would find no rate for the purchase's currency and leave it at 0.
Json PurchaseComposerState::currencies() const
{
    Json offered = objectMaps(memberOf(inputs.options, "currencies"));
    if (!inputs.editData)
        return offered;
    const QString code = textOf(memberOf(*inputs.editData, "currency")).toUpper();
    if (code.isEmpty())
        return offered;
    for (const Json& entry : offered) {
        if (textOf(memberOf(entry, "code")).toUpper() == code)
            return offered;
    }
    const Json* exchangeRate = memberOf(*inputs.editData, "exchange_rate");
    Json added = Json::object();
    added["code"] = utf8(code);
    added["name"] = utf8(code);
    // A purchase saved without a rate gets 1, so its amounts count one to one in the base
    // currency.
    added["rate_to_base"] = exchangeRate != nullptr && !exchangeRate->is_null() ? *exchangeRate : Json(1);
    offered.push_back(std::move(added));
    return offered;
}

Json PurchaseComposerState::suppliers() const
{
    return objectMaps(memberOf(inputs.options, "suppliers"));
}

QString PurchaseComposerState::baseCurrencyText() const
{
    return textOf(memberOf(inputs.options, "base_currency"), QStringLiteral("IQD"));
}

// Makes `code` current even when it is not in the list; the rate then stays 0, which the other
// methods read as "no usable rate". The match is case-sensitive.
void PurchaseComposerState::setRate(const QString& code)
{
    currency = code;
    rate = 0;
    for (const Json& entry : currencies()) {
        if (textOf(memberOf(entry, "code")) == code) {
            rate = amountOf(valueAt(entry, "rate_to_base"));
            return;
        }
    }
}

namespace {

// An amount converted by `factor`, as text: four decimals at most, no trailing zeros.
QString converted(double amount, double factor)
{
    QString text = QString::fromStdString(fixedText(amount * factor, 4));
    // Zeros are cut only after a decimal point, so "12.5000" becomes "12.5" and "3.0000" becomes
    // "3", while a text like "1500" would keep its zeros.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative amount rounds to "-0.0000" and is trimmed to "-0"; show it as plain zero.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

bool isFixed(const Json& type)
{
    // The type test must come first, because get_ref throws when the value is not a string.
    return type.is_string() && type.get_ref<const std::string&>() == "fixed";
}

}  // namespace

// Switches the currency and its rate in every case; the result tells only what happened to the
// amounts. With notConverted the new currency is already set while the numbers are still those of
// the old one.
CurrencyAmounts PurchaseComposerState::switchCurrency(const QString& code)
{
    const QString from = currency;
    const double fromRate = rate;
    // Runs before the equality test, so choosing the current currency again still reloads its rate
    // from the list. The old code and rate must be copied before this call overwrites them.
    setRate(code);
    if (code == from)
        return CurrencyAmounts::unchanged;

    // Amounts in the old currency: each line's cost and fixed discount, the fixed invoice
    // discount, the expenses, and the partial amount paid.
    bool any = false;
    for (const Json& line : items) {
        any = any || amountOf(valueAt(line, "cost")) != 0
              || (isFixed(valueAt(line, "line_discount_type")) && amountOf(valueAt(line, "line_discount_value")) != 0);
    }
    any = any || (discountType == QLatin1String("fixed") && amountOf(discountValue) != 0);
    for (const QString& expense : expenses)
        any = any || amountOf(expense) != 0;
    any = any || (paymentType == QLatin1String("partial") && amountOf(paidAmount) != 0);
    if (!any)
        return CurrencyAmounts::unchanged;
    // Written as !(x > 0) so that NaN is refused along with zero and negative rates.
    if (!(fromRate > 0) || !(rate > 0))
        return CurrencyAmounts::notConverted;

    // Rates are base units per unit of currency. From rate 1 to rate 1300, 13000 becomes 10; back
    // again, 10 becomes 13000.
    const double factor = fromRate / rate;
    const auto convert = [factor](const Json& value) { return Json(converted(amountOf(value), factor).toStdString()); };
    for (Json& line : items) {
        if (!line.is_object())
            continue;
        // The key is tested first because operator[] would add a missing one to the line as null.
        if (line.contains("cost"))
            line["cost"] = convert(line["cost"]);
        if (isFixed(valueAt(line, "line_discount_type")) && line.contains("line_discount_value"))
            line["line_discount_value"] = convert(line["line_discount_value"]);
    }
    if (discountType == QLatin1String("fixed"))
        discountValue = converted(amountOf(discountValue), factor);
    for (QString& expense : expenses) {
        // An expense that counts as zero keeps its text as typed.
        if (amountOf(expense) != 0)
            expense = converted(amountOf(expense), factor);
    }
    if (paymentType == QLatin1String("partial") && amountOf(paidAmount) != 0)
        paidAmount = converted(amountOf(paidAmount), factor);
    return CurrencyAmounts::converted;
}

// The supplier is stored even when the id is not in the list. The currency follows only if the
// supplier's code, in upper case, is among those on offer; otherwise currency and amounts stay as
// they are.
CurrencyAmounts PurchaseComposerState::chooseSupplier(long long id)
{
    supplierId = id;
    for (const Json& supplier : suppliers()) {
        if (wholeId(memberOf(supplier, "id")) != id)
            continue;
        const QString code = textOf(memberOf(supplier, "currency")).toUpper();
        for (const Json& entry : currencies()) {
            if (textOf(memberOf(entry, "code")) == code)
                return switchCurrency(code);
        }
        return CurrencyAmounts::unchanged;
    }
    return CurrencyAmounts::unchanged;
}

bool PurchaseComposerState::showsRateLine() const
{
    return currency != baseCurrencyText() && rate > 0;
}

double PurchaseComposerState::subtotal() const
{
    double sum = 0.0;
    for (const Json& line : items)
        sum += purchases::lineNet(line);
    return sum;
}

double PurchaseComposerState::expenseTotal() const
{
    double sum = 0.0;
    for (const QString& expense : expenses)
        sum += amountOf(expense);
    return sum;
}

double PurchaseComposerState::invoiceDiscount() const
{
    return invoiceDiscountFor(subtotal());
}

// Takes the subtotal as an argument so that total() adds up the lines only once.
double PurchaseComposerState::invoiceDiscountFor(double itemsSubtotal) const
{
    const double value = amountOf(discountValue);
    if (discountType == QLatin1String("percent"))
        return itemsSubtotal * value / 100;
    if (discountType == QLatin1String("fixed"))
        return value;
    return 0.0;
}

double PurchaseComposerState::total() const
{
    const double itemsSubtotal = subtotal();
    const double sum = itemsSubtotal - invoiceDiscountFor(itemsSubtotal) + expenseTotal();
    // A discount larger than the invoice gives 0: items 100, fixed discount 150, expenses 5 make
    // -45. NaN is not below 0, so it passes through and saveRefusal() can catch it.
    return sum < 0 ? 0.0 : sum;
}

std::vector<const Json*> PurchaseComposerState::matches() const
{
    return purchases::productMatches(inputs.products, search);
}

void PurchaseComposerState::appendCatalogRecord(const Json& record)
{
    // The line is built from the entry fields before they are reset for the next product.
    items.push_back(purchases::catalogLine(record, entryQuantity, entryCost));
    search.clear();
    entryQuantity = QStringLiteral("1");
    entryCost.clear();
}

// Collects an error for every field at once, where saveRefusal() stops at the first reason.
PurchaseFormErrors PurchaseComposerState::formErrors(const PemuStrings& strings) const
{
    PurchaseFormErrors errors;
    if (!supplierId)
        errors.supplier = strings.purchaseChooseSupplier();
    if (paymentType == QLatin1String("partial")
        && (!(amountOf(paidAmount) > 0) || isNonFiniteNumberText(paidAmount)))
        errors.paidAmount = strings.purchaseEnterValidAmount();
    if (isEdit() && editReason.trimmed().size() < 3)
        errors.editReason = strings.purchaseEnterShortReason();
    if (discountType != QLatin1String("none"))
        errors.discountValue = finiteAmountError(discountValue, strings);
    for (std::size_t i = 0; i < expenses.size(); ++i)
        errors.expenses[i] = finiteAmountError(expenses[i], strings);
    return errors;
}

// The order of the checks decides which message is shown when several things are wrong.
std::optional<QString> PurchaseComposerState::saveRefusal(const PemuStrings& strings) const
{
    if (!supplierId)
        return strings.purchaseChooseSupplierFirst();
    if (items.empty())
        return strings.purchaseAddOneItem();
    // A line amount that is not a finite number (typed in a row, or a sum that overflows) would
    // reach the server and the draft as no number at all.
    for (const Json& line : items) {
        if (!purchases::lineAmountsAreFinite(line))
            return strings.purchaseEnterValidAmount();
    }
    // The total also brings in the expenses and the invoice discount, which the loop over the
    // lines does not see.
    if (!std::isfinite(total()))
        return strings.purchaseEnterValidAmount();
    if (isEdit() && editReason.trimmed().size() < 3)
        return strings.purchaseAddShortReason();
    const Json* base = memberOf(inputs.options, "base_currency");
    // Unlike baseCurrencyText(), this uses no fallback: when the options name no base currency,
    // every currency needs a rate above 0.
    const bool inBaseCurrency = base != nullptr && !base->is_null() && textOf(base) == currency;
    if (!inBaseCurrency && !(rate > 0))
        return strings.purchaseSetCurrencyRate();
    if (paymentType == QLatin1String("partial") && !(amountOf(paidAmount) > 0))
        return strings.purchaseEnterPartialAmount();
    return std::nullopt;
}

Json PurchaseComposerState::payload(const std::string& operationUuid) const
{
    Json body = Json::object();
    if (!isEdit())
        body["operation_uuid"] = operationUuid;
    body["branch_id"] = inputs.branchId;
    body["supplier_id"] = supplierId ? Json(*supplierId) : Json(nullptr);
    // Only the calendar day is sent; the time of day is dropped.
    body["date"] = utf8(invoiceDate.date().toString(QStringLiteral("yyyy-MM-dd")));
    body["notes"] = utf8(notes.trimmed());
    body["payment_type"] = utf8(paymentType);
    // Cash counts as paid in full, so the computed total is sent and the paidAmount field is
    // ignored; credit sends zero. Only the remaining types use the typed text.
    if (paymentType == QLatin1String("cash"))
        body["paid_amount"] = fixedText(total(), 2);
    else if (paymentType == QLatin1String("credit"))
        body["paid_amount"] = "0";
    else
        body["paid_amount"] = utf8(paidAmount);
    body["currency"] = utf8(currency);
    body["exchange_rate"] = rate;
    body["invoice_discount_type"] = utf8(discountType);
    body["invoice_discount_value"] = discountType == QLatin1String("none") ? Json(0) : Json(amountOf(discountValue));
    if (isEdit())
        body["edit_reason"] = utf8(editReason.trimmed());
    for (int i = 0; i < kExpenseCount; ++i)
        body[kExpenseKeys[i]] = utf8(expenses[std::size_t(i)]);
    if (importSessionId)
        body["purchase_import_session_id"] = *importSessionId;
    Json lines = Json::array();
    for (const Json& line : items) {
        Json item = Json::object();
        // Copies a line key by key: display keys are left out, and amount keys held as text become
        // numbers, so "12.5" goes out as 12.5. All other values are copied unchanged.
        for (auto it = line.begin(); it != line.end(); ++it) {
            const std::string& key = it.key();
            bool display = false;
            for (const char* displayKey : purchases::kDisplayKeys)
                display = display || key == displayKey;
            if (display)
                continue;
            bool amount = false;
            for (const char* amountKey : purchases::kAmountKeys)
                amount = amount || key == amountKey;
            item[key] = amount && it->is_string() ? Json(amountOf(*it)) : *it;
        }
        lines.push_back(std::move(item));
    }
    body["items"] = std::move(lines);
    return body;
}

// Every call makes a new id. To send the same operation twice, reuse the built body or pass the id
// to the other overload.
Json PurchaseComposerState::payload() const
{
    return payload(uuidV4());
}

// Supplier name, total and currency are read from the current state, not from `payload`, so build
// the payload from the same state without changes in between.
Json PurchaseComposerState::draft(Json payload, const UtcTime& createdAt, const std::string& draftId) const
{
    Json kept = Json::object();
    kept["draft_id"] = draftId;
    kept["created_at"] = createdAt.toIsoString();
    kept["supplier_name"] = utf8(supplierName());
    kept["total"] = total();
    kept["currency"] = utf8(currency);
    kept["payload"] = std::move(payload);
    return kept;
}

Json PurchaseComposerState::draft(Json payload) const
{
    return draft(std::move(payload), UtcTime::now(), uuidV4());
}

QString PurchaseComposerState::supplierName() const
{
    // Also keeps the loop correct: an unset supplierId would equal the empty id of a supplier
    // record that has none.
    if (!supplierId)
        return {};
    for (const Json& supplier : suppliers()) {
        if (wholeId(memberOf(supplier, "id")) == supplierId)
            return textOf(memberOf(supplier, "name"));
    }
    return {};
}

}  // namespace pemu
