// The point of sale on a busy device: saving the sales file with 200 queued sales of 10 lines,
// 30 recent sales and full options, and opening the sales section from the dashboard over a
// 50,000-product catalog (sales file read, catalog read, the first layout and paint), in the
// app's fonts and theme.
// Each case also reports the longest gap of a 10 ms heartbeat timer on the UI thread while it
// ran ("ui_gap_ms").
#include "UiHeartbeat.h"
#include "core/platform/MemoryTuning.h"
#include "core/theme/AppAssets.h"
#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "core/util/WorkerPool.h"
#include "devserver/CatalogData.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/RetailSalesStore.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/workspace/SectionHost.h"
#include "features/workspace/SectionScreen.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using pemu::test::awaitTask;

namespace {

constexpr long long kNow = 1'772'359'200'000'000;  // 2026-03-01T10:00:00Z
constexpr qint64 kBranch = 50'000;

// A busy evening: 200 sales waiting to be sent, 10 lines each, 30 recent sales, full options.
pemu::SalesDocumentParts busyPointOfSale()
{
    pemu::SalesDocumentParts parts;
    parts.options = Json::parse(R"({"base_currency":"IQD","base_decimals":0,"can_print":true,"can_return":true,
        "can_historical_return":false,"register_session":{"id":41,"opening_cash":100000.0},
        "currencies":[{"code":"IQD","name":"دينار عراقي","rate_to_base":1},{"code":"USD","name":"دولار أمريكي","rate_to_base":1500}],
        "tender_currencies":[{"code":"IQD","name":"دينار عراقي","rate_to_base":1},{"code":"USD","name":"دولار أمريكي","rate_to_base":1500}]})");
    parts.session = parts.options["register_session"];
    for (int sale = 0; sale < 200; ++sale) {
        Json items = Json::array();
        for (int line = 0; line < 10; ++line) {
            items.push_back(Json{{"product_id", 1000 + line}, {"product_unit_id", nullptr}, {"stock_batch_id", nullptr},
                                 {"product_name", "باراسيتامول 500 ملغ شريط"}, {"unit_name", "شريط"},
                                 {"quantity", 2}, {"price", 1250.0}, {"factor", 1.0}});
        }
        Json payload{{"client_sale_uuid", "5d1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b"}, {"branch_id", 1}, {"session_id", 41},
                     {"payment_type", "cash"}, {"currency", "IQD"}, {"items", std::move(items)}};
        parts.queue.push_back(Json{{"uuid", "5d1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b"}, {"state", "queued"},
                                   {"created_at", "2026-03-01T10:00:00.000Z"}, {"payload", std::move(payload)}});
    }
    for (int row = 0; row < 30; ++row) {
        parts.sales.push_back(Json{{"id", 5000 + row}, {"invoice_no", "S-" + std::to_string(5000 + row)},
                                   {"date", "2026-03-01"}, {"customer_name", "سارة محمود"}, {"payment_type", "cash"},
                                   {"total", 27500.0}, {"currency", "IQD"}});
    }
    return parts;
}

RetailSalesInputs offlineInputs(qint64 branchId)
{
    RetailSalesInputs inputs;
    inputs.language = PemuLanguage::arabic;
    inputs.userId = 1;
    inputs.companyId = 1;
    inputs.branchId = branchId;
    inputs.offline = true;  // no server: only the device files
    inputs.canSell = true;
    return inputs;
}

void persistBusyDocument(benchmark::State& state)
{
    pemu::test::FakePlatform platform;
    awaitTask(pemu::RetailSalesStore().write(1, 1, 1, busyPointOfSale()));
    pemu::RetailSalesController controller(offlineInputs(1));
    controller.show();
    while (controller.state().loading)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    UiHeartbeat heartbeat;
    for (auto _ : state) {
        heartbeat.start();
        awaitTask(controller.persist());
        heartbeat.stop();
    }
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
}

// Sales opened from the dashboard in a window already on screen, as the workspace's section
// host does it: the time runs from the click until the loaded section has been painted. Each
// round opens it cold (nothing of the catalog in memory) and goes back to the dashboard.
void openSalesOnLargeCatalog(benchmark::State& state)
{
    pemu::test::FakePlatform platform;
    {
        pemu::devserver::CatalogData catalog(1, int(kBranch), kNow);
        Json products = Json::array();
        for (long long id = 1; id <= kBranch; ++id)
            products.push_back(catalog.productJson(*catalog.find(id), 1));
        awaitTask(RetailCatalogStore().saveSync(1, 1, kBranch, true, std::move(products), Json("2026-03-01T10:00:00Z"),
                                                Json::array(), Json::array()));
    }
    awaitTask(pemu::RetailSalesStore().write(1, 1, kBranch, busyPointOfSale()));

    const pemu::SectionScreens screens = pemu::defaultSectionScreens();
    DashboardInputs dashboard;
    dashboard.branchName = QStringLiteral("الفرع الرئيسي");
    dashboard.companyName = QStringLiteral("Al Shifa");
    dashboard.offline = true;
    QWidget window;
    window.resize(1440, 900);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* host = new pemu::SectionHost(&window);
    layout->addWidget(host);
    const auto settle = [](int ms) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    };
    const auto showDashboard = [&] {
        host->present(WorkspaceSection::dashboard, std::nullopt, dashboard, screens.dashboard);
        settle(300);  // loaded and painted; the old section deleted
    };
    window.show();
    showDashboard();

    UiHeartbeat heartbeat;
    std::vector<double> stalls;
    for (auto _ : state) {
        state.PauseTiming();
        // A cold start: nothing of the catalog is held in memory.
        pemu::CatalogFileCache::clear();
        QCoreApplication::processEvents();
        // The previous round's catalog is freed on a worker: at a cold start nothing is.
        pemu::WorkerPool::shared().waitForIdle();
        UiHeartbeat round;
        state.ResumeTiming();
        heartbeat.start();
        round.start();
        host->present(WorkspaceSection::sales, std::nullopt, offlineInputs(kBranch), screens.sales);
        auto* sales = qobject_cast<pemu::RetailSalesScreen*>(host->screen());
        while (sales != nullptr && sales->controller()->state().loading)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle(60);  // the steps left, the first layout and paint
        round.stop();
        heartbeat.stop();
        stalls.push_back(double(round.longest()));
        state.PauseTiming();
        showDashboard();
        state.ResumeTiming();
    }
    // The first open of a process also pays for the first use of the section's fonts and styles.
    state.counters["first_open_gap_ms"] = stalls.empty() ? 0 : stalls.front();
    std::sort(stalls.begin(), stalls.end());
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
    state.counters["ui_gap_median_ms"] = stalls.empty() ? 0 : stalls[stalls.size() / 2];
    state.counters["opens_over_50ms"] = double(std::count_if(stalls.begin(), stalls.end(), [](double g) { return g > 50; }));
}

BENCHMARK(persistBusyDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(openSalesOnLargeCatalog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen unless a platform is given (xcb under Xvfb pays a real window's flush).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pemu::tuneMemoryAllocator();  // as the program does at its start
    QApplication application(argc, argv);
    const QString data = qEnvironmentVariable("PEMU_TEST_DATA");
    pemu::AppFonts::registerFrom(data.isEmpty() ? pemu::AppAssets::dataFolder() : data);
    PemuTheme::light().applyToApplication();  // the Arabic interface's theme
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
