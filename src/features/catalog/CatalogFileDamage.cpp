#include "features/catalog/CatalogFileDamage.h"

#include "core/util/DamagedFiles.h"
#include "core/util/NumberText.h"
#include "core/util/UtcTime.h"
#include "features/catalog/CatalogValues.h"
#include "features/catalog/ProductChanges.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <set>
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

bool isDeviceCopy(const Json& product)
{
    const Json* pending = memberOf(product, "local_pending");
    return product.is_object() && pending != nullptr && *pending == true;
}

// A change on a product cut part-way (mostly inside its device copy, its largest member) is
// still the change that was made when everything its request carries came through whole, and
// its state: the product it names, the time the server checks, the new values. A new product's
// request is its values alone.
bool changeReadable(std::string_view list, const Json& operation)
{
    const Json* uuid = memberOf(operation, "operation_uuid");
    const Json* action = memberOf(operation, "action");
    if (list != "pending_operations" || uuid == nullptr || !uuid->is_string() || action == nullptr
        || memberOf(operation, "state") == nullptr)
        return false;
    const Json* data = memberOf(operation, "data");
    if (*action == "create")
        return data != nullptr && data->is_object();
    if (memberOf(operation, "product_id") == nullptr || memberOf(operation, "expected_updated_at") == nullptr)
        return false;
    if (*action == "deactivate")
        return true;
    return *action == "update" && data != nullptr;
}

std::string textOf(const Json* value)
{
    return value != nullptr && !value->is_null() ? valueText(*value) : std::string();
}

QString nameOf(const Json* product)
{
    const Json* name = product != nullptr ? memberOf(*product, "name") : nullptr;
    return name != nullptr && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
}

// Products made on the device have negative ids until the server gives them one.
bool madeOnDevice(const std::string& productId)
{
    return productId.starts_with('-');
}

// The product a change is about, as text; empty when it names none (a new product's change
// names it only in its device copy).
std::string changedProductId(const Json& operation)
{
    if (const Json* local = memberOf(operation, "local_product"); local != nullptr && local->is_object())
        return productIdText(*local);
    return textOf(memberOf(operation, "product_id"));
}

const Json* productWithId(const Json& products, const std::string& id)
{
    if (id.empty() || !products.is_array())
        return nullptr;
    for (const Json& product : products) {
        if (product.is_object() && productIdText(product) == id)
            return &product;
    }
    return nullptr;
}

// What the notice can say of a change: its product, by the name in its values, its device copy,
// or the product list.
LostProductChange lostChange(const Json& operation, const Json& products)
{
    LostProductChange lost;
    lost.uuid = textOf(memberOf(operation, "operation_uuid"));
    lost.productId = changedProductId(operation);
    const Json* action = memberOf(operation, "action");
    lost.madeOnDevice = (action != nullptr && *action == "create") || madeOnDevice(lost.productId);
    lost.productName = nameOf(memberOf(operation, "data"));
    if (lost.productName.isEmpty())
        lost.productName = nameOf(memberOf(operation, "local_product"));
    if (lost.productName.isEmpty())
        lost.productName = nameOf(productWithId(products, lost.productId));
    return lost;
}

// The products whose device copy a change in `operations` holds or names.
std::set<std::string> claimedProducts(const Json& operations)
{
    std::set<std::string> claimed;
    for (const Json& operation : operations) {
        if (!operation.is_object())
            continue;
        if (const Json* local = memberOf(operation, "local_product"); local != nullptr && local->is_object())
            claimed.insert(productIdText(*local));
        if (const std::string id = textOf(memberOf(operation, "product_id")); !id.empty())
            claimed.insert(id);
    }
    return claimed;
}

bool sameValues(const Json& product, const Json& values)
{
    for (const char* key : {"name", "code", "barcode"}) {
        const Json* mine = memberOf(product, key);
        const Json* theirs = memberOf(values, key);
        if ((mine == nullptr) != (theirs == nullptr) || (mine != nullptr && *mine != *theirs))
            return false;
    }
    return true;
}

