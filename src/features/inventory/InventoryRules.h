#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"

#include <QDate>
#include <QString>

#include <optional>
#include <string>

// The stock rules of the inventory screen and its printed report. Each reads one catalog
// product (and "today") and nothing else, so the screen, the report and the tests agree.
namespace pemu::inventory {

// The date a text such as "2026-03-01" or "2026-03-01T10:00:00Z" names, as written (no
// conversion to local time); nothing for a value that is no ISO-8601 date or date-time.
std::optional<QDate> calendarDate(const Json& value);
std::optional<QDate> calendarDate(const Json* valueOrNull);

// The present local date.
QDate today();

// "stock_quantity", 0 when absent or unreadable (no number, or not finite).
double quantity(const Json& product);
// "min_stock_alert", 10 when absent or unreadable.
double threshold(const Json& product);
// A batch's "quantity", 0 when absent or unreadable.
double batchQuantity(const Json& batch);

bool isOutOfStock(const Json& product);
// Above 0 and at most the threshold: a threshold of 0 never gives low stock.
bool isLowStock(const Json& product);

// The batch has stock and a readable expiry date before today.
bool isExpiredBatch(const Json& batch, QDate today);
// The batch has stock and a readable expiry date from today to 30 days on, both included.
bool isExpiringBatch(const Json& batch, QDate today);
// With expired true, whether some batch is expired; with false, whether some batch is expiring.
bool hasExpiry(const Json& product, bool expired, QDate today);

// The number of batch records (object elements of "batches"), with or without stock.
int batchCount(const Json& product);

// In stock, sales history available, and last sold 90 or more whole days before today.
bool isStagnant(const Json& product, QDate today);

// The smallest "expiry_date" text of the batches with stock, readable as a date or not;
// "9999-12-31" when there is none.
std::string nearestExpiry(const Json& product);
inline constexpr const char* kNoExpiry = "9999-12-31";

// "Sales data needs sync", "Never sold", "Stagnant · 90+ days" or "Last sale: YYYY-MM-DD".
QString salesActivityText(const Json& product, QDate today, PemuLanguage language);

// The first that applies, in this order of precedence.
enum class StockStatus { expired, out, low, expiring, available };
StockStatus stockStatus(const Json& product, QDate today);

// Whole values without decimals (12, -3, 0), others with two (2.50).
QString quantityText(double value);

}  // namespace pemu::inventory
