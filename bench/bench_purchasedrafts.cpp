// Sending the drafts of a purchases section that was offline for a while: 50 drafts of 10 lines
// each, posted one by one to the in-process stand-in server, then the list reload and the file
// writes that end the run. "client_ms_per_draft" is the UI thread's own processor time per
// draft (the work of the client); the wall time also holds the server's and the loopback's.
#include "UiHeartbeat.h"
#include "core/api/RetailApi.h"
#include "core/util/Uuid.h"
#include "features/purchases/RetailPurchasesController.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <ctime>

using pemu::test::awaitTask;

namespace {

constexpr int kDrafts = 50;

// Counts only the processor time of the calling thread, so work on other threads and time spent
// blocked are left out. A single reading means nothing by itself; subtract two taken on the same
// thread.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Both UUIDs are fresh on each call, because the numbers 0 to 49 come back in every iteration and
// cannot tell drafts apart. The money agrees with the lines: 10 lines x 12 pieces x 1750 = 210000,
// which is both the paid amount and the total.
Json draft(int number)
{
    Json items = Json::array();
    for (int line = 0; line < 10; ++line) {
        items.push_back(Json{{"type", "product"}, {"product_id", 1 + line}, {"product_unit_id", nullptr},
                             {"quantity", 12}, {"paid_quantity", 12}, {"bonus_quantity", 0}, {"cost", 1750.0},
                             {"sale_price", 2250.0}, {"batch_no", ""}, {"expiry_date", ""},
                             {"line_discount_type", "none"}, {"line_discount_value", 0}});
    }
    Json payload{{"operation_uuid", pemu::uuidV4()}, {"branch_id", 1}, {"supplier_id", 1}, {"date", "2026-12-01"},
                 {"notes", "INV-" + std::to_string(number)}, {"payment_type", "cash"}, {"paid_amount", "210000.00"},
                 {"currency", "IQD"}, {"exchange_rate", 1.0}, {"invoice_discount_type", "none"},
                 {"invoice_discount_value", 0}, {"shipping_expense", "0"}, {"customs_expense", "0"},
                 {"transport_expense", "0"}, {"labor_expense", "0"}, {"other_expense", "0"}, {"items", std::move(items)}};
    return Json{{"draft_id", pemu::uuidV4()}, {"created_at", "2026-12-01T08:00:00.000Z"},
                {"supplier_name", "مذخر الشفاء"}, {"total", 210000.0}, {"currency", "IQD"},
                {"payload", std::move(payload)}};
}

void syncFiftyDrafts(benchmark::State& state)
{
    pemu::test::FakePlatform platform;
    pemu::test::DevServerFixture server;
    pemu::RetailApiOptions api;
    api.apiBase = server.apiBase();
    // The controller's inputs carry no server address, so this default has to be in place before
    // the controller is made.
    RetailApi::setDefaultOptionsForTesting(api);
    RetailPurchasesInputs inputs;
    inputs.language = PemuLanguage::arabic;
    inputs.accessToken = server.tokenFor(1);
    inputs.userId = 1;
    inputs.companyId = 1;
    inputs.branchId = 1;
    inputs.canManage = true;
    pemu::RetailPurchasesController controller(inputs, {std::chrono::hours(1), std::chrono::hours(1)});
    controller.show();
    // Any of these flags means that work begun by show() is still running; it must end before the
    // timed loop, or the first pass would be charged for it.
    const auto busy = [&] {
        const auto& s = controller.state();
        return s._loading || s._refreshing || s._syncingDrafts || s._syncingCatalog;
    };
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    double clientMs = 0;
    UiHeartbeat heartbeat;
    for (auto _ : state) {
        // Filling the queue stays off the benchmark's clock. clientMs leaves it out too, since its
        // first reading comes after the drafts are added.
        state.PauseTiming();
        for (int i = 0; i < kDrafts; ++i)
            awaitTask(controller.addDraft(draft(i)));
        state.ResumeTiming();
        heartbeat.start();
        const double before = threadCpuMs();
        awaitTask(controller._syncDrafts());
        clientMs += threadCpuMs() - before;
        heartbeat.stop();
        // A leftover draft marks the run as failed, because the division below counts all 50 as
        // sent.
        if (!controller.state()._drafts.empty())
            state.SkipWithError("drafts were left");
    }
    // With 10 iterations the sum is divided by 500, so 1000 ms would read as 2 ms per draft.
    state.counters["client_ms_per_draft"] = clientMs / double(state.iterations()) / kDrafts;
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
    // The server ends with this function, so its address must not stay behind as the default.
    RetailApi::setDefaultOptionsForTesting(std::nullopt);
}

BENCHMARK(syncFiftyDrafts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is built, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
