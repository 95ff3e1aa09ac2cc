// Opening the checkout sheet on the sales screen of a branch with a 50,000-product catalog, a
// cart of 20 lines and 200 sales waiting to be sent: from the Checkout button to the sheet's
// first layout and paint (its slide-up animation is not counted). Reports the longest gap of a
// 10 ms heartbeat timer on the UI thread as "ui_gap_ms".
#include "UiHeartbeat.h"
#include "devserver/CatalogData.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/sales/RetailSalesStore.h"
#include "features/sales/widgets/CheckoutSheet.h"
#include "features/sales/widgets/RetailSalesScreen.h"
#include "core/widgets/BottomSheet.h"
#include "support/AwaitTask.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QPointer>

#include <benchmark/benchmark.h>

using pemu::test::awaitTask;

namespace {

constexpr long long kNow = 1'772'359'200'000'000;  // 2026-03-01T10:00:00Z
// Serves as both the product count and the branch id. The saved catalog, the saved sales file and
// the screen's inputs must share it, or the screen would look for another branch's files.
constexpr qint64 kBranch = 50'000;

// Builds the sales state that is saved before the screen opens. The cart holds 20 lines of 1 at
// 1,250, so 25,000 dinars in all.
pemu::SalesDocumentParts pointOfSaleWithCart()
{
    pemu::SalesDocumentParts parts;
    parts.options = Json::parse(R"({"base_currency":"IQD","base_decimals":0,"register_session":{"id":41},
        "tender_currencies":[{"code":"IQD","name":"دينار عراقي","rate_to_base":1},{"code":"USD","name":"دولار أمريكي","rate_to_base":1500}]})");
    parts.session = parts.options["register_session"];
    for (int line = 0; line < 20; ++line) {
        // Ids 1 to 20 all exist in the catalog, whose ids run from 1 to kBranch.
        parts.cart.push_back(Json{{"product_id", 1 + line}, {"product_unit_id", nullptr}, {"stock_batch_id", nullptr},
                                  {"product_name", "باراسيتامول 500 ملغ شريط"}, {"unit_name", "شريط"}, {"quantity", 1},
                                  {"price", 1250.0}, {"factor", 1.0}, {"stock_quantity", 40.0}, {"barcode", ""}});
    }
    for (int sale = 0; sale < 200; ++sale) {
        // Each waiting sale carries its own copy of the cart, so the queue holds 200 x 20 = 4,000
        // lines.
        parts.queue.push_back(Json{{"uuid", "5d1f6c3e-9a4d-4c7e-b1a2-3c4d5e6f7a8b"}, {"state", "queued"},
                                   {"created_at", "2026-03-01T10:00:00.000Z"},
                                   {"payload", Json{{"items", parts.cart}}}});
    }
    return parts;
}

void openCheckoutSheetOnLargeCatalog(benchmark::State& state)
{
    // Must exist before the first store call and outlive the screen, so it is declared ahead of
    // both.
    pemu::test::FakePlatform platform;
    {
        // The inner scope frees the generator before the screen is built.
        pemu::devserver::CatalogData catalog(1, int(kBranch), kNow);
        Json products = Json::array();
        // find() is dereferenced unchecked, so the loop has to stay within the ids the generator
        // made.
        for (long long id = 1; id <= kBranch; ++id)
            products.push_back(catalog.productJson(*catalog.find(id), 1));
        awaitTask(RetailCatalogStore().saveSync(1, 1, kBranch, true, std::move(products), Json("2026-03-01T10:00:00Z"),
                                                Json::array(), Json::array()));
    }
    awaitTask(pemu::RetailSalesStore().write(1, 1, kBranch, pointOfSaleWithCart()));

    RetailSalesInputs inputs;
    inputs.language = PemuLanguage::arabic;
    inputs.userId = 1;
    inputs.companyId = 1;
    inputs.branchId = kBranch;
    inputs.offline = true;  // only the device files
    inputs.canSell = true;
    pemu::RetailSalesScreen screen(inputs);
    screen.resize(1440, 900);
    screen.show();
    // The cart comes from the saved file, so checkout can't be asked for until loading has ended.
    while (screen.controller()->state().loading)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();

    UiHeartbeat heartbeat;
    for (auto _ : state) {
        heartbeat.start();
        screen.requestCheckout();
        // Looked up before events run again, so the sheet has to be created within
        // requestCheckout() itself.
        auto* sheet = screen.window()->findChild<pemu::CheckoutSheet*>();
        QCoreApplication::processEvents();  // the first layout and paint
        heartbeat.stop();
        state.PauseTiming();
        if (sheet == nullptr) {
            state.SkipWithError("the checkout sheet did not open");
            break;
        }
        // The pointer turns null once the frame is destroyed, which ends the loop below. Without
        // that wait, the next round's findChild() could return the old sheet.
        QPointer<pemu::BottomSheet> frame = pemu::BottomSheet::of(sheet);
        frame->dismiss();
        // Outside an event loop deleteLater() waits for an explicit DeferredDelete pass.
        while (frame) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        state.ResumeTiming();
    }
    state.counters["ui_gap_ms"] = double(heartbeat.longest());
}

// A fixed iteration count skips the library's trial runs. Each of the 5 repetitions calls the
// function afresh, seeding included, and then opens the sheet 30 times.
BENCHMARK(openCheckoutSheetOnLargeCatalog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30)->Repetitions(5)->ReportAggregatesOnly(false);

}  // namespace

int main(int argc, char** argv)
{
    // Has to precede QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
