// The products pane and the cart of the point of sale on a 50,000-product catalog: one
// keystroke in the product search (filter, card texts and the grid's relayout and paint), a
// scanned code that names a unit of the last product, and adding a product with its stock check
// on a cart of 100 lines with 200 sales waiting to be sent (cart save started, screen redrawn).
#include "devserver/CatalogData.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/sales/RetailSalesCart.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/RetailSalesStore.h"
#include "features/sales/SalesProductRules.h"
#include "features/sales/SalesValues.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SalesProductGrid.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

using pemu::test::awaitTask;

namespace {

constexpr long long kNow = 1'772'359'200'000'000;  // 2026-03-01T10:00:00Z
constexpr qint64 kBranch = 50'000;

// One screen over the catalog for all cases: a cold start is bench_sales' business.
struct Scene {
    pemu::test::FakePlatform platform;
    std::unique_ptr<pemu::RetailSalesScreen> screen;
    Json lastProduct;
    std::string unitBarcode;  // a unit barcode of the last product, told apart from its own

    Scene()
    {
        pemu::devserver::CatalogData catalog(1, int(kBranch), kNow);
        Json products = Json::array();
        for (long long id = 1; id <= kBranch; ++id)
            products.push_back(catalog.productJson(*catalog.find(id), 1));
        Json& last = products.back();
        last["stock_quantity"] = 1e9;
        last["track_batches"] = false;
        last["units"].push_back(Json{{"id", 9'999'999}, {"name", "Carton"}, {"factor", 24}, {"sale_price", 50000},
                                     {"barcode", "CARTON-LAST-50000"}});
        unitBarcode = "carton-last-50000";
        lastProduct = last;
        awaitTask(RetailCatalogStore().saveSync(1, 1, kBranch, true, std::move(products), Json("2026-03-01T10:00:00Z"),
                                                Json::array(), Json::array()));
        awaitTask(pemu::RetailSalesStore().write(1, 1, kBranch, busyCart()));

        RetailSalesInputs inputs;
        inputs.language = PemuLanguage::arabic;
        inputs.userId = 1;
        inputs.companyId = 1;
        inputs.branchId = kBranch;
        inputs.offline = true;
        inputs.canSell = true;
        screen = std::make_unique<pemu::RetailSalesScreen>(inputs);
        screen->resize(1440, 900);
        screen->show();
        while (screen->controller()->state().loading || !screen->cart()->indexReady())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }

    // 100 lines in the cart and 200 queued sales of 10 lines each.
    pemu::SalesDocumentParts busyCart() const
    {
        pemu::SalesDocumentParts parts;
        parts.options = Json::parse(R"({"base_currency":"IQD","base_decimals":0,"register_session":{"id":41}})");
        parts.session = parts.options["register_session"];
        parts.cart = cartOf100();
        for (int sale = 0; sale < 200; ++sale) {
            Json items = Json::array();
            for (int line = 0; line < 10; ++line)
                items.push_back(Json{{"product_id", 1000 + line}, {"stock_batch_id", nullptr}, {"quantity", 2}, {"factor", 1.0}});
            parts.queue.push_back(Json{{"state", "queued"}, {"payload", Json{{"items", std::move(items)}}}});
        }
        return parts;
    }
    static Json cartOf100()
    {
        Json cart = Json::array();
        for (int line = 0; line < 100; ++line) {
            cart.push_back(Json{{"product_id", 1000 + line}, {"product_unit_id", nullptr}, {"stock_batch_id", nullptr},
                                {"product_name", "باراسيتامول 500 ملغ"}, {"unit_name", "شريط"}, {"quantity", 1},
                                {"price", 1250.0}, {"factor", 1.0}, {"stock_quantity", 100.0}, {"barcode", ""}});
        }
        return cart;
    }
    void settle() { QCoreApplication::processEvents(); }
};

Scene& scene()
{
    static Scene made;
    return made;
}

// One keystroke: the search text changes, the grid shows the new matches and is painted.
void keystroke(benchmark::State& state, std::vector<QString> typed)
{
    Scene& s = scene();
    pemu::RetailSalesCart& cart = *s.screen->cart();
    std::size_t next = 0;
    for (auto _ : state) {
        cart.setSearchText(typed[next++ % typed.size()]);
        s.screen->productsView()->grid()->repaint();
        benchmark::DoNotOptimize(s.screen->productsView()->grid()->model()->rowCount());
    }
    // After the timed loop: the next case starts from an empty search.
    cart.setSearchText(QString());
    s.settle();
}

void keystrokeTypingAName(benchmark::State& state)
{
    // Prefixes of a common Arabic word: many matches, the grid filled with the first 150.
    const QString word = QStringLiteral("باراسيتامول");
    std::vector<QString> typed;
    for (int n = 1; n <= word.size(); ++n)
        typed.push_back(word.left(n));
    keystroke(state, typed);
}

void keystrokeRareMatch(benchmark::State& state)
{
    // The last product's code: the whole catalog is searched for one or two matches.
    const QString code = QString::fromStdString(pemu::sales::textOf(scene().lastProduct["barcode"]));
    keystroke(state, {code, code.left(code.size() - 1), QStringLiteral("no-such-product")});
}

void scanUnitOfLastProduct(benchmark::State& state)
{
    Scene& s = scene();
    pemu::RetailSalesCart& cart = *s.screen->cart();
    const QString code = QStringLiteral("  ") + QString::fromStdString(s.unitBarcode).toUpper();
    for (auto _ : state) {
        awaitTask(cart._scanBarcode(code));
        state.PauseTiming();
        if (s.screen->controller()->state().cart.empty())
            state.SkipWithError("the scan added nothing");
        s.screen->controller()->setCart(Json::array());
        s.settle();
        state.ResumeTiming();
    }
}

void addOnBusyCart(benchmark::State& state)
{
    Scene& s = scene();
    pemu::RetailSalesCart& cart = *s.screen->cart();
    s.screen->controller()->setCart(Scene::cartOf100());
    s.settle();
    for (auto _ : state) {
        awaitTask(cart._add(s.lastProduct));
        state.PauseTiming();
        if (s.screen->controller()->state().cart.size() != 101)
            state.SkipWithError("the add did not make a line");
        s.screen->controller()->setCart(Scene::cartOf100());
        s.settle();
        state.ResumeTiming();
    }
}

BENCHMARK(keystrokeTypingAName)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(keystrokeRareMatch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(scanUnitOfLastProduct)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(addOnBusyCart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
