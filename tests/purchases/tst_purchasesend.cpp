#include "core/api/RetailApi.h"
#include "core/platform/PlatformServices.h"
#include "core/util/DeviceFiles.h"
#include "devserver/Faults.h"
#include "features/purchases/PurchaseComposerState.h"
#include "features/purchases/PurchaseDraftKeeping.h"
#include "features/purchases/PurchaseLine.h"
#include "features/purchases/PurchaseSend.h"
#include "features/purchases/RetailPurchaseStore.h"

#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using pemu::PurchaseComposerInputs;
using pemu::PurchaseComposerState;
using pemu::PurchaseSendOutcome;
using pemu::devserver::Fault;
using pemu::test::awaitTask;

// QFETCH and addColumn carry values through QVariant, which needs the type declared. The macro
// must stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(Fault)

class TestPurchaseSend : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    // Issued by the server that init() starts, so it is renewed together with it for each test and
    // data row.
    QString m_token;

    PurchaseComposerState invoice(std::optional<long long> editId = std::nullopt) const
    {
        PurchaseComposerInputs inputs;
        inputs.accessToken = m_token;
        inputs.branchId = 1;
        inputs.options = Json::parse(R"({"base_currency":"IQD","suppliers":[{"id":3,"name":"Al Shifa"}]})");
        inputs.editId = editId;
        // Only an edit has earlier data. Its id also decides the request: PUT to that purchase
        // when set, POST for a new one.
        if (editId)
            inputs.editData = Json::parse(R"({"supplier_id":3,"currency":"IQD"})");
        PurchaseComposerState state(std::move(inputs));
        state.chooseSupplier(3);
        // Two pieces at 50 make the total of 100 that the draft check expects. manualLine returns
        // an optional, and these texts must stay valid numbers for it to be dereferenced.
        state.items.push_back(*pemu::purchases::manualLine(QStringLiteral("Gloves"), QStringLiteral("2"), QStringLiteral("50")));
        state.editReason = QStringLiteral("price fix");
        return state;
    }

    PurchaseSendOutcome send(const PurchaseComposerState& state, const Json& payload)
    {
        RetailApi api;
        // The draft is built before the outcome is known, from the payload being sent, so the
        // operation uuid in it is the one the server may already have seen.
        return awaitTask(pemu::sendPurchase(api, m_token, 1, state.inputs.editId, payload, state.draft(payload)));
    }

    std::vector<pemu::devserver::LoggedRequest> posted() const { return m_server->requests("POST", "/purchases"); }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<pemu::test::DevServerFixture>();
        pemu::RetailApiOptions options;
        options.apiBase = m_server->apiBase();
        // Waits between tries are counted in this unit, so the retries run in milliseconds and the
        // failing cases stay quick.
        options.retrySecond = 1ms;
        options.timeLimit = 5s;
        // The defaults are shared by the whole process and reach the RetailApi that send() creates
        // later. cleanup() therefore has to put them back.
        RetailApi::setDefaultOptionsForTesting(options);
        m_token = m_server->tokenFor(1);
    }

    void cleanup()
    {
        RetailApi::setDefaultOptionsForTesting(std::nullopt);
        pemu::DeviceFiles::setFaultForTesting({});
        m_server.reset();
    }

    void anAcceptedPurchaseClosesWithItsId_data()
    {
        // The id may stand at the top of the answer or inside "data". Without one the purchase
        // still counts as accepted, and the result just lacks purchase_id.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("id") << R"({"id":501})" << R"({"draft":false,"purchase_id":501})";
        QTest::newRow("data id") << R"({"data":{"id":502}})" << R"({"draft":false,"purchase_id":502})";
        QTest::newRow("no id") << R"({"message":"ok"})" << R"({"draft":false})";
    }

    void anAcceptedPurchaseClosesWithItsId()
    {
        QFETCH(QString, answer);
        QFETCH(QString, result);
        m_server->faults().addNext("POST", "/purchases", {Fault::withBody(201, "application/json", answer.toStdString())});
        const PurchaseComposerState state = invoice();
        const Json payload = state.payload();
        const PurchaseSendOutcome outcome = send(state, payload);
        QVERIFY(outcome.result);
        // Comparing the dumped text also rules out extra keys, such as an empty purchase_id in the
        // "no id" row.
        QCOMPARE(QString::fromStdString(outcome.result->dump()), result);
        QCOMPARE(posted().size(), std::size_t(1));
        // The body on the wire is the payload, byte for byte, in its key order.
        QCOMPARE(posted().front().body, payload.dump());
    }

    // A send that got no answer or a passing failure becomes a draft of the very payload that
    // was attempted: its later resend carries the same operation UUID.
    void passingFailuresBecomeADraft_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("no connection") << Fault::droppedBeforeEffect();
        QTest::newRow("408") << Fault::failure(408);
        QTest::newRow("429") << Fault::failure(429, std::string("0"));
        QTest::newRow("503") << Fault::failure(503);
        QTest::newRow("500 html") << Fault::html(500);
    }

    void passingFailuresBecomeADraft()
    {
        QFETCH(Fault, fault);
        // The fault must hit each request: the client tries again by itself, and after a single
        // fault the second try would be accepted.
        m_server->faults().addEvery("POST", "/purchases", fault);
        const PurchaseComposerState state = invoice();
        const Json payload = state.payload();
        const PurchaseSendOutcome outcome = send(state, payload);
        QVERIFY(outcome.result);
        QCOMPARE((*outcome.result)["draft"], Json(true));
        const Json& draft = (*outcome.result)["value"];
        QCOMPARE(draft["payload"], payload);
        QCOMPARE(draft["supplier_name"], Json("Al Shifa"));
        QCOMPARE(draft["total"], Json(100.0));
        QVERIFY(!posted().empty());
        // Automatic repeats must carry the uuid of the first try, or a purchase stored without its
        // answer arriving could be stored twice.
        for (const auto& request : posted())
            QCOMPARE(Json::parse(request.body)["operation_uuid"], payload["operation_uuid"]);
    }

    void aRefusalShowsTheServersMessage()
    {
        m_server->faults().addNext("POST", "/purchases",
                                   {Fault::failure(422, std::nullopt, std::string("المورد غير موجود"))});
        const PurchaseComposerState state = invoice();
        const PurchaseSendOutcome outcome = send(state, state.payload());
        // A refusal would only be repeated by a resend, so no draft is made and the message is
        // left for the user to act on.
        QVERIFY(!outcome.result);
        QCOMPARE(outcome.message, QStringLiteral("المورد غير موجود"));
    }

    void anEditIsNeverADraft_data()
    {
        QTest::addColumn<Fault>("fault");
        // The first two rows would turn a new purchase into a draft. For an edit they must end
        // like the refusal in the third, with a message and no result.
        QTest::newRow("no connection") << Fault::droppedBeforeEffect();
        QTest::newRow("503") << Fault::failure(503, std::nullopt, std::string("Down for maintenance"));
        QTest::newRow("422") << Fault::failure(422, std::nullopt, std::string("Reason required"));
    }

    void anEditIsNeverADraft()
    {
        QFETCH(Fault, fault);
        m_server->faults().addEvery("PUT", "/purchases/77", fault);
        const PurchaseComposerState state = invoice(77);
        const PurchaseSendOutcome outcome = send(state, state.payload());
        QVERIFY(!outcome.result);
        QVERIFY(!outcome.message.isEmpty());
    }

    void anAcceptedEditClosesWithItsOwnId()
    {
        // The answer is an empty object, so the 77 in the result can only come from the id being
        // edited.
        m_server->faults().addNext("PUT", "/purchases/77", {Fault::withBody(200, "application/json", "{}")});
        const PurchaseComposerState state = invoice(77);
        const PurchaseSendOutcome outcome = send(state, state.payload());
        QVERIFY(outcome.result);
        QCOMPARE(outcome.result->dump(), std::string(R"({"draft":false,"purchase_id":77})"));
        const auto puts = m_server->requests("PUT", "/purchases/77");
        QCOMPARE(puts.size(), std::size_t(1));
        const Json sent = Json::parse(puts.front().body);
        QCOMPARE(sent["edit_reason"], Json("price fix"));
        // An edit names its purchase in the path, so it carries a reason and no uuid against
        // double creation.
        QVERIFY(!sent.contains("operation_uuid"));
    }

    // A draft whose file write fails is not reported as saved; it stays with the section's
    // drafts and the next successful write stores it.
    void aDraftThatCannotBeWrittenIsKeptForTheNextWrite()
    {
        QTemporaryDir support;
        pemu::PlatformServices::setApplicationSupportFolderForTesting(support.path());
        const RetailPurchaseStore store;
        Json drafts = Json::array();
        Json options = Json::object();
        // The list is captured by reference, so each write stores the drafts as they are at that
        // moment. A coroutine lambda reads its captures from the lambda object, so persist must
        // outlive the tasks it starts.
        auto persist = [&]() -> QCoro::Task<> {
            co_await store.write(1, 1, 1, drafts, options, Json::array());
        };
        const PurchaseComposerState state = invoice();
        const Json first = state.draft(state.payload());

        // Here the temporary write fails for any path, not just for one file.
        pemu::DeviceFiles::setFaultForTesting(
            [](pemu::ReplaceStep step, const QString&) { return step == pemu::ReplaceStep::WriteTemp; });
        QVERIFY(!awaitTask(pemu::keepComposerDraft(drafts, first, persist)));
        QCOMPARE(pemu::draftKeptNotice(PemuStrings(PemuLanguage::english), false),
                 PemuStrings(PemuLanguage::english).purchaseDraftNotSaved());
        // The draft joined the list although its write failed. That is what lets the next write
        // pick it up.
        QCOMPARE(drafts.size(), std::size_t(1));
        QCOMPARE(awaitTask(store.read(1, 1, 1))["drafts"].size(), std::size_t(0));

        pemu::DeviceFiles::setFaultForTesting({});
        const Json second = state.draft(state.payload());
        QVERIFY(awaitTask(pemu::keepComposerDraft(drafts, second, persist)));
        // The second write stores the whole list, so the first draft reaches the file without a
        // retry of its own.
        QCOMPARE(awaitTask(store.read(1, 1, 1))["drafts"], Json::array({first, second}));
    }
};

// No window is involved, so an application object without the GUI part is enough for the event
// loop.
QTEST_GUILESS_MAIN(TestPurchaseSend)
#include "tst_purchasesend.moc"
