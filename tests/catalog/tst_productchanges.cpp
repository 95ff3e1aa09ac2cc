// Product changes made on the device: what the editor's result becomes, the editor's field
// checks, and the upload passes against the in-process stand-in server (batches of ten, the
// server's answers, the scope a pass started in, a change that cannot be stored).
#include "CatalogTestSupport.h"

#include "core/api/RetailApi.h"
#include "core/util/DeviceFiles.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/ProductCatalogController.h"
#include "features/catalog/ProductEditorChecks.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QSignalSpy>
#include <QtTest>

#include <regex>

using pemu::devserver::CatalogRoutes;
using pemu::devserver::Fault;
using pemu::test::at;
using pemu::test::awaitTask;
using pemu::test::ids;
using namespace std::chrono_literals;

// Follows a product change from the JSON operation built out of an editor result, through the
// pending queue in RetailCatalogStore, to the POST that ProductCatalogController sends to
// /catalog/products/sync. init() builds a fresh platform, server and token, and screen() shows a
// controller over a saved catalog holding products 12 and 13. A test then starts an upload pass by
// hand, through an edit or deactivation, or by timer, and compares the server's request log, the
// snapshot read back from storage and the controller's list. The RetailApi defaults and the
// DeviceFiles fault are process-wide, so cleanup() resets them before the next test.
Q_DECLARE_METATYPE(pemu::EditorFieldKind)

namespace {

// The ids are numbers here while editorResult() gives category_id as the text "5", so finding the
// category name has to work across the two types.
const Json kCategories = Json::parse(R"([{"id": 5, "name": "مسكنات"}, {"id": 6, "name": "فيتامينات"}])");

// Prices stay text, as typed into the editor, so turning them into numbers is left to
// productChangeOperation. The bare 7 in extra_units is not an object and has to be dropped there,
// leaving one extra unit out of two elements.
ProductEditorResult editorResult(const std::string& name, const std::string& cost, const std::string& sale)
{
    return Json{{"name", name}, {"code", "C-" + name}, {"barcode", ""}, {"base_unit_name", "Tablet"},
                {"cost_price", cost}, {"sale_price", sale}, {"category_id", "5"}, {"supplier_id", nullptr},
                {"extra_units", Json::array({Json{{"name", "Box"}, {"factor", 10}, {"sale_price", 100.0}, {"barcode", ""}}, 7})}};
}

// Builds a queue-ready create. The code argument doubles as the product name, and editorResult()
// puts "C-" before it for the code field. The caller picks the uuid because the tests look for it
// in requests and answers.
Json createOperation(const std::string& uuid, const std::string& code)
{
    static std::int64_t made = 0;  // each product made on the device has its own negative id
    // The number passed here comes back negated as the device copy's id: the first call gives
    // -1700000000000001, the second -1700000000000002. The counter is static, so two changes made
    // in the same run do not share an id.
    return pemu::productChangeOperation(std::nullopt, editorResult(code, "100", "150"), kCategories, Json::array(),
                                        1'700'000'000'000'000 + ++made, uuid);
}

// Throws when the body is not JSON. An object without "operations" counts as 0, because indexing a
// missing key yields null and null has size 0.
std::size_t operationsIn(const pemu::devserver::LoggedRequest& request)
{
    return Json::parse(request.body)["operations"].size();
}

}  // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each function. The
// platform and server are therefore rebuilt per row, while m_store and m_clock live as long as the
// test object.
class ProductChangesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::FakePlatform> m_platform;
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    // Stands still unless a test moves it. screen() stamps the saved catalog with this time and
    // gives the controller the same clock, so the catalog's age is zero.
    pemu::test::SettableClock m_clock{at("2026-03-01T12:00:00Z")};
    // The controller is not handed this store. Changes enqueued here reach it through the saved
    // files, so both depend on the platform that is current at that moment.
    RetailCatalogStore m_store;
    // Belongs to the server of the current test, so init() has to ask for it again after building
    // a new one.
    QString m_token;

    CatalogRoutes& routes() { return pemu::test::catalogRoutes(m_server->server()); }

