/*
 * Checks the state behind a purchase form, from typed text to the body that is sent. Small
 * builders make a new purchase or an edit out of JSON texts and a fixed clock. A test then writes
 * public fields or calls chooseSupplier, switchCurrency or setRate, and reads back formErrors,
 * saveRefusal, total, payload and draft. Writing a field directly skips the rate lookup and the
 * conversion that the methods do, and several tests rely on that to reach a broken state. The
 * tests build their own states and share only constants, so they can run in any order.
 */
#include "core/localization/PemuStrings.h"
#include "features/purchases/PurchaseComposerState.h"
#include "features/purchases/PurchaseLine.h"

#include <QtTest>

#include <cmath>
#include <functional>

using pemu::ProductList;
using pemu::PurchaseComposerInputs;
using pemu::PurchaseComposerState;

namespace {

// Each supplier stands for one case: 3 has a lower-case code that must find USD, 4 bills in a
// currency that is not in the list, and 5 has no currency, so choosing it leaves IQD in place. The
// id 5.0 also checks that a whole number written as a decimal still matches 5.
const char* kOptions = R"({"base_currency":"IQD",
    "currencies":[{"code":"IQD","name":"Iraqi dinar","rate_to_base":1},{"code":"USD","name":"US dollar","rate_to_base":1310}],
    "suppliers":[{"id":3,"name":"Al Shifa","currency":"usd"},{"id":4,"name":"Local","currency":"EUR"},{"id":5.0,"name":"Five"}]})";

// The branch id 9 comes back as branch_id in the expected payload text, so a change here must be
// made there too.
PurchaseComposerInputs inputsWith(const char* options)
{
    PurchaseComposerInputs inputs;
    inputs.language = PemuLanguage::english;
    inputs.branchId = 9;
    inputs.options = Json::parse(options);
    return inputs;
}

// The clock is passed in, so the default invoice date is known: 2026-03-14. At 23:30 a conversion
// to UTC in a zone behind it would already give the 15th, which the payload test would catch.
PurchaseComposerState newPurchase(const char* options = kOptions)
{
    return PurchaseComposerState(inputsWith(options), QDateTime(QDate(2026, 3, 14), QTime(23, 30)));
}

// Setting editId is what tells this state from a new purchase; editData then supplies the starting
// values in place of the defaults. The detail must be valid JSON, or parse throws before the test
// begins.
PurchaseComposerState editedPurchase(const char* detail)
{
    PurchaseComposerInputs inputs = inputsWith(kOptions);
    inputs.editId = 77;
    inputs.editData = Json::parse(detail);
    return PurchaseComposerState(std::move(inputs), QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
}

// The result of manualLine is dereferenced without a check, so pass only texts that it accepts. It
// does accept "1e400", which the tests for amounts that are not finite depend on.
Json manual(const char* quantity, const char* cost)
{
    return *pemu::purchases::manualLine(QStringLiteral("Gloves"), QString::fromUtf8(quantity), QString::fromUtf8(cost));
}

// A new purchase that passes every check.
PurchaseComposerState ready()
{
    PurchaseComposerState state = newPurchase();
    // Supplier 5 has no currency, so the purchase stays in IQD at rate 1 and the one line makes a
    // total of 2 x 100 = 200. Later tests build on that 200.
    state.chooseSupplier(5);
    state.items.push_back(manual("2", "100"));
    return state;
}

// The keys come out in the order the object stores them, so comparing the list checks order as
// well as presence.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

const PemuStrings kEnglish(PemuLanguage::english);

}  // namespace

using Change = std::function<void(PurchaseComposerState&)>;
// QTest can hold a std::function in a data column only once it is a known metatype. The macro has
// to stand outside any namespace and before the first addColumn<Change>.
Q_DECLARE_METATYPE(Change)

