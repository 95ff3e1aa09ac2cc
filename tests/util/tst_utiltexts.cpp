#include "core/util/FormEncoding.h"
#include "core/util/NumberText.h"
#include "core/util/UtcTime.h"
#include "core/util/Uuid.h"

#include <QDate>
#include <QRegularExpression>
#include <QTest>

#include <set>

using namespace pemu;

class UtilTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixedText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact tie rounds away") << 0.125 << 2 << "0.13";
        QTest::newRow("double below the tie") << 2.675 << 2 << "2.67";
        QTest::newRow("negative tie") << -2.5 << 0 << "-3";
        QTest::newRow("positive tie") << 2.5 << 0 << "3";
        QTest::newRow("carry into integer") << 9.995 << 2 << "9.99";  // 9.99499999...
        QTest::newRow("carry all nines") << 99.5 << 0 << "100";
        QTest::newRow("negative tiny is zero") << -0.001 << 2 << "0.00";
        QTest::newRow("whole") << 1500.0 << 0 << "1500";
        QTest::newRow("padding") << 1.5 << 3 << "1.500";
        QTest::newRow("large") << 123456789.125 << 2 << "123456789.13";
    }
    void fixedText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(pemu::fixedText(value, decimals)), expected);
    }

    void valueTextForms_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << R"("abc")" << "abc";
        QTest::newRow("integer") << "12" << "12";
        QTest::newRow("whole real") << "12.0" << "12.0";
        QTest::newRow("real") << "0.1" << "0.1";
        QTest::newRow("true") << "true" << "true";
        QTest::newRow("null") << "null" << "null";
        QTest::newRow("negative id") << "-1700000000000000" << "-1700000000000000";
    }
    void valueTextForms()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(valueText(Json::parse(json.toStdString()))), expected);
        QCOMPARE(QString::fromStdString(valueText(nullptr)), QString("null"));
    }

    void shortestReal()
    {
        QCOMPARE(shortestRealText(100), std::string("100.0"));
        QCOMPARE(shortestRealText(12.5), std::string("12.5"));
        QCOMPARE(shortestRealText(0.1), std::string("0.1"));
    }

    void readers_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("lenient");
        QTest::addColumn<bool>("strictPresent");
        QTest::newRow("integer") << "3" << 3.0 << true;
        QTest::newRow("real") << "2.5" << 2.5 << true;
        QTest::newRow("numeric text") << R"(" 7.25 ")" << 7.25 << false;
        QTest::newRow("garbage text") << R"("abc")" << 0.0 << false;
        QTest::newRow("overflow text") << R"("1e400")" << 0.0 << false;
        QTest::newRow("inf text") << R"("inf")" << 0.0 << false;
        QTest::newRow("nan text") << R"("nan")" << 0.0 << false;
        QTest::newRow("hex text") << R"("0x10")" << 0.0 << false;
        QTest::newRow("null") << "null" << 0.0 << false;
        QTest::newRow("bool") << "true" << 0.0 << false;
    }
    void readers()
    {
        QFETCH(QString, json);
        QFETCH(double, lenient);
        QFETCH(bool, strictPresent);
        const Json value = Json::parse(json.toStdString());
        QCOMPARE(lenientNumber(value), lenient);
        QCOMPARE(strictNumber(value).has_value(), strictPresent);
    }

    void truncation()
    {
        QCOMPARE(truncatedInteger(Json(3.9)).value(), 3LL);
        QCOMPARE(truncatedInteger(Json(-3.9)).value(), -3LL);
        QCOMPARE(truncatedInteger(Json(7)).value(), 7LL);
        QVERIFY(!truncatedInteger(Json("7")).has_value());
        QVERIFY(!truncatedInteger(Json(1e300)).has_value());
    }

    void formEncoding()
    {
        QCOMPARE(formEncode("a b-_.!~*'()"), std::string("a+b-_.!~*'()"));
        QCOMPARE(formEncode("x&y=z/"), std::string("x%26y%3Dz%2F"));
        QCOMPARE(formEncode("دواء"), std::string("%D8%AF%D9%88%D8%A7%D8%A1"));
        QCOMPARE(formQuery({{"branch_id", "3"}, {"q", ""}, {"total_from", "100.0"}}),
                 std::string("branch_id=3&q&total_from=100.0"));
    }

    void uuidShape()
    {
        const QRegularExpression shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        std::set<std::string> seen;
        for (int i = 0; i < 200; ++i) {
            const std::string id = uuidV4();
            QVERIFY2(shape.match(QString::fromStdString(id)).hasMatch(), id.c_str());
            seen.insert(id);
        }
        QCOMPARE(seen.size(), std::size_t(200));
        std::array<std::uint8_t, 16> ones{};
        ones.fill(0xFF);
        QCOMPARE(uuidV4FromBytes(ones), std::string("ffffffff-ffff-4fff-bfff-ffffffffffff"));
    }

    void timeParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        QTest::newRow("zulu micros") << "2026-03-04T05:06:07.123456Z" << "2026-03-04T05:06:07.123456Z";
        QTest::newRow("offset") << "2026-03-04T08:06:07+03:00" << "2026-03-04T05:06:07.000000Z";
        QTest::newRow("space and millis") << "2026-03-04 05:06:07.5Z" << "2026-03-04T05:06:07.500000Z";
        QTest::newRow("nanoseconds cut") << "2026-03-04T05:06:07.1234567Z" << "2026-03-04T05:06:07.123456Z";
    }
    void timeParsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const auto parsed = UtcTime::parse(text.toStdString());
        QVERIFY(parsed.has_value());
        QCOMPARE(QString::fromStdString(parsed->toIsoString()), utc);
    }

    void timeLocalForms()
    {
        const auto midnight = UtcTime::parse("2026-05-06");
        QVERIFY(midnight.has_value());
        QCOMPARE(midnight->toQDateTime().toLocalTime(), QDateTime(QDate(2026, 5, 6), QTime(0, 0), Qt::LocalTime));
        const auto local = UtcTime::parse("2026-05-06T10:11:12");
        QCOMPARE(local->toQDateTime().toLocalTime(), QDateTime(QDate(2026, 5, 6), QTime(10, 11, 12), Qt::LocalTime));
        for (const char* bad : {"", "2026-13-01", "2026-02-30", "yesterday", "2026-01-01T25:00:00Z", "2026-01-01T10:00:00X"})
            QVERIFY2(!UtcTime::parse(bad).has_value(), bad);
    }

    void timeArithmetic()
    {
        const UtcTime a = UtcTime::fromMicroseconds(1'000'000);
        QCOMPARE(a.plusMicroseconds(1) - a, std::int64_t(1));
        QCOMPARE(UtcTime::fromMicroseconds(-1).toIsoString(), std::string("1969-12-31T23:59:59.999999Z"));
    }
};

QTEST_GUILESS_MAIN(UtilTextsTest)
#include "tst_utiltexts.moc"
