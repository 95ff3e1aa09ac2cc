#pragma once

#include <QString>

#include <vector>

namespace pemu::sales {

// What Enter in the search field looks up: a scan's codes, else the field's text as typed.
struct SearchLookup {
    QString code;  // the text typed, or the scan's code to name when nothing matches
    bool scanned = false;
    std::vector<QString> candidates;  // a scan's codes to try, longest first
    QString fieldText;                // the field's whole text at the Enter
    bool whole = true;                // a scan's code is all the scanner sent (see ScannedCodes)
};

// The most keys of a scan that may go on as typed before a pause: fewer than a scan has.
inline constexpr qsizetype kTypedBeforeScan = 3;

// The texts to look up, in order: a scan's codes, its longest code with the one to three
// characters the field holds before it, then the field's whole text (a scan whose keys came too
// slowly or too unevenly to read it back is still found by what the field holds).
std::vector<QString> codesToTry(const SearchLookup& lookup);

// What the search field holds after a look-up, and whether that text is selected so that the
// next key (the next scan, a new search) replaces it.
struct SearchFieldAfterLookup {
    QString text;
    bool selected = false;
    bool saysNotFound = false;  // a snack bar names `text`, the code that matched nothing
};

// A code that names a product empties the field. A scan that names nothing replaces whatever the
// field held with its code when that code is all the scanner sent, else keeps the field's whole
// text (never a fragment); either way selected, and said. Typed text that names nothing and
// lists no product is said the same way; a name search that still lists products stays quiet.
SearchFieldAfterLookup searchFieldAfterLookup(const SearchLookup& lookup, bool found, bool listsProducts);

}  // namespace pemu::sales
