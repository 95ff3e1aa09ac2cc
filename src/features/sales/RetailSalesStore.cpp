/*
 * Keeps one JSON file per user, company and branch and turns it into the lists the sales screen
 * works with. A read takes the document that belongs to the scope, checks each part on its own and
 * adds counts of damaged or foreign copies. A write first moves such copies aside and then
 * replaces the file. Both do their file work in a body handed to DeviceFiles::run under the file's
 * path, so the bodies carry copies of what they need and not the store itself.
 */
#include "features/sales/RetailSalesStore.h"

#include "core/platform/PlatformServices.h"
#include "core/util/DamagedFiles.h"
#include "core/util/DeviceDocument.h"
#include "core/util/DeviceFiles.h"
#include "core/util/NumberText.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace pemu {

namespace {

// Returns a reference into the document, or to one shared null when the key is absent; the
// document must outlive its use.
const Json& member(const Json& document, const char* key)
{
    static const Json missing;
    const auto it = document.find(key);
    return it == document.end() ? missing : *it;
}

// Starts from the defaults and replaces part by part, so one part of the wrong type costs only
// itself: a "cart" holding text becomes [] while the queue beside it is still read.
Json readResult(const Json& document)
{
    Json result = RetailSalesStore::defaultResult();
    result["options"] = RetailSalesStore::_map(member(document, "options"));
    result["session"] = RetailSalesStore::_map(member(document, "session"));
    result["cart"] = RetailSalesStore::_maps(member(document, "cart"));
    result["queue"] = RetailSalesStore::_maps(member(document, "queue"));
    result["sales"] = RetailSalesStore::_maps(member(document, "sales"));
    if (document.contains("saved_at"))
        result["saved_at"] = valueText(document["saved_at"]);
    return result;
}

}  // namespace

// Only the clock's address is kept, and writes still waiting use it too, so the clock must outlive
// both the store and its pending writes.
RetailSalesStore::RetailSalesStore(const Clock& clock)
    : m_clock(&clock)
{
}

Json RetailSalesStore::defaultResult()
{
    Json result = Json::object();
    result["options"] = Json::object();
    result["session"] = Json::object();
    result["cart"] = Json::array();
    result["queue"] = Json::array();
    result["sales"] = Json::array();
    return result;
}

Json RetailSalesStore::_map(const Json& value)
{
    return value.is_object() ? value : Json::object();
}

Json RetailSalesStore::_maps(const Json& value)
{
    return objectElements(value);
}

QString RetailSalesStore::_file(qint64 userId, qint64 companyId, qint64 branchId)
{
    const QString folder = QDir(PlatformServices::applicationSupportFolder()).filePath(QStringLiteral("pemu_retail/sales"));
    // User 7, company 3 and branch 2 give u7_c3_b2.json.
    return QDir(folder).filePath(QStringLiteral("u%1_c%2_b%3.json").arg(userId).arg(companyId).arg(branchId));
}

Json RetailSalesStore::document(qint64 userId, qint64 companyId, qint64 branchId, UtcTime savedAt,
                                const SalesDocumentParts& parts)
{
    Json document = Json::object();
    document["schema_version"] = 1;
    document["user_id"] = userId;
    document["company_id"] = companyId;
    document["branch_id"] = branchId;
    document["saved_at"] = deviceSaveTimeText(savedAt);
    document["options"] = parts.options;
    document["session"] = parts.session;
    document["cart"] = parts.cart;
    document["queue"] = parts.queue;
    document["sales"] = parts.sales;
    return document;
}

QCoro::Task<Json> RetailSalesStore::read(qint64 userId, qint64 companyId, qint64 branchId) const
{
    const QString file = _file(userId, companyId, branchId);
    std::function<Json()> body = [file, userId, companyId, branchId]() -> Json {
        DeviceFiles::ensureFolderSync(QFileInfo(file).path());
        // The ".bak" copy is the last good file after a write stopped between its renames. A
        // copy that cannot be read is reported; the next write moves it aside.
        const DeviceReadOutcome stored = readDocumentSync(
            file, true, [&](const Json& document) { return documentBelongsTo(document, userId, companyId, branchId); });
        Json result = stored.document ? readResult(*stored.document) : defaultResult();
        // The count goes into the result only when there is something to report, so a caller tests
        // for the key and not for zero.
        if (stored.anyDamaged())
            result[kDamagedKey] = stored.damaged.size();
        if (stored.anyForeign())
            result[kForeignKey] = stored.foreign.size();
        return result;
    };
    co_return co_await DeviceFiles::run<Json>(file, std::move(body));
}

QCoro::Task<> RetailSalesStore::write(qint64 userId, qint64 companyId, qint64 branchId, SalesDocumentParts parts) const
{
    const QString file = _file(userId, companyId, branchId);
    const Clock* clock = m_clock;
    // std::function needs a body that can be copied; the shared pointer lets such copies refer to
    // one set of parts instead of duplicating the lists.
    auto shared = std::make_shared<const SalesDocumentParts>(std::move(parts));
    std::function<void()> body = [file, userId, companyId, branchId, clock, shared]() {
        DeviceFiles::ensureFolderSync(QFileInfo(file).path());
        // A damaged copy, or one of another user or branch, is kept aside, never buried by the
        // new file: it may hold queued sales.
        moveDamagedCopiesAsideSync(
            file, [&](const Json& stored) { return documentBelongsTo(stored, userId, companyId, branchId); });
        DeviceFiles::writeJsonSync(file, document(userId, companyId, branchId, clock->now(), *shared));
    };
    co_await DeviceFiles::run<void>(file, std::move(body));
}

}  // namespace pemu
