// Typing in the products screen's search field over saved catalogs of 1k, 10k and 50k products,
// as a user meets it: each key reaches the window as the window system delivers it, the screen
// filters, updates its list, count and status line, and the time runs until the window has been
// painted with the new list and handed to the window system (the window's update request, in
// which the list was painted, has been handled: its backing store flushed). The query is typed letter by letter and then erased with Backspace, so every
// key is a search. Also the expiry quick filters through the screen, paint included, and building
// the search index (once per product list, on a worker, not per key).

#include "core/platform/MemoryTuning.h"
#include "core/theme/AppAssets.h"
#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "devserver/CatalogData.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/CatalogFilter.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/catalog/widgets/CatalogListView.h"
#include "features/catalog/widgets/ProductCatalogScreen.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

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

// Counts the paints of a widget, so a key's time can run until the list has been drawn.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Counts the window's repaints that drew the list and were then flushed to the window system.
// The top-level widget paints its dirty widgets and flushes its backing store while it handles
// an update request (posted to the widget, or to its window) or an expose: the filter hands the
// event on itself, so it knows when that handling, flush included, has ended.
class FlushCounter : public QObject {
public:
    FlushCounter(QWidget* topLevel, const PaintCounter& list) : m_list(list)
    {
        topLevel->installEventFilter(this);
        topLevel->windowHandle()->installEventFilter(this);
    }
    int flushedWithList = 0;
    qint64 lastPaintNs = 0;  // the last counted repaint and flush

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_delivering || (event->type() != QEvent::UpdateRequest && event->type() != QEvent::Expose))
            return QObject::eventFilter(watched, event);
        const int before = m_list.paints;
        m_delivering = true;
        QElapsedTimer painting;
        painting.start();
        QCoreApplication::sendEvent(watched, event);  // the window paints and flushes
        m_delivering = false;
        if (m_list.paints != before) {
            ++flushedWithList;
            lastPaintNs = painting.nsecsElapsed();
        }
        return true;
    }

private:
    const PaintCounter& m_list;
    bool m_delivering = false;
};

