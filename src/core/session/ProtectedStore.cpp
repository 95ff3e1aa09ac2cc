#include "core/session/ProtectedStore.h"

#include "core/platform/PlatformServices.h"
#include "core/util/FastJson.h"
#include "core/util/DamagedFiles.h"
#include "core/util/DeviceFiles.h"
#include "core/util/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>
#include <QtDebug>

#include <utility>

namespace {

const QString kFileName = QStringLiteral("protected_store.dat");
constexpr int kSaveAttempts = 3;
constexpr unsigned long kSaveRetryPauseMs = 50;

// How a read that finds the file unreadable on disk goes on: a plain read sees an empty store;
// a change must not replace a store it could not see (that would wipe the device id).
enum class OnDiskError { TreatAsEmpty, Fail };

QString backupPath(const QString& path)
{
    return path + QStringLiteral(".bak");
}

// The file's bytes. A crash between the two moves of a safe replacement leaves only the .bak
// copy, which still holds the last saved store.
std::optional<QByteArray> readStoredBytes(const QString& path)
{
    if (auto bytes = pemu::DeviceFiles::readBytesSync(path))
        return bytes;
    return pemu::DeviceFiles::readBytesSync(backupPath(path));
}

Json decodeStore(pemu::DataProtection& protection, const QByteArray& sealed)
{
    const QByteArray plain = protection.unprotect(sealed);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString checked = utf8(plain);  // only the check: the JSON reader takes the bytes
    if (utf8.hasError())
        throw ProtectedStoreFormatError("The protected store is not UTF-8 text.");
    Json document;
    try {
        document = pemu::parseJsonFast(std::string_view(plain.constData(), static_cast<std::size_t>(plain.size())));
    } catch (const pemu::JsonSyntaxError&) {
        throw ProtectedStoreFormatError("The protected store is not JSON.");
    }
    if (!document.is_object())
        throw ProtectedStoreFormatError("JSON is not an object.");
    // The reader has merged repeated keys already: appending keeps this linear in the keys.
    Json entries = Json::object();
    auto& members = entries.get_ref<Json::object_t&>();
    for (auto& member : document.get_ref<Json::object_t&>()) {
        if (member.second.is_string())
            members.emplace_back(member.first, std::move(member.second));
    }
    return entries;
}

// Moves a store that can never be used aside: kept for a look, never read again. An older copy
// left beside it would come back in its place at the next read, so it goes too.
void moveStoreAside(const QString& path)
{
    for (const QString& copy : {path, backupPath(path)}) {
        if (!QFileInfo(copy).isSymLink() && !QFileInfo::exists(copy))
            continue;
        try {
            pemu::moveAsideSync(copy);
        } catch (const pemu::DeviceFileError& error) {
            qWarning("%s", error.what());
            QFile::remove(copy);
        }
    }
}

// A store's place taken by something that can never be read as one: a folder, a link (never
// followed), a file larger than any store. Nothing that comes back by itself.
bool neverReadable(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return true;
    if (!info.exists())
        return false;
    return !info.isFile() || info.size() > pemu::DeviceFiles::kLargestFileBytes;
}

// The store's entries (text keys to text values, in file order). A file that will never
// unprotect (another user's key, damaged) or does not decode is deleted and the error passed
// on, so the next operation starts from an empty store. A key store that cannot be asked now
// only fails the operation: the file may open at the next try, and with it the device id.
Json loadEntries(pemu::DataProtection& protection, const QString& path, OnDiskError onDiskError)
{
    std::optional<QByteArray> stored;
    try {
        stored = readStoredBytes(path);
    } catch (const pemu::DeviceFileError& error) {
        qWarning("The protected store cannot be read: %s", error.what());
        if (neverReadable(path) || neverReadable(backupPath(path))) {
            // Left in place it would fail every sign-in for good: the next save starts anew.
            moveStoreAside(path);
            return Json::object();
        }
        if (onDiskError == OnDiskError::Fail)
            throw;
        return Json::object();
    }
    if (!stored)
        return Json::object();
    try {
        return decodeStore(protection, *stored);
    } catch (const pemu::DataProtectionUnavailable&) {
        throw;
    } catch (const pemu::DataProtectionError& error) {
        qWarning("The protected store can never be opened and is moved aside: %s", error.what());
        moveStoreAside(path);
        throw;
    } catch (const ProtectedStoreFormatError& error) {
        qWarning("The protected store is damaged and is moved aside: %s", error.what());
        moveStoreAside(path);
        throw;
    }
}

void saveEntries(pemu::DataProtection& protection, const QString& path, const Json& entries)
{
    const QByteArray sealed = protection.protect(pemu::encodeJsonFast(entries));
    for (int attempt = 1;; ++attempt) {
        try {
            pemu::DeviceFiles::ensureFolderSync(QFileInfo(path).absolutePath());
            pemu::DeviceFiles::replaceSync(path, sealed);
            return;
        } catch (const pemu::DeviceFileError&) {
            if (attempt == kSaveAttempts)
                throw;
        }
        QThread::msleep(kSaveRetryPauseMs);
    }
}

}  // namespace

QString ProtectedStore::filePath()
{
    return QDir::cleanPath(QDir(pemu::PlatformServices::applicationSupportFolder()).absoluteFilePath(kFileName));
}

// The bodies and tasks are named: GCC 12 destroys temporaries of a co_await expression twice.
// Each body holds the data protection service for its whole run: an install() meanwhile must
// not destroy it under the worker thread. A change loads the file before it seals anything, so
// a file whose key store is away fails the change instead of being sealed under another key.

QCoro::Task<std::optional<QString>> ProtectedStore::read(QString key)
{
    const QString path = filePath();
    std::function<std::optional<QString>()> body = [path, key]() -> std::optional<QString> {
        const auto protection = pemu::PlatformServices::sharedDataProtection();
        const Json entries = loadEntries(*protection, path, OnDiskError::TreatAsEmpty);
        const auto found = entries.find(key.toStdString());
        if (found == entries.end())
            return std::nullopt;
        return QString::fromStdString(found->get<std::string>());
    };
    auto task = pemu::DeviceFiles::run(path, std::move(body));
    co_return co_await task;
}

QCoro::Task<void> ProtectedStore::write(QString key, QString value)
{
    const QString path = filePath();
    std::function<void()> body = [path, key, value] {
        const auto protection = pemu::PlatformServices::sharedDataProtection();
        Json entries = loadEntries(*protection, path, OnDiskError::Fail);
        entries[key.toStdString()] = value.toStdString();
        saveEntries(*protection, path, entries);
    };
    auto task = pemu::DeviceFiles::run(path, std::move(body));
    co_await task;
}

QCoro::Task<void> ProtectedStore::remove(QString key)
{
    const QString path = filePath();
    std::function<void()> body = [path, key] {
        const auto protection = pemu::PlatformServices::sharedDataProtection();
        Json entries = loadEntries(*protection, path, OnDiskError::Fail);
        if (entries.erase(key.toStdString()) > 0)
            saveEntries(*protection, path, entries);
    };
    auto task = pemu::DeviceFiles::run(path, std::move(body));
    co_await task;
}
