// The products section against a running stand-in server, as the app runs it: sign in, show
// the catalog screen (first download, or the saved catalog after a restart), then a number of
// full downloads and product edits, and at the end the screen made anew from the saved file
// with nothing of the catalog in memory and the file's pages dropped from the system's cache
// (a restart within the process). Prints the time to a list on screen, the longest stall of
// the UI thread (the longest gap of a 10 ms heartbeat timer), and the process's resident memory
// (VmRSS, peak VmHWM) after each step.
//
//   pemu_devserver --products 50000 --port-file port &
//   bench_catalogmemory --server http://127.0.0.1:<port> --folder <support folder> [--syncs 10] [--edits 10]
//
// The first run with an empty folder downloads; a second run with the same folder is a restart
// of the whole program. Not a Google Benchmark: one process is one measurement.
//
// With --hostile-per-page N, after the first download the server turns hostile (through its
// admin route): every page brings N fresh products and claims --hostile-total products in all.
// A full download is then started; the driver prints how long it ran until it was stopped, how
// many pages it asked for, the status text, and the peak resident memory of that download
// alone (the peak is reset before it starts).
#include "PageCache.h"
#include "core/api/RetailApi.h"
#include "core/platform/MemoryTuning.h"
#include "core/util/WorkerPool.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/widgets/CatalogListView.h"
#include "features/catalog/widgets/ProductCatalogScreen.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <httplib.h>

#include <atomic>
#include <cstdio>

using pemu::test::awaitTask;

namespace {

// The system clock, moved forward on demand so that a full download is due again.
class ShiftedClock : public pemu::Clock {
public:
    pemu::UtcTime now() const override { return pemu::Clock::system().now().plusMicroseconds(m_shift.load()); }
    void advanceHours(int hours) { m_shift += std::int64_t(hours) * 3'600'000'000LL; }

private:
    std::atomic<std::int64_t> m_shift = 0;
};

// A line of /proc/self/status in MiB.
double statusMiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return -1;
}

void report(const char* step, double seconds = -1)
{
    std::printf("%-28s rss %7.1f MiB   peak %7.1f MiB", step, statusMiB("VmRSS:"), statusMiB("VmHWM:"));
    if (seconds >= 0)
        std::printf("   %.2f s", seconds);
    std::printf("\n");
    std::fflush(stdout);
}

// The longest time between two ticks of a 10 ms timer on the UI thread.
struct Heartbeat {
    QTimer timer;
    QElapsedTimer clock;
    qint64 longest = 0;
    Heartbeat()
    {
        timer.setInterval(10);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] { longest = std::max(longest, clock.restart()); });
        clock.start();
        timer.start();
    }
};

// The waits sleep in the event loop, as the app's does: a loop that spins would take a core
// from the workers whose work is being timed. A 10 ms timer wakes them to look again.
template <typename Condition>
bool waitFor(Condition condition, int seconds = 120)
{
    QTimer wake;
    wake.start(10);
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets deferred frees (on workers) and their memory return finish before a reading.
void settle()
{
    const QElapsedTimer started = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    waitFor([&] { return started.elapsed() >= 3000; });
}

// Resets VmHWM to the present resident size, so the next peak is one step's own.
void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        std::printf("(the peak could not be reset)\n");
}

// Turns the server's hostile pager on (perPage > 0) or off; the page requests it has answered.
long long setHostilePager(const QString& server, int perPage, long long total)
{
    httplib::Client client(server.toStdString());
    const Json body = perPage > 0 ? Json{{"per_page", perPage}, {"total", total}} : Json::object();
    const httplib::Result answer = client.Post("/__catalog_pager", body.dump(), "application/json");
    if (!answer || answer->status != 200)
        qFatal("the server's hostile pager could not be set");
    return Json::parse(answer->body).value("page_requests", 0LL);
}

}  // namespace

