#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace pemu::sales {

// A barcode scanner types its code as keys and ends it with Enter, far faster than anyone
// types. The speed is read from the times the window system stamped on the keys, never from the
// clock when they are handled: a busy machine that handles a typed search late must not turn it
// into a scan, nor a scan that waited in the queue into typing.
class ScannerInput {
public:
    // Keys closer than this (milliseconds, by their stamps) come from a scanner.
    static constexpr quint64 kScannerGapMs = 30;
    // A scan has at least this many characters: a typist's quick last key and Enter make none.
    static constexpr int kShortestScan = 4;

    // A key that types `text`, stamped `at` (milliseconds; 0 for a key the program made, which
    // never counts as a scanner's).
    void typed(const QString& text, quint64 at);
    // A key that types nothing (an arrow, Backspace, a shortcut): the keys before it are no scan.
    void interrupted();
    // The last key followed the one before it at scanner speed.
    bool inBurst() const { return m_inBurst; }
    // Enter stamped `at` would end a scan.
    bool endsScan(quint64 at) const;
    // Enter stamped `at`: the code the scanner typed when it ends a scan, else nothing (the
    // field's text was typed). Either way the next key starts afresh.
    std::optional<QString> enter(quint64 at);

private:
    bool follows(quint64 at) const;

    quint64 m_lastAt = 0;
    QString m_burst;  // the text of the last keys, each within the gap of the one before
    bool m_inBurst = false;
};

// What Enter in the search field looks up: the scanned code, or the field's text as typed.
struct SearchLookup {
    QString code;
    bool scanned = false;
};

// What the search field holds after a look-up, and whether that text is selected so that the
// next key (the next scan, a new search) replaces it.
struct SearchFieldAfterLookup {
    QString text;
    bool selected = false;
    bool saysNotFound = false;  // a snack bar names the code that matched nothing
};

// A code that names a product empties the field. A scan that names nothing replaces whatever the
// field held with its code, selected, and says so; typed text that names nothing stays as typed.
SearchFieldAfterLookup searchFieldAfterLookup(const SearchLookup& lookup, bool found);

}  // namespace pemu::sales
