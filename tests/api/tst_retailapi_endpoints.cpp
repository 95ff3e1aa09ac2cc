// Every endpoint wrapper of RetailApi against the in-process stand-in server: exact query
// strings and body bytes, the shape of the invoice-image upload, and the answers that a
// wrapper reshapes.
#include "core/api/RetailApi.h"
#include "core/util/DeviceFiles.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using pemu::devserver::Fault;
using pemu::devserver::LoggedRequest;
using pemu::test::awaitTask;
using namespace std::chrono_literals;

namespace {

using Call = std::function<QCoro::Task<Json>(RetailApi&, QString token)>;

// Runs a call whose answer does not matter here (the stand-in server may refuse it).
void send(RetailApi& api, const Call& call, const QString& token)
{
    // Only RetailApiException is caught. The request is in the server's log by then, which is what
    // the tests read; other exception types still reach the test.
    try {
        awaitTask(call(api, token));
    } catch (const RetailApiException&) {
    }
}

}  // namespace

// Makes both types usable as data columns. The macro specialises a Qt template and has to stand
// outside the unnamed namespace, where Call is still visible.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Fault)

class RetailApiEndpointsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<pemu::test::DevServerFixture> m_server;
    // Valid only for the server made in the same init().
    QString m_token;

    // The sleep hook stays at its default here, unlike in the transport tests; retrySecond is set
    // to 10 ms instead.
    pemu::RetailApiOptions options() const
    {
        pemu::RetailApiOptions options;
        options.apiBase = m_server->apiBase();
        options.retrySecond = 10ms;
        return options;
    }

    // Returns the single request of a test and ends the program if there were none or several, so
    // a retry or a second call inside a wrapper cannot go unnoticed.
    LoggedRequest onlyRequest() const
    {
        const auto all = m_server->log().all();
        if (all.size() != 1) {
            // QCOMPARE cannot be used here, because it leaves with a plain return and this method
            // has to return a value.
            qFatal("expected one request, got %zu", all.size());
        }
        return all.front();
    }

