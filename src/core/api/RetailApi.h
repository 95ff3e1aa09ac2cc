#pragma once

#include "core/api/ApiTransport.h"
#include "core/api/RetailApiException.h"
#include "core/api/RetailApiQueries.h"
#include "core/session/ProtectedStore.h"
#include "core/session/RetailSession.h"
#include "core/util/Json.h"
#include "core/util/UtcTime.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The client of the retail server's JSON interface: one method per endpoint, all sent through
// request(). Every screen and the sign-in gate make their own; nothing is shared between them.
// Wrappers return the whole decoded answer map unless said otherwise; the token comes last.
// A client may be destroyed while its calls wait: they take what they need when they start.
class RetailApi {
public:
    RetailApi();
    explicit RetailApi(pemu::RetailApiOptions options);
    ~RetailApi();
    RetailApi(const RetailApi&) = delete;
    RetailApi& operator=(const RetailApi&) = delete;

    // Options every later default-constructed client takes (tests: a stand-in server, short
    // limits, a fake clock); nothing restores the built-in ones.
    static void setDefaultOptionsForTesting(std::optional<pemu::RetailApiOptions> options);

    const pemu::Clock& clock() const;
    QString apiBase() const;

    // Session operations.
    QCoro::Task<RetailSession> login(QString login, QString password);
    QCoro::Task<RetailSession> refresh(RetailSession session);
    QCoro::Task<void> logout(QString token);
    QCoro::Task<void> verifyBranch(RetailSession session);
    // Without renewLastOnline the last online time stays as it was (a session opened offline).
    QCoro::Task<void> saveSession(RetailSession session, bool renewLastOnline = true);
    QCoro::Task<std::optional<RetailSession>> readSavedSession();
    QCoro::Task<void> clearLocalSession();
    QCoro::Task<bool> quickUnlockEnabled();
    QCoro::Task<void> setQuickUnlock(bool enabled);
    QCoro::Task<bool> canOpenOffline();

    // Catalog. Pages of kCatalogPageSize products.
    static constexpr int kCatalogPageSize = 200;
    QCoro::Task<Json> catalogPage(long long branchId, long long afterId, std::optional<QString> updatedSince,
                                  QString token);
    // The result maps of the answer's "data" list; RetailApiFormatError when it is not a list.
    QCoro::Task<std::vector<Json>> syncProductOperations(long long branchId, Json operations, QString token);

    // Sales.
    QCoro::Task<Json> sales(long long branchId, int page, QString search, pemu::SalesQuery filters, QString token);
    QCoro::Task<Json> salesOptions(long long branchId, QString token);
    QCoro::Task<Json> openSalesSession(long long branchId, double openingCash, QString token);
    QCoro::Task<Json> closeSalesSession(long long branchId, double closingCashCounted, QString token);
    QCoro::Task<Json> createRetailSale(Json sale, QString token);
    QCoro::Task<Json> saleDetail(long long branchId, long long saleId, QString token);
    QCoro::Task<Json> saleReturnable(long long branchId, long long saleId, QString token);
    QCoro::Task<Json> returnSale(Json body, long long saleId, QString token);
    QCoro::Task<Json> searchSaleCustomers(long long branchId, QString search, QString token);

    // Purchases.
    QCoro::Task<Json> purchaseOptions(long long branchId, QString token);
    QCoro::Task<Json> purchases(long long branchId, QString search, pemu::PurchasesQuery filters, QString token);
    QCoro::Task<Json> purchaseDetail(long long branchId, long long purchaseId, QString token);
    QCoro::Task<Json> createPurchase(Json body, QString token);
    QCoro::Task<Json> updatePurchase(long long branchId, Json body, long long purchaseId, QString token);
    QCoro::Task<Json> importPurchaseImage(long long branchId, QString imagePath, QString token);

    // Reports and settings.
    QCoro::Task<Json> retailReport(long long branchId, QString kind, int page, QString search, QString from,
                                   QString to, std::optional<QString> status, QString token);
    QCoro::Task<Json> retailSettings(QString token);
    QCoro::Task<Json> updateRetailPrintSettings(Json body, QString token);
    QCoro::Task<Json> updateRetailCashierSettings(Json body, QString token);
    QCoro::Task<Json> updateRetailCurrencySettings(Json body, QString token);

private:
    // Sends `method` ("GET", "POST" or "PUT") to the API base + `path` with up to three
    // attempts, and returns the answer map of a 2xx answer or raises RetailApiException. Static:
    // it holds the transport itself, so a call outlives a client destroyed while it waits.
    static QCoro::Task<Json> request(std::shared_ptr<pemu::ApiTransport> transport, QString method, QString path,
                                     std::optional<Json> body = std::nullopt,
                                     std::optional<QString> token = std::nullopt,
                                     pemu::RetryOn retryOn = pemu::RetryOn::RateLimitAndServerErrors);
    // The answer map of an answer, or RetailApiException for a failed one.
    static Json decodeApiResponse(const pemu::ApiAnswer& response);
    // The same on a worker thread: large answers take a while to read.
    static QCoro::Task<Json> decodeOffThread(pemu::ApiAnswer response);
    static QCoro::Task<QString> deviceId(ProtectedStore store);

    std::shared_ptr<pemu::ApiTransport> m_transport;
    ProtectedStore m_store;
};
