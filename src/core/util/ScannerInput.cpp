#include "core/util/ScannerInput.h"

#include <algorithm>

namespace pemu {

namespace {

bool stamped(quint64 before, quint64 after)
{
    return before != 0 && after != 0 && after >= before;
}

}  // namespace

void ScannerInput::typed(const QString& text, quint64 at)
{
    if (at == 0) {
        interrupted();
        return;
    }
    if (m_keys.size() >= kKeptKeys)
        m_keys.erase(m_keys.begin(), m_keys.begin() + qsizetype(m_keys.size() - kKeptKeys + 1));
    m_keys.push_back({text, at});
}

void ScannerInput::interrupted()
{
    m_keys.clear();
}

bool ScannerInput::inBurst() const
{
    const std::size_t n = m_keys.size();
    return n >= 2 && stamped(m_keys[n - 2].at, m_keys[n - 1].at) && m_keys[n - 1].at - m_keys[n - 2].at <= kScannerGapMs;
}

bool ScannerInput::continuesBurst(quint64 at) const
{
    return !m_keys.empty() && stamped(m_keys.back().at, at) && at - m_keys.back().at <= kPauseMs;
}

std::optional<ScannedCodes> ScannerInput::scannedCodes(quint64 at) const
{
    // Walked back from the Enter: each run boundary inside the stretch the scan may cover ends a
    // candidate (the keys after it), and the stretch ends at a second pause or a longer gap.
    struct Boundary {
        std::size_t from;   // the first key of the candidate
        bool singleKeyRun;  // the candidate's first run is one key (typed, more likely than scanned)
    };
    std::vector<Boundary> boundaries;
    quint64 next = at;
    bool paused = false;
    std::size_t runStart = m_keys.size();
    std::size_t i = m_keys.size();
    bool cleanStart = true;  // the key before the stretch cannot have been the scanner's
    while (i > 0) {
        const Key& key = m_keys[i - 1];
        if (!stamped(key.at, next))
            break;
        const quint64 gap = next - key.at;
        if (gap > kScannerGapMs) {
            if (i < m_keys.size())
                boundaries.push_back({i, runStart - i == 1});
            if (paused && gap <= kPauseMs) {
                cleanStart = false;  // a second pause: more of the scan may lie before it
                break;
            }
            if (gap > kPauseMs) {
                // A long pause; but a quick run that ends at it may be the scan's head.
                cleanStart = i < 2 || !stamped(m_keys[i - 2].at, key.at) || key.at - m_keys[i - 2].at > kScannerGapMs;
                break;
            }
            paused = true;
            runStart = i;
        }
        next = key.at;
        --i;
    }
    if (i == 0 && !m_keys.empty())
        boundaries.push_back({0, runStart == 1});

    ScannedCodes codes;
    bool shownSet = false;
    std::sort(boundaries.begin(), boundaries.end(), [](const Boundary& a, const Boundary& b) { return a.from < b.from; });
    for (const Boundary& boundary : boundaries) {
        QString text;
        for (std::size_t k = boundary.from; k < m_keys.size(); ++k)
            text += m_keys[k].text;
        if (text.size() < kShortestScan)
            continue;
        if (!shownSet && !boundary.singleKeyRun) {
            codes.shown = text;
            shownSet = true;
        }
        codes.candidates.push_back(std::move(text));
    }
    if (codes.candidates.empty())
        return std::nullopt;
    if (!shownSet)
        codes.shown = codes.candidates.back();
    codes.whole = cleanStart && codes.shown == codes.candidates.front();
    return codes;
}

std::optional<ScannedCodes> ScannerInput::enter(quint64 at)
{
    std::optional<ScannedCodes> codes = scannedCodes(at);
    interrupted();
    return codes;
}

}  // namespace pemu
