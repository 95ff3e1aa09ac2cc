/*
 * Sends one built purchase and turns the way it ended into a result map or a message.
 * `sendPurchase` updates when an edit id is given and creates otherwise; when the API call fails,
 * `keepsAsDraft` decides whether the prepared draft becomes the result. A caller tells a stay-open
 * failure by the unset `result`, and a draft from an accepted invoice by the map's "draft" flag.
 */
#include "features/purchases/PurchaseSend.h"

#include "core/api/RetailApi.h"
#include "core/api/RetailApiException.h"
#include "features/catalog/CatalogValues.h"

namespace pemu {

Json draftResult(Json draft)
{
    Json result = Json::object();
    result["draft"] = true;
    result["value"] = std::move(draft);
    return result;
}

Json sentResult(std::optional<long long> purchaseId)
{
    Json result = Json::object();
    result["draft"] = false;
    // An accepted purchase whose id could not be read is still a success, only without this key.
    if (purchaseId)
        result["purchase_id"] = *purchaseId;
    return result;
}

std::optional<long long> createdPurchaseId(const Json& answer)
{
    if (const std::optional<long long> id = wholeId(memberOf(answer, "id")))
        return id;
    const Json* data = memberOf(answer, "data");
    return data != nullptr ? wholeId(memberOf(*data, "id")) : std::nullopt;
}

bool keepsAsDraft(const RetailApiException& failure, bool editMode)
{
    if (editMode)
        return false;
    const std::optional<int> status = failure.statusCode();
    // A 503 may pass, so it gives a draft; a 422 would fail again unchanged, so its message is
    // shown instead.
    return !status || *status == 408 || *status == 429 || *status >= 500;
}

QCoro::Task<PurchaseSendOutcome> sendPurchase(RetailApi& api, QString token, long long branchId,
                                              std::optional<long long> editId, Json payload, Json draftOfPayload)
{
    PurchaseSendOutcome outcome;
    try {
        if (editId) {
            QCoro::Task<Json> updating = api.updatePurchase(branchId, payload, *editId, token);
            // The answer is not read, since the id is already known.
            co_await updating;
            outcome.result = sentResult(editId);
        } else {
            QCoro::Task<Json> creating = api.createPurchase(payload, token);
            const Json answer = co_await creating;
            outcome.result = sentResult(createdPurchaseId(answer));
        }
    } catch (const RetailApiException& failure) {
        if (keepsAsDraft(failure, editId.has_value()))
            outcome.result = draftResult(std::move(draftOfPayload));
        else
            outcome.message = failure.message();
    } catch (const std::exception& failure) {
        outcome.message = QString::fromStdString(failure.what());
    }
    co_return outcome;
}

}  // namespace pemu
