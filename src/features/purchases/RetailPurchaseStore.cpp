/*
 * Reads and rewrites the JSON file that holds the purchase options, drafts and loaded rows of one
 * user, company and branch. Both operations work out the path first, then pack the disk work into
 * a closure and hand it to DeviceFiles::run under that path. A read reduces the stored document to
 * its three records, or gives empty ones when there is no usable copy. A write wraps the three
 * records in a document that names its owner, which the next read checks before using it.
 */
#include "features/purchases/RetailPurchaseStore.h"

#include "core/platform/PlatformServices.h"
#include "core/util/DamagedFiles.h"
#include "core/util/DeviceDocument.h"
#include "core/util/DeviceFiles.h"

#include <QDir>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace {

const Json& find(const Json& document, const char* key)
{
    static const Json missing;
    const auto it = document.find(key);
    return it == document.end() ? missing : *it;
}

// Passes on the three records and leaves the owner ids and the save time behind. Options that are
// not an object become an empty object, so callers can look up keys without checking the kind.
Json readResult(const Json& document)
{
    const Json& options = find(document, "options");
    Json result = Json::object();
    result["options"] = options.is_object() ? options : Json::object();
    result["drafts"] = pemu::objectElements(find(document, "drafts"));
    result["purchases"] = pemu::objectElements(find(document, "purchases"));
    return result;
}

}  // namespace

RetailPurchaseStore::RetailPurchaseStore(const pemu::Clock& clock)
    : m_clock(&clock)
{
}

Json RetailPurchaseStore::emptyResult()
{
    Json result = Json::object();
    result["options"] = Json::object();
    result["drafts"] = Json::array();
    result["purchases"] = Json::array();
    return result;
}

// User 3, company 7 and branch 12 give "u3_c7_b12.json". The letters and underscores keep scopes
// apart whose digits would otherwise run together, such as 1 and 23 against 12 and 3.
RetailPurchaseStore::Location RetailPurchaseStore::_file(qint64 userId, qint64 companyId, qint64 branchId)
{
    const QString folder = QDir(pemu::PlatformServices::applicationSupportFolder()).filePath(QStringLiteral("pemu_retail/purchases"));
    const QString name = QStringLiteral("u%1_c%2_b%3.json").arg(userId).arg(companyId).arg(branchId);
    return {folder, QDir(folder).filePath(name)};
}

QCoro::Task<Json> RetailPurchaseStore::read(qint64 userId, qint64 companyId, qint64 branchId) const
{
    const Location location = _file(userId, companyId, branchId);
    std::function<Json()> body = [location, userId, companyId, branchId]() -> Json {
        pemu::DeviceFiles::ensureFolderSync(location.folder);
        // The ".bak" copy is the last good file after a write stopped between its renames. A
        // copy that cannot be read is reported; the next write moves it aside.
        const pemu::DeviceReadOutcome stored = pemu::readDocumentSync(
            location.file, true,
            [&](const Json& document) { return pemu::documentBelongsTo(document, userId, companyId, branchId); });
        Json result = stored.document ? readResult(*stored.document) : emptyResult();
        // The key is present only when damage was found, so callers test for the key itself and
        // need not compare a count with zero.
        if (stored.anyDamaged())
            result[kDamagedKey] = stored.damaged.size();
        return result;
    };
    co_return co_await pemu::DeviceFiles::run<Json>(location.file, std::move(body));
}

QCoro::Task<> RetailPurchaseStore::write(qint64 userId, qint64 companyId, qint64 branchId, Json drafts, Json options,
                                         Json purchases) const
{
    const Location location = _file(userId, companyId, branchId);
    // The closure takes the clock pointer instead of the store, so it does not depend on a store
    // that may be a temporary. The clock itself must live until the write has run.
    const pemu::Clock* clock = m_clock;
    std::function<void()> body = [location, userId, companyId, branchId, clock, drafts = std::move(drafts),
                                  options = std::move(options), purchases = std::move(purchases)]() {
        pemu::DeviceFiles::ensureFolderSync(location.folder);
        Json document = Json::object();
        document["schema_version"] = 1;
        document["user_id"] = userId;
        document["company_id"] = companyId;
        document["branch_id"] = branchId;
        document["saved_at"] = pemu::deviceSaveTimeText(clock->now());  // stamped when the write gets its turn
        document["options"] = options;
        document["drafts"] = drafts;
        document["purchases"] = purchases;
        // A damaged copy, or one of another user or branch, is kept aside, never buried by the
        // new file: it may hold drafts.
        pemu::moveDamagedCopiesAsideSync(location.file, [&](const Json& stored) {
            return pemu::documentBelongsTo(stored, userId, companyId, branchId);
        });
        pemu::DeviceFiles::writeJsonSync(location.file, document);
    };
    co_await pemu::DeviceFiles::run<void>(location.file, std::move(body));
}
