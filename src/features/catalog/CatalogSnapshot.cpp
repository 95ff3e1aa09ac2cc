#include "features/catalog/CatalogSnapshot.h"

#include "core/util/NumberText.h"
#include "features/catalog/CatalogValues.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>

namespace pemu {

namespace {

// Below this many list elements freeing is quick enough for the UI thread.
constexpr std::size_t kLargeValue = 2000;

std::size_t listSize(const Json& value)
{
    if (value.is_array())
        return value.size();
    std::size_t largest = 0;
    if (value.is_object()) {
        for (const auto& [key, member] : value.items())
            largest = std::max(largest, member.is_array() ? member.size() : std::size_t(0));
    }
    return largest;
}

}  // namespace

std::shared_ptr<const Json> shareJson(Json value)
{
    const bool large = listSize(value) >= kLargeValue;
    return std::shared_ptr<const Json>(new Json(std::move(value)), [large](const Json* shared) {
        // Freeing a large catalog takes a quarter second: not on the UI thread, and not inside a
        // file operation that others queue behind. Once the application is gone (static
        // destruction at exit) no thread can be started any more.
        QThreadPool* pool = large && QCoreApplication::instance() != nullptr ? QThreadPool::globalInstance() : nullptr;
        if (pool != nullptr)
            pool->start([shared] { delete shared; });
        else
            delete shared;
    });
}

}  // namespace pemu

namespace {

const Json& nullJson()
{
    static const Json value;
    return value;
}

const Json& emptyList()
{
    static const Json value = Json::array();
    return value;
}

using pemu::memberOf;

Json timeText(const Json* stored)
{
    if (stored == nullptr || stored->is_null())
        return nullptr;
    return pemu::valueText(*stored);
}

bool onlyObjects(const Json& list)
{
    return std::all_of(list.begin(), list.end(), [](const Json& element) { return element.is_object(); });
}

}  // namespace

struct CatalogSnapshot::Parts {
    std::shared_ptr<const Json> document;
    std::shared_ptr<const Json> data;
    // Used instead of the shared lists when those hold something other than objects.
    std::shared_ptr<const Json> filteredData;
    Json categories = Json::array();
    Json suppliers = Json::array();
    Json syncedAt;
    Json fullSyncedAt;
    const Json* pendingOperations = &emptyList();

    const Json& products() const
    {
        if (filteredData)
            return *filteredData;
        return data ? *data : emptyList();
    }
};

CatalogSnapshot::CatalogSnapshot()
    : m_parts(std::make_shared<const Parts>())
{
}

CatalogSnapshot::CatalogSnapshot(std::shared_ptr<const Parts> parts)
    : m_parts(std::move(parts))
{
}

CatalogSnapshot CatalogSnapshot::fromDocument(std::shared_ptr<const Json> document, std::shared_ptr<const Json> data)
{
    auto parts = std::make_shared<Parts>();
    if (data && data->is_array()) {
        if (onlyObjects(*data))
            parts->data = std::move(data);
        else
            parts->filteredData = pemu::shareJson(pemu::objectMaps(data.get()));
    }
    if (document) {
        parts->categories = pemu::objectMaps(memberOf(*document, "categories"));
        parts->suppliers = pemu::objectMaps(memberOf(*document, "suppliers"));
        parts->syncedAt = timeText(memberOf(*document, "synced_at"));
        parts->fullSyncedAt = timeText(memberOf(*document, "full_synced_at"));
        if (const Json* pending = memberOf(*document, "pending_operations"))
            parts->pendingOperations = pending;
        parts->document = std::move(document);
    }
    return CatalogSnapshot(std::move(parts));
}

const Json& CatalogSnapshot::data() const { return m_parts->products(); }
const Json& CatalogSnapshot::categories() const { return m_parts->categories; }
const Json& CatalogSnapshot::suppliers() const { return m_parts->suppliers; }
const Json& CatalogSnapshot::syncedAt() const { return m_parts->syncedAt; }
const Json& CatalogSnapshot::fullSyncedAt() const { return m_parts->fullSyncedAt; }
const Json& CatalogSnapshot::pendingOperations() const { return *m_parts->pendingOperations; }

const Json& CatalogSnapshot::operator[](std::string_view key) const
{
    if (key == "data")
        return data();
    if (key == "categories")
        return categories();
    if (key == "suppliers")
        return suppliers();
    if (key == "synced_at")
        return syncedAt();
    if (key == "full_synced_at")
        return fullSyncedAt();
    if (key == "pending_operations")
        return pendingOperations();
    return nullJson();
}

Json CatalogSnapshot::toJson() const
{
    Json result = Json::object();
    for (const char* key : {"data", "categories", "suppliers", "synced_at", "full_synced_at", "pending_operations"})
        result[key] = (*this)[key];
    return result;
}
