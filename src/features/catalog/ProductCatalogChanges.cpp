// Product changes made on the device and their upload: the part of ProductCatalogController
// that writes pending operations and sends them.
#include "features/catalog/ProductCatalogController.h"

#include "core/api/RetailApi.h"
#include "core/util/NumberText.h"
#include "core/util/Uuid.h"
#include "features/catalog/CatalogValues.h"

#include <QPointer>

#include <algorithm>

QCoro::Task<> ProductCatalogController::editProduct(std::optional<CatalogProduct> product)
{
    if (!m_inputs.canManage || !m_openEditor)
        co_return;
    QPointer<ProductCatalogController> self(this);
    const Scope scope = currentScope();
    const Json lookupsOfCategories = categories();
    const Json lookupsOfSuppliers = suppliers();
    const std::optional<ProductEditorResult> result =
        co_await m_openEditor(m_inputs.language, lookupsOfCategories, lookupsOfSuppliers, product);
    // A change belongs to the catalog it was made in.
    if (!result || !self || !self->isShown() || !(self->currentScope() == scope))
        co_return;

    PendingProductOperation operation = pemu::productChangeOperation(
        product, *result, lookupsOfCategories, lookupsOfSuppliers, m_clock->now().microseconds(), pemu::uuidV4());
    const bool stored = co_await queueChange(scope, std::move(operation));
    if (stored && self && self->isShown())
        Q_EMIT notice(strings().productSavedOffline());
}

QCoro::Task<> ProductCatalogController::deactivate(CatalogProduct product)
{
    if (!m_inputs.canManage)
        co_return;
    std::optional<PendingProductOperation> operation = pemu::deactivationOperation(product, pemu::uuidV4());
    if (!operation)
        co_return;
    co_await queueChange(currentScope(), std::move(*operation));
}

QCoro::Task<bool> ProductCatalogController::queueChange(Scope scope, PendingProductOperation operation)
{
    QPointer<ProductCatalogController> self(this);
    bool stored = false;
    try {
        co_await m_store.enqueue(scope.userId, scope.companyId, scope.branchId, std::move(operation));
        stored = true;
    } catch (...) {
        // Reported below: a change the user made must not vanish without a word.
    }
    if (!self)
        co_return stored;
    if (!stored) {
        if (isShown())
            Q_EMIT notice(strings().productSaveFailed());
        co_return false;
    }
    try {
        co_await reloadLocal();
        if (self && self->isShown() && !self->m_inputs.offline)
            co_await self->syncPendingOperations();
    } catch (...) {
        // The change is stored; the list shows it at the next reload.
    }
    co_return true;
}

QCoro::Task<> ProductCatalogController::syncPendingOperations()
{
    if (!isShown() || m_uploading || m_inputs.offline || !m_inputs.canManage)
        co_return;
    QPointer<ProductCatalogController> self(this);
    // The pass works on the catalog and with the token it started with, whatever the screen
    // shows by the time the answers come.
    const Scope scope = currentScope();
    const std::shared_ptr<RetailApi> api = m_api;
    const RetailCatalogStore store = m_store;
    const PemuLanguage language = m_inputs.language;
    m_uploading = true;
    Q_EMIT changed();

    try {
        const Json waiting = co_await store.pendingOperations(scope.userId, scope.companyId, scope.branchId);
        const std::size_t count = waiting.size();
        for (std::size_t offset = 0; offset < count; offset += pemu::kProductOperationBatch) {
            Json batch = Json::array();
            for (std::size_t i = offset; i < std::min(count, offset + pemu::kProductOperationBatch); ++i)
                batch.push_back(pemu::operationRequest(waiting[i]));
            const std::vector<Json> results = co_await api->syncProductOperations(scope.branchId, std::move(batch), scope.token);
            for (const Json& result : results) {
                const Json* uuidValue = pemu::memberOf(result, "operation_uuid");
                if (uuidValue == nullptr || uuidValue->is_null())
                    continue;
                const std::string uuid = pemu::valueText(*uuidValue);
                const Json* status = pemu::memberOf(result, "status");
                if (status != nullptr && *status == "applied") {
                    pemu::AppliedResult applied = pemu::readAppliedResult(result);
                    co_await store.acknowledge(scope.userId, scope.companyId, scope.branchId, uuid,
                                               applied.removeServerProduct, std::move(applied.product));
                } else if (status != nullptr && *status == "rejected") {
                    const Json* serverMessage = pemu::memberOf(result, "message");
                    const std::string text = serverMessage != nullptr && !serverMessage->is_null()
                                                 ? pemu::valueText(*serverMessage)
                                                 : needsReviewText(language).toStdString();
                    co_await store.markNeedsReview(scope.userId, scope.companyId, scope.branchId, uuid, text);
                    if (self && self->isShown() && self->currentScope() == scope) {
                        self->setMessage(QString::fromStdString(text));
                        Q_EMIT self->changed();
                    }
                }
                // Any other status leaves the operation waiting for the next pass.
            }
        }
        if (self && self->isShown() && self->currentScope() == scope)
            co_await self->reloadLocal();
    } catch (...) {
        // An upload that fails ends quietly; what was settled stays settled, the rest waits.
    }
    if (self && self->isShown()) {
        self->m_uploading = false;
        Q_EMIT self->changed();
    }
}
