// Typing in the products screen's search field over saved catalogs of 1k, 10k and 50k products,
// as a user meets it: each key reaches the window as the window system delivers it, the screen
// filters, updates its list, count and status line, and the time runs until the window has been
// painted with the new list and handed to the window system (the window's update request, in
// which the list was painted, has been handled: its backing store flushed). The query is typed letter by letter and then erased with Backspace, so every
// key is a search. Also the expiry quick filters through the screen, paint included, and building
// the search index (once per product list, on a worker, not per key).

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
// A widget window paints its dirty widgets and flushes its backing store while it handles an
// update request (or an expose): the filter hands the event to the window itself, so it knows
// when that handling, flush included, has ended.
class FlushCounter : public QObject {
public:
    FlushCounter(QWindow* window, const PaintCounter& list) : m_list(list) { window->installEventFilter(this); }
    int flushedWithList = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_delivering || (event->type() != QEvent::UpdateRequest && event->type() != QEvent::Expose))
            return QObject::eventFilter(watched, event);
        const int before = m_list.paints;
        m_delivering = true;
        QCoreApplication::sendEvent(watched, event);  // the window paints and flushes
        m_delivering = false;
        if (m_list.paints != before)
            ++flushedWithList;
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
        flushed = std::make_unique<FlushCounter>(screen->windowHandle(), *painted);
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
    void untilPainted(Act act)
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

void BM_SearchKeystroke(benchmark::State& state, QString typed)
{
    Screen shown(int(state.range(0)));
    QWindow* window = shown.screen->windowHandle();
    int step = 0;
    const int keys = int(typed.size());
    for (auto _ : state) {
        const bool typing = step < keys;
        const QChar letter = typing ? typed.at(step) : QChar();
        step = (step + 1) % (2 * keys);
        shown.untilPainted([&] {
            if (typing)
                QTest::sendKeyEvent(QTest::Click, window, keyOf(letter), QString(letter), Qt::NoModifier);
            else
                QTest::keyClick(window, Qt::Key_Backspace);
        });
    }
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

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PemuTheme::light().applyToApplication();
    test::FakePlatform platform;  // a temporary application support folder for the saved catalogs
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
