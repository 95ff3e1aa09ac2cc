// Answers no real server sends, from the stand-in server's fault scripts: nested far deeper
// than the reader goes, without end, and far wider than usual. The client must end each call
// with its own failure (or the answer), never with a crash, a hang or the memory filled.
#include "core/api/RetailApi.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"

#include <QtTest>

#include <memory>
#include <string>

using pemu::devserver::Fault;
using pemu::test::awaitTask;
using namespace std::chrono_literals;

namespace {

// What a failed call told its caller; status is empty when the error carried none.
struct Failure {
    QString message;
    std::optional<int> status;
};

// Gives nullopt when the call succeeds, so QVERIFY(failure) also catches an answer that was
// wrongly accepted. An exception of another type is not caught here and fails the test.
std::optional<Failure> failureOf(QCoro::Task<Json> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const RetailApiException& error) {
        return Failure{error.message(), error.statusCode()};
    }
    return std::nullopt;
}

// {"a":{"a":...1...}} `levels` deep, or without its closing half.
std::string nested(int levels, bool closed)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "{\"a\":";
    // nested(2, true) gives {"a":{"a":1}}, while nested(2, false) stops after the second colon.
    if (closed) {
        text += '1';
        text.append(std::size_t(levels), '}');
    }
    return text;
}

// One text serves for every unusable answer here; the status, checked separately, tells the cases
// apart.
const QString kUnexpected = QStringLiteral(u"استجابة غير متوقعة من الخادم.");

}  // namespace

class HostileAnswersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    QString m_token;

    // The base address belongs to the fixture made in init(), so this can only be called once that
    // has run.
    pemu::RetailApiOptions options() const
    {
        pemu::RetailApiOptions options;
        options.apiBase = m_server->apiBase();
        return options;
    }

private Q_SLOTS:
    // Runs before each test and each data row, so faults and counted requests do not carry over.
    void init()
    {
        m_server = std::make_unique<pemu::test::DevServerFixture>();
        m_token = m_server->tokenFor(1);
    }

    void cleanup() { m_server.reset(); }

    void answersNestedBeyondTheReaderAreUnexpected_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closed");
        QTest::newRow("success, well formed") << 200 << true;
        QTest::newRow("success, cut off") << 200 << false;
        QTest::newRow("validation failure") << 422 << true;
        QTest::newRow("server error") << 500 << true;
    }

    void answersNestedBeyondTheReaderAreUnexpected()
    {
        QFETCH(int, status);
        QFETCH(bool, closed);
        m_server->faults().addEvery("GET", "/settings", Fault::withBody(status, "application/json", nested(60'000, closed)));
        auto noRetries = options();
        // Removes the wait between attempts, not the attempts themselves, which is why the fault
        // above answers every request and not just the next.
        noRetries.sleep = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        RetailApi api(noRetries);

        const auto failure = failureOf(api.retailSettings(m_token));

        QVERIFY(failure);
        QCOMPARE(failure->message, kUnexpected);
        // The status of the answer survives even though its body could not be read.
        QCOMPARE(failure->status, status);
    }

    void answersNestedWithinTheReaderAreRead()
    {
        m_server->faults().addNext("GET", "/settings", {Fault::withBody(200, "application/json", nested(500, true))});
        RetailApi api(options());

        Json answer = awaitTask(api.retailSettings(m_token));

        int depth = 0;
        // Steps down through "a" until it meets the innermost 1, which is not an object; 500 steps
        // show that no level was lost.
        for (const Json* level = &answer; level->is_object(); level = &level->at("a"))
            ++depth;
        QCOMPARE(depth, 500);
    }

    void anEndlessAnswerIsAbandonedAtTheSizeLimit()
    {
        // As fast as the client takes it: the built-in limit, not the clock, ends the call.
        m_server->faults().addEvery("GET", "/settings", Fault::endlessBody(200, 0));
        RetailApi api(options());

        const auto failure = failureOf(api.retailSettings(m_token));

        QVERIFY(failure);
        QCOMPARE(failure->message, kUnexpected);
        QCOMPARE(failure->status, 200);
        // One request means that giving up on the size is final: a second attempt would download
        // the endless body again.
        QCOMPARE(m_server->requests("GET", "/settings").size(), size_t(1));
    }

    void anAnswerDeclaredAboveTheSizeLimitIsAbandoned()
    {
        // The body is well-formed JSON of 300,002 bytes, so only its size, above the 200,000
        // allowed below, can be the reason for the failure.
        m_server->faults().addEvery("GET", "/settings",
                                    Fault::withBody(503, "application/json; charset=utf-8", "[" + std::string(300'000, ' ') + "]"));
        auto limited = options();
        limited.answerSizeLimit = 200'000;
        RetailApi api(limited);

        const auto failure = failureOf(api.retailSettings(m_token));

        QVERIFY(failure);
        QCOMPARE(failure->message, kUnexpected);
        QCOMPARE(failure->status, 503);
        // An oversized answer ends the call at once even with a server error status.
        QCOMPARE(m_server->requests("GET", "/settings").size(), size_t(1));
    }

    void anObjectOfAHundredThousandKeysIsReadWhole()
    {
        std::string body = "{";
        // Keys run downwards while values run upwards: k99999 is 0 and comes first, k0 is 99,999
        // and comes last.
        for (int i = 0; i < 100'000; ++i)
            body += (i > 0 ? ",\"k" : "\"k") + std::to_string(99'999 - i) + "\":" + std::to_string(i);
        body += '}';
        m_server->faults().addNext("GET", "/settings", {Fault::withBody(200, "application/json", body)});
        RetailApi api(options());

        const Json answer = awaitTask(api.retailSettings(m_token));

        QCOMPARE(answer.size(), size_t(100'000));
        // Sorted keys would begin with k0, so this shows that the order sent is kept.
        QCOMPARE(answer.begin().key(), std::string("k99999"));
        QCOMPARE(answer.at("k0").get<int>(), 99'999);
    }
};

QTEST_GUILESS_MAIN(HostileAnswersTest)
#include "tst_hostile_answers.moc"
