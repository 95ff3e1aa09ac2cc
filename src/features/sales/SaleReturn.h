#pragma once

#include "core/util/Json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The rules of a return, apart from its dialog: who may return, which lines can be returned,
// and the request body built from what was typed.
namespace pemu::sales {

// A quantity may exceed the remaining one by this much (typed decimals of a real quantity).
inline constexpr double kReturnTolerance = 0.000001;
// The longest return reason the field takes.
inline constexpr int kReturnReasonLimit = 255;

// Returns of the open register's sales need can_return, older ones can_historical_return.
bool returnPermitted(const Json& returnable, const Json& options);

// The returnable lines: map entries of "items" whose sale_item_id is a number, in order.
Json returnableItems(const Json& returnable);

// The dialog title's invoice: invoice_no as text, else the sale id.
QString returnInvoiceText(const Json& returnable, long long saleId);

// What the return dialog is opened with.
struct ReturnDialogInputs {
    long long saleId = 0;
    long long branchId = 0;
    QString invoiceText;  // after " • #" in the title
    Json items;           // the returnable lines, each with a quantity field
};

// What the confirm button found wrong.
enum class ReturnRefusal {
    quantityAboveRemaining,  // or not a finite number: the hint text
    reasonOrQuantityMissing,
};

// The request body from the typed quantities (one text per returnable item, in order), the
// reason and the refund method ("cash" or "card"): {branch_id, reason, refund_payment_type,
// items [{sale_item_id, quantity}]} in that order, or why it cannot be sent.
std::variant<Json, ReturnRefusal> returnRequestBody(long long branchId, const Json& items,
                                                     const QStringList& quantityTexts, const QString& reason,
                                                     const QString& refundMethod);

}  // namespace pemu::sales