    // User and company are fixed at 1 to agree with m_token and with the (1, 1, branch) scope used
    // in the direct store calls. Changing one without the others would make the controller look in
    // a different scope from the one the test filled.
    ProductCatalogController::Inputs inputs(qint64 branch = 1, bool offline = false) const
    {
        ProductCatalogController::Inputs in;
        in.language = PemuLanguage::english;
        in.accessToken = m_token;
        in.userId = 1;
        in.companyId = 1;
        in.branchId = branch;
        in.offline = offline;
        in.canView = true;
        in.canManage = true;
        return in;
    }

    // A shown screen whose catalog is saved and recent, so it downloads nothing by itself.
    std::unique_ptr<ProductCatalogController> screen(ProductCatalogController::Inputs in)
    {
        // Has to finish before the controller is shown, or there would be nothing saved to load.
        // Several tests enqueue changes before calling screen(), so they also depend on this save
        // leaving the pending queue as it was. Products()[0] is 12 and products()[1] is 13.
        awaitTask(m_store.saveSync(in.userId, in.companyId, in.branchId, true,
                                   Json::array({pemu::test::product(12, "twelve"), pemu::test::product(13, "thirteen")}),
                                   Json(m_clock.now().toIsoString())));
        ProductCatalogController::Timings timings;
        timings.firstUpload = 1h;  // passes run when a test starts them
        auto controller = std::make_unique<ProductCatalogController>(in, timings, m_clock);
        controller->show();
        // Loading finishes through the event loop, so the wait has to keep it running. qFatal ends
        // the whole run because QVERIFY returns without a value and cannot be used in a function
        // that returns one.
        if (!QTest::qWaitFor([&] { return !controller->loading(); }, 30000))
            qFatal("the saved catalog was not loaded");
        return controller;
    }

    // Returns a copy of the log at this moment; requests that arrive later need another call.
    std::vector<pemu::devserver::LoggedRequest> syncRequests() const
    {
        return m_server->requests("POST", "/catalog/products/sync");
    }

    // Reads storage rather than the controller, so a comparison shows what was really written for
    // user 1, company 1 and the given branch.
    CatalogSnapshot saved(qint64 branch = 1) const { return awaitTask(m_store.readSnapshot(1, 1, branch)); }

private Q_SLOTS:
    // The order matters: the platform comes first because saved files live in its support folder,
    // and the API base and token can be had only once the server is up.
    void init()
    {
        m_platform = std::make_unique<pemu::test::FakePlatform>();
        pemu::CatalogFileCache::clear();
        pemu::devserver::DevServerOptions options;
        // The seeded count decides the ids the tests expect. With 20 products the next one created
        // gets 21, and after 23 creations the last one is 43.
        options.products = 20;
        m_server = std::make_unique<pemu::test::DevServerFixture>(options);
        routes();
        pemu::RetailApiOptions apiOptions;
        apiOptions.apiBase = m_server->apiBase();
        apiOptions.retrySecond = 1ms;
        // Has to be set before a test creates its controller, so that requests go to this test's
        // server.
        RetailApi::setDefaultOptionsForTesting(apiOptions);
        m_token = m_server->tokenFor(1);
    }

    // Also runs after a failed check, which is why faults and defaults are reset here and not at
    // the end of the tests that set them.
    void cleanup()
    {
        // An empty function removes the write fault. Left in place, it would make the saves in the
        // following tests fail.
        pemu::DeviceFiles::setFaultForTesting({});
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        // processEvents() alone does not deliver deferred deletes here, so they are sent
        // explicitly. Objects released with deleteLater() are then destroyed while the server and
        // platform still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // Taken down in the reverse order of init(), so the server does not outlive the platform
        // it was started under.
        m_server.reset();
        m_platform.reset();
    }

