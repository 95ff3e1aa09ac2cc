/*
 * Generates the demo catalog and its branch stock from small tables and a seeded number generator,
 * and converts between microsecond times and ISO text. Each product and each product-branch pair
 * starts its own generator from its ids, so the draws repeat on every run. The draws are taken in
 * a fixed sequence, so adding, removing or moving one changes the values that follow it. Dates are
 * offsets from the time passed in and therefore move with it.
 */
#include "devserver/CatalogSeed.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

namespace pemu::devserver {

namespace {

constexpr long long kMicrosPerDay = 86'400'000'000LL;

// Both indexes count from 0, while the category ids handed out count from 1; products() adds the
// 1.
struct Drug {
    const char* english;
    const char* arabic;
    int category;  // index into categories()
    int form;      // index into kForms
};

// The factor is how many base units the unit holds, so a Strip of 10 equals ten Tablets.
struct UnitShape {
    const char* english;
    const char* arabic;
    double factor;
};

struct Form {
    const char* english;
    const char* arabic;
    UnitShape base;
    std::array<UnitShape, 2> extra;  // factor 0: none
};

// Drugs refer to these rows by position, and products() tests for row 5 (Drops) by number, so new
// forms belong at the end.
constexpr Form kForms[] = {
    {"Tablets", "أقراص", {"Tablet", "حبة", 1}, {{{"Strip", "شريط", 10}, {"Box", "علبة", 30}}}},
    {"Capsules", "كبسول", {"Capsule", "كبسولة", 1}, {{{"Strip", "شريط", 10}, {"Box", "علبة", 20}}}},
    {"Syrup", "شراب", {"Bottle", "قنينة", 1}, {{{"Carton", "كرتونة", 12}, {"", "", 0}}}},
    {"Cream", "كريم", {"Tube", "أنبوب", 1}, {{{"Box", "علبة", 10}, {"", "", 0}}}},
    {"Injection", "حقن", {"Ampoule", "أمبولة", 1}, {{{"Box", "علبة", 5}, {"", "", 0}}}},
    {"Drops", "قطرة", {"Bottle", "قنينة", 1}, {{{"", "", 0}, {"", "", 0}}}},
    {"Sachets", "أكياس", {"Sachet", "كيس", 1}, {{{"Box", "علبة", 10}, {"", "", 0}}}},
};

constexpr Drug kDrugs[] = {
    {"Paracetamol", "باراسيتامول", 0, 0},       {"Ibuprofen", "ايبوبروفين", 0, 0},
    {"Diclofenac", "ديكلوفيناك", 0, 4},         {"Aspirin", "اسبرين", 4, 0},
    {"Amoxicillin", "اموكسيسيلين", 1, 1},       {"Azithromycin", "ازيثرومايسين", 1, 1},
    {"Ciprofloxacin", "سيبروفلوكساسين", 1, 0},  {"Metronidazole", "ميترونيدازول", 1, 0},
    {"Cefixime", "سيفكسيم", 1, 2},              {"Omeprazole", "اوميبرازول", 2, 1},
    {"Esomeprazole", "ايسوميبرازول", 2, 0},     {"Domperidone", "دومبيريدون", 2, 0},
    {"Loperamide", "لوبيراميد", 2, 1},          {"Oral Rehydration Salts", "أملاح الإرواء الفموي", 2, 6},
    {"Metformin", "ميتفورمين", 3, 0},           {"Gliclazide", "جليكلازايد", 3, 0},
    {"Insulin Glargine", "انسولين جلارجين", 3, 4}, {"Sitagliptin", "سيتاجليبتين", 3, 0},
    {"Amlodipine", "املوديبين", 4, 0},          {"Atorvastatin", "اتورفاستاتين", 4, 0},
    {"Losartan", "لوسارتان", 4, 0},             {"Bisoprolol", "بيسوبرولول", 4, 0},
    {"Clopidogrel", "كلوبيدوجريل", 4, 0},       {"Furosemide", "فوروسيمايد", 4, 0},
    {"Vitamin C", "فيتامين سي", 5, 6},          {"Vitamin D3", "فيتامين د3", 5, 5},
    {"Folic Acid", "حمض الفوليك", 5, 0},        {"Ferrous Sulfate", "كبريتات الحديدوز", 5, 2},
    {"Omega 3", "اوميغا 3", 5, 1},              {"Multivitamin", "فيتامينات متعددة", 5, 0},
    {"Cetirizine", "سيتريزين", 6, 2},           {"Loratadine", "لوراتادين", 6, 0},
    {"Montelukast", "مونتيلوكاست", 6, 0},       {"Hydrocortisone", "هيدروكورتيزون", 7, 3},
    {"Fusidic Acid", "حمض الفيوسيديك", 7, 3},   {"Clotrimazole", "كلوتريمازول", 7, 3},
    {"Betamethasone", "بيتاميثازون", 7, 3},     {"Salbutamol", "سالبيوتامول", 10, 2},
    {"Ambroxol", "امبروكسول", 10, 2},           {"Saline Nasal", "محلول ملحي للأنف", 10, 5},
    {"Chlorhexidine", "كلورهيكسيدين", 11, 2},   {"Povidone Iodine", "بوفيدون اليود", 8, 2},
    {"Paediatric Paracetamol", "باراسيتامول للأطفال", 9, 2}, {"Zinc", "زنك", 9, 2},
};

// Runs parallel to the Arabic list below: one drawn index picks from both, and the range comes
// from this list alone, so the two must keep the same length and order.
constexpr const char* kStrengths[] = {"5 mg", "10 mg", "20 mg", "40 mg", "50 mg", "100 mg", "250 mg", "500 mg", "1 g"};
constexpr const char* kStrengthsArabic[] = {"5 ملغ", "10 ملغ", "20 ملغ", "40 ملغ", "50 ملغ", "100 ملغ", "250 ملغ", "500 ملغ", "1 غم"};

struct Maker {
    const char* english;
    const char* arabic;
};

constexpr Maker kMakers[] = {
    {"Hikma", "حكمة"},          {"Pioneer", "بايونير"},    {"SDI", "سامراء"},    {"Julphar", "جلفار"},
    {"Spimaco", "سبيماكو"},     {"Tabuk", "تبوك"},         {"Amman Pharma", "أدوية عمان"},
    {"Al-Hayat", "الحياة"},     {"Dar Al Dawa", "دار الدواء"}, {"Sanofi", "سانوفي"},
};

// splitmix64: the same numbers on every platform, so a product depends only on its id.
struct Random {
    std::uint64_t state;

    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The bound must be above 0, as it is the divisor of the remainder. Results run from 0 to
    // bound - 1.
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }
    // chance(3) is true for the draws 0, 1 and 2 out of 0 to 99.
    bool chance(int percent) { return below(100) < percent; }
};

// A price in whole 250-dinar steps.
double roundedPrice(double value)
{
    // The lower limit keeps small amounts from rounding to 0: 100 / 250 rounds to 0 steps, yet the
    // result is 250. A price meant to be 0 must therefore not pass through here.
    return std::max(250.0, std::round(value / 250.0) * 250.0);
}

// Pads the number to 12 digits and appends the check digit, weighting the digits 1 and 3 in turn.
// For 626000000007 the sum is 6 + 6 + 6 + 21 = 39, so the check digit is 1 and the code is
// 6260000000071.
std::string ean13(std::uint64_t number)
{
    char digits[14];
    std::snprintf(digits, sizeof digits, "%012llu", static_cast<unsigned long long>(number % 1'000'000'000'000ull));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten; otherwise the
    // character after '9' would be written.
    digits[12] = static_cast<char>('0' + (10 - sum % 10) % 10);
    digits[13] = '\0';
    return digits;
}

std::string dateText(long long micros)
{
    const std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    return text;
}

}  // namespace

