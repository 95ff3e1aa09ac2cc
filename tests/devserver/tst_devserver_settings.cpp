// The stand-in server's company settings: the one read, the three saves that keep what they
// receive, their field errors and rights, and the purchase options that carry the print group.
#include "devserver/SettingsRoutes.h"
#include "support/DevServerClient.h"

#include <QtTest>

using pemu::test::DevServerClient;
using Json = DevServerClient::Json;

// Test data columns hold their values by meta type, so Json has to be declared as one, at global
// scope and ahead of its first use in addColumn.
Q_DECLARE_METATYPE(Json)

class TestDevServerSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theReadHoldsTheFourGroups()
    {
        pemu::test::DevServerFixture server;
        DevServerClient owner(server, 1);
        const auto [status, answer] = owner.get("/settings");
        QCOMPARE(status, 200);
        const Json& data = answer["data"];
        QCOMPARE(data["company"]["name"], Json("صيدلية الشفاء"));
        QCOMPARE(data["currency"]["base_currency"], Json("IQD"));
        QCOMPARE(data["currency"]["can_change_base_currency"], Json(false));
        // The read lists the currencies as an array, while the save further down takes them as an
        // object keyed by code.
        QCOMPARE(data["currency"]["currencies"].size(), std::size_t(3));
        QVERIFY(data["cashier"].contains("sales_rounding_enabled"));
        QVERIFY(data["print"].contains("business_logo_url"));
    }

    void eachSaveKeepsWhatItReceived()
    {
        pemu::test::DevServerFixture server;
        DevServerClient owner(server, 1);
        // Rates may arrive as numbers or as text. The USD entry mixes both, so one save covers the
        // two forms.
        const Json currencies = Json::parse(R"({"base_currency": "IQD", "currencies": {
            "IQD": {"is_enabled": true, "customer_rate": 1, "store_rate": 1},
            "USD": {"is_enabled": true, "customer_rate": "1455.5", "store_rate": 1450},
            "SYP": {"is_enabled": true, "customer_rate": "0.2", "store_rate": 0.1}}})");
        QCOMPARE(owner.put("/settings/currencies", currencies).first, 200);
        // These three policies are the whole cashier group: the read below is compared with this
        // object as it stands, so an extra or missing key would fail.
        const Json cashier = Json::parse(R"({"below_cost_require_reason": false, "invoice_adjust_require_reason": true,
            "sales_rounding_enabled": true})");
        QCOMPARE(owner.put("/settings/cashier", cashier).first, 200);
        // The empty strings must come back as empty strings, not as null or left out. The \n sits
        // in a raw string, so it is JSON's own escape and becomes a line break when parsed.
        const Json print = Json::parse(R"({"business_name": "Nour", "business_phone": "0750", "business_address": "",
            "receipt_title": "Invoice", "tagline": "", "tax_number": "T-9", "footer_note": "Thanks\nAgain",
            "default_print_mode": "a4", "pos_print_behavior": "inline", "thermal_invoice_template": "thermal_5",
            "a4_invoice_template": "a4_7", "business_logo_url": "cdn.example/logo.png"})");
        QCOMPARE(owner.put("/settings/print", print).first, 200);

        // Must be a copy: the answer is a temporary that ends with this statement, and a reference
        // into it would dangle.
        const Json data = owner.get("/settings").second["data"];
        const Json& usd = data["currency"]["currencies"][1];
        // Sent as the text "1455.5" and read back as a number.
        QCOMPARE(usd["customer_rate"], Json(1455.5));
        QCOMPARE(usd["store_rate"], Json(1450));
        QCOMPARE(data["currency"]["currencies"][2]["is_enabled"], Json(true));
        QCOMPARE(data["cashier"], cashier);
        Json expectedPrint = print;
        // The save takes the sent address without an error, yet the read answers null for it;
        // every other key comes back as sent.
        expectedPrint["business_logo_url"] = nullptr;  // the logo is the web system's
        QCOMPARE(data["print"], expectedPrint);
    }

    void badBodiesAnswerFieldErrors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("body");
        QTest::addColumn<QString>("field");
        // Puts one USD entry into an otherwise valid body with the permitted base, so the only
        // thing that can be refused is that entry. The closing "}}" ends the currencies and the
        // body.
        const auto rates = [](const char* usd) {
            return Json::parse(std::string(R"({"base_currency": "IQD", "currencies": {"USD": )") + usd + "}}");
        };
        QTest::newRow("unknown base") << "/settings/currencies"
                                      << Json::parse(R"({"base_currency": "EUR", "currencies": {}})") << "base_currency";
        // USD is a currency the server knows, unlike EUR above; it is refused because the base
        // cannot be changed, and the error falls on the same field.
        QTest::newRow("locked base") << "/settings/currencies"
                                     << Json::parse(R"({"base_currency": "USD", "currencies": {}})") << "base_currency";
        QTest::newRow("no base") << "/settings/currencies" << Json::parse(R"({"currencies": {}})") << "base_currency";
        // The field is one flat key with dots in it, looked up as a whole in the errors, not a
        // path through nested objects.
        QTest::newRow("unknown code") << "/settings/currencies"
                                      << Json::parse(R"({"base_currency": "IQD", "currencies": {"EUR": {}}})")
                                      << "currencies.EUR";
        // A rate has to be above zero; zero itself is already an error.
        QTest::newRow("zero rate") << "/settings/currencies"
                                   << rates(R"({"is_enabled": true, "customer_rate": 0, "store_rate": 1})")
                                   << "currencies.USD.customer_rate";
        // Text is held to the same range as a number, so a minus sign inside quotes does not slip
        // past.
        QTest::newRow("negative text") << "/settings/currencies"
                                       << rates(R"({"is_enabled": true, "customer_rate": 1, "store_rate": "-3"})")
                                       << "currencies.USD.store_rate";
        QTest::newRow("typed words") << "/settings/currencies"
                                     << rates(R"({"is_enabled": true, "customer_rate": "abc", "store_rate": 1})")
                                     << "currencies.USD.customer_rate";
        // Empty text is an error of its own, neither taken as zero nor as a rate left out.
        QTest::newRow("empty text") << "/settings/currencies"
                                    << rates(R"({"is_enabled": true, "customer_rate": "", "store_rate": 1})")
                                    << "currencies.USD.customer_rate";
        // Policies are true or false only; words that sound like yes are not converted.
        QTest::newRow("policy text") << "/settings/cashier" << Json::parse(R"({"sales_rounding_enabled": "yes"})")
                                     << "sales_rounding_enabled";
        QTest::newRow("print mode") << "/settings/print" << Json::parse(R"({"default_print_mode": "a5"})")
                                    << "default_print_mode";
        // The highest A4 template accepted in the save test is a4_7; this is the next one up.
        QTest::newRow("template") << "/settings/print" << Json::parse(R"({"a4_invoice_template": "a4_8"})")
                                  << "a4_invoice_template";
        QTest::newRow("identity number") << "/settings/print" << Json::parse(R"({"business_name": 5})")
                                         << "business_name";
        // 5e-324 is the smallest positive double, so a bare "greater than zero" check would let it
        // through; the row asks for a real lower limit.
        QTest::newRow("a rate too small to mean anything") << "/settings/currencies"
                                     << rates(R"({"is_enabled": true, "customer_rate": 5e-324, "store_rate": 1})")
                                     << "currencies.USD.customer_rate";
        // 1e300 is still finite, so a check for infinity would not catch it; an upper limit has
        // to.
        QTest::newRow("a rate beyond any currency") << "/settings/currencies"
                                     << rates(R"({"is_enabled": true, "customer_rate": 1, "store_rate": 1e300})")
                                     << "currencies.USD.store_rate";
        // Each group keeps its own shape: a key it does not know is named and nothing is kept.
        QTest::newRow("cashier key of no policy") << "/settings/cashier" << Json::parse(R"({"foo": 1})") << "foo";
        // The known key is valid, so only x may be named, and the valid half must not be saved
        // either.
        QTest::newRow("cashier known and unknown") << "/settings/cashier"
                                                   << Json::parse(R"({"sales_rounding_enabled": true, "x": {}})") << "x";
        QTest::newRow("print key of no setting") << "/settings/print"
                                                 << Json::parse(R"({"business_name": "N", "logo_bytes": "AAAA"})")
                                                 << "logo_bytes";
        // Text is accepted for this key in the save test although it is not kept; a number is
        // refused.
        QTest::newRow("print logo of another type") << "/settings/print" << Json::parse(R"({"business_logo_url": 7})")
                                                    << "business_logo_url";
    }

    void badBodiesAnswerFieldErrors()
    {
        QFETCH(QString, path);
        QFETCH(Json, body);
        QFETCH(QString, field);
        pemu::test::DevServerFixture server;
        DevServerClient owner(server, 1);
        // The whole answer is remembered, so a change in any group, not only the one addressed,
        // would show at the end.
        const Json before = owner.get("/settings").second;
        const auto [status, answer] = owner.put(path.toStdString(), body);
        QCOMPARE(status, 422);
        QVERIFY2(answer["errors"].contains(field.toStdString()), answer.dump().c_str());
        // Exactly one error: the valid fields sent along with the bad one must not be blamed.
        QCOMPARE(answer["errors"].size(), std::size_t(1));
        QVERIFY(answer["message"].is_string());
        QCOMPARE(owner.get("/settings").second, before);
    }

    // A key the server holds beyond the ones named (a newer server's) keeps its kind.
    void keysTheServerHoldsKeepTheirKind()
    {
        pemu::test::DevServerFixture server;
        DevServerClient owner(server, 1);
        // Plants a numeric key straight into the stored cashier group, the second of the three
        // groups handed to the callback, as no save could add it: unknown keys are refused.
        server.server().module<pemu::devserver::SettingsRoutes>()->withSettings(
            [](Json&, Json& cashier, Json&) { cashier["shift_limit"] = 3; });
        // Number for number is accepted, so the held value moves from 3 to 5.
        QCOMPARE(owner.put("/settings/cashier", Json::parse(R"({"shift_limit": 5})")).first, 200);
        // An object in place of a number is refused, and the 5 saved before must survive it.
        const auto [status, answer] = owner.put("/settings/cashier", Json::parse(R"({"shift_limit": {"hours": 8}})"));
        QCOMPARE(status, 422);
        QVERIFY(answer["errors"].contains("shift_limit"));
        QCOMPARE(owner.get("/settings").second["data"]["cashier"]["shift_limit"], Json(5));
    }

    void rightsAreChecked()
    {
        pemu::test::DevServerFixture server;
        DevServerClient cashier(server, 2);  // no settings rights
        DevServerClient manager(server, 3);  // no settings rights either
        QCOMPARE(cashier.get("/settings").first, 403);
        // An empty body has no field to complain about, so the 403 can only come from the missing
        // right.
        QCOMPARE(manager.put("/settings/cashier", Json::object()).first, 403);
        // The client made earlier is used again afterwards, so the server has to look up rights on
        // each request and not when the client is set up.
        server.server().withData([](pemu::devserver::DemoData& data) {
            data.users[1].permissions.push_back("settings.view");
        });
        QCOMPARE(cashier.get("/settings").first, 200);
        // The right to view opens the read but not the saves.
        QCOMPARE(cashier.put("/settings/cashier", Json::object()).first, 403);
    }

    void purchaseOptionsCarryTheSavedPrintGroup()
    {
        pemu::test::DevServerFixture server;
        DevServerClient owner(server, 1);
        // Starts from the group as read and sends it back whole with two values changed, so the
        // later comparison covers every key, including those left alone.
        Json print = owner.get("/settings").second["data"]["print"];
        print["business_name"] = "Nour Pharmacy";
        print["tax_number"] = "TX-1";
        QCOMPARE(owner.put("/settings/print", print).first, 200);
        const auto [status, options] = owner.get("/purchase-options?branch_id=1");
        QCOMPARE(status, 200);
        QCOMPARE(options["data"]["print_settings"], print);
    }
};

QTEST_GUILESS_MAIN(TestDevServerSettings)
#include "tst_devserver_settings.moc"
