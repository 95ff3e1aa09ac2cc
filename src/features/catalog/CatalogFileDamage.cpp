#include "features/catalog/CatalogFileDamage.h"

#include "core/util/DamagedFiles.h"
#include "features/catalog/CatalogValues.h"
#include "features/catalog/ProductChanges.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <string>

namespace pemu {

namespace {

bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool sameOrNoId(const Json& document, const char* key, qint64 id)
{
    const Json* stored = memberOf(document, key);
    return stored == nullptr || stored->is_null() || (stored->is_number() && *stored == Json(id));
}

// The members a catalog file holds after its list of changes (and that list itself), in the
// order every write leaves them.
constexpr const char* kMembersFromTheChanges[] = {"pending_operations", "user_id", "company_id", "branch_id",
                                                  "categories", "suppliers"};

bool stillPending(const Json& operation)
{
    const Json* state = memberOf(operation, "state");
    return operation.is_object() && !(state != nullptr && *state == "needs_review");
}

// A change on a product cut part-way (mostly inside its device copy, its largest member) is
// still the change that was made when everything its request carries came through whole, and
// its state: the product it names, the time the server checks, the new values of an update.
// A new product's change is not: only its cut device copy ties it to the product it made.
bool changeReadable(std::string_view list, const Json& operation)
{
    const Json* uuid = memberOf(operation, "operation_uuid");
    const Json* action = memberOf(operation, "action");
    if (list != "pending_operations" || uuid == nullptr || !uuid->is_string() || action == nullptr
        || memberOf(operation, "state") == nullptr || memberOf(operation, "product_id") == nullptr
        || memberOf(operation, "expected_updated_at") == nullptr)
        return false;
    if (*action == "deactivate")
        return true;
    return *action == "update" && memberOf(operation, "data") != nullptr;
}

// A change kept without its device copy takes the copy that the product list holds for its
// product (every change puts one there); a deactivation whose product shows no copy gets one
// made as a deactivation makes it.
void restoreDeviceCopies(Json& operations, const Json& products)
{
    for (Json& operation : operations) {
        const Json* productId = memberOf(operation, "product_id");
        if (!operation.is_object() || memberOf(operation, "local_product") != nullptr || productId == nullptr)
            continue;
        const std::string id = productIdText(Json{{"id", *productId}});
        const auto product = std::find_if(products.begin(), products.end(),
                                          [&](const Json& p) { return p.is_object() && productIdText(p) == id; });
        if (product == products.end())
            continue;
        const Json* pending = memberOf(*product, "local_pending");
        if (pending != nullptr && *pending == true)
            operation["local_product"] = *product;
        else if (operation["action"] == "deactivate") {
            if (std::optional<Json> made = deactivationOperation(*product, ""))
                operation["local_product"] = std::move((*made)["local_product"]);
        }
    }
}

void layDeviceCopiesOver(Json& products, const Json& operations)
{
    for (const Json& operation : operations) {
        const Json* local = memberOf(operation, "local_product");
        if (!stillPending(operation) || local == nullptr || !local->is_object())
            continue;
        const std::string id = productIdText(*local);
        auto& list = products.get_ref<Json::array_t&>();
        const auto same = std::find_if(list.begin(), list.end(),
                                       [&](const Json& product) { return product.is_object() && productIdText(product) == id; });
        if (same != list.end())
            *same = *local;
        else
            list.push_back(*local);
    }
}

}  // namespace

bool catalogBelongsTo(const Json& document, const CatalogFileScope& scope)
{
    return document.is_object() && sameOrNoId(document, "user_id", scope.userId)
           && sameOrNoId(document, "company_id", scope.companyId) && sameOrNoId(document, "branch_id", scope.branchId);
}

std::optional<Json> salvageCatalogDocument(std::string_view text)
{
    Json document = salvageJsonObject(text, changeReadable).value_or(Json::object());
    // A fault in the product list ends the reading above before the changes that follow it:
    // they are read again from where their list begins. A file is written compact, so its
    // members' keys stand exactly like this; the last one is the document's own (a product is
    // written before the list of changes).
    static constexpr std::string_view kChanges = "\"pending_operations\":";
    const std::size_t at = text.rfind(kChanges);
    if (at != std::string_view::npos && !document.contains("pending_operations")) {
        std::string rest;
        rest.reserve(text.size() - at + 1);
        rest += '{';
        rest.append(text.substr(at));
        if (std::optional<Json> after = salvageJsonObject(rest, changeReadable)) {
            for (const char* key : kMembersFromTheChanges) {
                if (!document.contains(key) && after->contains(key))
                    document[key] = std::move((*after)[key]);
            }
        }
    }
    if (!memberOf(document, "data") || !document["data"].is_array())
        document["data"] = Json::array();
    if (!memberOf(document, "pending_operations") || !document["pending_operations"].is_array())
        document["pending_operations"] = Json::array();
    if (document["data"].empty() && document["pending_operations"].empty())
        return std::nullopt;
    // The product list may have lost products: no sync time vouches for it, so the next
    // download is a full one.
    document.erase("synced_at");
    document.erase("full_synced_at");
    restoreDeviceCopies(document["pending_operations"], document["data"]);
    layDeviceCopiesOver(document["data"], document["pending_operations"]);
    return document;
}

std::vector<MovedAsideCopy> moveUnusableCatalogCopiesAsideSync(const QString& path, const CatalogFileFindings& findings)
{
    std::vector<MovedAsideCopy> moved;
    const auto aside = [&](const QString& copy, CatalogCopyState state) {
        if (state == CatalogCopyState::fine || !present(copy))
            return;
        moved.push_back({copy, moveAsideSync(copy, state == CatalogCopyState::foreign ? AsideReason::foreign
                                                                                    : AsideReason::damaged)});
    };
    try {
        aside(path, findings.main);
        aside(path + QStringLiteral(".bak"), findings.bak);
    } catch (...) {
        putBackSync(moved);
        throw;
    }
    return moved;
}

void putBackSync(const std::vector<MovedAsideCopy>& copies)
{
    for (const MovedAsideCopy& copy : copies) {
        if (!present(copy.from) && !QDir().rename(copy.to, copy.from))
            qWarning("Could not put %s back as %s", qPrintable(copy.to), qPrintable(copy.from));
    }
}

std::optional<QString> claimCatalogFileNotice(const CatalogSnapshot& snapshot, const PemuStrings& strings)
{
    switch (snapshot.claimFileNotice()) {
    case CatalogCopyState::damaged:
        return strings.catalogFileDamaged();
    case CatalogCopyState::foreign:
        return strings.catalogFileForeign();
    case CatalogCopyState::fine:
        break;
    }
    return std::nullopt;
}

}  // namespace pemu
