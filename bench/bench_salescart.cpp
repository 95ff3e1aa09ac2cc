// The products pane and the cart of the point of sale on a 50,000-product catalog: one
// keystroke in the product search (filter, card texts and the grid's relayout and paint), a
// scanned code, and adding a product with its stock check
// on a cart of 100 lines with 200 sales waiting to be sent (cart save started, screen redrawn).
// The scans a cashier makes go through the window as a scanner types them (13 digits 2 ms
// apart and Enter): right after a tap on a card, right after a sale made with the mouse whose
// dialog was closed, after text typed into the search field, after a code that named nothing
// and after Clear cart; they time the Enter to the line in the cart, and report the whole burst
// of keys as "burst_ms". The next three time the last key of a scan to the line in the cart with
// the screen painted: a plain scan, a scan with a pause inside it, and a scan made over the
// checkout sheet (its line arrives when the sheet is closed), each on the cart of 100 lines.
// The last case opens Sales again from the dashboard, as the workspace does when the cashier
// comes back to it, with 26 and with 120 lines in the cart, and reports the longest stall of
// the window.
// Everything runs in the app's fonts and theme.
#include "UiHeartbeat.h"
#include "core/platform/MemoryTuning.h"
#include "core/theme/AppAssets.h"
#include "core/theme/AppFonts.h"
#include "core/theme/PemuTheme.h"
#include "devserver/CatalogData.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/sales/RetailSalesCart.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/RetailSalesStore.h"
#include "features/sales/SalesProductRules.h"
#include "features/sales/SalesValues.h"
#include "core/widgets/BottomSheet.h"
#include "features/sales/widgets/CheckoutSheet.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "features/sales/widgets/SaleCompleteDialog.h"
#include "features/sales/widgets/SalesCartView.h"
#include "features/sales/widgets/SalesProductGrid.h"
#include "features/sales/widgets/SalesProductsPane.h"
#include "features/workspace/SectionHost.h"
#include "features/workspace/SectionScreen.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"
#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

#include <benchmark/benchmark.h>

using pemu::test::awaitTask;

namespace {

constexpr long long kNow = 1'772'359'200'000'000;  // 2026-03-01T10:00:00Z
constexpr qint64 kBranch = 50'000;

// One screen over the catalog for all cases: a cold start is bench_sales' business.
struct Scene {
    pemu::test::FakePlatform platform;
    std::unique_ptr<pemu::RetailSalesScreen> screen;
    Json lastProduct;

    Scene()
    {
        pemu::devserver::CatalogData catalog(1, int(kBranch), kNow);
        Json products = Json::array();
        for (long long id = 1; id <= kBranch; ++id)
            products.push_back(catalog.productJson(*catalog.find(id), 1));
        Json& last = products.back();
        last["stock_quantity"] = 1e9;
        last["track_batches"] = false;
        last["units"].push_back(Json{{"id", 9'999'999}, {"name", "Carton"}, {"factor", 24}, {"sale_price", 50000},
                                     {"barcode", "CARTON-LAST-50000"}});
        lastProduct = last;
        awaitTask(RetailCatalogStore().saveSync(1, 1, kBranch, true, std::move(products), Json("2026-03-01T10:00:00Z"),
                                                Json::array(), Json::array()));
        awaitTask(pemu::RetailSalesStore().write(1, 1, kBranch, busyCart()));

        RetailSalesInputs inputs;
        inputs.language = PemuLanguage::arabic;
        inputs.userId = 1;
        inputs.companyId = 1;
        inputs.branchId = kBranch;
        inputs.offline = true;
        inputs.canSell = true;
        screen = std::make_unique<pemu::RetailSalesScreen>(inputs);
        screen->resize(1440, 900);
        screen->show();
        screen->activateWindow();
        while (screen->controller()->state().loading || !screen->cart()->indexReady())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }

