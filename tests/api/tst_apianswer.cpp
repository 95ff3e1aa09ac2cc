// The pure rules under the API client: Retry-After, charsets, failure messages and the
// multipart names.
#include "core/api/ApiAnswer.h"
#include "core/api/MultipartForm.h"

#include <QSet>
#include <QtTest>

using namespace std::chrono_literals;

// Qt Test runs a slot once for each row of the _data slot that shares its name. A column has one
// type, so an expected failure is written as a marker value in it, which the slot turns into the
// matching check.
class ApiAnswerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void retryAfterIsAnIntegerOfSeconds_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<qlonglong>("seconds");  // LLONG_MIN: absent
        // The lowest number is the marker for no result, so no row can expect that number itself.
        constexpr qlonglong absent = std::numeric_limits<qlonglong>::min();
        QTest::newRow("plain") << QByteArray("7") << 7LL;
        QTest::newRow("blanks and plus") << QByteArray(" \t+5 ") << 5LL;
        QTest::newRow("negative") << QByteArray("-3") << -3LL;
        // The maximum of a long long has 19 digits. A longer number is still a number, so it is
        // clamped to that maximum and not treated as absent.
        QTest::newRow("huge saturates") << QByteArray("99999999999999999999999") << std::numeric_limits<qlonglong>::max();
        QTest::newRow("empty") << QByteArray("") << absent;
        QTest::newRow("sign alone") << QByteArray("-") << absent;
        // The number must fill the whole header apart from outer blanks. Reading only the leading
        // digits would give 5 here, 0 for the hex row and 1 for the inner blank.
        QTest::newRow("unit") << QByteArray("5s") << absent;
        QTest::newRow("hex") << QByteArray("0x10") << absent;
        QTest::newRow("inner blank") << QByteArray("1 0") << absent;
        // HTTP also allows a date in Retry-After; this parser counts it as absent.
        QTest::newRow("http date") << QByteArray("Fri, 31 Dec 1999 23:59:59 GMT") << absent;
    }

    void retryAfterIsAnIntegerOfSeconds()
    {
        QFETCH(QByteArray, header);
        QFETCH(qlonglong, seconds);
        const auto parsed = pemu::parseRetryAfter(header);
        if (seconds == std::numeric_limits<qlonglong>::min()) {
            QVERIFY(!parsed);
        } else {
            // Comparing the optionals themselves makes an absent result fail the row without being
            // dereferenced.
            QCOMPARE(parsed, std::optional<long long>(seconds));
        }
    }

    void retryWaits_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<QByteArray>("header");  // "none": no header
        QTest::addColumn<int>("units");          // -1: no retry
        // Without a usable header the wait doubles with the attempt, counted from 0: 2 units, then
        // 4, which is 20 ms and 40 ms with the unit used below.
        QTest::newRow("absent after the first") << 0 << QByteArray("none") << 2;
        QTest::newRow("absent after the second") << 1 << QByteArray("none") << 4;
        // A header's number is taken as the count of units, whatever the attempt. Thirty is the
        // most that is waited for; 31 gives up instead of being cut down to 30.
        QTest::newRow("thirty is kept") << 0 << QByteArray("30") << 30;
        QTest::newRow("above thirty stops") << 1 << QByteArray("31") << -1;
        // A zero is raised to one unit, so a retry never follows without a pause.
        QTest::newRow("zero is one") << 0 << QByteArray("0") << 1;
        QTest::newRow("unparsable is absent") << 1 << QByteArray("soon") << 4;
    }

    void retryWaits()
    {
        QFETCH(int, attempt);
        QFETCH(QByteArray, header);
        QFETCH(int, units);
        // Only the marker becomes a missing header. The text "soon" is passed on as a header that
        // is there but cannot be parsed.
        const std::optional<QByteArray> retryAfter = header == "none" ? std::nullopt : std::optional(header);
        // The length of a unit is a parameter, so a header of 30 gives 300 ms here.
        const auto wait = pemu::retryWait(attempt, retryAfter, 10ms);
        if (units < 0) {
            QVERIFY(!wait);
        } else {
            QCOMPARE(wait, std::optional(std::chrono::milliseconds(10 * units)));
        }
    }

    void retriedStatuses()
    {
        using pemu::RetryOn;
        QVERIFY(pemu::isRetriedStatus(429, RetryOn::RateLimitAndServerErrors));
        // 500 and 599 are the two ends of the server error range, and 499 lies just below it.
        QVERIFY(pemu::isRetriedStatus(500, RetryOn::RateLimitAndServerErrors));
        QVERIFY(pemu::isRetriedStatus(599, RetryOn::RateLimitAndServerErrors));
        QVERIFY(!pemu::isRetriedStatus(499, RetryOn::RateLimitAndServerErrors));
        QVERIFY(pemu::isRetriedStatus(429, RetryOn::RateLimitOnly));
        // With the narrower policy a server error is final, and only 429 is tried again.
        QVERIFY(!pemu::isRetriedStatus(503, RetryOn::RateLimitOnly));
    }

    void bodiesDecodeByCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");  // "!": malformed
        // The bytes D8 A3 are one Arabic letter in UTF-8. JSON without a charset is read that way,
        // and the next row shows that the case of the type does not matter.
        QTest::newRow("json is utf-8") << QByteArray("application/json") << QByteArray("\xD8\xA3") << QStringLiteral(u"أ");
        QTest::newRow("json in capitals") << QByteArray("Application/JSON") << QByteArray("\xD8\xA3")
                                          << QStringLiteral(u"أ");
        QTest::newRow("quoted charset") << QByteArray("text/plain; charset=\"UTF-8\"") << QByteArray("\xD8\xA3")
                                        << QStringLiteral(u"أ");
        // E9 alone is a whole character in Latin-1 but an unfinished sequence in UTF-8, so this
        // row passes only if the label is obeyed.
        QTest::newRow("latin-1 label") << QByteArray("application/json;charset=ISO-8859-1") << QByteArray("\xE9")
                                       << QStringLiteral(u"é");
        // An unknown label does not bring back the UTF-8 default of JSON; it leads to Latin-1,
        // which can decode any byte.
        QTest::newRow("unknown charset is latin-1") << QByteArray("application/json; charset=x-klingon")
                                                    << QByteArray("\xE9") << QStringLiteral(u"é");
        // The same two bytes as in the first row now give two characters, one for each byte.
        QTest::newRow("other type is latin-1") << QByteArray("text/html") << QByteArray("\xD8\xA3")
                                               << QString::fromLatin1("\xD8\xA3");
        // E9 opens a sequence of three bytes and 28 cannot continue it. The decoder raises an
        // error instead of putting in a replacement character.
        QTest::newRow("malformed utf-8") << QByteArray("application/json") << QByteArray("\xE9\x28") << "!";
    }

    void bodiesDecodeByCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        if (text == u"!") {
            QVERIFY_THROWS_EXCEPTION(pemu::AnswerFormatError, pemu::decodeAnswerText(body, contentType));
        } else {
            QCOMPARE(pemu::decodeAnswerText(body, contentType), text);
        }
    }

    void answerMapsOfBodies_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("map");  // "unreadable" or "too deep": raised
        const QByteArray json("application/json");
        // The key n stays before a, and 1.0 does not turn into 1: order and number form come out
        // as they were sent.
        QTest::newRow("utf-8 read as it is") << json << QByteArray("{\"n\":\"\xD8\xA3\",\"a\":1.0}")
                                              << QStringLiteral(u"{\"n\":\"أ\",\"a\":1.0}");
        QTest::newRow("byte order mark skipped") << json << QByteArray("\xEF\xBB\xBF{\"a\":1}") << "{\"a\":1}";
        QTest::newRow("utf-8 label") << QByteArray("application/json; charset=UTF8") << QByteArray("{\"n\":\"\xD8\xA3\"}")
                                     << QStringLiteral(u"{\"n\":\"أ\"}");
        QTest::newRow("latin-1 through its charset") << QByteArray("application/json; charset=iso-8859-1")
                                                     << QByteArray("{\"n\":\"\xE9\"}") << QStringLiteral(u"{\"n\":\"é\"}");
        // Well-formed JSON that is not an object gives an empty map, not an error.
        QTest::newRow("a list is an empty map") << json << QByteArray("[1]") << "{}";
        // One number beyond a double spoils its value only: it is kept as its text.
        QTest::newRow("a number beyond a double") << json << QByteArray(R"({"a":[1e400,-1E+999,2.5],"b":1e-400})")
                                                  << R"({"a":["1e400","-1E+999",2.5],"b":0.0})";
        // A large list is read in stretches on several threads: the same there.
        const QByteArray many = QByteArray(R"({"p":1},)").repeated(30'000);
        // The odd number comes after 30,000 plain entries, so only the last entry of the 30,001
        // may change.
        QTest::newRow("a number beyond a double in a large list")
            << json << QByteArray(R"({"a":[)" + many + R"({"p":1e400}]})")
            << QString::fromLatin1(R"({"a":[)" + many + R"({"p":"1e400"}]})");
        QTest::newRow("malformed utf-8") << json << QByteArray("{\"n\":\"\xE9\"}") << "unreadable";
        QTest::newRow("empty") << json << QByteArray() << "unreadable";
        QTest::newRow("cut off") << json << QByteArray("{\"a\":[") << "unreadable";
        // The trailing comma makes the body malformed, and the depth must then be judged without
        // the brackets inside the text. The escaped quote does not end that text; if it did, the
        // 2,000 braces after it would count as levels.
        QTest::newRow("brackets in texts do not nest")
            << json << QByteArray("{\"a\":\"" + QByteArray(2000, '[') + "\\\"" + QByteArray(2000, '{') + "\",}")
            << "unreadable";
        QTest::newRow("malformed and shallow is not too deep") << json << QByteArray("{\"a\":[[1]]]") << "unreadable";
        // 600 levels are refused although the body is well formed, whereas tst_hostile_answers has
        // 500 levels read.
        QTest::newRow("too deep") << json << QByteArray("[").repeated(600) + QByteArray("]").repeated(600) << "too deep";
        // Both faults apply here, and depth is the one reported.
        QTest::newRow("too deep and cut off") << json << QByteArray("{\"a\":").repeated(60'000) << "too deep";
        // text/plain is decoded as Latin-1, so this covers the depth check on the path that
        // converts the text first.
        QTest::newRow("too deep in another charset")
            << QByteArray("text/plain") << QByteArray("[").repeated(600) + QByteArray("]").repeated(600) << "too deep";
    }

    void answerMapsOfBodies()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, map);
        if (map == u"too deep") {
            QVERIFY_THROWS_EXCEPTION(pemu::AnswerTooDeepError, pemu::answerMap(body, contentType));
        } else if (map == u"unreadable") {
            // Catch clauses are tried in order. The too-deep one stands first, so that the clause
            // for AnswerFormatError cannot take such an error and let the row pass.
            try {
                pemu::answerMap(body, contentType);
                QFAIL("an unreadable body gave a map");
            } catch (const pemu::AnswerTooDeepError&) {
                QFAIL("an unreadable body counted as too deep");
            } catch (const pemu::AnswerFormatError&) {
            }
        } else {
            // Comparing the dumped text also checks key order and number form, which comparing
            // parsed values could miss.
            QCOMPARE(QString::fromStdString(pemu::answerMap(body, contentType).dump()), map);
        }
    }

    void failureMessages_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        const QString fallback = QStringLiteral(u"تعذر إكمال الطلب.");
        // First means first as sent: b comes before a, so x wins over z, and both win over the
        // message.
        QTest::newRow("first of first") << QByteArray(R"({"errors":{"b":["x","y"],"a":["z"]},"message":"m"})") << "x";
        QTest::newRow("number written as text") << QByteArray(R"({"errors":{"b":[42]}})") << "42";
        // A blank item counts as missing, so the message is used, and the fixed text only when
        // that is empty too.
        QTest::newRow("blank item falls back") << QByteArray(R"({"errors":{"b":["  "]},"message":"m"})") << "m";
        QTest::newRow("errors not a map") << QByteArray(R"({"errors":["x"],"message":"m"})") << "m";
        QTest::newRow("message only") << QByteArray(R"({"message":"m"})") << "m";
        QTest::newRow("empty message") << QByteArray(R"({"message":""})") << fallback;
        QTest::newRow("nothing") << QByteArray("{}") << fallback;
    }

    void failureMessages()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QCOMPARE(pemu::failureMessage(Json::parse(answer.toStdString())), message);
    }

    void multipartFileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("windows path") << QStringLiteral("C:\\Users\\Ali\\invoice 1.jpg") << QByteArray("invoice 1.jpg");
        QTest::newRow("unix path") << QStringLiteral("/home/ali/scan.png") << QByteArray("scan.png");
        // The name starts after the last separator of either kind, whatever system the test runs
        // on.
        QTest::newRow("mixed separators") << QStringLiteral("a\\b/c\\d.jpg") << QByteArray("d.jpg");
        QTest::newRow("bare name") << QStringLiteral("x.jpg") << QByteArray("x.jpg");
        // Letters outside ASCII go out as raw UTF-8 and are not percent-encoded.
        QTest::newRow("arabic kept as utf-8") << QStringLiteral(u"/tmp/فاتورة.jpg")
                                              << QStringLiteral(u"فاتورة.jpg").toUtf8();
        // A raw quote would end the quoted name in the part's header, and a line break would end
        // the header line, so these three characters are percent-encoded.
        QTest::newRow("quote and line breaks escaped") << QStringLiteral("/tmp/a\"b\r\nc.jpg")
                                                       << QByteArray("a%22b%0D%0Ac.jpg");
    }

    void multipartFileNames()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, name);
        QCOMPARE(pemu::multipartFileName(path), name);
    }

    void boundariesAreSeventyCharactersOfTheAlphabet()
    {
        QSet<QByteArray> seen;
        QSet<char> characters;
        for (int i = 0; i < 200; ++i) {
            const QByteArray boundary = pemu::multipartBoundary();
            // Seventy characters is the longest boundary the multipart standard allows.
            QCOMPARE(boundary.size(), 70);
            QVERIFY(boundary.startsWith("pemu-retail-upload-"));
            // The fixed prefix has 19 characters, which leaves 51 drawn ones: 200 boundaries make
            // the 10,200 draws counted below.
            for (const char c : boundary.mid(19)) {
                // std::isalnum is undefined for negative values, and a plain char can be negative,
                // hence the cast.
                QVERIFY(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '_' || c == '-' || c == '.');
                characters.insert(c);
            }
            seen.insert(boundary);
        }
        QCOMPARE(seen.size(), 200);
        // 26 + 26 letters, 10 digits and 4 signs make 66. With even draws each turns up about 155
        // times, so a missing one points to the generator and not to chance.
        QCOMPARE(characters.size(), 66);  // 10,200 draws reach every character
    }
};

// Runs the tests with an event loop but no display. The moc output is included below because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(ApiAnswerTest)
#include "tst_apianswer.moc"
