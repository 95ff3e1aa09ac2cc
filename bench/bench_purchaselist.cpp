// The purchases list on one keystroke: 2,000 loaded purchases filtered by the search text (and a
// payment status), the list model taking the visible rows and the view painting them; and the
// A4 purchase invoice of 200 lines made on the worker pool as a print does, with the longest
// gap of a 10 ms heartbeat on the UI thread ("ui_gap_ms").
#include "UiHeartbeat.h"
#include "core/documents/DocumentPrinting.h"
#include "core/theme/AppAssets.h"
#include "features/purchases/PurchaseListRules.h"
#include "features/purchases/RetailPurchasePrinter.h"
#include "features/purchases/widgets/PurchaseListParts.h"
#include "support/AwaitTask.h"

#include <QApplication>
#include <QListView>

#include <benchmark/benchmark.h>

using pemu::test::awaitTask;

namespace {

// The columns repeat with the row number. Row 4 gets id 10004, supplier index 4, date 2026-05-14,
// total 148.50 (4 x 37), USD and partial. Dates stay valid because i % 9 gives months 1 to 9 and
// days 10 to 18. Status is tied to supplier, as 3 divides 6: the paid rows are those of suppliers
// 0 and 3.
Json loadedPurchases(int count)
{
    static const char* const suppliers[] = {"Acme Pharma", "مذخر الشفاء", "Pioneer Pharmaceuticals", "شركة الرافدين للأدوية",
                                            "Hikma Pharmaceuticals", "مذخر بغداد"};
    static const char* const statuses[] = {"paid", "partial", "unpaid"};
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i) {
        rows.push_back(Json{{"id", 10000 + i},
                            {"supplier", {{"id", i % 6 + 1}, {"name", suppliers[i % 6]}}},
                            {"date", "2026-0" + std::to_string(i % 9 + 1) + "-1" + std::to_string(i % 9) + "T10:00:00"},
                            {"items_count", i % 17},
                            {"total_amount", std::to_string(i * 37) + ".50"},
                            {"currency", i % 4 ? "IQD" : "USD"},
                            {"payment_status", statuses[i % 3]},
                            {"payment_type", i % 2 ? "cash" : "credit"}});
    }
    return rows;
}

void filterKeystroke(benchmark::State& state)
{
    // The model is handed the address of these rows, so they are declared before it and outlive
    // it.
    const Json rows = loadedPurchases(2000);
    pemu::PurchaseListModel model;
    QListView view;
    view.setModel(&model);
    // setItemDelegate takes no ownership; the view deletes the delegate as its parent.
    view.setItemDelegate(new pemu::PurchaseTileDelegate(&view));
    view.setUniformItemSizes(true);
    view.resize(900, 700);
    view.show();
    pemu::PurchaseListFilters filters;
    filters._paymentStatus = QStringLiteral("paid");
    // The Arabic text occurs in the name of supplier 1, whose rows are all partial, while 1001
    // occurs in ids such as 10010 and 11001.
    const QStringList typed{QStringLiteral("a"), QStringLiteral("ac"), QStringLiteral("الش"), QStringLiteral("1001")};
    int turn = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        filters._search = typed[turn++ % typed.size()];
        std::vector<int> visible = pemu::_visiblePurchases(rows, filters);
        // The count is read before the list is moved into the model; after the move the vector's
        // content is unspecified.
        shown = visible.size();
        model.reset(&rows, std::move(visible), PemuLanguage::english);
        // repaint() paints before it returns, whereas update() would only post a request and leave
        // the painting outside this iteration.
        view.viewport()->repaint();
    }
    // Holds the count of the last iteration only, so it belongs to whichever text came last: after
    // 100 iterations that is typed[3].
    state.counters["visible"] = double(shown);
}

// The amounts agree with each other: 10 x 1250.50 = 12505 a line, and 200 lines make 2501000. Odd
// lines have Arabic names and even ones Latin names, so both scripts are laid out whichever
// language is passed.
void invoicePdf(benchmark::State& state, const char* language)
{
    Json items = Json::array();
    for (int i = 1; i <= 200; ++i)
        items.push_back(Json{{"name", i % 2 ? "باراسيتامول 500 ملغ شريط " + std::to_string(i) : "Amoxicillin 250 mg caps " + std::to_string(i)},
                             {"quantity", 10}, {"unit", "Box"}, {"cost", "1250.50"}, {"line_total", 12505.0}});
    const Json purchase{{"id", 4711}, {"supplier", {{"name", "مذخر الشفاء"}}}, {"date", "2026-05-10"}, {"currency", "IQD"},
                        {"items", items}, {"items_subtotal", 2501000}, {"total_amount", 2501000}, {"paid_amount", 0},
                        {"due_amount", 2501000}, {"notes", "200 lines"}};
    const Json settings{{"business_name", "صيدلية الشفاء"}, {"tagline", "Care"}, {"business_phone", "0770 123 4567"}};
    UiHeartbeat heartbeat;
    qsizetype bytes = 0;
    for (auto _ : state) {
        heartbeat.start();
        // Made while the heartbeat runs, so the UI thread's time for it counts towards the gap.
        // Each pass needs a new document because the last one was moved into buildPdf.
        pemu::documents::Document document =
            pemu::RetailPurchasePrinter::invoiceDocument(purchase, QString::fromLatin1(language), settings);
        bytes = awaitTask(pemu::documents::buildPdf(std::move(document))).size();
        heartbeat.stop();
    }
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
    state.counters["pdf_kb"] = double(bytes) / 1024.0;
}

BENCHMARK(filterKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(invoicePdf, arabic, "arabic")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(invoicePdf, english, "english")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Done before a benchmark runs, so the folder is settled when the first document is made;
    // without the variable it is left as it is.
    if (qEnvironmentVariableIsSet("PEMU_TEST_DATA"))
        pemu::AppAssets::setDataFolder(qEnvironmentVariable("PEMU_TEST_DATA"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