    void aNewProductBecomesACreateWithADeviceCopy()
    {
        // Passing no product selects "create". The cost "abc" is not a number and becomes 0.0,
        // while the sale price "12.5" becomes 12.5. The large number is the source of the device
        // id checked below.
        const Json operation = pemu::productChangeOperation(std::nullopt, editorResult("Zinc", "abc", "12.5"), kCategories,
                                                            Json::array(), 1'772'366'400'000'000, "uuid-1");
        QCOMPARE(operation["action"], Json("create"));
        QVERIFY(!operation.contains("product_id"));
        QCOMPARE(operation["data"]["cost_price"], Json(0.0));
        QCOMPARE(operation["data"]["sale_price"], Json(12.5));
        QCOMPARE(operation["data"]["is_active"], Json(true));
        QCOMPARE(operation["data"]["extra_units"].size(), std::size_t(1));  // object elements only
        const Json& copy = operation["local_product"];
        // The negated number keeps device-made products apart from the server's positive ids until
        // an upload replaces the copy.
        QCOMPARE(copy["id"], Json(-1'772'366'400'000'000));
        QCOMPARE(copy["local_pending"], Json(true));
        QCOMPARE(copy["category_name"], Json("مسكنات"));  // "5" matches 5 by text
        QVERIFY(copy["supplier_name"].is_null());
        QCOMPARE(copy["stock_quantity"], Json(0));
        QCOMPARE(copy["batches"], Json::array());
        // The base unit is listed first, built from base_unit_name and the sale price, with factor
        // 1 and the default mark. The extra units follow it and are not default.
        QCOMPARE(copy["units"][0], Json::parse(R"({"id": null, "name": "Tablet", "factor": 1, "sale_price": 12.5, "barcode": "", "is_default": true})"));
        QCOMPARE(copy["units"][1]["is_default"], Json(false));
        // Collected as a list so that the order of the keys is compared too, not just their
        // presence. product_id is missing from it because a create has no server id yet.
        Json keys = Json::array();
        for (const auto& item : operation.items())
            keys.push_back(item.key());
        QCOMPARE(keys, Json::parse(R"(["operation_uuid", "action", "data", "state", "local_product"])"));
    }

    void anEditKeepsWhatTheEditorDoesNotTouch()
    {
        // An inactive product with stock, batches and an image, none of which editorResult()
        // supplies. Whatever the copy shows for them can only come from this object.
        const Json product = Json::parse(R"({"id": 44, "name": "old", "is_active": false, "stock_quantity": 37.5,
            "batches": [{"id": 1, "quantity": 37.5}], "updated_at": "2026-02-01T08:00:00Z", "image_path": "x.png"})");
        const Json operation = pemu::productChangeOperation(product, editorResult("new", "1", "2"), kCategories,
                                                            Json::array(), 1, "uuid-2");
        QCOMPARE(operation["action"], Json("update"));
        QCOMPARE(operation["product_id"], Json(44));
        // The update carries the updated_at that the device last knew, unchanged and as text.
        QCOMPARE(operation["expected_updated_at"], Json("2026-02-01T08:00:00Z"));
        // An edit takes is_active from the product, here false, where a create sets it to true.
        // Editing must not bring a deactivated product back.
        QCOMPARE(operation["data"]["is_active"], Json(false));
        const Json& copy = operation["local_product"];
        QCOMPARE(copy["id"], Json(44));
        QCOMPARE(copy["name"], Json("new"));
        QCOMPARE(copy["stock_quantity"], Json(37.5));
        QCOMPARE(copy["batches"], product["batches"]);
        QCOMPARE(copy["image_path"], Json("x.png"));
        QCOMPARE(copy["is_active"], Json(false));
    }

    // The result is empty for a negative id and for a missing one, since neither names a product
    // the server knows. Callers have to check it before dereferencing.
    void onlyServerProductsCanBeDeactivated()
    {
        QVERIFY(!pemu::deactivationOperation(Json{{"id", -17}}, "u"));
        QVERIFY(!pemu::deactivationOperation(Json{{"name", "no id"}}, "u"));
        const Json operation = *pemu::deactivationOperation(Json{{"id", 8}, {"name", "x"}}, "u");
        // What goes over the wire is a reduced form. The stored operation also has a
        // local_product, read on the next check, and that must not appear in the request.
        QCOMPARE(pemu::operationRequest(operation),
                 Json::parse(R"({"operation_uuid": "u", "action": "deactivate", "product_id": 8})"));
        QCOMPARE(operation["local_product"]["is_active"], Json(false));
    }

    void theEditorsFieldCheck_data()
    {
        using Kind = pemu::EditorFieldKind;
        QTest::addColumn<QString>("text");
        // A column of this enum needs the Q_DECLARE_METATYPE at the top, because Qt Test stores
        // the cells by meta-type.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("Enter a valid number");
        const QString tooLarge = QStringLiteral("Enter a price no larger than 1000000000000");
        // Blanks count as empty, so a required field holding two spaces is refused as missing
        // rather than accepted as text.
        QTest::newRow("empty required") << "  " << Kind::text << true << "This field is required";
        QTest::newRow("empty optional") << "" << Kind::number << false << "";
        QTest::newRow("comma decimal") << "12,5" << Kind::price << true << invalid;
        QTest::newRow("letters") << "abc" << Kind::number << true << invalid;
        QTest::newRow("negative") << "-3" << Kind::price << true << invalid;
        // Above the range of a double, which ends near 1.8e308, so it is refused as a number
        // before the price limit is considered.
        QTest::newRow("overflowing") << "1e400" << Kind::price << true << invalid;
        QTest::newRow("infinity") << "inf" << Kind::number << true << invalid;
        QTest::newRow("not a number") << "nan" << Kind::price << true << invalid;
        QTest::newRow("zero") << "0" << Kind::price << true << "";
        // The surrounding blanks do not make a number invalid.
        QTest::newRow("decimal") << " 12.5 " << Kind::price << true << "";
        QTest::newRow("exponent") << "1e3" << Kind::price << true << "";
        QTest::newRow("plain text") << "Paracetamol" << Kind::text << true << "";
        // A price no till or server takes is refused before anything is kept.
        QTest::newRow("price at the limit") << "1000000000000" << Kind::price << true << "";
        QTest::newRow("price 10^12 + 1") << "1000000000001" << Kind::price << true << tooLarge;
        // Doubles near 10^12 are about 0.0001 apart, so the extra 0.01 survives the conversion and
        // the comparison can see it.
        QTest::newRow("price a fraction above") << "1000000000000.01" << Kind::price << true << tooLarge;
        QTest::newRow("price 10^13") << "1e13" << Kind::price << true << tooLarge;
        // Unlike 1e400 this is finite and passes as a number, so it is the price limit that has to
        // stop it.
        QTest::newRow("price as a stored 1e308 shows") << "1e+308" << Kind::price << true << tooLarge;
        QTest::newRow("a factor has no amount limit") << "1e13" << Kind::number << true << "";
    }

    void theEditorsFieldCheck()
    {
        QFETCH(QString, text);
        QFETCH(pemu::EditorFieldKind, kind);
        QFETCH(bool, required);
        QFETCH(QString, error);
        // No value means the field is fine. It is mapped to an empty string so that it can be
        // compared with the empty error column.
        const std::optional<QString> found = pemu::productFieldError(text, kind, required, PemuStrings(PemuLanguage::english));
        QCOMPARE(found.value_or(QString()), error);
        // The English text decides which translations to expect. Rows with an empty error skip
        // both branches, and what is left after the price message is either the invalid-number or
        // the required-field text.
        if (error.startsWith(QStringLiteral("Enter a price"))) {
            QCOMPARE(pemu::productFieldError(text, kind, required, PemuStrings(PemuLanguage::arabic)),
                     std::optional<QString>(QStringLiteral("أدخل سعراً لا يزيد على 1000000000000")));
            QCOMPARE(pemu::productFieldError(text, kind, required, PemuStrings(PemuLanguage::kurdish)),
                     std::optional<QString>(QStringLiteral("نرخێک بنووسە کە لە 1000000000000 زیاتر نەبێت")));
        } else if (!error.isEmpty()) {
            QCOMPARE(pemu::productFieldError(text, kind, required, PemuStrings(PemuLanguage::arabic)).value_or(QString()),
                     error == invalid() ? QStringLiteral("أدخل رقماً صحيحاً") : QStringLiteral("هذا الحقل مطلوب"));
        }
    }

    void waitingChangesGoOutTenAtATime()
    {
        // 23 changes give two full batches and a rest: 10 + 10 + 3. They are queued before the
        // screen exists, so the controller has to find them in storage.
        for (int i = 0; i < 23; ++i)
            awaitTask(m_store.enqueue(1, 1, 1, createOperation("uuid-" + std::to_string(i), "NEW-" + std::to_string(i))));
        auto controller = screen(inputs());
        // A single call keeps sending batches until the queue is empty; the three requests below
        // come from this one pass.
        awaitTask(controller->syncPendingOperations());

        const auto requests = syncRequests();
        QCOMPARE(requests.size(), std::size_t(3));
        QCOMPARE(operationsIn(requests[0]), std::size_t(10));
        QCOMPARE(operationsIn(requests[1]), std::size_t(10));
        QCOMPARE(operationsIn(requests[2]), std::size_t(3));
        // The change queued first is sent first. product_id is absent because this is a create,
        // and state and local_product exist for the device alone.
        const Json first = Json::parse(requests[0].body)["operations"][0];
        QCOMPARE(first["operation_uuid"], Json("uuid-0"));
        QVERIFY(!first.contains("product_id") && !first.contains("state") && !first.contains("local_product"));

        const CatalogSnapshot after = saved();
        QCOMPARE(after.pendingOperations(), Json::array());
        // The 2 saved products plus the 23 created ones. The device copies are replaced by the
        // server's, not kept beside them, or there would be 48.
        QCOMPARE(after.data().size(), std::size_t(25));
        QCOMPARE(after.data().back()["id"], Json(43));  // the server's ids, at the end
        QVERIFY(!after.data().back().contains("local_pending"));
        QCOMPARE(controller->products().size(), std::size_t(25));
        QVERIFY(!controller->uploading());
    }

    void theServersAnswerSettlesOrKeepsAChange_data()
    {
        QTest::addColumn<QString>("answer");  // "%1" stands for the operation's uuid
        QTest::addColumn<QString>("state");   // "gone", "pending" or "needs_review"
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("ids");
        QTest::newRow("applied with the server's copy")
            << R"({"data": [{"operation_uuid": "%1", "status": "applied", "product": {"id": 13, "name": "server"}}]})"
            << "gone" << "" << "[12,13]";
        // With no product in the answer, the change is settled by taking product 13 out of the
        // saved list.
        QTest::newRow("applied deactivation without a product")
            << R"({"data": [{"operation_uuid": "%1", "status": "applied", "product": null, "is_active": false}]})"
            << "gone" << "" << "[12]";
        QTest::newRow("refused with a message")
            << R"({"data": [{"operation_uuid": "%1", "status": "rejected", "message": "الكود مستخدم"}]})"
            << "needs_review" << "الكود مستخدم" << "[12,13]";
        // Without a message from the server, a fixed text in the screen's language is stored and
        // shown instead.
        QTest::newRow("refused without a message")
            << R"({"data": [{"operation_uuid": "%1", "status": "rejected"}]})"
            << "needs_review" << "This change needs review before syncing." << "[12,13]";
        QTest::newRow("another status") << R"({"data": [{"operation_uuid": "%1", "status": "queued"}]})"
                                        << "pending" << "" << "[12,13]";
        // Says "applied" but carries no uuid, so it cannot be matched to the waiting change, which
        // has to stay queued.
        QTest::newRow("no result for it") << R"({"data": [{"status": "applied"}]})" << "pending" << "" << "[12,13]";
        // The uuid and status would settle the change, but a result outside a list is not read.
        QTest::newRow("data is not a list") << R"({"data": {"operation_uuid": "%1", "status": "applied"}})"
                                            << "pending" << "" << "[12,13]";
    }

    void theServersAnswerSettlesOrKeepsAChange()
    {
        QFETCH(QString, answer);
        QFETCH(QString, state);
        QFETCH(QString, error);
        // This local hides the ids() helper named in the using declaration, hence the fully
        // qualified call further down.
        QFETCH(QString, ids);
        auto controller = screen(inputs());
        // Index 1 is product 13, the one that disappears from the expected ids when the
        // deactivation is applied.
        Json deactivation = *pemu::deactivationOperation(controller->products()[1], "op-13");
        awaitTask(m_store.enqueue(1, 1, 1, deactivation));
        // Replaces the body of the next sync answer. The uuid filled in for %1 has to be the one
        // just queued, or no row could settle the change.
        m_server->faults().addNext("POST", "/catalog/products/sync",
                                   {Fault::withBody(200, "application/json", answer.arg("op-13").toStdString())});

        // In the pending rows the pass has to end although the change is still queued; resending
        // it until it is settled would go on without end.
        awaitTask(controller->syncPendingOperations());
        const CatalogSnapshot after = saved();
        QCOMPARE(pemu::test::ids(after.data()), Json::parse(ids.toStdString()));
        if (state == "gone") {
            QCOMPARE(after.pendingOperations(), Json::array());
        } else {
            QCOMPARE(after.pendingOperations()[0]["state"], Json(state.toStdString()));
        }
        if (state == "needs_review") {
            QCOMPARE(after.pendingOperations()[0]["error"], Json(error.toStdString()));
            // The same text is stored with the change and shown on the screen. For applied and
            // pending changes the screen stays without a message.
            QCOMPARE(controller->message(), std::optional<QString>(error));
        } else {
            QVERIFY(!controller->message());
        }
        QVERIFY(!controller->uploading());
    }

    void aResentChangeGetsItsFirstAnswer()
    {
        // The first answer leaves out its last result, the one for uuid-b, so the device cannot
        // tell that change was handled and keeps it.
        routes().addSyncFault(1, CatalogRoutes::SyncFault::DropLastResult);
        awaitTask(m_store.enqueue(1, 1, 1, createOperation("uuid-a", "A")));
        awaitTask(m_store.enqueue(1, 1, 1, createOperation("uuid-b", "B")));
        auto controller = screen(inputs());
        awaitTask(controller->syncPendingOperations());
        QCOMPARE(saved().pendingOperations().size(), std::size_t(1));

        awaitTask(controller->syncPendingOperations());
        QCOMPARE(Json::parse(syncRequests().back().body)["operations"][0]["operation_uuid"], Json("uuid-b"));
        QCOMPARE(saved().pendingOperations(), Json::array());
        QCOMPARE(ids(saved().data()), Json::parse("[12, 13, 21, 22]"));
        // The 20 seeded products plus two. uuid-b was sent twice, and 23 here would mean that the
        // second sending had made another product.
        QCOMPARE(routes().withCatalog([](pemu::devserver::CatalogData& c) { return c.productCount(); }), std::size_t(22));
    }

    void aPassWritesOnlyIntoTheScopeItStartedIn()
    {
        awaitTask(m_store.enqueue(1, 1, 1, createOperation("uuid-a", "A")));
        auto controller = screen(inputs(1));
        // Keeps the answer back for 300 ms, which leaves time to change the scope while the pass
        // is under way.
        m_server->faults().addNext("POST", "/catalog/products/sync", {Fault::delayed(300ms)});
        auto pass = controller->syncPendingOperations();
        // The switch must wait until the server has the request. Changing the inputs earlier could
        // let the pass start in branch 2 and prove nothing.
        QTRY_COMPARE(m_server->server().faults().requestCount("POST", "/catalog/products/sync"), 1);

        ProductCatalogController::Inputs other = inputs(2, true);  // offline there: no download of branch 2
        // A second token for the same user, so the Authorization header checked below tells which
        // inputs the request was made with.
        other.accessToken = m_server->tokenFor(1);
        controller->setInputs(other);
        awaitTask(std::move(pass));

        QCOMPARE(saved(1).pendingOperations(), Json::array());
        QCOMPARE(saved(1).data().back()["id"], Json(21));
        // A result written into the current scope instead of the starting one would have created
        // this file for branch 2.
        QVERIFY(!QFile::exists(pemu::test::catalogFile(m_platform->supportFolder(), 1, 1, 2)));
        QCOMPARE(syncRequests().front().header("Authorization"), std::optional<std::string>("Bearer " + m_token.toStdString()));
        QCOMPARE(Json::parse(syncRequests().front().body)["branch_id"], Json(1));
    }

    void aSavedChangeIsShownAndSentWhenOnline_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("online: sent at once") << false;
        QTest::newRow("offline: kept for later") << true;
    }

    void aSavedChangeIsShownAndSentWhenOnline()
    {
        QFETCH(bool, offline);
        auto controller = screen(inputs(1, offline));
        QSignalSpy notices(controller.get(), &ProductCatalogController::notice);
        // Stands in for the editor dialog: it returns a finished result at once, so the test needs
        // no user input.
        controller->setEditorOpener([](PemuLanguage, Json categories, Json, std::optional<CatalogProduct> product)
                                        -> QCoro::Task<std::optional<ProductEditorResult>> {
            Q_UNUSED(categories);
            ProductEditorResult result = editorResult("Vitamin D3", "750", "1000");
            result["code"] = product ? "CODE-EDITED" : "CODE-NEW";
            co_return result;
        });
        // Passing no product asks for a new one. When online, the upload is part of the awaited
        // task, since the request count is checked right afterwards without waiting.
        awaitTask(controller->editProduct(std::nullopt));

        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices[0][0].toString(), QStringLiteral("Saved on this device. It will sync now or when the connection returns."));
        QCOMPARE(syncRequests().size(), std::size_t(offline ? 0 : 1));
        // The new product is last in the list. Offline it is still the device copy with a negative
        // id; online the server's product 21, the first id after the 20 seeded ones, has taken its
        // place.
        const Json& shown = controller->products().back();
        QCOMPARE(shown["name"], Json("Vitamin D3"));
        if (offline) {
            QVERIFY(shown["id"].get<long long>() < 0);
            QCOMPARE(shown["local_pending"], Json(true));
        } else {
            QCOMPARE(shown["id"], Json(21));
            QVERIFY(!shown.contains("local_pending"));
        }
    }

