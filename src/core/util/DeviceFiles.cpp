#include "core/util/DeviceFiles.h"

#include "core/util/FastJson.h"
#include "core/memory/HugePages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QPromise>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pemu {

namespace {

// The per-path queues of the whole process; their jobs run on the shared worker pool.
struct PathQueues {
    std::mutex mutex;
    // A key is present while a job of that path runs; its value holds the jobs waiting behind it.
    QHash<QString, std::deque<std::function<void()>>> waiting;

    PathQueues() { WorkerPool::shared(); }  // made first, so it outlives the queues
    ~PathQueues() { WorkerPool::shared().waitForIdle(); }  // a write in progress at exit still completes

    // Called by a finished job of `key`: starts the next one, or marks the path idle.
    void startNext(const QString& key)
    {
        std::function<void()> next;
        {
            const std::lock_guard lock(mutex);
            const auto it = waiting.find(key);
            if (it == waiting.end())
                return;
            if (it->empty()) {
                waiting.erase(it);
                return;
            }
            next = std::move(it->front());
            it->pop_front();
        }
        WorkerPool::shared().start(std::move(next));
    }
};

Q_GLOBAL_STATIC(PathQueues, pathQueues)

std::mutex faultMutex;
ReplaceFault currentFault;

bool injected(ReplaceStep step, const QString& path)
{
    ReplaceFault fault;
    {
        const std::lock_guard lock(faultMutex);
        fault = currentFault;
    }
    return fault && fault(step, path);
}

std::filesystem::path nativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

[[noreturn]] void raise(const QString& what, const QString& path, const QString& reason)
{
    throw DeviceFileError(QStringLiteral("%1 %2: %3").arg(what, path, reason).toStdString());
}

// The system's own text for an error number ("No space left on device").
QString systemErrorText(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

// Whether anything is at the path; a link counts as itself, not as what it points to.
bool present(const QString& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(nativePath(path), error);
    if (status.type() == std::filesystem::file_type::not_found)
        return false;
    if (error)
        raise(QStringLiteral("Could not look for"), path, QString::fromStdString(error.message()));
    return true;
}

bool isFolder(const QString& path)
{
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::symlink_status(nativePath(path), error));
}

// Renames atomically, replacing `to` if it exists; empty on success, else the reason.
QString moveFile(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    return error ? QString::fromStdString(error.message()) : QString();
}

QString removeFile(const QString& path)
{
    std::error_code error;
    std::filesystem::remove(nativePath(path), error);
    return error ? QString::fromStdString(error.message()) : QString();
}

// Makes the renames in the folder survive a power loss. Windows journals them itself and
// cannot open a folder for flushing this way.
bool syncFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return true;
#else
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#endif
}

#ifndef Q_OS_WIN
// Writes all bytes, also when the system takes them in parts; 0 or the error number.
int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        data += written;
        size -= std::size_t(written);
    }
    return 0;
}
#endif

// WriteTemp and SyncTemp. Whatever lies at the .tmp name (a leftover, or a link planted there)
// is removed and the file is made anew, exclusively: a link never leads the write elsewhere.
// A failed write removes its partial .tmp, so a full disk gets its space back; the main file
// is not touched yet. Failures carry the system's own reason.
void writeTemp(const QString& path, const QString& tmp, const std::vector<QByteArray>& pieces)
{
    const QString leftover = removeFile(tmp);
    if (!leftover.isEmpty())
        raise(QStringLiteral("Could not remove"), tmp, leftover);
    // An injected failure writes the first half and stops, as a disk that fills up would.
    qsizetype budget = 0;
    for (const QByteArray& piece : pieces)
        budget += piece.size();
    const bool failWrite = injected(ReplaceStep::WriteTemp, path);
    if (failWrite)
        budget /= 2;
#ifdef Q_OS_WIN
    QFile file(tmp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        raise(QStringLiteral("Could not create"), tmp, file.errorString());
    QString reason;
    for (const QByteArray& piece : pieces) {
        const qsizetype length = std::min(piece.size(), budget);
        budget -= length;
        if (reason.isEmpty() && file.write(piece.constData(), length) != length)
            reason = file.errorString();
    }
    if (reason.isEmpty() && failWrite)
        reason = systemErrorText(ENOSPC);
    else if (reason.isEmpty() && (injected(ReplaceStep::SyncTemp, path) || !file.flush() || ::_commit(file.handle()) != 0))
        reason = systemErrorText(EIO);
    file.close();
#else
    const int fd = ::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        raise(QStringLiteral("Could not create"), tmp, systemErrorText(errno));
    int error = 0;
    for (const QByteArray& piece : pieces) {
        const qsizetype length = std::min(piece.size(), budget);
        budget -= length;
        if (error == 0)
            error = writeAll(fd, piece.constData(), std::size_t(length));
    }
    if (error == 0 && failWrite)
        error = ENOSPC;
    else if (error == 0 && injected(ReplaceStep::SyncTemp, path))
        error = EIO;
    else if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    const QString reason = error != 0 ? systemErrorText(error) : QString();
#endif
    if (!reason.isEmpty()) {
        removeFile(tmp);
        raise(QStringLiteral("Could not write"), tmp, reason);
    }
}

}  // namespace

