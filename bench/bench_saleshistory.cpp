// The sales history's invoice list on a long evening: showing 5,000 loaded rows (model reset,
// layout and the first paint of the list) and appending one page of 30 rows ("Load older
// invoices": insert, layout, paint). Targets: 50 ms and 10 ms.
#include "features/sales/widgets/SalesHistoryList.h"

#include <QApplication>
#include <QListView>

#include <benchmark/benchmark.h>

namespace {

// Each field follows from n alone, so every run gets the same rows. For n = 7 the id is 99993, the
// date 2026-12-11, the name empty, the type "credit" (7 % 5 = 2) and the currency IQD (7 % 4 = 3).
// Ids fall as n grows.
Json historyRow(int n)
{
    static const char* types[] = {"cash", "card", "credit", "partial", "transfer"};
    return Json{{"id", 100000 - n},
                {"invoice_no", "S-1-" + std::to_string(100000 - n)},
                {"date", "2026-12-" + std::to_string(10 + n % 6) + "T09:30:00Z"},
                {"customer_name", n % 3 == 0 ? "سارة محمود" : ""},
                {"payment_type", types[n % 5]},
                {"payment_status", "paid"},
                {"total", 27500.0 + n},
                {"currency", n % 4 == 0 ? "USD" : "IQD"}};
}

Json historyRows(int count, int from = 0)
{
    Json rows = Json::array();
    for (int n = from; n < from + count; ++n)
        rows.push_back(historyRow(n));
    return rows;
}

const Json kOptions = Json::parse(R"({"base_currency":"IQD","base_decimals":0})");

// The tile delegate, counting the tiles it paints (proof that the first paint happened).
class CountingDelegate : public pemu::SalesHistoryDelegate {
public:
    using pemu::SalesHistoryDelegate::SalesHistoryDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++painted;
        pemu::SalesHistoryDelegate::paint(painter, option, index);
    }
    // Mutable because paint() is const in the base class and still has to count.
    mutable long long painted = 0;
};

struct ListUnderTest {
    QListView view;
    pemu::SalesHistoryModel model;
    // The view is declared first, so it already exists when it becomes the delegate's parent. That
    // parent deletes the delegate; setItemDelegate() does not take ownership.
    CountingDelegate* delegate = new CountingDelegate(&view);

    ListUnderTest()
    {
        view.setModel(&model);
        view.setItemDelegate(delegate);
        view.setUniformItemSizes(true);
        view.resize(1280, 760);
        view.show();
        // Handles the events of show() here, before the timed loops start.
        QApplication::processEvents();
    }
    void paint()
    {
        // Layout and repaint() both run at once. With update() the painting would wait for the
        // event loop and fall outside the measured iteration.
        view.doItemsLayout();
        view.viewport()->repaint();
    }
};

void BM_ShowHistoryRows(benchmark::State& state)
{
    // Declared before the list and so destroyed after it, because setRows() is given its address.
    const Json rows = historyRows(static_cast<int>(state.range(0)));
    ListUnderTest list;
    const PemuStrings strings(PemuLanguage::arabic);
    for (auto _ : state) {
        list.model.setRows(&rows, strings, kOptions);
        list.paint();
    }
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["tiles_painted"] = benchmark::Counter(static_cast<double>(list.delegate->painted),
                                                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShowHistoryRows)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_AppendHistoryPage(benchmark::State& state)
{
    Json rows = historyRows(5000);
    ListUnderTest list;
    list.model.setRows(&rows, PemuStrings(PemuLanguage::arabic), kOptions);
    list.paint();
    // The pages continue the numbering: the first one holds n = 5000 to 5029, ids 95000 down to
    // 94971.
    int next = 5000;
    for (auto _ : state) {
        for (Json& row : historyRows(30, next))
            rows.push_back(std::move(row));
        next += 30;
        // sync() gets no rows: they were added to the same array whose address setRows() received.
        list.model.sync();
        list.paint();
    }
    state.counters["rows_at_end"] = static_cast<double>(rows.size());
    state.counters["tiles_painted"] = benchmark::Counter(static_cast<double>(list.delegate->painted),
                                                         benchmark::Counter::kAvgIterations);
}
// The list keeps growing, so the count is fixed: 5000 + 300 * 30 = 14000 rows at the end.
BENCHMARK(BM_AppendHistoryPage)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