// A change kept without its device copy takes the copy that the product list holds for its
// product (every change puts one there); a deactivation whose product shows no copy gets one
// made as a deactivation makes it. A new product's change takes the device copy of a product
// made on the device with its values that no other change claims, else one made anew from
// its values.
void restoreDeviceCopies(Json& operations, const Json& products, const Json& categories, const Json& suppliers)
{
    for (Json& operation : operations) {
        const Json* productId = memberOf(operation, "product_id");
        if (!operation.is_object() || memberOf(operation, "local_product") != nullptr || productId == nullptr)
            continue;
        const Json* product = productWithId(products, productIdText(Json{{"id", *productId}}));
        if (product == nullptr)
            continue;
        if (isDeviceCopy(*product))
            operation["local_product"] = *product;
        else if (operation["action"] == "deactivate") {
            if (std::optional<Json> made = deactivationOperation(*product, ""))
                operation["local_product"] = std::move((*made)["local_product"]);
        }
    }
    std::set<std::string> claimed = claimedProducts(operations);
    std::int64_t made = 0;
    for (Json& operation : operations) {
        const Json* action = memberOf(operation, "action");
        const Json* data = memberOf(operation, "data");
        if (memberOf(operation, "local_product") != nullptr || action == nullptr || *action != "create" || data == nullptr
            || !data->is_object())
            continue;
        const Json values = *data;
        const auto copy = std::find_if(products.begin(), products.end(), [&](const Json& product) {
            const std::optional<long long> id = wholeId(memberOf(product, "id"));
            return isDeviceCopy(product) && id && *id < 0 && !claimed.contains(productIdText(product))
                   && sameValues(product, values);
        });
        if (copy != products.end()) {
            operation["local_product"] = *copy;
        } else {
            const std::string uuid = textOf(memberOf(operation, "operation_uuid"));
            Json remade = productChangeOperation(std::nullopt, values, categories, suppliers,
                                                 UtcTime::now().microseconds() - made++, uuid);
            operation["local_product"] = std::move(remade["local_product"]);
        }
        claimed.insert(productIdText(operation["local_product"]));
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

// Which of a catalog text's own lists stand whole in it, up to their closing bracket; the
// reading stops at the first fault.
class WholeLists : public nlohmann::json_sax<Json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++m_depth > 0; }
    bool end_object() override { return --m_depth >= 0; }
    bool start_array(std::size_t) override { return ++m_depth > 0; }
    bool end_array() override
    {
        if (m_depth == 2)
            m_whole.insert(m_member);
        return --m_depth >= 0;
    }
    bool key(string_t& name) override
    {
        if (m_depth == 1)
            m_member = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    static std::set<std::string> of(std::string_view text)
    {
        WholeLists lists;
        Json::sax_parse(text.begin(), text.end(), &lists);
        return std::move(lists.m_whole);
    }

private:
    int m_depth = 0;
    std::string m_member;
    std::set<std::string> m_whole;
};

// The device copies in the product list that no kept change claims: each is a change lost.
void addOrphanedDeviceCopies(CatalogChangesLoss& loss, const Json& products, const Json& operations)
{
    const std::set<std::string> claimed = claimedProducts(operations);
    for (const Json& product : products) {
        if (isDeviceCopy(product) && !claimed.contains(productIdText(product)))
            loss.lost.push_back({{}, productIdText(product), nameOf(&product), madeOnDevice(productIdText(product))});
    }
}

}  // namespace

bool catalogBelongsTo(const Json& document, const CatalogFileScope& scope)
{
    return document.is_object() && sameOrNoId(document, "user_id", scope.userId)
           && sameOrNoId(document, "company_id", scope.companyId) && sameOrNoId(document, "branch_id", scope.branchId);
}

