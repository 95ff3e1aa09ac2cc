#pragma once

#include "devserver/CatalogData.h"
#include "devserver/DevServer.h"

#include <map>
#include <mutex>
#include <optional>

namespace pemu::devserver {

// GET /catalog (pages by after_id in id order, optionally only products changed since
// updated_since) and POST /catalog/products/sync (idempotent on operation_uuid) over the
// seeded company catalog, with the faults a catalog download and an upload must survive.
class CatalogRoutes : public RouteModule {
public:
    explicit CatalogRoutes(DevServer& server);

    // What a page says wrongly instead of the truth.
    enum class PageFault {
        WrongCompany,  // meta.company_id of another company
        WrongBranch,   // meta.branch_id of another branch
        StuckCursor,   // has_more true with next_after_id equal to the request's after_id
        NoServerTime,  // meta without server_time
        DataNotList,   // "data" is an object
    };
    // What an answer to a sync does wrongly; the operations are settled all the same.
    enum class SyncFault {
        DataNotList,     // "data" is an object
        DropLastResult,  // the result of the last operation is left out
    };

    // Faults for the n-th request (from 1, since the server started) that reaches each route.
    void addPageFault(int requestNumber, PageFault fault);
    // After answering the n-th page request, another device changes this product.
    void changeProductAfterPage(int requestNumber, long long productId);
    void addSyncFault(int requestNumber, SyncFault fault);
    // Every page from now on says "more" with a cursor one past the one asked for: the same
    // products come back page after page, for ever.
    void setEndlessPages(bool endless);
    // A pager that never ends and fills memory: every page brings `perPage` products never sent
    // before (seeded products under fresh ids), says "more", and claims `claimedTotal` products
    // in its meta ("per_page", "total", "last_page").
    struct HostilePager {
        int perPage = 200;
        long long claimedTotal = 2'000'000;
    };
    void setHostilePager(std::optional<HostilePager> pager);

    // Runs `f` with the catalog under the server's lock (tests: look, touch, hide inactive).
    template <typename F>
    auto withCatalog(F&& f)
    {
        return m_server.withData([&](DemoData&) { return f(m_catalog); });
    }

    int pageRequests() const;
    int syncRequests() const;

private:
    void catalogPage(RouteContext& context);
    void syncOperations(RouteContext& context);
    Json hostilePage(long long branchId, long long afterId, const HostilePager& pager) const;
    long long nowMicros() const;

    DevServer& m_server;
    CatalogData m_catalog;

    mutable std::mutex m_faultMutex;
    int m_pageRequests = 0;
    int m_syncRequests = 0;
    std::map<int, PageFault> m_pageFaults;
    std::map<int, long long> m_changes;
    std::map<int, SyncFault> m_syncFaults;
    bool m_endlessPages = false;
    std::optional<HostilePager> m_hostilePager;
};

}  // namespace pemu::devserver