    void aChangeThatCannotBeStoredIsReported()
    {
        auto controller = screen(inputs());
        QSignalSpy notices(controller.get(), &ProductCatalogController::notice);
        controller->setEditorOpener([](PemuLanguage, Json, Json, std::optional<CatalogProduct>)
                                        -> QCoro::Task<std::optional<ProductEditorResult>> {
            co_return editorResult("Zinc", "1", "2");
        });
        // Makes the step that writes the temporary file fail. It is installed after screen(),
        // which has to save its catalog first, and it stays until cleanup(). Reading the snapshot
        // back still works.
        pemu::DeviceFiles::setFaultForTesting([](pemu::ReplaceStep step, const QString&) { return step == pemu::ReplaceStep::WriteTemp; });
        awaitTask(controller->editProduct(controller->products()[0]));
        awaitTask(controller->deactivate(controller->products()[0]));

        // One notice for the edit and one for the deactivation. A change that was not stored must
        // not be sent or shown, so the log and queue stay empty and the name is still "twelve",
        // not "Zinc".
        QCOMPARE(notices.count(), 2);
        QCOMPARE(notices[0][0].toString(), QStringLiteral("This change could not be saved on this device. Try again."));
        QCOMPARE(syncRequests().size(), std::size_t(0));
        QCOMPARE(saved().pendingOperations(), Json::array());
        QCOMPARE(controller->products()[0]["name"], Json("twelve"));
    }

