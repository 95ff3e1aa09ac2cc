#pragma once

#include "core/util/UtcTime.h"

#include <optional>

namespace pemu {

// Decides which comings-back of a desktop window count as a return to the foreground (which
// starts a catalog download and an upload): a restore from minimized or hidden, or activation
// after at least five minutes in the background. Switching between windows does not count.
class ForegroundReturn {
public:
    static constexpr std::int64_t kAwayLongEnough = 300'000'000;  // 5 minutes in microseconds

    // The application lost the focus.
    void wentToBackground(UtcTime now);
    // The window was minimized or hidden.
    void wasMinimizedOrHidden();
    // The application became active, or the window was restored or shown again: true when this
    // counts as a return to the foreground. One coming-back counts once, whichever of its
    // events arrives first.
    bool cameBack(UtcTime now);

private:
    std::optional<UtcTime> m_backgroundSince;
    bool m_minimizedOrHidden = false;
};

}  // namespace pemu
