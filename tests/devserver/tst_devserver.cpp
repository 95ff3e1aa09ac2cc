// The stand-in retail server on its own: seeded accounts, tokens, branch checks, the raw
// request log, scripted faults and a prompt stop.
#include "devserver/DevServer.h"
#include "support/DevServerFixture.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

using pemu::devserver::DevServer;
using pemu::devserver::DevServerOptions;
using pemu::devserver::Fault;
using pemu::devserver::Json;
using namespace std::chrono_literals;

// Starts the retail server inside the test process and talks to it over the loopback interface,
// checking statuses, JSON answers and the server's own request log. init() builds a new fixture
// per row, so tokens, log entries and fault counters start afresh. Most tests go through the
// login(), get() and post() helpers, while rawExchange() writes bytes to a socket where a client
// library would tidy them up. Faults are registered before the request they should hit and are
// matched by method and path.
Q_DECLARE_METATYPE(Fault)

namespace {

// Request paths need this prefix, while fault rules and their counters name the route without it,
// as in "/auth/me".
constexpr const char* kApi = "/api/v1/retail";

std::string api(const std::string& path)
{
    return kApi + path;
}

// Parses without exceptions: a body that is not JSON gives a discarded value, and the comparison
// that follows fails instead. The result has to hold a response, because it is dereferenced
// unchecked.
Json bodyOf(const httplib::Result& result)
{
    return Json::parse(result->body, nullptr, false);
}

// Returns the keys in the order the object holds them, so comparing with a list checks the order
// of the answer's fields too.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

// Sends bytes as they are and reads until the server closes or 2 s pass.
std::string rawExchange(int port, const std::string& bytes)
{
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An empty string tells the caller that no connection was made; a check on the start of the
    // answer then fails.
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(sock);
        return {};
    }
    ::send(sock, bytes.data(), bytes.size(), 0);
    ::shutdown(sock, SHUT_WR);
    // The limit applies to a single wait in recv, so an answer that keeps arriving may take longer
    // than 2 s in total.
    timeval timeout{2, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    std::string answer;
    char chunk[4096];
    // Stops at 0 when the server closes and at a negative value on timeout or error, keeping what
    // was read so far. The length is passed to append because the chunk is not null-terminated.
    for (ssize_t n; (n = ::recv(sock, chunk, sizeof(chunk), 0)) > 0;) {
        answer.append(chunk, static_cast<size_t>(n));
    }
    ::close(sock);
    return answer;
}

}  // namespace

class DevServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::DevServerFixture> m_server;

    // Each call makes a new client, so requests do not share a connection, and a dropped one
    // cannot disturb the next. The 5 s read limit turns a silent server into an empty result
    // instead of a hanging test.
    httplib::Client client() const
    {
        httplib::Client client("127.0.0.1", m_server->server().port());
        client.set_read_timeout(5, 0);
        return client;
    }

    // Sends the complete set of sign-in fields. Tests for missing or malformed fields have to post
    // their own body.
    httplib::Result login(const std::string& login, const std::string& password)
    {
        const Json body{{"login", login},          {"password", password},   {"device_uuid", "d-1"},
                        {"device_name", "PEMU windows"}, {"platform", "windows"}, {"app_version", "1.1.0"}};
        return client().Post(api("/auth/login").c_str(), body.dump(), "application/json");
    }

    // Takes the full path including the prefix and query. A made-up token may be passed to provoke
    // a 401.
    httplib::Result get(const std::string& path, const std::string& token)
    {
        return client().Get(path.c_str(), httplib::Headers{{"Authorization", "Bearer " + token}});
    }

    httplib::Result post(const std::string& path, const std::string& token)
    {
        return client().Post(path.c_str(), httplib::Headers{{"Authorization", "Bearer " + token}}, "", "application/json");
    }