class TestPurchaseComposerState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Empty options fall back to IQD, but with no rate and no base currency named. IQD is
    // therefore not exempt from the rate check here, unlike in the next test, where the options
    // name it as the base.
    void optionsWithoutBaseCurrencyOrCurrencies()
    {
        PurchaseComposerState state = newPurchase("{}");
        QCOMPARE(state.currency, QStringLiteral("IQD"));
        QCOMPARE(state.rate, 0.0);
        QCOMPARE(state.currencies().size(), std::size_t(0));
        // A supplier and a line are needed, since the checks for those two run first and would
        // hide the refusal for the missing rate.
        state.supplierId = 3;
        state.items.push_back(manual("1", "1"));
        QCOMPARE(state.saveRefusal(kEnglish),
                 std::optional<QString>(QStringLiteral("Set the company currency rate before confirming this invoice.")));
    }

    void theBaseCurrencyNeverAsksForARate()
    {
        PurchaseComposerState state = ready();
        QCOMPARE(state.rate, 1.0);
        // The state keeps its own copy of the rate, so changing the options has no effect until
        // setRate looks the code up again. The rate then drops from 1 to 0, and saving is still
        // allowed because IQD is the base currency.
        state.inputs.options["currencies"][0]["rate_to_base"] = 0;
        state.setRate(QStringLiteral("IQD"));
        QCOMPARE(state.rate, 0.0);
        QCOMPARE(state.saveRefusal(kEnglish), std::nullopt);
        QVERIFY(!state.showsRateLine());
    }

    void aSupplierBringsItsCurrency()
    {
        PurchaseComposerState state = newPurchase();
        // The supplier's "usd" is matched without regard to case and the listed spelling "USD" is
        // stored. The direct call to setRate further down does no such matching: it stores "usd"
        // as given and finds no rate, hence 0.
        state.chooseSupplier(3);
        QCOMPARE(state.currency, QStringLiteral("USD"));
        QCOMPARE(state.rate, 1310.0);
        QVERIFY(state.showsRateLine());
        state.chooseSupplier(4);  // EUR is not offered: the currency stays
        QCOMPARE(state.supplierId, std::optional<long long>(4));
        QCOMPARE(state.currency, QStringLiteral("USD"));
        state.setRate(QStringLiteral("usd"));  // exact codes only
        QCOMPARE(state.currency, QStringLiteral("usd"));
        QCOMPARE(state.rate, 0.0);
    }

    // Lines costed in dinars, then a supplier who bills in dollars: the amounts are converted at
    // the company rates, never re-labelled (3750 IQD must not become 3750 USD).
    void aChangeOfCurrencyConvertsTheTypedAmounts()
    {
        // GBP is listed with rate 0, so it can be chosen but offers nothing to convert with. The
        // round rate of 1500 keeps most of the expected amounts short.
        const char* options = R"({"base_currency":"IQD",
            "currencies":[{"code":"IQD","rate_to_base":1},{"code":"USD","rate_to_base":1500},{"code":"GBP","rate_to_base":0}],
            "suppliers":[{"id":3,"name":"Al Shifa","currency":"usd"},{"id":6,"name":"Unpriced","currency":"GBP"}]})";
        PurchaseComposerState state = newPurchase(options);
        QCOMPARE(state.switchCurrency(QStringLiteral("USD")), pemu::CurrencyAmounts::unchanged);  // nothing typed yet
        // Going back to IQD before any line is added makes the costs below dinar amounts;
        // otherwise they would count as dollars already.
        state.switchCurrency(QStringLiteral("IQD"));
        for (const char* cost : {"3750", "13750", "2500"})
            state.items.push_back(manual("1", cost));
        state.items[1]["line_discount_type"] = "fixed";
        state.items[1]["line_discount_value"] = "150";
        state.items[2]["line_discount_type"] = "percent";
        state.items[2]["line_discount_value"] = "10";
        state.discountType = QStringLiteral("fixed");
        state.discountValue = QStringLiteral("300");
        state.expenses[0] = QStringLiteral("1500");
        // An empty field has to stay empty through the conversion and not turn into "0".
        state.expenses[4] = QString();
        state.paymentType = QStringLiteral("partial");
        state.paidAmount = QStringLiteral("15000");
        const double totalInDinars = state.total();

        QCOMPARE(state.chooseSupplier(3), pemu::CurrencyAmounts::converted);
        QCOMPARE(state.currency, QStringLiteral("USD"));
        QCOMPARE(state.rate, 1500.0);
        // Each amount is divided by 1500 and kept to at most four decimals without trailing zeros:
        // 3750 gives 2.5, and 13750 gives 9.16666..., stored as 9.1667. Fixed discounts, expenses
        // and the amount paid go the same way, for example 150 to 0.1 and 15000 to 10.
        QCOMPARE(state.items[0]["cost"], Json("2.5"));
        QCOMPARE(state.items[1]["cost"], Json("9.1667"));
        QCOMPARE(state.items[2]["cost"], Json("1.6667"));
        QCOMPARE(state.items[1]["line_discount_value"], Json("0.1"));
        QCOMPARE(state.items[2]["line_discount_value"], Json("10"));  // a percentage stays
        QCOMPARE(state.discountValue, QStringLiteral("0.2"));
        QCOMPARE(state.expenses[0], QStringLiteral("1"));
        QCOMPARE(state.expenses[4], QString());
        QCOMPARE(state.paidAmount, QStringLiteral("10"));
        // The rounded amounts add up to about 13.8667 dollars, which is roughly 20800.1 dinars, so
        // an exact comparison would fail. One dinar of slack covers the rounding but not an amount
        // that was left unconverted.
        QVERIFY(std::abs(state.total() * 1500 - totalInDinars) < 1);
        // The state holds costs as text, while the payload sends them as numbers: "2.5" becomes
        // 2.5.
        const Json body = state.payload();
        QCOMPARE(body["currency"], Json("USD"));
        QCOMPARE(body["exchange_rate"], Json(1500.0));
        QCOMPARE(body["items"][0]["cost"], Json(2.5));

        // Without a rate for the new currency nothing can be converted: the amounts stay as
        // typed and the caller must say so.
        QCOMPARE(state.chooseSupplier(6), pemu::CurrencyAmounts::notConverted);
        QCOMPARE(state.currency, QStringLiteral("GBP"));
        QCOMPARE(state.items[0]["cost"], Json("2.5"));
    }

    // The stored currency is missing from the options, so currencies() adds it as a third entry,
    // with the code in capitals, the code as its name and the purchase's own rate of 1500. The
    // currency field keeps the spelling "eur". Loose data is tolerated: supplier 3.9 is cut to 3
    // and the item "x", which is not an object, is dropped.
    void anEditInACurrencyNoLongerOffered()
    {
        const PurchaseComposerState state = editedPurchase(R"({"supplier_id":3.9,"date":"2026-02-01","currency":"eur",
            "exchange_rate":1500,"payment_type":"partial","paid_amount":250,"invoice_discount_type":"percent",
            "invoice_discount_value":7.5,"shipping_expense":"12","items":[{"id":1,"quantity":2,"cost":5},"x"]})");
        const Json offered = state.currencies();
        QCOMPARE(offered.size(), std::size_t(3));
        QCOMPARE(offered.back().dump(), std::string(R"({"code":"EUR","name":"EUR","rate_to_base":1500})"));
        QCOMPARE(state.currency, QStringLiteral("eur"));
        QCOMPARE(state.rate, 1500.0);
        QCOMPARE(state.supplierId, std::optional<long long>(3));
        QCOMPARE(state.invoiceDate.date(), QDate(2026, 2, 1));
        // Numbers from the detail are turned into field text without added decimals, and an
        // expense that the detail lacks becomes "0".
        QCOMPARE(state.paidAmount, QStringLiteral("250"));
        QCOMPARE(state.discountValue, QStringLiteral("7.5"));
        QCOMPARE(state.expenses[0], QStringLiteral("12"));
        QCOMPARE(state.expenses[1], QStringLiteral("0"));
        QCOMPARE(state.items.size(), std::size_t(1));
        // One line of 2 x 5 = 10, less 7.5 %, is 9.25; the 12 of shipping is added after the
        // discount, giving 21.25.
        QCOMPARE(state.total(), 10.0 * 0.925 + 12);
    }

    // The checks run in a fixed order: each row breaks one more rule than the row that the
    // check before it would catch, so the first failing check wins.
    void checksInOrder_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("no supplier before no line") << Change([](PurchaseComposerState& s) {
            s.supplierId.reset();
            s.items = Json::array();
        }) << "Choose a supplier first.";
        QTest::newRow("no line before a missing rate") << Change([](PurchaseComposerState& s) {
            s.items = Json::array();
            s.currency = QStringLiteral("USD");
            s.rate = 0;
        }) << "Add at least one item.";
        // 1e400 is beyond the range of a double and reads as infinity. The missing rate is set as
        // well, to show that the amount is checked before the rate.
        QTest::newRow("an amount that is not finite") << Change([](PurchaseComposerState& s) {
            s.items.push_back(manual("1", "1e400"));
            s.rate = 0;
            s.currency = QStringLiteral("USD");
        }) << "Enter a valid amount";
        // Both factors are finite, but their product 1e400 is not. Checking the typed fields one
        // by one would miss this, so the total needs a check of its own.
        QTest::newRow("a total that overflows") << Change([](PurchaseComposerState& s) {
            s.items.push_back(manual("1e200", "1e200"));
        }) << "Enter a valid amount";
        QTest::newRow("missing rate before the partial amount") << Change([](PurchaseComposerState& s) {
            s.currency = QStringLiteral("USD");
            s.rate = 0;
            s.paymentType = QStringLiteral("partial");
        }) << "Set the company currency rate before confirming this invoice.";
        // The currency is still IQD, so the rate check passes and the amount paid is the only rule
        // broken.
        QTest::newRow("partial without an amount") << Change([](PurchaseComposerState& s) {
            s.paymentType = QStringLiteral("partial");
            s.paidAmount = QStringLiteral("0");
        }) << "Enter the partial amount paid.";
        QTest::newRow("all pass") << Change([](PurchaseComposerState&) {}) << QString();
    }

    void checksInOrder()
    {
        // The change is applied to a purchase that passes, so a refusal can only come from what
        // the row altered. A missing refusal is read as an empty text, which is what the "all
        // pass" row expects.
        QFETCH(Change, change);
        QFETCH(QString, message);
        PurchaseComposerState state = ready();
        change(state);
        QCOMPARE(state.saveRefusal(kEnglish).value_or(QString()), message);
    }

    void refusalsInTheInterfaceLanguage_data()
    {
        // The language is stored as an index: 0 Arabic, 1 English, 2 Kurdish. The rows therefore
        // also hold languageFromIndex to that numbering.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("noSupplier");
        QTest::addColumn<QString>("noItems");
        QTest::newRow("arabic") << 0 << QStringLiteral("اختر المورد أولاً.") << QStringLiteral("أضف بنداً واحداً على الأقل.");
        QTest::newRow("english") << 1 << QStringLiteral("Choose a supplier first.") << QStringLiteral("Add at least one item.");
        QTest::newRow("kurdish") << 2 << QStringLiteral("سەرەتا دابینکەر هەڵبژێرە.") << QStringLiteral("لانیکەم یەک ماددە زیاد بکە.");
    }

    void refusalsInTheInterfaceLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, noSupplier);
        QFETCH(QString, noItems);
        const PemuStrings strings(pemu::languageFromIndex(language));
        // The new purchase lacks both a supplier and lines, so the first refusal is about the
        // supplier. Choosing one uncovers the next check, and supplier 3 brings a currency that
        // has a rate.
        PurchaseComposerState state = newPurchase();
        QCOMPARE(state.saveRefusal(strings), std::optional<QString>(noSupplier));
        state.chooseSupplier(3);
        QCOMPARE(state.saveRefusal(strings), std::optional<QString>(noItems));
    }

    void theEditReasonCheck()
    {
        PurchaseComposerState state = editedPurchase(R"({"supplier_id":3,"currency":"IQD","items":[{"quantity":1,"cost":1}]})");
        // Blanks around the reason do not count: " ab " has two characters left and is refused,
        // while "abc" with three passes. The field and the save refusal word the same failure
        // differently, so both texts are checked.
        state.editReason = QStringLiteral(" ab ");
        QCOMPARE(state.formErrors(kEnglish).editReason, std::optional<QString>(QStringLiteral("Enter a short reason")));
        QCOMPARE(state.saveRefusal(kEnglish), std::optional<QString>(QStringLiteral("Add a short reason for this change.")));
        state.editReason = QStringLiteral("abc");
        QVERIFY(!state.formErrors(kEnglish).any());
        QCOMPARE(state.saveRefusal(kEnglish), std::nullopt);
    }

    void formChecks_data()
    {
        // The second column names the one field that must fail, and an empty text means that no
        // field may. The names must match those collected in formChecks.
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("field");
        QTest::newRow("no supplier") << Change([](PurchaseComposerState& s) { s.supplierId.reset(); }) << "supplier";
        // The amount paid is left at its starting value, which counts as nothing paid.
        QTest::newRow("partial 0") << Change([](PurchaseComposerState& s) {
            s.paymentType = QStringLiteral("partial");
        }) << "paidAmount";
        QTest::newRow("partial not finite") << Change([](PurchaseComposerState& s) {
            s.paymentType = QStringLiteral("partial");
            s.paidAmount = QStringLiteral("inf");
        }) << "paidAmount";
        // The payment type is still cash, so the typed "inf" plays no part and must not block the
        // form.
        QTest::newRow("hidden amount paid is not checked") << Change([](PurchaseComposerState& s) {
            s.paidAmount = QStringLiteral("inf");
        }) << "";
        QTest::newRow("discount not finite") << Change([](PurchaseComposerState& s) {
            s.discountType = QStringLiteral("fixed");
            s.discountValue = QStringLiteral("1e999");
        }) << "discountValue";
        QTest::newRow("expense not finite") << Change([](PurchaseComposerState& s) {
            s.expenses[3] = QStringLiteral("NaN");
        }) << "expense3";
        // Only infinities and NaN are refused. "abc" does not parse as a number at all and gets
        // through this check.
        QTest::newRow("an expense that is no number passes") << Change([](PurchaseComposerState& s) {
            s.expenses[3] = QStringLiteral("abc");
        }) << "";
    }

    void formChecks()
    {
        QFETCH(Change, change);
        QFETCH(QString, field);
        PurchaseComposerState state = ready();
        change(state);
        const pemu::PurchaseFormErrors errors = state.formErrors(kEnglish);
        // All failing fields are gathered before comparing, so an unexpected second error fails
        // the row too, not just a missing one. any() must agree with the list, or the form could
        // look valid while a field shows an error.
        QStringList failing;
        if (errors.supplier)
            failing << QStringLiteral("supplier");
        if (errors.paidAmount)
            failing << QStringLiteral("paidAmount");
        if (errors.discountValue)
            failing << QStringLiteral("discountValue");
        for (int i = 0; i < 5; ++i) {
            if (errors.expenses[std::size_t(i)])
                failing << QStringLiteral("expense%1").arg(i);
        }
        QCOMPARE(failing.join(QLatin1Char(',')), field);
        QCOMPARE(errors.any(), !field.isEmpty());
    }

    // Comparing the whole text fixes the key order and the kind of each number, such as 2.0
    // against 0. The cash amount is 2 x 100 + 2.5 x 10 = 225, sent as the text "225.00", and the
    // blanks around the notes are removed.
    void newPurchasePayloadInKeyOrder()
    {
        PurchaseComposerState state = ready();
        state.notes = QStringLiteral("  INV-7 ");
        state.importSessionId = 12;
        // The last argument is empty and the line takes its cost from cost_price, 10.
        Json line = pemu::purchases::catalogLine(Json::parse(R"({"id":5,"name":"Panadol","cost_price":10})"),
                                                 QStringLiteral("2.5"), QString());
        // A key the payload does not know must survive, and it lands at the end of the line.
        line["extra"] = "kept";
        state.items.push_back(line);
        const Json body = state.payload(std::string("11111111-2222-4333-8444-555555555555"));
        QCOMPARE(body.dump(),
                 std::string(R"({"operation_uuid":"11111111-2222-4333-8444-555555555555","branch_id":9,"supplier_id":5,)"
                             R"("date":"2026-03-14","notes":"INV-7","payment_type":"cash","paid_amount":"225.00",)"
                             R"("currency":"IQD","exchange_rate":1.0,"invoice_discount_type":"none","invoice_discount_value":0,)"
                             R"("shipping_expense":"0","customs_expense":"0","transport_expense":"0","labor_expense":"0",)"
                             R"("other_expense":"0","purchase_import_session_id":12,"items":[)"
                             R"({"type":"manual","description":"Gloves","quantity":2.0,"paid_quantity":2.0,)"
                             R"("bonus_quantity":0.0,"cost":100.0,"line_discount_type":"none","line_discount_value":0.0},)"
                             R"({"type":"product","product_id":5,"product_unit_id":null,"quantity":2.5,"paid_quantity":2.5,)"
                             R"("bonus_quantity":0.0,"cost":10.0,"sale_price":0.0,"batch_no":"","expiry_date":"",)"
                             R"("line_discount_type":"none","line_discount_value":0.0,"extra":"kept"}]})"));
    }

    // An edit carries edit_reason just before the expenses, with its outer blanks removed. The
    // list has no operation_uuid, and without an import session that key is left out too.
    void editPayloadHasAReasonAndNoOperationUuid()
    {
        PurchaseComposerState state = editedPurchase(R"({"supplier_id":3,"currency":"IQD","items":[{"quantity":1,"cost":1}]})");
        state.editReason = QStringLiteral(" price fix ");
        const Json body = state.payload();
        QCOMPARE(keysOf(body), (QStringList{"branch_id", "supplier_id", "date", "notes", "payment_type", "paid_amount",
                                            "currency", "exchange_rate", "invoice_discount_type",
                                            "invoice_discount_value", "edit_reason", "shipping_expense",
                                            "customs_expense", "transport_expense", "labor_expense", "other_expense",
                                            "items"}));
        QCOMPARE(body["edit_reason"], Json("price fix"));
    }

    // Without an argument, payload() makes a new id at each call, so whoever must send the same
    // operation again has to keep the body or pass the id in. The pattern is that of a version 4
    // UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
    void everyNewPayloadHasAFreshOperationUuid()
    {
        const PurchaseComposerState state = ready();
        const std::string first = state.payload()["operation_uuid"];
        const std::string second = state.payload()["operation_uuid"];
        QVERIFY(first != second);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(QString::fromStdString(first))
                    .hasMatch());
    }

    void paidAmountByPaymentType_data()
    {
        QTest::addColumn<QString>("paymentType");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("discountPercent");
        QTest::addColumn<QString>("expense");
        QTest::addColumn<QString>("sent");
        // The typed 999 is ignored for cash, and the total 1250.5 is written with two decimals.
        QTest::newRow("cash sends the total") << "cash" << "999" << "0" << "0" << "1250.50";
        // 1250.50 less 10 % (125.05) plus 100 of expenses: the total, not the lines' subtotal.
        QTest::newRow("cash pays the total after discount and expenses") << "cash" << "0" << "10" << "100" << "1225.45";
        QTest::newRow("credit sends 0 whatever is typed") << "credit" << "999" << "0" << "0" << "0";
        // A partial amount is sent exactly as typed, trailing blank included. As the next row
        // shows, it is not cut down to the total either.
        QTest::newRow("partial as typed") << "partial" << "300 " << "0" << "0" << "300 ";
        QTest::newRow("partial above the total") << "partial" << "5000" << "0" << "0" << "5000";
    }

    void paidAmountByPaymentType()
    {
        QFETCH(QString, paymentType);
        QFETCH(QString, typed);
        QFETCH(QString, discountPercent);
        QFETCH(QString, expense);
        QFETCH(QString, sent);
        PurchaseComposerState state = newPurchase();
        state.chooseSupplier(5);
        state.items.push_back(manual("1", "1250.5"));
        // The type is percent in all rows; where the percentage is 0 it leaves the total as it
        // was.
        state.discountType = QStringLiteral("percent");
        state.discountValue = discountPercent;
        state.expenses[0] = expense;
        state.paymentType = paymentType;
        state.paidAmount = typed;
        QCOMPARE(state.payload()["paid_amount"], Json(sent.toStdString()));
    }

    void invoiceDiscountAndExpensesAsSent()
    {
        PurchaseComposerState state = ready();
        // The discount type is still "none", so the typed 7.5 must not be sent. Setting the type
        // is what makes it count.
        state.discountValue = QStringLiteral("7.5");
        QCOMPARE(state.payload()["invoice_discount_value"], Json(0));
        state.discountType = QStringLiteral("percent");
        QCOMPARE(state.payload()["invoice_discount_value"], Json(7.5));
        // An empty expense is sent as an empty text but adds nothing to the total: 200 less 7.5 %
        // is 185.
        state.expenses[2] = QString();
        QCOMPARE(state.payload()["transport_expense"], Json(""));
        QCOMPARE(state.total(), 200 * 0.925);
    }

    void thePickedDayIsSent()
    {
        PurchaseComposerState state = ready();
        // Midnight is the other edge of the day: in a zone ahead of UTC, a conversion to UTC would
        // send the 30th.
        state.invoiceDate = QDateTime(QDate(2025, 12, 31), QTime(0, 0));
        QCOMPARE(state.payload()["date"], Json("2025-12-31"));
    }

    void noPayloadHoldsANonFiniteNumber()
    {
        PurchaseComposerState state = ready();
        state.items.push_back(manual("1", "1e400"));
        state.items.back()["sale_price"] = "inf";
        state.discountType = QStringLiteral("fixed");
        state.discountValue = QStringLiteral("NaN");
        const std::string text = state.payload().dump();
        // The JSON library writes a number that is not finite as null, so searching for that word
        // finds one anywhere in the body. This works only with manual lines, since a catalog line
        // may hold a null product_unit_id of its own.
        QVERIFY(text.find("null") == std::string::npos);
        const Json draft = state.draft(state.payload());
        QVERIFY(std::isfinite(draft["total"].get<double>()));
    }

    void theDraft()
    {
        PurchaseComposerState state = ready();
        state.inputs.offline = true;
        const Json body = state.payload(std::string("11111111-2222-4333-8444-555555555555"));
        // Time and draft id are passed in to make the result repeatable. The moment is given in
        // microseconds and written with six decimals, so ...123000 ends as .123000Z.
        const Json draft = state.draft(body, pemu::UtcTime::fromMicroseconds(1767322800123000),
                                       std::string("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"));
        QCOMPARE(keysOf(draft), (QStringList{"draft_id", "created_at", "supplier_name", "total", "currency", "payload"}));
        QCOMPARE(draft["created_at"], Json("2026-01-02T03:00:00.123000Z"));
        QCOMPARE(draft["supplier_name"], Json("Five"));
        QCOMPARE(draft["total"], Json(200.0));
        // The body goes into the draft unchanged, so its operation_uuid is kept along with it.
        QCOMPARE(draft["payload"], body);
        QVERIFY(!draft["payload"].contains("edit_reason"));
        // An id that is not in the supplier list gives an empty name rather than an error.
        state.chooseSupplier(99);
        QCOMPARE(state.draft(body)["supplier_name"], Json(""));
    }
};

// This main creates no application object, so a test added here cannot rely on an event loop. The
// include below brings in the generated code for the Q_OBJECT class and must come after it.
QTEST_APPLESS_MAIN(TestPurchaseComposerState)
#include "tst_purchasecomposerstate.moc"
