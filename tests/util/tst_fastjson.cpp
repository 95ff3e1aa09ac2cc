// The device files' fast JSON reader and writer give exactly what nlohmann's own give: the same
// values and types, the same refusals, the same bytes, also on the multi-threaded paths.
#include "core/util/FastJson.h"
#include "core/util/NumberText.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>

namespace {

// A catalog-like list, large enough for the threaded paths.
Json largeList()
{
    // Two names in three hold Arabic, which takes several bytes a letter; the others hold a quote
    // and a tab, which need escapes. Prices such as 3 * 0.1 = 0.30000000000000004 need all their
    // digits. Tests below search the dumped text for "none":null and rely on its length passing
    // one megabyte, so keep both when changing an element.
    Json list = Json::array();
    for (int i = 0; i < 12000; ++i) {
        list.push_back(Json{{"id", i},
                            {"name", i % 3 ? "باراسيتامول 500 ملغ " + std::to_string(i) : "Drug \"" + std::to_string(i) + "\"\t"},
                            {"price", i * 0.1},
                            {"negative", -i},
                            {"units", Json::array({Json{{"factor", 10}, {"is_default", i % 2 == 0}}})},
                            {"none", nullptr}});
    }
    return list;
}

}  // namespace

// Lets the data tables below have std::string columns, read back with QFETCH.
Q_DECLARE_METATYPE(std::string)

class FastJsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsWhatTheLibraryReads_data()
    {
        // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
        // each row. The text itself names its row, so a failure shows the input.
        QTest::addColumn<QByteArray>("text");
        // The long integers sit on both sides of the 64-bit limits: 18446744073709551615 still
        // fits an unsigned integer and the next one becomes a real, and likewise below
        // -9223372036854775808. 1e-400 is too small for a double and reads as zero, where 1e400
        // further down is refused.
        const char* texts[] = {
            "{\"a\":1,\"b\":[true,false,null],\"c\":{\"d\":\"e\"}}",
            "\xEF\xBB\xBF{\"bom\":1}",
            "{\"a\":1,\"b\":2,\"a\":3}",
            " [ 1 , -2 , 3.0 , 1E2 , -0 , 0.1 ] ",
            "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
            "[1e-400, 1.7976931348623157e308, 5e-324]",
            "\"\\ud83d\\udc8a \\u00e9\\n\\t\\\\ \\/ \\\" é 💊\"",
            "{}", "[]", "\"\"",
        };
        for (const char* text : texts)
            QTest::newRow(text) << QByteArray(text);
    }

    void readsWhatTheLibraryReads()
    {
        QFETCH(QByteArray, text);
        const Json expected = Json::parse(text.begin(), text.end());
        const Json actual = pemu::parseJsonFast(std::string_view(text.constData(), std::size_t(text.size())));
        QCOMPARE(actual, expected);
        // Equality alone is too weak, since nlohmann holds 1 and 1.0 to be equal; their texts
        // differ.
        QCOMPARE(actual.dump(), expected.dump());
        // Signed and unsigned integers of one value are equal and have the same text too, so only
        // the type tells them apart. In the list of small numbers 1 must be unsigned, and -2 and
        // -0 signed.
        if (expected.is_array()) {
            for (std::size_t i = 0; i < expected.size(); ++i)
                QCOMPARE(int(actual[i].type()), int(expected[i].type()));
        }
    }

    void refusesWhatTheLibraryRefuses_data()
    {
        QTest::addColumn<QByteArray>("text");
        // After the malformed structure, numbers, words and escapes come lone surrogates, a raw
        // control character and reals beyond a double's range. The last rows are broken UTF-8: an
        // overlong zero, an encoded surrogate, a code point above U+10FFFF, a sequence cut short,
        // and a byte that UTF-8 does not use.
        const char* texts[] = {
            "", " ", "[1,]", "{\"a\":1,}", "01", "1.", ".5", "+1", "-", "-01", "1e", "nul", "tru",
            "{\"a\" 1}", "{1:2}", "[1] x", "\"\\x\"", "[\"abc", "\"\\ud800\"", "\"\\udc00\"",
            "\"\\ud800\\u0041\"", "\"a\x01\"", "1e400", "-1e400", "\"\xC0\x80\"", "\"\xED\xA0\x80\"",
            "\"\xF4\x90\x80\x80\"", "\"\xC3\"", "\"\xFF\"",
        };
        for (const char* text : texts)
            QTest::newRow(text) << QByteArray(text);
    }

    void refusesWhatTheLibraryRefuses()
    {
        QFETCH(QByteArray, text);
        // With its last argument false, parse returns a discarded value instead of throwing. This
        // first proves that the library refuses the text as well.
        QVERIFY(Json::parse(text.begin(), text.end(), nullptr, false).is_discarded());
        QVERIFY_THROWS_EXCEPTION(pemu::JsonSyntaxError,
                                 pemu::parseJsonFast(std::string_view(text.constData(), std::size_t(text.size()))));
    }

    void refusesNestingBeyondItsLimit()
    {
        // The library has no such limit and would read this, so the refusal is the fast reader's
        // own. The test needs kMaxJsonDepth to stay below 600.
        const std::string deep = std::string(600, '[') + std::string(600, ']');
        QVERIFY_THROWS_EXCEPTION(pemu::JsonSyntaxError, pemu::parseJsonFast(deep));
    }

    // nlohmann's bytes for everything but reals, whose text is writeRealText's (one table test
    // covers those); every real reads back as the same double.
    void writesTheLibrarysBytes()
    {
        // Holds each ASCII character once, the zero byte included, so that every control
        // character, the quote and the backslash pass through the writer's escaping.
        std::string controls;
        for (int c = 0; c < 0x80; ++c)
            controls += char(c);
        const Json value = Json{{"controls", controls}, {"arabic", "صيدلية الشفاء"}, {"emoji", "💊"},
                                {"numbers", Json::array({0, -1, 18446744073709551615ull, true, nullptr})},
                                {"empty", Json::object()}, {"list", Json::array()}};
        QCOMPARE(pemu::encodeJsonFast(value).toStdString(), value.dump());
        // JSON has no NaN, so null is written for it, and a whole real keeps its ".0" so that it
        // reads back as a real.
        QCOMPARE(pemu::encodeJsonFast(Json{{"nan", std::nan("")}, {"whole", 100.0}}).toStdString(),
                 std::string(R"({"nan":null,"whole":100.0})"));

        Json reals = Json::array();
        // The fixed seed gives the same numbers on each run. Random bits taken as a double reach
        // all sizes of exponent; about one pattern in 2048 is infinite or NaN and is left out, as
        // it would be written as null and get<double>() would then throw.
        std::mt19937_64 random(7);
        for (int i = 0; i < 2000; ++i) {
            std::uint64_t bits = random();
            double number = 0;
            std::memcpy(&number, &bits, sizeof number);
            if (std::isfinite(number))
                reals.push_back(number);
        }
        // Random bits seldom give numbers of everyday size. These steps cross the places near 1e-6
        // and 1e21 where the text changes between plain digits and an exponent.
        for (double number = 1e-8; number < 1e23; number *= 7.3)
            reals.push_back(number);
        const std::string text = pemu::encodeJsonFast(reals).toStdString();
        const Json readBack = Json::parse(text);
        QCOMPARE(readBack.size(), reals.size());
        for (std::size_t i = 0; i < reals.size(); ++i) {
            QCOMPARE(readBack[i].get<double>(), reals[i].get<double>());
        }
        // Joins the texts by hand, with a comma before each element but the first and no blanks,
        // so the list writer must use shortestRealText's characters unchanged.
        std::string expected = "[";
        for (std::size_t i = 0; i < reals.size(); ++i)
            expected += (i ? "," : "") + pemu::shortestRealText(reals[i].get<double>());
        QCOMPARE(text, expected + "]");
    }

    // A repeated key keeps the place of its first appearance and the last value, as Json::parse
    // does, in small objects (searched) and large ones (indexed) alike.
    void repeatedKeysAsTheLibraryHasThem_data()
    {
        QTest::addColumn<std::string>("text");
        // Gives the members without their braces, so that rows can append repeats: members(2) is
        // "k0":0,"k1":1.
        auto members = [](int count) {
            std::string text;
            for (int i = 0; i < count; ++i)
                text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
            return text;
        };
        QTest::newRow("small, twice") << std::string(R"({"a":1,"b":2,"a":3})");
        QTest::newRow("small, three times") << std::string(R"({"a":1,"a":{"x":1},"b":2,"a":[3]})");
        // 63 different keys, then k0 again, then k63 as the 64th key, then k3 again: one repeat
        // comes before the 64th key and one after it.
        QTest::newRow("at the search limit") << "{" + members(63) + R"(,"k0":"last","k63":1,"k3":"again"})";
        QTest::newRow("large, first key again") << "{" + members(150) + R"(,"k0":"last"})";
        QTest::newRow("large, every key twice") << "{" + members(150) + "," + members(150) + "}";
        // After the inner object with k1 closes, k99 must still be found among the keys of "b",
        // and the last "a" among those of the outermost object. Keys remembered for one level must
        // not leak into another.
        QTest::newRow("nested objects keep their own keys")
            << R"({"a":{"a":1,"b":2,"a":3},"b":{)" + members(100) + R"(,"a":{"k1":1,"k1":2},"k99":"x"},"a":0})";
        QTest::newRow("repeats with escapes") << "{" + members(80) + R"(,"k\u0031":"escaped","k1\u0000":"nul"})";
    }

    void repeatedKeysAsTheLibraryHasThem()
    {
        QFETCH(std::string, text);
        const Json expected = Json::parse(text);
        const Json actual = pemu::parseJsonFast(text);
        // The texts show the order of the members as well as their values.
        QCOMPARE(actual.dump(), expected.dump());
    }

    // Each key costs the same however many came before it (this took seconds when every key was
    // compared with all earlier ones).
    void objectWithManyKeysIsRead()
    {
        std::string text = "{";
        for (int i = 0; i < 100000; ++i)
            text += "\"product_" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        // This repeat comes after all the other keys, so it must be looked up among 100000 of
        // them. It replaces the value 5 and adds no member, which is why the size below stays
        // 100000.
        text += R"("product_5":"again"})";
        const Json document = pemu::parseJsonFast(text);
        QCOMPARE(document.size(), std::size_t(100000));
        QCOMPARE(document.begin().key(), std::string("product_0"));
        QCOMPARE(document.at("product_5"), Json("again"));
        QCOMPARE(std::prev(document.end()).key(), std::string("product_99999"));
    }

    // What the reader refuses, the writer refuses too, before writing anything.
    void writerRefusesWhatTheReaderRefuses()
    {
        // The empty list is the first level and each round wraps one more around it, up to exactly
        // kMaxJsonDepth. With a limit of 3 this would be [[[]]], and tooDeep below would have one
        // level too many.
        Json deep = Json::array();
        for (int level = 1; level < pemu::kMaxJsonDepth; ++level)
            deep = Json::array({std::move(deep)});
        // The limit itself is still allowed, in both directions.
        QCOMPARE(pemu::parseJsonFast(pemu::encodeJsonFast(deep).toStdString()), deep);
        const Json tooDeep = Json::array({deep});
        QVERIFY_THROWS_EXCEPTION(pemu::JsonSyntaxError, pemu::parseJsonFast(tooDeep.dump()));
        QVERIFY_THROWS_EXCEPTION(pemu::JsonSyntaxError, pemu::encodeJsonFast(tooDeep));
        // The value put in for "data" is handed over separately, and its depth must be checked as
        // well.
        QVERIFY_THROWS_EXCEPTION(pemu::JsonSyntaxError, pemu::encodeJsonFastWith(Json{{"data", nullptr}}, "data", Json{{"x", tooDeep}}));
        // A discarded value has no JSON form, so the writer must find it even inside an object.
        QVERIFY_THROWS_EXCEPTION(pemu::JsonSyntaxError, pemu::encodeJsonFast(Json{{"x", Json(Json::value_t::discarded)}}));
    }

    void largeListsGoThroughTheThreadedPathsUnchanged()
    {
        const Json document = Json{{"schema_version", 3}, {"data", largeList()}, {"tail", "x"}};
        const std::string text = document.dump();
        // Fails if the list ever shrinks so far that the comparisons below would no longer reach
        // the threaded paths.
        QVERIFY(text.size() > (std::size_t(1) << 20));
        QCOMPARE(pemu::encodeJsonFast(document).toStdString(), text);
        QCOMPARE(pemu::parseJsonFast(text), document);
        QCOMPARE(pemu::copyJsonFast(document), document);
        // The list is passed apart from the document and written where the null stands, between
        // "a" and "z", with the same bytes as if it had been a member from the start.
        QCOMPARE(pemu::encodeJsonFastWith(Json{{"a", 1}, {"data", nullptr}, {"z", 2}}, "data", document["data"]).toStdString(),
                 Json({{"a", 1}, {"data", document["data"]}, {"z", 2}}).dump());
    }

    // A large list is read in parts that guess where an element starts; lists made to mislead
    // those guesses (nested lists of look-alike elements, texts holding commas and brackets)
    // still read exactly as the library reads them.
    void largeListsThatMisleadTheThreadedReader_data()
    {
        QTest::addColumn<std::string>("text");
        Json nested = Json::array();
        Json texts = Json::array();
        Json numbers = Json::array();
        Json lists = Json::array();
        Json units = Json::array();
        // Each unit begins with "id", as the products around it do, so the start of a unit looks
        // like the start of a list element.
        for (int u = 0; u < 8; ++u)
            units.push_back(Json{{"id", u}, {"factor", u * 10}});
        for (int i = 0; i < 200000; ++i) {
            if (i < 7000)
                nested.push_back(Json{{"id", i}, {"units", units}});
            // Inside the text, the commas and brackets look like the borders between elements.
            // Only a reader that knows it is within a string can tell.
            if (i < 20000)
                texts.push_back(Json{{"id", i}, {"name", R"(,{"id":1},{"id":2},{"id":3},{"id":4},[1,2],)" + std::to_string(i)}});
            // Plain numbers have no brackets to go by: 3 gives 0.75 and 4 gives -4, with just a
            // comma between them.
            numbers.push_back(i % 2 ? Json(i * 0.25) : Json(-i));
            if (i < 60000)
                lists.push_back(Json::array({i, Json::array({i, i}), "a,b", Json::array()}));
        }
        QTest::newRow("nested lists of look-alike elements") << Json{{"data", nested}, {"tail", 1}}.dump();
        QTest::newRow("texts holding commas and brackets") << Json{{"data", texts}}.dump();
        QTest::newRow("numbers") << Json{{"data", numbers}}.dump();
        QTest::newRow("a top-level list of lists") << lists.dump();
        // Indenting makes the text much longer, so 2500 products are enough to pass the size that
        // the test requires.
        QTest::newRow("blanks between everything") << Json{{"data", Json(nested.begin(), nested.begin() + 2500)}}.dump(2);
        QTest::newRow("a large list before another") << Json{{"a", texts}, {"b", nested}, {"c", Json::array()}}.dump();
        QTest::newRow("a short list before a large one") << Json{{"a", Json::array({1, 2})}, {"b", numbers}}.dump();
        QTest::newRow("a list of some hundred kilobytes before a large one")
            << Json{{"a", Json(texts.begin(), texts.begin() + 4000)}, {"b", numbers}}.dump();
    }

    void largeListsThatMisleadTheThreadedReader()
    {
        QFETCH(std::string, text);
        QVERIFY(text.size() > (std::size_t(1) << 20));
        QCOMPARE(pemu::parseJsonFast(text), Json::parse(text));
    }

    // Wherever a large list goes wrong, the error names the byte the plain reading stops at.
    void errorsInALargeListNameTheirByte_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::size_t>("byte");
        const std::string list = Json{{"data", largeList()}}.dump();
        // "none": is seven characters long, so this is the offset of the n in null. The
        // replacement is also four bytes long and moves nothing else. The error must name the
        // start of the word, not the blank where it goes wrong.
        const std::size_t late = list.rfind("\"none\":null") + 7;
        std::string badLiteral = list;
        badLiteral.replace(late, 4, "nul ");
        QTest::newRow("a bad literal near the end") << badLiteral << late;
        const std::size_t early = list.find("\"none\":null", std::size_t(1) << 20) + 7;
        std::string earlyLiteral = list;
        earlyLiteral.replace(early, 4, "nul ");
        QTest::newRow("a bad literal just past the first megabyte") << earlyLiteral << early;
        // Takes off the closing "]}", so the text ends right after an element and the error lies
        // at its very end, at the offset equal to its length.
        const std::string truncated = list.substr(0, list.size() - 2);
        QTest::newRow("no closing bracket") << truncated << truncated.size();
        // The comma stands at offset truncated.size() and is fine by itself; the bracket one byte
        // later is what the error must name.
        const std::string trailingComma = truncated + ",]}";
        QTest::newRow("a comma before the bracket") << trailingComma << truncated.size() + 1;
    }

    void errorsInALargeListNameTheirByte()
    {
        QFETCH(std::string, text);
        QFETCH(std::size_t, byte);
        QVERIFY(!Json::accept(text));
        try {
            (void)pemu::parseJsonFast(text);
            // Reached only if the reader accepts the text.
            QFAIL("no error");
        } catch (const pemu::JsonSyntaxError& error) {
            // Calling rfind with position 0 tests just the beginning of the message. The colon
            // keeps byte 12 from matching byte 123.
            const std::string expected = "Invalid JSON at byte " + std::to_string(byte) + ":";
            QVERIFY2(std::string(error.what()).rfind(expected, 0) == 0, error.what());
        }
    }

    void anErrorDeepInALargeListIsFound()
    {
        std::string text = Json{{"data", largeList()}}.dump();
        const std::size_t at = text.rfind("\"none\":null");
        text.replace(at, 11, "\"none\":nul ");
        QVERIFY_THROWS_EXCEPTION(pemu::JsonSyntaxError, pemu::parseJsonFast(text));
    }

    void textThatIsNotUtf8IsNotWritten()
    {
        // \xC3 opens a two-byte character, but a bracket follows where its second byte belongs.
        // The exception is the library's own type_error, not JsonSyntaxError.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, pemu::encodeJsonFast(Json{{"name", std::string("\xC3(")}}));
    }

    void fingerprintsTellContentsApart()
    {
        const std::string a = Json{{"data", largeList()}}.dump();
        std::string b = a;
        // Changes one byte in the middle, whatever it was: a 1 becomes 2 and anything else becomes
        // 1.
        b[b.size() / 2] = b[b.size() / 2] == '1' ? '2' : '1';
        // The copy lies elsewhere in memory, so only the contents can make the two fingerprints
        // equal.
        QCOMPARE(pemu::contentFingerprint(a), pemu::contentFingerprint(std::string(a)));
        QVERIFY(pemu::contentFingerprint(a) != pemu::contentFingerprint(b));
        // The length has to be given, as a plain "\0" would end at its first byte and be empty. A
        // zero byte must count as content.
        QVERIFY(pemu::contentFingerprint("") != pemu::contentFingerprint(std::string_view("\0", 1)));
    }

    // Bytes given in pieces, cut anywhere (inside a 32-byte stripe or not, at a block's edge or
    // not, empty pieces too), have the fingerprint of the same bytes given at once: a short text,
    // one that ends on a block's edge, and one long enough to be fingerprinted on several threads.
    void fingerprintOfPiecesIsThatOfTheWhole()
    {
        constexpr std::size_t block = pemu::ContentFingerprint::kBlock;
        const std::string text = Json{{"data", largeList()}}.dump();
        QVERIFY(text.size() > (std::size_t(1) << 20));
        for (const std::string& whole : {text.substr(0, 100003), text.substr(0, 2 * block), text}) {
            // Cuts are rising offsets into the text, not lengths. The first 0 in {0, 0, 5} makes
            // an empty piece before anything has been added, and the second makes another.
            for (const std::vector<std::size_t>& cuts : {std::vector<std::size_t>{}, {0, 0, 5}, {31, 32, 33, 64}, {1, 50000, 99999},
                                                         {block - 1, block, block + 1, 2 * block}, {100003}}) {
                pemu::ContentFingerprint pieces;
                std::size_t from = 0;
                for (const std::size_t cut : cuts) {
                    // Keeps cuts beyond the end of a shorter text at its end, where they give
                    // empty pieces.
                    const std::size_t to = std::min(cut, whole.size());
                    pieces.add(std::string_view(whole).substr(from, to - from));
                    from = to;
                }
                // Adds what is left after the last cut. That may be nothing, as with the cut at
                // 100003 in the text of that length; substr allows a start equal to the size.
                pieces.add(std::string_view(whole).substr(from));
                QCOMPARE(pieces.result(), pemu::contentFingerprint(whole));
            }
        }
    }

    // A view of no bytes may have no bytes behind it at all; it is fingerprinted as "" is, whole
    // or as one of the pieces.
    void fingerprintOfAViewOfNothing()
    {
        // The default view's data() is null, while "" points at a real byte.
        QCOMPARE(pemu::contentFingerprint(std::string_view()), pemu::contentFingerprint(""));
        pemu::ContentFingerprint pieces;
        pieces.add("abc");
        pieces.add(std::string_view());
        QCOMPARE(pieces.result(), pemu::contentFingerprint("abc"));
    }
};

// Runs the slots under a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(FastJsonTest)
#include "tst_fastjson.moc"
