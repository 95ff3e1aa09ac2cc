/*
 * Serves the catalog and product sync routes over one seeded catalog, and can make chosen answers
 * wrong on purpose. A request is checked first, then counted, then matched against the faults set
 * for its number, so a refused request uses up no number. Faults, counters and paging modes sit
 * behind m_faultMutex, while the catalog itself relies on the server's lock. Real page data comes
 * from m_catalog and the faults are applied while the answer is built, so they never alter the
 * stored products.
 */
#include "devserver/CatalogRoutes.h"

#include "devserver/AuthRoutes.h"

#include <httplib.h>

#include <limits>
#include <algorithm>
#include <chrono>

namespace pemu::devserver {

namespace {

// Upper bound for the per_page query and also for the admin pager, so neither can ask for a bigger
// page.
constexpr int kMaxPerPage = 500;
constexpr std::size_t kMaxOperations = 50;

// Fallback clock for when the server's own time text cannot be parsed.
long long systemMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Reads the id through withData because the constructor runs outside any request. Data without an
// "id" gives company 1.
long long companyOf(DevServer& server)
{
    return server.withData([](DemoData& data) { return data.company.value("id", 1LL); });
}

// Catalog answers are large; over the loopback compressing them costs more than it saves, and
// httplib compresses exactly "application/json", so the charset is named.
void sendJson(RouteContext& context, const Json& body)
{
    context.response.status = 200;
    context.response.set_content(body.dump(), "application/json; charset=utf-8");
}

bool hasPermission(const DemoUser& user, const std::string& permission)
{
    return std::find(user.permissions.begin(), user.permissions.end(), permission) != user.permissions.end();
}

}  // namespace

// The catalog is seeded from the server's clock, so product dates line up with the server_time
// that the pages report. The handlers capture this, so the object must stay alive for as long as
// the server can call them.
CatalogRoutes::CatalogRoutes(DevServer& server)
    : m_server(server),
      m_catalog(companyOf(server), server.options().products, parseIsoMicros(server.serverTime()).value_or(systemMicros()))
{
    server.handle("GET", "/catalog", [this](RouteContext& context) { catalogPage(context); });
    server.handle("POST", "/catalog/products/sync", [this](RouteContext& context) { syncOperations(context); });
    if (server.options().adminRoutes) {
        // {"per_page": n, "total": n} makes every later page hostile, {} ends that; the answer
        // counts the page requests so far.
        server.handleOutsideApi("POST", "/__catalog_pager", [this](RouteContext& context) {
            // A body that gives no JSON counts as {}. Like any body without "per_page", it leaves
            // the pager empty, which switches the hostile mode off.
            const Json body = context.jsonBody().value_or(Json::object());
            std::optional<HostilePager> pager;
            if (body.is_object() && body.contains("per_page")) {
                const Json& perPage = body["per_page"];
                const Json& total = body.contains("total") ? body["total"] : Json(2'000'000);
                // Returning here leaves the pager that was set before in force, because
                // setHostilePager has not been reached.
                if (!perPage.is_number_integer() || perPage.get<long long>() < 1 || !total.is_number_integer()) {
                    context.error(422, "per_page and total must be whole numbers");
                    return;
                }
                // The limit is applied while the value is still a long long, so a huge number
                // cannot wrap when it is narrowed to int: 1000 becomes 500.
                pager = HostilePager{int(std::min<long long>(perPage.get<long long>(), kMaxPerPage)), total.get<long long>()};
            }
            setHostilePager(pager);
            context.json(200, Json{{"page_requests", pageRequests()}});
        });
    }
}

void CatalogRoutes::setHostilePager(std::optional<HostilePager> pager)
{
    const std::lock_guard lock(m_faultMutex);
    m_hostilePager = pager;
}

// Builds one page of the endless pager. With after_id 400 and perPage 200 the products get ids 401
// to 600 and the next cursor is 600, so a client that follows the cursor never sees an id twice.
Json CatalogRoutes::hostilePage(long long branchId, long long afterId, const HostilePager& pager) const
{
    // Real products, so each weighs what a real one does, under ids never sent before.
    const CatalogData::Page source = m_catalog.page(branchId, 0, pager.perPage, std::nullopt);
    Json products = Json::array();
    long long id = afterId;
    // With fewer source products than perPage the index wraps: 3 products and perPage 5 use 0, 1,
    // 2, 0, 1. The empty check prevents a remainder by zero and a loop that could never fill the
    // page.
    while (products.size() < std::size_t(pager.perPage) && !source.products.empty()) {
        Json product = source.products[products.size() % source.products.size()];
        product["id"] = ++id;
        products.push_back(std::move(product));
    }
    Json meta = Json::object();
    meta["company_id"] = m_catalog.companyId();
    meta["branch_id"] = branchId;
    meta["per_page"] = pager.perPage;
    meta["total"] = pager.claimedTotal;
    // Division rounded up: 2,000,000 products at 200 a page give 10,000 pages, and one product
    // more gives 10,001.
    meta["last_page"] = (pager.claimedTotal + pager.perPage - 1) / pager.perPage;
    meta["has_more"] = true;
    meta["next_after_id"] = id;
    meta["server_time"] = m_server.serverTime();
    return Json{{"data", std::move(products)}, {"meta", std::move(meta)}, {"lookups", m_catalog.lookups()}};
}

// Setting a second fault for the same number replaces the first. A number already counted never
// comes again, so a fault must be added before its request arrives.
void CatalogRoutes::addPageFault(int requestNumber, PageFault fault)
{
    const std::lock_guard lock(m_faultMutex);
    m_pageFaults[requestNumber] = fault;
}

void CatalogRoutes::changeProductAfterPage(int requestNumber, long long productId)
{
    const std::lock_guard lock(m_faultMutex);
    m_changes[requestNumber] = productId;
}

void CatalogRoutes::addSyncFault(int requestNumber, SyncFault fault)
{
    const std::lock_guard lock(m_faultMutex);
    m_syncFaults[requestNumber] = fault;
}

void CatalogRoutes::setEndlessPages(bool endless)
{
    const std::lock_guard lock(m_faultMutex);
    m_endlessPages = endless;
}

int CatalogRoutes::pageRequests() const
{
    const std::lock_guard lock(m_faultMutex);
    return m_pageRequests;
}

int CatalogRoutes::syncRequests() const
{
    const std::lock_guard lock(m_faultMutex);
    return m_syncRequests;
}

// Changes are stamped on the same clock that fills meta.server_time, so the two can be compared.
long long CatalogRoutes::nowMicros() const
{
    return parseIsoMicros(m_server.serverTime()).value_or(systemMicros());
}

// Every check comes before the counter, and the number, faults and modes are then read together
// under one lock. The hostile pager takes precedence over all other faults.
void CatalogRoutes::catalogPage(RouteContext& context)
{
    const std::optional<std::string> branchText = context.query("branch_id");
    const std::optional<long long> branchId = branchText ? parseIdText(*branchText) : std::nullopt;
    if (!branchId) {
        context.validationError("branch_id", "حقل الفرع مطلوب.");
        return;
    }
    if (!DemoData::mayUseBranch(*context.user, *branchId) || context.data.findBranch(*branchId) == nullptr) {
        context.error(403, "لا تملك صلاحية الوصول إلى هذا الفرع.");
        return;
    }
    const std::optional<long long> afterIdAsked =
        context.wholeNumberQuery("after_id", 0, 0, std::numeric_limits<long long>::max(), "قيمة after_id غير صالحة.");
    // An empty result ends the request without writing anything here; the message for a bad value
    // was handed to wholeNumberQuery.
    if (!afterIdAsked)
        return;
    const std::optional<long long> perPageAsked =
        context.wholeNumberQuery("per_page", 200, 1, kMaxPerPage, "عدد العناصر في الصفحة غير صالح.");
    if (!perPageAsked)
        return;
    const long long afterId = *afterIdAsked;
    const long long perPage = *perPageAsked;
    std::optional<long long> updatedSince;
    // An empty updated_since is treated as absent and gives the whole catalog, while a text that
    // does not parse is refused.
    if (const std::optional<std::string> text = context.query("updated_since"); text && !text->empty()) {
        updatedSince = parseIsoMicros(*text);
        if (!updatedSince) {
            context.validationError("updated_since", "صيغة الوقت غير صالحة.");
            return;
        }
    }

    std::optional<PageFault> fault;
    std::optional<long long> change;
    bool endless = false;
    std::optional<HostilePager> hostile;
    {
        // The settings are copied out so the lock is released before the page is built. The
        // counter is raised before the lookup, which is why fault numbers start at 1.
        const std::lock_guard lock(m_faultMutex);
        endless = m_endlessPages;
        hostile = m_hostilePager;
        const int number = ++m_pageRequests;
        if (const auto it = m_pageFaults.find(number); it != m_pageFaults.end())
            fault = it->second;
        if (const auto it = m_changes.find(number); it != m_changes.end())
            change = it->second;
    }

    // This request has already been counted, so a page fault or product change set for its number
    // is passed over.
    if (hostile) {
        sendJson(context, hostilePage(*branchId, afterId, *hostile));
        return;
    }

    CatalogData::Page page = m_catalog.page(*branchId, afterId, static_cast<int>(perPage), updatedSince);
    Json meta = Json::object();
    // An empty fault equals none of the enumerators, so without a fault each of these comparisons
    // falls through to the true value.
    meta["company_id"] = fault == PageFault::WrongCompany ? m_catalog.companyId() + 1 : m_catalog.companyId();
    meta["branch_id"] = fault == PageFault::WrongBranch ? *branchId + 1000 : *branchId;
    meta["per_page"] = perPage;
    meta["has_more"] = fault == PageFault::StuckCursor || endless ? true : page.hasMore;
    // StuckCursor is tested before the endless mode, so when both are set the cursor repeats
    // after_id exactly instead of moving by one.
    meta["next_after_id"] = fault == PageFault::StuckCursor ? afterId : endless ? afterId + 1 : page.nextAfterId;
    if (fault != PageFault::NoServerTime)
        meta["server_time"] = m_server.serverTime();

    Json answer = Json::object();
    answer["data"] = fault == PageFault::DataNotList ? Json{{"products", std::move(page.products)}} : std::move(page.products);
    answer["meta"] = std::move(meta);
    answer["lookups"] = m_catalog.lookups();
    sendJson(context, answer);

    // Must follow sendJson: the body is already written out, so this page shows the product as it
    // was and only a later request sees the change.
    if (change)
        m_catalog.touch(*change, nowMicros());
}

// Settles a batch of product operations. Permission, branch and list are all checked before the
// first operation is applied, so a refused request changes nothing and is not counted.
void CatalogRoutes::syncOperations(RouteContext& context)
{
    if (!hasPermission(*context.user, "products.manage")) {
        context.error(403, "لا تملك صلاحية إدارة المنتجات.");
        return;
    }
    const Json body = context.jsonBody().value_or(Json());
    // A body that is not an object yields end() as well, so the next test handles both that and a
    // missing branch_id.
    const auto branchValue = body.is_object() ? body.find("branch_id") : body.end();
    if (branchValue == body.end() || !branchValue->is_number_integer()) {
        context.validationError("branch_id", "حقل الفرع مطلوب.");
        return;
    }
    const long long branchId = branchValue->get<long long>();
    if (!DemoData::mayUseBranch(*context.user, branchId) || context.data.findBranch(branchId) == nullptr) {
        context.error(403, "لا تملك صلاحية الوصول إلى هذا الفرع.");
        return;
    }
    const auto operations = body.find("operations");
    if (operations == body.end() || !operations->is_array() || operations->empty()) {
        context.validationError("operations", "قائمة العمليات مطلوبة.");
        return;
    }
    if (operations->size() > kMaxOperations) {
        context.validationError("operations", "عدد العمليات في الطلب الواحد كبير جداً.");
        return;
    }

    std::optional<SyncFault> fault;
    {
        const std::lock_guard lock(m_faultMutex);
        const int number = ++m_syncRequests;
        if (const auto it = m_syncFaults.find(number); it != m_syncFaults.end())
            fault = it->second;
    }

    // One time for the whole batch, so its operations do not differ in their change time.
    const long long now = nowMicros();
    Json results = Json::array();
    // Operations run in list order on the live catalog, and results keep that order, so a later
    // operation meets the effects of earlier ones.
    for (const Json& operation : *operations)
        results.push_back(m_catalog.apply(operation, branchId, now));
    // Faults touch only the answer, after the operations have been applied. The list was checked
    // to be non-empty, so there is a last result to remove.
    if (fault == SyncFault::DropLastResult)
        results.erase(results.size() - 1);
    if (fault == SyncFault::DataNotList)
        results = Json{{"results", std::move(results)}};
    sendJson(context, Json{{"data", std::move(results)}});
}

}  // namespace pemu::devserver
