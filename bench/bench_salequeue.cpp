// A queue pass of 200 queued sales against the in-process stand-in server: each sale sent,
// answered, taken out of the queue, saved, and its stock lowered in the catalog file, then one
// catalog download. The same 200 requests sent bare through the API client give the server's
// own answer time, so the difference of the two wall times is what the pass adds per sale: its
// work on the UI thread and on workers, and the waits for the files to reach the disk (two
// safe replacements a sale, each with its fsyncs). "ui_cpu_ms_per_sale" is the UI thread's own
// processor time per sale, without any wait. Each case also reports the longest gap of a 10 ms
// heartbeat timer on the UI thread ("ui_gap_ms").
#include "UiHeartbeat.h"
#include "core/api/RetailApi.h"
#include "devserver/CatalogRoutes.h"
#include "devserver/Faults.h"
#include "devserver/SalesRoutes.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/RetailSalesStore.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <chrono>

#include <sys/resource.h>

using pemu::test::awaitTask;
using namespace std::chrono_literals;

namespace {

constexpr int kSales = 200;
const Json kRegister = Json::parse(R"({"id":41,"branch_id":1,"status":"open","opening_cash":0.0})");

// The stand-in server with an open register, a client pointed at it and device files.
struct Scene {
    Scene()
    {
        pemu::devserver::DevServerOptions options;
        options.products = 300;
        server = std::make_unique<pemu::test::DevServerFixture>(options);
        server->server().module<pemu::devserver::SalesRoutes>()->withSales(
            [](pemu::devserver::SalesData& sales) { sales.setOpenRegister(1, kRegister); });
        pemu::RetailApiOptions api;
        api.apiBase = server->apiBase();
        api.retrySecond = 1ms;
        RetailApi::setDefaultOptionsForTesting(api);
        token = server->tokenFor(1);
    }
    ~Scene() { RetailApi::setDefaultOptionsForTesting(std::nullopt); }

    // 200 cash sales of two lines each over the products with stock to spare.
    Json queue(const std::string& prefix)
    {
        const std::vector<Json> products =
            server->server().module<pemu::devserver::CatalogRoutes>()->withCatalog([](pemu::devserver::CatalogData& catalog) {
                std::vector<Json> found;
                for (const Json& product : catalog.page(1, 0, 500, std::nullopt).products) {
                    if (product["is_active"] == true && product["batches"].empty() && product["stock_quantity"].get<double>() >= 50)
                        found.push_back(product);
                }
                return found;
            });
        Json queue = Json::array();
        for (int sale = 0; sale < kSales; ++sale) {
            Json items = Json::array();
            for (int line = 0; line < 2; ++line) {
                const Json& product = products[(sale * 2 + line) % products.size()];
                items.push_back(Json{{"product_id", product["id"]}, {"product_unit_id", nullptr}, {"stock_batch_id", nullptr},
                                     {"quantity", 1}, {"price", 1250.0}, {"factor", 1.0}, {"barcode", product["barcode"]},
                                     {"product_name", product["name"]}, {"unit_name", "شريط"}});
            }
            const std::string uuid = prefix + std::to_string(sale);
            Json payload{{"branch_id", 1}, {"register_session_id", 41}, {"offline_sale", true}, {"client_sale_uuid", uuid},
                         {"offline_device_id", "pemu-retail-mobile-1"}, {"offline_created_at", "2026-12-16T08:00:00.000Z"},
                         {"payment_type", "cash"}, {"paid_currency", "IQD"}, {"paid_amount", 2500.0},
                         {"paid_amount_foreign", 0}, {"items", std::move(items)}};
            queue.push_back(Json{{"uuid", uuid}, {"state", "queued"}, {"created_at", "2026-12-16T08:00:00.000Z"},
                                 {"payload", std::move(payload)}});
        }
        return queue;
    }

    pemu::test::FakePlatform platform;
    std::unique_ptr<pemu::test::DevServerFixture> server;
    QString token;
};

// Processor time (user and system) of the calling thread so far, in milliseconds.
double threadCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec))
           / 1000.0;
}

RetailSalesInputs onlineInputs(const QString& token)
{
    RetailSalesInputs inputs;
    inputs.language = PemuLanguage::arabic;
    inputs.accessToken = token;
    inputs.userId = 1;
    inputs.companyId = 1;
    inputs.branchId = 1;
    inputs.canSell = true;
    return inputs;
}

// The requests alone: the 200 bodies posted one after another through the API client.
void requestsAlone(benchmark::State& state)
{
    UiHeartbeat heartbeat;
    double uiCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene;
        const Json queue = scene.queue("bare-");
        RetailApi api;
        state.ResumeTiming();
        heartbeat.start();
        const double cpuBefore = threadCpuMs();
        for (const Json& entry : queue)
            benchmark::DoNotOptimize(awaitTask(api.createRetailSale(entry["payload"], scene.token)));
        uiCpu += threadCpuMs() - cpuBefore;
        heartbeat.stop();
    }
    state.counters["ui_cpu_ms_per_sale"] = uiCpu / double(kSales * state.iterations());
    state.counters["ms_per_sale"] = benchmark::Counter(double(kSales) * state.iterations() / 1000.0,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
}

// The pass: the same requests, with the queue, the saves and the stock.
void queuePass(benchmark::State& state)
{
    UiHeartbeat heartbeat;
    double uiCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene;
        pemu::SalesDocumentParts parts;
        parts.session = kRegister;
        parts.queue = scene.queue("pass-");
        awaitTask(pemu::RetailSalesStore().write(1, 1, 1, parts));
        // The first show refreshes and downloads the catalog; its pass meets a server error (and
        // the client's retries), so the timed pass finds all 200 sales still queued.
        const pemu::devserver::Fault busy = pemu::devserver::Fault::failure(503);
        scene.server->faults().addNext("POST", "/sales", {busy, busy, busy});
        pemu::RetailSalesController controller(onlineInputs(scene.token), pemu::RetailSalesTimings{1h});
        controller.show();
        while (controller.state().loading || controller.state().busy || controller.queuePass().isRunning()
               || scene.server->requests("POST", "/sales").empty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (controller.state().queue.size() != std::size_t(kSales)) {
            state.SkipWithError("the queue was not left whole by the first show");
            break;
        }
        state.ResumeTiming();
        heartbeat.start();
        const double cpuBefore = threadCpuMs();
        awaitTask(controller.syncQueue());
        uiCpu += threadCpuMs() - cpuBefore;
        heartbeat.stop();
        if (!controller.state().queue.empty()) {
            state.SkipWithError("the pass left sales in the queue");
            break;
        }
    }
    state.counters["ui_cpu_ms_per_sale"] = uiCpu / double(kSales * state.iterations());
    state.counters["ms_per_sale"] = benchmark::Counter(double(kSales) * state.iterations() / 1000.0,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
}

BENCHMARK(requestsAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(queuePass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
