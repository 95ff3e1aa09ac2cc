/*
 * Pins down the exact text that numbers, form queries, identifiers and times are written as, and
 * which texts are accepted when read. Most checks are tables: a slot ending in _data fills the
 * rows and the slot it is named after handles one row at a time. Reals get the widest check, as
 * the writers must agree on their characters and the JSON readers must return the same double. The
 * slots share no members and can run alone, but the locale test changes settings of the whole
 * process and has to put them back before it ends.
 */
#include "core/util/FastJson.h"
#include "core/util/FormEncoding.h"
#include "core/util/NumberText.h"
#include "core/util/UtcTime.h"
#include "core/util/Uuid.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <set>

using namespace pemu;

// Lets a table column hold a number that may be absent; an absent one stands for text that must be
// refused.
Q_DECLARE_METATYPE(std::optional<double>)

class UtilTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixedText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        // Text columns are QString because the tables turn a plain literal into one; a std::string
        // column would need each literal wrapped.
        QTest::addColumn<QString>("expected");
        // 0.125 is exact in binary and so a true tie, which goes away from zero; rounding to the
        // even digit would give 0.12.
        QTest::newRow("exact tie rounds away") << 0.125 << 2 << "0.13";
        // The nearest double to 2.675 is slightly smaller, about 2.67499999999999982, so this is
        // no tie and rounds down. Rounding must look at the stored value, not at the short text of
        // the number.
        QTest::newRow("double below the tie") << 2.675 << 2 << "2.67";
        QTest::newRow("negative tie") << -2.5 << 0 << "-3";
        QTest::newRow("positive tie") << 2.5 << 0 << "3";
        QTest::newRow("carry into integer") << 9.995 << 2 << "9.99";  // 9.99499999...
        QTest::newRow("carry all nines") << 99.5 << 0 << "100";
        // Rounding leaves only zeros, and the minus sign must go with the digits: not "-0.00".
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
        // The namespace has to be written out, because within this class the plain name means the
        // test slot.
        QCOMPARE(QString::fromStdString(pemu::fixedText(value, decimals)), expected);
    }

    void valueTextForms_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        // A string gives its characters without the JSON quotes.
        QTest::newRow("text") << R"("abc")" << "abc";
        QTest::newRow("integer") << "12" << "12";
        QTest::newRow("whole real") << "12.0" << "12.0";
        QTest::newRow("real") << "0.1" << "0.1";
        QTest::newRow("true") << "true" << "true";
        QTest::newRow("false") << "false" << "false";
        // Passing through a double would round this to 18446744073709551616, so integers need a
        // path of their own.
        QTest::newRow("largest unsigned") << "18446744073709551615" << "18446744073709551615";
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

    // One text for a real wherever it is written: the JSON writer (bodies and device files) and
    // the query builder give the same characters, and they read back as the same double.
    void realTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The ".0" marks the number as a real, so reading it does not turn it into an integer.
        QTest::newRow("whole") << 100.0 << "100.0";
        QTest::newRow("fraction") << 12.5 << "12.5";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("negative") << -2.75 << "-2.75";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("1e15") << 1e15 << "1000000000000000.0";
        QTest::newRow("1e15 + 0.5") << 1e15 + 0.5 << "1000000000000000.5";
        QTest::newRow("1e17") << 1e17 << "100000000000000000.0";
        // Doubles of this size lie 16 apart, so the literal ending in 678 is stored as the one
        // ending in 680. The shortest digits that identify it are 12345678901234568, and a zero
        // fills the last place.
        QTest::newRow("digits then zeros") << 123456789012345678.0 << "123456789012345680.0";
        QTest::newRow("negative 2.5e19") << -2.5e19 << "-25000000000000000000.0";
        QTest::newRow("just below 1e21") << 999999999999999900000.0 << "999999999999999900000.0";
        // From 1e21 on an exponent is written, with its sign; the row above is still spelled out
        // in full.
        QTest::newRow("1e21") << 1e21 << "1e+21";
        QTest::newRow("1e300") << 1e300 << "1e+300";
        QTest::newRow("0.0001") << 0.0001 << "0.0001";
        QTest::newRow("0.00001") << 0.00001 << "0.00001";
        QTest::newRow("1.5e-6") << 1.5e-6 << "0.0000015";
        QTest::newRow("1e-6") << 1e-6 << "0.000001";
        QTest::newRow("-1e-6") << -1e-6 << "-0.000001";
        // Below 1e-6 the exponent form starts, and the exponent has at least two digits: 1e-07,
        // not 1e-7.
        QTest::newRow("1e-7") << 1e-7 << "1e-07";
        QTest::newRow("smallest") << 5e-324 << "5e-324";
        QTest::newRow("largest") << 1.7976931348623157e308 << "1.7976931348623157e+308";
    }
    void realTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        const std::string expected = text.toStdString();
        QCOMPARE(shortestRealText(value), expected);
        QCOMPARE(valueText(Json(value)), expected);
        QCOMPARE(encodeJsonFast(Json{{"total", value}}).toStdString(), "{\"total\":" + expected + "}");
        // The exponent's plus must be encoded in a query: 1e+21 goes out as total_from=1e%2B21.
        QCOMPARE(formQuery({{"total_from", shortestRealText(value)}}), "total_from=" + formEncode(expected));
        QCOMPARE(Json::parse(expected).get<double>(), value);
        QCOMPARE(parseJsonFast(expected).get<double>(), value);
        // Equal values are not enough here: 100 would compare equal to 100.0 and yet be an
        // integer.
        QVERIFY(Json::parse(expected).is_number_float());
    }

    // Numbers are read and written the same under a locale whose decimal mark is a comma.
    void numbersIgnoreTheProcessLocale()
    {
        // With a null argument setlocale only reports the current locale. Its result may be
        // overwritten by the next call, so it is copied before anything changes.
        const QByteArray savedLocale = std::setlocale(LC_ALL, nullptr);
        // qgetenv gives a null array for a variable that is not set, which the guard below tells
        // apart from an empty one.
        const QByteArray savedLocPath = qgetenv("LOCPATH");
        // Declared before the guard and therefore destroyed after it, so the folder is still there
        // while the locale is being restored.
        QTemporaryDir compiled;
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            // Not installed: compile it into a folder of our own.
            QProcess localedef;
            localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", compiled.filePath("de_DE.UTF-8")});
            // Compiling can take a while, hence the limit of two minutes. The outcome is judged by
            // whether setlocale then succeeds.
            localedef.waitForFinished(120000);
            // The C library looks for compiled locales in the folder named by LOCPATH.
            qputenv("LOCPATH", QFile::encodeName(compiled.path()));
            if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
                qputenv("LOCPATH", savedLocPath);
                QSKIP("no German locale on this machine");
            }
        }
        // A failed QCOMPARE leaves the function at once, so the restoring is tied to the end of
        // the scope instead of standing after the checks.
        const auto restore = qScopeGuard([&] {
            std::setlocale(LC_ALL, savedLocale.constData());
            if (savedLocPath.isNull())
                qunsetenv("LOCPATH");
            else
                qputenv("LOCPATH", savedLocPath);
        });
        // With a comma as decimal mark, strtod stops at the point and returns 1. Without this
        // check the rest could pass under an ordinary locale and prove nothing.
        QCOMPARE(std::strtod("1.5", nullptr), 1.0);  // the locale is in force

        QCOMPARE(parseJsonFast("1.5e-400").get<double>(), 0.0);
        // 2.5e-320 is subnormal and must keep its value rather than become zero. The comparison
        // does not tell -0.0 from 0.0, so the sign of the first element is left unchecked.
        QVERIFY(parseJsonFast("[-1.5e-400, 2.5e-320, 0.25]") == Json::parse("[-0.0, 2.5e-320, 0.25]"));
        QVERIFY(parseNumberText("1.5e-400") == std::optional<double>(0.0));
        QVERIFY(parseNumberText(" +7.25 ") == std::optional<double>(7.25));
        // The comma is refused even though the locale in force uses it.
        QVERIFY(!parseNumberText("7,25"));
        QVERIFY(!parseNumberText("1e400"));
        QCOMPARE(lenientNumber(Json("2.5")), 2.5);
        QCOMPARE(pemu::fixedText(0.125, 2), std::string("0.13"));
        // The text has 301 digits before the point, so the function must cope with far more than
        // everyday lengths.
        QCOMPARE(pemu::fixedText(1e300, 1).substr(0, 4), std::string("1000"));
        QCOMPARE(shortestRealText(0.00001), std::string("0.00001"));
        QCOMPARE(encodeJsonFast(Json{{"x", 1.5}}).toStdString(), std::string(R"({"x":1.5})"));
    }

    void numberTextReaders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("number");
        QTest::newRow("plain") << "12.5" << std::optional(12.5);
        // Blanks around the number and a single plus before it are skipped; a second sign, as in
        // "+-1" below, is not.
        QTest::newRow("blanks and plus") << " \t+3 " << std::optional(3.0);
        QTest::newRow("point first") << ".5" << std::optional(0.5);
        QTest::newRow("point last") << "5." << std::optional(5.0);
        QTest::newRow("exponent") << "-1.5E3" << std::optional(-1500.0);
        // Too small a number becomes zero, while one too large is refused two rows further down.
        QTest::newRow("underflow") << "1e-400" << std::optional(0.0);
        QTest::newRow("subnormal") << "5e-324" << std::optional(5e-324);
        QTest::newRow("overflow") << "-1e400" << std::optional<double>();
        QTest::newRow("plus minus") << "+-1" << std::optional<double>();
        QTest::newRow("plus alone") << "+" << std::optional<double>();
        QTest::newRow("exponent without digits") << "1e" << std::optional<double>();
        QTest::newRow("two points") << "1.2.3" << std::optional<double>();
        QTest::newRow("empty") << "  " << std::optional<double>();
    }
    void numberTextReaders()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, number);
        const std::optional<double> parsed = parseNumberText(text.toStdString());
        // Stops the test when only one side has a number, so parsed can be dereferenced below.
        QCOMPARE(parsed.has_value(), number.has_value());
        if (number)
            QCOMPARE(*parsed, *number);
    }

    void readers_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("lenient");
        QTest::addColumn<bool>("strictPresent");
        QTest::newRow("integer") << "3" << 3.0 << true;
        QTest::newRow("real") << "2.5" << 2.5 << true;
        // Here the two readers part: the lenient one takes a number out of a string, the strict
        // one accepts JSON numbers only.
        QTest::newRow("numeric text") << R"(" 7.25 ")" << 7.25 << false;
        QTest::newRow("garbage text") << R"("abc")" << 0.0 << false;
        QTest::newRow("overflow text") << R"("1e400")" << 0.0 << false;
        // The C library's strtod would accept "inf", "nan" and "0x10"; the lenient reader gives 0
        // for all three.
        QTest::newRow("inf text") << R"("inf")" << 0.0 << false;
        QTest::newRow("nan text") << R"("nan")" << 0.0 << false;
        QTest::newRow("hex text") << R"("0x10")" << 0.0 << false;
        QTest::newRow("null") << "null" << 0.0 << false;
        // A boolean is not a number: true gives 0, not 1.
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
        // The fraction is cut off toward zero; rounding down would give -4.
        QCOMPARE(truncatedInteger(Json(-3.9)).value(), -3LL);
        QCOMPARE(truncatedInteger(Json(7)).value(), 7LL);
        QVERIFY(!truncatedInteger(Json("7")).has_value());
        // 1e300 is far beyond a long long, where a plain cast has no defined result, so nothing is
        // returned.
        QVERIFY(!truncatedInteger(Json(1e300)).has_value());
    }

    void formEncoding()
    {
        // A blank becomes a plus and the punctuation in this text stays as it is.
        QCOMPARE(formEncode("a b-_.!~*'()"), std::string("a+b-_.!~*'()"));
        QCOMPARE(formEncode("x&y=z/"), std::string("x%26y%3Dz%2F"));
        // A plus must not read back as a blank: "+" is a space in a form.
        QCOMPARE(formEncode("1+1 %"), std::string("1%2B1+%25"));
        // Each Arabic letter is two bytes in UTF-8, and each byte is encoded by itself with
        // capital hex digits.
        QCOMPARE(formEncode("دواء"), std::string("%D8%AF%D9%88%D8%A7%D8%A1"));
        // An empty value leaves the bare name, without an equals sign.
        QCOMPARE(formQuery({{"branch_id", "3"}, {"q", ""}, {"total_from", "100.0"}}),
                 std::string("branch_id=3&q&total_from=100.0"));
    }

    void uuidShape()
    {
        // In a version 4 identifier the third group begins with 4 and the fourth with 8, 9, a or
        // b.
        const QRegularExpression shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        std::set<std::string> seen;
        for (int i = 0; i < 200; ++i) {
            const std::string id = uuidV4();
            QVERIFY2(shape.match(QString::fromStdString(id)).hasMatch(), id.c_str());
            seen.insert(id);
        }
        QCOMPARE(seen.size(), std::size_t(200));
        std::array<std::uint8_t, 16> ones{};
        // With all bits set, only the fixed ones can show: byte 6 turns from ff into 4f and byte 8
        // from ff into bf, and the other bytes pass through unchanged.
        ones.fill(0xFF);
        QCOMPARE(uuidV4FromBytes(ones), std::string("ffffffff-ffff-4fff-bfff-ffffffffffff"));
    }

    void timeParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        QTest::newRow("zulu micros") << "2026-03-04T05:06:07.123456Z" << "2026-03-04T05:06:07.123456Z";
        QTest::newRow("offset") << "2026-03-04T08:06:07+03:00" << "2026-03-04T05:06:07.000000Z";
        // The digits are a fraction of a second, so .5 is 500000 microseconds, not 5.
        QTest::newRow("space and millis") << "2026-03-04 05:06:07.5Z" << "2026-03-04T05:06:07.500000Z";
        // The seventh digit is dropped; rounding would end in 457.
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
        // A date alone means midnight in local time. Both sides are compared as local times, so
        // the result does not depend on the machine's time zone.
        QCOMPARE(midnight->toQDateTime().toLocalTime(), QDateTime(QDate(2026, 5, 6), QTime(0, 0), Qt::LocalTime));
        const auto local = UtcTime::parse("2026-05-06T10:11:12");
        QCOMPARE(local->toQDateTime().toLocalTime(), QDateTime(QDate(2026, 5, 6), QTime(10, 11, 12), Qt::LocalTime));
        // February 30 and month 13 have the right shape but are no real dates, and the X stands
        // where a zone is expected.
        for (const char* bad : {"", "2026-13-01", "2026-02-30", "yesterday", "2026-01-01T25:00:00Z", "2026-01-01T10:00:00X"})
            QVERIFY2(!UtcTime::parse(bad).has_value(), bad);
    }

    void timeArithmetic()
    {
        const UtcTime a = UtcTime::fromMicroseconds(1'000'000);
        QCOMPARE(a.plusMicroseconds(1) - a, std::int64_t(1));
        // One microsecond before 1970 must borrow from the second before it; dividing toward zero
        // would leave a negative fraction.
        QCOMPARE(UtcTime::fromMicroseconds(-1).toIsoString(), std::string("1969-12-31T23:59:59.999999Z"));
    }
};

QTEST_GUILESS_MAIN(UtilTextsTest)
#include "tst_utiltexts.moc"
