// The catalog file on disk: where it lies and how it is written, the merge of downloads, the
// pending product changes, the ".bak" fallback and the default document.
#include "CatalogTestSupport.h"

#include "core/util/DeviceFiles.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/RetailCatalogStore.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"

#include <QtTest>

#include <functional>
#include <memory>

using pemu::test::awaitTask;
using pemu::test::ids;
using pemu::test::product;
using pemu::test::readJsonFile;
using pemu::test::writeFile;

namespace {

// All tests work in this one scope. The three numbers also make up the file name that the path
// test expects, u12_c3_b7.json, so changing one means changing that test too.
constexpr qint64 kUser = 12;
constexpr qint64 kCompany = 3;
constexpr qint64 kBranch = 7;

// Puts the same id on the operation and on its local copy, and flags the copy as local_pending.
// Tests that need the two ids to differ, or another action, overwrite the fields afterwards.
Json pendingOperation(const std::string& uuid, long long productId, const std::string& name, const char* state = "pending")
{
    Json local = product(productId, name);
    local["local_pending"] = true;
    return Json{{"operation_uuid", uuid}, {"action", "update"}, {"product_id", productId},
                {"state", state}, {"local_product", local}};
}

using StoreCall = std::function<QCoro::Task<>(const RetailCatalogStore&)>;

}  // namespace

// Lets a StoreCall travel through a QTest data column. The macro specialises a Qt template, so it
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(StoreCall)

class CatalogStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    // One store object serves all the tests. What is renewed between them is the platform and the
    // file cache, so a test must not count on anything an earlier one saved.
    RetailCatalogStore m_store;

    // Worked out anew on each call from the current platform's folder, so it can be used only
    // between init() and cleanup(), while m_platform is set.
    QString file() const { return pemu::test::catalogFile(m_platform->supportFolder(), kUser, kCompany, kBranch); }

    // Writes the bytes straight to disk, past the store. That allows documents the store itself
    // would not write, and it also plays the part of a change made from outside.
    void seed(const Json& document) { writeFile(file(), QByteArray::fromStdString(document.dump())); }

    // Runs the read to its end before returning, so a test can compare the result on the next
    // line.
    CatalogSnapshot snapshot() const { return awaitTask(m_store.readSnapshot(kUser, kCompany, kBranch)); }

