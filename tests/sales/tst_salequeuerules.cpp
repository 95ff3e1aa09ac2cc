// The rules of the sale queue that need no server: how an accepted sale lowers the device
// stock, the local row of an accepted sale, the failure table, and the queue notice and dialog.
#include "core/api/RetailApiException.h"
#include "features/sales/LocalSaleStock.h"
#include "features/sales/SaleQueuePass.h"
#include "features/sales/widgets/SaleQueueDialog.h"

#include <QPushButton>
#include <QtTest>

using pemu::ProductList;
using pemu::SaleRefusal;

namespace {

// Takes the list as text so that a data row can write it inline. Json::parse throws on malformed
// text, so a typing slip in a row fails that row instead of giving an empty list.
ProductList catalog(const char* json)
{
    return ProductList::fromJson(Json::parse(json));
}

// The items are parsed from text, which lets a row hold entries that are no items, such as "x" or
// 3. The fixed payment type comes back in the row that localSaleSummary builds.
Json payloadWith(const char* items)
{
    return Json{{"payment_type", "cash"}, {"items", Json::parse(items)}};
}

}  // namespace

class TestSaleQueueRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A sold item takes quantity times factor off the product's stock_quantity and, when it names
    // a stock_batch_id, the same number off that batch. Both stop at 0.
    void anAcceptedSaleLowersTheStock_data()
    {
        QTest::addColumn<QString>("products");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("expected");  // the changed copies
        // One product with 20 in stock, a batch with a numeric id, one whose id is text, and a 7
        // that is no batch. The 7 survives when the items name no batch and is gone from the copy
        // once a batch has been lowered.
        const QString boxes = R"([{"id":5,"stock_quantity":20,"batches":[{"id":9,"quantity":30},{"id":"10","quantity":4},7]}])";
        // 2 x 12 = 24 is more than the 20 in stock, so the result is 0 and not -4. No batch is
        // named, so batch 9 keeps its 30 although it could cover the sale.
        QTest::newRow("never below 0")
            << boxes << R"([{"product_id":5,"quantity":2,"factor":12}])"
            << R"([{"id":5,"stock_quantity":0.0,"batches":[{"id":9,"quantity":30},{"id":"10","quantity":4},7]}])";
        // 2 x 3 = 6 comes off twice: the stock goes from 20 to 14 and batch 9 from 30 to 24.
        QTest::newRow("batch id as a number")
            << boxes << R"([{"product_id":5,"quantity":2,"factor":3,"stock_batch_id":9}])"
            << R"([{"id":5,"stock_quantity":14.0,"batches":[{"id":9,"quantity":24.0},{"id":"10","quantity":4}]}])";
        // Ids match across types in both directions: product "5" finds 5 and batch 10 finds "10".
        // The product has 20 - 5 = 15 left, while the batch's 4 - 5 stops at 0.
        QTest::newRow("batch id stored as text, never below 0")
            << boxes << R"([{"product_id":"5","quantity":5,"factor":1,"stock_batch_id":10}])"
            << R"([{"id":5,"stock_quantity":15.0,"batches":[{"id":9,"quantity":30},{"id":"10","quantity":0.0}]}])";
        // 2 x 1 + 3 x 2 = 8, so 12 of 20 are left in a single copy of the product. The quantity
        // "3" is read as a number and the entry "x" is skipped.
        QTest::newRow("two items of one product add up, a missing factor is 1")
            << boxes << R"([{"product_id":5,"quantity":2},{"product_id":5,"quantity":"3","factor":2},"x"])"
            << R"([{"id":5,"stock_quantity":12.0,"batches":[{"id":9,"quantity":30},{"id":"10","quantity":4},7]}])";
        // An unknown product and an item without a product_id change nothing, so the result is an
        // empty list and not an error.
        QTest::newRow("a product no longer in the catalog")
            << boxes << R"([{"product_id":6,"quantity":1},{"quantity":1}])" << "[]";
        // The copies follow the sale's items, not the catalog: product 2 is sold first and comes
        // first. Its stock "7" is text and still gives 7 - 1 = 6.
        QTest::newRow("products in the order first met")
            << R"([{"id":1,"stock_quantity":5},{"id":2,"stock_quantity":"7"}])"
            << R"([{"product_id":2,"quantity":1},{"product_id":1,"quantity":1}])"
            << R"([{"id":2,"stock_quantity":6.0},{"id":1,"stock_quantity":4.0}])";
    }

    void anAcceptedSaleLowersTheStock()
    {
        QFETCH(QString, products);
        QFETCH(QString, items);
        QFETCH(QString, expected);
        const ProductList list = catalog(products.toUtf8().constData());
        const std::vector<Json> changed = pemu::sales::productsLoweredBySale(list, payloadWith(items.toUtf8().constData()));
        QCOMPARE(Json(changed), Json::parse(expected.toStdString()));

        // The screen's list takes the copies in place; the other products stay shared.
        const ProductList after = pemu::sales::withChangedProducts(list, changed);
        // The sizes must agree before the loop, which reads both lists at the same index.
        QCOMPARE(after.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const bool isChanged = std::any_of(changed.begin(), changed.end(),
                                               [&](const Json& copy) { return copy["id"] == list[i]["id"]; });
            // Compares the shared entries themselves, not their contents: an untouched product
            // must be the very same entry in both lists, and a changed one must be a different
            // entry.
            QCOMPARE(after.shared()[i] == list.shared()[i], !isChanged);
        }
    }

    void theLocalRowOfAnAcceptedSale_data()
    {
        // The id and invoice columns hold JSON text, so a row can tell the number 41 from the
        // string "S-41" and can ask for null.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("invoice");
        // sale_id wins over id when the answer has both: 41, not 7.
        QTest::newRow("sale id and invoice") << R"({"sale_id":41,"id":7,"invoice_no":"S-41"})" << "41" << R"("S-41")";
        QTest::newRow("only id") << R"({"id":41})" << "41" << R"("")";
        // Without an invoice_no the sale_id stands in for it, as a number. A plain id does not:
        // the row above gets an empty string.
        QTest::newRow("sale id without invoice") << R"({"sale_id":41})" << "41" << "41";
        QTest::newRow("nothing") << R"({"message":"ok"})" << "null" << R"("")";
    }

    void theLocalRowOfAnAcceptedSale()
    {
        QFETCH(QString, answer);
        QFETCH(QString, id);
        QFETCH(QString, invoice);
        // 2 x 1500.5 + 1 x 99 = 3100, with the text figures read as numbers. The bare 3 adds
        // nothing to the total but is counted, hence an item_count of 3.
        const Json entry = Json{{"uuid", "u-1"},
                                {"state", "queued"},
                                {"payload", payloadWith(R"([{"quantity":2,"price":1500.5},{"quantity":"1","price":"99"},3])")}};
        const Json row = pemu::localSaleSummary(Json::parse(answer.toStdString()), entry, QStringLiteral("IQD"),
                                                QStringLiteral("2026-12-16"));
        const Json expected = Json{{"id", Json::parse(id.toStdString())},
                                   {"invoice_no", Json::parse(invoice.toStdString())},
                                   {"total", 3100.0},
                                   {"currency", "IQD"},
                                   {"payment_type", "cash"},
                                   {"date", "2026-12-16"},
                                   {"item_count", 3},
                                   {"client_sale_uuid", "u-1"}};
        QCOMPARE(row.dump(), expected.dump());  // keys in this order
    }

    void theFailureTable_data()
    {
        // 401 asks for a new sign-in. The other 4xx codes listed, except 429, need review, because
        // the same sale would be refused again. Whatever is left, a missing status included, keeps
        // the sale queued for another try.
        QTest::addColumn<int>("status");  // -1: no status
        QTest::addColumn<int>("refusal");
        QTest::newRow("401") << 401 << int(SaleRefusal::signedOut);
        QTest::newRow("429") << 429 << int(SaleRefusal::keepQueued);
        QTest::newRow("no status") << -1 << int(SaleRefusal::keepQueued);
        QTest::newRow("400") << 400 << int(SaleRefusal::needsReview);
        QTest::newRow("403") << 403 << int(SaleRefusal::needsReview);
        QTest::newRow("422") << 422 << int(SaleRefusal::needsReview);
        QTest::newRow("499") << 499 << int(SaleRefusal::needsReview);
        QTest::newRow("500") << 500 << int(SaleRefusal::keepQueued);
        QTest::newRow("503") << 503 << int(SaleRefusal::keepQueued);
        QTest::newRow("304") << 304 << int(SaleRefusal::keepQueued);
    }

    void theFailureTable()
    {
        QFETCH(int, status);
        QFETCH(int, refusal);
        // A column holds a plain int, so -1 is turned back into an empty optional here.
        const RetailApiException error(QStringLiteral("M"), status < 0 ? std::nullopt : std::optional(status));
        QCOMPARE(int(pemu::saleRefusalFor(error)), refusal);
    }

    void theQueueNoticeAndDialog()
    {
        // Two entries of each state, mixed, so the counts cannot come from the order. Entry c has
        // neither an error text nor items, which tests both fallbacks.
        const Json queue = Json::parse(R"([
            {"uuid":"a","state":"queued","payload":{"items":[{},{}]}},
            {"uuid":"b","state":"needs_review","error":"المنتج غير موجود.","payload":{"items":[{}]}},
            {"uuid":"c","state":"needs_review","payload":{}},
            {"uuid":"d","state":"queued","payload":{"items":[{},{},{}]}}])");
        const PemuStrings english(PemuLanguage::english);
        QCOMPARE(pemu::saleQueueNoticeText(english, queue), QStringLiteral("Sales waiting to sync: 2  •  Needs review: 2"));

        QWidget parent;
        auto* dialog = new pemu::SaleQueueDialog(&parent, PemuLanguage::english, queue);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Sales waiting to sync"));
        QCOMPARE(dialog->cardGeometry().width(), 480);
        QCOMPARE(dialog->rowTitles(), (QStringList{"Invoice • 2 Products", "Invoice • 1 Products", "Invoice • 0 Products",
                                                   "Invoice • 3 Products"}));
        // A refused entry shows its own error where it has one (b) and the general review text
        // where it has none (c).
        QCOMPARE(dialog->rowSubtitles(),
                 (QStringList{"Sale saved locally and waiting to sync", "المنتج غير موجود.",
                              "Some sales need review before they can be retried.", "Sale saved locally and waiting to sync"}));
        QCOMPARE(dialog->rowsRefused(), (QList<bool>{false, true, true, false}));
        QCOMPARE(dialog->closeButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog->layoutDirection(), Qt::LeftToRight);

        // QPointer turns null when its object is destroyed. After the click the dialog may be
        // deleted at any turn of the event loop, so from there on it is reached through this
        // pointer only, and the check has to wait.
        QPointer<pemu::SaleQueueDialog> watched(dialog);
        dialog->open();
        dialog->closeButton()->click();
        QTRY_VERIFY(watched.isNull());  // closed and gone

        // The same queue in a right-to-left language: the number stays between the same two words
        // and the layout direction flips.
        auto* kurdish = new pemu::SaleQueueDialog(&parent, PemuLanguage::kurdish, queue);
        QCOMPARE(kurdish->windowTitle(), QStringLiteral("فرۆشتنی چاوەڕوانی هاوکاتکردنەوە"));
        QCOMPARE(kurdish->rowTitles().first(), QStringLiteral("پسووڵە • 2 بەرهەمەکان"));
        QCOMPARE(kurdish->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(PemuStrings(PemuLanguage::arabic).saleQueued(), QStringLiteral("حُفظ البيع على الجهاز وينتظر المزامنة"));
        QCOMPARE(PemuStrings(PemuLanguage::arabic).saleReviewMessage(),
                 QStringLiteral("بعض المبيعات تحتاج مراجعة قبل إعادة المحاولة."));
        QCOMPARE(PemuStrings(PemuLanguage::arabic).saleInvoice(), QStringLiteral("فاتورة"));
        QCOMPARE(PemuStrings(PemuLanguage::arabic).saleProducts(), QStringLiteral("الأصناف"));
    }
};

QTEST_MAIN(TestSaleQueueRules)
#include "tst_salequeuerules.moc"