CatalogSalvage salvageCatalogDocument(std::string_view text)
{
    CatalogSalvage salvage;
    std::vector<Json> cut;  // changes cut part-way and dropped: their complete members
    const KeepCutRecord keep = [&cut](std::string_view list, const Json& members) {
        const bool readable = changeReadable(list, members);
        if (list == "pending_operations" && !readable)
            cut.push_back(members);
        return readable;
    };
    Json document = salvageJsonObject(text, keep).value_or(Json::object());
    std::set<std::string> whole = WholeLists::of(text);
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
        if (std::optional<Json> after = salvageJsonObject(rest, keep)) {
            for (const char* key : kMembersFromTheChanges) {
                if (!document.contains(key) && after->contains(key))
                    document[key] = std::move((*after)[key]);
            }
        }
        whole.merge(WholeLists::of(rest));
    }
    salvage.loss.mayBeMore = !whole.contains("data") && !whole.contains("pending_operations");
    if (!memberOf(document, "data") || !document["data"].is_array())
        document["data"] = Json::array();
    if (!memberOf(document, "pending_operations") || !document["pending_operations"].is_array())
        document["pending_operations"] = Json::array();
    const bool productsWhole = whole.contains("data");
    for (const Json& members : cut) {
        LostProductChange lost = lostChange(members, document["data"]);
        // Cut before it named its product: a whole product list names it by its device copy.
        if (!(productsWhole && lost.productId.empty()))
            salvage.loss.lost.push_back(std::move(lost));
    }
    if (document["data"].empty() && document["pending_operations"].empty())
        return salvage;
    // The product list may have lost products: no sync time vouches for it, so the next
    // download is a full one.
    document.erase("synced_at");
    document.erase("full_synced_at");
    const Json* categories = memberOf(document, "categories");
    const Json* suppliers = memberOf(document, "suppliers");
    restoreDeviceCopies(document["pending_operations"], document["data"], categories ? *categories : Json::array(),
                        suppliers ? *suppliers : Json::array());
    addOrphanedDeviceCopies(salvage.loss, document["data"], document["pending_operations"]);
    layDeviceCopiesOver(document["data"], document["pending_operations"]);
    salvage.document = std::move(document);
    return salvage;
}

CatalogChangesLoss changesLostFrom(const CatalogSalvage& damaged, const Json& used)
{
    std::set<std::string> usedUuids;
    if (used.is_array()) {
        for (const Json& operation : used) {
            if (const std::string uuid = textOf(memberOf(operation, "operation_uuid")); !uuid.empty())
                usedUuids.insert(uuid);
        }
    }
    const std::set<std::string> claimed = claimedProducts(used.is_array() ? used : Json::array());
    std::vector<LostProductChange> candidates = damaged.loss.lost;
    if (damaged.document) {
        for (const Json& operation : damaged.document->at("pending_operations")) {
            if (stillPending(operation))
                candidates.push_back(lostChange(operation, damaged.document->at("data")));
        }
    }
    CatalogChangesLoss loss;
    loss.mayBeMore = damaged.loss.mayBeMore;
    for (LostProductChange& change : candidates) {
        if (!change.uuid.empty() ? usedUuids.contains(change.uuid) : claimed.contains(change.productId))
            continue;
        // One per product: a change cut part-way leaves its device copy without a change too.
        const auto same = std::find_if(loss.lost.begin(), loss.lost.end(), [&](const LostProductChange& known) {
            return !change.productId.empty() && known.productId == change.productId;
        });
        if (same == loss.lost.end()) {
            loss.lost.push_back(std::move(change));
        } else {
            if (same->productName.isEmpty())
                same->productName = change.productName;
            same->madeOnDevice = same->madeOnDevice || change.madeOnDevice;
        }
    }
    std::stable_partition(loss.lost.begin(), loss.lost.end(), [](const LostProductChange& change) { return change.madeOnDevice; });
    return loss;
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
    case CatalogCopyState::damaged: {
        const CatalogFileFindings& findings = snapshot.findings();
        if (!findings.lostChanges.empty()) {
            // A few names tell the user where to look; a whole product list's worth would not.
            QStringList names;
            for (const QString& name : findings.lostChanges) {
                if (!name.isEmpty() && !names.contains(name) && names.size() < kLostProductsNamed)
                    names << name;
            }
            return strings.catalogFileChangesLost(names, qsizetype(findings.lostChanges.size()),
                                                  findings.changesMayBeLost);
        }
        return findings.changesMayBeLost ? strings.catalogFileChangesMayBeLost() : strings.catalogFileDamaged();
    }
    case CatalogCopyState::foreign:
        return strings.catalogFileForeign();
    case CatalogCopyState::fine:
        break;
    }
    return std::nullopt;
}

}  // namespace pemu
