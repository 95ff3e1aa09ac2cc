// JSON values made inside an arena's scope take their nodes from it, on every thread that reads
// a large list for the scope; values made elsewhere, copies included, do not depend on it.
#include "core/util/FastJson.h"

#include <QtTest>

#include <memory>
#include <string>

namespace {

using pemu::JsonArena;
using pemu::JsonArenaScope;

// Longer than a string keeps in itself, so its text is allocated apart from the node.
const std::string kLongText = "باراسيتامول 500 ملغ، علبة من عشرين قرصاً";

bool inArena(const Json& value)
{
    if (value.is_object())
        return JsonArena::owns(value.get_ptr<const Json::object_t*>());
    if (value.is_array())
        return JsonArena::owns(value.get_ptr<const Json::array_t*>());
    if (value.is_string())
        return JsonArena::owns(value.get_ptr<const std::string*>());
    return false;
}

}  // namespace

class JsonArenaTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesMadeInAScopeComeFromTheArenaAndCopiesDoNot()
    {
        auto arena = std::make_unique<JsonArena>();
        Json made;
        {
            const JsonArenaScope scope(arena.get());
            made = Json{{"name", kLongText}, {"units", Json::array({Json{{"id", 1}}})}};
        }
        QVERIFY(inArena(made));
        QVERIFY(inArena(made["name"]));
        QVERIFY(inArena(made["units"]));
        QVERIFY(inArena(made["units"][0]));
        QVERIFY(!inArena(Json::object()));  // outside any scope

        const Json copy = made;
        QVERIFY(!inArena(copy));
        QVERIFY(!inArena(copy["units"][0]));
        made = nullptr;  // a value in the arena is let go of without being freed on its own
        arena.reset();
        QCOMPARE(copy["name"], Json(kLongText));  // read after the arena is gone
        QCOMPARE(copy["units"][0]["id"], Json(1));
    }

    void scopesNestAndGiveBackTheOuterArena()
    {
        JsonArena outer;
        JsonArena inner;
        QCOMPARE(JsonArena::current(), nullptr);
        const JsonArenaScope outerScope(&outer);
        const Json first = Json::array({1});
        {
            const JsonArenaScope innerScope(&inner);
            QCOMPARE(JsonArena::current(), &inner);
            const Json other = Json::array({2});
            QVERIFY(inArena(other));
            {
                const JsonArenaScope none(nullptr);
                QVERIFY(!inArena(Json::array({3})));
            }
            const JsonArenaScope again(&outer);  // a scope within another arena's takes a block
            QVERIFY(inArena(Json::array({4})));
        }
        QCOMPARE(JsonArena::current(), &outer);
        const Json second = Json::array({5});
        QVERIFY(inArena(first));
        QVERIFY(inArena(second));
        QCOMPARE(outer.blockCount(), std::size_t(2));
        QCOMPARE(inner.blockCount(), std::size_t(1));
    }

    void aLargeListIsReadIntoTheArenaOnEveryThread()
    {
        Json list = Json::array();
        for (int i = 0; i < 12000; ++i)
            list.push_back(Json{{"id", i}, {"name", kLongText + std::to_string(i)}, {"batches", Json::array({Json{{"quantity", i}}})}});
        const std::string text = list.dump();
        QVERIFY(text.size() > (std::size_t(1) << 20));  // read in parts on the workers

        JsonArena arena;
        Json read;
        {
            const JsonArenaScope scope(&arena);
            read = pemu::parseJsonFast(text);
        }
        QCOMPARE(read, list);
        QVERIFY(inArena(read));
        for (const Json& product : read) {
            QVERIFY(inArena(product));
            QVERIFY(inArena(product["name"]));
            QVERIFY(inArena(product["batches"][0]));
        }
        QCOMPARE(JsonArena::current(), nullptr);
    }

    void aRequestTooLargeForABlockGoesToTheOrdinaryAllocator()
    {
        JsonArena arena;
        const JsonArenaScope scope(&arena);
        Json::array_t small;
        small.reserve(16);
        QVERIFY(JsonArena::owns(small.data()));
        Json::array_t large;
        large.reserve(JsonArena::kBlock / sizeof(Json));
        QVERIFY(!JsonArena::owns(large.data()));
        large.emplace_back(kLongText);
        QCOMPARE(large.front(), Json(kLongText));
    }
};

QTEST_GUILESS_MAIN(JsonArenaTest)
#include "tst_jsonarena.moc"
