/*
 * Keeps the start of a background stay and any minimizing until cameBack() judges both and clears
 * them, so a second event of the same return gives false.
 */
#include "features/catalog/ForegroundReturn.h"

namespace pemu {

void ForegroundReturn::wentToBackground(UtcTime now)
{
    if (!m_backgroundSince)
        m_backgroundSince = now;
}

void ForegroundReturn::wasMinimizedOrHidden()
{
    m_minimizedOrHidden = true;
}

bool ForegroundReturn::cameBack(UtcTime now)
{
    const bool counts = m_minimizedOrHidden || (m_backgroundSince && now - *m_backgroundSince >= kAwayLongEnough);
    m_minimizedOrHidden = false;
    m_backgroundSince.reset();
    return counts;
}

}  // namespace pemu
