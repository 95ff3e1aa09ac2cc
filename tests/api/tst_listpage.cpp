#include "core/api/ListPage.h"

#include <QtTest>

using namespace pemu;

class TestListPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsAndMetaToleratePartialAnswers()
    {
        const Json answer = Json::parse(R"({"data":[{"id":1},3,null,{"id":2}],"meta":{"current_page":2}})");
        QCOMPARE(listPageRows(answer), Json::parse(R"([{"id":1},{"id":2}])"));
        QCOMPARE(listPageMeta(answer), Json::parse(R"({"current_page":2})"));
        QCOMPARE(listPageRows(Json::object()), Json::array());
        QCOMPARE(listPageRows(Json::parse(R"({"data":{"id":1}})")), Json::array());
        QCOMPARE(listPageMeta(Json::parse(R"({"meta":[1]})")), Json::object());
        QCOMPARE(listPageMeta(Json::array()), Json::object());
    }

    void summariesComeAsAListOrOneObject_data()
    {
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("summaries");
        QTest::newRow("list") << R"({"summary":[{"currency":"IQD"},7,{"currency":"USD"}]})"
                              << R"([{"currency":"IQD"},{"currency":"USD"}])";
        QTest::newRow("one object") << R"({"summary":{"product_count":4}})" << R"([{"product_count":4}])";
        QTest::newRow("absent") << R"({})" << R"([])";
        QTest::newRow("text") << R"({"summary":"none"})" << R"([])";
    }

    void summariesComeAsAListOrOneObject()
    {
        QFETCH(QString, meta);
        QFETCH(QString, summaries);
        QCOMPARE(listPageSummaries(Json::parse(meta.toStdString())), Json::parse(summaries.toStdString()));
    }

    void dateKeysArePaddedCalendarFields()
    {
        QCOMPARE(dateKey(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
        QCOMPARE(dateKey(QDate(2025, 12, 31)), QStringLiteral("2025-12-31"));
        QCOMPARE(dateKey(QDate(987, 1, 9)), QStringLiteral("0987-01-09"));
        QCOMPARE(dateKey(QDate()), QString());
    }
};

QTEST_GUILESS_MAIN(TestListPage)
#include "tst_listpage.moc"
