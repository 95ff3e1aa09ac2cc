/*
 * Judges one product's stock, expiry and sales from its JSON and words the result. Fields are read
 * through a few tolerant helpers, so a missing or mistyped number becomes a default and an
 * unreadable date becomes no date. The yes-or-no rules build on those readers, and stockStatus
 * asks them in a fixed order. The current day is a parameter of the rules that need it, which
 * keeps them repeatable; today() alone reads the clock.
 */
#include "features/inventory/InventoryRules.h"

#include "core/widgets/BidiText.h"
#include "core/util/NumberText.h"
#include "core/util/UtcTime.h"
#include "features/catalog/CatalogValues.h"

#include <QDateTime>

#include <cmath>

namespace pemu::inventory {

namespace {

// Inclusive: on 1 March a batch that expires on 31 March is 30 days away and still counts as
// expiring.
constexpr qint64 kExpiringDays = 30;
// Inclusive too: a last sale on 1 January 2026 makes a stocked product stagnant on 1 April, day
// 90, but not on 31 March, day 89.
constexpr qint64 kStagnantDays = 90;

// A finite number, else nothing: a value that cannot be shown as a number is treated as absent.
std::optional<double> finiteNumber(const Json* value)
{
    // A number written as a string, such as "12", is not a JSON number and so falls to the
    // caller's default.
    if (value == nullptr || !value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    // A NaN would fail both the "out" and the "low" comparison and so pass for available stock.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

// Calls visit for the object elements in their stored order. There is no early stop, so a visitor
// that has its answer must ignore the rest itself.
template <typename Visit>
void forEachBatch(const Json& product, Visit visit)
{
    const Json* batches = memberOf(product, "batches");
    if (batches == nullptr || !batches->is_array())
        return;
    for (const Json& batch : *batches) {
        if (batch.is_object())
            visit(batch);
    }
}

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

std::optional<QDate> calendarDate(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    // A view into the string held by value: trimming moves its start without copying or changing
    // the JSON.
    std::string_view text = value.get_ref<const std::string&>();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // Guards the fixed positions read below, which run from 0 to 9.
    if (text.size() < 10)
        return std::nullopt;
    // Reads count digits as a number, or gives -1 at the first other character: "03" gives 0, then
    // 3, while "0x" gives -1. Signs and blanks inside a field are refused in this way.
    auto digits = [&](std::size_t from, std::size_t count) {
        int number = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            number = number * 10 + (text[i] - '0');
        }
        return number;
    };
    if (text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    // Refuses days that do not exist, such as 30 February.
    if (!date.isValid())
        return std::nullopt;
    // A date alone needs nothing more; a longer text must be a whole date-time to count. The
    // common case is checked here, without a time-zone conversion, for 50,000 products a read.
    const std::string_view rest = text.substr(10);
    // The parse result serves as a yes or no; the returned date stays the one written in the first
    // ten characters.
    const bool blankOnly = rest.find_first_not_of(" \t") == std::string_view::npos;
    if (!blankOnly && !UtcTime::parse(text))
        return std::nullopt;
    return date;
}

std::optional<QDate> calendarDate(const Json* valueOrNull)
{
    return valueOrNull == nullptr ? std::nullopt : calendarDate(*valueOrNull);
}

QDate today()
{
    return QDate::currentDate();
}

double quantity(const Json& product)
{
    return finiteNumber(memberOf(product, "stock_quantity")).value_or(0.0);
}

double threshold(const Json& product)
{
    // Without a threshold of its own, a product with 10 in stock is low and one with 11 is not.
    return finiteNumber(memberOf(product, "min_stock_alert")).value_or(10.0);
}

double batchQuantity(const Json& batch)
{
    return finiteNumber(memberOf(batch, "quantity")).value_or(0.0);
}

bool isOutOfStock(const Json& product)
{
    // Negative stock counts as out as well, so "out" and "low" cannot both hold.
    return quantity(product) <= 0;
}

bool isLowStock(const Json& product)
{
    const double stock = quantity(product);
    return stock > 0 && stock <= threshold(product);
}

bool isExpiredBatch(const Json& batch, QDate today)
{
    // An empty batch has nothing left to expire, so its date is not even read.
    if (batchQuantity(batch) <= 0)
        return false;
    const std::optional<QDate> expiry = calendarDate(memberOf(batch, "expiry_date"));
    // Strictly before: a batch is still good on its expiry day and counts as expiring then.
    return expiry && *expiry < today;
}

bool isExpiringBatch(const Json& batch, QDate today)
{
    if (batchQuantity(batch) <= 0)
        return false;
    const std::optional<QDate> expiry = calendarDate(memberOf(batch, "expiry_date"));
    // Counted in calendar days, so a change of daylight-saving time inside the window moves
    // neither end.
    return expiry && *expiry >= today && today.daysTo(*expiry) <= kExpiringDays;
}

bool hasExpiry(const Json& product, bool expired, QDate today)
{
    bool found = false;
    forEachBatch(product, [&](const Json& batch) {
        // Once found is true the short circuit skips the date parsing for the remaining batches.
        found = found || (expired ? isExpiredBatch(batch, today) : isExpiringBatch(batch, today));
    });
    return found;
}

int batchCount(const Json& product)
{
    int count = 0;
    forEachBatch(product, [&](const Json&) { ++count; });
    return count;
}

bool isStagnant(const Json& product, QDate today)
{
    if (quantity(product) <= 0)
        return false;
    const Json* history = memberOf(product, "sales_history_available");
    // The value must be the JSON boolean true; a 1 or the text "true" does not count.
    if (history == nullptr || *history != true)
        return false;
    const std::optional<QDate> lastSale = calendarDate(memberOf(product, "last_sold_at"));
    return lastSale && lastSale->daysTo(today) >= kStagnantDays;
}

std::string nearestExpiry(const Json& product)
{
    // Compares texts, which for zero-padded year-month-day dates is also date order: "2026-03-01"
    // comes before "2026-11-15". Past dates take part, so the result can be one that has already
    // gone by.
    std::string nearest;
    forEachBatch(product, [&](const Json& batch) {
        if (batchQuantity(batch) <= 0)
            return;
        const Json* expiry = memberOf(batch, "expiry_date");
        if (expiry == nullptr || expiry->is_null())
            return;
        std::string text = valueText(*expiry);
        // An empty nearest means none found yet, which is why empty texts must not be stored in
        // it.
        if (!text.empty() && (nearest.empty() || text < nearest))
            nearest = std::move(text);
    });
    return nearest.empty() ? std::string(kNoExpiry) : nearest;
}

QString salesActivityText(const Json& product, QDate today, PemuLanguage language)
{
    const Json* history = memberOf(product, "sales_history_available");
    // Tested first, so that a product whose sales data has not arrived is not reported as never
    // sold.
    if (history == nullptr || *history != true)
        return t(language, "بيانات البيع تحتاج مزامنة", "Sales data needs sync", "داتای فرۆشتن پێویستی بە هاوکاتکردنەوە هەیە");
    const std::optional<QDate> lastSale = calendarDate(memberOf(product, "last_sold_at"));
    if (!lastSale)
        return t(language, "لم يُبع بعد", "Never sold", "هێشتا نەفرۆشراوە");
    // Stagnant needs stock, so a sold-out product with an old sale goes on to the line with its
    // last sale date.
    if (isStagnant(product, today))
        return t(language, "راكد · 90+ يوم", "Stagnant · 90+ days", "ڕاکد · 90+ ڕۆژ");
    // Isolated so that the digits and hyphens of the date keep their order inside right-to-left
    // text.
    return t(language, "آخر بيع", "Last sale", "دوایین فرۆشتن") + QStringLiteral(": ") + bidi::isolated(dateText(*lastSale));
}

StockStatus stockStatus(const Json& product, QDate today)
{
    // An expired batch outranks everything, even a stock quantity of 0. Low comes before expiring:
    // 5 pieces with a threshold of 10 and a batch that ends next week give low.
    if (hasExpiry(product, true, today))
        return StockStatus::expired;
    if (isOutOfStock(product))
        return StockStatus::out;
    if (isLowStock(product))
        return StockStatus::low;
    if (hasExpiry(product, false, today))
        return StockStatus::expiring;
    return StockStatus::available;
}

QString quantityText(double value)
{
    return QString::fromStdString(fixedText(value, isWholeAmount(value) ? 0 : 2));
}

}  // namespace pemu::inventory