    // 100 lines in the cart and 200 queued sales of 10 lines each.
    static pemu::SalesDocumentParts busyCart(int lines = 100)
    {
        pemu::SalesDocumentParts parts;
        parts.options = Json::parse(R"({"base_currency":"IQD","base_decimals":0,"register_session":{"id":41}})");
        parts.session = parts.options["register_session"];
        parts.cart = cartOf(lines);
        for (int sale = 0; sale < 200; ++sale) {
            Json items = Json::array();
            for (int line = 0; line < 10; ++line)
                items.push_back(Json{{"product_id", 1000 + line}, {"stock_batch_id", nullptr}, {"quantity", 2}, {"factor", 1.0}});
            parts.queue.push_back(Json{{"state", "queued"}, {"payload", Json{{"items", std::move(items)}}}});
        }
        return parts;
    }
    static Json cartOf100() { return cartOf(100); }
    static Json cartOf(int lines)
    {
        Json cart = Json::array();
        for (int line = 0; line < lines; ++line) {
            cart.push_back(Json{{"product_id", 1000 + line}, {"product_unit_id", nullptr}, {"stock_batch_id", nullptr},
                                {"product_name", "باراسيتامول 500 ملغ"}, {"unit_name", "شريط"}, {"quantity", 1},
                                {"price", 1250.0}, {"factor", 1.0}, {"stock_quantity", 100.0}, {"barcode", ""}});
        }
        return cart;
    }
    void settle() { QCoreApplication::processEvents(); }
    // Lets events run until the condition holds (false after 20 s).
    static bool waitFor(const std::function<bool()>& condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > 20'000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    static void pause(int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bool holdsLastProduct() const
    {
        for (const Json& line : screen->controller()->state().cart) {
            if (line["product_id"] == lastProduct["id"])
                return true;
        }
        return false;
    }
};

// Made on first use and gone before the application: its widgets cannot outlive it.
std::unique_ptr<Scene>& sceneHolder()
{
    static std::unique_ptr<Scene> made;
    return made;
}

Scene& scene()
{
    if (!sceneHolder())
        sceneHolder() = std::make_unique<Scene>();
    return *sceneHolder();
}

// One keystroke: the search text changes, the grid shows the new matches and is painted.
void keystroke(benchmark::State& state, std::vector<QString> typed)
{
    Scene& s = scene();
    pemu::RetailSalesCart& cart = *s.screen->cart();
    std::size_t next = 0;
    for (auto _ : state) {
        cart.setSearchText(typed[next++ % typed.size()]);
        s.screen->productsView()->grid()->repaint();
        benchmark::DoNotOptimize(s.screen->productsView()->grid()->model()->rowCount());
    }
    // After the timed loop: the next case starts from an empty search.
    cart.setSearchText(QString());
    s.settle();
}

void keystrokeTypingAName(benchmark::State& state)
{
    // Prefixes of a common Arabic word: many matches, the grid filled with the first 150.
    const QString word = QStringLiteral("باراسيتامول");
    std::vector<QString> typed;
    for (int n = 1; n <= word.size(); ++n)
        typed.push_back(word.left(n));
    keystroke(state, typed);
}

void keystrokeRareMatch(benchmark::State& state)
{
    // The last product's code: the whole catalog is searched for one or two matches.
    const QString code = QString::fromStdString(pemu::sales::textOf(scene().lastProduct["barcode"]));
    keystroke(state, {code, code.left(code.size() - 1), QStringLiteral("no-such-product")});
}

// The 13 digits of the last product's barcode, then Enter: only the Enter is timed. Fails the
// case when the line did not reach the cart.
void timedScan(benchmark::State& state, double& burstMs)
{
    Scene& s = scene();
    QWindow* window = s.screen->windowHandle();
    const QString code = QString::fromStdString(pemu::sales::textOf(s.lastProduct["barcode"]));
    QElapsedTimer burst;
    burst.start();
    pemu::testinput::scan(window, code, false);
    state.ResumeTiming();
    pemu::testinput::key(window, Qt::Key_Return, QStringLiteral("\r"), 2);
    state.PauseTiming();
    burstMs += double(burst.nsecsElapsed()) / 1e6;
    if (!s.holdsLastProduct())
        state.SkipWithError("the scan did not reach the cart");
}

void scanAfterCardTap(benchmark::State& state)
{
    Scene& s = scene();
    pemu::SalesProductGrid* grid = s.screen->productsView()->grid();
    double burstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.screen->controller()->setCart(Json::array());
        s.settle();
        grid->setFocus();
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        pemu::testinput::click(grid->viewport(), grid->cardDelegate()->cardRect(first, grid->layoutDirection()).center());
        s.settle();
        timedScan(state, burstMs);
        state.ResumeTiming();
    }
    state.counters["burst_ms"] = benchmark::Counter(burstMs / double(state.iterations()));
    s.screen->controller()->setCart(Json::array());
    s.settle();
}

// A scan into the search field, nothing else before it.
void scanIntoTheSearchField(benchmark::State& state)
{
    Scene& s = scene();
    double burstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.screen->controller()->setCart(Json::array());
        s.screen->productsView()->searchField()->setFocus();
        s.settle();
        timedScan(state, burstMs);
        state.ResumeTiming();
    }
    state.counters["burst_ms"] = benchmark::Counter(burstMs / double(state.iterations()));
    s.screen->controller()->setCart(Json::array());
    s.settle();
}

