#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace pemu {

// What the keys before an Enter may have been a scanner's code: the texts to look up, longest
// first, and the one to name when none of them names a product.
struct ScannedCodes {
    std::vector<QString> candidates;
    QString shown;
    // The reading reached where the scan began: no key before `shown` may have been the
    // scanner's. When false, `shown` may be the tail of a longer code.
    bool whole = true;
};

// A barcode scanner types its code as keys and ends it with Enter, far faster than anyone
// types. The speed is read from the times the window system stamped on the keys, never from the
// clock when they are handled: a busy machine that handles a typed search late must not turn it
// into a scan, nor a scan that waited in the queue into typing.
//
// Real scanners are not even: a wireless one sends its code in bursts, and a loaded machine
// stamps a key late now and then. So a scan is read back from its Enter: keys at most
// kScannerGapMs apart make a run, one pause of up to kPauseMs may join two runs (or stand
// before the Enter), and each run boundary inside that stretch offers a shorter candidate, so
// that text typed just before the scan never has to be part of the code. A stretch that may
// not hold all of the scan (it ends at a second pause, or at a long one after a quick run) says
// so, so that the caller names the whole text typed rather than a fragment.
class ScannerInput {
public:
    // Keys closer than this (milliseconds, by their stamps) come from one run of a scanner.
    static constexpr quint64 kScannerGapMs = 50;
    // The longest pause a scan may make once, between two of its runs or before its Enter.
    static constexpr quint64 kPauseMs = 200;
    // A scan has at least this many characters: a typist's quick last key and Enter make none.
    static constexpr int kShortestScan = 4;
    // The keys kept for reading a scan back; a code is far shorter.
    static constexpr std::size_t kKeptKeys = 96;

    // A key that types `text`, stamped `at` (milliseconds; 0 for a key the program made, which
    // never counts as a scanner's).
    void typed(const QString& text, quint64 at);
    // A key that types nothing (an arrow, Backspace, a shortcut): the keys before it are no scan.
    void interrupted();
    // The last key followed the one before it at scanner speed.
    bool inBurst() const;
    // A key stamped `at` would follow the last one within a scan's pace (a run or its one pause).
    bool continuesBurst(quint64 at) const;
    // Enter stamped `at` would end a scan.
    bool endsScan(quint64 at) const { return scannedCodes(at).has_value(); }
    // What Enter stamped `at` would end: the scanned codes, else nothing (the text was typed).
    std::optional<ScannedCodes> scannedCodes(quint64 at) const;
    // Enter stamped `at`: the codes when it ends a scan, else nothing. Either way the next key
    // starts afresh.
    std::optional<ScannedCodes> enter(quint64 at);

private:
    struct Key {
        QString text;
        quint64 at = 0;
    };
    std::vector<Key> m_keys;  // since the last Enter or interruption, oldest first
};

}  // namespace pemu
