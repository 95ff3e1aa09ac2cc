#include "core/platform/SupportFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace pemu::detail {

namespace {

QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return home;
    // No usable $HOME (a service account, a stripped environment): ask the user database.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return QFile::decodeName(found->pw_dir);
    return {};
}

QString programPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

}  // namespace

SupportFolderSource supportFolderSource()
{
    SupportFolderSource source;
    // Relative values are invalid by the XDG rules and are ignored.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(dataHome)) {
        source.base = dataHome;
    } else if (const QString home = homeFolder(); !home.isEmpty()) {
        source.base = home + QStringLiteral("/.local/share");
    }
    source.companyName = QStringLiteral(PEMU_COMPANY_NAME);
    source.productName = QStringLiteral(PEMU_PRODUCT_NAME);
    source.programPath = programPath();
    return source;
}

}  // namespace pemu::detail
