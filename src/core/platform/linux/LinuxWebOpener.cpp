/*
 * Starts xdg-open detached, so a true result only says that the launcher came up, not that a page
 * was shown.
 */
#include "core/platform/linux/LinuxWebOpener.h"

#include <QProcess>

namespace pemu {

bool LinuxWebOpener::open(const QUrl& address)
{
    // Folded to lower case first, so an address built with "HTTPS" still passes the comparison.
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {address.toString(QUrl::FullyEncoded)});
}

}  // namespace pemu
