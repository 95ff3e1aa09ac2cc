// The reports screen showing one page of 40 rows of each kind (the answer read, the state
// shown: summary cards, table, paging; then the screen painted), wide and narrow; and the
// generic printout of 1,000 rows made on the worker pool as a print does, with the longest gap
// of a 10 ms heartbeat on the UI thread ("ui_gap_ms").
#include "UiHeartbeat.h"
#include "core/api/RetailApi.h"
#include "core/documents/DocumentPrinting.h"
#include "core/theme/AppAssets.h"
#include "devserver/Faults.h"
#include "features/reports/ReportPrintout.h"
#include "features/reports/ReportsController.h"
#include "features/reports/widgets/RetailReportsScreen.h"
#include "support/AwaitTask.h"
#include "support/DevServerFixture.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using pemu::test::awaitTask;

namespace {

// Each kind has its own field names, and a kind that matches none of the tests gets a returns row.
// The number i reaches at least one field in each kind, so rows from different ranges differ.
Json rowOf(const std::string& kind, int i)
{
    const std::string n = std::to_string(i);
    if (kind == "sales")
        return Json{{"id", i}, {"invoice_no", "S-1-" + n}, {"date", "2026-12-15"}, {"customer_name", "سارة محمود " + n},
                    {"payment_type", i % 2 ? "cash" : "credit"}, {"payment_status", i % 3 ? "paid" : "partial"},
                    {"total", 27500.5 + i}, {"paid_total", 20000}, {"due_amount", 7500.5}, {"currency", "IQD"}};
    // The supplier is a nested object here, and total_amount is text while the other amounts are
    // numbers.
    if (kind == "purchases")
        return Json{{"id", i}, {"date", "2026-12-14"}, {"supplier", Json{{"id", 3}, {"name", "شركة الأمل " + n}}},
                    {"items_count", 12}, {"payment_type", "credit"}, {"total_amount", "150000"}, {"paid_amount", 0},
                    {"due_amount", 150000}, {"currency", "USD"}};
    if (kind == "inventory")
        return Json{{"name", "باراسيتامول 500 ملغ " + n}, {"code", "PH-" + n}, {"category_name", "مسكنات"},
                    {"stock_quantity", 12.5}, {"base_unit_name", "علبة"}, {"stock_status", i % 2 ? "low" : "expired"},
                    {"nearest_expiry", "2027-01-31"}, {"last_sold_at", "2026-12-01T10:00:00Z"}};
    if (kind == "expenses")
        return Json{{"spent_at", "2026-12-10T09:00:00Z"}, {"title", "كهرباء " + n}, {"user_name", "أحمد"},
                    {"register_session_id", i}, {"amount", 2500}, {"currency", "IQD"}};
    if (kind == "sessions")
        return Json{{"id", i}, {"user_name", "أحمد"}, {"status", i % 2 ? "open" : "closed"},
                    {"opened_at", "2026-12-10T08:00:00Z"}, {"closed_at", "2026-12-10T20:00:00Z"},
                    {"cash_sales_total", 250000}, {"expenses_total", 5000}, {"difference", -250.5}, {"currency", "IQD"}};
    return Json{{"invoice_no", "S-1-" + n}, {"created_at", "2026-12-12T11:00:00Z"}, {"customer_name", "حسين علي"},
                {"type", i % 2 ? "return" : "exchange"}, {"reason", "تالف"}, {"return_total", 4000},
                {"refund_payment_type", "cash"}, {"currency", "IQD"}};
}

// Makes rows first to first + rows - 1: 40 rows from 41 are 41 to 80. The paging stays at page 1
// of 3 with 120 rows (3 x 40) whatever range is asked for. The result is text because it serves as
// a response body; showPage parses it back.
std::string answerOf(const std::string& kind, int rows, int first = 1)
{
    Json data = Json::array();
    for (int i = first; i < first + rows; ++i)
        data.push_back(rowOf(kind, i));
    // The same summary is used whatever the kind, so it holds sales, purchase, stock and session
    // figures side by side. The USD entry has just two figures.
    Json summary = Json::array({Json{{"currency", "IQD"}, {"invoice_count", 120}, {"sales_total", 3300000},
                                     {"purchase_total", 900000}, {"paid_total", 2400000}, {"due_total", 900000},
                                     {"returned_total", 15000}, {"product_count", 400}, {"out_count", 12},
                                     {"record_count", 40}, {"amount_total", 100000}, {"session_count", 40}},
                                Json{{"currency", "USD"}, {"invoice_count", 3}, {"sales_total", 300.5}}});
    return Json{{"data", data}, {"meta", {{"current_page", 1}, {"last_page", 3}, {"total", 120}, {"summary", summary}}}}
        .dump();
}

// Members are destroyed in reverse order, so the screen goes while its server still exists; keep
// the server declared first.
struct Stage {
    pemu::test::DevServerFixture server;
    std::unique_ptr<pemu::reports::RetailReportsScreen> screen;

