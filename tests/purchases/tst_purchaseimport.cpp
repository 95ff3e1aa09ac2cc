/*
 * Follows a scanned supplier invoice from the server's answer into the purchase form.
 * readImportAnswer checks and cleans the answer and splits it into matched lines and lines to
 * review; OcrReviewState collects a decision for each line to review and releases the accepted
 * lines; mergeImport then puts these and the invoice header into the composer state. The first
 * tests run on JSON texts alone. The later ones upload files through the real client to a local
 * development server, and the last reads the demo pictures directly.
 */
#include "core/api/RetailApi.h"
#include "core/api/RetailApiException.h"
#include "features/purchases/PurchaseImport.h"

#include "support/AwaitTask.h"
#include "devserver/ImportRoutes.h"
#include "support/DevServerFixture.h"

#include <QFile>
#include <QtTest>

using pemu::purchases::OcrReviewState;
using pemu::test::awaitTask;
using namespace std::chrono_literals;

namespace {

// The wanted supplier is not the first in the list, so taking the first entry would fail. Supplier
// 2 has a lower-case code that must find USD, while supplier 9 bills in a currency that is not
// offered.
Json options()
{
    return Json::parse(R"({"suppliers":[{"id":4,"name":"Other"},{"id":2,"name":"Pioneer Pharmaceuticals","currency":"usd"},
                                        {"id":9,"name":"Local Store","currency":"EUR"}],
                           "currencies":[{"code":"IQD","rate_to_base":1},{"code":"USD","rate_to_base":1500}],
                           "base_currency":"IQD"})");
}

// Starts with no supplier, no lines, empty notes and a fixed date, so whatever a test finds there
// afterwards came from the merge or from the test itself.
pemu::PurchaseComposerState composer()
{
    pemu::PurchaseComposerInputs inputs;
    inputs.options = options();
    return pemu::PurchaseComposerState(inputs, QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
}

// The bare 7 is no usable suggestion and must be passed over. The first real one has a cost but no
// batch, the second a batch but neither cost nor type, so each leaves something to be filled from
// the line.
Json reviewLine()
{
    return Json::parse(R"({"name":"Amoxiclav","quantity":12,"cost":3.25,"batch_no":"L-1","expiry_date":"2027-01-31",
        "suggestions":[7,{"type":"product","product_id":31,"product_unit_id":5,"product_name":"Amoxiclav 625",
                          "product_unit_name":"Box","cost":3.0},
                       {"product_id":32,"product_name":"Amoxil","batch_no":"S-9"}]})");
}

}  // namespace

class TestPurchaseImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Entries that are not objects are dropped, and values that read as infinite or NaN are
    // removed along with their keys, also inside suggestions. Ordinary numbers such as the cost 2
    // stay as they were.
    void answerKindsAndNonFiniteNumbers()
    {
        const Json answer = Json::parse(R"({"data":{"session_id":4,"strong_items":[1,{"product_name":"A","quantity":"inf","cost":2}],
            "review_lines":[{"raw_text":"x","quantity":"1e400","cost":"nan","suggestions":[{"product_id":1,"cost":"-inf"}]}]}})");
        const pemu::purchases::ImportReading reading = pemu::purchases::readImportAnswer(answer);
        QCOMPARE(reading.matched.size(), std::size_t(1));
        QVERIFY(!reading.matched[0].contains("quantity"));
        QCOMPARE(reading.matched[0]["cost"], Json(2));
        // Missing after reading: the review line takes 1 and 0, as for absent values.
        const Json converted = OcrReviewState::_convert(reading.review[0], reading.review[0]["suggestions"][0]);
        QCOMPARE(converted["quantity"], Json(1));
        QCOMPARE(converted["cost"], Json(0));

        // An answer without data counts as an empty reading, but data or a list of the wrong kind
        // throws. A malformed answer is thus not mistaken for an invoice without lines.
        QVERIFY(pemu::purchases::readImportAnswer(Json::object()).review.empty());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pemu::purchases::readImportAnswer(Json{{"data", "x"}}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 pemu::purchases::readImportAnswer(Json{{"data", {{"review_lines", {{"a", 1}}}}}}));
    }

    void convertedLines()
    {
        const Json line = reviewLine();
        // With a manual choice there is no product to draw on, so name, cost, batch and expiry
        // come from the line itself. The paid quantity follows the quantity, 12, and the bonus is
        // 0.
        const Json manual = OcrReviewState::_convert(line, Json{{"type", "manual"}});
        QCOMPARE(manual.dump(), std::string(R"({"type":"manual","product_id":null,"product_unit_id":null,"description":"Amoxiclav",)"
                                            R"("name":"Amoxiclav","unit":null,"quantity":12,"paid_quantity":12,"bonus_quantity":0,)"
                                            R"("cost":3.25,"batch_no":"L-1","expiry_date":"2027-01-31",)"
                                            R"("line_discount_type":"none","line_discount_value":0})"));
        // The suggestion's values win where it has them: its cost 3.0 replaces 3.25, while the
        // batch it lacks is taken from the line. Index 1 is used because the raw list still holds
        // the bare 7.
        const Json matched = OcrReviewState::_convert(line, line["suggestions"][1]);
        QCOMPARE(matched["type"], Json("product"));
        QCOMPARE(matched["product_id"], Json(31));
        QCOMPARE(matched["name"], Json("Amoxiclav 625"));
        QCOMPARE(matched["unit"], Json("Box"));
        QCOMPARE(matched["cost"], Json(3.0));
        QCOMPARE(matched["batch_no"], Json("L-1"));
        // Here the reverse holds: the batch S-9 replaces L-1 and the cost falls back to 3.25. A
        // suggestion without a type becomes a product.
        const Json own = OcrReviewState::_convert(line, line["suggestions"][2]);
        QCOMPARE(own["type"], Json("product"));
        QCOMPARE(own["batch_no"], Json("S-9"));
        QCOMPARE(own["cost"], Json(3.25));
        // A line with no data at all still gives a usable entry: a fixed Arabic name, quantity 1
        // and cost 0.
        const Json nameless = OcrReviewState::_convert(Json{{"suggestions", Json::array()}}, Json{{"type", "manual"}});
        QCOMPARE(nameless["name"], Json("بند مستورد"));
        QCOMPARE(nameless["quantity"], Json(1));
        QCOMPARE(nameless["cost"], Json(0));
    }

    void reviewDecisions()
    {
        OcrReviewState review(Json::array({Json{{"product_name", "Matched"}}}),
                              Json::array({reviewLine(), reviewLine(), reviewLine()}));
        // confirm() gives nothing until each line has been chosen or skipped, and after two of
        // three decisions it still refuses.
        QVERIFY(!review.confirm());
        review.choose(0, 0);  // the first suggestion that is a map
        review.choose(1, OcrReviewState::kManual);
        QVERIFY(!review.confirm());
        review.choose(2, 1);
        review.skip(2, true);  // skipping wins over a choice
        const std::optional<Json> accepted = review.confirm();
        QVERIFY(accepted);
        // One matched line and two decided ones make three; the skipped line adds nothing. Matched
        // lines come first, then the reviewed ones in their own order.
        QCOMPARE(accepted->size(), std::size_t(3));
        QCOMPARE((*accepted)[0]["product_name"], Json("Matched"));
        QCOMPARE((*accepted)[1]["product_id"], Json(31));
        QCOMPARE((*accepted)[2]["type"], Json("manual"));
        // Choosing nothing takes a decision back, so the line is open again.
        review.choose(0, std::nullopt);
        QVERIFY(!review.isDecided(0));
        // With nothing to review the answer is an empty list at once, not a missing one.
        QVERIFY(OcrReviewState(Json::array(), Json::array()).confirm()->empty());
    }

    // Imported lines are added behind the typed one, so 1 + 4 = 5. The name comes from the
    // product, the variant or the description, whichever the line has, and a line with none of
    // them gets a dash.
    void mergeFillsLinesAndHeader()
    {
        pemu::PurchaseComposerState state = composer();
        state.items.push_back(Json{{"name", "typed"}});
        state.importSessionId = 3;
        const Json data = Json::parse(R"({"header":{"invoice_number":"PP-1","supplier_name":" pioneer PHARMACEUTICALS ",
                                                     "invoice_date":"2025-05-10"}})");
        const Json accepted = Json::parse(R"([{"product_name":"P","product_unit_name":"Box"},{"variant_product_name":"V"},
                                              {"description":"D","unit":"kg"},{}])");
        pemu::purchases::mergeImport(state, data, accepted);
        QCOMPARE(state.items.size(), std::size_t(5));
        QCOMPARE(state.items[1]["name"], Json("P"));
        QCOMPARE(state.items[1]["unit"], Json("Box"));
        QCOMPARE(state.items[2]["name"], Json("V"));
        QCOMPARE(state.items[2]["unit"], Json(""));
        QCOMPARE(state.items[3]["name"], Json("D"));
        QCOMPARE(state.items[4]["name"], Json("—"));
        // The answer has no session_id, so the earlier session 3 must go; otherwise the payload
        // would name an import that these lines did not come from.
        QVERIFY(!state.importSessionId);
        // The notes keep the supplier's name exactly as read, blanks included, whereas the search
        // for the supplier ignores outer blanks and case. The supplier found also brings its
        // currency and rate.
        QCOMPARE(state.notes, QStringLiteral("PP-1 •  pioneer PHARMACEUTICALS "));
        QCOMPARE(state.supplierId, std::optional<long long>(2));
        QCOMPARE(state.currency, QStringLiteral("USD"));
        QCOMPARE(state.rate, 1500.0);
        QCOMPARE(state.invoiceDate.date(), QDate(2025, 5, 10));
    }

    // The merge leaves a field alone when the header offers nothing usable: 12/05/2025 is not read
    // as a date, so the old one stays. Notes are filled only when they are truly empty.
    void mergeKeepsWhatTheHeaderCannotGive()
    {
        pemu::PurchaseComposerState state = composer();
        state.notes = QStringLiteral("  ");
        const QDateTime before = state.invoiceDate;
        pemu::purchases::mergeImport(state, Json::parse(R"({"session_id":12,"header":{"invoice_number":"X",
            "supplier_name":"local store","invoice_date":"12/05/2025"}})"), Json::array());
        QCOMPARE(state.importSessionId, std::optional<long long>(12));
        QCOMPARE(state.notes, QStringLiteral("  "));  // blanks are not empty
        QCOMPARE(state.supplierId, std::optional<long long>(9));
        QCOMPARE(state.currency, QStringLiteral("IQD"));  // EUR is not offered
        QCOMPARE(state.invoiceDate, before);

        pemu::PurchaseComposerState other = composer();
        pemu::purchases::mergeImport(other, Json::parse(R"({"header":{"invoice_number":"INV-9"}})"), Json::array());
        // With only an invoice number there is no separator in the notes.
        QCOMPARE(other.notes, QStringLiteral("INV-9"));
        QVERIFY(!other.supplierId);
    }

    // A real picture through the real client to the stand-in server and back.
    void demoInvoiceReadsTheSameEveryTime()
    {
        // Declared before the client so that it is destroyed after it; the server must outlive the
        // requests.
        pemu::test::DevServerFixture server;
        pemu::RetailApiOptions apiOptions;
        apiOptions.apiBase = server.apiBase();
        RetailApi api(apiOptions);
        const QString token = server.tokenFor(1);
        // The macro must expand to a quoted text, because it is joined to the file name at compile
        // time.
        const QString demo = QStringLiteral(PEMU_DEMO_INVOICES_DIR "/pharmacy-1.png");
        QVERIFY(QFile::exists(demo));

        // The same picture is sent twice. The lines must be identical, yet the session ids must
        // differ, as each upload is an import of its own.
        const pemu::purchases::ImportReading first = pemu::purchases::readImportAnswer(awaitTask(api.importPurchaseImage(1, demo, token)));
        const pemu::purchases::ImportReading again = pemu::purchases::readImportAnswer(awaitTask(api.importPurchaseImage(1, demo, token)));
        QCOMPARE(first.matched.size(), std::size_t(2));
        QCOMPARE(first.review.size(), std::size_t(3));
        QCOMPARE(first.review[0]["suggestions"].size(), std::size_t(2));
        QCOMPARE(first.data["header"]["invoice_number"], Json("PP-2025-0412"));
        QCOMPARE(first.matched.dump(), again.matched.dump());
        QCOMPARE(first.review.dump(), again.review.dump());
        QVERIFY(first.data["session_id"] != again.data["session_id"]);

        // Review all three lines, merge, and the payload carries the lines and the session.
        OcrReviewState review(first.matched, first.review);
        review.choose(0, 1);
        review.choose(1, OcrReviewState::kManual);
        review.skip(2, true);
        pemu::PurchaseComposerState state = composer();
        // The result of confirm() is dereferenced directly, which is valid only because all three
        // lines were decided above. Two matched lines and two chosen ones give the four items.
        pemu::purchases::mergeImport(state, first.data, *review.confirm());
        QCOMPARE(state.items.size(), std::size_t(4));
        QCOMPARE(state.supplierId, std::optional<long long>(2));
        QCOMPARE(state.payload()["purchase_import_session_id"], first.data["session_id"]);
    }

    void otherFilesAtTheServer()
    {
        pemu::test::DevServerFixture server;
        pemu::RetailApiOptions apiOptions;
        apiOptions.apiBase = server.apiBase();
        RetailApi api(apiOptions);
        const QString token = server.tokenFor(1);
        QTemporaryDir folder;

        // Any other picture: a reading with empty lists.
        const QString photo = folder.filePath(QStringLiteral("photo.png"));
        // A plain drawn picture is a valid image without any invoice in it, so the answer is a
        // success with empty lists rather than an error.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(photo, "PNG"));
        const Json answer = awaitTask(api.importPurchaseImage(1, photo, token));
        QCOMPARE(answer["data"]["strong_items"], Json::array());
        QCOMPARE(answer["data"]["review_lines"], Json::array());

        // Not an image: 422 with the field's message.
        const QString text = folder.filePath(QStringLiteral("notes.txt"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just some text");
        // Closing writes the buffered text to disk, so the upload does not find an empty file.
        file.close();
        // The error is kept outside the try block so that a call that does not throw fails the
        // test as well.
        std::optional<RetailApiException> failure;
        try {
            awaitTask(api.importPurchaseImage(1, text, token));
        } catch (const RetailApiException& error) {
            failure = error;
        }
        QVERIFY(failure);
        QCOMPARE(failure->statusCode().value_or(0), 422);
        QVERIFY(failure->message().contains(QStringLiteral("png")));
    }

    // Each picture carries its own base name as a text entry inside the PNG. Saving one again with
    // a tool that drops such entries, or renaming the file alone, makes this test fail.
    void demoPicturesCarryTheirNames()
    {
        for (const char* name : {"pharmacy-1", "pharmacy-2", "pharmacy-3"}) {
            QFile file(QStringLiteral(PEMU_DEMO_INVOICES_DIR "/%1.png").arg(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const std::string bytes = file.readAll().toStdString();
            QVERIFY(pemu::devserver::ImportRoutes::looksLikeImage(bytes));
            QCOMPARE(pemu::devserver::ImportRoutes::pngText(bytes, "pemu-demo-invoice"), std::string(name));
        }
    }
};

// Unlike the appless variant, this main creates the application object that Qt needs for event
// loops and networking, which the tests with a server depend on.
QTEST_MAIN(TestPurchaseImport)
#include "tst_purchaseimport.moc"
