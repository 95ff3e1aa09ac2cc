// The inventory screen over a 50,000-product catalog: its first show (the catalog already held
// in memory by another section, and read from the file), one keystroke in the search, a sort by
// a column heading, and the printed report of all 50,000 rows made off the UI thread. Each case
// reports the longest gap of a 10 ms heartbeat on the UI thread ("ui_gap_ms"); the report also
// its pages and the process's peak resident memory ("peak_mb", VmHWM).
#include "UiHeartbeat.h"
#include "core/documents/DocumentPrinting.h"
#include "core/platform/MemoryTuning.h"
#include "core/theme/AppAssets.h"
#include "core/util/WorkerPool.h"
#include "devserver/CatalogData.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/inventory/InventoryController.h"
#include "features/inventory/InventoryReport.h"
#include "features/inventory/widgets/RetailInventoryScreen.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <atomic>
#include <optional>

using pemu::test::awaitTask;

namespace {

constexpr long long kNow = 1'772'359'200'000'000;  // 2026-03-01T10:00:00Z
constexpr qint64 kBranch = 50'000;

void seedCatalog()
{
    pemu::devserver::CatalogData catalog(1, int(kBranch), kNow);
    Json products = Json::array();
    for (long long id = 1; id <= kBranch; ++id)
        products.push_back(catalog.productJson(*catalog.find(id), 1));
    Json categories = Json::array();
    for (const auto& c : pemu::devserver::CatalogSeed::categories())
        categories.push_back(Json{{"id", c.id}, {"name", c.name}});
    awaitTask(RetailCatalogStore().saveSync(1, 1, kBranch, true, std::move(products), Json(pemu::UtcTime::now().toIsoString()),
                                            std::move(categories), Json::array()));
}

RetailInventoryInputs offlineInputs()
{
    RetailInventoryInputs inputs;
    inputs.language = PemuLanguage::arabic;
    inputs.userId = 1;
    inputs.companyId = 1;
    inputs.branchId = kBranch;
    inputs.offline = true;  // the saved copy only
    inputs.canView = true;
    return inputs;
}

std::unique_ptr<pemu::RetailInventoryScreen> showScreen()
{
    auto screen = std::make_unique<pemu::RetailInventoryScreen>(offlineInputs());
    screen->resize(1440, 900);
    screen->show();
    while (screen->controller().loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();  // the first layout and paint
    return screen;
}

void firstShow(benchmark::State& state, bool catalogHeld)
{
    // Another section holds the catalog (warm) or nothing does and the file is read and decoded.
    std::optional<CatalogSnapshot> held;
    if (catalogHeld)
        held = awaitTask(RetailCatalogStore().readSnapshot(1, 1, kBranch));
    UiHeartbeat heartbeat;
    for (auto _ : state) {
        state.PauseTiming();
        if (!catalogHeld)
            pemu::CatalogFileCache::clear();
        QCoreApplication::processEvents();
        // The previous round's catalog is freed on a worker: a first show in the app has no such
        // work running beside it.
        pemu::WorkerPool::shared().waitForIdle();
        state.ResumeTiming();
        heartbeat.start();
        auto screen = showScreen();
        heartbeat.stop();
        state.PauseTiming();
        benchmark::DoNotOptimize(screen->controller().visible().size());
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
}

void keystroke(benchmark::State& state, QString query)
{
    auto screen = showScreen();
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("inventorySearch"));
    UiHeartbeat heartbeat;
    for (auto _ : state) {
        state.PauseTiming();
        search->clear();
        search->setText(query.left(query.size() - 1));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        heartbeat.start();
        search->setText(query);  // the last letter typed
        QCoreApplication::processEvents();
        heartbeat.stop();
    }
    state.counters["rows"] = double(screen->controller().visible().size());
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
}

void sortByColumn(benchmark::State& state, QString key)
{
    auto screen = showScreen();
    UiHeartbeat heartbeat;
    for (auto _ : state) {
        heartbeat.start();
        screen->controller().chooseSortColumn(key);
        QCoreApplication::processEvents();
        heartbeat.stop();
    }
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
}

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void reportOfAllRows(benchmark::State& state)
{
    auto index = [] {
        auto screen = showScreen();
        return screen->controller().sharedIndex();
    }();
    const std::vector<int> rows = pemu::inventory::visibleRows(*index, pemu::inventory::InventoryFilters{});
    UiHeartbeat heartbeat;
    qsizetype bytes = 0;
    std::atomic<qsizetype> lastProgress = 0;
    for (auto _ : state) {
        heartbeat.start();
        std::function<pemu::documents::Document()> make = [&] {
            return pemu::inventory::reportDocument(*index, rows, kBranch, PemuLanguage::arabic, QDateTime::currentDateTime(),
                                                   [&](qsizetype placed, qsizetype) { lastProgress = placed; });
        };
        pemu::documents::Document document = awaitTask(pemu::WorkerPool::run(std::move(make)));
        const QByteArray pdf = awaitTask(pemu::documents::buildPdf(std::move(document)));
        heartbeat.stop();
        bytes = pdf.size();
        // Kept for looking at its pages when a path is named.
        if (QFile out(qEnvironmentVariable("PEMU_REPORT_PDF")); !out.fileName().isEmpty() && out.open(QIODevice::WriteOnly))
            out.write(pdf);
    }
    state.counters["rows"] = double(rows.size());
    state.counters["progress_rows"] = double(lastProgress.load());
    state.counters["pdf_mb"] = double(bytes) / 1024.0 / 1024.0;
    state.counters["peak_mb"] = peakMegabytes();
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
}

BENCHMARK_CAPTURE(firstShow, catalog_held, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(firstShow, from_file, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(keystroke, latin, QStringLiteral("amoxicillin"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(keystroke, arabic, QStringLiteral("باراسيتامول"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(keystroke, first_letter, QStringLiteral("a"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(sortByColumn, stock, QStringLiteral("stock"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(sortByColumn, name, QStringLiteral("name"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(sortByColumn, expiry, QStringLiteral("expiry"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(reportOfAllRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    pemu::tuneMemoryAllocator();  // as the program does at its start
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("PEMU_TEST_DATA"))
        pemu::AppAssets::setDataFolder(qEnvironmentVariable("PEMU_TEST_DATA"));
    const pemu::test::FakePlatform fakes;  // a private support folder for the catalog file
    seedCatalog();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
