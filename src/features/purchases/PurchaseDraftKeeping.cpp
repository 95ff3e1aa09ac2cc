/*
 * Adds a composer draft to the caller's list, then tries to write the file, and turns the outcome
 * into a flag that selects the user's notice.
 */
#include "features/purchases/PurchaseDraftKeeping.h"

#include <QtGlobal>

#include <exception>

namespace pemu {

QCoro::Task<bool> keepComposerDraft(Json& drafts, Json draft, std::function<QCoro::Task<>()> persist)
{
    drafts.push_back(std::move(draft));
    try {
        // Calling `persist` and waiting for it both sit inside the try, so a std::exception from
        // either one ends as false.
        QCoro::Task<> writing = persist();
        co_await writing;
        co_return true;
    } catch (const std::exception& failure) {
        qWarning("A purchase draft could not be written to the purchases file: %s", failure.what());
    }
    co_return false;
}

QString draftKeptNotice(const PemuStrings& strings, bool written)
{
    return written ? strings.purchaseDraftSaved() : strings.purchaseDraftNotSaved();
}

}  // namespace pemu
