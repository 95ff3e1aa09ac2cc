/*
 * Reads single values out of loosely typed JSON records. The readers of options, session, queue
 * entries and page meta go through field(), which answers null for what is absent, and each turns
 * that null into its own default. Nothing is kept between calls.
 */
#include "features/sales/SalesValues.h"

#include "core/util/DeviceDocument.h"
#include "core/util/NumberText.h"

#include <algorithm>
#include <limits>

namespace pemu::sales {

double num(const Json& value)
{
    return lenientNumber(value);
}

const Json& field(const Json& record, const char* key)
{
    // A static null can be returned by reference. A found value's reference lives only as long as
    // the record, so never pass a temporary.
    static const Json missing;
    if (!record.is_object())
        return missing;
    const auto it = record.find(key);
    return it == record.end() ? missing : *it;
}

int baseDecimals(const Json& options)
{
    const std::optional<long long> decimals = truncatedInteger(field(options, "base_decimals"));
    // Clamped before the cast, so a huge number cannot wrap: 12 gives 8, -3 gives 0.
    return static_cast<int>(std::clamp<long long>(decimals.value_or(0), 0, 8));
}

QString money(double amount, const Json& options)
{
    return QString::fromStdString(fixedText(amount, baseDecimals(options)));
}

QString baseCurrency(const Json& options)
{
    const Json& code = field(options, "base_currency");
    if (code.is_null())
        return QStringLiteral("IQD");
    return QString::fromStdString(valueText(code));
}

long long sessionId(const Json& session)
{
    return truncatedInteger(field(session, "id")).value_or(0);
}

int queueCount(const Json& queue, const char* state)
{
    if (!queue.is_array())
        return 0;
    return static_cast<int>(std::count_if(queue.begin(), queue.end(), [state](const Json& entry) {
        const Json& value = field(entry, "state");
        // The type test comes first because get<std::string>() throws on anything but a string.
        return value.is_string() && value.get<std::string>() == state;
    }));
}

std::optional<double> typedAmount(const QString& text)
{
    return parseNumberText(text.trimmed().toStdString());
}

int metaPage(const Json& meta, const char* key, int fallback)
{
    const std::optional<long long> page = truncatedInteger(field(meta, key));
    // Checked before narrowing: 3000000000 gives the fallback, while 0 and negative pages pass
    // through.
    if (!page || *page < std::numeric_limits<int>::min() || *page > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*page);
}

}  // namespace pemu::sales
