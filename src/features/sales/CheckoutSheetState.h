#pragma once

#include "core/localization/PemuStrings.h"
#include "core/util/Json.h"
#include "features/sales/SalesCartRules.h"  // cartTotal

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class RetailApi;

namespace pemu {

// What the checkout sheet is opened with; fixed while it is open.
struct CheckoutSheetInputs {
    PemuLanguage language = PemuLanguage::arabic;
    double total = 0;  // the cart total, in the base currency
    QString baseCurrency;
    Json currencies = Json::array();  // CurrencyOption maps cash may be tendered in
    std::shared_ptr<RetailApi> api;   // the screen's own client, for the customer search
    QString token;
    long long branchId = 0;
};

// What the checkout sheet closes with when the sale is confirmed. The amount is in the tender
// currency, not converted; the customer fields are returned whatever the payment type.
struct PaymentResult {
    QString paymentType;
    QString paidCurrency;
    double amount = 0;
    std::optional<long long> customerId;
    QString customerName;
    QString customerPhone;
};

namespace sales {

// The currencies cash may be tendered in: the map entries of the options' "tender_currencies";
// while not online only those whose code is the base currency (exchange rates may be stale).
Json tenderCurrencies(const Json& options, bool online);

// The value of one unit of a tender currency in the base currency: its "rate_to_base" read as
// the till reads amounts (a number, or a number written as text). Nothing unless it is finite
// and above 0: such a rate converts no payment, and taking it as 1 would count dollars as dinars.
std::optional<double> rateToBase(const Json& currency);

}  // namespace sales

// The checkout sheet without its widgets: payment type, tender currency, the texts of the
// amount and customer fields and every value derived from them. The sheet mirrors its fields
// into this state and redraws from it; tests drive it alone.
class CheckoutSheetState {
public:
    struct CurrencyItem {
        QString label;  // the name (the code when there is none) and the code in parentheses
        QString code;
        bool usable = true;  // currencyUsable(code)
    };

    // Opening the sheet: cash, the base currency, and the total without decimals as the amount.
    CheckoutSheetState(double total, QString baseCurrency, Json currencies);

    double total() const { return m_total; }
    const QString& baseCurrency() const { return m_baseCurrency; }
    const Json& currencies() const { return m_currencies; }

    // "cash", "card", "credit" or "partial".
    const QString& type() const { return _type; }
    // Code of the tender currency.
    const QString& currency() const { return _currency; }

    // The three text fields as typed, and the customer picked from the search results.
    QString amountText;
    QString customerName;
    QString customerPhone;
    std::optional<long long> pickedCustomerId;

    // The payment types in the order the drop-down offers them.
    static const std::vector<QString>& paymentTypes();

    // A new payment type ("cash" when none): card and credit go back to the base currency; the
    // amount is left as typed.
    void chooseType(const QString& type);
    // Whether cash may be tendered in the currency: the base currency always, another one only
    // when it is listed with a rate that converts (sales::rateToBase).
    bool currencyUsable(const QString& code) const;
    // A new tender currency (the base currency when none): the amount becomes the total in it,
    // with 2 decimals. A currency that cannot be used is not taken: false, and nothing changes.
    bool chooseCurrency(const QString& code);
    // A customer picked from the search results: its id, name and phone.
    void pickCustomer(const Json& customer);

    // The amount field read as a finite number; 0 when it is not one ("", "abc", "1e400", "inf").
    double _received() const;
    // The currencies entry of the tender currency; null when there is none.
    const Json* _tender() const;
    // The rate of the tender currency: 1 for the base currency, nothing for one that cannot be
    // used.
    std::optional<double> _rate() const;
    // What was received, in the base currency; 0 in a currency that cannot be used.
    double _basePaid() const;
    bool hasCustomer() const;
    // A total above kLargestAmount, or one that overflowed: no till takes it, whatever the
    // payment type, so no sale is made of it.
    bool totalBeyondLimit() const;
    // Cash or partial payment whose amount, as typed or in the base currency, is above
    // kLargestAmount: no till takes it, so it is a slip (a barcode in the field, a dinar amount
    // typed in dollars), never money received, and the sale is not completed.
    bool amountBeyondLimit() const;
    // Whether the sale may be completed.
    bool _valid() const;

    bool showsTender() const { return _type == QLatin1String("cash") || _type == QLatin1String("partial"); }
    bool showsCustomer() const { return _type == QLatin1String("credit") || _type == QLatin1String("partial"); }

    std::vector<CurrencyItem> currencyItems() const;
    // The code the currency drop-down shows: the tender currency when listed, else the base.
    QString shownCurrency() const;

    // "Total: 12000 IQD". Each amount with its code is isolated, so an Arabic or Kurdish line
    // reads "12000 IQD" as the cart does, never "IQD 12000".
    QString totalLine(const PemuStrings& strings) const;
    // "Change: 500 • Balance due: 0 IQD", for cash paid above the total only (and not beyond the
    // amount limit: that amount is refused instead).
    std::optional<QString> changeLine(const PemuStrings& strings) const;
    // Why the total is refused, shown under it whatever the payment type; nothing while it may
    // be paid.
    std::optional<QString> totalRefusal(const PemuStrings& strings) const;
    // Why the amount received is refused, shown next to it; nothing while it may be taken or
    // while the total itself is refused.
    std::optional<QString> amountRefusal(const PemuStrings& strings) const;
    // Why the listed currencies that cannot be used are not offered, naming them; nothing when
    // every one can be.
    std::optional<QString> rateRefusal(const PemuStrings& strings) const;
    // The label of a payment type in the drop-down.
    static QString typeLabel(const QString& type, const PemuStrings& strings);

    PaymentResult result() const;

private:
    QString _type = QStringLiteral("cash");
    QString _currency;
    double m_total = 0;
    QString m_baseCurrency;
    Json m_currencies;
};

}  // namespace pemu
