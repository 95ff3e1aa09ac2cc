// The catalog file at 1k, 10k and 50k products: reading a snapshot (held by another reader of
// the scope, read from a file the system has cached, or from the disk), saving downloads, queuing and settling a change, and a whole 250-page download from
// the in-process stand-in server. Every case also reports the longest gap of a 10 ms heartbeat
// timer on the UI thread while it ran ("ui_gap_ms"): the window must not stall.
#include "PageCache.h"
#include "UiHeartbeat.h"
#include "core/api/RetailApi.h"
#include "core/platform/MemoryTuning.h"
#include "core/platform/PlatformServices.h"
#include "core/util/DeviceFiles.h"
#include "core/util/FastJson.h"
#include "core/util/WorkerPool.h"
#include "devserver/CatalogData.h"
#include "devserver/CatalogRoutes.h"
#include "features/catalog/CatalogDownload.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/ProductChanges.h"
#include "features/catalog/RetailCatalogStore.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>

using pemu::test::awaitTask;

namespace {

constexpr long long kNow = 1'772'359'200'000'000;  // 2026-03-01T10:00:00Z

// The products of the demo catalog as the server sends them.
const Json& products(int count)
{
    static std::map<int, Json> made;
    auto found = made.find(count);
    if (found == made.end()) {
        pemu::devserver::CatalogData catalog(1, count, kNow);
        Json list = Json::array();
        for (long long id = 1; id <= count; ++id)
            list.push_back(catalog.productJson(*catalog.find(id), 1));
        found = made.emplace(count, std::move(list)).first;
    }
    return found->second;
}

// A download as saveSync gets it in the app: its products were copied off the UI thread page
// by page (see performCatalogSync), so they are copied on a worker here too.
Json downloaded(int count)
{
    const std::shared_ptr<Json> copy = QtConcurrent::run([count] { return std::make_shared<Json>(products(count)); }).result();
    return std::move(*copy);
}

// One catalog file per size: user 1, company 1, branch = the size.
void ensureFile(int count)
{
    static std::map<int, bool> written;
    if (written[count])
        return;
    RetailCatalogStore store;
    awaitTask(store.saveSync(1, 1, count, true, downloaded(count), Json("2026-03-01T10:00:00Z"), Json::array(), Json::array()));
    written[count] = true;
}

// Runs the body once per iteration; the body brackets its timed part with `timed`, which also
// runs the heartbeat, so set-up work on this thread does not count as a stall.
template <typename Body>
void measure(benchmark::State& state, Body body)
{
    UiHeartbeat heartbeat;
    auto timed = [&](auto&& operation) {
        // What an earlier round let go of is freed on a worker; in the app, writes are seconds apart.
        pemu::WorkerPool::shared().waitForIdle();
        state.ResumeTiming();
        heartbeat.start();
        operation();
        heartbeat.stop();
        state.PauseTiming();
    };
    for (auto _ : state) {
        state.PauseTiming();
        body(timed);
        state.ResumeTiming();
    }
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
}

// A second reader of a scope whose snapshot is held: no file work at all.
void readSnapshotHeld(benchmark::State& state)
{
    const int count = int(state.range(0));
    ensureFile(count);
    RetailCatalogStore store;
    awaitTask(store.readSnapshot(1, 1, count));
    measure(state, [&](auto timed) {
        timed([&] { benchmark::DoNotOptimize(awaitTask(store.readSnapshot(1, 1, count)).data().size()); });
    });
}

// Nothing of the catalog in memory; the file's bytes cached by the system (cold = false) or
// dropped from its page cache, as after a restart of the computer (cold = true).
void readSnapshotFromFile(benchmark::State& state, bool cold)
{
    const int count = int(state.range(0));
    ensureFile(count);
    RetailCatalogStore store;
    const QString path = pemu::PlatformServices::applicationSupportFolder()
                         + QStringLiteral("/pemu_retail/catalog/u1_c1_b%1.json").arg(count);
    measure(state, [&](auto timed) {
        pemu::CatalogFileCache::clear();
        QCoreApplication::processEvents();
        if (cold)
            dropFromPageCache(path);
        timed([&] { benchmark::DoNotOptimize(awaitTask(store.readSnapshot(1, 1, count)).data().size()); });
    });
}

void readSnapshotCached(benchmark::State& state) { readSnapshotFromFile(state, false); }
void readSnapshotCold(benchmark::State& state) { readSnapshotFromFile(state, true); }

void saveIncremental200(benchmark::State& state)
{
    const int count = int(state.range(0));
    ensureFile(count);
    RetailCatalogStore store;
    // As in the app: the screen holds the snapshot it shows while a download is saved.
    const CatalogSnapshot shown = awaitTask(store.readSnapshot(1, 1, count));
    int round = 0;
    measure(state, [&](auto timed) {
        Json changed = Json::array();
        for (int i = 0; i < 200; ++i) {
            Json product = products(count)[std::size_t((i * 7919 + round) % count)];
            product["stock_quantity"] = double(round + i);
            changed.push_back(std::move(product));
        }
        ++round;
        timed([&] { awaitTask(store.saveSync(1, 1, count, false, std::move(changed), Json("2026-03-01T11:00:00Z"))); });
    });
}

void saveFull(benchmark::State& state)
{
    const int count = int(state.range(0));
    ensureFile(count);
    RetailCatalogStore store;
    const CatalogSnapshot shown = awaitTask(store.readSnapshot(1, 1, count));
    measure(state, [&](auto timed) {
        Json download = downloaded(count);
        timed([&] {
            awaitTask(store.saveSync(1, 1, count, true, std::move(download), Json("2026-03-01T12:00:00Z"), Json::array(),
                                     Json::array()));
        });
    });
}

Json updateOf(int count, int round)
{
    const Json& product = products(count)[std::size_t(round % count)];
    const ProductEditorResult result = Json{{"name", "Changed " + std::to_string(round)}, {"code", product["code"]},
                                            {"barcode", product["barcode"]}, {"base_unit_name", product["base_unit_name"]},
                                            {"cost_price", "500"}, {"sale_price", "750"}, {"category_id", nullptr},
                                            {"supplier_id", nullptr}, {"extra_units", Json::array()}};
    return pemu::productChangeOperation(product, result, Json::array(), Json::array(), kNow + round,
                                        "bench-" + std::to_string(count) + "-" + std::to_string(round));
}

void enqueue(benchmark::State& state)
{
    const int count = int(state.range(0));
    ensureFile(count);
    RetailCatalogStore store;
    const CatalogSnapshot shown = awaitTask(store.readSnapshot(1, 1, count));
    int round = 0;
    measure(state, [&](auto timed) {
        Json operation = updateOf(count, ++round);
        timed([&] { awaitTask(store.enqueue(1, 1, count, std::move(operation))); });
    });
    // Leave the file as it was for the next cases.
    for (int i = 1; i <= round; ++i)
        awaitTask(store.acknowledge(1, 1, count, "bench-" + std::to_string(count) + "-" + std::to_string(i), false, std::nullopt));
}

void acknowledge(benchmark::State& state)
{
    const int count = int(state.range(0));
    ensureFile(count);
    RetailCatalogStore store;
    const CatalogSnapshot shown = awaitTask(store.readSnapshot(1, 1, count));
    int round = 1000;
    measure(state, [&](auto timed) {
        const Json operation = updateOf(count, ++round);
        awaitTask(store.enqueue(1, 1, count, operation));
        Json serverCopy = operation["local_product"];
        serverCopy.erase("local_pending");
        std::string uuid = operation["operation_uuid"].get<std::string>();
        timed([&] { awaitTask(store.acknowledge(1, 1, count, std::move(uuid), false, std::move(serverCopy))); });
    });
}

// What every write costs at least: the same file encoded and safely written once. enqueue,
// acknowledge and an incremental saveSync are measured against it.
void encodeAndWrite(benchmark::State& state)
{
    const int count = int(state.range(0));
    ensureFile(count);
    RetailCatalogStore store;
    const CatalogSnapshot shown = awaitTask(store.readSnapshot(1, 1, count));
    const QString folder = pemu::PlatformServices::applicationSupportFolder();
    const QString path = folder + QStringLiteral("/encode-and-write-%1.json").arg(count);
    auto document = std::make_shared<Json>(*shown.document());
    (*document)["data"] = shown.data().toJson();
    measure(state, [&](auto timed) {
        std::function<void()> body = [document, path] {
            pemu::DeviceFiles::replaceSync(path, pemu::encodeJsonFast(*document));
        };
        timed([&] { awaitTask(pemu::DeviceFiles::run<void>(path, body)); });
    });
}

// The same pages as the app asks for, one after the other, keeping only their bytes: the cursor
// and the end are read from the text. What the server and the connection cost.
qint64 downloadBytesOnly(const QString& apiBase, const QString& token)
{
    QNetworkAccessManager network;
    qint64 bytes = 0;
    QByteArray after = "0";
    for (;;) {
        QNetworkRequest request(QUrl(apiBase + QStringLiteral("/catalog?branch_id=1&after_id=") + QString::fromLatin1(after)
                                     + QStringLiteral("&per_page=200")));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setRawHeader("Accept", "application/json");
        QNetworkReply* reply = network.get(request);
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            qFatal("a page of the bytes-only download failed");
        bytes += body.size();
        const QByteArray key = "\"next_after_id\":";
        const qsizetype at = body.lastIndexOf(key);
        if (!body.contains("\"has_more\":true") || at < 0)
            return bytes;
        qsizetype end = at + key.size();
        while (end < body.size() && body.at(end) >= '0' && body.at(end) <= '9')
            ++end;
        after = body.mid(at + key.size(), end - at - key.size());
    }
}

// The whole first download of 50,000 products (250 pages of 200) as the app makes it: pages
// decoded and merged, then saved. Each round first times the bytes-only download of the same
// pages, so the two figures and their ratio come from the same moment of the machine.
void download250Pages(benchmark::State& state)
{
    pemu::devserver::DevServerOptions options;
    options.products = 50'000;
    pemu::test::DevServerFixture server(options);
    if (server.server().module<pemu::devserver::CatalogRoutes>() == nullptr)
        server.server().addModule<pemu::devserver::CatalogRoutes>();
    pemu::RetailApiOptions apiOptions;
    apiOptions.apiBase = server.apiBase();
    const QString token = server.tokenFor(1);
    int pages = 0;
    double bytesOnly = 0;
    double client = 0;
    std::vector<double> ratios;
    measure(state, [&](auto timed) {
        QElapsedTimer clock;
        clock.start();
        const qint64 bytes = downloadBytesOnly(apiOptions.apiBase, token);
        const double bytesSeconds = double(clock.nsecsElapsed()) / 1e9;
        state.counters["MB"] = double(bytes) / 1e6;

        const std::size_t before = server.requests("GET", "/catalog").size();
        pemu::CatalogDownloadRequest request;
        request.api = std::make_shared<RetailApi>(apiOptions);
        request.userId = 1;
        request.companyId = 1;
        request.branchId = 1;
        request.token = token;
        request.full = true;
        pemu::CatalogSyncResult result;
        clock.restart();
        timed([&] { result = awaitTask(pemu::performCatalogSync(request)); });
        const double clientSeconds = double(clock.nsecsElapsed()) / 1e9;
        if (!result.succeeded())
            qFatal("the download failed");
        pages = int(server.requests("GET", "/catalog").size() - before);
        bytesOnly += bytesSeconds;
        client += clientSeconds;
        ratios.push_back(clientSeconds / bytesSeconds);
    });
    state.counters["pages"] = pages;
    state.counters["bytes_only_s"] = bytesOnly / double(state.iterations());
    state.counters["app_s"] = client / double(state.iterations());
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}

}  // namespace

BENCHMARK(readSnapshotHeld)->Apply(sizes);
BENCHMARK(readSnapshotCached)->Apply(sizes);
BENCHMARK(readSnapshotCold)->Apply(sizes);
BENCHMARK(saveIncremental200)->Apply(sizes);
BENCHMARK(saveFull)->Apply(sizes);
BENCHMARK(enqueue)->Apply(sizes);
BENCHMARK(acknowledge)->Apply(sizes);
BENCHMARK(encodeAndWrite)->Apply(sizes);
BENCHMARK(download250Pages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    pemu::tuneMemoryAllocator();  // as the program does at its start
    QCoreApplication application(argc, argv);
    pemu::test::FakePlatform platform;  // a temporary application support folder
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
