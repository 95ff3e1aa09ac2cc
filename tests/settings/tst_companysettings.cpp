// The rules of the company settings without a window: reading the answer, what the currency and
// print controls show, and the exact body of each group's save.
#include "features/settings/CompanySettings.h"

#include <QtTest>

using namespace pemu;

// Lets Json be used as a column type in the test tables. The macro has to stand outside any
// namespace and before the first use of the type.
Q_DECLARE_METATYPE(Json)

class TestCompanySettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A missing group, a null group and an answer without "data" all give an empty object, so
    // later code can look up keys without checking for null first. A group that is present is kept
    // as sent.
    void missingOrNullGroupsAreEmptyRecords()
    {
        const CompanySettings none = companySettingsFromAnswer(Json::object());
        QCOMPARE(none.currency, Json::object());
        QCOMPARE(none.print, Json::object());
        const CompanySettings nulls = companySettingsFromAnswer(
            Json::parse(R"({"data": {"company": {"name": "N"}, "currency": null, "cashier": {"x": 1}}})"));
        QCOMPARE(nulls.company["name"], Json("N"));
        QCOMPARE(nulls.currency, Json::object());
        QCOMPARE(nulls.cashier, Json::parse(R"({"x": 1})"));
    }

    // Null is forgiven, but any other kind that is not an object rejects the whole load instead of
    // falling back to an empty record. The first row applies this to "data" itself.
    void groupsOfAnotherKindFailTheLoad_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::newRow("data a list") << Json::parse(R"({"data": []})");
        QTest::newRow("currency a text") << Json::parse(R"({"data": {"currency": "IQD"}})");
        QTest::newRow("cashier a number") << Json::parse(R"({"data": {"cashier": 1}})");
        QTest::newRow("print a list") << Json::parse(R"({"data": {"print": [1]}})");
    }
    void groupsOfAnotherKindFailTheLoad()
    {
        QFETCH(Json, answer);
        QVERIFY_THROWS_EXCEPTION(SettingsFormatError, companySettingsFromAnswer(answer));
    }

    // The options are the listed codes, or the held code if the list is missing or empty, or IQD
    // if nothing is held. The held code is shown when it is among the options, otherwise the first
    // option is.
    void baseCurrencyChoice_data()
    {
        QTest::addColumn<Json>("currency");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("changeable");
        QTest::newRow("empty record") << Json::object() << QStringList{"IQD"} << "IQD" << false;
        QTest::newRow("held among options")
            << Json::parse(R"({"base_currency": "USD", "base_currency_options": ["IQD", "USD"],
                               "can_change_base_currency": true})")
            << QStringList{"IQD", "USD"} << "USD" << true;
        // EUR is held but not offered, so the control shows IQD, the first option. The missing
        // unlock key means the currency cannot be changed.
        QTest::newRow("held not among options")
            << Json::parse(R"({"base_currency": "EUR", "base_currency_options": ["IQD", "USD"]})")
            << QStringList{"IQD", "USD"} << "IQD" << false;
        // Only the JSON value true unlocks the choice; the text "true" does not.
        QTest::newRow("unlock is not true")
            << Json::parse(R"({"base_currency": "IQD", "can_change_base_currency": "true"})") << QStringList{"IQD"}
            << "IQD" << false;
        QTest::newRow("empty options offer the held one")
            << Json::parse(R"({"base_currency": "USD", "base_currency_options": []})") << QStringList{"USD"} << "USD"
            << false;
    }
    void baseCurrencyChoice()
    {
        QFETCH(Json, currency);
        QFETCH(QStringList, options);
        QFETCH(QString, shown);
        QFETCH(bool, changeable);
        QCOMPARE(baseCurrencyOptions(currency), options);
        QCOMPARE(shownBaseCurrency(currency), shown);
        QCOMPARE(canChangeBaseCurrency(currency), changeable);
    }

    // Numbers appear without added decimals, so 1450 stays "1450", while null and missing rates
    // show "0". Text is shown exactly as held, even " 12a", so half-typed input is neither trimmed
    // nor lost.
    void rateFieldsShowTheHeldValue()
    {
        const Json rate = Json::parse(R"({"code": "USD", "customer_rate": 1450, "store_rate": 1450.5})");
        QCOMPARE(rateFieldText(rate, "customer_rate"), QStringLiteral("1450"));
        QCOMPARE(rateFieldText(rate, "store_rate"), QStringLiteral("1450.5"));
        QCOMPARE(rateFieldText(Json::parse(R"({"customer_rate": null})"), "customer_rate"), QStringLiteral("0"));
        QCOMPARE(rateFieldText(Json::object(), "store_rate"), QStringLiteral("0"));
        QCOMPARE(rateFieldText(Json::parse(R"({"store_rate": " 12a"})"), "store_rate"), QStringLiteral(" 12a"));
    }

    // The list of currencies becomes an object keyed by code, and the entry that is not a record
    // is skipped. USD occurs twice: the later record supplies the values, but the key keeps its
    // first place, ahead of SYP. Rates go out unvalidated, "1500x" as text and 1490.0 as a real,
    // and missing ones are sent as the text "0". The option list and the unlock flag are left out.
    void currencyBodySendsRatesAsHeld()
    {
        const Json currency = Json::parse(R"({
            "base_currency": "IQD", "base_currency_options": ["IQD"], "can_change_base_currency": false,
            "currencies": [
                {"code": "IQD", "is_enabled": true, "customer_rate": 1, "store_rate": 1},
                {"code": "USD", "is_enabled": "yes", "customer_rate": 1450, "store_rate": "", "name": "dollar"},
                "not a record",
                {"code": "SYP", "is_enabled": true},
                {"code": "USD", "is_enabled": true, "customer_rate": "1500x", "store_rate": 1490.0}
            ]})");
        QCOMPARE(QString::fromStdString(currencySaveBody(currency).dump()),
                 QStringLiteral(R"({"base_currency":"IQD","currencies":{)"
                                R"("IQD":{"is_enabled":true,"customer_rate":1,"store_rate":1},)"
                                R"("USD":{"is_enabled":true,"customer_rate":"1500x","store_rate":1490.0},)"
                                R"("SYP":{"is_enabled":true,"customer_rate":"0","store_rate":"0"}}})"));
    }

    // Both keys are sent even when nothing is held: the base as null and the currencies as an
    // empty object, not an empty list.
    void currencyBodyWithoutABaseSendsNull()
    {
        QCOMPARE(QString::fromStdString(currencySaveBody(Json::object()).dump()),
                 QStringLiteral(R"({"base_currency":null,"currencies":{}})"));
    }

    void theBaseRowFollowsTheHeldCode()
    {
        const Json currency = Json::parse(R"({"base_currency": "USD"})");
        QVERIFY(isBaseCurrencyRate(Json::parse(R"({"code": "USD"})"), currency));
        QVERIFY(!isBaseCurrencyRate(Json::parse(R"({"code": "IQD"})"), currency));
        QCOMPARE(currencyName(QStringLiteral("SYP"), PemuStrings(PemuLanguage::english)), QStringLiteral("Syrian pound"));
        // A code without a translation is shown as the code itself, whatever the language.
        QCOMPARE(currencyName(QStringLiteral("EUR"), PemuStrings(PemuLanguage::arabic)), QStringLiteral("EUR"));
    }

    // The body starts from the held record, so keys that the form does not know, such as "custom",
    // survive the save. Only the identity texts are replaced, after trimming blanks, tabs and line
    // breaks at both ends; the line break inside the footer note stays.
    void printBodyTrimsIdentityAndKeepsEverythingElse()
    {
        const Json print = Json::parse(R"({"business_name": "Old", "tagline": null, "default_print_mode": "a5",
            "business_logo_url": "cdn.example/logo.png", "custom": [1, 2]})");
        std::map<QString, QString> fields;
        // Fills every identity field from the record first, as an untouched form would hold it. A
        // null tagline becomes an empty text here and is therefore saved as "" rather than null.
        for (const char* key : kIdentityKeys)
            fields[QString::fromLatin1(key)] = identityFieldText(print, key);
        QCOMPARE(fields[QStringLiteral("tagline")], QString());
        fields[QStringLiteral("business_name")] = QStringLiteral("  Nour\t");
        fields[QStringLiteral("footer_note")] = QStringLiteral("\n Thanks\nagain \n");
        // Keys already in the record keep their place and new ones are appended. business_phone
        // comes before business_address, so the appended keys do not follow the sorted order of
        // the map.
        QCOMPARE(QString::fromStdString(printSaveBody(print, fields).dump()),
                 QStringLiteral(R"({"business_name":"Nour","tagline":"","default_print_mode":"a5",)"
                                R"("business_logo_url":"cdn.example/logo.png","custom":[1,2],)"
                                R"("business_phone":"","business_address":"","receipt_title":"",)"
                                R"("tax_number":"","footer_note":"Thanks\nagain"})"));
    }

    // With an empty map the identity keys are not added as blanks; otherwise saving before the
    // fields are filled would wipe the stored texts.
    void printBodyBeforeAnyFieldsIsTheRecord()
    {
        const Json print = Json::parse(R"({"a4_invoice_template": "a4_3"})");
        QCOMPARE(printSaveBody(print, {}), print);
    }

    // Each expected list follows the order of printChoices: print mode, print behaviour, thermal
    // template, A4 template. A missing or unknown value shows the first option of its choice.
    void choicesShowTheirFirstOptionForUnknownValues_data()
    {
        QTest::addColumn<Json>("print");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("missing") << Json::object() << QStringList{"thermal", "ask", "thermal_1", "a4_1"};
        // Uses the last template of each kind, thermal_5 and a4_7. The next row steps just outside
        // the ranges with thermal_6 and a4_0, and also tries a number where a text belongs.
        QTest::newRow("held") << Json::parse(R"({"default_print_mode": "a4", "pos_print_behavior": "disabled",
                                                 "thermal_invoice_template": "thermal_5", "a4_invoice_template": "a4_7"})")
                              << QStringList{"a4", "disabled", "thermal_5", "a4_7"};
        QTest::newRow("unknown") << Json::parse(R"({"default_print_mode": 1, "pos_print_behavior": "later",
                                                    "thermal_invoice_template": "thermal_6", "a4_invoice_template": "a4_0"})")
                                 << QStringList{"thermal", "ask", "thermal_1", "a4_1"};
    }
    void choicesShowTheirFirstOptionForUnknownValues()
    {
        QFETCH(Json, print);
        QFETCH(QStringList, shown);
        QStringList got;
        for (const PrintChoice& choice : printChoices(PemuStrings(PemuLanguage::english)))
            got << shownChoice(print, choice);
        QCOMPARE(got, shown);
    }

    void templatesAreNamedInEachLanguage()
    {
        // Index 3 is the A4 template choice, and the second part of an option is its label, so
        // this reads the label of the last template. Reordering the choices would break it.
        const auto last = [](PemuLanguage language) { return printChoices(PemuStrings(language))[3].options.back().second; };
        QCOMPARE(last(PemuLanguage::english), QStringLiteral("Template 7"));
        QCOMPARE(last(PemuLanguage::arabic), QStringLiteral("قالب 7"));
        QCOMPARE(last(PemuLanguage::kurdish), QStringLiteral("قاڵب 7"));
    }

    // A policy is on only for the JSON value true: the number 1 and a missing key both count as
    // off. The logo check is looser, since an empty text still counts as an address and null does
    // not.
    void policiesAndLogoNote()
    {
        const Json cashier = Json::parse(R"({"below_cost_require_reason": true, "sales_rounding_enabled": 1})");
        QVERIFY(policyOn(cashier, "below_cost_require_reason"));
        QVERIFY(!policyOn(cashier, "sales_rounding_enabled"));
        QVERIFY(!policyOn(cashier, "invoice_adjust_require_reason"));
        QVERIFY(hasLogoAddress(Json::parse(R"({"business_logo_url": ""})")));
        QVERIFY(!hasLogoAddress(Json::parse(R"({"business_logo_url": null})")));
    }
};

QTEST_GUILESS_MAIN(TestCompanySettings)
#include "tst_companysettings.moc"
