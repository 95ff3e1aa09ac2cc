/*
 * Builds the home page address and hands it to the installed web opener; a refusal or a standard
 * exception ends in one snack bar.
 */
#include "features/workspace/FullWebSystem.h"

#include "core/api/ApiTransport.h"
#include "core/localization/PemuStrings.h"
#include "core/platform/PlatformServices.h"
#include "core/widgets/SnackBar.h"

#include <QPointer>
#include <QWidget>

#include <exception>

namespace pemu {

QUrl fullWebSystemAddress()
{
    return QUrl(retailServerAddress() + QStringLiteral("/home"));
}

void openFullWebSystem(QWidget* bar, const PemuStrings& strings)
{
    // The bar is tracked and the message fetched before the open call, so the failure path relies
    // on neither argument still being alive.
    const QPointer<QWidget> opener(bar);
    const QString failure = strings.webSystemOpenFailed();
    bool started = false;
    try {
        started = PlatformServices::webOpener().open(fullWebSystemAddress());
    } catch (const std::exception&) {
        started = false;  // no opener installed counts as a browser that could not start
    }
    if (!started)
        SnackBar::show(opener.data(), failure);
}

}  // namespace pemu
