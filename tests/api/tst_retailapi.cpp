// The transport of RetailApi against the in-process stand-in server: retries and their waits,
// answer decoding, failure texts, time limits, headers and redirects.
#include "core/api/RetailApi.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QtTest>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

using pemu::devserver::Fault;
using pemu::test::awaitTask;
using pemu::devserver::LoggedRequest;
using namespace std::chrono_literals;

// QtTest keeps the values of data columns in QVariant, so a type used with addColumn and QFETCH
// has to be known to the meta-type system.
Q_DECLARE_METATYPE(Fault)

namespace {

// The waits a client asked for between attempts, spent at once: the tests check the rules,
// not the machine's speed.
using WaitLog = std::shared_ptr<std::vector<std::chrono::milliseconds>>;

// Takes the log by value so that the coroutine frame holds its own share of the vector and stays
// valid whatever happens to the caller's pointer.
QCoro::Task<void> recordWait(WaitLog log, std::chrono::milliseconds wait)
{
    // The wait is only noted. A retry sequence that asks for 2 s and 4 s therefore runs without
    // any delay, and the test reads both figures afterwards.
    log->push_back(wait);
    co_return;
}

// The parts of a RetailApiException that the tests compare, kept as a value after the exception is
// gone. An empty status means that the call ended without an HTTP status.
struct Failure {
    QString message;
    std::optional<int> status;
    std::optional<std::chrono::seconds> retryAfter;
};

// Runs the task to its end and turns a RetailApiException into a value. An empty result means the
// call succeeded, and its answer is dropped. Other exception types pass through to the test.
template <typename T>
std::optional<Failure> failureOf(QCoro::Task<T> task)
{
    try {
        // A QCoro task can be moved but not copied, so ownership goes on to awaitTask here.
        awaitTask(std::move(task));
    } catch (const RetailApiException& error) {
        return Failure{error.message(), error.statusCode(), error.retryAfter()};
    }
    return std::nullopt;
}

// What `run` writes on standard error.
QByteArray standardErrorOf(const std::function<void()>& run)
{
    // The capture works on the file descriptor, not on the stream object, so output is caught
    // whichever library writes it to standard error.
    QTemporaryFile capture;
    if (!capture.open()) {
        // This text fails the caller's check on how the output starts and is then shown as the
        // reason, so a missing capture file cannot pass unnoticed.
        return "(no capture file)";
    }
    // Text buffered before the switch belongs to the real standard error; without this flush it
    // could end up in the capture.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error, since dup2 closes the one it
    // replaces.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    run();
    // The flush has to come before the descriptor is restored, or text that `run` left in the
    // buffer would miss the file.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its offset with the file, which now stands behind the
    // written text. Reading has to start again at the beginning.
    capture.seek(0);
    return capture.readAll();
}

// A 200 answer with the given JSON text as its exact body, for tests where a retry or a redirect
// ends in success.
Fault okWith(const char* json)
{
    return Fault::withBody(200, "application/json", json);
}

}  // namespace

// QtTest calls init() and cleanup() around each test and each data row, so every row has its own
// server, token and wait log. Most tests plant faults for a path, make a call, then compare the
// result with what the server logged and which waits were asked for.
class RetailApiTransportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    // Issued by the current row's server, so init() fetches it again after each new server.
    QString m_token;
    // Shared with the sleep hook from options(), which appends to it while a client retries.
    WaitLog m_waits;

    // Points a client at the row's server and swaps real waiting for logging. Tests that need
    // another time limit or address change the returned copy.
    pemu::RetailApiOptions options() const
    {
        pemu::RetailApiOptions options;
        options.apiBase = m_server->apiBase();
        // The capture copies the shared pointer and not `this`, so a call still running keeps the
        // log alive by itself.
        options.sleep = [log = m_waits](std::chrono::milliseconds wait) { return recordWait(log, wait); };
        return options;
    }

    // Counts attempts as the server saw them, which does not depend on what the client reports.
    std::vector<LoggedRequest> settingsRequests() const { return m_server->requests("GET", "/settings"); }

