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
// The last cases switch sections as the workspace does when the cashier goes and comes back:
// Sales opened again from the dashboard with 26, 120 and 300 lines in the cart, Sales left with
// 300 (and none), and a scan 50 ms to 1 s after Sales was opened again with 300 lines; each
// reports the window's longest stall, the scan also its time to the painted line.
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
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

    // The Arabic till of user 1 on the branch, offline.
    static RetailSalesInputs salesInputs(qint64 branchId)
    {
        RetailSalesInputs inputs;
        inputs.language = PemuLanguage::arabic;
        inputs.userId = 1;
        inputs.companyId = 1;
        inputs.branchId = branchId;
        inputs.offline = true;
        inputs.canSell = true;
        return inputs;
    }

    // The 50,000 products; the last one, scanned by the cases, never runs out.
    static Json catalog()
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
        return products;
    }

    Scene()
    {
        Json products = catalog();
        lastProduct = products.back();
        awaitTask(RetailCatalogStore().saveSync(1, 1, kBranch, true, std::move(products), Json("2026-03-01T10:00:00Z"),
                                                Json::array(), Json::array()));
        awaitTask(pemu::RetailSalesStore().write(1, 1, kBranch, busyCart()));

        screen = std::make_unique<pemu::RetailSalesScreen>(salesInputs(kBranch));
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

// The workspace's section host in a window on screen, with Sales and the dashboard of a branch of
// its own whose cart holds `lines` lines: Sales opened and left as the cashier does from the side
// bar (only one section's screen exists at a time). The catalog file is held in memory from the
// rounds before, as it is after the first open.
class SectionSwitch {
public:
    static constexpr qint64 kReopenBranch = kBranch + 1;

    explicit SectionSwitch(int lines) : m_lines(lines)
    {
        static bool catalogWritten = false;
        if (!std::exchange(catalogWritten, true)) {
            awaitTask(RetailCatalogStore().saveSync(1, 1, kReopenBranch, true, Scene::catalog(),
                                                    Json("2026-03-01T10:00:00Z"), Json::array(), Json::array()));
        }
        resetCart();
        m_dashboard.branchName = QStringLiteral("الفرع الرئيسي");
        m_dashboard.companyName = QStringLiteral("Al Shifa");
        m_dashboard.offline = true;
        m_dashboard.userId = 1;
        m_dashboard.companyId = 1;
        m_dashboard.branchId = kReopenBranch;
        m_window.resize(1440, 900);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_host = new pemu::SectionHost(&m_window);
        layout->addWidget(m_host);
        m_window.show();
        m_window.activateWindow();
    }
    ~SectionSwitch() { m_host->present(WorkspaceSection::dashboard, std::nullopt, m_dashboard, m_screens.dashboard); }

    // The sales file holds the cart of `lines` lines again (a round's scan added one).
    void resetCart() { awaitTask(pemu::RetailSalesStore().write(1, 1, kReopenBranch, Scene::busyCart(m_lines))); }
    void openSales() { m_host->present(WorkspaceSection::sales, std::nullopt, m_sales, m_screens.sales); }
    void openDashboard() { m_host->present(WorkspaceSection::dashboard, std::nullopt, m_dashboard, m_screens.dashboard); }
    // The dashboard loaded and painted, the sales screen deleted.
    void showDashboard()
    {
        openDashboard();
        Scene::pause(300);
    }
    pemu::RetailSalesScreen* sales() const { return qobject_cast<pemu::RetailSalesScreen*>(m_host->screen()); }
    // Loaded, and the cart shows a row for each of its lines.
    bool salesLoaded() const
    {
        pemu::RetailSalesScreen* screen = sales();
        return screen != nullptr && !screen->controller()->state().loading && screen->cartView() != nullptr
               && screen->cartView()->rowsComplete() && screen->controller()->state().cart.size() >= std::size_t(m_lines);
    }
    // Lets every row of the cart come, then `settle` ms more; false when they did not.
    bool settleSales(int settle) const
    {
        const bool loaded = Scene::waitFor([this] { return salesLoaded(); });
        Scene::pause(settle);
        return loaded;
    }
    bool openSalesLoaded(int settle)
    {
        openSales();
        return settleSales(settle);
    }
    // The first open pays for the first use of the section's fonts and styles: not a re-open.
    bool warmUp()
    {
        const bool loaded = openSalesLoaded(0);
        showDashboard();
        return loaded;
    }
    QWindow* windowHandle() const { return m_window.windowHandle(); }
    QWidget& window() { return m_window; }

private:
    int m_lines;
    const RetailSalesInputs m_sales = Scene::salesInputs(kReopenBranch);
    DashboardInputs m_dashboard;
    const pemu::SectionScreens m_screens = pemu::defaultSectionScreens();
    QWidget m_window;
    pemu::SectionHost* m_host = nullptr;
};

// The longest stall of each round, with the median and the rounds over 50 ms.
void reportStalls(benchmark::State& state, std::vector<double> stalls, const char* name = "ui_gap")
{
    std::sort(stalls.begin(), stalls.end());
    const std::string prefix(name);
    state.counters[prefix + "_ms"] = stalls.empty() ? 0 : stalls.back();
    state.counters[prefix + "_median_ms"] = stalls.empty() ? 0 : stalls[stalls.size() / 2];
    state.counters[prefix + "_over_50ms"] = double(std::count_if(stalls.begin(), stalls.end(), [](double g) { return g > 50; }));
}

// The scene's own screen stays out of the way while a case switches sections.
struct SceneAside {
    SceneAside() { scene().screen->hide(); }
    ~SceneAside()
    {
        scene().screen->show();
        scene().settle();
    }
};

// The case's rounds on the sections of a cart of the argument's lines, after a warm-up: `round`
// gives each round's longest stall, or nothing when the round failed (which ends the case).
void switchRounds(benchmark::State& state, const std::function<std::optional<double>(SectionSwitch&)>& round)
{
    SceneAside aside;
    SectionSwitch sections(int(state.range(0)));
    if (!sections.warmUp()) {
        state.SkipWithError("the cart did not load");
        return;
    }
    std::vector<double> stalls;
    for (auto _ : state) {
        const std::optional<double> stall = round(sections);
        if (!stall) {
            state.SkipWithError("the cart did not load");
            break;
        }
        stalls.push_back(*stall);
    }
    reportStalls(state, stalls);
}

// Sales opened again from the dashboard with the argument's lines in the cart: from the switch
// until the cart's rows are all there and painted. Reports the window's longest stall.
void reopenSales(benchmark::State& state)
{
    switchRounds(state, [&state](SectionSwitch& sections) -> std::optional<double> {
        UiHeartbeat round;
        round.start();
        const bool loaded = sections.openSalesLoaded(60);  // with the layout and paint of what came last
        round.stop();
        state.PauseTiming();
        sections.showDashboard();
        state.ResumeTiming();
        return loaded ? std::optional<double>(double(round.longest())) : std::nullopt;
    });
}

// Sales, its cart's rows all made, left for the dashboard with the argument's lines in the cart:
// the window's longest stall from the switch until the dashboard stands (300 ms). With no line
// it is what the rest of the screen and the dashboard cost.
void leaveSales(benchmark::State& state)
{
    switchRounds(state, [&state](SectionSwitch& sections) -> std::optional<double> {
        state.PauseTiming();
        const bool loaded = sections.openSalesLoaded(100);
        state.ResumeTiming();
        if (!loaded)
            return std::nullopt;
        UiHeartbeat round;
        round.start();
        sections.showDashboard();
        round.stop();
        return double(round.longest());
    });
}

// Whether the cart shows the scanned product's line in its row.
bool showsScannedLine(const pemu::RetailSalesScreen& screen, const std::string& name)
{
    const Json& cart = screen.controller()->state().cart;
    const pemu::SalesCartView* view = screen.cartView();
    if (view == nullptr)
        return false;
    for (std::size_t i = cart.size(); i-- > 0;) {
        if (cart[i]["product_name"] == name)
            return i < view->rows().size() && view->rows()[i] != nullptr
                   && view->rows()[i]->nameText() == QString::fromStdString(name);
    }
    return false;
}

// Sales opened again with the argument's lines in the cart and a product scanned 50 ms to 1 s
// after the switch (rounds spread over that second): the time from the scan's Enter to its line
// in its row with the window painted, and the window's longest stall from the scan's first key
// until the cart has settled ("scan_gap"); "ui_gap" is the whole round's, opening included.
void scanAfterReopen(benchmark::State& state)
{
    const QString code = QString::fromStdString(pemu::sales::textOf(scene().lastProduct["barcode"]));
    const std::string name = pemu::sales::textOf(scene().lastProduct["name"]);
    const std::vector<int> delays{50, 80, 120, 160, 200, 250, 300, 400, 500, 600, 700, 850, 1000};
    std::vector<double> scanStalls;
    std::vector<double> toPainted;
    switchRounds(state, [&](SectionSwitch& sections) -> std::optional<double> {
        UiHeartbeat whole;
        whole.start();
        QElapsedTimer sinceOpen;
        sinceOpen.start();
        sections.openSales();
        const int delay = delays[toPainted.size() % delays.size()];
        while (sinceOpen.elapsed() < delay)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        UiHeartbeat scanning;
        scanning.start();
        pemu::testinput::scan(sections.windowHandle(), code, false);
        QElapsedTimer lastKey;
        lastKey.start();
        pemu::testinput::key(sections.windowHandle(), Qt::Key_Return, QStringLiteral("\r"), 2);
        const bool added = Scene::waitFor([&] { return sections.sales() && showsScannedLine(*sections.sales(), name); });
        sections.window().repaint();
        const double painted = double(lastKey.nsecsElapsed()) / 1e9;
        state.SetIterationTime(painted);
        toPainted.push_back(painted * 1000);
        const bool settled = sections.settleSales(60);
        scanning.stop();
        whole.stop();
        scanStalls.push_back(double(scanning.longest()));
        state.PauseTiming();
        sections.showDashboard();
        sections.resetCart();
        state.ResumeTiming();
        return added && settled ? std::optional<double>(double(whole.longest())) : std::nullopt;
    });
    reportStalls(state, scanStalls, "scan_gap");
    std::sort(toPainted.begin(), toPainted.end());
    state.counters["painted_median_ms"] = toPainted.empty() ? 0 : toPainted[toPainted.size() / 2];
    state.counters["painted_max_ms"] = toPainted.empty() ? 0 : toPainted.back();
    state.counters["painted_over_30ms"] =
        double(std::count_if(toPainted.begin(), toPainted.end(), [](double ms) { return ms > 30; }));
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
BENCHMARK(reopenSales)->Arg(26)->Arg(120)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
BENCHMARK(leaveSales)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
BENCHMARK(scanAfterReopen)->Arg(300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(26);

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
