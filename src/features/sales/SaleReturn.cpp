/*
 * Decides which permission a return needs, picks the lines that can be returned and turns the
 * typed texts into a request body. The items given to returnRequestBody must be the list from
 * returnableItems, since it reads their ids without checking and pairs text i with item i.
 * Problems with the input come back as a ReturnRefusal, and the first one found ends the work.
 */
#include "features/sales/SaleReturn.h"

#include "core/api/ListPage.h"
#include "core/util/NumberText.h"
#include "features/sales/SaleHistory.h"
#include "features/sales/SalesValues.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string_view>

namespace pemu::sales {

namespace {

// A text written as a number that is not a finite double: "1e400", "inf", "-Infinity", "nan".
bool namesNonFiniteNumber(std::string_view text)
{
    // from_chars does not accept a leading plus sign, so "+inf" would otherwise pass as ordinary
    // text.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Trailing characters mean the text is no number at all, as in "12abc".
    if (stop != end)
        return false;
    if (error == std::errc::result_out_of_range) {
        // Beyond even a long double: too large unless its exponent is negative (then it is 0).
        return text.find("e-") == std::string_view::npos && text.find("E-") == std::string_view::npos;
    }
    // Where long double is wider than double, "1e400" is read without an error, so the size is
    // compared with DBL_MAX as well.
    return error == std::errc() && !(std::isfinite(value) && std::fabs(value) <= static_cast<long double>(DBL_MAX));
}

}  // namespace

bool returnPermitted(const Json& returnable, const Json& options)
{
    const Json& sameSession = field(returnable, "same_session");
    // A same_session that is missing or not a boolean counts as an older sale, which asks for the
    // historical permission.
    const bool current = sameSession.is_boolean() && sameSession.get<bool>();
    return optionGranted(options, current ? "can_return" : "can_historical_return");
}

Json returnableItems(const Json& returnable)
{
    Json items = Json::array();
    const Json& listed = field(returnable, "items");
    if (!listed.is_array())
        return items;
    for (const Json& item : listed) {
        // This check is what lets returnRequestBody dereference the id directly.
        if (item.is_object() && truncatedInteger(field(item, "sale_item_id")))
            items.push_back(item);
    }
    return items;
}

QString returnInvoiceText(const Json& returnable, long long saleId)
{
    const QString invoice = sentText(returnable, "invoice_no");
    return invoice.isEmpty() ? QString::number(saleId) : invoice;
}

std::variant<Json, ReturnRefusal> returnRequestBody(long long branchId, const Json& items,
                                                     const QStringList& quantityTexts, const QString& reason,
                                                     const QString& refundMethod)
{
    Json lines = Json::array();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An item without a text is treated like an empty field: its quantity stays 0 and it is
        // left out of the request.
        const QString typed = i < static_cast<std::size_t>(quantityTexts.size())
                                  ? quantityTexts[static_cast<qsizetype>(i)].trimmed()
                                  : QString();
        double quantity = 0;
        if (!typed.isEmpty()) {
            // A text that is no number counts as nothing typed; one that overflows or names
            // infinity is refused, so it can never pass the limit check.
            const std::string text = typed.toStdString();
            const std::optional<double> read = parseNumberText(text);
            if (read)
                quantity = *read;
            else if (namesNonFiniteNumber(text))
                return ReturnRefusal::quantityAboveRemaining;
        }
        const double remaining = num(field(items[i], "remaining_quantity"));
        // With 2 remaining, 2.0000005 passes and 2.01 is refused. One line above its limit refuses
        // the whole return, before the reason is looked at.
        if (quantity > remaining + kReturnTolerance)
            return ReturnRefusal::quantityAboveRemaining;
        if (quantity > 0)
            lines.push_back(Json{{"sale_item_id", *truncatedInteger(field(items[i], "sale_item_id"))},
                                 {"quantity", quantity}});
    }
    const QString trimmedReason = reason.trimmed();
    // Lines of 0 or less were not added, so an empty list means nothing was chosen to return. A
    // reason of spaces alone counts as missing.
    if (lines.empty() || trimmedReason.isEmpty())
        return ReturnRefusal::reasonOrQuantityMissing;
    Json body = Json::object();
    body["branch_id"] = branchId;
    body["reason"] = trimmedReason.toStdString();
    body["refund_payment_type"] = refundMethod.toStdString();
    body["items"] = std::move(lines);
    return body;
}

}  // namespace pemu::sales