pemu::SaleCompleteDialog* saleCompleteDialog()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* dialog = qobject_cast<pemu::SaleCompleteDialog*>(widget); dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

void scanAfterMouseSale(benchmark::State& state)
{
    Scene& s = scene();
    double burstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One line, Checkout, "Complete sale" with the amount it offers, then the dialog's Cancel.
        s.screen->controller()->setCart(Json::array({Scene::cartOf100()[0]}));
        s.settle();
        pemu::testinput::clickCentre(s.screen->cartView()->checkoutButton());
        QPointer<pemu::CheckoutSheet> sheet;
        const bool opened = Scene::waitFor([&] {
            const auto sheets = s.screen->window()->findChildren<pemu::CheckoutSheet*>();
            sheet = sheets.isEmpty() ? nullptr : sheets.front();
            return sheet != nullptr && sheet->completeButton() != nullptr && sheet->completeButton()->isVisible()
                   && sheet->completeButton()->isEnabled();
        });
        if (opened)
            Scene::pause(400);  // the sheet has slid into place
        const bool sold = opened && sheet != nullptr;
        if (sold)
            pemu::testinput::clickCentre(sheet->completeButton());
        QPointer<pemu::SaleCompleteDialog> dialog;
        if (!sold || !Scene::waitFor([&] { return (dialog = saleCompleteDialog()) != nullptr; }) || (Scene::pause(300), dialog == nullptr)) {
            state.SkipWithError(sheet == nullptr ? "the checkout sheet closed by itself" : "no sale was made");
            break;
        }
        pemu::testinput::clickCentre(dialog->cancelButton());
        Scene::waitFor([&] { return saleCompleteDialog() == nullptr && !s.screen->controller()->state().checkingOut; });
        s.settle();
        timedScan(state, burstMs);
        state.ResumeTiming();
    }
    state.counters["burst_ms"] = benchmark::Counter(burstMs / double(std::max<benchmark::IterationCount>(1, state.iterations())));
    s.screen->controller()->setCart(Json::array());
    s.settle();
}

// A scan after the search field was brought to `before` (untimed), the Enter timed.
void scanAfter(benchmark::State& state, const std::function<void(Scene&)>& before)
{
    Scene& s = scene();
    double burstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.screen->controller()->setCart(Json::array());
        s.screen->productsView()->searchField()->setFocus();
        s.settle();
        before(s);
        s.settle();
        timedScan(state, burstMs);
        state.ResumeTiming();
    }
    state.counters["burst_ms"] = benchmark::Counter(burstMs / double(state.iterations()));
    s.screen->controller()->setCart(Json::array());
    s.screen->productsView()->searchField()->clear();
    s.screen->cart()->setSearchText(QString());
    s.settle();
}

// A name typed as a person types it (a search of the whole catalog per key): the scan joins it.
void scanAfterTypedText(benchmark::State& state)
{
    scanAfter(state, [](Scene& s) { pemu::testinput::type(s.screen->windowHandle(), QStringLiteral("para")); });
}

// A code that named nothing: it stays in the field, selected, and a snack bar says so.
void scanAfterUnknownCode(benchmark::State& state)
{
    scanAfter(state, [](Scene& s) { pemu::testinput::scan(s.screen->windowHandle(), QStringLiteral("9990000000017")); });
}

// Clear cart pressed with the mouse on a cart of 100 lines.
void scanAfterClearCart(benchmark::State& state)
{
    scanAfter(state, [](Scene& s) {
        s.screen->controller()->setCart(Scene::cartOf100());
        s.settle();
        pemu::testinput::clickCentre(s.screen->cartView()->clearButton());
    });
}