// The saved catalog of `count` products (branch = count) shown on an offline products screen in
// its own window, with the search field focused.
struct Screen {
    explicit Screen(int count)
    {
        CatalogFileCache::clear();
        test::awaitTask(RetailCatalogStore().saveSync(1, 1, count, true, catalog(count), Json("2026-03-01T10:00:00Z"),
                                                      Json::array(), Json::array()));
        ProductCatalogInputs inputs;
        inputs.language = PemuLanguage::english;
        inputs.userId = 1;
        inputs.companyId = 1;
        inputs.branchId = count;
        inputs.offline = true;  // the saved list only: no download meanwhile
        inputs.canView = true;
        inputs.canManage = true;
        screen = std::make_unique<ProductCatalogScreen>(inputs);
        screen->resize(1280, 760);
        screen->show();
        painted = std::make_unique<PaintCounter>(screen->listView()->viewport());
        flushed = std::make_unique<FlushCounter>(screen.get(), *painted);
        QTimer wake;  // the loop sleeps between events; this wakes it to look again
        wake.start(10);
        QElapsedTimer waited;
        waited.start();
        while (screen->listModel()->rowCount() != count) {
            if (waited.elapsed() > 120'000)
                qFatal("the saved catalog did not show");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        screen->activateWindow();
        screen->searchField()->setFocus();
        QCoreApplication::processEvents();
    }

    // Runs `act` and the event loop until the window has been flushed with the list painted
    // after it.
    template <typename Act>
    qint64 untilPainted(Act act)
    {
        const int before = flushed->flushedWithList;
        QTimer wake;
        wake.start(10);
        QElapsedTimer waited;
        waited.start();
        act();
        while (flushed->flushedWithList == before) {
            if (waited.elapsed() > 60'000)
                qFatal("the list was not painted after the key");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return waited.nsecsElapsed();
    }

    std::unique_ptr<ProductCatalogScreen> screen;
    std::unique_ptr<PaintCounter> painted;
    std::unique_ptr<FlushCounter> flushed;
};

// The key a keyboard reports for a letter: its upper case for Latin letters and digits, none
// for others (an Arabic layout's keys arrive with their text).
Qt::Key keyOf(QChar letter)
{
    const QChar upper = letter.toUpper();
    return upper.unicode() < 0x80 ? Qt::Key(upper.unicode()) : Qt::Key_unknown;
}

// Each key's time to the painted window, as a user feels it: the median, the worst, how many
// took longer than a 60 Hz frame, and the median of the repaint and flush alone.
struct KeyTimes {
    std::vector<double> total;
    std::vector<double> paint;

    static double median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
        return values[values.size() / 2];
    }
    void report(benchmark::State& state) const
    {
        state.counters["key_median_ms"] = median(total);
        state.counters["key_worst_ms"] = total.empty() ? 0 : *std::max_element(total.begin(), total.end());
        state.counters["keys_over_16ms"] = double(std::count_if(total.begin(), total.end(), [](double t) { return t > 16; }));
        state.counters["paint_median_ms"] = median(paint);
    }
};

void BM_SearchKeystroke(benchmark::State& state, QString typed)
{
    Screen shown(int(state.range(0)));
    QWindow* window = shown.screen->windowHandle();
    int step = 0;
    const int keys = int(typed.size());
    KeyTimes times;
    for (auto _ : state) {
        const bool typing = step < keys;
        const QChar letter = typing ? typed.at(step) : QChar();
        step = (step + 1) % (2 * keys);
        const qint64 ns = shown.untilPainted([&] {
            if (typing)
                QTest::sendKeyEvent(QTest::Click, window, keyOf(letter), QString(letter), Qt::NoModifier);
            else
                QTest::keyClick(window, Qt::Key_Backspace);
        });
        times.total.push_back(double(ns) / 1e6);
        times.paint.push_back(double(shown.flushed->lastPaintNs) / 1e6);
    }
    times.report(state);
    state.counters["shown_last"] = double(shown.screen->visibleRows().size());
}

void BM_QuickFilter(benchmark::State& state, QString key)
{
    Screen shown(int(state.range(0)));
    bool on = false;
    for (auto _ : state) {
        on = !on;
        shown.untilPainted([&] { shown.screen->setQuickFilter(on ? key : QStringLiteral("all")); });
    }
    state.counters["shown"] = double(shown.screen->visibleRows().size());
}

void BM_BuildIndex(benchmark::State& state)
{
    const Json& products = catalog(int(state.range(0)));
    for (auto _ : state) {
        CatalogSearchIndex index(products);
        benchmark::DoNotOptimize(index.size());
    }
}

// The index's pass alone, for one search text, over the whole list.
void BM_IndexPass(benchmark::State& state, QString text)
{
    const CatalogSearchIndex index(catalog(int(state.range(0))));
    const ExpiryWindow window = ExpiryWindow::at(UtcTime::now());
    std::size_t shown = 0;
    for (auto _ : state)
        shown = index.visible(CatalogFilters{}, text, window).size();
    state.counters["shown"] = double(shown);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_SearchKeystroke, latin, QStringLiteral("amoxicillin"))->Apply(sizes);
BENCHMARK_CAPTURE(BM_SearchKeystroke, arabic, QStringLiteral("باراسيتامول"))->Apply(sizes);
BENCHMARK_CAPTURE(BM_SearchKeystroke, barcode, QStringLiteral("6260000012"))->Apply(sizes);
BENCHMARK_CAPTURE(BM_QuickFilter, near_expiry, QStringLiteral("near_expiry"))->Apply(sizes);
BENCHMARK_CAPTURE(BM_QuickFilter, expired, QStringLiteral("expired"))->Apply(sizes);
BENCHMARK(BM_BuildIndex)->Apply(sizes);
BENCHMARK_CAPTURE(BM_IndexPass, one_latin_letter, QStringLiteral("a"))->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexPass, one_arabic_letter, QStringLiteral("ب"))->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexPass, latin_word, QStringLiteral("amoxicillin"))->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexPass, arabic_word, QStringLiteral("باراسيتامول"))->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexPass, no_match, QStringLiteral("zzqx"))->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen unless a platform is given (xcb under Xvfb pays a real window's flush).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pemu::tuneMemoryAllocator();  // as the program does at its start
    QApplication application(argc, argv);
    const QString data = qEnvironmentVariable("PEMU_TEST_DATA");
    AppFonts::registerFrom(data.isEmpty() ? AppAssets::dataFolder() : data);  // the app's fonts, as it starts
    PemuTheme::light().applyToApplication();
    test::FakePlatform platform;  // a temporary application support folder for the saved catalogs
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
