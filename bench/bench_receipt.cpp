// The sale receipt of a long sale: 60 items in Arabic, English and Kurdish laid out into 80 x
// 220 mm PDF pages with the embedded Kufi and Noto Sans faces, made on the worker pool as a
// print does. Reports the longest gap of a 10 ms heartbeat on the UI thread ("ui_gap_ms") and
// the page count.
#include "UiHeartbeat.h"
#include "core/documents/DocumentPrinting.h"
#include "core/theme/AppAssets.h"
#include "features/sales/RetailSalePrinter.h"
#include "support/AwaitTask.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using pemu::test::awaitTask;

namespace {

Json sixtyItemReceipt()
{
    Json items = Json::array();
    for (int i = 1; i <= 60; ++i) {
        items.push_back(Json{{"name", i % 2 ? "باراسيتامول 500 ملغ شريط " + std::to_string(i)
                                            : "Amoxicillin 250 mg capsules " + std::to_string(i)},
                             {"unit", "شريط"}, {"quantity", i % 3 ? 1.0 : 1.5}, {"price", 2500.0}, {"line_total", 2500.0}});
    }
    return Json{{"invoice_no", "S-41"}, {"date", "2026-03-01T13:05:09.250"}, {"items", std::move(items)},
                {"total", 150000.0}, {"paid_amount", 150000.0}, {"paid_amount_foreign", 100.0}, {"paid_currency", "USD"},
                {"due_amount", 0.0}, {"currency", "IQD"}, {"payment_type", "cash"}, {"customer_name", "سارة محمود"},
                {"receipt_status", "queued"}};
}

void receiptPdf(benchmark::State& state, const char* language)
{
    const Json receipt = sixtyItemReceipt();
    const QDateTime now = QDateTime::currentDateTime();
    UiHeartbeat heartbeat;
    qsizetype bytes = 0;
    for (auto _ : state) {
        heartbeat.start();
        pemu::documents::Document document =
            pemu::RetailSalePrinter::receiptDocument(receipt, QString::fromLatin1(language), "المنصور", "صيدلية الشفاء", now);
        bytes = awaitTask(pemu::documents::buildPdf(std::move(document))).size();
        heartbeat.stop();
    }
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
    state.counters["pdf_kb"] = double(bytes) / 1024.0;
}

BENCHMARK_CAPTURE(receiptPdf, arabic, "ar")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(receiptPdf, english, "en")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(receiptPdf, kurdish, "ku")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The fonts of the build's data folder (PEMU_TEST_DATA points elsewhere when set).
    if (qEnvironmentVariableIsSet("PEMU_TEST_DATA"))
        pemu::AppAssets::setDataFolder(qEnvironmentVariable("PEMU_TEST_DATA"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
