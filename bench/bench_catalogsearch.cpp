// One search keystroke on the catalog screen over generated catalogs of 1k, 10k and 50k
// products: the filter pass over the search index, the list model taking the new rows and the
// list view laying them out (what the screen does between two keys). Also the expiry quick
// filters, and building the index (once per product list, not per keystroke).

#include "devserver/CatalogData.h"
#include "features/catalog/CatalogFilter.h"
#include "features/catalog/widgets/CatalogListView.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

using namespace pemu;

namespace {

const Json& catalog(int count)
{
    static std::map<int, Json> made;
    auto [it, added] = made.try_emplace(count);
    if (added) {
        const long long now = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
        devserver::CatalogData data(1, count, now);
        it->second = data.page(1, 0, count, std::nullopt).products;
    }
    return it->second;
}

// The list the screen shows, at a usual window size.
struct Screen {
    CatalogListView view;
    CatalogProductModel model;
    Screen()
    {
        view.setModel(&model);
        view.resize(900, 600);
    }
    void show(const std::shared_ptr<const pemu::ProductList>& products, std::vector<int> rows)
    {
        const int scrolled = view.verticalScrollBar()->value();
        model.setRows(products, std::move(rows));
        view.doItemsLayout();
        view.verticalScrollBar()->setValue(scrolled);
    }
};

void BM_SearchKeystroke(benchmark::State& state, QString typed)
{
    const Json& products = catalog(int(state.range(0)));
    const CatalogSearchIndex index(products);
    const auto shared = pemu::shareProducts(pemu::ProductList::fromJson(products));
    const ExpiryWindow window = ExpiryWindow::at(UtcTime::now());
    Screen screen;
    int key = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        // Typing the query one letter after the other, then starting again.
        key = key % int(typed.size()) + 1;
        std::vector<int> rows = index.visible({}, typed.left(key), window);
        shown = rows.size();
        screen.show(shared, std::move(rows));
    }
    state.counters["shown_last"] = double(shown);
}

void BM_QuickFilter(benchmark::State& state, std::string key)
{
    const Json& products = catalog(int(state.range(0)));
    const CatalogSearchIndex index(products);
    const auto shared = pemu::shareProducts(pemu::ProductList::fromJson(products));
    const ExpiryWindow window = ExpiryWindow::at(UtcTime::now());
    CatalogFilters filters;
    filters.quick = key;
    Screen screen;
    std::size_t shown = 0;
    for (auto _ : state) {
        std::vector<int> rows = index.visible(filters, QString(), window);
        shown = rows.size();
        screen.show(shared, std::move(rows));
    }
    state.counters["shown"] = double(shown);
}

void BM_BuildIndex(benchmark::State& state)
{
    const Json& products = catalog(int(state.range(0)));
    for (auto _ : state) {
        CatalogSearchIndex index(products);
        benchmark::DoNotOptimize(index.size());
    }
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_SearchKeystroke, latin, QStringLiteral("amoxicillin"))->Apply(sizes);
BENCHMARK_CAPTURE(BM_SearchKeystroke, arabic, QStringLiteral("باراسيتامول"))->Apply(sizes);
BENCHMARK_CAPTURE(BM_SearchKeystroke, barcode, QStringLiteral("6260000012"))->Apply(sizes);
BENCHMARK_CAPTURE(BM_QuickFilter, near_expiry, std::string("near_expiry"))->Apply(sizes);
BENCHMARK_CAPTURE(BM_QuickFilter, expired, std::string("expired"))->Apply(sizes);
BENCHMARK(BM_BuildIndex)->Apply(sizes);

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