    void aDeactivationWithoutAProductRemovesIt()
    {
        // Makes the server hide inactive products, so its answer to a deactivation comes without a
        // product copy.
        routes().withCatalog([](pemu::devserver::CatalogData& c) { c.setHideInactive(true); });
        auto controller = screen(inputs());
        awaitTask(controller->deactivate(controller->products()[0]));
        QCOMPARE(ids(controller->products()), Json::array({13}));
        QCOMPARE(saved().pendingOperations(), Json::array());
        awaitTask(controller->deactivate(Json{{"id", -5}}));  // a device-made product: nothing
        QCOMPARE(syncRequests().size(), std::size_t(1));
    }

    void theTimersSendWaitingChanges_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("online") << false;
        QTest::newRow("offline") << true;
    }

    void theTimersSendWaitingChanges()
    {
        QFETCH(bool, offline);
        awaitTask(m_store.enqueue(1, 1, 1, createOperation("uuid-a", "A")));
        // Built by hand because screen() sets the first upload to one hour, which would keep the
        // timers from firing during the test.
        ProductCatalogController::Timings timings;
        timings.firstUpload = 50ms;
        timings.upload = 400ms;
        ProductCatalogController::Inputs in = inputs(1, offline);
        ProductCatalogController controller(in, timings, m_clock);
        controller.show();
        if (offline) {
            // Longer than both the 50 ms first delay and the 400 ms period, so each timer has had
            // its chance to send something.
            QTest::qWait(600);
            QCOMPARE(syncRequests().size(), std::size_t(0));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(syncRequests().size(), std::size_t(1), 5000);  // the first pass, soon after showing
        // The first pass has to be over before uuid-b is queued. Otherwise that pass might pick it
        // up, and the second request would not show that the periodic timer works.
        QTRY_VERIFY(!controller.uploading());
        awaitTask(m_store.enqueue(1, 1, 1, createOperation("uuid-b", "B")));
        QTRY_COMPARE_WITH_TIMEOUT(syncRequests().size(), std::size_t(2), 5000);  // the periodic one
        QCOMPARE(Json::parse(syncRequests().back().body)["operations"][0]["operation_uuid"], Json("uuid-b"));
        controller.close();
    }

private:
    static QString invalid() { return QStringLiteral("Enter a valid number"); }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ProductChangesTest)
#include "tst_productchanges.moc"