private Q_SLOTS:
    // The order matters: the token comes from the new server. The new wait log starts empty, so
    // the waits of an earlier row cannot be counted again.
    void init()
    {
        m_server = std::make_unique<pemu::test::DevServerFixture>();
        m_token = m_server->tokenFor(1);
        m_waits = std::make_shared<std::vector<std::chrono::milliseconds>>();
    }

    void cleanup() { m_server.reset(); }

    void serverErrorsAreTriedThreeTimesTwoThenFourSecondsApart_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("server message") << QByteArray(R"({"message":"Database down"})") << "Database down";
        QTest::newRow("no message") << QByteArray("{}") << QStringLiteral(u"تعذر إكمال الطلب.");
    }

    // The sequence is request, 2 s, request, 4 s, request, failure. Three attempts give only two
    // waits, because nothing is waited for after the last one. The failure carries the last
    // answer's text and status.
    void serverErrorsAreTriedThreeTimesTwoThenFourSecondsApart()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // addEvery keeps answering with the same fault, so the client's own rule is what ends the
        // attempts.
        m_server->faults().addEvery("GET", "/settings", Fault::withBody(500, "application/json", body.toStdString()));
        RetailApi api(options());

        const auto failure = failureOf(api.retailSettings(m_token));

        QVERIFY(failure);
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->status, 500);
        QVERIFY(!failure->retryAfter);
        QCOMPARE(settingsRequests().size(), size_t(3));
        QCOMPARE(*m_waits, (std::vector<std::chrono::milliseconds>{2s, 4s}));
    }

    // The header is read as a whole number of seconds, with blanks and a sign allowed. 0 and -3
    // are raised to the minimum of 1 s. A date or a fraction is not such a number, so the ordinary
    // first wait of 2 s applies.
    void retryAfterSetsTheWait_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("seconds");
        QTest::newRow("zero waits the minimum") << "0" << 1;
        QTest::newRow("negative waits the minimum") << "-3" << 1;
        QTest::newRow("signed with blanks") << " +2 " << 2;
        QTest::newRow("http date counts as absent") << "Wed, 21 Oct 2015 07:28:00 GMT" << 2;
        QTest::newRow("fraction counts as absent") << "1.5" << 2;
    }

    void retryAfterSetsTheWait()
    {
        QFETCH(QString, header);
        QFETCH(int, seconds);
        // addNext hands out its list one fault per request: the first request gets the 429, the
        // second gets the success. Two logged requests and one wait follow from that.
        m_server->faults().addNext("GET", "/settings",
                                   {Fault::failure(429, header.toStdString()), okWith(R"({"data":{"ok":true}})")});
        RetailApi api(options());

        const Json answer = awaitTask(api.retailSettings(m_token));

        QCOMPARE(answer.dump(), std::string(R"({"data":{"ok":true}})"));
        QCOMPARE(settingsRequests().size(), size_t(2));
        QCOMPARE(*m_waits, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(seconds)}));
    }

    // Tests the real sleep, which the other tests replace. Only the lower bound is checked, since
    // a busy machine may well take longer.
    void theWaitBeforeARetryNeverEndsEarly()
    {
        QElapsedTimer clock;
        // The clock starts before the sleep is created, so the elapsed time covers the whole wait.
        clock.start();
        pemu::RetailApiOptions plain;
        awaitTask(pemu::retrySleep(plain, 120ms));
        QVERIFY(clock.elapsed() >= 120);
    }

    // A requested wait of 45 s is over the 30 s bound, so the call fails after one request and
    // asks for no wait. The exception still carries the 45 s, which lets the caller decide when to
    // try again.
    void retryAfterAboveThirtySecondsIsNotRetried()
    {
        m_server->faults().addEvery("GET", "/settings", Fault::failure(429, "45", "Slow down"));
        RetailApi api(options());

        const auto failure = failureOf(api.retailSettings(m_token));

        QVERIFY(failure);
        QCOMPARE(failure->status, 429);
        QCOMPARE(failure->message, QStringLiteral("Slow down"));
        QCOMPARE(failure->retryAfter, std::optional(45s));
        QCOMPARE(settingsRequests().size(), size_t(1));
        QVERIFY(m_waits->empty());
    }

    // For a successful status, a body that is not a readable JSON map gives an empty map and not
    // an exception. The rows also fix how the bytes are turned into text before parsing.
    void successfulAnswersGiveTheirMapOrAnEmptyOne_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The expected text keeps "b" before "a" and 2.0 as a real, so the answer must hold its
        // key order and number types.
        QTest::newRow("object") << 200 << "application/json" << QByteArray(R"({"b":1,"a":2.0})") << R"({"b":1,"a":2.0})";
        QTest::newRow("list") << 200 << "application/json" << QByteArray("[1,2]") << "{}";
        QTest::newRow("empty body") << 204 << "application/json" << QByteArray() << "{}";
        QTest::newRow("html") << 200 << "text/html" << QByteArray("<html></html>") << "{}";
        // The byte E9 is é in Latin-1. The declared charset is honoured, and dump() then writes
        // the letter as UTF-8.
        QTest::newRow("latin-1 charset") << 201 << "application/json; charset=iso-8859-1"
                                         << QByteArray("{\"name\":\"caf\xE9\"}") << QStringLiteral(u"{\"name\":\"café\"}");
        QTest::newRow("no content type is latin-1") << 200 << "" << QByteArray("{\"name\":\"\xE9\"}")
                                                    << QStringLiteral(u"{\"name\":\"é\"}");
        // D8 B4 is one Arabic letter in UTF-8 but would be two characters in Latin-1, so this row
        // shows which default applies to JSON.
        QTest::newRow("json without charset is utf-8")
            << 200 << "application/json" << QByteArray("{\"name\":\"\xD8\xB4\"}") << QStringLiteral(u"{\"name\":\"ش\"}");
        // In UTF-8 the byte E9 opens a sequence of three bytes, but a quote follows it. The body
        // cannot be decoded, which counts like any other unreadable success.
        QTest::newRow("malformed utf-8 counts as unreadable")
            << 200 << "application/json; charset=utf-8" << QByteArray("{\"name\":\"\xE9\"}") << "{}";
    }

    void successfulAnswersGiveTheirMapOrAnEmptyOne()
    {
        QFETCH(int, status);
        QFETCH(QString, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        m_server->faults().addNext("GET", "/settings",
                                   {Fault::withBody(status, contentType.toStdString(), body.toStdString())});
        RetailApi api(options());

        const Json answer = awaitTask(api.retailSettings(m_token));

        QCOMPARE(QString::fromStdString(answer.dump()), expected);
    }

    // The text is chosen in steps: the first entry of the first field's list in "errors", then
    // "message", then a fixed text. A JSON body without usable text gets the "could not complete"
    // text, while HTML or an empty body gets the "unexpected answer" text.
    void failedAnswersCarryTheServersMessage_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("retryAfter");  // -1: absent
        // "name" is written before "code" and has two entries, so the row fails if the fields are
        // sorted or a later entry is taken.
        QTest::newRow("first message of the first field")
            << Fault::withBody(422, "application/json",
                               R"({"message":"The given data was invalid.","errors":{"name":["Name is required.","Name is short."],"code":["Code?"]}})")
            << "Name is required." << 422 << -1;
        QTest::newRow("first field not a list falls back to message")
            << Fault::withBody(422, "application/json", R"({"message":"Invalid.","errors":{"name":"Name is required."}})")
            << "Invalid." << 422 << -1;
        QTest::newRow("empty first list falls back to message")
            << Fault::withBody(422, "application/json", R"({"message":"Invalid.","errors":{"name":[]}})") << "Invalid."
            << 422 << -1;
        QTest::newRow("no usable text falls back to the fixed text")
            << Fault::withBody(400, "application/json", R"({"message":null,"errors":{}})")
            << QStringLiteral(u"تعذر إكمال الطلب.") << 400 << -1;
        QTest::newRow("400 is an answer")
            << Fault::failure(400, std::nullopt, "Bad input") << "Bad input" << 400 << -1;
        QTest::newRow("401 is an answer")
            << Fault::failure(401, std::nullopt, "Unauthenticated.") << "Unauthenticated." << 401 << -1;
        // Qt has its own proxy authentication handling for 407. The status and the server's text
        // must reach the caller all the same.
        QTest::newRow("407 is an answer") << Fault::failure(407, std::nullopt, "Proxy") << "Proxy" << 407 << -1;
        QTest::newRow("html page") << Fault::html(404) << QStringLiteral(u"استجابة غير متوقعة من الخادم.") << 404 << -1;
        QTest::newRow("empty body") << Fault::emptyBody(403) << QStringLiteral(u"استجابة غير متوقعة من الخادم.") << 403
                                    << -1;
        QTest::newRow("list body") << Fault::jsonList(409) << QStringLiteral(u"تعذر إكمال الطلب.") << 409 << -1;
        // 12 s would be short enough to wait for, yet 403 is not a status that is retried. The
        // value is only passed on.
        Fault limited = Fault::failure(403, "12", "Locked");
        QTest::newRow("retry-after kept, not retried") << limited << "Locked" << 403 << 12;
        // Uses -3 because -1 already marks an absent header in this table. The failure carries the
        // number as sent; the minimum of 1 s concerns only waits.
        Fault negative = Fault::failure(409, "-3", "Conflict");
        QTest::newRow("negative retry-after kept") << negative << "Conflict" << 409 << -3;
    }

    void failedAnswersCarryTheServersMessage()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        QFETCH(int, status);
        QFETCH(int, retryAfter);
        // The fault stays in place for every request, so an unwanted retry would show up as a
        // second logged request.
        m_server->faults().addEvery("GET", "/settings", fault);
        RetailApi api(options());

        const auto failure = failureOf(api.retailSettings(m_token));

        QVERIFY(failure);
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->status, status);
        if (retryAfter == -1) {
            QVERIFY(!failure->retryAfter);
        } else {
            QCOMPARE(failure->retryAfter, std::optional(std::chrono::seconds(retryAfter)));
        }
        QCOMPARE(settingsRequests().size(), size_t(1));
    }

    // The two rows end at the limit in different phases: before any answer, and after a 200 whose
    // body does not end.
    void noAnswerWithinTheLimitIsOneAttemptAndTheTimeOutText_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("nothing arrives") << Fault::delayed(60s);
        // Slow enough to stay far below the size limit: the limit covers the whole body.
        QTest::newRow("the body is still streaming") << Fault::endlessBody(200, 200'000);
    }

    // A time-out is final and is not followed by another attempt. It has no status even in the
    // streaming row, where a 200 was on its way.
    void noAnswerWithinTheLimitIsOneAttemptAndTheTimeOutText()
    {
        QFETCH(Fault, fault);
        m_server->faults().addEvery("GET", "/settings", fault);
        auto limited = options();
        limited.timeLimit = 300ms;
        RetailApi api(limited);
        QElapsedTimer clock;
        clock.start();

        const auto failure = failureOf(api.retailSettings(m_token));

        QVERIFY(failure);
        QCOMPARE(failure->message, QStringLiteral(u"انتهت مهلة الاتصال. تحقق من الإنترنت وحاول مجدداً."));
        QVERIFY(!failure->status);
        QVERIFY2(clock.elapsed() >= 300, "the limit must not be cut short");
        // The upper bound is generous for slow machines but still half of the 60 s delay, so a
        // call that waited for the answer would be noticed.
        QVERIFY2(clock.elapsed() < 30'000, "the call must end at the limit, not with the answer");
        // On a busy machine the server may log the request only after the client gave up on it.
        QTRY_COMPARE(settingsRequests().size(), size_t(1));
    }

    void aRefusedConnectionIsTheNoConnectionText()
    {
        // The system picks a free port, and closing the listener leaves a port number on which
        // nothing accepts connections. The connection attempt is then refused at once.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        auto unreachable = options();
        unreachable.apiBase = QStringLiteral("http://127.0.0.1:%1/api/v1/retail").arg(closedPort);
        RetailApi api(unreachable);

        const auto failure = failureOf(api.retailSettings(m_token));

        QVERIFY(failure);
        QCOMPARE(failure->message, QStringLiteral(u"تعذر الاتصال بالإنترنت."));
        QVERIFY(!failure->status);
    }

    // The request gets through, but the connection closes without an answer. The caller sees the
    // same text as for a refused connection, and again no status.
    void aConnectionLostBeforeTheAnswerIsTheNoConnectionText()
    {
        m_server->faults().addEvery("POST", "/sales", Fault::droppedBeforeEffect());
        RetailApi api(options());

        const auto failure = failureOf(api.createRetailSale(Json{{"uuid", "s-1"}}, m_token));

        QVERIFY(failure);
        QCOMPARE(failure->message, QStringLiteral(u"تعذر الاتصال بالإنترنت."));
        QVERIFY(!failure->status);
    }

    // After a lost connection or a 503 the server may already have done the work, so a repeat
    // could open, close or return twice. A 429 is the exception here and still gets the usual
    // three attempts.
    void callsThatMustNotRunTwiceAreSentOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("status");  // 0: no answer
        QTest::addColumn<int>("attempts");
        // The server carries out the request and then drops the connection, the very case in which
        // a repeat would do harm.
        const Fault lost = Fault::droppedAfterEffect();
        const Fault serverError = Fault::failure(503);
        const Fault rateLimited = Fault::failure(429, "0");
        for (const char* path : {"/sales/15/returns", "/sales/session/open", "/sales/session/close"}) {
            const QByteArray name(path);
            QTest::newRow(name + " connection lost") << path << lost << 0 << 1;
            QTest::newRow(name + " server error") << path << serverError << 503 << 1;
            QTest::newRow(name + " rate limited") << path << rateLimited << 429 << 3;
        }
    }

    void callsThatMustNotRunTwiceAreSentOnce()
    {
        QFETCH(QString, path);
        QFETCH(Fault, fault);
        QFETCH(int, status);
        QFETCH(int, attempts);
        m_server->faults().addEvery("POST", path.toStdString(), fault);
        RetailApi api(options());

        // The path picks the call, so the arguments must produce that same path: 15 gives
        // "/sales/15/returns". Otherwise the planted fault would not be met.
        const auto failure = path.endsWith(u"returns") ? failureOf(api.returnSale(Json{{"items", Json::array()}}, 15, m_token))
            : path.endsWith(u"open")                   ? failureOf(api.openSalesSession(2, 100, m_token))
                                                       : failureOf(api.closeSalesSession(2, 100, m_token));

        QVERIFY(failure);
        // The table writes a missing status as 0, which no HTTP answer uses.
        QCOMPARE(failure->status.value_or(0), status);
        QCOMPARE(m_server->requests("POST", path.toStdString()).size(), size_t(attempts));
        if (status == 0) {
            QCOMPARE(failure->message, QStringLiteral(u"تعذر الاتصال بالإنترنت."));
        }
    }

    // An empty token leaves "Bearer" without its trailing blank. CR and LF are taken out of a
    // token, so "abc" and the text after the break join into one header value.
    void headersComeInOrderOnEveryRequest_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("authorization");
        QTest::newRow("token") << "1|abc" << "Bearer 1|abc";
        QTest::newRow("empty token still sends the scheme") << "" << "Bearer";
        QTest::newRow("line breaks cannot add headers") << "abc\r\nX-Injected: 1" << "Bearer abcX-Injected: 1";
    }

    void headersComeInOrderOnEveryRequest()
    {
        QFETCH(QString, token);
        QFETCH(QString, authorization);
        RetailApi api(options());

        // Only the headers that were sent matter, so the outcome of both calls is ignored; the
        // server may refuse these tokens. A GET and a PUT cover requests without and with a body.
        failureOf(api.retailSettings(token));
        failureOf(api.updateRetailPrintSettings(Json{{"a", 1}}, token));

        const auto sent = m_server->log().all();
        QCOMPARE(sent.size(), size_t(2));
        for (const LoggedRequest& request : sent) {
            std::vector<std::string> ours;
            for (const auto& [name, value] : request.headers) {
                // Headers that Qt adds by itself are passed over. The three kept ones stay in the
                // order of arrival, so comparing the vectors checks order and also catches a
                // doubled header.
                if (name == "Accept" || name == "Content-Type" || name == "Authorization") {
                    ours.push_back(name + ": " + value);
                }
            }
            const std::vector<std::string> expected{"Accept: application/json", "Content-Type: application/json",
                                                    "Authorization: " + authorization.toStdString()};
            QCOMPARE(ours, expected);
            QVERIFY(!request.header("X-Injected"));
        }
    }

    void sameOriginRedirectsAreFollowed()
    {
        // The fault's path leaves out the API base, while the redirect target is sent to the
        // client as it stands and therefore needs the full path.
        m_server->faults().addEvery("GET", "/settings", Fault::redirect(302, "/api/v1/retail/settings/moved"));
        m_server->faults().addEvery("GET", "/settings/moved", okWith(R"({"moved":true})"));
        RetailApi api(options());

        const Json answer = awaitTask(api.retailSettings(m_token));

        QCOMPARE(answer.dump(), std::string(R"({"moved":true})"));
        const auto moved = m_server->requests("GET", "/settings/moved");
        QCOMPARE(moved.size(), size_t(1));
        // The redirected request has to carry the token as well, or the server could not tell who
        // is asking.
        QCOMPARE(moved[0].header("Authorization").value_or(""), "Bearer " + m_token.toStdString());
    }

    void redirectsToAnotherOriginAreNotFollowed()
    {
        // A second server listens on another port, which makes it another origin although the host
        // is the same.
        pemu::test::DevServerFixture elsewhere;
        m_server->faults().addEvery("GET", "/settings",
                                    Fault::redirect(302, elsewhere.apiBase().toStdString() + "/settings"));
        RetailApi api(options());

        const auto failure = failureOf(api.retailSettings(m_token));

        QVERIFY(failure);
        QVERIFY(!failure->status);
        // Nothing arrived there, so the bearer token did not leave the first origin either.
        QCOMPARE(elsewhere.log().size(), size_t(0));
    }

    void redirectsStopAfterFive()
    {
        // The path redirects to itself, so only the client's own limit ends the chain.
        m_server->faults().addEvery("GET", "/settings", Fault::redirect(302, "/api/v1/retail/settings"));
        RetailApi api(options());

        const auto failure = failureOf(api.retailSettings(m_token));

        QVERIFY(failure);
        QCOMPARE(failure->message, QStringLiteral(u"تعذر الوصول إلى خادم PEMU."));
        // The first request and five redirects; Qt may send a redirected GET again by itself.
        QVERIFY(settingsRequests().size() >= 6);
    }

    // FF cannot occur in UTF-8, so writing the body as JSON throws a type_error. It reaches the
    // caller as it is, not wrapped in a RetailApiException, and the server's log stays empty.
    void aBodyThatIsNotJsonFailsBeforeAnythingIsSent()
    {
        RetailApi api(options());
        bool raised = false;
        try {
            awaitTask(api.createRetailSale(Json{{"note", "\xFF"}}, m_token));
        } catch (const Json::type_error&) {
            raised = true;
        }
        QVERIFY(raised);
        QCOMPARE(m_server->log().size(), size_t(0));
    }

    // The client is destroyed while its call waits for the answer, so the running call must not
    // depend on the RetailApi object. The 200 ms delay makes sure that the answer comes after the
    // reset, and the 404 shows that it was still processed.
    void aCallOutlivesItsClient()
    {
        Fault lateRefusal = Fault::failure(404);
        lateRefusal.delay = 200ms;
        m_server->faults().addNext("GET", "/settings", {lateRefusal});
        auto api = std::make_unique<RetailApi>(options());
        auto pending = api->retailSettings(m_token);
        api.reset();

        const auto failure = failureOf(std::move(pending));

        QVERIFY(failure);
        QCOMPARE(failure->status, 404);
    }

    void aPostWithoutBodySendsAnEmptyOneWithItsLength()
    {
        pemu::ApiTransport transport(options());
        // requestFor is given a path and no token, so the test adds the Authorization header
        // itself.
        QNetworkRequest request = transport.requestFor(QStringLiteral("/auth/logout"));
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());

        const pemu::ApiAnswer answer = awaitTask(transport.exchange(request, "POST", QByteArray(), true));

        QCOMPARE(answer.status, 200);
        const auto sent = m_server->requests("POST", "/auth/logout");
        QCOMPARE(sent.size(), size_t(1));
        // The length is stated even for an empty body; some servers refuse a POST without it.
        QCOMPARE(sent[0].header("Content-Length").value_or(""), std::string("0"));
    }

    // https is accepted for any host, plain http only for loopback addresses and localhost. An
    // accepted value loses its surrounding blanks but keeps its capitals and its final slash.
    void theServerAddressMayBeOverriddenOnlyForSafeAddresses_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("used");  // empty: refused
        QTest::newRow("https") << QByteArray("https://example.test:8443/") << "https://example.test:8443/";
        QTest::newRow("https in capitals") << QByteArray(" HTTPS://Example.test ") << "HTTPS://Example.test";
        QTest::newRow("http to the loopback address") << QByteArray("http://127.0.0.1:8080") << "http://127.0.0.1:8080";
        QTest::newRow("http to another loopback address") << QByteArray("http://127.4.5.6") << "http://127.4.5.6";
        QTest::newRow("http to the IPv6 loopback") << QByteArray("http://[::1]:8080") << "http://[::1]:8080";
        QTest::newRow("http to localhost") << QByteArray("http://localhost:8080") << "http://localhost:8080";
        QTest::newRow("http to another machine") << QByteArray("http://example.test:8080/") << "";
        // This is a host name that merely begins like an address and may resolve to any machine,
        // so comparing prefixes would not do.
        QTest::newRow("http to a name that looks like loopback") << QByteArray("http://127.0.0.1.example.test") << "";
        QTest::newRow("http to a LAN address") << QByteArray("http://192.168.1.10") << "";
        QTest::newRow("another scheme") << QByteArray("ftp://example.test") << "";
        QTest::newRow("no scheme") << QByteArray("example.test") << "";
        QTest::newRow("no host") << QByteArray("https://") << "";
        QTest::newRow("empty") << QByteArray("  ") << "";
    }

    void theServerAddressMayBeOverriddenOnlyForSafeAddresses()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, used);
        const std::optional<QString> accepted = pemu::serverAddressOverride(value);
        if (used.isEmpty()) {
            QVERIFY(!accepted);
        } else {
            QCOMPARE(accepted, std::optional(used));
        }
    }

    void aRefusedServerAddressLeavesTheBuiltInOne()
    {
        // A client made without options already uses the row's server; the lines below then change
        // the variable.
        QCOMPARE(RetailApi().apiBase(), m_server->apiBase());
        qputenv("PEMU_SERVER_URL", "http://example.test:8080/");
        // Two clients are made so that the check below can tell that the refusal is reported once
        // and not per client. A failing QCOMPARE returns from the lambda only, so standard error
        // is restored in that case too.
        const QByteArray said = standardErrorOf([] {
            QCOMPARE(RetailApi().apiBase(), QStringLiteral(PEMU_SERVER_URL "/api/v1/retail"));
            QCOMPARE(RetailApi().apiBase(), QStringLiteral(PEMU_SERVER_URL "/api/v1/retail"));
        });
        QVERIFY2(said.startsWith("PEMU_SERVER_URL ") && said.count('\n') == 1 && said.endsWith('\n'), said.constData());
        // The variable is read again for a new client. The final slash does not lead to a double
        // one in the API base.
        qputenv("PEMU_SERVER_URL", "https://example.test:8443/");
        QCOMPARE(RetailApi().apiBase(), QStringLiteral("https://example.test:8443/api/v1/retail"));
    }
};

// The network classes need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(RetailApiTransportTest)
#include "tst_retailapi.moc"
