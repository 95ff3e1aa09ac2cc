/*
 * Drives a RetailSalesCart on top of a sales controller that loads a small catalog saved
 * beforehand, and checks the cart, the toasts and the saved sales file. QtTest calls init() before
 * each test function and cleanup() after it, so no test sees another's cart. The two choosers
 * stand in for the batch and unit sheets: a test sets m_batchAnswer or m_unitAnswer first, then
 * adds a product, then reads what the sheets were offered. Two tests also fill the shared worker
 * pool to control when the search index can be built.
 */
#include "SalesTestScene.h"

#include "core/util/WorkerPool.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/sales/RetailSalesCart.h"
#include "support/AwaitTask.h"

#include <QDate>

#include <future>

using pemu::RetailSalesCart;
using pemu::UnitSheetChoice;
using pemu::test::awaitTask;
using pemu::test::SalesScene;

namespace {

// Each product sets up one case, so a changed number here can break a test far below. Panadol's
// two units differ only in case, spaces, number format, id and barcode, so they count as one kind.
// Insulin's first batch has its own price and holds 4, less than a Pack of 5. Syrup has one batch
// with stock and one empty, Old stock only an expired batch, Gauze a single piece.
const Json kProducts = Json::parse(R"([
    {"id":1,"name":"Panadol","code":"1001","barcode":"ABC123","stock_quantity":40,"sale_price":250,
     "units":[{"id":7,"name":"Box","factor":10,"sale_price":2400,"barcode":"B1"},
              {"id":8,"name":" box ","factor":10.0,"sale_price":"2400.00","barcode":"B2"}]},
    {"id":2,"name":"Insulin","stock_quantity":20,"sale_price":9000,"track_batches":true,
     "units":[{"id":9,"name":"Pack","factor":5,"sale_price":44000}],
     "batches":[{"id":31,"batch_no":"A-1","quantity":4,"sale_price":8000,"expiry_date":"2999-01-01"},
                {"id":32,"batch_no":"A-2","quantity":6}]},
    {"id":3,"name":"Syrup","stock_quantity":5,"sale_price":1000,"track_batches":true,
     "batches":[{"id":41,"quantity":5,"expiry_date":"2999-01-01"},{"id":42,"quantity":0}]},
    {"id":4,"name":"Old stock","stock_quantity":5,"sale_price":1000,"track_batches":true,
     "batches":[{"id":51,"quantity":5,"expiry_date":"2001-01-01"}]},
    {"id":5,"name":"Gauze","stock_quantity":1,"sale_price":300},
    {"id":6,"name":"Broken price","stock_quantity":9,"sale_price":"NaN"},
    {"id":7,"name":"Free sample","stock_quantity":9,"sale_price":0}
])");

}  // namespace

// Holds the scene, controller and cart for one test, along with the scripted sheet answers and a
// record of the sheets shown.
class TestSalesCart : public QObject {
    Q_OBJECT

private:
    // The cart is built on a reference to the controller, and the controller comes from the scene.
    // The declaration order therefore matters: members are destroyed from last to first, the cart
    // before what it refers to.
    std::unique_ptr<SalesScene> m_scene;
    std::unique_ptr<pemu::RetailSalesController> m_controller;
    std::unique_ptr<RetailSalesCart> m_cart;
    // One entry per time the batch sheet was asked for, so the size tells whether a product was
    // added without asking.
    std::vector<Json> m_batchesOffered;
    std::vector<UnitSheetChoice> m_unitSheets;
    std::optional<int> m_batchAnswer;  // position, or nothing chosen
    std::optional<int> m_unitAnswer;   // -1 base unit, else the unit's position

