/*
 * Derives everything the checkout shows and returns from four inputs: the payment type, the tender
 * currency, the text fields and the picked customer. The amount text is parsed, multiplied by the
 * tender's rate into the base currency, then compared with the total to decide whether the sale
 * may complete and which change or refusal lines appear. These values are worked out again on each
 * call, so a field may be edited directly and nothing needs refreshing. result() copies the
 * choices without asking _valid(), so a caller has to check that first.
 */
#include "features/sales/CheckoutSheetState.h"

#include "core/util/DeviceDocument.h"
#include "core/util/NumberText.h"
#include "core/widgets/BidiText.h"
#include "features/sales/SalesValues.h"

#include <algorithm>

namespace pemu {

namespace sales {

Json tenderCurrencies(const Json& options, bool online)
{
    Json currencies = objectElements(field(options, "tender_currencies"));
    if (online)
        return currencies;
    // Offline, the list is empty when the options do not list the base currency. The sheet can
    // still take payment then, because currencyUsable() accepts the base currency without looking
    // in the list.
    const std::string base = baseCurrency(options).toStdString();
    Json kept = Json::array();
    for (Json& entry : currencies) {
        if (valueText(field(entry, "code")) == base)
            kept.push_back(std::move(entry));
    }
    return kept;
}

std::optional<double> rateToBase(const Json& currency)
{
    const double rate = lenientNumber(field(currency, "rate_to_base"));
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // rates.
    if (!(rate > 0))
        return std::nullopt;
    return rate;
}

}  // namespace sales

namespace {

QString shownText(const Json& value)
{
    return QString::fromStdString(valueText(value));
}

// Change and balance due are whole amounts of the base currency on the sheet.
QString wholeAmount(double value)
{
    return QString::fromStdString(fixedText(value, 0));
}

}  // namespace

// _currency is declared before m_baseCurrency and so is copied from the parameter before the
// parameter is moved away. Swapping the two members would start the sheet with a moved-from
// currency code. A list that is not an array becomes an empty one, which leaves only the base
// currency usable.
CheckoutSheetState::CheckoutSheetState(double total, QString baseCurrency, Json currencies)
    : _currency(baseCurrency), m_total(total), m_baseCurrency(std::move(baseCurrency)),
      m_currencies(currencies.is_array() ? std::move(currencies) : Json::array())
{
    amountText = wholeAmount(m_total);
}

const std::vector<QString>& CheckoutSheetState::paymentTypes()
{
    // These are the exact strings that _valid(), showsTender() and typeLabel() compare with, so a
    // new type has to be added there too.
    static const std::vector<QString> types{QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("credit"),
                                            QStringLiteral("partial")};
    return types;
}

void CheckoutSheetState::chooseType(const QString& type)
{
    _type = type.isEmpty() ? QStringLiteral("cash") : type;
    // showsTender() is false for both types, so a foreign currency left over from a cash payment
    // would otherwise still go out in result().
    if (_type == QLatin1String("card") || _type == QLatin1String("credit"))
        _currency = m_baseCurrency;
}

bool CheckoutSheetState::currencyUsable(const QString& code) const
{
    if (code == m_baseCurrency)
        return true;
    const std::string wanted = code.toStdString();
    // The first entry with the code decides, even when a later duplicate has a better rate.
    // _tender() picks its entry the same way, so both agree on the rate.
    for (const Json& entry : m_currencies) {
        if (entry.is_object() && valueText(sales::field(entry, "code")) == wanted)
            return sales::rateToBase(entry).has_value();
    }
    return false;
}

bool CheckoutSheetState::chooseCurrency(const QString& code)
{
    const QString chosen = code.isEmpty() ? m_baseCurrency : code;
    if (!currencyUsable(chosen))
        return false;
    // Has to be set before the amount is computed, because _rate() reads _currency. With a total
    // of 15000 and a rate of 1500 the field becomes "10.00". The check above means a rate is
    // present here, so the fallback of 1 does not come into play.
    _currency = chosen;
    amountText = QString::fromStdString(fixedText(m_total / _rate().value_or(1.0), 2));
    return true;
}

void CheckoutSheetState::pickCustomer(const Json& customer)
{
    const std::optional<long long> id = truncatedInteger(sales::field(customer, "id"));
    pickedCustomerId = id;
    const Json& name = sales::field(customer, "name");
    const Json& phone = sales::field(customer, "phone");
    // Name, phone and id are replaced together, and a null name or phone empties its field, so no
    // detail of a previously picked customer stays behind.
    customerName = name.is_null() ? QString() : shownText(name);
    customerPhone = phone.is_null() ? QString() : shownText(phone);
}

double CheckoutSheetState::_received() const
{
    return parseNumberText(amountText.trimmed().toStdString()).value_or(0.0);
}

const Json* CheckoutSheetState::_tender() const
{
    const std::string code = _currency.toStdString();
    for (const Json& entry : m_currencies) {
        if (entry.is_object() && valueText(sales::field(entry, "code")) == code)
            return &entry;
    }
    return nullptr;
}

std::optional<double> CheckoutSheetState::_rate() const
{
    // The base currency counts as 1 even if its own list entry carries another rate or none.
    if (_currency == m_baseCurrency)
        return 1.0;
    const Json* tender = _tender();
    return tender != nullptr ? sales::rateToBase(*tender) : std::nullopt;
}

double CheckoutSheetState::_basePaid() const
{
    const std::optional<double> rate = _rate();
    return rate ? _received() * *rate : 0.0;
}

bool CheckoutSheetState::hasCustomer() const
{
    // A name made only of spaces does not count, but a picked id is enough without a name.
    return !customerName.trimmed().isEmpty() || pickedCustomerId.has_value();
}

bool CheckoutSheetState::totalBeyondLimit() const
{
    // Written so that a total that is not a number is refused too.
    return !(m_total <= kLargestAmount);
}

bool CheckoutSheetState::amountBeyondLimit() const
{
    // The server takes neither a foreign amount nor its value in the base currency above the
    // limit: 10^12 dollars are 1.5 * 10^15 dinars.
    return showsTender() && (_received() > kLargestAmount || _basePaid() > kLargestAmount);
}

bool CheckoutSheetState::_valid() const
{
    if (totalBeyondLimit() || amountBeyondLimit())
        return false;
    // Without a rate _basePaid() is 0, which would still cover a total of 0 in the cash test
    // below, so the missing rate is refused on its own.
    if (showsTender() && !_rate())
        return false;
    const double paid = _basePaid();
    if (_type == QLatin1String("card"))
        return true;
    // The small allowance absorbs floating-point error from the conversion: 11999.99995 pays a
    // total of 12000, while 11999.99 does not.
    if (_type == QLatin1String("cash"))
        return paid + 0.0001 >= m_total;
    // Strictly between nothing and the total: against 12000, a payment of 12000 is not partial and
    // has to be entered as another type. The rest stays owed, hence the customer.
    if (_type == QLatin1String("partial"))
        return paid > 0 && paid < m_total && hasCustomer();
    if (_type == QLatin1String("credit"))
        return hasCustomer();
    return false;
}

std::vector<CheckoutSheetState::CurrencyItem> CheckoutSheetState::currencyItems() const
{
    std::vector<CurrencyItem> items;
    for (const Json& entry : m_currencies) {
        const QString code = shownText(sales::field(entry, "code"));
        const Json& name = sales::field(entry, "name");
        // An entry named "Dollar" reads "Dollar (USD)"; one without a name reads "USD (USD)".
        const QString shownName = name.is_null() ? code : shownText(name);
        items.push_back({shownName + QStringLiteral(" (") + code + QLatin1Char(')'), code, currencyUsable(code)});
    }
    return items;
}

QString CheckoutSheetState::shownCurrency() const
{
    return _tender() != nullptr ? _currency : m_baseCurrency;
}

QString CheckoutSheetState::totalLine(const PemuStrings& strings) const
{
    return strings.saleTotal() + QStringLiteral(": ") + bidi::isolated(wholeAmount(m_total) + QLatin1Char(' ') + m_baseCurrency);
}

std::optional<QString> CheckoutSheetState::changeLine(const PemuStrings& strings) const
{
    const double paid = _basePaid();
    // 10 at a rate of 1500 is 15000, so against a total of 12000 the change is 3000. Past this
    // guard the amount paid exceeds the total, so the balance due comes out as 0.
    if (_type != QLatin1String("cash") || !(paid > m_total + 0.01) || amountBeyondLimit() || totalBeyondLimit())
        return std::nullopt;
    return strings.saleChange() + QStringLiteral(": ") + bidi::isolated(wholeAmount(std::max(paid - m_total, 0.0)))
           + QStringLiteral(" • ") + strings.saleDue() + QStringLiteral(": ")
           + bidi::isolated(wholeAmount(std::max(m_total - paid, 0.0)) + QLatin1Char(' ') + m_baseCurrency);
}

std::optional<QString> CheckoutSheetState::totalRefusal(const PemuStrings& strings) const
{
    if (!totalBeyondLimit())
        return std::nullopt;
    return strings.saleTotalTooLarge();
}

std::optional<QString> CheckoutSheetState::amountRefusal(const PemuStrings& strings) const
{
    // A refused total takes precedence, so the two refusals are not shown at once.
    if (!amountBeyondLimit() || totalBeyondLimit())
        return std::nullopt;
    return strings.saleAmountTooLarge();
}

std::optional<QString> CheckoutSheetState::rateRefusal(const PemuStrings& strings) const
{
    QStringList unusable;
    for (const CurrencyItem& item : currencyItems()) {
        if (!item.usable)
            unusable << bidi::isolated(item.label);
    }
    if (unusable.isEmpty())
        return std::nullopt;
    return strings.saleRateUnusable(unusable);
}

QString CheckoutSheetState::typeLabel(const QString& type, const PemuStrings& strings)
{
    if (type == QLatin1String("card"))
        return strings.saleCard();
    if (type == QLatin1String("credit"))
        return t(strings.language(), "آجل", "Credit", "قەرز");
    if (type == QLatin1String("partial"))
        return strings.salePartial();
    return strings.saleCash();
}

PaymentResult CheckoutSheetState::result() const
{
    PaymentResult result;
    result.paymentType = _type;
    result.paidCurrency = _currency;
    // Credit takes no money now, so text left in the amount field is ignored. Other types return
    // the parsed field, 0 when it is not a number.
    result.amount = _type == QLatin1String("credit") ? 0.0 : _received();
    result.customerId = pickedCustomerId;
    result.customerName = customerName.trimmed();
    result.customerPhone = customerPhone.trimmed();
    return result;
}

}  // namespace pemu
