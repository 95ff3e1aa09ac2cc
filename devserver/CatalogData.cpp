/*
 * Holds a product catalogue in memory, hands it out in pages as JSON and applies client changes to
 * it. The constructor fills it from seed data; sales then lower the stock per branch, and apply()
 * creates, updates or deactivates products. Each of these changes stamps the product's update
 * time, which page() uses to find what changed and apply() uses to refuse an edit made on an older
 * state. Results are remembered by operation uuid, so a repeated operation gets its first answer
 * and changes nothing.
 */
#include "devserver/CatalogData.h"

#include "devserver/AmountLimits.h"

#include <algorithm>
#include <cmath>

namespace pemu::devserver {

namespace {

using Json = CatalogData::Json;

Json lookupList(const std::vector<CatalogLookupItem>& items)
{
    Json list = Json::array();
    for (const CatalogLookupItem& item : items)
        list.push_back(Json{{"id", item.id}, {"name", item.name}});
    return list;
}

// An absent id and an id that is not in the list both give nothing, so a product can carry a
// category_id while its category_name is null.
std::optional<std::string> lookupName(const std::vector<CatalogLookupItem>& items, std::optional<long long> id)
{
    if (!id)
        return std::nullopt;
    for (const CatalogLookupItem& item : items) {
        if (item.id == *id)
            return item.name;
    }
    return std::nullopt;
}

template <typename T>
Json optionalJson(const std::optional<T>& value)
{
    return value ? Json(*value) : Json();
}

// A whole number of a JSON value (an integral real counts), else nothing.
std::optional<long long> wholeNumber(const Json* value)
{
    if (value == nullptr)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<long long>();
    // 7.0 gives 7, while 7.5 and the text "7" give nothing.
    if (value->is_number_float()) {
        const double number = value->get<double>();
        if (std::isfinite(number) && number == std::floor(number))
            return static_cast<long long>(number);
    }
    return std::nullopt;
}

// The result points into the object, which must outlive it. A missing key and a parent that is not
// an object both give nullptr; a key holding null gives a pointer to that null. The readers below
// accept nullptr, so calls can be nested without checks.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Nothing means absent or not a text; a blank text gives an empty string.
std::optional<std::string> trimmedText(const Json* value)
{
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    const std::string& text = value->get_ref<const std::string&>();
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A number from `least` to `most`; nothing otherwise.
std::optional<double> amount(const Json* value, double least = 0, double most = AmountLimits::kLargestAmount)
{
    if (value == nullptr || !value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    if (!std::isfinite(number) || number < least || number > most)
        return std::nullopt;
    return number;
}

// A price that is a number, but above the largest amount taken: the client is told the limit.
bool aboveLargestAmount(const Json* value)
{
    return value != nullptr && value->is_number() && value->get<double>() > AmountLimits::kLargestAmount;
}

// The cast to a whole number drops the decimals to_string() would add to a double: the text is
// 1000000000000.
const std::string& largestAmountText()
{
    static const std::string text = std::to_string(static_cast<long long>(AmountLimits::kLargestAmount));
    return text;
}

}  // namespace

CatalogData::CatalogData(long long companyId, int productCount, long long seedMicros)
    : m_companyId(companyId), m_seedMicros(seedMicros), m_categories(CatalogSeed::categories()),
      m_suppliers(CatalogSeed::suppliers())
{
    // Both id counters end one above the largest seeded id, so new products and units never
    // collide with seeded ones. The units have to be read before the item is moved into the map.
    for (CatalogItem& item : CatalogSeed::products(productCount, seedMicros)) {
        for (const CatalogUnit& unit : item.units)
            m_nextUnitId = std::max(m_nextUnitId, unit.id + 1);
        m_nextId = std::max(m_nextId, item.id + 1);
        m_items.emplace(item.id, std::move(item));
    }
}

Json CatalogData::lookups() const
{
    return Json{{"categories", lookupList(m_categories)}, {"suppliers", lookupList(m_suppliers)}};
}

// Pages by id instead of by offset, so products added or changed between two calls do not shift
// the next page. With matching ids 1 to 5 and perPage 2, afterId 0 gives 1 and 2 with nextAfterId
// 2 and hasMore set; afterId 4 gives 5 with hasMore false. An empty page returns afterId
// unchanged.
CatalogData::Page CatalogData::page(long long branchId, long long afterId, int perPage,
                                    std::optional<long long> updatedSince) const
{
    Page page;
    page.nextAfterId = afterId;
    auto matches = [&](const CatalogItem& item) {
        // The bound is inclusive: a product stamped exactly at updatedSince is sent again rather
        // than missed.
        return visible(item) && (!updatedSince || item.updatedAtMicros >= *updatedSince);
    };
    for (auto it = m_items.upper_bound(afterId); it != m_items.end(); ++it) {
        if (!matches(it->second))
            continue;
        // Checked only once a further match turns up, so hasMore is not set when the last match
        // exactly fills the page.
        if (static_cast<int>(page.products.size()) == perPage) {
            page.hasMore = true;
            break;
        }
        page.products.push_back(productJson(it->second, branchId));
        page.nextAfterId = it->first;
    }
    return page;
}

// The seed computes the stock of a product in a branch until the first sale there; from then on
// the copy stored by takeStock() replaces it entirely.
BranchStock CatalogData::stockOf(const CatalogItem& item, long long branchId) const
{
    const auto taken = m_stockTaken.find({item.id, branchId});
    return taken != m_stockTaken.end() ? taken->second : CatalogSeed::stockFor(item, branchId, m_seedMicros);
}

void CatalogData::takeStock(long long productId, long long branchId, std::optional<long long> batchId,
                            double baseQuantity, long long nowMicros)
{
    const auto it = m_items.find(productId);
    if (it == m_items.end())
        return;
    // Starts from the current stock, so sales add up: 10 less 3 leaves 7, and a further 9 leaves
    // 0, since quantities stop at zero. Without a batchId only the total falls and the batches
    // stay as they are.
    BranchStock stock = stockOf(it->second, branchId);
    stock.quantity = std::max(0.0, stock.quantity - baseQuantity);
    for (BatchStock& batch : stock.batches) {
        if (batchId && batch.id == *batchId)
            batch.quantity = std::max(0.0, batch.quantity - baseQuantity);
    }
    m_stockTaken[{productId, branchId}] = std::move(stock);
    // The time belongs to the product, not to the branch. A sale in one branch therefore puts the
    // product into every branch's next changed-since page, and an edit that expects the earlier
    // time is refused by apply().
    it->second.updatedAtMicros = nowMicros;
}

// Stock, batches and last sale are those of the given branch; the other fields are the same for
// all branches.
Json CatalogData::productJson(const CatalogItem& item, long long branchId) const
{
    const BranchStock stock = stockOf(item, branchId);
    Json units = Json::array();
    for (const CatalogUnit& unit : item.units) {
        units.push_back(Json{{"id", unit.id},
                             {"name", unit.name},
                             {"factor", unit.factor},
                             {"sale_price", unit.salePrice},
                             {"barcode", unit.barcode},
                             {"is_default", unit.isDefault}});
    }
    Json batches = Json::array();
    for (const BatchStock& batch : stock.batches) {
        batches.push_back(Json{{"id", batch.id},
                               {"batch_no", batch.batchNo},
                               {"expiry_date", batch.expiryDate},
                               {"quantity", batch.quantity},
                               {"sale_price", batch.salePrice}});
    }
    Json product = Json::object();
    product["id"] = item.id;
    product["name"] = item.name;
    product["code"] = item.code;
    product["barcode"] = item.barcode;
    product["description"] = item.description;
    product["base_unit_name"] = item.baseUnitName;
    product["cost_price"] = item.costPrice;
    product["sale_price"] = item.salePrice;
    product["discount_price"] = optionalJson(item.discountPrice);
    product["stock_quantity"] = stock.quantity;
    product["min_stock_alert"] = item.minStockAlert;
    product["category_id"] = optionalJson(item.categoryId);
    product["category_name"] = optionalJson(lookupName(m_categories, item.categoryId));
    product["supplier_id"] = optionalJson(item.supplierId);
    product["supplier_name"] = optionalJson(lookupName(m_suppliers, item.supplierId));
    product["is_active"] = item.isActive;
    product["track_batches"] = item.trackBatches;
    product["track_expiry"] = item.trackExpiry;
    product["image_path"] = nullptr;
    product["type"] = "standard";
    product["variant_id"] = nullptr;
    product["sku"] = item.sku;
    product["local_code"] = nullptr;
    product["units"] = std::move(units);
    product["batches"] = std::move(batches);
    // True for seeded products; apply() creates its own with seeded = false.
    product["sales_history_available"] = item.seeded;
    product["last_sold_at"] = lastSoldAt(item, stock);
    product["updated_at"] = isoMicros(item.updatedAtMicros);
    return product;
}

const CatalogItem* CatalogData::find(long long id) const
{
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : &it->second;
}

// Changes a product without an operation, so nothing is recorded in m_results. An update or
// deactivation that still expects the earlier time is then rejected.
void CatalogData::touch(long long id, long long nowMicros)
{
    const auto it = m_items.find(id);
    if (it == m_items.end())
        return;
    it->second.name += " *";
    it->second.updatedAtMicros = nowMicros;
}

Json CatalogData::rejected(const std::string& uuid, const std::string& message) const
{
    return Json{{"operation_uuid", uuid}, {"status", "rejected"}, {"message", message}, {"product", nullptr}};
}

Json CatalogData::applied(const std::string& uuid, const CatalogItem* item, long long branchId) const
{
    // A product that visible() refuses is sent as null, so is_active is reported separately from
    // it.
    const bool shown = item != nullptr && visible(*item);
    return Json{{"operation_uuid", uuid},
                {"status", "applied"},
                {"message", nullptr},
                {"product", shown ? productJson(*item, branchId) : Json()},
                {"is_active", item != nullptr && item->isActive}};
}

// Returns the error text, or nothing on success. All checks run before the first write to item, so
// a refused change leaves it untouched. It may still have used up unit ids, which leaves gaps but
// no duplicates.
std::optional<std::string> CatalogData::applyData(CatalogItem& item, const Json& data, bool creating)
{
    if (!data.is_object())
        return "بيانات المنتج مطلوبة.";
    const std::optional<std::string> name = trimmedText(member(data, "name"));
    const std::optional<std::string> code = trimmedText(member(data, "code"));
    if (!name || name->empty())
        return "اسم المنتج مطلوب.";
    if (!code || code->empty())
        return "كود المنتج مطلوب.";
    const std::optional<double> cost = amount(member(data, "cost_price"));
    const std::optional<double> sale = amount(member(data, "sale_price"));
    // Comes before the general price check because amount() also gives nothing for a price above
    // the limit, and the client would get the less exact message.
    if (aboveLargestAmount(member(data, "cost_price")) || aboveLargestAmount(member(data, "sale_price")))
        return "الأسعار يجب ألا تزيد على " + largestAmountText() + ".";
    if (!cost || !sale)
        return "الأسعار يجب أن تكون أرقاماً صفرية أو موجبة.";
    // Codes are compared exactly, and deactivated products in the map count too. An update skips
    // the product's own entry, so it may keep its code.
    for (const auto& [id, other] : m_items) {
        if (other.code == *code && (creating || id != item.id))
            return "كود المنتج مستخدم لمنتج آخر.";
    }
    const Json* extraUnits = member(data, "extra_units");
    if (extraUnits != nullptr && !extraUnits->is_array() && !extraUnits->is_null())
        return "وحدات البيع غير صالحة.";

    std::vector<CatalogUnit> units;
    // The base unit keeps its id across updates. A new product has no units yet, so the search
    // gives end() and the unit takes a fresh id.
    const auto oldBase = std::find_if(item.units.begin(), item.units.end(), [](const CatalogUnit& u) { return u.isDefault; });
    const std::string barcode = trimmedText(member(data, "barcode")).value_or("");
    const std::string baseUnit = trimmedText(member(data, "base_unit_name")).value_or("");
    // The base unit has factor 1 and repeats the product's own price and barcode, so the two stay
    // in step after each change.
    units.push_back({oldBase != item.units.end() ? oldBase->id : m_nextUnitId++, baseUnit, 1, *sale, barcode, true});
    if (extraUnits != nullptr && extraUnits->is_array()) {
        // The list replaces the old units: an extra unit the client leaves out is dropped, and
        // with no list at all only the base unit remains.
        for (const Json& extra : *extraUnits) {
            const std::optional<std::string> unitName = trimmedText(member(extra, "name"));
            // Sales count the stock in these factors.
            const std::optional<double> factor =
                amount(member(extra, "factor"), AmountLimits::kSmallestQuantity, AmountLimits::kLargestQuantity);
            const std::optional<double> price = amount(member(extra, "sale_price"));
            if (aboveLargestAmount(member(extra, "sale_price")))
                return "سعر وحدة البيع يجب ألا يزيد على " + largestAmountText() + ".";
            if (!unitName || unitName->empty() || !factor || !price)
                return "بيانات وحدة البيع غير صالحة.";
            const std::optional<long long> wanted = wholeNumber(member(extra, "id"));
            // An id is kept only if it belongs to an extra unit this product already has. The base
            // unit's id, another product's or an unknown one is replaced by a fresh id.
            const bool known = wanted && std::any_of(item.units.begin(), item.units.end(),
                                                     [&](const CatalogUnit& u) { return u.id == *wanted && !u.isDefault; });
            units.push_back({known ? *wanted : m_nextUnitId++, *unitName, *factor, *price,
                             trimmedText(member(extra, "barcode")).value_or(""), false});
        }
    }

    item.name = *name;
    item.code = *code;
    item.barcode = barcode;
    item.baseUnitName = baseUnit;
    item.costPrice = *cost;
    item.salePrice = *sale;
    // A missing or invalid category or supplier clears the old value, and an id is not checked
    // against the lists. A missing is_active, by contrast, leaves the state as it was.
    item.categoryId = wholeNumber(member(data, "category_id"));
    item.supplierId = wholeNumber(member(data, "supplier_id"));
    if (const Json* active = member(data, "is_active"); active != nullptr && active->is_boolean())
        item.isActive = active->get<bool>();
    item.units = std::move(units);
    return std::nullopt;
}

Json CatalogData::apply(const Json& operation, long long branchId, long long nowMicros)
{
    const Json* uuidValue = member(operation, "operation_uuid");
    // Without a uuid there is no key to remember the result by, so this rejection is the only one
    // that is not stored.
    if (uuidValue == nullptr || !uuidValue->is_string() || uuidValue->get_ref<const std::string&>().empty())
        return Json{{"status", "rejected"}, {"message", "معرّف العملية مطلوب."}, {"product", nullptr}};
    const std::string uuid = uuidValue->get<std::string>();
    // Only the uuid is compared: a repeat with other data still gets the first result, including a
    // rejection. To try again after a rejection the client needs a new uuid.
    if (const auto done = m_results.find(uuid); done != m_results.end())
        return done->second;

    // Gives the reference below something to bind to when "data" is missing; applyData() refuses
    // the null as not being an object.
    static const Json noData;
    const Json* dataValue = member(operation, "data");
    const Json& changeData = dataValue != nullptr ? *dataValue : noData;
    const Json* action = member(operation, "action");
    const std::string kind = action != nullptr && action->is_string() ? action->get<std::string>() : std::string();
    Json result;
    if (kind == "create") {
        CatalogItem item;
        // The id is only borrowed here. m_nextId advances after applyData() succeeds, so a
        // rejected create uses up no product id.
        item.id = m_nextId;
        item.seeded = false;
        if (std::optional<std::string> error = applyData(item, changeData, true)) {
            result = rejected(uuid, *error);
        } else {
            ++m_nextId;
            // Product id 501 gives SKU-100501.
            item.sku = "SKU-" + std::to_string(100000 + item.id);
            item.updatedAtMicros = nowMicros;
            // Copied first because the item is moved away on the next line; the answer is then
            // built from the stored product.
            const long long id = item.id;
            m_items.emplace(id, std::move(item));
            result = applied(uuid, &m_items.at(id), branchId);
        }
    } else if (kind == "update" || kind == "deactivate") {
        const std::optional<long long> productId = wholeNumber(member(operation, "product_id"));
        // A missing or non-integral product_id ends up like an unknown one: end(), and so a
        // rejection.
        const auto it = productId ? m_items.find(*productId) : m_items.end();
        // Without an expected time, or with null, the change is applied whatever happened before.
        // Otherwise it must be a text that parses to exactly the stored time, as sent in
        // "updated_at"; any other value is rejected, for a deactivation too.
        const Json* expected = member(operation, "expected_updated_at");
        if (it == m_items.end()) {
            result = rejected(uuid, "المنتج غير موجود على الخادم.");
        } else if (expected != nullptr && !expected->is_null()
                   && (!expected->is_string() || parseIsoMicros(expected->get<std::string>()) != it->second.updatedAtMicros)) {
            result = rejected(uuid, "تغيّر المنتج على الخادم بعد تعديلك؛ راجعه ثم أعد المحاولة.");
        } else if (kind == "deactivate") {
            it->second.isActive = false;
            it->second.updatedAtMicros = nowMicros;
            result = applied(uuid, &it->second, branchId);
        } else {
            // Works on a copy, so the stored product is replaced in one step and only after all
            // checks have passed.
            CatalogItem changed = it->second;
            if (std::optional<std::string> error = applyData(changed, changeData, false)) {
                result = rejected(uuid, *error);
            } else {
                changed.updatedAtMicros = nowMicros;
                it->second = std::move(changed);
                result = applied(uuid, &it->second, branchId);
            }
        }
    } else {
        result = rejected(uuid, "نوع العملية غير معروف.");
    }
    // Rejections and unknown kinds are remembered as well. The uuid is new at this point, since a
    // known one returned early.
    m_results.emplace(uuid, result);
    return result;
}

}  // namespace pemu::devserver
