/*
 * Reads paged list answers leniently: a missing key, or a record that is not an object, gives an
 * empty or default value. The field lookups share one helper that yields null for what is absent,
 * and the page functions and both views build their defaults on that null. The views hold only a
 * reference, so they read the caller's record at each call.
 */
#include "core/api/ListPage.h"

#include "core/util/DeviceDocument.h"
#include "core/util/NumberText.h"

namespace pemu {

namespace {

// The result points into the record or to a shared null, so it must not outlive the record.
const Json& member(const Json& record, const char* key)
{
    static const Json missing;
    if (!record.is_object())
        return missing;
    const auto it = record.find(key);
    return it == record.end() ? missing : *it;
}

}  // namespace

Json listPageRows(const Json& answer)
{
    return objectElements(member(answer, "data"));
}

Json listPageMeta(const Json& answer)
{
    const Json& meta = member(answer, "meta");
    return meta.is_object() ? meta : Json::object();
}

Json listPageSummaries(const Json& meta)
{
    const Json& summary = member(meta, "summary");
    // A lone summary is wrapped in a list of one, so callers can loop over either shape.
    if (summary.is_object())
        return Json::array({summary});
    return objectElements(summary);
}

QString dateKey(QDate date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString sentText(const Json& record, const char* key)
{
    const Json& value = member(record, key);
    if (value.is_null())
        return {};
    return QString::fromStdString(valueText(value));
}

std::optional<long long> SaleSummary::id() const
{
    return truncatedInteger(member(m_row, "id"));
}

QString SaleSummary::invoiceText() const
{
    const QString invoice = sentText(m_row, "invoice_no");
    // An invoice number sent as an empty text counts as missing too, and the id stands in.
    return invoice.isEmpty() ? sentText(m_row, "id") : invoice;
}

double SaleSummary::amount(const char* key) const
{
    return lenientNumber(member(m_row, key));
}

QString ReportSummary::currency(const QString& fallback) const
{
    const QString code = sentText(m_entry, "currency");
    return code.isEmpty() ? fallback : code;
}

QString ReportSummary::invoiceCount() const
{
    const QString count = sentText(m_entry, "invoice_count");
    return count.isEmpty() ? QStringLiteral("0") : count;
}

double ReportSummary::amount(const char* key) const
{
    return lenientNumber(member(m_entry, key));
}

}  // namespace pemu