QFuture<void> DeviceFiles::enqueue(const QString& key, std::function<void()> job)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();

    PathQueues* queues = pathQueues();
    auto task = [queues, key, job = std::move(job), promise] {
        try {
            job();
        } catch (...) {
            // run() hands exceptions back itself; a stray one must not stall the path.
        }
        queues->startNext(key);
        promise->finish();
    };

    {
        const std::lock_guard lock(queues->mutex);
        const auto it = queues->waiting.find(key);
        if (it != queues->waiting.end()) {
            it->push_back(std::move(task));
            return future;
        }
        queues->waiting.insert(key, {});
    }
    // Outside the lock: with no worker thread to be had, the job runs right here.
    WorkerPool::shared().start(std::move(task));
    return future;
}

QString DeviceFiles::absoluteKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

namespace {

// Below this a file is read in one go on the calling thread.
constexpr qint64 kLargeFileBytes = qint64(8) << 20;
constexpr qint64 kReadBlockBytes = qint64(2) << 20;

// A large file read in blocks on several workers at once: copying tens of megabytes out of the
// system's cache (and touching every page of the copy) is then several times faster. Nothing
// when the file is small, cannot be read this way, or changed its length while it was read:
// the caller then reads it in one go.
std::optional<QByteArray> readLargeFile(QFile& file)
{
#ifdef Q_OS_WIN
    Q_UNUSED(file);
    return std::nullopt;
#else
    const qint64 size = file.size();
    if (size < kLargeFileBytes)
        return std::nullopt;
    const int descriptor = file.handle();
    QByteArray bytes(size, Qt::Uninitialized);
    preferHugePages(bytes.data(), std::size_t(size));
    std::atomic<bool> whole = true;
    const std::size_t blocks = std::size_t((size + kReadBlockBytes - 1) / kReadBlockBytes);
    WorkerPool::forEachIndex(blocks, [&](std::size_t block) {
        qint64 at = qint64(block) * kReadBlockBytes;
        const qint64 end = std::min(size, at + kReadBlockBytes);
        while (at < end && whole) {
            const ssize_t got = ::pread(descriptor, bytes.data() + at, std::size_t(end - at), off_t(at));
            if (got > 0)
                at += got;
            else if (got < 0 && errno == EINTR)
                continue;
            else
                whole = false;  // an error, or the file is shorter now
        }
    });
    char beyond = 0;
    if (!whole || ::pread(descriptor, &beyond, 1, off_t(size)) != 0)
        return std::nullopt;  // it failed, or the file grew meanwhile
    return bytes;
#endif
}

}  // namespace

std::optional<QByteArray> DeviceFiles::readBytesSync(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (!present(path))
            return std::nullopt;
        raise(QStringLiteral("Could not open"), path, file.errorString());
    }
    // Checked before a byte is read: a huge (or sparse) file must not fill the memory.
    if (file.size() > kLargestFileBytes)
        raise(QStringLiteral("Could not read"), path, QStringLiteral("the file is larger than any device file"));
    if (std::optional<QByteArray> bytes = readLargeFile(file))
        return bytes;
    // One read of the whole size: the catalog can be tens of megabytes.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raise(QStringLiteral("Could not read"), path, file.errorString());
    return bytes;
}

std::optional<Json> DeviceFiles::readJsonObjectSync(const QString& path, bool fallBackToBak,
    const std::function<bool(const Json&)>& accept)
{
    const QString candidates[] = {path, path + QStringLiteral(".bak")};
    const int count = fallBackToBak ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        std::optional<QByteArray> bytes;
        try {
            bytes = readBytesSync(candidates[i]);
        } catch (const DeviceFileError&) {
            continue;
        }
        if (!bytes)
            continue;
        Json value;
        try {
            value = parseJsonFast(std::string_view(bytes->constData(), std::size_t(bytes->size())));
        } catch (const JsonSyntaxError&) {
            continue;
        }
        if (!value.is_object())
            continue;
        try {
            if (accept && !accept(value))
                continue;
        } catch (const Json::exception&) {
            continue;
        }
        return value;
    }
    return std::nullopt;
}

void DeviceFiles::replaceSync(const QString& path, const QByteArray& bytes)
{
    replaceSync(path, std::vector<QByteArray>{bytes});
}