private Q_SLOTS:
    // A new server per data row: requests, sessions and faults from one row cannot change the
    // counts of another.
    void init() { m_server = std::make_unique<pemu::test::DevServerFixture>(); }
    void cleanup() { m_server.reset(); }

    void signInByPhoneOrEmail_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("branches");
        QTest::addColumn<int>("permissions");
        QTest::newRow("owner by phone") << "07700000001" << "owner123" << 1 << 3 << 10;
        // The address is looked up without regard to case; the seeded owner is found although the
        // name part is in capitals.
        QTest::newRow("owner by e-mail, any case") << "OWNER@alshifa.test" << "owner123" << 1 << 3 << 10;
        // The blanks around the phone number are removed before the lookup.
        QTest::newRow("cashier, blanks trimmed") << " 07700000002 " << "cashier123" << 2 << 1 << 2;
        QTest::newRow("manager") << "manager@alshifa.test" << "manager123" << 3 << 2 << 8;
    }

    void signInByPhoneOrEmail()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, userId);
        QFETCH(int, branches);
        QFETCH(int, permissions);

        // Needs this-> because the fetched column named login hides the method.
        const auto result = this->login(login.toStdString(), password.toStdString());

        QVERIFY(result);
        QCOMPARE(result->status, 200);
        const Json answer = bodyOf(result);
        const std::vector<std::string> keys{"access_token", "token_type", "user",       "company",
                                            "branches",     "active_branch_id", "expires_at", "permissions"};
        QCOMPARE(keysOf(answer), keys);
        QCOMPARE(answer["user"]["id"].get<int>(), userId);
        // Compared as text, which also fixes the order of the keys and the form of the id as a
        // number.
        QCOMPARE(answer["company"].dump(), Json({{"id", 1}, {"name", "صيدلية الشفاء"}}).dump());
        QCOMPARE(int(answer["branches"].size()), branches);
        // Signing in makes the first listed branch the active one, so the order of the branches
        // matters to a client.
        QCOMPARE(answer["active_branch_id"], answer["branches"][0]["id"]);
        QCOMPARE(int(answer["permissions"].size()), permissions);
        QVERIFY(answer["expires_at"].get<std::string>().ends_with("Z"));

        // The new token has to work straight away. This answer repeats the account data but leaves
        // out the token fields, the expiry and the active branch.
        const auto me = get(api("/auth/me"), answer["access_token"].get<std::string>());
        QCOMPARE(me->status, 200);
        QCOMPARE(keysOf(bodyOf(me)), (std::vector<std::string>{"user", "company", "branches", "permissions"}));
    }

    void refusedSignInsAreValidationErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("wrong password") << QByteArray(R"({"login":"07700000001","password":"x","device_uuid":"d"})")
                                        << QStringList{"login"};
        // An unknown login gets the same field error as a wrong password, so the errors do not
        // tell which of the two was wrong.
        QTest::newRow("unknown login") << QByteArray(R"({"login":"nobody@x","password":"x","device_uuid":"d"})")
                                       << QStringList{"login"};
        // The password is present but is a number, and a value that is not text is reported along
        // with the two fields that are absent.
        QTest::newRow("missing fields") << QByteArray(R"({"password":7})")
                                        << QStringList{"login", "password", "device_uuid"};
        // A body that cannot be parsed is treated like one without fields, so it gives 422 with
        // three errors rather than a different status.
        QTest::newRow("not json") << QByteArray("login=a") << QStringList{"login", "password", "device_uuid"};
    }

    void refusedSignInsAreValidationErrors()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, fields);

        const auto result = client().Post(api("/auth/login").c_str(), body.toStdString(), "application/json");

        QCOMPARE(result->status, 422);
        const Json answer = bodyOf(result);
        QStringList seen;
        for (const auto& item : answer["errors"].items()) {
            seen << QString::fromStdString(item.key());
            QVERIFY(item.value().is_array() && !item.value().empty());
        }
        // The errors have to come in this order, since the top-level message repeats the first
        // text of the first field.
        QCOMPARE(seen, fields);
        QCOMPARE(answer["message"], answer["errors"].begin().value()[0]);
    }

    void everyRouteButLoginNeedsALiveToken()
    {
        const std::string token = m_server->tokenFor(1).toStdString();
        QCOMPARE(get(api("/auth/me"), "wrong")->status, 401);
        QCOMPARE(bodyOf(get(api("/auth/me"), "wrong")).dump(), std::string(R"({"message":"Unauthenticated."})"));
        // Sent without an Authorization header, unlike the two requests before it, which carry an
        // unknown token. Both cases give 401.
        QCOMPARE(client().Get(api("/bootstrap?branch_id=1").c_str())->status, 401);
        QCOMPARE(get(api("/auth/me"), token)->status, 200);

        // Ends the token. The same string is then refused, even for a second logout.
        QCOMPARE(post(api("/auth/logout"), token)->status, 200);

        QCOMPARE(get(api("/auth/me"), token)->status, 401);
        QCOMPARE(post(api("/auth/logout"), token)->status, 401);
    }

    void bootstrapChecksTheBranch_data()
    {
        QTest::addColumn<int>("userId");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::newRow("owner, any branch") << 1 << "branch_id=3" << 200;
        QTest::newRow("cashier, own branch") << 2 << "branch_id=2" << 200;
        // The branch exists, but this user has no access to it. An unknown branch gets the same
        // 403, while a value that is missing or not a number is a 422.
        QTest::newRow("cashier, other branch") << 2 << "branch_id=1" << 403;
        QTest::newRow("unknown branch") << 1 << "branch_id=99" << 403;
        QTest::newRow("not a number") << 1 << "branch_id=abc" << 422;
        QTest::newRow("missing") << 1 << "" << 422;
    }

    void bootstrapChecksTheBranch()
    {
        QFETCH(int, userId);
        QFETCH(QString, query);
        QFETCH(int, status);
        // Replaces the server's clock with a fixed text so that server_time can be compared
        // exactly, down to the microseconds.
        m_server->server().setServerTime([] { return std::string("2026-03-04T05:06:07.000008Z"); });

        const auto result = get(api("/bootstrap?") + query.toStdString(), m_server->tokenFor(userId).toStdString());

        QCOMPARE(result->status, status);
        const Json answer = bodyOf(result);
        if (status == 200) {
            // Rebuilds the query from the id in the answer: 3 gives "branch_id=3", which must
            // equal the text that was sent.
            QCOMPARE("branch_id=" + answer["data"]["branch"]["id"].dump(), query.toStdString());
            QCOMPARE(answer["data"]["server_time"].get<std::string>(), std::string("2026-03-04T05:06:07.000008Z"));
            QCOMPARE(answer["data"]["currencies"].size(), size_t(2));
        }
        QVERIFY(answer.contains(status == 200 ? "data" : "message"));
    }

    void theLogKeepsRequestsAsReceived()
    {
        // Holds what a client library would normalise: an escaped letter, a plus sign, a parameter
        // without a value, mixed header case and extra blanks. Content-Length 7 is the exact size
        // of {"a":1}, and "Connection: close" lets rawExchange() finish without waiting for its
        // timeout.
        const std::string request =
            "POST /api/v1/retail/auth/login?x=%41+b&y HTTP/1.1\r\nZeta: 1\r\nHost: 127.0.0.1\r\nalpha:  two \r\n"
            "Content-Type: application/json\r\nContent-Length: 7\r\nConnection: close\r\n\r\n{\"a\":1}";

        const std::string answer = rawExchange(m_server->server().port(), request);

        // The body is valid JSON but has none of the sign-in fields, hence 422. The status itself
        // matters less here than the log entry.
        QVERIFY(answer.starts_with("HTTP/1.1 422"));
        const auto logged = m_server->log().all();
        QCOMPARE(logged.size(), size_t(1));
        QCOMPARE(logged[0].method, std::string("POST"));
        // The target stays undecoded: %41 is not turned into A, nor + into a blank. Path and query
        // are the two parts around the question mark.
        QCOMPARE(logged[0].target, std::string("/api/v1/retail/auth/login?x=%41+b&y"));
        QCOMPARE(logged[0].path, std::string("/api/v1/retail/auth/login"));
        QCOMPARE(logged[0].query, std::string("x=%41+b&y"));
        QCOMPARE(logged[0].headerNames(),
                 (std::vector<std::string>{"Zeta", "Host", "alpha", "Content-Type", "Content-Length", "Connection"}));
        // Lookup ignores case, and the blanks around the value are gone, although headerNames()
        // keeps the names as they were sent.
        QCOMPARE(logged[0].header("ALPHA").value_or(""), std::string("two"));
        QCOMPARE(logged[0].body, std::string("{\"a\":1}"));
    }

    void requestsRefusedBeforeRoutingAreLoggedToo()
    {
        // The HTTP version makes the server answer 400 before a route is chosen, so a log filled
        // in by the route handlers would miss this request.
        const std::string answer = rawExchange(m_server->server().port(),
                                               "GET /api/v1/retail/auth/me HTTP/9.9\r\nHost: x\r\n\r\n");

        QVERIFY2(answer.starts_with("HTTP/1.1 400"), answer.c_str());
        const auto logged = m_server->log().all();
        QCOMPARE(logged.size(), size_t(1));
        QCOMPARE(logged[0].target, std::string("/api/v1/retail/auth/me"));
    }

    void faultsFollowTheRequestNumber()
    {
        const std::string token = m_server->tokenFor(1).toStdString();
        // Requests are numbered from 1 per route. Numbers 1 and 2 give 503, number 3 matches no
        // rule and is answered normally, and number 4 gives 429.
        m_server->faults().add("GET", "/auth/me", {1, 2}, Fault::failure(503, "45"));
        m_server->faults().add("GET", "/auth/me", {4}, Fault::failure(429, "Wed, 21 Oct 2015 07:28:00 GMT", "Slow"));

        const auto first = get(api("/auth/me"), token);
        const auto second = get(api("/auth/me"), token);
        const auto third = get(api("/auth/me"), token);
        const auto fourth = get(api("/auth/me"), token);

        QCOMPARE(first->status, 503);
        QCOMPARE(first->get_header_value("Retry-After"), std::string("45"));
        // No message was given with this fault, so the default text is sent.
        QCOMPARE(bodyOf(first).dump(), std::string(R"({"message":"Server Error"})"));
        QCOMPARE(second->status, 503);
        QCOMPARE(third->status, 200);
        QVERIFY(!third->has_header("Retry-After"));
        QCOMPARE(fourth->status, 429);
        // The Retry-After value is passed on as text, so a date works as well as a count of
        // seconds.
        QCOMPARE(fourth->get_header_value("Retry-After"), std::string("Wed, 21 Oct 2015 07:28:00 GMT"));

        // Counted from now on: the next two requests.
        m_server->faults().addNext("GET", "/auth/me", {Fault::failure(500), Fault::failure(502)});
        QCOMPARE(get(api("/auth/me"), token)->status, 500);
        QCOMPARE(get(api("/auth/me"), token)->status, 502);
        QCOMPARE(get(api("/auth/me"), token)->status, 200);
        // Four numbered requests and the three after them. Requests answered by a fault count too,
        // which is what makes the numbering predictable.
        QCOMPARE(m_server->faults().requestCount("GET", "/auth/me"), 7);
    }

    void droppedConnectionsCommitOrNot_data()
    {
        QTest::addColumn<bool>("afterEffect");
        QTest::newRow("before the effect") << false;
        QTest::newRow("after the effect") << true;
    }

    void droppedConnectionsCommitOrNot()
    {
        QFETCH(bool, afterEffect);
        const std::string token = m_server->tokenFor(1).toStdString();
        // Logout suits this check because its effect can be seen afterwards: the token is either
        // ended or still alive.
        m_server->faults().addNext("POST", "/auth/logout",
                                   {afterEffect ? Fault::droppedAfterEffect() : Fault::droppedBeforeEffect()});

        const auto dropped = post(api("/auth/logout"), token);

        // The client gets no response at all, not an error status, so it cannot tell the two cases
        // apart by itself.
        QVERIFY(!dropped);
        // 401 shows that the logout took effect before the connection was dropped, 200 that it did
        // not.
        QCOMPARE(get(api("/auth/me"), token)->status, afterEffect ? 401 : 200);
    }

    void answerBodiesCanBeReplaced_data()
    {
        // Storing a Fault in a column needs the Q_DECLARE_METATYPE at the top.
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        // Compared with the start of the answer, so a long page can be recognised by its first
        // characters.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("html") << Fault::html(404) << 404 << QByteArray("text/html; charset=UTF-8") << QByteArray("<!DOCTYPE");
        QTest::newRow("empty") << Fault::emptyBody(200) << 200 << QByteArray("application/json") << QByteArray();
        QTest::newRow("json list") << Fault::jsonList(200) << 200 << QByteArray("application/json") << QByteArray("[1,2,3]");
        // The single byte E9 is not valid UTF-8 in this position, so the expected body is kept as
        // bytes and must not pass through a text conversion.
        QTest::newRow("latin-1") << Fault::latin1Json(200) << 200 << QByteArray("application/json; charset=iso-8859-1")
                                 << QByteArray("{\"message\":\"caf\xE9\"}");
        QTest::newRow("any type") << Fault::withBody(201, "text/plain", "ok") << 201 << QByteArray("text/plain")
                                  << QByteArray("ok");
    }

    void answerBodiesCanBeReplaced()
    {
        QFETCH(Fault, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        // The request below uses a live token, so without the fault the route would answer 200
        // with its own JSON.
        m_server->faults().addNext("GET", "/auth/me", {fault});

        const auto result = get(api("/auth/me"), m_server->tokenFor(1).toStdString());

        QCOMPARE(result->status, status);
        QCOMPARE(QByteArray::fromStdString(result->get_header_value("Content-Type")), contentType);
        // The fault's type has to replace the route's own header; adding it would send two.
        QCOMPARE(result->get_header_value_count("Content-Type"), size_t(1));
        QVERIFY(QByteArray::fromStdString(result->body).startsWith(body));
    }

    void aDelayedAnswerArrivesLate()
    {
        m_server->faults().addNext("GET", "/auth/me", {Fault::delayed(300ms)});
        QElapsedTimer clock;
        // Started before the request, so connecting counts too. Only a lower bound is checked,
        // because a slow machine can lengthen the time but not shorten it.
        clock.start();

        const auto result = get(api("/auth/me"), m_server->tokenFor(1).toStdString());

        QCOMPARE(result->status, 200);
        QVERIFY(clock.elapsed() >= 300);
    }

    void stopIsPromptWhileAnAnswerIsDelayed()
    {
        m_server->faults().addEvery("GET", "/auth/me", Fault::delayed(20s));
        const std::string token = m_server->tokenFor(1).toStdString();
        // Runs on another thread because the call blocks until an answer comes or the connection
        // ends. The token is copied into the lambda.
        auto pending = std::async(std::launch::async, [this, token] { return bool(get(api("/auth/me"), token)); });
        // Waits until the server has logged the request; stopping earlier could miss the delayed
        // answer altogether.
        QTRY_COMPARE(m_server->log().size(), size_t(1));
        QElapsedTimer clock;
        clock.start();

        m_server->server().stop();

        QVERIFY(clock.elapsed() < 10000);  // well before the 20 s delay ends, even on a busy machine
        // Waits for the other thread to finish. False means that the client got no response, so
        // the stop cut the delayed answer off rather than sending it early.
        QVERIFY(!pending.get());
    }

    void adminRoutesScriptFaultsFromOutside()
    {
        DevServerOptions options;
        // Off by default, which the last check of this test confirms on the ordinary fixture.
        options.adminRoutes = true;
        // A second server beside m_server, with its own port and tokens; a token from one is not
        // meant for the other.
        pemu::test::DevServerFixture demo(options);
        httplib::Client admin("127.0.0.1", demo.server().port());
        const std::string token = demo.tokenFor(1).toStdString();
        const httplib::Headers bearer{{"Authorization", "Bearer " + token}};

        // "next": 1 limits the rule to one request, so the second one below gets 200 again. The
        // odd retry value "-3" shows that the text is passed on without being checked.
        const auto scripted = admin.Post(
            "/__faults", R"({"method":"GET","path":"/auth/me","next":1,"fault":{"status":503,"retry_after":"-3"}})",
            "application/json");
        QCOMPARE(scripted->status, 201);
        const auto failed = admin.Get(api("/auth/me").c_str(), bearer);
        QCOMPARE(failed->status, 503);
        QCOMPARE(failed->get_header_value("Retry-After"), std::string("-3"));
        QCOMPARE(admin.Get(api("/auth/me").c_str(), bearer)->status, 200);

        // With "every" the rule has no count and stays in force until the faults are deleted.
        admin.Post("/__faults", R"({"method":"GET","path":"/auth/me","every":true,"fault":{"kind":"html","status":404}})",
                   "application/json");
        QCOMPARE(admin.Get(api("/auth/me").c_str(), bearer)->status, 404);
        // Clears the scripted rules, and the route answers normally on the next request.
        QCOMPARE(admin.Delete("/__faults")->status, 200);
        QCOMPARE(admin.Get(api("/auth/me").c_str(), bearer)->status, 200);

        // The admin route exists here but refuses an incomplete rule with 422, while on the
        // ordinary server the same path is unknown and gives 404.
        QCOMPARE(admin.Post("/__faults", R"({"method":"GET"})", "application/json")->status, 422);
        QCOMPARE(client().Post("/__faults", "{}", "application/json")->status, 404);  // off unless asked for
    }
};

// A QCoreApplication is enough, as nothing here draws. The .moc include has to follow because the
// class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(DevServerTest)
#include "tst_devserver.moc"
