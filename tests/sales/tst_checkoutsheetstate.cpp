// The checkout sheet's rules without its widgets: when a sale may be completed, the amount the
// sheet opens with and converts to, the change line, the tender currencies and what it returns.
#include "features/sales/CheckoutSheetState.h"

#include "core/widgets/BidiText.h"

#include <QtTest>

using pemu::CheckoutSheetState;
using pemu::bidi::isolated;
using pemu::bidi::withoutMarks;

namespace {

// The order matters, as theCurrencyItems reads the entries by position. The third entry has
// neither a name nor a usable rate, so it covers both the label that falls back to the code and
// the currency that is listed but cannot be chosen.
const Json kCurrencies = Json::parse(R"([{"code":"IQD","name":"Iraqi dinar","rate_to_base":1},
                                          {"code":"USD","name":"US dollar","rate_to_base":1500},
                                          {"code":"EUR","rate_to_base":0}])");

const PemuStrings kEnglish(PemuLanguage::english);

}  // namespace

// QTest stores and fetches column values by metatype, so the language enum needs this before it
// can be a data column. The macro has to stand at global scope and ahead of its first use in the
// class.
Q_DECLARE_METATYPE(PemuLanguage)

class TestCheckoutSheetState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Values are streamed in column order and must have the column's exact type: a total is
    // written 12000.0, since a plain 12000 is an int and QTest stops on the mismatch. Text
    // literals are turned into QString by QTest itself.
    void whenASaleMayBeCompleted_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("amount");  // empty: as the sheet opens
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("picked");  // -1: nobody picked
        QTest::addColumn<bool>("valid");

        QTest::newRow("cash opens with the whole total") << 12000.0 << "cash" << "" << "" << "" << -1 << true;
        // The shortfall is 0.00005, inside the tolerance of 0.0001, so rounding noise does not
        // block a sale. The next row is 0.01 short and is refused.
        QTest::newRow("cash within 0.0001") << 12000.0 << "cash" << "11999.99995" << "" << "" << -1 << true;
        QTest::newRow("cash a cent short") << 12000.0 << "cash" << "11999.99" << "" << "" << -1 << false;
        QTest::newRow("cash above the total") << 19500.0 << "cash" << "20000" << "" << "" << -1 << true;
        // The sheet opens with the total rounded to a whole number, here 1234, which leaves 0.4
        // unpaid. The sale stays blocked until the decimals are typed, as in the row after this
        // one.
        QTest::newRow("cash opens below a total with decimals") << 1234.4 << "cash" << "" << "" << "" << -1 << false;
        QTest::newRow("cash with the full decimals") << 1234.4 << "cash" << "1234.4" << "" << "" << -1 << true;
        QTest::newRow("cash amount with blanks") << 500.0 << "cash" << "  500 " << "" << "" << -1 << true;
        QTest::newRow("cash amount that is no number") << 500.0 << "cash" << "5oo" << "" << "" << -1 << false;
        QTest::newRow("cash amount too large for a number") << 500.0 << "cash" << "1e400" << "" << "" << -1 << false;
        // Qt's own text conversion accepts "inf" and "nan" as numbers, so a successful parse is
        // not enough: infinity would otherwise cover any total.
        QTest::newRow("cash amount infinity") << 500.0 << "cash" << "inf" << "" << "" << -1 << false;
        QTest::newRow("cash amount not a number") << 500.0 << "cash" << "nan" << "" << "" << -1 << false;
        // Unreadable text does not block a cash sale by itself. It fails to cover 500 in the rows
        // above, but a total of 0 needs no money at all.
        QTest::newRow("unreadable cash for a total of 0") << 0.0 << "cash" << "1e400" << "" << "" << -1 << true;
        // A partial payment lies strictly between 0 and the total. This row and the next hold the
        // two excluded ends, each with a customer name given so that only the amount can be the
        // reason for the refusal.
        QTest::newRow("partial equal to the total") << 12000.0 << "partial" << "12000" << "Ali" << "" << -1 << false;
        QTest::newRow("partial of 0") << 12000.0 << "partial" << "0" << "Ali" << "" << -1 << false;
        QTest::newRow("partial 1 below, name typed") << 12000.0 << "partial" << "11999" << "Ali" << "" << -1 << true;
        // A partial payment leaves a debt, so somebody must owe it. With the same amount as the
        // row above, the missing name alone turns the answer, and a name of blanks counts as
        // missing.
        QTest::newRow("partial 1 below, no customer") << 12000.0 << "partial" << "11999" << "" << "" << -1 << false;
        QTest::newRow("partial 1 below, blank name") << 12000.0 << "partial" << "11999" << "   " << "" << -1 << false;
        QTest::newRow("partial unreadable") << 12000.0 << "partial" << "inf" << "Ali" << "" << -1 << false;
        // A phone number does not identify the customer for a credit sale; it takes a typed name
        // or a picked customer.
        QTest::newRow("credit with only a phone") << 12000.0 << "credit" << "" << "" << "0770" << -1 << false;
        QTest::newRow("credit with a typed name") << 12000.0 << "credit" << "" << "Ali" << "" << -1 << true;
        // The picked id is enough on its own: clearing the name field afterwards does not undo the
        // pick.
        QTest::newRow("credit picked, name cleared") << 12000.0 << "credit" << "" << "" << "" << 7 << true;
        QTest::newRow("card at once") << 12000.0 << "card" << "" << "" << "" << -1 << true;
        // Card takes the whole total, so text left in the amount field from another type has no
        // say.
        QTest::newRow("card with an unreadable amount") << 12000.0 << "card" << "abc" << "" << "" << -1 << true;
        // Above the largest amount the server takes, an amount is a slip (a barcode in the field).
        QTest::newRow("cash at the amount limit") << 7500.0 << "cash" << "1000000000000" << "" << "" << -1 << true;
        // The limit of 10^12 is itself allowed and the first cent above it is not. A double still
        // tells the two apart at this size, where its steps are about 0.0001.
        QTest::newRow("cash above the amount limit") << 7500.0 << "cash" << "1000000000000.01" << "" << "" << -1 << false;
        QTest::newRow("cash of a barcode") << 7500.0 << "cash" << "6260000007841" << "" << "" << -1 << false;
        QTest::newRow("card whatever the amount field holds") << 7500.0 << "card" << "6260000007841" << "" << "" << -1 << true;
        QTest::newRow("card over a total that overflowed") << qInf() << "card" << "" << "" << "" << -1 << false;
        // An amount of 5 with a name would pass the partial rules, since 5 is below infinity. Only
        // a check of the total itself refuses this row, and the same goes for the partial row
        // above the limit.
        QTest::newRow("partial of a total that overflowed") << qInf() << "partial" << "5" << "Ali" << "" << -1 << false;
        // A total no till takes (a product of 10^12 scanned 13 times) is refused for every type.
        QTest::newRow("card of a total at the limit") << 1e12 << "card" << "" << "" << "" << -1 << true;
        QTest::newRow("card of a total above the limit") << 1.3e13 << "card" << "" << "" << "" << -1 << false;
        QTest::newRow("cash of a total above the limit") << 1.3e13 << "cash" << "" << "" << "" << -1 << false;
        QTest::newRow("credit of a total above the limit") << 1.3e13 << "credit" << "" << "Ali" << "" << -1 << false;
        QTest::newRow("partial of a total above the limit") << 1.3e13 << "partial" << "5" << "Ali" << "" << -1 << false;
        // Comparisons with NaN are false, so a test that only asks whether the total is above the
        // limit would let this one through.
        QTest::newRow("card of a total that is no number") << qQNaN() << "card" << "" << "" << "" << -1 << false;
    }

    void whenASaleMayBeCompleted()
    {
        QFETCH(double, total);
        QFETCH(QString, type);
        QFETCH(QString, amount);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(int, picked);
        QFETCH(bool, valid);
        // The currency stays at the base in all these rows, so amounts and totals compare directly
        // without a rate.
        CheckoutSheetState state(total, QStringLiteral("IQD"), kCurrencies);
        state.chooseType(type);
        // An empty amount column leaves the text the constructor put in the field. For this reason
        // a row cannot describe a field that the cashier has emptied.
        if (!amount.isEmpty())
            state.amountText = amount;
        state.customerName = name;
        state.customerPhone = phone;
        // The id is optional in the state, so -1 must leave it unset and not be stored as an id.
        if (picked >= 0)
            state.pickedCustomerId = picked;
        QCOMPARE(state._valid(), valid);
    }

    void theSheetOpensWithCashInTheBaseCurrency()
    {
        // 1234.5 is exact in binary and tells the rounding modes apart: rounding halves to even
        // would give 1234, which would also open the sheet half a dinar short.
        CheckoutSheetState state(1234.5, QStringLiteral("IQD"), kCurrencies);
        QCOMPARE(state.type(), QStringLiteral("cash"));
        QCOMPARE(state.currency(), QStringLiteral("IQD"));
        QCOMPARE(state.amountText, QStringLiteral("1235"));  // halves away from zero
        // The amount and its code in one isolate: an Arabic line reads "1235 IQD" as the cart does.
        QCOMPARE(state.totalLine(kEnglish), QStringLiteral("Total: ") + isolated(QStringLiteral("1235 IQD")));
        QCOMPARE(state.totalLine(PemuStrings(PemuLanguage::arabic)),
                 QStringLiteral("الإجمالي: ") + isolated(QStringLiteral("1235 IQD")));
    }

    void aForeignCurrencyConvertsTheTotal()
    {
        // The total is divided by the rate, 150000 / 1500 = 100.00, and the payment goes back by
        // multiplication, 100 * 1500 = 150000. Choosing a currency rewrites the amount field, so
        // an amount has to be typed after the choice, not before.
        CheckoutSheetState state(150000, QStringLiteral("IQD"), kCurrencies);
        state.chooseCurrency(QStringLiteral("USD"));
        QCOMPARE(state.amountText, QStringLiteral("100.00"));
        QCOMPARE(state._rate(), std::optional<double>(1500.0));
        QCOMPARE(state._basePaid(), 150000.0);
        QVERIFY(state._valid());
        // The result carries the amount in the currency that was handed over, 100 dollars, and not
        // its value in dinars.
        const pemu::PaymentResult result = state.result();
        QCOMPARE(result.paidCurrency, QStringLiteral("USD"));
        QCOMPARE(result.amount, 100.0);

        // Back to the base currency: the total with 2 decimals.
        state.chooseCurrency(QString());
        // An empty code selects the base currency. The amount now has two decimals, unlike the
        // whole number the sheet opens with, because it was written by the currency change.
        QCOMPARE(state.currency(), QStringLiteral("IQD"));
        QCOMPARE(state.amountText, QStringLiteral("150000.00"));
    }

    // A rate is read as the till reads amounts: a number written as text is that number. A rate
    // that is not a finite number above 0 converts no payment: the currency cannot be chosen and
    // the sheet names it, never counting it at 1 nor taking a negative payment.
    void theRateOfATenderCurrency_data()
    {
        // The rate is kept as raw JSON text so that one column can hold numbers, strings, null and
        // a boolean, and can also leave the key out.
        QTest::addColumn<QByteArray>("rate");  // the entry's "rate_to_base" as JSON; empty: none
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("amount");   // the amount field once the currency is chosen
        QTest::newRow("a number") << QByteArray("1500") << true << "10.00";
        QTest::newRow("a number as text") << QByteArray(R"("1500")") << true << "10.00";
        QTest::newRow("a real as text, blanks around") << QByteArray(R"(" 1500.0 ")") << true << "10.00";
        // The expected 15000 without decimals is the opening text. It proves that a refused choice
        // leaves the field alone, as a change back to the base currency would have written
        // 15000.00.
        QTest::newRow("letters") << QByteArray(R"("abc")") << false << "15000";
        QTest::newRow("null") << QByteArray("null") << false << "15000";
        QTest::newRow("no rate") << QByteArray() << false << "15000";
        QTest::newRow("zero") << QByteArray("0") << false << "15000";
        QTest::newRow("negative") << QByteArray("-1500") << false << "15000";
        QTest::newRow("negative as text") << QByteArray(R"("-1500")") << false << "15000";
        // A number beyond a double arrives as the text of its digits.
        QTest::newRow("beyond a double") << QByteArray(R"("1e400")") << false << "15000";
        // A lenient conversion would read true as 1 and take a dollar for one dinar.
        QTest::newRow("a boolean") << QByteArray("true") << false << "15000";
    }

    void theRateOfATenderCurrency()
    {
        QFETCH(QByteArray, rate);
        QFETCH(bool, usable);
        QFETCH(QString, amount);
        Json dollar = Json{{"code", "USD"}, {"name", "US dollar"}};
        // The key is left out altogether for the empty row, which is a different case from a key
        // holding null.
        if (!rate.isEmpty())
            dollar["rate_to_base"] = Json::parse(rate.constData());
        const Json currencies = Json::array({Json{{"code", "IQD"}, {"name", "Iraqi dinar"}, {"rate_to_base", 1}}, dollar});
        CheckoutSheetState state(15000, QStringLiteral("IQD"), currencies);

        // The query, the list item and the return value of the choice must agree; otherwise the
        // sheet could offer a currency that it then refuses, or grey out one that it takes.
        QCOMPARE(state.currencyUsable(QStringLiteral("USD")), usable);
        QCOMPARE(state.currencyItems()[1].usable, usable);
        QCOMPARE(state.chooseCurrency(QStringLiteral("USD")), usable);
        QCOMPARE(state.currency(), usable ? QStringLiteral("USD") : QStringLiteral("IQD"));
        QCOMPARE(state.amountText, amount);
        QVERIFY(state._valid());  // 10 dollars, or the whole total in dinars
        QVERIFY(state._basePaid() >= 0);
        // A usable rate gives 10 * 1500 = 15000 and no refusal text. The checks below the return
        // are for the refused rates only.
        if (usable) {
            QCOMPARE(state._rate(), std::optional<double>(1500.0));
            QCOMPARE(state._basePaid(), 15000.0);
            QCOMPARE(state.rateRefusal(kEnglish), std::optional<QString>());
            return;
        }
        // The refused choice also leaves no trace in what the sheet returns: the payment is still
        // in dinars.
        QCOMPARE(state.result().paidCurrency, QStringLiteral("IQD"));
        QCOMPARE(state.rateRefusal(kEnglish),
                 std::optional<QString>(QStringLiteral("Cannot be taken, as the exchange rate is missing or not valid: ")
                                        + isolated(QStringLiteral("US dollar (USD)"))));
        QCOMPARE(state.rateRefusal(PemuStrings(PemuLanguage::arabic)),
                 std::optional<QString>(QStringLiteral("لا يمكن القبض بهذه العملة لأن سعر صرفها مفقود أو غير صالح: ")
                                        + isolated(QStringLiteral("US dollar (USD)"))));
        QCOMPARE(state.rateRefusal(PemuStrings(PemuLanguage::kurdish)),
                 std::optional<QString>(QStringLiteral("ناتوانرێت پارەی پێ وەربگیرێت، چونکە نرخی ئاڵوگۆڕەکەی نییە یان نادروستە: ")
                                        + isolated(QStringLiteral("US dollar (USD)"))));
    }

    // The base currency is taken whatever its own entry says; a code that is not listed is not.
    void theBaseCurrencyAlwaysAndUnlistedCodesNever()
    {
        const Json currencies = Json::parse(R"([{"code":"IQD","rate_to_base":"abc"},{"code":"USD","rate_to_base":0},
                                               {"code":"EUR","rate_to_base":-2}])");
        // The base entry carries the rate "abc" on purpose. The base counts as 1 by definition, so
        // its entry is not consulted for the rate and it is absent from the refusal text below.
        CheckoutSheetState state(150000, QStringLiteral("IQD"), currencies);
        QVERIFY(state.currencyUsable(QStringLiteral("IQD")));
        QVERIFY(!state.currencyUsable(QStringLiteral("GBP")));
        QVERIFY(!state.chooseCurrency(QStringLiteral("GBP")));
        QVERIFY(state.chooseCurrency(QString()));
        QCOMPARE(state.amountText, QStringLiteral("150000.00"));
        QCOMPARE(state._rate(), std::optional<double>(1.0));
        QVERIFY(state._valid());
        // Every listed currency that cannot be used is named, in the list's order.
        QCOMPARE(withoutMarks(state.rateRefusal(kEnglish).value_or(QString())),
                 QStringLiteral("Cannot be taken, as the exchange rate is missing or not valid: USD (USD), EUR (EUR)"));
        // The separator between the names follows the language, an Arabic comma here and a Latin
        // one in English. The direction marks are stripped first so that the expected text stays
        // readable.
        QCOMPARE(withoutMarks(state.rateRefusal(PemuStrings(PemuLanguage::arabic)).value_or(QString())),
                 QStringLiteral("لا يمكن القبض بهذه العملة لأن سعر صرفها مفقود أو غير صالح: USD (USD)، EUR (EUR)"));
    }

    void cardAndCreditGoBackToTheBaseCurrencyAndKeepTheAmount()
    {
        CheckoutSheetState state(150000, QStringLiteral("IQD"), kCurrencies);
        state.chooseCurrency(QStringLiteral("USD"));
        // Choosing card resets the currency but not the text. The field keeps "100.00", which was
        // typed as dollars and from here on counts as dinars.
        state.chooseType(QStringLiteral("card"));
        QCOMPARE(state.currency(), QStringLiteral("IQD"));
        state.chooseType(QStringLiteral("cash"));
        QCOMPARE(state.amountText, QStringLiteral("100.00"));
        QCOMPARE(state.shownCurrency(), QStringLiteral("IQD"));
        QVERIFY(!state._valid());  // 100 IQD now: the amount must be typed again
        // An empty type leaves the sheet on cash, so the type is not blank afterwards.
        state.chooseType(QString());
        QCOMPARE(state.type(), QStringLiteral("cash"));
    }

    void theChangeLine_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("line");  // empty: none shown
        // The change is 20000 - 19500 = 500. The cash covers the whole total, so the balance due
        // is 0.
        QTest::newRow("paid 20000") << "cash" << "20000" << "Change: 500 • Balance due: 0 IQD";
        // The overpayment of 0.005 is less than a cent and is not worth a line, although the sale
        // is paid.
        QTest::newRow("within a cent") << "cash" << "19500.005" << "";
        QTest::newRow("exact") << "cash" << "19500" << "";
        QTest::newRow("short") << "cash" << "100" << "";
        // The amount is above the total here as well, so it is the type and not the sum that
        // suppresses the line.
        QTest::newRow("partial shows none") << "partial" << "20000" << "";
    }

    void theChangeLine()
    {
        QFETCH(QString, type);
        QFETCH(QString, amount);
        QFETCH(QString, line);
        CheckoutSheetState state(19500, QStringLiteral("IQD"), kCurrencies);
        state.chooseType(type);
        state.amountText = amount;
        // A missing line is folded into an empty string, which lets one text column express both
        // outcomes.
        QCOMPARE(withoutMarks(state.changeLine(kEnglish).value_or(QString())), line);
    }

    // The refusal says why Complete sale stays off, for the types that take an amount only.
    void anAmountNoTillTakesSaysWhyInsteadOfAChange()
    {
        // The state is carried through four steps: the barcode in the field is refused under cash
        // and partial, ignored under card, and then replaced by an amount exactly at the limit.
        CheckoutSheetState state(7500, QStringLiteral("IQD"), kCurrencies);
        state.amountText = QStringLiteral("6260000007841");
        QCOMPARE(state.amountRefusal(kEnglish),
                 std::optional<QString>(QStringLiteral("This amount is too large for a payment. Check the amount received.")));
        // Without the refusal, the barcode would be shown as 6259999 million dinars and more in
        // change, so the change line gives way to it.
        QCOMPARE(state.changeLine(kEnglish), std::optional<QString>());
        QCOMPARE(state.amountRefusal(PemuStrings(PemuLanguage::arabic)),
                 std::optional<QString>(QStringLiteral("هذا المبلغ كبير جداً لعملية دفع. تحقق من المبلغ المستلم.")));
        state.chooseType(QStringLiteral("partial"));
        QVERIFY(state.amountRefusal(kEnglish).has_value());
        state.chooseType(QStringLiteral("card"));
        QCOMPARE(state.amountRefusal(kEnglish), std::optional<QString>());
        state.chooseType(QStringLiteral("cash"));
        // 10^12 is still accepted, so the refusal disappears and the change line returns, however
        // large the change is.
        state.amountText = QStringLiteral("1000000000000");
        QCOMPARE(state.amountRefusal(kEnglish), std::optional<QString>());
        QVERIFY(state.changeLine(kEnglish).has_value());
        QCOMPARE(state.result().amount, 1e12);
    }

    // The limit holds for the value in the base currency: 10^12 dollars are 1.5 * 10^15 dinars.
    // A total beyond it is refused under the total, whatever the type, and not beside the amount.
    void theLimitHoldsInTheBaseCurrencyAndForTheTotal_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("amountRefused");
        QTest::addColumn<bool>("totalRefused");
        // 666666666.66 * 1500 = 999999999990, just inside 10^12. One cent more in the next row
        // gives 1000000000005, which is outside, although both amounts are far below the limit as
        // dollars.
        QTest::newRow("dollars worth just under the limit") << 15000.0 << "cash" << "USD" << "666666666.66" << false << false;
        QTest::newRow("dollars worth above the limit") << 15000.0 << "cash" << "USD" << "666666666.67" << true << false;
        QTest::newRow("10^12 dollars") << 15000.0 << "cash" << "USD" << "1000000000000" << true << false;
        QTest::newRow("10^12 dollars, partly") << 15000.0 << "partial" << "USD" << "1000000000000" << true << false;
        QTest::newRow("card of a total above") << 1.3e13 << "card" << "IQD" << "" << false << true;
        // The opening amount equals the total and is too large as well, yet only the total is
        // refused. The cashier gets one message, about the cause.
        QTest::newRow("cash of a total above") << 1.3e13 << "cash" << "IQD" << "" << false << true;
        QTest::newRow("credit of a total above") << 1.3e13 << "credit" << "IQD" << "" << false << true;
        QTest::newRow("card of a total at the limit") << 1e12 << "card" << "IQD" << "" << false << false;
    }

    void theLimitHoldsInTheBaseCurrencyAndForTheTotal()
    {
        QFETCH(double, total);
        QFETCH(QString, type);
        QFETCH(QString, currency);
        QFETCH(QString, amount);
        QFETCH(bool, amountRefused);
        QFETCH(bool, totalRefused);
        CheckoutSheetState state(total, QStringLiteral("IQD"), kCurrencies);
        // The order is type, currency, amount: card and credit reset the currency, and choosing a
        // currency rewrites the amount field, so a different order would lose the row's values.
        state.chooseType(type);
        state.chooseCurrency(currency);
        if (!amount.isEmpty())
            state.amountText = amount;
        const QString tooLarge = QStringLiteral("This amount is too large for a payment. Check the amount received.");
        // Card and credit have no amount received: the total is what is too large.
        const QString totalTooLarge = QStringLiteral("This total is too large for one sale. Check the quantities and prices in the cart.");
        QCOMPARE(state.amountRefusal(kEnglish), amountRefused ? std::optional(tooLarge) : std::nullopt);
        QCOMPARE(state.totalRefusal(kEnglish), totalRefused ? std::optional(totalTooLarge) : std::nullopt);
        // Apart from the limit, the accepted rows satisfy their type's rules, so here validity
        // follows from the two refusals alone.
        QCOMPARE(state._valid(), !amountRefused && !totalRefused);
        if (amountRefused || totalRefused)
            QCOMPARE(state.changeLine(kEnglish), std::optional<QString>());
    }

    // Card and credit show no amount field: the refusal speaks of the total, in each language.
    void aTotalNoTillTakesIsSaidOfTheTotal_data()
    {
        QTest::addColumn<PemuLanguage>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("Arabic") << PemuLanguage::arabic
                                << "هذا الإجمالي كبير جداً لعملية بيع واحدة. راجع الكميات والأسعار في السلة.";
        QTest::newRow("English") << PemuLanguage::english
                                 << "This total is too large for one sale. Check the quantities and prices in the cart.";
        QTest::newRow("Kurdish") << PemuLanguage::kurdish
                                 << "ئەم کۆیە زۆر گەورەیە بۆ یەک فرۆشتن. ژمارە و نرخەکانی ناو سەبەتە بپشکنە.";
    }

    void aTotalNoTillTakesIsSaidOfTheTotal()
    {
        QFETCH(PemuLanguage, language);
        QFETCH(QString, text);
        CheckoutSheetState state(1.3e13, QStringLiteral("IQD"), kCurrencies);
        // One state goes through all four types, which shows that the refusal depends on the total
        // and survives a change of type. Cash and partial do have an amount field, and it still
        // stays silent.
        for (const char* type : {"card", "credit", "cash", "partial"}) {
            state.chooseType(QString::fromLatin1(type));
            QCOMPARE(state.totalRefusal(PemuStrings(language)), std::optional<QString>(text));
            QCOMPARE(state.amountRefusal(PemuStrings(language)), std::optional<QString>());
        }
    }

    void theChangeLineInArabicAndInAForeignCurrency()
    {
        // One dollar is worth 1500 dinars, so 1500 - 1000 = 500 is returned. The change is
        // reckoned in the base currency even when the payment is foreign.
        CheckoutSheetState state(1000, QStringLiteral("IQD"), kCurrencies);
        state.chooseCurrency(QStringLiteral("USD"));
        state.amountText = QStringLiteral("1");
        // The marks are compared here and not stripped, because each number needs its own isolate
        // to keep its place inside a right-to-left line.
        QCOMPARE(state.changeLine(PemuStrings(PemuLanguage::arabic)).value_or(QString()),
                 QStringLiteral("الباقي: ") + isolated(QStringLiteral("500")) + QStringLiteral(" • المتبقي على الزبون: ")
                     + isolated(QStringLiteral("0 IQD")));
    }

    void theCurrencyItems()
    {
        CheckoutSheetState state(10, QStringLiteral("IQD"), kCurrencies);
        const auto items = state.currencyItems();
        // The currency without a valid rate is still listed, only marked as unusable. The cast
        // gives both sides of QCOMPARE the same type.
        QCOMPARE(int(items.size()), 3);
        QCOMPARE(items[0].label, QStringLiteral("Iraqi dinar (IQD)"));
        QCOMPARE(items[1].code, QStringLiteral("USD"));
        QCOMPARE(items[2].label, QStringLiteral("EUR (EUR)"));  // no name: the code
        QVERIFY(items[0].usable && items[1].usable);
        QVERIFY(!items[2].usable);  // a rate of 0
        QCOMPARE(CheckoutSheetState::typeLabel(QStringLiteral("credit"), PemuStrings(PemuLanguage::kurdish)),
                 QStringLiteral("قەرز"));
        QCOMPARE(CheckoutSheetState::typeLabel(QStringLiteral("partial"), kEnglish), QStringLiteral("Partial payment"));
    }

    void tenderCurrenciesOfflineKeepOnlyTheBase_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QByteArray>("codes");
        const QByteArray listed = R"({"base_currency":"IQD","tender_currencies":[{"code":"IQD"},7,{"code":"USD"}]})";
        // The 7 in the list is not a map and is dropped, while the entries around it are kept.
        QTest::newRow("online: every map") << listed << true << QByteArray(R"(["IQD","USD"])");
        QTest::newRow("offline: the base") << listed << false << QByteArray(R"(["IQD"])");
        // A base currency that is not in the list is not made up: the offline list is simply
        // empty.
        QTest::newRow("offline without a base entry")
            << QByteArray(R"({"base_currency":"IQD","tender_currencies":[{"code":"USD"}]})") << false
            << QByteArray("[]");
        QTest::newRow("no list") << QByteArray("{}") << true << QByteArray("[]");
        // With no base_currency given, IQD is assumed. It stands second here, so the entry must be
        // found by its code and not by its position.
        QTest::newRow("offline, base by default") << QByteArray(R"({"tender_currencies":[{"code":"USD"},{"code":"IQD"}]})")
                                                  << false << QByteArray(R"(["IQD"])");
    }

    void tenderCurrenciesOfflineKeepOnlyTheBase()
    {
        QFETCH(QByteArray, options);
        QFETCH(bool, online);
        QFETCH(QByteArray, codes);
        // This starts as an empty array because a default Json value is null, which would not
        // equal the expected [] when nothing is found.
        Json found = Json::array();
        for (const Json& entry : pemu::sales::tenderCurrencies(Json::parse(options.constData()), online))
            found.push_back(entry["code"]);
        QCOMPARE(found, Json::parse(codes.constData()));
    }

    void theResultKeepsTheCustomerWhateverTheType()
    {
        CheckoutSheetState state(5000, QStringLiteral("IQD"), kCurrencies);
        state.chooseType(QStringLiteral("credit"));
        // Picking fills the id, name and phone together, and a null phone becomes an empty text.
        state.pickCustomer(Json::parse(R"({"id":301,"name":"Sara Ahmed","phone":null})"));
        QCOMPARE(state.customerName, QStringLiteral("Sara Ahmed"));
        QCOMPARE(state.customerPhone, QString());
        // The amount field still holds the opening 5000, but a credit sale reports 0 whatever the
        // field says.
        QCOMPARE(state.result().amount, 0.0);  // credit: nothing received
        state.customerName = QStringLiteral("  Sara A. ");
        state.customerPhone = QStringLiteral(" 0771 ");
        state.chooseType(QStringLiteral("cash"));
        // Back on cash, the untouched field counts again and gives 5000. Editing the name did not
        // drop the id 301, and the typed name and phone are returned without the blanks around
        // them.
        const pemu::PaymentResult result = state.result();
        QCOMPARE(result.paymentType, QStringLiteral("cash"));
        QCOMPARE(result.amount, 5000.0);
        QCOMPARE(result.customerId, std::optional<long long>(301));
        QCOMPARE(result.customerName, QStringLiteral("Sara A."));
        QCOMPARE(result.customerPhone, QStringLiteral("0771"));

        // A result without an id picks nobody by id.
        state.pickCustomer(Json::parse(R"({"name":"Walk-in"})"));
        // The id 301 from the earlier pick must be gone; left in place, it would book this sale on
        // Sara Ahmed's account under another name.
        QVERIFY(!state.pickedCustomerId);
    }
};

// This main creates a QCoreApplication without any GUI, so the state class has to work without
// widgets or a display. The moc include after it is needed because the Q_OBJECT class is defined
// in a .cpp file.
QTEST_GUILESS_MAIN(TestCheckoutSheetState)
#include "tst_checkoutsheetstate.moc"