std::vector<CatalogLookupItem> CatalogSeed::categories()
{
    return {{1, "مسكنات وخافضات حرارة"}, {2, "مضادات حيوية"},      {3, "أدوية الجهاز الهضمي"},
            {4, "أدوية السكري"},          {5, "أدوية القلب والضغط"}, {6, "فيتامينات ومكملات"},
            {7, "أدوية الحساسية"},        {8, "أدوية جلدية"},        {9, "مستلزمات طبية"},
            {10, "العناية بالطفل"},        {11, "أدوية الجهاز التنفسي"}, {12, "العناية الشخصية"}};
}

// products() draws supplier ids from 1 to the size of this list, so the ids must stay consecutive
// from 1. A different size also changes which supplier each product gets.
std::vector<CatalogLookupItem> CatalogSeed::suppliers()
{
    return {{1, "مذخر الشفاء"},           {2, "Pioneer Pharmaceuticals"}, {3, "شركة الرافدين للأدوية"},
            {4, "Hikma Pharmaceuticals"}, {5, "مذخر بغداد"},              {6, "SDI سامراء"},
            {7, "Julphar"},               {8, "مذخر النور"}};
}

// Builds products with ids 1 to count. The drug follows from the id in rotation and the rest
// mostly from draws, so a larger count adds products at the end without changing the earlier ones,
// given the same nowMicros.
std::vector<CatalogItem> CatalogSeed::products(int count, long long nowMicros)
{
    std::vector<CatalogItem> items;
    // A negative count would become an enormous size after the cast; clamped to 0 it reserves
    // nothing, and the loop does not run.
    items.reserve(static_cast<std::size_t>(std::max(count, 0)));
    constexpr int drugCount = static_cast<int>(std::size(kDrugs));
    constexpr int strengthCount = static_cast<int>(std::size(kStrengths));
    constexpr int makerCount = static_cast<int>(std::size(kMakers));
    const int supplierCount = static_cast<int>(suppliers().size());
    // Unit ids run on across all products, so a unit's id depends on how many units the products
    // before it have.
    long long unitId = 1;
    for (int i = 1; i <= count; ++i) {
        // A fresh generator for each product keeps a change in one product's number of draws from
        // reaching the next product.
        Random random{0xC0FFEEull * 1'000'003ull + static_cast<std::uint64_t>(i)};
        const Drug& drug = kDrugs[(i - 1) % drugCount];
        const Form& form = kForms[drug.form];
        const int strength = random.below(strengthCount);
        const Maker& maker = kMakers[random.below(makerCount)];
        // One draw sets the language of the name and the unit names together; the description gets
        // the name in the other language.
        const bool arabic = random.chance(50);

        CatalogItem item;
        item.id = i;
        const std::string english = std::string(drug.english) + " " + kStrengths[strength] + " " + form.english + " (" + maker.english + ")";
        const std::string arabicName = std::string(drug.arabic) + " " + kStrengthsArabic[strength] + " " + form.arabic + " - " + maker.arabic;
        item.name = arabic ? arabicName : english;
        item.description = arabic ? english : arabicName;
        char code[16];
        std::snprintf(code, sizeof code, "PH-%06d", i);
        item.code = code;
        item.sku = "SKU-" + std::to_string(100000 + i);
        // The multiplier 7 keeps the numbers distinct for each id, and the leading 626 keeps them
        // apart from the extra units' codes, which begin with 726.
        item.barcode = ean13(6'260'000'000ull * 100 + static_cast<std::uint64_t>(i) * 7);
        item.baseUnitName = arabic ? form.base.arabic : form.base.english;
        item.costPrice = roundedPrice(250.0 + random.below(60) * 250.0);
        // The markup is 20 to 49 percent, rounded to a price step of its own. A cost of 1000 at 20
        // percent gives 200, which rounds to 250, so the sale price is 1250.
        item.salePrice = item.costPrice + roundedPrice(item.costPrice * (0.2 + random.below(30) / 100.0));
        if (random.chance(3))
            item.salePrice = 0;  // not priced yet
        if (random.chance(10))
            item.discountPrice = roundedPrice(item.salePrice * 0.9);
        item.minStockAlert = 5 + random.below(4) * 5;
        item.categoryId = drug.category + 1;
        // The second draw happens only when the first one grants a supplier; about 5 in 100
        // products have none.
        item.supplierId = random.chance(95) ? std::optional<long long>(1 + random.below(supplierCount)) : std::nullopt;
        item.isActive = !random.chance(2);
        // The draw is skipped for every form but Drops, since the left side already decides; the
        // other forms always track expiry.
        item.trackExpiry = drug.form != 5 || random.chance(50);
        item.trackBatches = random.chance(70);
        // Falls within the 90 days before nowMicros and never reaches it, because the remainder
        // stays below 90 days.
        item.updatedAtMicros = nowMicros - kMicrosPerDay * 90 + static_cast<long long>(random.next() % (90ull * 86'400'000'000ull));

        // The base unit comes first, with factor 1 and the product's own price and barcode.
        item.units.push_back({unitId++, item.baseUnitName, 1, item.salePrice, item.barcode, true});
        for (const UnitShape& extra : form.extra) {
            if (extra.factor <= 0)
                continue;
            // Larger units cost 5 percent less per piece: at 1000 a tablet, a strip of 10 is 9500
            // and not 10000. An unpriced product skips the rounding, which would raise its 0 to
            // 250.
            const double price = item.salePrice == 0 ? 0 : roundedPrice(item.salePrice * extra.factor * 0.95);
            item.units.push_back({unitId, arabic ? extra.arabic : extra.english, extra.factor, price,
                                  ean13(7'260'000'000ull * 100 + static_cast<std::uint64_t>(unitId) * 3), false});
            // Raised only after the push because the id and the barcode both use the same value.
            ++unitId;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Computes the starting stock of a product in a branch without storing anything. The draws depend
// on the two ids, but the quantity also follows the item's minStockAlert, and batches appear only
// when the item tracks them.
BranchStock CatalogSeed::stockFor(const CatalogItem& item, long long branchId, long long nowMicros)
{
    BranchStock stock;
    if (!item.seeded)
        return stock;
    Random random{static_cast<std::uint64_t>(item.id) * 7919ull + static_cast<std::uint64_t>(branchId) * 104729ull};
    // One roll splits products into 6 percent out of stock, 12 percent low and 82 percent well
    // stocked. Low means 1 up to the alert level; the rest start at 10 above it, so the groups do
    // not overlap.
    const int roll = random.below(100);
    if (roll < 6) {
        stock.quantity = 0;  // out of stock
    } else if (roll < 18) {
        stock.quantity = 1 + random.below(static_cast<int>(item.minStockAlert));  // low
    } else {
        stock.quantity = item.minStockAlert + 10 + random.below(400);
    }
    // A product without batch tracking still keeps its quantity; only the batch list stays empty.
    if (!item.trackBatches || stock.quantity <= 0)
        return stock;

    const int batchCount = 1 + random.below(3);
    double left = stock.quantity;
    // The loop stops early once nothing is left, so a quantity of 1 makes one batch even if three
    // were drawn and no batch is empty.
    for (int b = 0; b < batchCount && left > 0; ++b) {
        BatchStock batch;
        // The last digit is the batch index, at most 2, and the branch sits above eight digits:
        // product 12, branch 3, index 1 gives 300000121. Ids stay distinct between branches for
        // product ids below 10,000,000.
        batch.id = item.id * 10 + b + branchId * 100'000'000LL;
        char batchNo[64];
        std::snprintf(batchNo, sizeof batchNo, "B%lld-%lld-%d", item.id, branchId, b + 1);
        batch.batchNo = batchNo;
        const int when = random.below(100);
        // Days from now: -120 to -1 for 5 percent of batches, 0 to 29 for 8 percent, and 60 to 959
        // for the rest.
        long long days;
        if (when < 5)
            days = -(1 + random.below(120));  // expired
        else if (when < 13)
            days = random.below(30);          // expiring within 30 days
        else
            days = 60 + random.below(900);
        batch.expiryDate = dateText(nowMicros + days * kMicrosPerDay);
        // Each batch takes half of what is left, rounded down but at least 1, and the last takes
        // the remainder, so the batches add up to the stock: 25 in three batches becomes 12, 6 and
        // 7.
        batch.quantity = b + 1 == batchCount ? left : std::max(1.0, std::floor(left / 2));
        left -= batch.quantity;
        batch.salePrice = item.salePrice;
        stock.batches.push_back(std::move(batch));
    }
    return stock;
}

std::string isoMicros(long long micros)
{
    long long seconds = micros / 1'000'000;
    long long fraction = micros % 1'000'000;
    // Division truncates toward zero, so times before 1970 need a borrowed second: -1 becomes
    // second -1 with fraction 999999, which prints as 23:59:59.999999 on the day before.
    if (fraction < 0) {
        fraction += 1'000'000;
        --seconds;
    }
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
    return text;
}

// Reads a date, optionally followed by a time, a fraction and a zone, and gives microseconds since
// 1970 in UTC. A date alone means midnight, and a time without a zone is taken as UTC. Leftover
// text yields an empty result.
std::optional<long long> parseIsoMicros(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int used = 0;
    // The consumed length must be exactly 10, which refuses short forms such as 2024-1-5 that
    // sscanf would accept.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || used != 10)
        return std::nullopt;
    std::size_t at = 10;
    long long fraction = 0;
    long long offsetSeconds = 0;
    if (at < text.size()) {
        if (text[at] != 'T' && text[at] != ' ')
            return std::nullopt;
        int timeUsed = 0;
        if (std::sscanf(text.c_str() + at + 1, "%2d:%2d:%2d%n", &hour, &minute, &second, &timeUsed) != 3 || timeUsed != 8)
            return std::nullopt;
        // Steps over the separator and the eight characters of the time, to position 19.
        at += 9;
        if (at < text.size() && text[at] == '.') {
            ++at;
            int digits = 0;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                // Digits past the sixth are read but dropped, so finer fractions are cut and not
                // rounded.
                if (digits < 6) {
                    fraction = fraction * 10 + (text[at] - '0');
                    ++digits;
                }
                ++at;
            }
            if (digits == 0)
                return std::nullopt;
            // Scales a short fraction up to microseconds: .5 is read as 5 with one digit, and five
            // more rounds make it 500000.
            while (digits++ < 6)
                fraction *= 10;
        }
        if (at < text.size()) {
            if (text[at] == 'Z' && at + 1 == text.size()) {
                at = text.size();
            } else if ((text[at] == '+' || text[at] == '-') && text.size() == at + 6 && text[at + 3] == ':') {
                const int hours = std::atoi(text.substr(at + 1, 2).c_str());
                const int minutes = std::atoi(text.substr(at + 4, 2).c_str());
                offsetSeconds = (text[at] == '+' ? 1 : -1) * (hours * 3600LL + minutes * 60LL);
                at = text.size();
            } else {
                return std::nullopt;
            }
        }
    }
    // Checked here because timegm does not refuse odd fields but carries them over, turning month
    // 13 into the next January. Second 60 is let through for leap seconds.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm reads the fields as UTC whatever the machine's time zone. The offset is subtracted
    // because local time runs ahead of UTC by it: 12:00:00+03:00 is 09:00:00 UTC.
    const long long seconds = static_cast<long long>(timegm(&utc)) - offsetSeconds;
    return seconds * 1'000'000 + fraction;
}

}  // namespace pemu::devserver
