#include "features/purchases/RetailPurchaseStore.h"

#include "core/platform/PlatformServices.h"
#include "core/util/DeviceFiles.h"

#include <QDir>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace {

struct Scope {
    qint64 userId;
    qint64 companyId;
    qint64 branchId;
};

// Numbers compare by value (7 and 7.0 are the same id); a text "7" is not an id.
bool sameId(const Json& stored, qint64 id)
{
    return stored.is_number() && stored == Json(id);
}

bool belongsTo(const Json& document, const Scope& scope)
{
    return sameId(document.value("user_id", Json()), scope.userId)
           && sameId(document.value("company_id", Json()), scope.companyId)
           && sameId(document.value("branch_id", Json()), scope.branchId);
}

// The object elements of a stored list, in order; anything else gives an empty list.
Json objectElements(const Json* list)
{
    Json result = Json::array();
    if (list == nullptr || !list->is_array())
        return result;
    for (const Json& element : *list) {
        if (element.is_object())
            result.push_back(element);
    }
    return result;
}

const Json* find(const Json& document, const char* key)
{
    const auto it = document.find(key);
    return it == document.end() ? nullptr : &*it;
}

Json readResult(const Json& document)
{
    const Json* options = find(document, "options");
    Json result = Json::object();
    result["options"] = options != nullptr && options->is_object() ? *options : Json::object();
    result["drafts"] = objectElements(find(document, "drafts"));
    result["purchases"] = objectElements(find(document, "purchases"));
    return result;
}

// Milliseconds always, microseconds only when they are not zero: "...05.120Z", "...05.123456Z".
std::string savedAtText(pemu::UtcTime time)
{
    std::string text = time.toIsoString();  // "...05.123456Z"
    const std::size_t micros = text.size() - 4;
    if (text.compare(micros, 3, "000") == 0)
        text.erase(micros, 3);
    return text;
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

RetailPurchaseStore::Location RetailPurchaseStore::_file(qint64 userId, qint64 companyId, qint64 branchId)
{
    const QString folder = QDir(pemu::PlatformServices::applicationSupportFolder()).filePath(QStringLiteral("pemu_retail/purchases"));
    const QString name = QStringLiteral("u%1_c%2_b%3.json").arg(userId).arg(companyId).arg(branchId);
    return {folder, QDir(folder).filePath(name)};
}

QCoro::Task<Json> RetailPurchaseStore::read(qint64 userId, qint64 companyId, qint64 branchId) const
{
    const Location location = _file(userId, companyId, branchId);
    const Scope scope{userId, companyId, branchId};
    std::function<Json()> body = [location, scope]() -> Json {
        pemu::DeviceFiles::ensureFolderSync(location.folder);
        try {
            // The ".bak" copy is the last good file after a write stopped between its renames.
            const std::optional<Json> stored = pemu::DeviceFiles::readJsonObjectSync(
                location.file, true, [&scope](const Json& document) { return belongsTo(document, scope); });
            return stored ? readResult(*stored) : emptyResult();
        } catch (const std::exception&) {
            // A file that cannot be read counts as no file: the section starts empty.
            return emptyResult();
        }
    };
    co_return co_await pemu::DeviceFiles::run<Json>(location.file, std::move(body));
}

QCoro::Task<> RetailPurchaseStore::write(qint64 userId, qint64 companyId, qint64 branchId, Json drafts, Json options,
                                         Json purchases) const
{
    const Location location = _file(userId, companyId, branchId);
    const Scope scope{userId, companyId, branchId};
    const pemu::Clock* clock = m_clock;
    std::function<void()> body = [location, scope, clock, drafts = std::move(drafts), options = std::move(options),
                                  purchases = std::move(purchases)]() {
        pemu::DeviceFiles::ensureFolderSync(location.folder);
        Json document = Json::object();
        document["schema_version"] = 1;
        document["user_id"] = scope.userId;
        document["company_id"] = scope.companyId;
        document["branch_id"] = scope.branchId;
        document["saved_at"] = savedAtText(clock->now());  // stamped when the write gets its turn
        document["options"] = options;
        document["drafts"] = drafts;
        document["purchases"] = purchases;
        pemu::DeviceFiles::writeJsonSync(location.file, document);
    };
    co_await pemu::DeviceFiles::run<void>(location.file, std::move(body));
}