int main(int argc, char** argv)
{
    pemu::tuneMemoryAllocator();
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("server"), QStringLiteral("server address"), QStringLiteral("url")});
    parser.addOption({QStringLiteral("folder"), QStringLiteral("support folder"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("syncs"), QStringLiteral("full downloads"), QStringLiteral("n"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("edits"), QStringLiteral("product edits"), QStringLiteral("n"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("hostile-per-page"), QStringLiteral("products a hostile page brings (0: none)"),
                      QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("hostile-total"), QStringLiteral("products a hostile page claims"),
                      QStringLiteral("n"), QStringLiteral("2000000")});
    parser.process(application);

    pemu::test::FakePlatform platform;
    pemu::PlatformServices::setApplicationSupportFolderForTesting(parser.value(QStringLiteral("folder")));
    pemu::RetailApiOptions options;
    options.apiBase = parser.value(QStringLiteral("server")) + QStringLiteral("/api/v1/retail");
    RetailApi::setDefaultOptionsForTesting(options);
    ShiftedClock clock;

    // The window and its first frames come first: their start-up is no catalog work.
    QWidget window;
    window.resize(1280, 720);
    window.show();
    settle();
    Heartbeat heartbeat;
    QElapsedTimer elapsed;
    elapsed.start();
    RetailApi api;
    const RetailSession session = awaitTask(api.login(QStringLiteral("07700000001"), QStringLiteral("owner123")));
    ProductCatalogInputs inputs;
    inputs.language = PemuLanguage::english;
    inputs.accessToken = session.accessToken();
    inputs.userId = session.user().value("id", 0LL);
    inputs.companyId = session.company().value("id", 0LL);
    inputs.branchId = 1;
    inputs.canView = true;
    inputs.canManage = true;

    auto* screen = new ProductCatalogScreen(inputs, ProductCatalogTimings{}, clock, &window);
    screen->resize(1280, 720);
    ProductCatalogController* controller = screen->controller();
    auto onScreen = [&] {
        return !controller->loading() && !controller->syncing() && !controller->products().empty()
               && screen->listModel()->rowCount() == int(controller->products().size());
    };
    screen->show();
    if (!waitFor(onScreen))
        qFatal("the catalog did not show");
    std::printf("products %zu, shown after %.2f s (sign-in included), longest UI stall %lld ms\n",
                controller->products().size(), elapsed.elapsed() / 1000.0, heartbeat.longest);
    settle();
    report("list on screen");

    if (const int perPage = parser.value(QStringLiteral("hostile-per-page")).toInt(); perPage > 0) {
        const QString server = parser.value(QStringLiteral("server"));
        const std::size_t held = controller->products().size();
        const long long pagesBefore = setHostilePager(server, perPage, parser.value(QStringLiteral("hostile-total")).toLongLong());
        clock.advanceHours(25);  // a full download is due
        resetPeak();
        heartbeat.longest = 0;
        elapsed.restart();
        awaitTask(controller->synchronize());
        const double seconds = elapsed.elapsed() / 1000.0;
        const long long pages = setHostilePager(server, 0, 0) - pagesBefore;
        std::printf("hostile pager (%d a page): stopped after %.2f s and %lld pages, longest UI stall %lld ms, "
                    "products kept %zu of %zu, status \"%s\"\n",
                    perPage, seconds, pages, heartbeat.longest, controller->products().size(), held,
                    qPrintable(controller->message().value_or(QStringLiteral("none"))));
        report("hostile download stopped", seconds);
        settle();
        report("after it, settled");
    }

    const int syncs = parser.value(QStringLiteral("syncs")).toInt();
    for (int i = 1; i <= syncs; ++i) {
        clock.advanceHours(25);  // a full download is due again
        heartbeat.longest = 0;
        elapsed.restart();
        awaitTask(controller->synchronize());
        waitFor(onScreen);
        const double seconds = elapsed.elapsed() / 1000.0;
        settle();
        report(qPrintable(QStringLiteral("full download %1 (stall %2 ms)").arg(i).arg(heartbeat.longest)), seconds);
    }

    const int edits = parser.value(QStringLiteral("edits")).toInt();
    controller->setEditorOpener([](PemuLanguage, Json, Json, std::optional<CatalogProduct> product)
                                    -> QCoro::Task<std::optional<ProductEditorResult>> {
        Json result = Json{{"name", product->value("name", std::string()) + " (edited)"},
                           {"code", product->value("code", Json(""))},
                           {"barcode", product->value("barcode", Json(""))},
                           {"base_unit_name", product->value("base_unit_name", Json(""))},
                           {"cost_price", "500"},
                           {"sale_price", "750"},
                           {"category_id", product->value("category_id", Json())},
                           {"supplier_id", product->value("supplier_id", Json())},
                           {"extra_units", Json::array()}};
        co_return result;
    });
    for (int i = 1; i <= edits; ++i) {
        const Json product = controller->products()[std::size_t(i * 997) % controller->products().size()];
        heartbeat.longest = 0;
        elapsed.restart();
        awaitTask(controller->editProduct(product));
        waitFor([&] { return !controller->uploading() && onScreen(); });
        const double seconds = elapsed.elapsed() / 1000.0;
        settle();
        report(qPrintable(QStringLiteral("edit %1 (stall %2 ms)").arg(i).arg(heartbeat.longest)), seconds);
    }
    if (syncs + edits > 0) {
        settle();
        settle();
        report("after all, settled");
    }

    // A restart: the screen made anew with nothing of the catalog held, its file read from disk.
    delete screen;
    pemu::CatalogFileCache::clear();
    settle();
    pemu::WorkerPool::shared().waitForIdle();
    dropFromPageCache(QDir(parser.value(QStringLiteral("folder")))
                          .filePath(QStringLiteral("pemu_retail/catalog/u%1_c%2_b%3.json")
                                        .arg(inputs.userId)
                                        .arg(inputs.companyId)
                                        .arg(inputs.branchId)));
    heartbeat.longest = 0;
    heartbeat.clock.restart();
    elapsed.restart();
    screen = new ProductCatalogScreen(inputs, ProductCatalogTimings{}, clock, &window);
    screen->resize(1280, 720);
    controller = screen->controller();
    screen->show();
    if (!waitFor(onScreen))
        qFatal("the catalog did not show after the restart");
    const double restarted = elapsed.elapsed() / 1000.0;
    settle();
    report(qPrintable(QStringLiteral("restart (stall %1 ms)").arg(heartbeat.longest)), restarted);
    return 0;
}