    // The order matters: the address and the canned answers are in place before the screen is
    // created, and the constructor returns only once loading has ended.
    explicit Stage(int width)
    {
        pemu::RetailApiOptions api;
        api.apiBase = server.apiBase();
        RetailApi::setDefaultOptionsForTesting(api);
        for (const char* kind : {"sales", "purchases", "inventory", "expenses", "sessions", "returns"}) {
            // Sales and purchases have routes of their own; the other kinds go under /reports/, as
            // in /reports/returns. The std::string wrapping is needed because == on two char
            // pointers compares addresses.
            const std::string path = std::string(kind) == "sales"       ? "/sales"
                                     : std::string(kind) == "purchases" ? "/purchases"
                                                                        : std::string("/reports/") + kind;
            server.faults().addEvery("GET", path,
                                     pemu::devserver::Fault::withBody(200, "application/json", answerOf(kind, 40)));
        }
        RetailReportsInputs inputs;
        inputs.language = PemuLanguage::arabic;
        inputs.accessToken = server.tokenFor(1);
        inputs.branchId = 1;
        inputs.branches = Json::array({Json{{"id", 1}, {"name", "المنصور"}}, Json{{"id", 2}, {"name", "الكرادة"}}});
        inputs.canViewSales = inputs.canViewPurchases = inputs.canViewInventory = true;
        inputs.canViewExpenses = inputs.canViewSessions = inputs.canViewReturns = true;
        screen = std::make_unique<pemu::reports::RetailReportsScreen>(inputs);
        screen->resize(width, 900);
        screen->show();
        while (screen->controller()->loading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
};

// Loading happens in the setup; the loop then hands ready answers straight to the controller, so
// no request is part of the timed work.
void showPage(benchmark::State& state, const char* kind, int width)
{
    Stage stage(width);
    pemu::reports::ReportsController* controller = stage.screen->controller();
    if (controller->query().kind != kind)
        awaitTask(controller->selectKind(QString::fromLatin1(kind)));
    // Each canned answer holds 40 rows. With any other count the figures would describe a page
    // that is not the intended one.
    if (controller->page().rows.size() != 40) {
        state.SkipWithError("the page did not load");
        return;
    }
    // Two pages of other rows in turn, so every answer changes what the screen shows.
    const Json answers[] = {Json::parse(answerOf(kind, 40, 41)), Json::parse(answerOf(kind, 40, 81))};
    int turn = 0;
    for (auto _ : state) {
        // What an arriving answer costs: reading it, showing the state, painting the screen.
        controller->showAnswer(answers[turn++ % 2], 2, controller->query());
        // Handles the layout requests the change has posted, so that grab() renders the screen
        // after they took effect.
        QApplication::processEvents();
        benchmark::DoNotOptimize(stage.screen->grab());
    }
    // Clears the address of the server that ends with stage.
    RetailApi::setDefaultOptionsForTesting(std::nullopt);
}

// The content is filled once and each pass makes a new document from it. Rows, summary and total
// all say 1000, so the printout agrees with itself.
void genericPrintout(benchmark::State& state)
{
    pemu::reports::PrintoutContent content;
    content.language = PemuLanguage::arabic;
    content.kind = QStringLiteral("inventory");
    for (int i = 1; i <= 1000; ++i)
        content.rows.push_back(rowOf("inventory", i));
    content.summary = Json::array({Json{{"product_count", 1000}}});
    content.total = 1000;
    content.from = QDate(2026, 12, 1);
    content.to = QDate(2026, 12, 15);
    UiHeartbeat heartbeat;
    qsizetype bytes = 0;
    for (auto _ : state) {
        heartbeat.start();
        // printoutDocument is called on the UI thread while the heartbeat runs, so its cost can
        // show in the gap as well.
        bytes = awaitTask(pemu::documents::buildPdf(pemu::reports::printoutDocument(content))).size();
        heartbeat.stop();
    }
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
    state.counters["pdf_kb"] = double(bytes) / 1024.0;
}

}  // namespace

// The case name joins the kind and the width: 1280 pixels for wide, 600 for narrow. Each run
// builds its own Stage outside the timed loop.
BENCHMARK_CAPTURE(showPage, sales_wide, "sales", 1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(showPage, purchases_wide, "purchases", 1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(showPage, inventory_wide, "inventory", 1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(showPage, expenses_wide, "expenses", 1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(showPage, sessions_wide, "sessions", 1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(showPage, returns_wide, "returns", 1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(showPage, sales_narrow, "sales", 600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(showPage, inventory_narrow, "inventory", 600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(genericPrintout)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Settled before the first screen or document is built, so both use the same folder.
    if (qEnvironmentVariableIsSet("PEMU_TEST_DATA"))
        pemu::AppAssets::setDataFolder(qEnvironmentVariable("PEMU_TEST_DATA"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
