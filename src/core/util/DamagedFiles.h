#pragma once

#include "core/util/Json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string_view>

// A device file that cannot be read is never buried by the next write: it is moved aside, kept
// beside the file under a name that says so, and what can still be read of it is used.
namespace pemu {

// What a damaged-aware read found.
struct DeviceReadOutcome {
    std::optional<Json> document;  // the document to use; nothing when none could be had
    QStringList damaged;           // copies that exist and cannot be used (for the log, never for the user)
    QStringList foreign;           // whole copies of another user, company or branch (`accept` refused them)
    bool salvaged = false;         // the document is what could be read of a damaged copy

    bool anyDamaged() const { return !damaged.isEmpty(); }
    bool anyForeign() const { return !foreign.isEmpty(); }
};

// Why a copy is moved aside; it names the copy, so whoever finds it knows what it is.
enum class AsideReason {
    damaged,  // "<file>.damaged-<time>": it cannot be read whole
    foreign,  // "<file>.foreign-<time>": it reads whole but belongs to another user or branch
};

// Moves the file, folder or link at `path` to "<path>.damaged-<UTC time>" (".foreign-" for a
// copy of another scope), with "-2", "-3"... added when that name is taken: an earlier
// moved-aside copy is never replaced. A plain file whose bytes an earlier copy of the same kind
// already holds is removed instead, so one copy of identical contents is kept. Returns where
// the contents are kept; raises DeviceFileError when the move (or removal) fails.
QString moveAsideSync(const QString& path, AsideReason reason = AsideReason::damaged);

// Whether a record of a list, cut part-way, is whole enough to keep with its complete members
// (those it holds before the fault; the member being written is left out): asked with the key
// of the list that holds it and those members.
using KeepCutRecord = std::function<bool(std::string_view listKey, const Json& completeMembers)>;

// The complete members of a JSON object whose text was cut off or spoiled part-way: every
// member before the fault, a list cut part-way keeping its whole elements. A record that was
// itself cut part-way is dropped whole, never kept half, unless `keepCut` says its complete
// members are all it needs. Nothing when the text does not begin as an object or nothing
// complete comes before the fault.
std::optional<Json> salvageJsonObject(std::string_view text, const KeepCutRecord& keepCut = {});

// The first of <path> and (when fallBackToBak) <path>.bak that exists, reads whole, parses as a
// JSON object and passes `accept` (a store's scope check). A copy that exists but cannot be used
// (cannot be read, is a folder, is larger than any real document, is not a JSON object) is
// listed in `damaged`, one that reads whole and `accept` refuses in `foreign`; when no copy reads whole, the complete entries of a damaged copy that
// `accept` takes are used (`salvaged`). A read never changes anything on disk.
DeviceReadOutcome readDocumentSync(const QString& path, bool fallBackToBak,
                                   const std::function<bool(const Json&)>& accept);

// Before a write replaces <path>: the damaged copies of <path> and <path>.bak (as the read above
// finds them), and the whole ones that `accept` refuses (another scope's), are moved aside, so
// the replacement never buries them. Raises DeviceFileError when one cannot be moved; the write
// must not go on then.
void moveDamagedCopiesAsideSync(const QString& path, const std::function<bool(const Json&)>& accept = {});

}  // namespace pemu