void DeviceFiles::replaceSync(const QString& path, const std::vector<QByteArray>& pieces)
{
    const QString tmp = path + QStringLiteral(".tmp");
    const QString bak = path + QStringLiteral(".bak");

    // A folder is never the file's old copy: moving it to .bak would only hide it.
    if (isFolder(path))
        raise(QStringLiteral("Could not write"), path, systemErrorText(EISDIR));

    writeTemp(path, tmp, pieces);

    // The new bytes will not take the file's place: drop them and report.
    const auto abandon = [&](const QString& what, const QString& file, const QString& reason) {
        removeFile(tmp);
        raise(what, file, reason);
    };

    // While the main file is missing, the .bak is the last good copy: keep it.
    if (present(path) && present(bak)) {
        const QString reason = injected(ReplaceStep::RemoveOldBak, path) ? QStringLiteral("Permission denied")
                                                                          : removeFile(bak);
        if (!reason.isEmpty())
            abandon(QStringLiteral("Could not delete"), bak, reason);
    }

    if (present(path)) {
        const QString reason = injected(ReplaceStep::MoveMainToBak, path) ? QStringLiteral("Permission denied")
                                                                           : moveFile(path, bak);
        if (!reason.isEmpty())
            abandon(QStringLiteral("Could not move aside"), path, reason);
    }

    {
        const QString reason = injected(ReplaceStep::MoveTempToMain, path) ? QStringLiteral("Permission denied")
                                                                            : moveFile(tmp, path);
        if (!reason.isEmpty()) {
            QString outcome = reason;
            if (!present(path) && present(bak)) {
                const QString restore = moveFile(bak, path);
                if (!restore.isEmpty())
                    outcome += QStringLiteral("; the previous copy stays in %1 (%2)").arg(bak, restore);
            }
            abandon(QStringLiteral("Could not put in place"), path, outcome);
        }
    }

    // From here the new document is the file; what follows cannot lose it.
    if (injected(ReplaceStep::SyncFolder, path) || !syncFolder(QFileInfo(path).absolutePath())) {
        qWarning("Could not flush the folder of %s to disk; keeping its .bak copy", qPrintable(path));
        return;
    }

    if (present(bak)) {
        const QString reason = injected(ReplaceStep::RemoveBak, path) ? QStringLiteral("Permission denied")
                                                                       : removeFile(bak);
        if (!reason.isEmpty())
            qWarning("Could not delete %s: %s", qPrintable(bak), qPrintable(reason));
    }
}

void DeviceFiles::writeJsonSync(const QString& path, const Json& document)
{
    QByteArray bytes;
    try {
        bytes = encodeJsonFast(document);
    } catch (const Json::exception& error) {
        raise(QStringLiteral("Could not encode"), path, QString::fromUtf8(error.what()));
    } catch (const JsonSyntaxError& error) {
        raise(QStringLiteral("Could not encode"), path, QString::fromUtf8(error.what()));
    }
    // Only bytes that encoded whole reach the disk: a document the reader would refuse never
    // replaces the file nor its .bak.
    replaceSync(path, bytes);
}

void DeviceFiles::ensureFolderSync(const QString& folder)
{
    if (!QDir().mkpath(folder))
        raise(QStringLiteral("Could not create the folder"), folder, QStringLiteral("mkpath failed"));
}

void DeviceFiles::setFaultForTesting(ReplaceFault fault)
{
    const std::lock_guard lock(faultMutex);
    currentFault = std::move(fault);
}

namespace {

// Why the folder cannot hold a lock file: a new file that takes a lock file's bytes cannot be
// made there (and removed again). A full disk still makes empty files, so the probe writes
// bytes. The fault seam's WriteTemp step refuses it like a folder that takes no bytes.
std::optional<QString> refusesLockFiles(const QString& folder)
{
    const QString probe = folder + QStringLiteral("/.pemu_retail-write-check-")
                          + QString::number(QCoreApplication::applicationPid());
    QFile file(probe);
    if (file.exists() && !file.remove())
        return file.errorString();
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.errorString();
    // More than a lock file holds (its process id, program, host, machine id and boot time).
    const QByteArray bytes(512, '\n');
    std::optional<QString> refused;
    if (injected(ReplaceStep::WriteTemp, probe))
        refused = systemErrorText(ENOSPC);
    else if (file.write(bytes) != bytes.size() || !file.flush())
        refused = file.errorString();
    file.close();
    file.remove();
    return refused;
}

}  // namespace

bool SingleInstanceLock::acquire(const QString& folder)
{
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<QLockFile>> held;

    const QString key = DeviceFiles::absoluteKey(folder);
    const std::lock_guard lock(mutex);
    if (held.count(key))
        return true;

    DeviceFiles::ensureFolderSync(key);
    // Asked first: Qt takes a lock file over from a copy that has ended only where it can write,
    // and a folder that is full or refuses writes would otherwise pass for one that another
    // copy holds.
    if (const std::optional<QString> reason = refusesLockFiles(key))
        raise(QStringLiteral("Could not write in"), key, *reason);
    auto lockFile = std::make_unique<QLockFile>(key + QStringLiteral("/pemu_retail.lock"));
    lockFile->setStaleLockTime(0);  // held for the whole run; a crashed holder is found by its pid
    if (lockFile->tryLock(0)) {
        held.emplace(key, std::move(lockFile));
        return true;
    }
    if (lockFile->error() == QLockFile::LockFailedError)
        return false;
    raise(QStringLiteral("Could not create the lock file in"), key, QStringLiteral("permission denied"));
}

}  // namespace pemu
