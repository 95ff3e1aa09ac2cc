// The settings screen opening against the in-process stand-in server: the UI thread's work once
// the answer of GET /settings has arrived (reading the groups, filling every panel, the first
// layout and paint), for the seeded company (3 currencies) and one with 40 currencies and a
// long print record. The time runs from the moment the records are taken until the first paint
// is done; the request itself is not counted.
#include "UiHeartbeat.h"
#include "core/api/RetailApi.h"
#include "core/theme/PemuTheme.h"
#include "devserver/SettingsRoutes.h"
#include "features/settings/widgets/RetailSettingsScreen.h"
#include "support/DevServerFixture.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

void addCurrencies(pemu::test::DevServerFixture& server, int count)
{
    server.server().module<pemu::devserver::SettingsRoutes>()->withSettings([count](Json& currency, Json&, Json& print) {
        for (int i = int(currency["currencies"].size()); i < count; ++i) {
            const std::string code = "C" + std::to_string(100 + i);
            currency["currencies"].push_back(
                Json{{"code", code}, {"is_enabled", i % 2 == 0}, {"customer_rate", 1.5 + i}, {"store_rate", 1.25 + i}});
        }
        for (int i = 0; i < 50; ++i)
            print["custom_" + std::to_string(i)] = "value " + std::to_string(i);
    });
}

void openAfterTheAnswer(benchmark::State& state)
{
    pemu::test::FakePlatform platform;
    pemu::test::DevServerFixture server;
    addCurrencies(server, int(state.range(0)));
    pemu::RetailApiOptions options;
    options.apiBase = server.apiBase();
    options.timeLimit = 10s;
    RetailApi::setDefaultOptionsForTesting(options);
    RetailSettingsInputs inputs;
    inputs.language = PemuLanguage::arabic;
    inputs.accessToken = server.tokenFor(1);
    inputs.canView = true;
    inputs.canManage = true;

    double longest = 0;
    double drawing = 0;
    UiHeartbeat heartbeat;
    for (auto _ : state) {
        auto screen = std::make_unique<pemu::RetailSettingsScreen>(inputs);
        screen->resize(1280, 760);
        QElapsedTimer clock;
        QObject::connect(screen->controller(), &pemu::RetailSettingsController::recordsLoaded, [&clock] { clock.start(); });
        // Connected after the screen's own slot: runs once the panels are filled.
        QObject::connect(screen->controller(), &pemu::RetailSettingsController::changed, [&] {
            if (!screen->controller()->state()._loading && clock.isValid())
                drawing += double(clock.nsecsElapsed()) / 1e6;
        });
        heartbeat.start();
        screen->show();
        while (screen->controller()->state()._loading)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();  // the layout and paint of the filled screen
        heartbeat.stop();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        longest = std::max(longest, seconds * 1000);
        state.PauseTiming();
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.counters["fill_ms"] = drawing / double(state.iterations());
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
    RetailApi::setDefaultOptionsForTesting(std::nullopt);
}

BENCHMARK(openAfterTheAnswer)->Arg(3)->Arg(40)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PemuTheme::light().applyToApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
