/*
 * Tells scanner keys from typed ones by the gaps between their stamps. Each typed() extends or
 * restarts the burst, and enter() hands it out as a code when Enter follows fast enough and the
 * burst is long enough.
 */
#include "features/sales/ScannerInput.h"

namespace pemu::sales {

bool ScannerInput::follows(quint64 at) const
{
    // The stamps are unsigned, so their order is tested before subtracting. A gap of 29 ms
    // follows, 30 does not.
    return m_lastAt != 0 && at != 0 && at >= m_lastAt && at - m_lastAt < kScannerGapMs;
}

void ScannerInput::typed(const QString& text, quint64 at)
{
    m_inBurst = follows(at);
    if (m_inBurst)
        m_burst += text;
    else
        m_burst = text;
    m_lastAt = at;
}

void ScannerInput::interrupted()
{
    m_lastAt = 0;
    m_burst.clear();
    m_inBurst = false;
}

bool ScannerInput::endsScan(quint64 at) const
{
    return follows(at) && m_burst.size() >= kShortestScan;
}

std::optional<QString> ScannerInput::enter(quint64 at)
{
    std::optional<QString> code;
    if (endsScan(at))
        code = m_burst;
    // Clears the burst, so the code is copied first.
    interrupted();
    return code;
}

SearchFieldAfterLookup searchFieldAfterLookup(const SearchLookup& lookup, bool found)
{
    if (found)
        return {};
    return {lookup.code, lookup.scanned, lookup.scanned};
}

}  // namespace pemu::sales
