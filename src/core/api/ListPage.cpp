#include "core/api/ListPage.h"

#include "core/util/DeviceDocument.h"

namespace pemu {

namespace {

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

}  // namespace pemu