private Q_SLOTS:
    void init()
    {
        // The platform comes first because file() depends on its folder. The cache is cleared
        // through a static call and does not belong to m_store, so without this step it could
        // carry a document over from an earlier test.
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        pemu::CatalogFileCache::clear();
    }

    void cleanup()
    {
        // QTest calls cleanup() even after a failed check has left the test early. Removing the
        // fault here keeps it from breaking the next test's writes, and from being called once the
        // local variables it captured are gone.
        pemu::DeviceFiles::setFaultForTesting({});
        m_platform.reset();
    }

    void withoutAFileEveryReaderGetsTheDefaultDocument()
    {
        // Reading must not create the catalog: the lists come back empty and the times null, the
        // folder appears, but the file itself still does not exist at the end.
        const CatalogSnapshot read = snapshot();
        QCOMPARE(read.data().toJson(), Json::array());
        QCOMPARE(read.categories(), Json::array());
        QCOMPARE(read.suppliers(), Json::array());
        QCOMPARE(read.pendingOperations(), Json::array());
        QVERIFY(read.syncedAt().is_null());
        QVERIFY(read.fullSyncedAt().is_null());
        QCOMPARE(awaitTask(m_store.read(kUser, kCompany, kBranch)), Json::array());
        QVERIFY(awaitTask(m_store.readSyncedAt(kUser, kCompany, kBranch)).is_null());
        QVERIFY(QFileInfo(QFileInfo(file()).absolutePath()).isDir());  // the folder is made on the way
        QVERIFY(!QFile::exists(file()));
    }

    void aDamagedFileFallsBackToItsBakCopy_data()
    {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<bool>("withBak");
        QTest::newRow("invalid JSON, with .bak") << QByteArray("{\"data\": [") << true;
        // Valid JSON is not enough. The root must be an object, and in the next row "data" must be
        // a list, or the file counts as damaged.
        QTest::newRow("a list, with .bak") << QByteArray("[{\"id\": 1}]") << true;
        QTest::newRow("data not a list, with .bak") << QByteArray("{\"data\": {}}") << true;
        // The byte C3 opens a two-byte UTF-8 sequence, but a quote follows it instead of a
        // continuation byte, so the text is broken although its brackets match.
        QTest::newRow("invalid UTF-8, with .bak") << QByteArray("{\"data\": [{\"name\": \"\xC3\"}]}") << true;
        // An empty value stands for no main file at all, since the test writes the file only when
        // there are bytes to write.
        QTest::newRow("missing, with .bak") << QByteArray() << true;
        QTest::newRow("invalid JSON, no .bak") << QByteArray("{\"data\": [") << false;
        QTest::newRow("data not a list, no .bak") << QByteArray("{\"data\": 5}") << false;
    }

    void aDamagedFileFallsBackToItsBakCopy()
    {
        QFETCH(QByteArray, main);
        QFETCH(bool, withBak);
        if (!main.isEmpty())
            writeFile(file(), main);
        // Product 9 occurs in none of the main files, so seeing it in the result proves that the
        // .bak was read. Without a .bak the reader ends at the empty default instead of failing.
        if (withBak)
            writeFile(file() + ".bak", QByteArray::fromStdString(Json{{"data", Json::array({product(9, "from bak")})}}.dump()));

        const CatalogSnapshot read = snapshot();
        QCOMPARE(ids(read.data()), withBak ? Json::array({9}) : Json::array());
        QCOMPARE(read.pendingOperations(), Json::array());
    }

    // Nothing but the scope is checked: an old schema version, ids stored as reals, list
    // elements that are no products.
    void theDocumentIsTakenAsFoundWhenItNamesNoOtherScope()
    {
        // The user id is written as 12.0 and must still count as user 12. The number and the
        // string sit between the two products, so the check also shows that dropping them leaves
        // the order alone.
        seed(Json{{"schema_version", 1}, {"user_id", double(kUser)}, {"company_id", kCompany}, {"branch_id", kBranch},
                  {"synced_at", "2026-01-02T03:04:05Z"}, {"data", Json::array({product(1, "a"), 5, "x", product(2, "b")})}});
        const CatalogSnapshot read = snapshot();
        QCOMPARE(ids(read.data()), Json::array({1, 2}));  // only object elements
        QCOMPARE(read.syncedAt(), Json("2026-01-02T03:04:05Z"));
        QCOMPARE(read.pendingOperations(), Json::array());  // absent reads as empty
    }

    void aSaveMergesTheDownloadIntoTheFile_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("expected");
        // Stored [B, C, D] and a pending change of E; the download brings [A, B'].
        QTest::newRow("full: the download plus pending copies") << true << "[1,2,5]";
        // Product 2 is already stored, so its new copy takes index 0; 1 is unknown and goes behind
        // 4; the pending 5 is laid over last. A full save starts from the download instead, so 3
        // and 4 disappear and only the pending 5 is added.
        QTest::newRow("incremental: B in its place, new ones last") << false << "[2,3,4,1,5]";
    }

    void aSaveMergesTheDownloadIntoTheFile()
    {
        QFETCH(bool, full);
        QFETCH(QString, expected);
        // The seed has neither a schema version nor scope ids, so finding them in the file below
        // shows that the save wrote them.
        seed(Json{{"data", Json::array({product(2, "B"), product(3, "C"), product(4, "D")})},
                  {"pending_operations", Json::array({pendingOperation("u-e", 5, "E local")})}});

        awaitTask(m_store.saveSync(kUser, kCompany, kBranch, full, Json::array({product(1, "A"), product(2, "B new")}),
                                   Json("2026-03-01T10:00:00Z")));

        const Json stored = readJsonFile(file());
        QCOMPARE(ids(stored["data"]), Json::parse(expected.toStdString()));
        // Product 2 lies at index 1 of [1,2,5] after a full save and at index 0 of [2,3,4,1,5]
        // after an incremental one.
        QCOMPARE(stored["data"][full ? 1 : 0]["name"], Json("B new"));
        QCOMPARE(stored["data"].back()["name"], Json("E local"));
        QCOMPARE(stored["schema_version"], Json(3));
        QCOMPARE(stored["user_id"], Json(kUser));
        QCOMPARE(stored["company_id"], Json(kCompany));
        QCOMPARE(stored["branch_id"], Json(kBranch));
        QCOMPARE(stored["synced_at"], Json("2026-03-01T10:00:00Z"));
        // An incremental save moves synced_at alone. The seed had no full_synced_at, so it stays
        // null here.
        QCOMPARE(stored["full_synced_at"], full ? Json("2026-03-01T10:00:00Z") : Json());
        // A save shows the pending change in the data but does not settle it; that is left to
        // acknowledge().
        QCOMPARE(stored["pending_operations"].size(), std::size_t(1));
    }

    void aSaveDropsDeviceCopiesWhoseChangeIsNoLongerPending()
    {
        // A copy flagged local_pending is kept by a save only while its operation is still in
        // state "pending". This one's operation is in "needs_review", so product 4 has to go even
        // though the download does not mention it.
        Json stale = product(4, "D rejected");
        stale["local_pending"] = true;
        seed(Json{{"data", Json::array({product(3, "C"), stale, Json{{"name", "no id"}}})},
                  {"pending_operations", Json::array({pendingOperation("u-d", 4, "D rejected", "needs_review")})}});

        // Neither the stored product without an id nor the downloaded one can be matched to
        // anything, and both are dropped, which leaves product 3 alone.
        awaitTask(m_store.saveSync(kUser, kCompany, kBranch, false, Json::array({Json{{"name", "no id either"}}}), Json()));

        const Json stored = readJsonFile(file());
        QCOMPARE(ids(stored["data"]), Json::array({3}));
        QCOMPARE(stored["pending_operations"][0]["state"], Json("needs_review"));  // kept, not laid over
        QVERIFY(stored["synced_at"].is_null());
    }

    void lookupsAndTimesFollowWhatTheSaveGives()
    {
        const Json categories = Json::array({Json{{"id", 1}, {"name", "مسكنات"}}});
        // The same list is passed as categories and as suppliers, so one value serves for both
        // comparisons.
        awaitTask(m_store.saveSync(kUser, kCompany, kBranch, true, Json::array(), Json("2026-03-01T10:00:00Z"), categories,
                                   categories));
        // Leaving out the lookup arguments differs from passing empty lists: left out keeps what
        // is stored, empty overwrites it.
        awaitTask(m_store.saveSync(kUser, kCompany, kBranch, false, Json::array(), Json("2026-03-01T11:00:00Z")));
        CatalogSnapshot read = snapshot();
        QCOMPARE(read.categories(), categories);  // not given: kept
        QCOMPARE(read.suppliers(), categories);
        QCOMPARE(read.fullSyncedAt(), Json("2026-03-01T10:00:00Z"));
        QCOMPARE(read.syncedAt(), Json("2026-03-01T11:00:00Z"));

        // A full save with a null time clears both times, not just synced_at. Only categories are
        // given, so the suppliers from the first save must remain.
        awaitTask(m_store.saveSync(kUser, kCompany, kBranch, true, Json::array(), Json(), Json::array()));
        read = snapshot();
        QCOMPARE(read.categories(), Json::array());  // given empty: stored empty
        QCOMPARE(read.suppliers(), categories);
        QVERIFY(read.syncedAt().is_null());
        QVERIFY(read.fullSyncedAt().is_null());
    }

    void keysTheStoreDoesNotKnowSurviveEveryWrite_data()
    {
        QTest::addColumn<StoreCall>("call");
        // The lambda is wrapped in StoreCall by hand because QTest records the static type of the
        // value, which must be the same as the column's type. A bare lambda has a type of its own.
        QTest::newRow("saveSync") << StoreCall([](const RetailCatalogStore& s) {
            return s.saveSync(kUser, kCompany, kBranch, true, Json::array({product(1, "a")}), Json("t"));
        });
        QTest::newRow("enqueue") << StoreCall([](const RetailCatalogStore& s) {
            return s.enqueue(kUser, kCompany, kBranch, pendingOperation("u-new", 8, "h"));
        });
        QTest::newRow("markNeedsReview") << StoreCall([](const RetailCatalogStore& s) {
            return s.markNeedsReview(kUser, kCompany, kBranch, "u-1", "no");
        });
        QTest::newRow("acknowledge") << StoreCall([](const RetailCatalogStore& s) {
            return s.acknowledge(kUser, kCompany, kBranch, "u-1", false, std::nullopt);
        });
    }

    void keysTheStoreDoesNotKnowSurviveEveryWrite()
    {
        // The seed holds operation u-1, so that markNeedsReview and acknowledge find a match and
        // really write. The unknown keys stand before and after the known ones to check both ends
        // of the object.
        QFETCH(StoreCall, call);
        const Json extra = Json{{"nested", Json::array({1, 2.5, "ثلاثة"})}};
        seed(Json{{"x_first", extra}, {"data", Json::array({product(1, "a")})},
                  {"pending_operations", Json::array({pendingOperation("u-1", 1, "a2")})}, {"x_last", 12.0}});
        awaitTask(call(m_store));

        // The raw bytes are needed for x_last: once parsed, 12 and 12.0 compare equal, so a real
        // turned into an integer would go unnoticed. The first-key check likewise catches a writer
        // that sorts its keys.
        const QByteArray bytes = pemu::test::readFile(file());
        const Json stored = Json::parse(bytes.begin(), bytes.end());
        QCOMPARE(stored.begin().key(), std::string("x_first"));
        QCOMPARE(stored["x_first"], extra);
        QVERIFY(bytes.contains("\"x_last\":12.0"));
        QCOMPARE(stored["schema_version"], Json(3));
    }

    void productsAreMatchedByTheTextFormOfTheirIds()
    {
        seed(Json{{"data", Json::array({product(4, "four"), product(5, "five"), product(6, "six")})}});
        Json operation = pendingOperation("u-5", 5, "five, changed");
        // The stored id is the number 5 and the local copy carries the string "5". They must
        // match, so the copy replaces the product in place and brings its own form of the id
        // along.
        operation["local_product"]["id"] = "5";
        awaitTask(m_store.enqueue(kUser, kCompany, kBranch, operation));
        QCOMPARE(ids(snapshot().data()), Json::parse(R"([4, "5", 6])"));

        // The server's copy is not put where the local one stood: "5" is removed from the middle
        // and 5 is appended, which turns [4, "5", 6] into [4, 6, 5].
        awaitTask(m_store.acknowledge(kUser, kCompany, kBranch, "u-5", false, Json{{"id", 5}, {"name", "five, server"}}));
        const CatalogSnapshot read = snapshot();
        QCOMPARE(ids(read.data()), Json::parse("[4, 6, 5]"));
        QCOMPARE(read.data().back()["name"], Json("five, server"));
        QCOMPARE(read.pendingOperations(), Json::array());
    }

    void enqueueShowsTheLocalCopyInPlaceOrAtTheEnd()
    {
        // This runs with no file present, so enqueue has to start from the default document. The
        // full save after it does not contain -1700, yet the product stays at the end because its
        // change is pending.
        awaitTask(m_store.enqueue(kUser, kCompany, kBranch, pendingOperation("u-1", -1700, "new on device")));
        awaitTask(m_store.saveSync(kUser, kCompany, kBranch, true, Json::array({product(1, "a"), product(2, "b")}), Json("t")));
        awaitTask(m_store.enqueue(kUser, kCompany, kBranch, pendingOperation("u-2", 1, "a changed")));

        const CatalogSnapshot read = snapshot();
        QCOMPARE(ids(read.data()), Json::parse("[1, 2, -1700]"));
        QCOMPARE(read.data()[0]["name"], Json("a changed"));
        QCOMPARE(read.pendingOperations().size(), std::size_t(2));
        const Json waiting = awaitTask(m_store.pendingOperations(kUser, kCompany, kBranch));
        QCOMPARE(waiting[0]["operation_uuid"], Json("u-1"));
        QCOMPARE(waiting[1]["operation_uuid"], Json("u-2"));
    }

    void aRefusedChangeLeavesTheWaitingList()
    {
        seed(Json{{"data", Json::array()},
                  {"pending_operations", Json::array({pendingOperation("u-1", 1, "a"), pendingOperation("u-2", 2, "b")})}});
        int writes = 0;
        // Returning false lets each step go ahead, so the hook only counts. Every write of a
        // document passes through WriteTemp once, which makes that step the measure of whether the
        // store wrote at all.
        pemu::DeviceFiles::setFaultForTesting([&](pemu::ReplaceStep step, const QString&) {
            writes += step == pemu::ReplaceStep::WriteTemp;
            return false;
        });

        awaitTask(m_store.markNeedsReview(kUser, kCompany, kBranch, "u-unknown", "x"));
        QCOMPARE(writes, 0);  // nothing matched: nothing written

        awaitTask(m_store.markNeedsReview(kUser, kCompany, kBranch, "u-1", "الكود مستخدم"));
        QCOMPARE(writes, 1);
        const Json stored = readJsonFile(file());
        QCOMPARE(stored["pending_operations"][0]["state"], Json("needs_review"));
        QCOMPARE(stored["pending_operations"][0]["error"], Json("الكود مستخدم"));
        // The refused operation stays in the file with its error text, while pendingOperations()
        // leaves it out, so only u-2 is still waiting.
        const Json waiting = awaitTask(m_store.pendingOperations(kUser, kCompany, kBranch));
        QCOMPARE(waiting.size(), std::size_t(1));
        QCOMPARE(waiting[0]["operation_uuid"], Json("u-2"));
    }

    void acknowledgeSettlesAnAppliedChange_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("removeServerProduct");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expectedIds");
        QTest::addColumn<int>("pendingLeft");
        // Stored: products [1, 2, 3, -3, one without id]; pending: u-2 (local copy of 2), u-3
        // (deactivation of 3, device copy -3), u-n (a deactivation whose product_id is null).
        QTest::newRow("applied with the server's copy") << "u-2" << false << R"({"id": 2, "name": "server"})" << "[1,3,-3,null,2]" << 2;
        // Both the product named by product_id (3) and the one named by the local copy (-3) are
        // removed. In the expected lists null stands for the stored product that has no id.
        QTest::newRow("deactivated, no product left") << "u-3" << true << "" << "[1,2,null]" << 2;
        QTest::newRow("unknown uuid still stores the product") << "u-x" << false << R"({"id": 9})" << "[1,2,3,-3,null,9]" << 3;
        QTest::newRow("a null product_id removes nothing") << "u-n" << true << "" << "[1,2,3,-3,null]" << 2;
    }

    void acknowledgeSettlesAnAppliedChange()
    {
        QFETCH(QString, uuid);
        QFETCH(bool, removeServerProduct);
        QFETCH(QString, given);
        QFETCH(QString, expectedIds);
        QFETCH(int, pendingLeft);
        Json deactivation = pendingOperation("u-3", 3, "c");
        deactivation["action"] = "deactivate";
        deactivation["local_product"]["id"] = -3;  // a device copy under another id goes too
        // The null product_id must not be taken as equal to the missing id of the last stored
        // product, or that product would be lost. The local id -77 matches nothing, so no product
        // at all may go.
        Json nullDeactivation = pendingOperation("u-n", 0, "x");
        nullDeactivation["action"] = "deactivate";
        nullDeactivation["product_id"] = nullptr;
        nullDeactivation["local_product"]["id"] = -77;
        seed(Json{{"data", Json::array({product(1, "a"), product(2, "b"), product(3, "c"), product(-3, "c copy"),
                                        Json{{"name", "no id"}}})},
                  {"pending_operations", Json::array({pendingOperation("u-2", 2, "b local"), deactivation, nullDeactivation})}});

        // An empty text means that the server sent no copy. It has to become an empty optional,
        // because parsing an empty string as JSON throws.
        std::optional<Json> serverCopy;
        if (!given.isEmpty())
            serverCopy = Json::parse(given.toStdString());
        awaitTask(m_store.acknowledge(kUser, kCompany, kBranch, uuid.toStdString(), removeServerProduct, serverCopy));

        const CatalogSnapshot read = snapshot();
        QCOMPARE(ids(read.data()), Json::parse(expectedIds.toStdString()));
        QCOMPARE(int(read.pendingOperations().size()), pendingLeft);
    }

    void anEditSharesTheUnchangedProductsWithTheSnapshotItReplaces()
    {
        seed(Json{{"data", Json::array({product(1, "a"), product(2, "b"), product(3, "c")})}});
        const CatalogSnapshot before = snapshot();
        QVERIFY(snapshot().isSameAs(before));  // every reader of the scope gets the same one

        awaitTask(m_store.enqueue(kUser, kCompany, kBranch, pendingOperation("u-2", 2, "b local")));
        const CatalogSnapshot edited = snapshot();
        QVERIFY(!edited.isSameAs(before));
        // These compare the shared pointers, not the contents: an edit of product 2 must reuse the
        // very same objects for its neighbours instead of copying the whole catalog.
        QCOMPARE(edited.data().shared()[0], before.data().shared()[0]);
        QCOMPARE(edited.data().shared()[2], before.data().shared()[2]);
        QCOMPARE(before.data()[1]["name"], Json("b"));  // the old snapshot stays as it was
        QCOMPARE(edited.data()[1]["name"], Json("b local"));

        awaitTask(m_store.acknowledge(kUser, kCompany, kBranch, "u-2", false, product(2, "b server")));
        const CatalogSnapshot settled = snapshot();
        QCOMPARE(settled.data().shared()[0], before.data().shared()[0]);
        // Memory and file are checked against the same order, since the edited snapshot is built
        // without reading the file back.
        QCOMPARE(ids(settled.data()), Json::array({1, 3, 2}));
        QCOMPARE(ids(readJsonFile(file())["data"]), Json::array({1, 3, 2}));
    }

    void aProductOfAReadFileOutlivesItsSnapshotAndTheFileMemoryGoesWithTheLast()
    {
        seed(Json{{"data", Json::array({product(1, "a"), product(2, "b")})}, {"categories", Json::array()}});
        pemu::SharedProduct kept;
        // Just an address to ask the arena about. It is never dereferenced, so it may outlive the
        // product it points to.
        const void* node = nullptr;
        {
            // The inner blocks end the life of the snapshots, so that they do not hold the arena
            // themselves. After this block, kept and the edited snapshot's share of product 2 are
            // what still need it.
            const CatalogSnapshot read = snapshot();
            kept = read.data().shared()[1];
            node = kept->get_ptr<const Json::object_t*>();
            QVERIFY(pemu::JsonArena::owns(node));  // read from the file into its own arena
            awaitTask(m_store.enqueue(kUser, kCompany, kBranch, pendingOperation("u-1", 1, "a local")));
        }
        {
            const CatalogSnapshot edited = snapshot();  // shares product 2 with the file's arena
            QCOMPARE(edited.data().shared()[1], kept);
            // With kept released, product 2 lives on through the edited snapshot alone, and its
            // memory must still be there.
            kept.reset();
            QVERIFY(pemu::JsonArena::owns(node));
            QCOMPARE(edited.data()[1]["name"], Json("b"));
            QCOMPARE(edited.data()[0]["name"], Json("a local"));
        }
        // The cache still holds the edited snapshot and through it product 2, so it must be
        // emptied before the arena can go.
        pemu::CatalogFileCache::clear();
        QVERIFY(!pemu::JsonArena::owns(node));  // the last holder gone, so is the arena
    }

    void theFileIsCompactUtf8AtItsPlace()
    {
        awaitTask(m_store.saveSync(kUser, kCompany, kBranch, true,
                                   Json::array({Json{{"id", 1}, {"name", "باراسيتامول \"500\"\n"}, {"cost_price", 0.0},
                                                     {"sale_price", 1500.0}, {"factor", 12}}}),
                                   Json("2026-03-01T10:00:00Z")));
        QCOMPARE(QFileInfo(file()).fileName(), QStringLiteral("u12_c3_b7.json"));
        QVERIFY(file().endsWith(QStringLiteral("/pemu_retail/catalog/u12_c3_b7.json")));
        const QByteArray bytes = pemu::test::readFile(file());
        const Json parsed = Json::parse(bytes.begin(), bytes.end());
        // Parsing and dumping again must give the same bytes, which rules out added spaces, a
        // trailing newline or escaped non-ASCII letters.
        QCOMPARE(bytes.toStdString(), parsed.dump());  // the JSON writer's own compact form
        QVERIFY(bytes.contains("\"name\":\"باراسيتامول \\\"500\\\"\\n\""));
        // Whole-number reals keep their ".0" and the integer has none, so the number types survive
        // a round trip.
        QVERIFY(bytes.contains("\"cost_price\":0.0,\"sale_price\":1500.0,\"factor\":12"));
        QVERIFY(!QFile::exists(file() + ".tmp"));
        QVERIFY(!QFile::exists(file() + ".bak"));
    }

    void aWriteStoppedBetweenItsRenamesLeavesTheBakToRead()
    {
        seed(Json{{"data", Json::array({product(1, "before")})}});
        QCOMPARE(ids(snapshot().data()), Json::array({1}));
        // The main file has already been moved to .bak when this step comes. Throwing, rather than
        // returning true, ends the write right there, as a killed process would, and leaves no
        // main file behind.
        pemu::DeviceFiles::setFaultForTesting([](pemu::ReplaceStep step, const QString&) -> bool {
            if (step == pemu::ReplaceStep::MoveTempToMain)
                throw std::runtime_error("the process stopped here");
            return false;
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(m_store.saveSync(kUser, kCompany, kBranch, true, Json::array({product(2, "after")}), Json("t"))));
        pemu::DeviceFiles::setFaultForTesting({});
        QVERIFY(!QFile::exists(file()));

        // The first read may still have the cache to help it; the second, after the clear, has
        // only the .bak to go by. Both must give the old product and not the unfinished one.
        QCOMPARE(ids(snapshot().data()), Json::array({1}));
        pemu::CatalogFileCache::clear();  // as after a restart
        QCOMPARE(ids(snapshot().data()), Json::array({1}));

        // The next change builds on the content of the .bak, so product 1 is kept beside 3, and a
        // completed write removes the .bak again.
        awaitTask(m_store.enqueue(kUser, kCompany, kBranch, pendingOperation("u-1", 3, "c")));
        QCOMPARE(ids(readJsonFile(file())["data"]), Json::array({1, 3}));
        QVERIFY(!QFile::exists(file() + ".bak"));
    }

    void aFailedWriteKeepsThePreviousDocument()
    {
        seed(Json{{"data", Json::array({product(1, "before")})}});
        QCOMPARE(ids(snapshot().data()), Json::array({1}));
        // Returning true makes the step fail in the ordinary way, which reaches the caller as a
        // DeviceFileError. The document was read beforehand, so the check below would also notice
        // an edit left in memory after its write had failed.
        pemu::DeviceFiles::setFaultForTesting(
            [](pemu::ReplaceStep step, const QString&) { return step == pemu::ReplaceStep::MoveTempToMain; });
        QVERIFY_THROWS_EXCEPTION(pemu::DeviceFileError,
                                 awaitTask(m_store.enqueue(kUser, kCompany, kBranch, pendingOperation("u-1", 2, "b"))));
        pemu::DeviceFiles::setFaultForTesting({});

        const CatalogSnapshot read = snapshot();
        QCOMPARE(ids(read.data()), Json::array({1}));
        QCOMPARE(read.pendingOperations(), Json::array());
    }

    void aFileChangedFromOutsideIsReadAgain()
    {
        seed(Json{{"data", Json::array({product(1, "a")})}});
        QCOMPARE(ids(snapshot().data()), Json::array({1}));
        seed(Json{{"data", Json::array({product(2, "b")})}});  // same size, other bytes, same instant
        QCOMPARE(ids(snapshot().data()), Json::array({2}));
        QTest::qWait(120);  // settled: from now on the file's size and time vouch for it
        QCOMPARE(ids(snapshot().data()), Json::array({2}));
        seed(Json{{"data", Json::array({product(3, "c")})}});
        QCOMPARE(ids(snapshot().data()), Json::array({3}));
        // With neither a main file nor a .bak left, the reader must give the default document and
        // not the cached product 3.
        QFile::remove(file());
        QCOMPARE(snapshot().data().toJson(), Json::array());
    }

    void changesStartedTogetherAreAllKept()
    {
        // QCoro tasks start when they are called, so all twelve changes are under way before the
        // first is awaited. Each one reads, edits and rewrites the whole document; if they
        // overlapped, a later write would erase an earlier change.
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < 12; ++i)
            writes.push_back(m_store.enqueue(kUser, kCompany, kBranch, pendingOperation("u-" + std::to_string(i), 100 + i, "p")));
        for (QCoro::Task<>& write : writes)
            awaitTask(std::move(write));
        const Json waiting = awaitTask(m_store.pendingOperations(kUser, kCompany, kBranch));
        QCOMPARE(waiting.size(), std::size_t(12));
        // The changes are also stored in the order they were started, so the last one, u-11, is at
        // index 11.
        QCOMPARE(waiting[11]["operation_uuid"], Json("u-11"));
    }

    void aLargeCatalogRoundTrips()
    {
        Json products = Json::array();
        for (int i = 1; i <= 6000; ++i) {
            Json p = product(i, i % 2 ? "دواء رقم " + std::to_string(i) : "Drug \"" + std::to_string(i) + "\"");
            // Quarters are exact in binary, so the reals can be compared for equality after the
            // round trip. Every fourth price is a whole number, such as 1.0 for i = 4.
            p["units"] = Json::array({Json{{"id", i}, {"factor", 1}, {"sale_price", i * 0.25}}});
            products.push_back(std::move(p));
        }
        // The copy must be taken before products is moved into the save.
        const Json expected = products;
        awaitTask(m_store.saveSync(kUser, kCompany, kBranch, true, std::move(products), Json("t")));
        QCOMPARE(snapshot().data().toJson(), expected);
        // The comparison above may be answered from memory; after the clear the same 6000 products
        // have to come from the file.
        pemu::CatalogFileCache::clear();
        QCOMPARE(awaitTask(m_store.read(kUser, kCompany, kBranch)), expected);
        QCOMPARE(readJsonFile(file())["data"], expected);
    }
};

// Runs the tests with a core application, which gives the awaited tasks an event loop without
// needing a display.
QTEST_GUILESS_MAIN(CatalogStoreTest)
#include "tst_catalogstore.moc"
