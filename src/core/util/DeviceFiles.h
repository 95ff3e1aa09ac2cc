#pragma once

#include "core/util/Json.h"
#include "core/util/WorkerPool.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QCoroFuture>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace pemu {

// A file operation that failed (I/O, a full disk, a failed move). Stores pass it to callers.
class DeviceFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The steps of a safe replacement, in order; the fault seam can fail any of them.
enum class ReplaceStep {
    WriteTemp,      // write <file>.tmp
    SyncTemp,       // flush and fsync <file>.tmp
    RemoveOldBak,   // delete an old <file>.bak (only while the main file exists)
    MoveMainToBak,  // <file> -> <file>.bak
    MoveTempToMain, // <file>.tmp -> <file>
    SyncFolder,     // fsync the folder
    RemoveBak,      // delete <file>.bak
};

// Test seam: return true to make that step fail as if the disk refused it (a failing WriteTemp
// writes part of the bytes first, like a full disk; SingleInstanceLock asks WriteTemp whether
// its folder takes a new file's bytes). An exception thrown by the seam leaves
// replaceSync at once without any clean-up, as if the process had stopped there.
using ReplaceFault = std::function<bool(ReplaceStep step, const QString& path)>;

// Every device file (catalog, sales, purchases, protected store) is read and written here.
// The *Sync functions do blocking I/O: call them only inside run(), which puts them on a
// worker thread behind the per-path FIFO.
class DeviceFiles {
public:
    // Runs `body` on the shared worker pool after every operation queued earlier on the same absolute
    // path has finished (one FIFO per path, shared by the whole process; the place in the queue
    // is taken in the calling thread, so the order is the callers' order). Exceptions of the
    // body reach the awaiting coroutine with their own type.
    // With GCC 12, a lambda written inside a co_await expression gets its captures moved
    // bitwise, which breaks captured std::string and std containers: build the body in a named
    // variable first (std::function<T()> body = [..] {..}; co_await run<T>(path, body);).
    template <typename T>
    static QCoro::Task<T> run(const QString& path, std::function<T()> body)
    {
        auto outcome = std::make_shared<detail::WorkOutcome<T>>();
        QFuture<void> done = enqueue(absoluteKey(path), [outcome, body = std::move(body)] {
            outcome->capture(body);
        });
        co_await done;
        co_return outcome->take();
    }

    // No device file of this program grows near this; a larger one is refused unread.
    static constexpr qint64 kLargestFileBytes = qint64(256) << 20;

    // The main file's bytes; nothing when it does not exist. Raises DeviceFileError when it
    // exists but cannot be read, or is larger than kLargestFileBytes.
    static std::optional<QByteArray> readBytesSync(const QString& path);

    // The first of <path> and (when fallBackToBak) <path>.bak that exists, reads, parses as a
    // JSON object and passes `accept` (when given: a store's own shape or scope check);
    // nothing when neither does. A candidate that fails any of that is skipped silently.
    static std::optional<Json> readJsonObjectSync(const QString& path, bool fallBackToBak,
        const std::function<bool(const Json&)>& accept = {});

    // Safe replacement: tmp + fsync, old .bak removed only while the main file exists, main ->
    // .bak, tmp -> main, fsync folder, .bak removed. Raises DeviceFileError when the new bytes
    // did not take the file's place; when a move fails and the main file is missing, .bak is
    // moved back first. Once the new file is in place the write counts as done: a failed folder
    // sync keeps the .bak, a failed .bak removal leaves it for the next write to delete.
    static void replaceSync(const QString& path, const QByteArray& bytes);
    // The same, for a file whose bytes are `pieces` one after the other (never joined in memory).
    static void replaceSync(const QString& path, const std::vector<QByteArray>& pieces);

    // Compact UTF-8 JSON (non-ASCII kept raw), written through replaceSync. A text that is not
    // valid UTF-8 raises DeviceFileError and leaves the file untouched.
    static void writeJsonSync(const QString& path, const Json& document);

    // Creates the folder and its parents; raises DeviceFileError when it cannot.
    static void ensureFolderSync(const QString& folder);

    static void setFaultForTesting(ReplaceFault fault);

    static QString absoluteKey(const QString& path);

private:
    // Appends `job` to the path's queue and starts it on the worker pool once every job before
    // it has finished. Waiting jobs hold no thread, so a long queue on one path never starves
    // the pool.
    static QFuture<void> enqueue(const QString& key, std::function<void()> job);
};

// Guards the application support folder against a second running copy of the program.
// Holding the lock for the process lifetime is enough; it is released when the process ends.
class SingleInstanceLock {
public:
    // True when this process now holds the lock file in `folder` (created when missing); false
    // when another running copy holds it. Raises DeviceFileError when the folder cannot be made
    // or written (read-only, refused, a full disk), whatever lock file is in it.
    static bool acquire(const QString& folder);
};

}  // namespace pemu
