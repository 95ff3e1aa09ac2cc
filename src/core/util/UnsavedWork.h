#pragma once

#include "core/util/Json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace pemu {

// What is held in memory and not yet in its device file.
struct UnsavedCount {
    int sales = 0;   // sales of the point of sale that are in no file yet
    int drafts = 0;  // purchase drafts likewise
    int files = 0;   // device files whose newest content could not be written yet
    bool any() const { return files > 0; }
    UnsavedCount& operator+=(const UnsavedCount& other);
};

// Sales and drafts that could not be saved on the device yet (a full disk, a refused folder).
//
// While a screen's controller serves its user, company and branch it keeps its own unsaved
// state and retries it; it registers a count here (watch). When it stops serving that scope
// (sign-out, branch switch, another section, a change of scope) it hands what is still unsaved
// over (hold): the document stays bound to its own file, is written again every retry period
// whatever is shown meanwhile, and the next controller that opens the same file takes it over
// (take) instead of the older content on disk. The window, sign-out and branch switch ask
// before going on while anything is unsaved (count). UI thread only.
class UnsavedWork {
public:
    // The count of `owner`'s unsaved work, for as long as `owner` lives.
    static void watch(QObject* owner, std::function<UnsavedCount()> count);
    // The same for work that only knows whether it is unsaved (one file, nothing counted).
    static void watch(QObject* owner, std::function<bool()> holdsUnsaved);

    static bool any();
    // Everything watched and held, added up.
    static UnsavedCount count();

    // A document its owner could no longer keep. `contents` is what the file's store reads back
    // (the new owner uses it as read); `write` puts `contents` into the file and raises on failure.
    struct Held {
        Json contents;
        UnsavedCount count;
        std::function<QCoro::Task<>(Json contents)> write;
        quint64 stamp = 0;  // nextStamp() when `contents` was taken from its owner's state
    };
    // Stamps order held documents of one file: a later stamp is newer content.
    static quint64 nextStamp();
    // Keeps `held` for `path` unless a newer one is held for it already.
    static void hold(const QString& path, Held held);
    // The document held for `path`, now the caller's to keep and write; nothing when none is held.
    // Take it before reading the file: once taken, nothing here writes it any more.
    static std::optional<Held> take(const QString& path);
    // Whether a document is held for `path`.
    static bool holds(const QString& path);

    // How often held documents are written again (25 s unless set; tests shorten it).
    static void setRetryPeriod(std::chrono::milliseconds period);
    // Tries every held document now (also what each retry period does).
    static void retryHeld();
    // Drops everything held (between tests only).
    static void forgetHeldForTesting();
};

// What tells the entries of a saved list apart (sales by "uuid", drafts by "draft_id"): the
// entry's text under `idKey`, else the whole entry.
std::set<std::string> entryKeys(const Json& list, const char* idKey);
// How many entries of `list` are not among `saved` (entryKeys of what the file holds).
int entriesNotIn(const Json& list, const char* idKey, const std::set<std::string>& saved);

}  // namespace pemu
