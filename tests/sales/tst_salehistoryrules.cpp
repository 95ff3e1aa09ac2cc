// The rules of the sales history and of returns, without a window: labels, tiles, summary
// cards, filter choices, the date-range proposal, permissions and the return request body.
#include "core/widgets/BidiText.h"
#include "features/sales/SaleHistory.h"
#include "features/sales/SaleReturn.h"

#include <QtTest>

using namespace pemu;

namespace {

const PemuStrings english(PemuLanguage::english);

Json options(const char* extra = "{}")
{
    Json made = Json::parse(R"({"base_currency":"IQD","base_decimals":0})");
    made.update(Json::parse(extra));
    return made;
}

Json items()
{
    return Json::parse(R"([{"sale_item_id":11,"name":"Paracetamol","remaining_quantity":2,"unit":"Box"},
                           {"sale_item_id":12,"name":"Syrup","remaining_quantity":"1.5","unit":"Bottle"}])");
}

}  // namespace

class TestSaleHistoryRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paymentTypesAreLabelled_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("cash") << "cash" << "Cash";
        QTest::newRow("card") << "card" << "Card";
        QTest::newRow("credit") << "credit" << "Credit";
        QTest::newRow("partial") << "partial" << "Partially paid";
        QTest::newRow("transfer") << "transfer" << "Transfer";
        QTest::newRow("other") << "cheque" << "cheque";
    }

    void paymentTypesAreLabelled()
    {
        QFETCH(QString, value);
        QFETCH(QString, label);
        QCOMPARE(sales::paymentTypeLabel(english, Json(value.toStdString())), label);
    }

    void invoiceTilesShowTheRowAsSent()
    {
        const Json row = Json::parse(R"({"id":7,"customer_name":"Sara","date":"2026-12-14","payment_type":"card",
                                         "total":"12250.4","currency":null})");
        const sales::InvoiceTileTexts texts = sales::invoiceTileTexts(english, row, options());
        QCOMPARE(texts.title, QStringLiteral("Invoice ") + pemu::bidi::isolated(QStringLiteral("#7")));  // the code kept whole
        QCOMPARE(pemu::bidi::withoutMarks(texts.subtitle), QStringLiteral("Sara • 2026-12-14 • Card"));
        QCOMPARE(texts.amount, pemu::bidi::isolated(QStringLiteral("12250 IQD")));
        const Json usd = Json::parse(R"({"id":8,"invoice_no":"S-9","total":10.5,"currency":"USD"})");
        const sales::InvoiceTileTexts second = sales::invoiceTileTexts(english, usd, options(R"({"base_decimals":2})"));
        QCOMPARE(pemu::bidi::withoutMarks(second.title), QStringLiteral("Invoice #S-9"));
        QCOMPARE(pemu::bidi::withoutMarks(second.subtitle), QStringLiteral(" •  • "));
        QCOMPARE(pemu::bidi::withoutMarks(second.amount), QStringLiteral("10.50 USD"));
    }

    void summaryCardsUseTheBaseCurrencyWhenTheEntryHasNone()
    {
        const Json entry = Json::parse(R"({"invoice_count":12,"sales_total":1000.5,"paid_total":"400",
                                           "due_total":600.5,"returned_total":null})");
        const sales::SummaryCardTexts texts = sales::summaryCardTexts(english, entry, options(R"({"base_decimals":2})"));
        QCOMPARE(texts.heading, QStringLiteral("Results summary • 12 Invoice"));
        QCOMPARE(texts.amounts, QStringList({"Total: 1000.50 IQD", "Paid: 400.00 IQD", "Balance due: 600.50 IQD",
                                             "Total returned: 0.00 IQD"}));
        QCOMPARE(sales::summaryCardTexts(english, Json::object(), options()).heading,
                 QStringLiteral("Results summary • 0 Invoice"));
    }

    void theCurrencyFilterNeedsTwoCurrencies()
    {
        QVERIFY(sales::currencyChoices(english, options()).empty());
        QVERIFY(sales::currencyChoices(english, options(R"({"currencies":[{"code":"IQD"}]})")).empty());
        const auto choices = sales::currencyChoices(
            english, options(R"({"currencies":[{"code":"IQD","name":"Iraqi dinar"},7,{"code":"USD"}]})"));
        QCOMPARE(choices.size(), std::size_t(3));
        QCOMPARE(choices[0], sales::FilterChoice(QString(), QStringLiteral("All currencies")));
        QCOMPARE(choices[1], sales::FilterChoice(QStringLiteral("IQD"), QStringLiteral("Iraqi dinar (IQD)")));
        QCOMPARE(choices[2], sales::FilterChoice(QStringLiteral("USD"), QStringLiteral("USD (USD)")));
        QCOMPARE(sales::paymentStatusChoices(english).front().second, QStringLiteral("All statuses"));
        QCOMPARE(sales::paymentTypeChoices(english).size(), std::size_t(6));
    }

    void theDatePickerProposesThisMonthUpToToday()
    {
        const QDate today(2026, 12, 16);
        sales::HistoryRangeProposal proposal = sales::historyRangeProposal(std::nullopt, std::nullopt, today);
        QCOMPARE(proposal.start, QDate(2026, 12, 1));
        QCOMPARE(proposal.end, today);
        QCOMPARE(proposal.first, QDate(2000, 1, 1));
        QCOMPARE(proposal.last, QDate(2027, 12, 31));
        proposal = sales::historyRangeProposal(QStringLiteral("2026-11-20"), QStringLiteral("garbage"), today);
        QCOMPARE(proposal.start, QDate(2026, 11, 20));
        QCOMPARE(proposal.end, today);
        // A start after the end is moved to the end.
        proposal = sales::historyRangeProposal(QStringLiteral("2026-12-10"), QStringLiteral("2026-12-05"), today);
        QCOMPARE(proposal.start, QDate(2026, 12, 5));
        QCOMPARE(sales::dateRangeLabel(english, std::nullopt, std::nullopt), QStringLiteral("All dates"));
        QCOMPARE(sales::dateRangeLabel(english, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-16")),
                 pemu::bidi::isolated(QStringLiteral("2026-12-01")) + QStringLiteral(" — ")
                     + pemu::bidi::isolated(QStringLiteral("2026-12-16")));
    }

    void saleDetailsAreShownAsSent()
    {
        const Json detail = Json::parse(R"({"items":[{"name":"Paracetamol","quantity":2.0,"price":1500,"line_total":3000},
                                                     "x",{"quantity":1}],"total":4500,"currency":"IQD"})");
        const sales::SaleDetailTexts texts = sales::saleDetailTexts(english, detail, 1005, options());
        QCOMPARE(pemu::bidi::withoutMarks(texts.title), QStringLiteral("Invoice #1005"));
        QCOMPARE(texts.lines.size(), std::size_t(2));
        QCOMPARE(texts.lines[0].quantityAndPrice, QStringLiteral("2.0 × 1500 IQD"));
        QCOMPARE(texts.lines[0].lineTotal, QStringLiteral("3000"));
        QCOMPARE(texts.lines[1].name, QString());
        QCOMPARE(texts.lines[1].quantityAndPrice, QStringLiteral("1 × 0 IQD"));
        QCOMPARE(texts.total, QStringLiteral("4500 IQD"));
        QCOMPARE(texts.due, QStringLiteral("0"));
    }

    void returnPermissionsFollowTheSession_data()
    {
        QTest::addColumn<bool>("sameSession");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("permitted");
        QTest::newRow("open session, can_return") << true << R"({"can_return":true})" << true;
        QTest::newRow("open session, only historical") << true << R"({"can_historical_return":true})" << false;
        QTest::newRow("older sale, only can_return") << false << R"({"can_return":true})" << false;
        QTest::newRow("older sale, historical") << false << R"({"can_historical_return":true})" << true;
        QTest::newRow("text true is no right") << false << R"({"can_historical_return":"true"})" << false;
    }

    void returnPermissionsFollowTheSession()
    {
        QFETCH(bool, sameSession);
        QFETCH(QString, rights);
        QFETCH(bool, permitted);
        const Json returnable = Json{{"same_session", sameSession}};
        QCOMPARE(sales::returnPermitted(returnable, Json::parse(rights.toStdString())), permitted);
    }

    void returnableItemsNeedANumericLineId()
    {
        const Json returnable = Json::parse(R"({"items":[{"sale_item_id":1},{"sale_item_id":"2"},3,{"name":"x"}]})");
        QCOMPARE(sales::returnableItems(returnable), Json::parse(R"([{"sale_item_id":1}])"));
        QCOMPARE(sales::returnableItems(Json::object()), Json::array());
        QCOMPARE(sales::returnInvoiceText(Json::object(), 77), QStringLiteral("77"));
        QCOMPARE(sales::returnInvoiceText(Json::parse(R"({"invoice_no":1077})"), 77), QStringLiteral("1077"));
    }

    void returnQuantitiesAreChecked_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("outcome");  // the body's items, or the refusal
        QTest::newRow("the whole remainder") << QStringList{"2", ""} << "broken" << R"([{"sale_item_id":11,"quantity":2.0}])";
        QTest::newRow("within the tolerance") << QStringList{"2.0000005", ""} << "broken"
                                              << R"([{"sale_item_id":11,"quantity":2.0000005}])";
        QTest::newRow("lenient remaining text") << QStringList{"", " 1.5 "} << "broken"
                                                << R"([{"sale_item_id":12,"quantity":1.5}])";
        QTest::newRow("just past the tolerance") << QStringList{"2.000002", ""} << "broken" << "hint";
        QTest::newRow("a little further past") << QStringList{"2.00005", ""} << "broken" << "hint";
        QTest::newRow("above the remainder") << QStringList{"2.01", ""} << "broken" << "hint";
        QTest::newRow("second over, first fine") << QStringList{"1", "3"} << "broken" << "hint";
        QTest::newRow("huge") << QStringList{"1e400", ""} << "broken" << "hint";
        QTest::newRow("infinity") << QStringList{"inf", ""} << "broken" << "hint";
        QTest::newRow("minus infinity") << QStringList{"-Infinity", ""} << "broken" << "hint";
        QTest::newRow("not a number") << QStringList{"nan", "1"} << "broken" << "hint";
        QTest::newRow("text counts as nothing") << QStringList{"abc", "1"} << "broken" << R"([{"sale_item_id":12,"quantity":1.0}])";
        QTest::newRow("zero, negative, empty") << QStringList{"0", "-1"} << "broken" << "required";
        QTest::newRow("blank reason") << QStringList{"1", ""} << "   " << "required";
    }

    void returnQuantitiesAreChecked()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, reason);
        QFETCH(QString, outcome);
        const auto checked = sales::returnRequestBody(4, items(), typed, reason, QStringLiteral("cash"));
        if (outcome == "hint") {
            QCOMPARE(std::get<sales::ReturnRefusal>(checked), sales::ReturnRefusal::quantityAboveRemaining);
        } else if (outcome == "required") {
            QCOMPARE(std::get<sales::ReturnRefusal>(checked), sales::ReturnRefusal::reasonOrQuantityMissing);
        } else {
            QCOMPARE(std::get<Json>(checked)["items"], Json::parse(outcome.toStdString()));
        }
    }

    void theReturnBodyKeepsItsKeyOrder()
    {
        const auto checked = sales::returnRequestBody(4, items(), {"1", "0.5"}, QStringLiteral("  wrong size "),
                                                      QStringLiteral("card"));
        QCOMPARE(QString::fromStdString(std::get<Json>(checked).dump()),
                 QStringLiteral(R"({"branch_id":4,"reason":"wrong size","refund_payment_type":"card",)"
                                R"("items":[{"sale_item_id":11,"quantity":1.0},{"sale_item_id":12,"quantity":0.5}]})"));
    }
};

QTEST_GUILESS_MAIN(TestSaleHistoryRules)
#include "tst_salehistoryrules.moc"
