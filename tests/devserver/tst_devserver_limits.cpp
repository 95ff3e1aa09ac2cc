// The stand-in server under requests no client should send: bodies beyond its limits, numbers
// beyond a double, bytes after the document, a body read while another holds the server, and a
// log that stays bounded however much arrives.
#include "devserver/DevServer.h"
#include "devserver/RequestLog.h"
#include "support/DevServerFixture.h"

#include <httplib.h>

#include <QtTest>

#include <future>
#include <thread>

using pemu::devserver::Json;
using pemu::devserver::LoggedRequest;
using pemu::devserver::RequestLog;

namespace {

std::string api(const std::string& path)
{
    return "/api/v1/retail" + path;
}

// The result must hold a response, so callers check it first. Text that is not JSON comes back as
// a discarded value instead of throwing.
Json bodyOf(const httplib::Result& result)
{
    return Json::parse(result->body, nullptr, false);
}

}  // namespace

// Every test function and every data row gets a new server from init(), so a cash session opened
// by one row cannot change the answer to the next.
class TestDevServerLimits : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    // Issued by the server now in m_server, so init() has to build the server before it asks for
    // the token.
    std::string m_token;

    // Made anew for each request, so a connection the server closed while refusing a body is not
    // used again. The 60 seconds leave time for bodies of several megabytes.
    httplib::Client client() const
    {
        httplib::Client client("127.0.0.1", m_server->server().port());
        client.set_read_timeout(60, 0);
        client.set_write_timeout(60, 0);
        return client;
    }
    httplib::Headers headers() const { return {{"Authorization", "Bearer " + m_token}}; }

    // Any method other than "PUT" is sent as POST.
    httplib::Result send(const std::string& method, const std::string& path, const std::string& body)
    {
        return method == "PUT" ? client().Put(api(path), headers(), body, "application/json")
                               : client().Post(api(path), headers(), body, "application/json");
    }

    // Sends a signed-in request on a new connection after a hostile one. A failed check here marks
    // the test as failed but returns only from this helper, so callers use it as their last step
    // or go on regardless.
    void serverStillAnswers()
    {
        const auto me = client().Get(api("/auth/me"), headers());
        QVERIFY(me);
        QCOMPARE(me->status, 200);
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<pemu::test::DevServerFixture>();
        m_token = m_server->tokenFor(1).toStdString();
    }
    // Runs after a failed check too, so the server is stopped even when a test returns early.
    void cleanup() { m_server.reset(); }

    void numbersBeyondADoubleAreAValidationError_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // 1e400 is well-formed JSON, but the largest double is about 1.8e308, so the failure comes
        // from converting the number and not from the grammar.
        QTest::newRow("a sale's payment") << "POST" << "/sales" << R"({"branch_id":1,"paid_amount":1e400})";
        QTest::newRow("a sign-in") << "POST" << "/auth/login" << R"({"login":"owner@alshifa.test","password":1e400})";
        QTest::newRow("a negative rate") << "PUT" << "/settings/currencies"
                                         << R"({"base_currency":"IQD","currencies":{"USD":{"customer_rate":-1e400}}})";
        // The number sits inside an object within an array within a line, so a look at the
        // top-level fields alone would not find it.
        QTest::newRow("deep in a purchase line") << "POST" << "/purchases"
                                                 << R"({"branch_id":1,"items":[{"cost":[1,2,{"x":1E+999}]}]})";
        QTest::newRow("a cashier policy") << "PUT" << "/settings/cashier" << R"({"sales_rounding_enabled":1e400})";
    }

    // Answered as a field error with a message; what went wrong inside stays inside.
    void numbersBeyondADoubleAreAValidationError()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        const auto result = send(method.toStdString(), path.toStdString(), body.toStdString());
        QVERIFY(result);
        QCOMPARE(result->status, 422);
        const Json answer = bodyOf(result);
        QVERIFY2(answer["message"].is_string() && !answer["message"].get<std::string>().empty(), result->body.c_str());
        QVERIFY(answer["errors"].is_object());
        // When a handler throws, httplib's own fallback puts the exception's text in a header
        // named EXCEPTION_WHAT. Finding none shows that the error was turned into an answer before
        // it got that far.
        for (const auto& [name, value] : result->headers)
            QVERIFY2(name.find("EXCEPTION") == std::string::npos, name.c_str());
        serverStillAnswers();
    }

    void anObjectOfTooManyMembersIsRefused_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("status");
        // The two rows stand on either side of the limit: 300 members are refused and 200 open a
        // session, so unknown members alone are no reason to refuse.
        QTest::newRow("300 members") << 300 << 413;
        QTest::newRow("200 members") << 200 << 201;
    }

    // An object of more members than any request of the client holds is refused whole, with
    // the message of every refusal, before its route runs.
    void anObjectOfTooManyMembersIsRefused()
    {
        QFETCH(int, members);
        QFETCH(int, status);
        // Two members are already written here, which is why the loop starts at 2. For 200 members
        // it adds note2 to note199, which is 198 more.
        std::string body = R"({"branch_id":1,"opening_cash":0)";
        for (int i = 2; i < members; ++i)
            body += ",\"note" + std::to_string(i) + "\":" + std::to_string(i);
        body += "}";
        // Checks the test's own text: a repeated name would collapse into one member and the count
        // would come out short.
        QCOMPARE(Json::parse(body).size(), std::size_t(members));
        const auto result = send("POST", "/sales/session/open", body);
        QVERIFY(result);
        QCOMPARE(result->status, status);
        if (status == 413)
            QVERIFY(bodyOf(result)["message"].is_string());
        serverStillAnswers();
    }

    void bytesAfterTheDocumentMakeItNoDocument_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray document = R"({"branch_id":1,"opening_cash":0})";
        // The length is given because a NUL would otherwise end the literal at once. The three
        // bytes are the NUL and the two braces.
        QTest::newRow("a NUL and more") << document + QByteArray("\0{}", 3) << 422;
        QTest::newRow("a NUL alone") << document + QByteArray("\0", 1) << 422;
        QTest::newRow("a second document") << document + "{}" << 422;
        QTest::newRow("words") << document + " and more" << 422;
        // JSON allows white space after the document, so this row must still open the session.
        QTest::newRow("white space only") << document + " \r\n\t" << 201;
    }

    void bytesAfterTheDocumentMakeItNoDocument()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // toStdString() copies by length, so the bytes after a NUL are sent as well.
        const auto result = send("POST", "/sales/session/open", body.toStdString());
        QVERIFY(result);
        QCOMPARE(result->status, status);
    }

    // A body beyond the limits is refused with 413 and never kept whole; the largest invoice
    // photo the client may send still passes.
    void bodiesBeyondTheLimitsAreRefused()
    {
        // The text is valid JSON with valid fields, so only its size of a little over 5 MiB can be
        // the reason for refusing it.
        const std::string big = "{\"branch_id\":1,\"opening_cash\":0,\"note\":\"" + std::string(5 * 1024 * 1024, 'x') + "\"}";
        auto result = send("POST", "/sales/session/open", big);
        QVERIFY(result);
        QCOMPARE(result->status, 413);
        QVERIFY(bodyOf(result)["message"].is_string());
        // A refused request is logged as well, and once. The entry tells the full size sent but
        // holds only the beginning of the body, up to the log's limit.
        const std::vector<LoggedRequest> logged = m_server->requests("POST", "/sales/session/open");
        QCOMPARE(logged.size(), std::size_t(1));
        QCOMPARE(logged[0].bodySize, big.size());
        QCOMPARE(logged[0].body, big.substr(0, RequestLog::kDefaultBodyLimit));

        // The server may refuse and close the connection while the client is still writing. The
        // client then has no response to show, so a missing result counts as a refusal here.
        result = send("PUT", "/settings/cashier", std::string(13 * 1024 * 1024, ' '));
        QVERIFY(!result || result->status == 413);
        serverStillAnswers();

        // The text starts with the PNG signature and is then filled with zeros to 10 MiB in all.
        // It passes although a JSON body of half that size was refused above, so one limit for
        // every request would break it.
        std::string photo = "\x89PNG\r\n\x1a\n";
        photo.resize(10 * 1024 * 1024, '\0');
        // Each entry is name, content, file name and content type. The empty file name makes
        // branch_id a plain form field.
        const httplib::MultipartFormDataItems form{{"branch_id", "1", "", ""}, {"image", photo, "scan.png", "image/png"}};
        result = client().Post(api("/purchases/import-image"), headers(), form);
        QVERIFY(result);
        QCOMPARE(result->status, 200);
    }

    // A body is read, and refused when it must be, while a route holds the server's data.
    void aBodyIsReadWithoutWaitingForTheServer()
    {
        // Two signals order the threads: "held" says that the holder is inside withData, and
        // "release" lets it leave.
        std::promise<void> held;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::thread holder([&] {
            m_server->server().withData([&](pemu::devserver::DemoData&) {
                held.set_value();
                released.wait();
                return 0;
            });
        });
        // Without this wait the requests could be answered before the holder has the data, and the
        // test would pass without proving anything.
        held.get_future().wait();
        // If reading the body needed the server's data, this call would sit until its read timeout
        // and come back without a response.
        const auto huge = send("POST", "/sales", R"({"branch_id":1,"paid_amount":1e400})");
        std::string many = R"({"branch_id":1,"items":[)";
        // The loop and the closing element make 20,001 items in only about 40 KB, so the body is
        // small in bytes but crowded.
        for (int i = 0; i < 20000; ++i)
            many += "0,";
        many += "0]}";
        const auto crowded = send("POST", "/purchases", many);
        // The holder is released and joined before the first check. A failed QVERIFY returns at
        // once, and destroying a thread that is still joinable ends the whole program.
        release.set_value();
        holder.join();
        QVERIFY(huge);
        QCOMPARE(huge->status, 422);
        QVERIFY(crowded);
        QCOMPARE(crowded->status, 413);
    }

    void theLogKeepsTheRecentRequestsWithCutBodies()
    {
        // Room for 3 requests and for 8 bytes of each body, small enough for five requests to pass
        // both limits.
        RequestLog log(3, 8);
        for (int i = 0; i < 5; ++i) {
            LoggedRequest request;
            request.method = "POST";
            request.path = "/r" + std::to_string(i);
            // Seven characters such as "body-4-" and fourteen "a" make 21, the size expected
            // below.
            request.body = "body-" + std::to_string(i) + "-" + std::string(14, 'a');
            log.append(std::move(request));
        }
        const std::vector<LoggedRequest> kept = log.all();
        QCOMPARE(kept.size(), std::size_t(3));
        // Of /r0 to /r4 the first two have made way, and the rest stay in order from oldest to
        // newest.
        QCOMPARE(kept.front().path, std::string("/r2"));
        QCOMPARE(kept.back().path, std::string("/r4"));
        // Eight bytes keep "body-4-" and one "a", while bodySize still tells the 21 that arrived.
        QCOMPARE(kept.back().body, std::string("body-4-a"));
        QCOMPARE(kept.back().bodySize, std::size_t(21));
        // A search sees only what is still kept, so a test that counts requests must not let the
        // log overflow first.
        QCOMPARE(log.matching("POST", "/r0").size(), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestDevServerLimits)
#include "tst_devserver_limits.moc"