private Q_SLOTS:
    // Each data row starts with a new server, so its log is empty and onlyRequest() sees the
    // requests of that row alone.
    void init()
    {
        m_server = std::make_unique<pemu::test::DevServerFixture>();
        m_token = m_server->tokenFor(1);
    }

    void cleanup() { m_server.reset(); }

    // Each row holds a call and the exact target it must produce, without the API base. The
    // parameters have a fixed order, so the targets can be compared as plain strings with no
    // parsing that would hide a difference in encoding.
    void queriesAreWrittenInTableOrder_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("target");

        // The lambda is wrapped in Call by hand, since the row must receive exactly the column's
        // type and would not convert a bare lambda.
        QTest::newRow("catalog first page")
            << Call([](RetailApi& api, QString t) { return api.catalogPage(4, 0, std::nullopt, t); })
            << "/catalog?branch_id=4&after_id=0&per_page=200";
        // Colons in the time are written as %3A, while hyphens and the dot stay as they are.
        QTest::newRow("catalog changes since")
            << Call([](RetailApi& api, QString t) {
                   return api.catalogPage(4, 120, QStringLiteral("2026-01-02T03:04:05.000000Z"), t);
               })
            << "/catalog?branch_id=4&after_id=120&per_page=200&updated_since=2026-01-02T03%3A04%3A05.000000Z";
        // The optional is set here but holds an empty text. That counts like an absent one, so
        // updated_since is left out.
        QTest::newRow("catalog empty since is not set")
            << Call([](RetailApi& api, QString t) { return api.catalogPage(4, 0, QString(), t); })
            << "/catalog?branch_id=4&after_id=0&per_page=200";

        // The search is trimmed first, and nothing remains of three blanks, so the parameter is
        // dropped.
        QTest::newRow("sales blank search")
            << Call([](RetailApi& api, QString t) { return api.sales(2, 1, QStringLiteral("   "), {}, t); })
            << "/sales?branch_id=2&page=1&per_page=30";
        // The outer blanks of the search are trimmed, inner ones become "+", and "&" becomes %26
        // so that it cannot start a new parameter. Letters outside ASCII are written as their
        // UTF-8 bytes. The whole amount 100 is written as 100.0, and perPage replaces the default
        // of 30.
        QTest::newRow("sales every filter") << Call([](RetailApi& api, QString t) {
            pemu::SalesQuery filters;
            filters.from = QStringLiteral("2026-01-01");
            filters.to = QStringLiteral("2026-01-31");
            filters.paymentType = QStringLiteral("cash");
            filters.paymentStatus = QStringLiteral("paid");
            filters.currency = QStringLiteral("USD");
            filters.perPage = 100;
            filters.totalFrom = 100;
            filters.totalTo = 12.5;
            return api.sales(2, 3, QStringLiteral(u"  باراسيتامول 500 & co "), filters, t);
        }) << "/sales?branch_id=2&page=3&per_page=100"
              "&search=%D8%A8%D8%A7%D8%B1%D8%A7%D8%B3%D9%8A%D8%AA%D8%A7%D9%85%D9%88%D9%84+500+%26+co"
              "&from=2026-01-01&to=2026-01-31&payment_type=cash&payment_status=paid&currency=USD"
              "&total_from=100.0&total_to=12.5";
        // Empty texts count as not set, but an amount of 0 is a real bound and is written as 0.0.
        // Only an unset amount is left out.
        QTest::newRow("sales empty texts are not set") << Call([](RetailApi& api, QString t) {
            pemu::SalesQuery filters;
            filters.from = QString();
            filters.currency = QString();
            filters.totalFrom = 0;
            return api.sales(2, 1, QString(), filters, t);
        }) << "/sales?branch_id=2&page=1&per_page=30&total_from=0.0";
        QTest::newRow("sales options")
            << Call([](RetailApi& api, QString t) { return api.salesOptions(7, t); }) << "/sales/options?branch_id=7";
        QTest::newRow("sale detail")
            << Call([](RetailApi& api, QString t) { return api.saleDetail(2, 15, t); }) << "/sales/15?branch_id=2";
        QTest::newRow("sale returnable") << Call([](RetailApi& api, QString t) { return api.saleReturnable(2, 15, t); })
                                         << "/sales/15/returnable?branch_id=2";
        // Unlike the sales search, an empty text is not dropped here: the name q is sent without
        // an equals sign.
        QTest::newRow("customers empty search writes q alone")
            << Call([](RetailApi& api, QString t) { return api.searchSaleCustomers(2, QString(), t); })
            << "/sales/customers?branch_id=2&q";
        // This search is not trimmed either, so both outer blanks arrive as "+". "=" and "&" are
        // encoded to remain part of the value.
        QTest::newRow("customers search as given")
            << Call([](RetailApi& api, QString t) { return api.searchSaleCustomers(2, QStringLiteral(" a=b&c "), t); })
            << "/sales/customers?branch_id=2&q=+a%3Db%26c+";

        QTest::newRow("purchase options") << Call([](RetailApi& api, QString t) { return api.purchaseOptions(3, t); })
                                          << "/purchase-options?branch_id=3";
        // The page is part of PurchasesQuery and starts at 1, whereas sales() takes it as an
        // argument. The default page size is 40 here, not 30.
        QTest::newRow("purchases plain")
            << Call([](RetailApi& api, QString t) { return api.purchases(3, QString(), {}, t); })
            << "/purchases?branch_id=3&page=1&per_page=40";
        // The target follows the wrapper's order and not the order of assignment. payment_status
        // comes before payment_type, the reverse of the sales query. 250000 is written as
        // 250000.0, without an exponent, and 0.1 in its short form.
        QTest::newRow("purchases every filter") << Call([](RetailApi& api, QString t) {
            pemu::PurchasesQuery filters;
            filters.paymentStatus = QStringLiteral("partial");
            filters.paymentType = QStringLiteral("credit");
            filters.supplierId = 8;
            filters.productId = 41;
            filters.categoryId = 5;
            filters.from = QStringLiteral("2026-02-01");
            filters.to = QStringLiteral("2026-02-28");
            filters.currency = QStringLiteral("IQD");
            filters.totalFrom = 250000;
            filters.totalTo = 0.1;
            filters.page = 2;
            return api.purchases(3, QStringLiteral(" INV-7 "), filters, t);
        }) << "/purchases?branch_id=3&page=2&per_page=40&search=INV-7&payment_status=partial&payment_type=credit"
              "&supplier_id=8&product_id=41&category_id=5&from=2026-02-01&to=2026-02-28&currency=IQD"
              "&total_from=250000.0&total_to=0.1";
        QTest::newRow("purchase detail") << Call([](RetailApi& api, QString t) { return api.purchaseDetail(3, 9, t); })
                                         << "/purchases/9?branch_id=3";

        // The blank search, both empty dates and the unset status are all left out, which leaves
        // only the branch and the paging.
        QTest::newRow("report plain") << Call([](RetailApi& api, QString t) {
            return api.retailReport(1, QStringLiteral("sales"), 2, QStringLiteral(" "), QString(), QString(),
                                    std::nullopt, t);
        }) << "/reports/sales?branch_id=1&page=2&per_page=40";
        QTest::newRow("report every filter") << Call([](RetailApi& api, QString t) {
            return api.retailReport(1, QStringLiteral("expiring_stock"), 1, QStringLiteral("x"),
                                    QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"),
                                    QStringLiteral("open"), t);
        }) << "/reports/expiring_stock?branch_id=1&page=1&per_page=40&search=x&from=2026-01-01&to=2026-01-31&status=open";
        // The kind is encoded as a whole: "/" becomes %2F and "?" becomes %3F, so it can neither
        // add a path segment nor begin the query early. The empty status is dropped just like an
        // unset one.
        QTest::newRow("report kind is one path segment") << Call([](RetailApi& api, QString t) {
            return api.retailReport(1, QStringLiteral("a/b?c"), 1, QString(), QString(), QString(), QString(), t);
        }) << "/reports/a%2Fb%3Fc?branch_id=1&page=1&per_page=40";
        QTest::newRow("settings") << Call([](RetailApi& api, QString t) { return api.retailSettings(t); })
                                  << "/settings";
    }

    void queriesAreWrittenInTableOrder()
    {
        QFETCH(Call, call);
        QFETCH(QString, target);
        RetailApi api(options());

        send(api, call, m_token);

        // The answer to the call is not looked at; the logged target shows what was really sent,
        // before any decoding.
        const LoggedRequest request = onlyRequest();
        QCOMPARE(request.method, std::string("GET"));
        QCOMPARE(QString::fromStdString(request.target), QStringLiteral("/api/v1/retail") + target);
        QVERIFY(request.body.empty());
    }

    // The bodies are compared as bytes, so key order, the difference between 12 and 12.0, and
    // letters written as UTF-8 instead of escapes all count.
    void bodiesAreWrittenByteForByte_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");

        // The cash is given as the integer 100 and has to arrive as 100.0.
        QTest::newRow("open session, whole cash as a real")
            << Call([](RetailApi& api, QString t) { return api.openSalesSession(2, 100, t); }) << "POST"
            << "/sales/session/open" << QByteArray(R"({"branch_id":2,"opening_cash":100.0})");
        QTest::newRow("close session")
            << Call([](RetailApi& api, QString t) { return api.closeSalesSession(2, 250.5, t); }) << "POST"
            << "/sales/session/close" << QByteArray(R"({"branch_id":2,"closing_cash_counted":250.5})");
        // Parsed from text so that "total" is a real and "qty" an integer from the start. The
        // lambda copies the value, because the row runs after this function has returned and its
        // locals are gone.
        const Json sale = Json::parse(R"({"uuid":"9b1c","branch_id":2,"total":12.0,"qty":12,"note":"نقد"})");
        QTest::newRow("sale as stored") << Call([sale](RetailApi& api, QString t) { return api.createRetailSale(sale, t); })
                                        << "POST" << "/sales"
                                        << QByteArray(R"({"uuid":"9b1c","branch_id":2,"total":12.0,"qty":12,"note":"نقد"})");
        const Json back = Json::parse(R"({"items":[{"sale_item_id":3,"quantity":1.5}],"reason":"x"})");
        QTest::newRow("return unchanged")
            << Call([back](RetailApi& api, QString t) { return api.returnSale(back, 15, t); }) << "POST"
            << "/sales/15/returns" << QByteArray(R"({"items":[{"sale_item_id":3,"quantity":1.5}],"reason":"x"})");
        const Json purchase = Json::parse(R"({"client_uuid":"p1","items":[],"exchange_rate":1310.0})");
        QTest::newRow("purchase unchanged")
            << Call([purchase](RetailApi& api, QString t) { return api.createPurchase(purchase, t); }) << "POST"
            << "/purchases" << QByteArray(R"({"client_uuid":"p1","items":[],"exchange_rate":1310.0})");
        // The branch given as an argument wins: 9 becomes 3, and the key stays in second place.
        // The amount given as text "5" stays a text.
        const Json edit = Json::parse(R"({"notes":"n","branch_id":9,"paid_amount":"5"})");
        QTest::newRow("purchase update replaces branch in place")
            << Call([edit](RetailApi& api, QString t) { return api.updatePurchase(3, edit, 11, t); }) << "PUT"
            << "/purchases/11" << QByteArray(R"({"notes":"n","branch_id":3,"paid_amount":"5"})");
        // Without a branch in the input the key is added, and it goes to the end.
        const Json fresh = Json::parse(R"({"notes":"n"})");
        QTest::newRow("purchase update adds branch last")
            << Call([fresh](RetailApi& api, QString t) { return api.updatePurchase(3, fresh, 11, t); }) << "PUT"
            << "/purchases/11" << QByteArray(R"({"notes":"n","branch_id":3})");
        // One value serves three rows that differ only in their path. It contains true and null to
        // show that neither is dropped or converted.
        const Json settings = Json::parse(R"({"a":1,"b":[true,null]})");
        QTest::newRow("print settings")
            << Call([settings](RetailApi& api, QString t) { return api.updateRetailPrintSettings(settings, t); })
            << "PUT" << "/settings/print" << QByteArray(R"({"a":1,"b":[true,null]})");
        QTest::newRow("cashier settings")
            << Call([settings](RetailApi& api, QString t) { return api.updateRetailCashierSettings(settings, t); })
            << "PUT" << "/settings/cashier" << QByteArray(R"({"a":1,"b":[true,null]})");
        QTest::newRow("currency settings")
            << Call([settings](RetailApi& api, QString t) { return api.updateRetailCurrencySettings(settings, t); })
            << "PUT" << "/settings/currencies" << QByteArray(R"({"a":1,"b":[true,null]})");
        // syncProductOperations returns a vector and not a Json, so this lambda is a coroutine
        // that awaits it and returns an empty value to fit Call. It captures nothing, and the
        // token is a parameter kept in the coroutine frame, so suspension leaves nothing dangling
        // apart from the api reference, which the test keeps alive.
        QTest::newRow("product operations") << Call([](RetailApi& api, QString t) -> QCoro::Task<Json> {
            co_await api.syncProductOperations(2, Json::parse(R"([{"operation_uuid":"u1","type":"create"}])"), t);
            co_return Json();
        }) << "POST" << "/catalog/products/sync"
           << QByteArray(R"({"branch_id":2,"operations":[{"operation_uuid":"u1","type":"create"}]})");
    }

    void bodiesAreWrittenByteForByte()
    {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        RetailApi api(options());

        send(api, call, m_token);

        const LoggedRequest request = onlyRequest();
        QCOMPARE(QString::fromStdString(request.method), method);
        QCOMPARE(QString::fromStdString(request.target), QStringLiteral("/api/v1/retail") + path);
        QCOMPARE(QByteArray::fromStdString(request.body), body);
        QCOMPARE(request.header("Content-Type").value_or(""), std::string("application/json"));
        // The length counts bytes and not characters. For the sale with the Arabic note the two
        // differ.
        QCOMPARE(request.header("Content-Length").value_or(""), std::to_string(body.size()));
    }

    // Entries of "data" that are not maps, here a text and a number, are skipped, and the others
    // keep their order. An operation the server rejected is still a result for the caller to read
    // and does not raise an exception.
    void productOperationResultsAreTheMapsOfData()
    {
        m_server->faults().addNext(
            "POST", "/catalog/products/sync",
            {Fault::withBody(200, "application/json",
                             R"({"data":[{"operation_uuid":"u1","status":"applied"},"junk",7,{"operation_uuid":"u2","status":"rejected","message":"Duplicate barcode"}]})")});
        RetailApi api(options());

        // The request carries an empty list; the results come solely from the planted answer.
        const std::vector<Json> results = awaitTask(api.syncProductOperations(2, Json::array(), m_token));

        QCOMPARE(results.size(), size_t(2));
        QCOMPARE(results[0]["operation_uuid"].get<std::string>(), std::string("u1"));
        QCOMPARE(results[1]["message"].get<std::string>(), std::string("Duplicate barcode"));
    }

    // Three ways to have no list under "data". In the last one the whole answer is a list, which
    // the transport turns into an empty map, so "data" is missing there as well.
    void productOperationResultsMustBeAList_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("data is a map") << QByteArray(R"({"data":{"operation_uuid":"u1"}})");
        QTest::newRow("no data") << QByteArray(R"({"message":"ok"})");
        QTest::newRow("answer is a list") << QByteArray("[]");
    }

    void productOperationResultsMustBeAList()
    {
        QFETCH(QByteArray, answer);
        m_server->faults().addNext("POST", "/catalog/products/sync",
                                   {Fault::withBody(200, "application/json", answer.toStdString())});
        RetailApi api(options());

        // Stays empty if nothing is thrown, so the comparison below also fails when the wrapper
        // accepts the answer.
        QString error;
        try {
            awaitTask(api.syncProductOperations(2, Json::array(), m_token));
        } catch (const RetailApiFormatError& e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error, QStringLiteral("Invalid operation response"));
    }

    // Checks the upload down to the last byte. The headers come first, then the boundary is read
    // from Content-Type, because it differs per upload and is needed to build the expected body.
    void invoiceImageIsOneStreamedMultipartForm()
    {
        QTemporaryDir folder;
        // Quotes, CR and LF are legal in file names here; the backslash is a separator on Windows.
        const QString path = folder.filePath(QStringLiteral("old\\scan \"7\"\r\n.jpg"));
        // Contains what could upset an upload: bytes that are not text, line breaks, a line that
        // begins like a boundary, and a zero byte.
        static const char raw[] = "\xFF\xD8\xFF\xE0 binary \r\n--not-a-boundary\r\n\x00\x01";
        // The size is passed because the zero byte would otherwise end the data early. Subtracting
        // 1 drops only the terminator that the compiler adds.
        const QByteArray image(raw, sizeof(raw) - 1);
        {
            // The block closes the file, so all bytes are on disk before the upload opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(image);
        }
        m_server->faults().addNext("POST", "/purchases/import-image",
                                   {Fault::withBody(200, "application/json", R"({"data":{"lines":[]}})")});
        RetailApi api(options());

        const Json answer = awaitTask(api.importPurchaseImage(7, path, m_token));

        QCOMPARE(answer.dump(), std::string(R"({"data":{"lines":[]}})"));
        const LoggedRequest request = onlyRequest();
        QCOMPARE(request.method, std::string("POST"));
        QCOMPARE(request.target, std::string("/api/v1/retail/purchases/import-image"));
        QCOMPARE(request.header("Accept").value_or(""), std::string("application/json"));
        QCOMPARE(request.header("Authorization").value_or(""), "Bearer " + m_token.toStdString());
        // The length of the whole form is stated up front, so the body is not sent in chunks; the
        // next check confirms that.
        QCOMPARE(request.header("Content-Length").value_or(""), std::to_string(request.body.size()));
        QVERIFY(!request.header("Transfer-Encoding"));

        const QByteArray contentType = QByteArray::fromStdString(request.header("Content-Type").value_or(""));
        QVERIFY(contentType.startsWith("multipart/form-data; boundary="));
        // The boundary may be quoted in the header, but the quotes are not part of it and do not
        // appear in the body.
        const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1).replace("\"", "");
        // 70 characters is the longest boundary that MIME allows.
        QCOMPARE(boundary.size(), 70);
        QVERIFY(boundary.startsWith("pemu-retail-upload-"));
        // The fixed prefix has 19 characters, which leaves 51 that vary. They are limited to
        // letters, digits and four signs.
        for (const char c : boundary.mid(19)) {
            QVERIFY2(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '_' || c == '-' || c == '.',
                     boundary.constData());
        }

        // The branch comes first, as a plain field without a type of its own, then the image. The
        // file name loses "old\" as if it were a folder, and its quotes, CR and LF become %22, %0D
        // and %0A, so the header stays on one line. The type is application/octet-stream despite
        // the .jpg ending.
        const QByteArray expected = "--" + boundary + "\r\n"
            + "Content-Disposition: form-data; name=\"branch_id\"\r\n\r\n7\r\n"
            + "--" + boundary + "\r\n"
            + "Content-Disposition: form-data; name=\"image\"; filename=\"scan %227%22%0D%0A.jpg\"\r\n"
            + "Content-Type: application/octet-stream\r\n\r\n"
            + image + "\r\n--" + boundary + "--\r\n";
        QCOMPARE(QByteArray::fromStdString(request.body), expected);
    }

    // Sends the same file twice through one client, so a difference in Content-Type can only come
    // from the boundary.
    void eachUploadHasItsOwnBoundary()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("a.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
        // Closing writes out the buffered bytes; otherwise the upload could find an empty file.
        file.close();
        RetailApi api(options());

        for (int i = 0; i < 2; ++i) {
            // Whether the server accepts the three bytes as an image does not matter, since the
            // headers are compared from its log.
            try {
                awaitTask(api.importPurchaseImage(1, path, m_token));
            } catch (const RetailApiException&) {
            }
        }

        const auto sent = m_server->log().all();
        QCOMPARE(sent.size(), size_t(2));
        QVERIFY(sent[0].header("Content-Type") != sent[1].header("Content-Type"));
    }

    // The upload has its own time-out text but shares the other failure texts with ordinary calls.
    // A status of 0 stands for no answer.
    void invoiceImageFailures_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("once");  // Qt itself sends a form again once after a lost connection
        QTest::newRow("slow analysis") << Fault::delayed(60s)
                                       << QStringLiteral(u"تأخر تحليل الصورة. تحقق من الاتصال وأعد المحاولة.") << 0
                                       << true;
        // The answer asks for a wait of 0, and a 503 is retried for ordinary reads, yet the upload
        // is sent only once.
        QTest::newRow("server error is not retried") << Fault::failure(503, "0", "Busy") << "Busy" << 503 << true;
        QTest::newRow("unreadable answer") << Fault::html(500) << QStringLiteral(u"استجابة غير متوقعة من الخادم.")
                                           << 500 << true;
        QTest::newRow("connection lost") << Fault::droppedBeforeEffect() << QStringLiteral(u"تعذر الاتصال بالإنترنت.")
                                         << 0 << false;
    }

    void invoiceImageFailures()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        QFETCH(int, status);
        QFETCH(bool, once);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("invoice.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("jpeg bytes");
        file.close();
        m_server->faults().addEvery("POST", "/purchases/import-image", fault);
        // options() returns a copy, so the limits below concern this row alone.
        auto limited = options();
        // Short only where the limit is the point; a busy machine must not turn answers into time-outs.
        const bool aboutTheLimit = message == pemu::ApiFailureText::imageTimedOut();
        limited.imageSendLimit = aboutTheLimit ? 300ms : 60s;
        // An ordinary limit applied by mistake would end the slow row with the general time-out
        // text, which differs from the one expected here.
        limited.timeLimit = 100ms;  // the image import has its own limits
        RetailApi api(limited);

        // Holds a copy of the exception for the checks after the catch block, and stays empty if
        // the import succeeds.
        std::optional<RetailApiException> failure;
        try {
            awaitTask(api.importPurchaseImage(1, path, m_token));
        } catch (const RetailApiException& error) {
            failure = error;
        }

        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        QCOMPARE(failure->statusCode().value_or(0), status);
        // The row with the lost connection skips the count, because the number of requests is then
        // up to Qt.
        if (once) {
            // On a busy machine the server may log the upload only after the client gave up on it.
            QTRY_COMPARE(m_server->requests("POST", "/purchases/import-image").size(), size_t(1));
        }
    }

    // The file is opened before the request goes out, so a missing one raises DeviceFileError, not
    // a RetailApiException. The empty log shows that no partial form was sent.
    void anUnreadableImageFailsBeforeAnythingIsSent()
    {
        RetailApi api(options());
        bool raised = false;
        try {
            awaitTask(api.importPurchaseImage(1, QStringLiteral("/nonexistent/invoice.jpg"), m_token));
        } catch (const pemu::DeviceFileError&) {
            raised = true;
        }
        QVERIFY(raised);
        QCOMPARE(m_server->log().size(), size_t(0));
    }
};

// Runs without a display; the core application supplies the event loop that the network calls
// need.
QTEST_GUILESS_MAIN(RetailApiEndpointsTest)
#include "tst_retailapi_endpoints.moc"