// From the last key of a scan (its Enter, or the key that closes the sheet it was made over) to
// the line in the cart with the screen painted. `scanned` sends what comes before that key and
// sends the key, timed from `timedFrom` on. Fails the case when the line did not arrive.
void scanToPaintedLine(benchmark::State& state, const std::function<void(Scene&, QElapsedTimer&)>& scanned)
{
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        s.screen->controller()->setCart(Scene::cartOf100());
        s.screen->productsView()->searchField()->setFocus();
        s.settle();
        QElapsedTimer lastKey;
        scanned(s, lastKey);
        const bool added = Scene::waitFor([&] { return s.holdsLastProduct(); });
        s.screen->repaint();
        state.SetIterationTime(double(lastKey.nsecsElapsed()) / 1e9);
        if (!added) {
            state.SkipWithError("the scan did not reach the cart");
            break;
        }
        state.ResumeTiming();
    }
    s.screen->controller()->setCart(Json::array());
    s.settle();
}

QString lastCode()
{
    return QString::fromStdString(pemu::sales::textOf(scene().lastProduct["barcode"]));
}

void scanPlain(benchmark::State& state)
{
    scanToPaintedLine(state, [](Scene& s, QElapsedTimer& lastKey) {
        QWindow* window = s.screen->windowHandle();
        pemu::testinput::scan(window, lastCode(), false);
        lastKey.start();
        pemu::testinput::key(window, Qt::Key_Return, QStringLiteral("\r"), 2);
    });
}

// A scanner that stops for 150 ms after the sixth digit (the grid searches the six meanwhile).
void scanWithAPause(benchmark::State& state)
{
    scanToPaintedLine(state, [](Scene& s, QElapsedTimer& lastKey) {
        QWindow* window = s.screen->windowHandle();
        const QString code = lastCode();
        pemu::testinput::scan(window, code.left(6), false);
        Scene::pause(150);
        ulong gap = 150;
        for (const QChar digit : code.mid(6)) {
            pemu::testinput::key(window, Qt::Key_0 + digit.digitValue(), QString(digit), gap);
            gap = 2;
        }
        lastKey.start();
        pemu::testinput::key(window, Qt::Key_Return, QStringLiteral("\r"), 2);
    });
}

// The checkout sheet open, the amount typed, the scan made over it; the cashier then closes the
// sheet with Escape and the scanned line arrives.
void scanOverTheCheckoutSheet(benchmark::State& state)
{
    scanToPaintedLine(state, [&state](Scene& s, QElapsedTimer& lastKey) {
        QWindow* window = s.screen->windowHandle();
        // The last case's sheet has slid away.
        Scene::waitFor([&] { return s.screen->window()->findChildren<pemu::BottomSheet*>().isEmpty(); });
        pemu::testinput::clickCentre(s.screen->cartView()->checkoutButton());
        QPointer<pemu::CheckoutSheet> sheet;
        const bool opened = Scene::waitFor([&] {
            const auto sheets = s.screen->window()->findChildren<pemu::CheckoutSheet*>();
            sheet = sheets.isEmpty() ? nullptr : sheets.front();
            return sheet != nullptr && sheet->amountField()->isVisible() && sheet->completeButton()->isEnabled();
        });
        if (!opened) {
            state.SkipWithError("no checkout sheet");
            return;
        }
        Scene::pause(400);  // the sheet has slid into place
        if (sheet == nullptr) {
            state.SkipWithError("the checkout sheet closed by itself");
            return;
        }
        sheet->amountField()->setFocus();
        sheet->amountField()->selectAll();
        pemu::testinput::type(window, QStringLiteral("5000"));
        pemu::testinput::scan(window, lastCode());
        s.settle();
        if (sheet == nullptr || sheet->amountField()->text() != QStringLiteral("5000") || s.holdsLastProduct()) {
            state.SkipWithError("the scan reached the sheet");
            return;
        }
        lastKey.start();
        pemu::testinput::key(window, Qt::Key_Escape, QString(), 400);
    });
}

void addOnBusyCart(benchmark::State& state)
{
    Scene& s = scene();
    pemu::RetailSalesCart& cart = *s.screen->cart();
    s.screen->controller()->setCart(Scene::cartOf100());
    s.settle();
    for (auto _ : state) {
        awaitTask(cart._add(s.lastProduct));
        state.PauseTiming();
        if (s.screen->controller()->state().cart.size() != 101)
            state.SkipWithError("the add did not make a line");
        s.screen->controller()->setCart(Scene::cartOf100());
        s.settle();
        state.ResumeTiming();
    }
}

