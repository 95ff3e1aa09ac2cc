#pragma once

#include "core/util/Json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class RetailApi;
class RetailApiException;

namespace pemu {

// The composer's result maps: the invoice kept as a draft, or accepted by the server.
Json draftResult(Json draft);
Json sentResult(std::optional<long long> purchaseId);

// The id of a created purchase: the answer's "id", else "data"."id".
std::optional<long long> createdPurchaseId(const Json& answer);

// True when a failed send of a new purchase is kept as a draft: no answer (no connection,
// time-out), 408, 429 or a server error. An edit is never kept as a draft.
bool keepsAsDraft(const RetailApiException& failure, bool editMode);

// How a send ended: with the page's result (sent, or kept as a draft), or with a message the
// page shows while it stays open.
struct PurchaseSendOutcome {
    std::optional<Json> result;
    QString message;
};

// One send of a built payload: POST /purchases for a new purchase, PUT /purchases/{id} for an
// edit. A new purchase whose send gets no answer or a passing failure comes back as
// `draftOfPayload`, the draft made from this very payload before sending, so its later resend
// carries the same operation UUID. The client is used only to start the request.
QCoro::Task<PurchaseSendOutcome> sendPurchase(RetailApi& api, QString token, long long branchId,
                                              std::optional<long long> editId, Json payload, Json draftOfPayload);

}  // namespace pemu
