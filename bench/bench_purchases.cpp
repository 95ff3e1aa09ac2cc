// The purchase composer on a long supplier invoice: 500 lines of catalog products, some with a
// line discount, an invoice discount and expenses. Times what the page does on every keystroke
// in a line (the totals, read again from every line's texts) and what it does on Confirm
// (building the request body).
#include "core/util/NumberText.h"
#include "features/purchases/PurchaseComposerState.h"
#include "features/purchases/PurchaseLine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLines = 500;

pemu::PurchaseComposerState longInvoice()
{
    pemu::PurchaseComposerInputs inputs;
    inputs.branchId = 1;
    inputs.options = Json::parse(R"({"base_currency":"IQD","currencies":[{"code":"IQD","name":"دينار","rate_to_base":1}],
        "suppliers":[{"id":3,"name":"مذخر الشفاء","currency":"IQD"}]})");
    pemu::PurchaseComposerState state(std::move(inputs));
    state.chooseSupplier(3);
    for (int i = 0; i < kLines; ++i) {
        Json product = Json::object();
        product["id"] = 1000 + i;
        product["name"] = "باراسيتامول " + std::to_string(i);
        product["sku"] = "SKU-" + std::to_string(i);
        product["cost_price"] = 1250.5 + i;
        product["base_unit_name"] = "strip";
        product["units"] = Json::array({Json{{"id", 5000 + i}, {"name", "box"}, {"factor", 12}, {"sale_price", 17000}, {"is_default", true}}});
        Json line = pemu::purchases::catalogLine(product, QString::number(1 + i % 7), QString());
        if (i % 3 == 0) {
            line["line_discount_type"] = i % 2 == 0 ? "percent" : "fixed";
            line["line_discount_value"] = "2.5";
        }
        state.items.push_back(std::move(line));
    }
    state.discountType = QStringLiteral("percent");
    state.discountValue = QStringLiteral("3");
    state.expenses = {QStringLiteral("25000"), QStringLiteral("1500.75"), QStringLiteral("0"), QStringLiteral(""),
                      QStringLiteral("300")};
    return state;
}

// One keystroke in line 250's quantity, then the subtotal and total texts the page shows.
void totalsAfterOneLineEdit(benchmark::State& run)
{
    pemu::PurchaseComposerState state = longInvoice();
    int typed = 0;
    for (auto _ : run) {
        const std::string quantity = std::to_string(1 + (++typed % 9));
        state.items[250]["quantity"] = quantity;
        state.items[250]["paid_quantity"] = quantity;
        QString subtotal = pemu::purchases::moneyText(state.subtotal(), state.currency);
        QString total = pemu::purchases::moneyText(state.total(), state.currency);
        benchmark::DoNotOptimize(subtotal);
        benchmark::DoNotOptimize(total);
    }
}

// Confirm invoice: the checks and the request body with a fresh operation UUID.
void payloadOfTheInvoice(benchmark::State& run)
{
    const pemu::PurchaseComposerState state = longInvoice();
    const PemuStrings strings(PemuLanguage::arabic);
    for (auto _ : run) {
        auto refusal = state.saveRefusal(strings);
        Json body = state.payload();
        benchmark::DoNotOptimize(refusal);
        benchmark::DoNotOptimize(body);
    }
}

BENCHMARK(totalsAfterOneLineEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(payloadOfTheInvoice)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
