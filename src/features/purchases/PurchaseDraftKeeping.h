#pragma once

#include "core/localization/PemuStrings.h"
#include "core/util/Json.h"

#include <QCoroTask>

#include <functional>

namespace pemu {

// What the purchases section does with a draft the composer handed back. The draft joins the
// section's `drafts` at once (before any wait: the caller's list is touched only then), and then
// the file is written with `persist`. A write that fails is never reported as saved: the draft
// stays in memory and reaches the file with the next successful write. True when this write
// completed.
QCoro::Task<bool> keepComposerDraft(Json& drafts, Json draft, std::function<QCoro::Task<>()> persist);

// The notice after keeping a draft: "Saved as a draft…" when written, else the failure notice.
QString draftKeptNotice(const PemuStrings& strings, bool written);

}  // namespace pemu
