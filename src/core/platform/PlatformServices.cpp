/*
 * Keeps the installed services and a test's folder override in one registry behind a mutex, and
 * finds or creates the application support folder. The service getters share one lookup, which
 * copies the shared pointer under the lock; the plain getters turn it into a reference, the shared
 * ones pass it on. The folder comes from the override or from the system's names put through the
 * naming rule, and is made absolute before missing levels are created.
 */
#include "core/platform/PlatformServices.h"

#include "core/platform/FolderNameRule.h"
#include "core/platform/SupportFolder.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>
#include <utility>

namespace pemu {

namespace {

struct Registry {
    std::mutex mutex;
    PlatformServiceSet services;
    QString supportFolderOverride;
};

Registry& registry()
{
    // Built once, on first use, even when several threads get here together.
    static Registry instance;
    return instance;
}

// The member pointer picks the service, so one body serves all getters; the name only goes into
// the error text.
template <typename Service>
std::shared_ptr<Service> installed(std::shared_ptr<Service> PlatformServiceSet::*member, const char* name)
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    std::shared_ptr<Service> service = r.services.*member;
    if (!service)
        throw std::logic_error(std::string("PlatformServices: the ") + name + " service was never installed");
    return service;
}

}  // namespace

void PlatformServices::install(PlatformServiceSet services)
{
    Registry& r = registry();
    {
        const std::lock_guard lock(r.mutex);
        // A service destructor that called back into the registry would deadlock if it ran under
        // this lock, so the old set is only swapped out here.
        std::swap(r.services, services);
    }
    // The old services go here, outside the lock; holders of a shared pointer keep theirs.
}

FileSelection& PlatformServices::fileSelection()
{
    // The temporary pointer dies with this statement; it is the registry's own copy that keeps the
    // object behind the reference alive.
    return *installed(&PlatformServiceSet::fileSelection, "file selection");
}

std::shared_ptr<FileSelection> PlatformServices::sharedFileSelection()
{
    return installed(&PlatformServiceSet::fileSelection, "file selection");
}

DataProtection& PlatformServices::dataProtection()
{
    return *installed(&PlatformServiceSet::dataProtection, "data protection");
}

std::shared_ptr<DataProtection> PlatformServices::sharedDataProtection()
{
    return installed(&PlatformServiceSet::dataProtection, "data protection");
}

LocalUserVerification& PlatformServices::localUserVerification()
{
    return *installed(&PlatformServiceSet::localUserVerification, "local user verification");
}

std::shared_ptr<LocalUserVerification> PlatformServices::sharedLocalUserVerification()
{
    return installed(&PlatformServiceSet::localUserVerification, "local user verification");
}

Printing& PlatformServices::printing()
{
    return *installed(&PlatformServiceSet::printing, "printing");
}

std::shared_ptr<Printing> PlatformServices::sharedPrinting()
{
    return installed(&PlatformServiceSet::printing, "printing");
}

WebOpener& PlatformServices::webOpener()
{
    return *installed(&PlatformServiceSet::webOpener, "web opener");
}

std::shared_ptr<WebOpener> PlatformServices::sharedWebOpener()
{
    return installed(&PlatformServiceSet::webOpener, "web opener");
}

QString PlatformServices::applicationSupportFolder()
{
    QString folder;
    {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        folder = r.supportFolderOverride;
    }
    // An override is taken as the whole path: company and product names are added only to the
    // system's base folder.
    if (folder.isEmpty()) {
        folder = detail::composeSupportFolder(detail::supportFolderSource());
        if (folder.isEmpty())
            throw std::runtime_error("The application support folder cannot be found");
    }
    folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
#ifdef _WIN32
    // Longer paths are beyond what the folder APIs of older Windows accept; leave them alone.
    const bool mayCreate = folder.size() < 261;
#else
    const bool mayCreate = true;
#endif
    if (mayCreate && !QFileInfo(folder).isDir() && !detail::makePrivateFolder(folder))
        throw std::runtime_error("The application support folder cannot be created: " + folder.toStdString());
    return folder;
}

void PlatformServices::setApplicationSupportFolderForTesting(const QString& folder)
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.supportFolderOverride = folder;
}

std::optional<QString> cleanFolderName(const QString& name)
{
    const auto cleaned = cleanFolderNameText(name.toStdU16String());
    if (!cleaned)
        return std::nullopt;
    return QString::fromStdU16String(*cleaned);
}

namespace detail {

QString composeSupportFolder(const SupportFolderSource& source)
{
    // Only the last suffix is dropped from the program's name: "tool.v2.exe" gives "tool.v2".
    const std::u16string folder = composeSupportFolderText(source.base.toStdU16String(),
        source.companyName.toStdU16String(), source.productName.toStdU16String(),
        QFileInfo(source.programPath).completeBaseName().toStdU16String());
    if (folder.empty())
        return {};
    return QDir::cleanPath(QString::fromStdU16String(folder));
}

bool makePrivateFolder(const QString& folder)
{
    // Cleaning also drops a trailing slash; with it, path() would return the same folder instead
    // of its parent.
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
#ifdef _WIN32
    // The user's profile already keeps others out; explicit permissions would become odd ACLs.
    return QDir().mkpath(absolute);
#else
    // Climbs to the nearest existing ancestor and puts each missing level in front, so that
    // parents are created before children: with only /home/u present, /home/u/a/b gives /home/u/a,
    // then /home/u/a/b.
    QStringList missing;
    QString level = absolute;
    while (!QFileInfo(level).exists()) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).path();
        // The root is its own parent; without this stop the climb could go on forever.
        if (parent == level)
            break;
        level = parent;
    }
    const QDir root;
    // Only the levels in the list get the owner-only permissions; folders that already existed
    // keep theirs.
    for (const QString& path : missing) {
        // Another process may create the same level at the same moment.
        if (!root.mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) && !QFileInfo(path).isDir())
            return false;
    }
    // Also catches a plain file at this path: nothing is missing then, yet there is no folder.
    return QFileInfo(absolute).isDir();
#endif
}

}  // namespace detail

}  // namespace pemu