    const Json& cart() const { return m_controller->state().cart; }
    // Returns a reference into kProducts, which stays valid for the whole run. An unknown id
    // aborts the test program through qFatal, so no value is needed after the loop.
    const Json& product(int id) const
    {
        for (const Json& p : kProducts) {
            if (p["id"] == id)
                return p;
        }
        qFatal("no product %d", id);
    }

private Q_SLOTS:
    // The catalog must be in the store before show(), and the choosers must be set before the
    // first add. Both answers start empty, which means a sheet closed without a choice.
    void init()
    {
        m_scene = std::make_unique<SalesScene>();
        RetailCatalogStore store;
        awaitTask(store.saveSync(1, 1, 1, true, kProducts, Json()));
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = true;
        m_controller = m_scene->controller(inputs);
        m_cart = std::make_unique<RetailSalesCart>(*m_controller);
        m_batchesOffered.clear();
        m_unitSheets.clear();
        m_batchAnswer.reset();
        m_unitAnswer.reset();
        // Records the offered batches before looking at the answer, so a closed sheet is counted
        // too. The answer is a position in the offered list, not in the product's own batches.
        m_cart->setBatchChooser([this](Json, Json batches) -> QCoro::Task<std::optional<Json>> {
            m_batchesOffered.push_back(batches);
            if (!m_batchAnswer)
                co_return std::nullopt;
            co_return batches[std::size_t(*m_batchAnswer)];
        });
        // Works like the batch chooser, but -1 picks the base unit carried in the choice, since
        // that one is not among its units.
        m_cart->setUnitChooser([this](UnitSheetChoice choice) -> QCoro::Task<std::optional<Json>> {
            m_unitSheets.push_back(choice);
            if (!m_unitAnswer)
                co_return std::nullopt;
            co_return *m_unitAnswer < 0 ? choice.baseUnit : choice.units[std::size_t(*m_unitAnswer)];
        });
        m_controller->show();
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->state().loading, 20000);
        // Guards the other tests: products with an unreadable or zero price must still be loaded,
        // and be judged only when added.
        QCOMPARE(m_controller->state().products().size(), kProducts.size());
    }
    void cleanup()
    {
        m_cart.reset();
        m_controller.reset();
        m_scene.reset();
    }

    void aCartGoneBeforeItsSearchIndexIsReadyIsLeftAlone()
    {
        // Every worker busy, so the new cart's index build waits in the queue until the cart is gone.
        std::promise<void> release;
        // A shared future can be copied into each job, so one set_value() lets all of them go.
        const std::shared_future<void> released = release.get_future().share();
        for (unsigned i = 0; i < pemu::WorkerPool::shared().maxThreadCount(); ++i)
            pemu::WorkerPool::shared().start([released] { released.wait(); });
        auto early = std::make_unique<RetailSalesCart>(*m_controller);
        early.reset();
        // Must come before waitForIdle(): the blocking jobs end only after the release, so waiting
        // first would hang.
        release.set_value();
        pemu::WorkerPool::shared().waitForIdle();
        // Delivers whatever the finished work posted to this thread, which is where a result for
        // the destroyed cart would arrive. The add that follows shows that the other cart on the
        // same controller still works.
        QCoreApplication::processEvents();
        awaitTask(m_cart->_add(product(1)));
        QCOMPARE(cart().size(), std::size_t(1));
    }

    // Sales opened again on the catalog it had (a new screen of the same branch): the search keys
    // made for that catalog are taken at once, even while every worker is busy, so a scan made
    // straight away looks its code up instead of reading every product.
    void aCartOpenedAgainOnTheSameCatalogHasItsSearchKeysAtOnce()
    {
        // The first cart's index has to be finished before the workers are blocked, or there would
        // be no keys to take over.
        QTRY_VERIFY_WITH_TIMEOUT(m_cart->indexReady(), 20000);
        RetailSalesInputs inputs = m_scene->inputs();
        inputs.offline = true;
        std::unique_ptr<pemu::RetailSalesController> again = m_scene->controller(inputs);
        again->show();
        QTRY_VERIFY_WITH_TIMEOUT(!again->state().loading, 20000);
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        for (unsigned i = 0; i < pemu::WorkerPool::shared().maxThreadCount(); ++i)
            pemu::WorkerPool::shared().start([released] { released.wait(); });
        // The result is kept and checked only after the pool is idle, because a failing QVERIFY
        // returns at once and would skip the release and the wait.
        const bool ready = RetailSalesCart(*again).indexReady();
        release.set_value();
        pemu::WorkerPool::shared().waitForIdle();
        QVERIFY(ready);
    }

    // A price that does not read never sells for nothing; a real 0 still sells.
    void aProductWithoutAReadablePriceIsNotAdded()
    {
        awaitTask(m_cart->_add(product(6)));
        QVERIFY(cart().empty());
        QCOMPARE(m_scene->toasts.last(),
                 QStringLiteral("This product has no valid price and cannot be sold until its price is corrected."));
        awaitTask(m_cart->_add(product(7)));
        QCOMPARE(cart().size(), std::size_t(1));
        QCOMPARE(cart()[0]["price"], Json(0.0));
    }

    // Walks through two, one and no sellable batches in a single cart, so the line counts and the
    // number of sheets build up from step to step.
    void batchSheetOnlyForSeveralSellableBatches()
    {
        // Two sellable batches: the sheet; its choice prices the line.
        m_batchAnswer = 0;
        awaitTask(m_cart->_add(product(2)));
        QCOMPARE(m_batchesOffered.size(), std::size_t(1));
        QCOMPARE(m_batchesOffered[0].size(), std::size_t(2));
        QCOMPARE(cart().size(), std::size_t(1));
        // Batch 31 gives the line its own price of 8000 and stock of 4, in place of the product's
        // 9000 and 20.
        QCOMPARE(cart()[0]["stock_batch_id"], Json(31));
        QCOMPARE(cart()[0]["price"], Json(8000.0));
        QCOMPARE(cart()[0]["stock_quantity"], Json(4.0));

        // Closed without a choice: nothing added, nothing said.
        m_batchAnswer.reset();
        awaitTask(m_cart->_add(product(2)));
        QCOMPARE(cart().size(), std::size_t(1));
        QVERIFY(m_scene->toasts.isEmpty());

        // One sellable batch is taken without asking.
        awaitTask(m_cart->_add(product(3)));
        // Still two, both from Insulin: Syrup's batch 42 holds 0, which leaves only batch 41 to
        // sell.
        QCOMPARE(m_batchesOffered.size(), std::size_t(2));
        QCOMPARE(cart()[1]["stock_batch_id"], Json(41));

        // Only expired batches: "Out of stock".
        awaitTask(m_cart->_add(product(4)));
        QCOMPARE(cart().size(), std::size_t(2));
        QCOMPARE(m_scene->toasts, QStringList{QStringLiteral("Out of stock")});
    }

    // The second argument of _add asks for the unit sheet. The batch is chosen first, since its
    // price decides what the unit sheet shows.
    void unitSheetOffersTheBatchPrices()
    {
        m_batchAnswer = 0;
        m_unitAnswer = 0;
        awaitTask(m_cart->_add(product(2), true));
        QCOMPARE(m_unitSheets.size(), std::size_t(1));
        const UnitSheetChoice& sheet = m_unitSheets[0];
        QCOMPARE(sheet.productTitle, QStringLiteral("Insulin"));
        QCOMPARE(sheet.baseUnitName, QStringLiteral("Piece"));
        QCOMPARE(sheet.basePrice, 8000.0);
        // The Pack's price follows the chosen batch, 5 x 8000 = 40000, and not the 44000 stored on
        // the unit.
        QCOMPARE(sheet.unitPrices, std::vector<double>{40000.0});
        // A pack of 5 from a batch of 4: out of stock.
        QCOMPARE(cart().size(), std::size_t(0));
        QCOMPARE(m_scene->toasts, QStringList{QStringLiteral("Out of stock")});

        // The base unit chosen in the sheet.
        m_unitAnswer = -1;
        awaitTask(m_cart->_add(product(2), true));
        QCOMPARE(cart().size(), std::size_t(1));
        QCOMPARE(cart()[0]["product_unit_id"], Json());
        QCOMPARE(cart()[0]["unit_name"], Json("Piece"));
        QCOMPARE(cart()[0]["price"], Json(8000.0));

        // No selling units: the unit button adds the base unit without a sheet.
        awaitTask(m_cart->_add(product(5), true));
        // Both sheets came from the Insulin adds; Gauze has no units and opened none.
        QCOMPARE(m_unitSheets.size(), std::size_t(2));
        QCOMPARE(cart().size(), std::size_t(2));
    }

    // An unknown code leaves the typed text alone and shows no toast, while a code that is found
    // empties the search field.
    void scanAddsAndClearsTheSearch()
    {
        m_cart->setSearchText(QStringLiteral("nothing-like-this"));
        awaitTask(m_cart->_scanBarcode(QStringLiteral("nothing-like-this")));
        QCOMPARE(m_cart->searchText(), QStringLiteral("nothing-like-this"));
        QVERIFY(cart().empty());
        QVERIFY(m_scene->toasts.isEmpty());

        // Attached before both the new text and the scan, so the count of 1 below covers the two
        // together.
        QSignalSpy cleared(m_cart.get(), &RetailSalesCart::searchTextChanged);
        m_cart->setSearchText(QStringLiteral(" b2 "));
        awaitTask(m_cart->_scanBarcode(QStringLiteral(" b2 ")));
        QCOMPARE(m_cart->searchText(), QString());
        QCOMPARE(cleared.size(), 1);
        // The second unit's barcode adds the first unit of its kind.
        QCOMPARE(cart().size(), std::size_t(1));
        // The scanned " b2 " matches B2 despite its spaces and lower case. B2 belongs to unit 8,
        // yet the line carries unit 7 and barcode B1.
        QCOMPARE(cart()[0]["product_unit_id"], Json(7));
        QCOMPARE(cart()[0]["barcode"], Json("B1"));
        awaitTask(m_cart->_scanBarcode(QStringLiteral("ABC123")));
        QCOMPARE(cart().size(), std::size_t(2));
        // ABC123 is the product's own barcode, so it adds the base unit, with a null unit id, on a
        // line of its own.
        QCOMPARE(cart()[1]["product_unit_id"], Json());
    }

    // The file is polled with a timeout, as saving may finish after the call that caused it has
    // returned.
    void changesAreSavedToTheSalesFile()
    {
        awaitTask(m_cart->_add(product(1)));
        awaitTask(m_cart->_add(product(1)));
        QTRY_COMPARE_WITH_TIMEOUT(m_scene->salesFileJson()["cart"], cart(), 20000);
        QCOMPARE(cart()[0]["quantity"], Json(2.0));

        m_cart->_changeQuantity(0, -1);
        QTRY_COMPARE_WITH_TIMEOUT(m_scene->salesFileJson()["cart"][0]["quantity"], Json(1.0), 20000);

        // A refused step saves nothing and says why.
        awaitTask(m_cart->_add(product(5)));
        m_cart->_changeQuantity(1, +1);
        QCOMPARE(m_scene->toasts, QStringList{QStringLiteral("Out of stock")});
        QCOMPARE(cart()[1]["quantity"], Json(1));

        m_cart->clearCart();
        QTRY_COMPARE_WITH_TIMEOUT(m_scene->salesFileJson()["cart"], Json::array(), 20000);
    }

    // The text "  PANA " has to find Panadol, so outer spaces and case must not matter.
    void searchFollowsTheCatalog()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_cart->indexReady(), 20000);
        m_cart->setSearchText(QStringLiteral("  PANA "));
        const std::vector<pemu::SharedProduct> visible = m_cart->_visibleProducts();
        QCOMPARE(visible.size(), std::size_t(1));
        QCOMPARE((*visible[0])["id"], Json(1));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestSalesCart)
#include "tst_salescart.moc"
