// Reading and writing a branch catalog file of 1k, 10k and 50k products: through the catalog
// store as the app reads it (BM_Store*: the products held as the screens get them), and through
// the general reader of DeviceFiles (one JSON value). Cold reads drop the file's pages from the
// page cache first (posix_fadvise), so they include the disk; warm reads find the file cached.
// The BM_Part* benchmarks time the pieces (bytes, parse, encode, safe replacement) to show where
// the time goes.

#include "PageCache.h"
#include "core/platform/PlatformServices.h"
#include "core/util/DeviceFiles.h"
#include "core/util/FastJson.h"
#include "core/util/WorkerPool.h"
#include "features/catalog/CatalogFileCache.h"
#include "features/catalog/RetailCatalogStore.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>

using pemu::DeviceFiles;

namespace {

struct Medicine {
    const char* arabic;
    const char* english;
    const char* category;
};

const Medicine medicines[] = {
    {"باراسيتامول", "Paracetamol", "مسكنات"},
    {"أموكسيسيلين", "Amoxicillin", "مضادات حيوية"},
    {"إيبوبروفين", "Ibuprofen", "مسكنات"},
    {"أوميبرازول", "Omeprazole", "الجهاز الهضمي"},
    {"ميتفورمين", "Metformin", "السكري"},
    {"شراب السعال للأطفال", "Children's cough syrup", "الجهاز التنفسي"},
    {"فيتامين سي فوار", "Vitamin C effervescent", "فيتامينات"},
    {"مرهم هيدروكورتيزون", "Hydrocortisone ointment", "الجلدية"},
    {"قطرة عين مرطبة", "Lubricating eye drops", "العيون"},
    {"لوراتادين", "Loratadine", "الحساسية"},
    {"أملوديبين", "Amlodipine", "القلب والضغط"},
    {"سيتريزين", "Cetirizine", "الحساسية"},
};
const char* strengths[] = {"500 ملغ", "250 ملغ", "1 غ", "20 ملغ", "5 ملغ", "100 مل", "10 ملغ"};
const char* suppliers[] = {"شركة الرافدين للأدوية", "مستودع بغداد الطبي", "شركة أربيل فارما", "مذخر النور"};

std::string digits(std::mt19937& random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += char('0' + random() % 10);
    return text;
}

// Dinar prices in steps of 250, a few with a fraction; always reals in the file.
double price(std::mt19937& random, double low, double high)
{
    const double whole = std::round(std::uniform_real_distribution<double>(low, high)(random) / 250.0) * 250.0;
    return random() % 5 == 0 ? whole + 0.75 : whole;
}

double markUp(double cost, double factor)
{
    return std::round(cost * factor / 250.0) * 250.0;
}

Json makeProduct(int index, std::mt19937& random)
{
    const Medicine& medicine = medicines[index % std::size(medicines)];
    const std::string strength = strengths[random() % std::size(strengths)];
    const int supplier = int(random() % std::size(suppliers));
    const double cost = price(random, 500, 40000);
    const std::string barcode = "62" + digits(random, 11);

    Json units = Json::array();
    units.push_back({{"id", index * 3 + 1}, {"name", "حبة"}, {"factor", 1}, {"sale_price", markUp(cost, 1.3)},
        {"barcode", barcode}, {"is_default", true}});
    units.push_back({{"id", index * 3 + 2}, {"name", "شريط"}, {"factor", 10}, {"sale_price", markUp(cost, 12.5)},
        {"barcode", "62" + digits(random, 11)}, {"is_default", false}});
    if (index % 4 == 0) {
        units.push_back({{"id", index * 3 + 3}, {"name", "علبة"}, {"factor", 30}, {"sale_price", markUp(cost, 36.0)},
            {"barcode", "62" + digits(random, 11)}, {"is_default", false}});
    }

    Json batches = Json::array();
    const int batchCount = random() % 3 == 0 ? 2 : 1;
    for (int b = 0; b < batchCount; ++b) {
        char expiry[16];
        std::snprintf(expiry, sizeof expiry, "20%02d-%02d-%02d", 26 + b, 1 + int(random() % 12), 1 + int(random() % 28));
        batches.push_back({{"id", index * 4 + b}, {"batch_no", "B" + digits(random, 7)}, {"expiry_date", expiry},
            {"quantity", int(random() % 500)}, {"sale_price", markUp(cost, 1.3)}});
    }

    Json product = Json{{"id", index + 1},
        {"name", std::string(medicine.arabic) + " " + strength + " - " + medicine.english},
        {"code", "P" + std::to_string(100000 + index)},
        {"barcode", barcode},
        {"description", index % 3 == 0 ? std::string("يحفظ بعيداً عن الضوء - ") + medicine.english : ""},
        {"base_unit_name", "حبة"},
        {"cost_price", cost},
        {"sale_price", markUp(cost, 1.3)},
        {"stock_quantity", int(random() % 2000)},
        {"min_stock_alert", 10},
        {"category_id", 1 + index % 9},
        {"category_name", medicine.category},
        {"supplier_id", 1 + supplier},
        {"supplier_name", suppliers[supplier]},
        {"is_active", random() % 20 != 0},
        {"track_batches", true},
        {"track_expiry", true},
        {"updated_at", "2026-01-15T09:30:12.000000Z"},
        {"units", std::move(units)},
        {"batches", std::move(batches)}};
    if (random() % 4 == 0)
        product["discount_price"] = markUp(cost, 1.2);
    if (index % 2 == 0)
        product["image_path"] = "https://cdn.retail.example/products/" + std::to_string(index + 1) + ".jpg";
    return product;
}

Json makeCatalog(int products)
{
    std::mt19937 random(20260115);
    Json lookups = Json::array();
    for (int i = 0; i < 9; ++i)
        lookups.push_back({{"id", i + 1}, {"name", medicines[i].category}});
    Json data = Json::array();
    for (int i = 0; i < products; ++i)
        data.push_back(makeProduct(i, random));
    return Json{{"schema_version", 3}, {"user_id", 12}, {"company_id", 3}, {"branch_id", 7},
        {"synced_at", "2026-01-15T09:30:12.000000Z"}, {"full_synced_at", "2026-01-15T09:30:12.000000Z"},
        {"categories", lookups}, {"suppliers", lookups}, {"pending_operations", Json::array()},
        {"data", std::move(data)}};
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// One catalog file per size (user 12, company 3, branch = the size), where the catalog store
// looks for it, written once through the safe replacement.
const QString& catalogFile(int products)
{
    static std::map<int, QString> files;
    auto found = files.find(products);
    if (found == files.end()) {
        const QString catalogs = folder().filePath(QStringLiteral("pemu_retail/catalog"));
        QDir().mkpath(catalogs);
        const QString path = QDir(catalogs).filePath(QStringLiteral("u12_c3_b%1.json").arg(products));
        DeviceFiles::writeJsonSync(path, makeCatalog(products));
        found = files.emplace(products, path).first;
    }
    return found->second;
}

bool dataIsList(const Json& document)
{
    const auto data = document.find("data");
    return data != document.end() && data->is_array();
}

void setSizeCounter(benchmark::State& state, const QString& path)
{
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
}

// Freeing a document of 50k products takes a while too; it is left out of the read figures.
void discard(benchmark::State& state, std::optional<Json>& document)
{
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
}

void BM_ReadCold(benchmark::State& state)
{
    const QString& path = catalogFile(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        dropFromPageCache(path);
        state.ResumeTiming();
        auto document = DeviceFiles::readJsonObjectSync(path, true, dataIsList);
        discard(state, document);
    }
    setSizeCounter(state, path);
}

void BM_ReadWarm(benchmark::State& state)
{
    const QString& path = catalogFile(int(state.range(0)));
    DeviceFiles::readBytesSync(path);
    for (auto _ : state) {
        auto document = DeviceFiles::readJsonObjectSync(path, true, dataIsList);
        discard(state, document);
    }
    setSizeCounter(state, path);
}

// The store's read as a screen's first show meets it: nothing of the catalog held in memory
// (the store's own cache emptied), the file's pages dropped (cold) or cached (warm). The
// previous round's products are freed on a worker before the next round starts.
void storeRead(benchmark::State& state, bool cold)
{
    const int count = int(state.range(0));
    const QString& path = catalogFile(count);
    const RetailCatalogStore store;
    for (auto _ : state) {
        state.PauseTiming();
        pemu::CatalogFileCache::clear();
        pemu::WorkerPool::shared().waitForIdle();
        if (cold)
            dropFromPageCache(path);
        state.ResumeTiming();
        const CatalogSnapshot snapshot = pemu::test::awaitTask(store.readSnapshot(12, 3, count));
        benchmark::DoNotOptimize(snapshot.data().size());
        state.PauseTiming();
        pemu::CatalogFileCache::clear();
        state.ResumeTiming();
    }
    setSizeCounter(state, path);
}

void BM_StoreReadCold(benchmark::State& state) { storeRead(state, true); }
void BM_StoreReadWarm(benchmark::State& state) { storeRead(state, false); }

// Encoding plus the safe replacement with both fsyncs.
void BM_Write(benchmark::State& state)
{
    const QString& path = catalogFile(int(state.range(0)));
    const Json document = DeviceFiles::readJsonObjectSync(path, true).value();
    for (auto _ : state)
        DeviceFiles::writeJsonSync(path, document);
    setSizeCounter(state, path);
}

// The parts of the figures above.

void BM_PartBytesCold(benchmark::State& state)
{
    const QString& path = catalogFile(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        dropFromPageCache(path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(DeviceFiles::readBytesSync(path));
    }
}

void BM_PartBytesWarm(benchmark::State& state)
{
    const QString& path = catalogFile(int(state.range(0)));
    DeviceFiles::readBytesSync(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(DeviceFiles::readBytesSync(path));
}

void BM_PartParse(benchmark::State& state)
{
    const QByteArray bytes = DeviceFiles::readBytesSync(catalogFile(int(state.range(0)))).value();
    for (auto _ : state) {
        std::optional<Json> document = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
        discard(state, document);
    }
}

void BM_PartEncode(benchmark::State& state)
{
    const Json document = DeviceFiles::readJsonObjectSync(catalogFile(int(state.range(0))), true).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(document.dump());
}

void BM_PartReplace(benchmark::State& state)
{
    const QString& path = catalogFile(int(state.range(0)));
    const QByteArray bytes = DeviceFiles::readBytesSync(path).value();
    for (auto _ : state)
        DeviceFiles::replaceSync(path, bytes);
}

// One object with many keys (a server answer or a file keyed by id): each key must not cost
// a scan of the keys before it.
void BM_ManyKeysParse(benchmark::State& state)
{
    std::string text = "{";
    for (long i = 0; i < state.range(0); ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    for (auto _ : state) {
        std::optional<Json> document = pemu::parseJsonFast(text);
        discard(state, document);
    }
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_StoreReadCold)->Apply(sizes);
BENCHMARK(BM_StoreReadWarm)->Apply(sizes);
BENCHMARK(BM_ReadCold)->Apply(sizes);
BENCHMARK(BM_ReadWarm)->Apply(sizes);
BENCHMARK(BM_Write)->Apply(sizes);
BENCHMARK(BM_PartBytesCold)->Apply(sizes);
BENCHMARK(BM_PartBytesWarm)->Apply(sizes);
BENCHMARK(BM_PartParse)->Apply(sizes);
BENCHMARK(BM_PartEncode)->Apply(sizes);
BENCHMARK(BM_PartReplace)->Apply(sizes);
BENCHMARK(BM_ManyKeysParse)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The store's reads are awaited on an event loop, as on the app's UI thread.
    QCoreApplication application(argc, argv);
    pemu::PlatformServices::setApplicationSupportFolderForTesting(folder().path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