// Sales opened again from the dashboard in a window on screen, as the workspace's section host
// does when the cashier comes back to it (only one section's screen exists at a time), with
// the argument's lines in the cart: from the switch until the cart's rows are all there and
// painted. The
// catalog file is held in memory from the rounds before, as it is after the first open.
// Reports the longest stall of the window over all rounds ("ui_gap_ms") and its median.
void reopenSales(benchmark::State& state)
{
    const qint64 reopenBranch = kBranch + 1;
    const int lines = int(state.range(0));
    // The scene's device files and platform; its own screen stays out of the way meanwhile.
    Scene& shared = scene();
    shared.screen->hide();
    {
        pemu::devserver::CatalogData catalog(1, int(kBranch), kNow);
        Json products = Json::array();
        for (long long id = 1; id <= kBranch; ++id)
            products.push_back(catalog.productJson(*catalog.find(id), 1));
        awaitTask(RetailCatalogStore().saveSync(1, 1, reopenBranch, true, std::move(products),
                                                Json("2026-03-01T10:00:00Z"), Json::array(), Json::array()));
    }
    awaitTask(pemu::RetailSalesStore().write(1, 1, reopenBranch, Scene::busyCart(lines)));

    RetailSalesInputs inputs;
    inputs.language = PemuLanguage::arabic;
    inputs.userId = 1;
    inputs.companyId = 1;
    inputs.branchId = reopenBranch;
    inputs.offline = true;
    inputs.canSell = true;
    const pemu::SectionScreens screens = pemu::defaultSectionScreens();
    DashboardInputs dashboard;
    dashboard.branchName = QStringLiteral("الفرع الرئيسي");
    dashboard.companyName = QStringLiteral("Al Shifa");
    dashboard.offline = true;
    dashboard.userId = 1;
    dashboard.companyId = 1;
    dashboard.branchId = reopenBranch;
    QWidget window;
    window.resize(1440, 900);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* host = new pemu::SectionHost(&window);
    layout->addWidget(host);
    const auto showDashboard = [&] {
        host->present(WorkspaceSection::dashboard, std::nullopt, dashboard, screens.dashboard);
        Scene::pause(300);  // loaded and painted; the sales screen deleted
    };
    const auto salesLoaded = [&] {
        auto* sales = qobject_cast<pemu::RetailSalesScreen*>(host->screen());
        return sales != nullptr && !sales->controller()->state().loading && sales->cartView() != nullptr
               && sales->cartView()->rows().size() == std::size_t(lines);
    };
    window.show();
    // The first open pays for the first use of the section's fonts and styles: not a re-open.
    host->present(WorkspaceSection::sales, std::nullopt, inputs, screens.sales);
    if (!Scene::waitFor(salesLoaded)) {
        state.SkipWithError("the cart did not load");
        return;
    }
    showDashboard();

    UiHeartbeat heartbeat;
    std::vector<double> stalls;
    for (auto _ : state) {
        UiHeartbeat round;
        heartbeat.start();
        round.start();
        host->present(WorkspaceSection::sales, std::nullopt, inputs, screens.sales);
        const bool loaded = Scene::waitFor(salesLoaded);
        Scene::pause(60);  // the layout and paint of what came last
        round.stop();
        heartbeat.stop();
        stalls.push_back(double(round.longest()));
        state.PauseTiming();
        if (!loaded) {
            state.SkipWithError("the cart did not load");
            break;
        }
        showDashboard();
        state.ResumeTiming();
    }
    std::sort(stalls.begin(), stalls.end());
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
    state.counters["ui_gap_median_ms"] = stalls.empty() ? 0 : stalls[stalls.size() / 2];
    state.counters["opens_over_50ms"] = double(std::count_if(stalls.begin(), stalls.end(), [](double g) { return g > 50; }));
    host->present(WorkspaceSection::dashboard, std::nullopt, dashboard, screens.dashboard);
    shared.screen->show();
    shared.settle();
}

BENCHMARK(keystrokeTypingAName)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(keystrokeRareMatch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(addOnBusyCart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(scanIntoTheSearchField)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(scanAfterCardTap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(scanAfterMouseSale)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
BENCHMARK(scanAfterTypedText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(scanAfterUnknownCode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(scanAfterClearCart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(scanPlain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(scanWithAPause)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(scanOverTheCheckoutSheet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(reopenSales)->Arg(26)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    pemu::tuneMemoryAllocator();  // as the program does at its start
    QApplication application(argc, argv);
    const QString data = qEnvironmentVariable("PEMU_TEST_DATA");
    pemu::AppFonts::registerFrom(data.isEmpty() ? pemu::AppAssets::dataFolder() : data);
    PemuTheme::light().applyToApplication();  // the Arabic interface's theme
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sceneHolder().reset();
    return 0;
}
