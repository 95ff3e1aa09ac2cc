#pragma once

#include "core/util/Json.h"
#include "features/purchases/PurchaseComposerState.h"

#include <map>
#include <optional>
#include <set>

// The invoice-image import without a window: reading the server's answer, the decisions of the
// review over it, and merging the accepted lines and the read header into the composer.
namespace pemu::purchases {

// The lines of an import answer. Quantities, costs and prices that are not finite numbers
// (1e400, "inf", "nan") are dropped here, so every later reader sees them as missing.
struct ImportReading {
    Json data = Json::object();     // PurchaseImportResult
    Json matched = Json::array();   // copies of the strong_items entries that are maps
    Json review = Json::array();    // copies of the review_lines entries that are maps
};

// Raises std::runtime_error when "data", "strong_items" or "review_lines" has another kind;
// absent ones give an empty reading.
ImportReading readImportAnswer(const Json& answer);

// The decisions of the review dialog over the review lines.
class OcrReviewState {
public:
    static constexpr int kManual = -1;

    OcrReviewState(Json matchedLines, Json reviewLines);

    const Json& matchedLines() const { return m_matched; }
    const Json& reviewLines() const { return m_review; }

    // The suggestion index or kManual; nothing removes the choice.
    void choose(int line, std::optional<int> choice);
    void skip(int line, bool skipped);
    std::optional<int> choice(int line) const;
    bool isSkipped(int line) const { return m_skipped.count(line) > 0; }
    bool isDecided(int line) const { return isSkipped(line) || m_choices.count(line) > 0; }
    bool allDecided() const;

    // The accepted lines (matched first, then the converted review lines in order), or nothing
    // while a line is undecided. Skipping wins over a choice.
    std::optional<Json> confirm() const;

    // The invoice line for a review line and the suggestion chosen for it.
    static Json _convert(const Json& line, const Json& suggestion);

private:
    Json m_matched;
    Json m_review;
    std::map<int, int> m_choices;
    std::set<int> m_skipped;
};

// The accepted lines appended with their display name and unit, the session id kept, and from
// the read header: the notes (when empty), the supplier found by name with its currency and
// rate when offered, and the invoice date when it reads as an ISO date or date-time.
void mergeImport(PurchaseComposerState& state, const Json& data, const Json& accepted);

}  // namespace pemu::purchases
