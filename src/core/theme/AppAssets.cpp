/*
 * Resolves bundled file paths against one process-wide folder kept in a function-local static. An
 * empty value means none was set, so the getter works out the fallback beside the program on each
 * call.
 */
#include "core/theme/AppAssets.h"

#include <QCoreApplication>
#include <QDir>

namespace pemu {

namespace {
QString& configuredFolder()
{
    static QString folder;
    return folder;
}
}  // namespace

void AppAssets::setDataFolder(const QString& folder)
{
    configuredFolder() = QDir(folder).absolutePath();
}

QString AppAssets::dataFolder()
{
    if (!configuredFolder().isEmpty())
        return configuredFolder();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

QString AppAssets::path(const QString& relative)
{
    return QDir(dataFolder()).filePath(relative);
}

}  // namespace pemu
