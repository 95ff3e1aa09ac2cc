/*
 * Takes the host's window, services and data folder, builds the interface from them and reports
 * the outcome as a number. The services are installed first because buildStartPage() asks them for
 * the application support folder.
 */
#include "app/entry/AppEntry.h"

#include "app/AppStart.h"
#include "core/platform/PlatformServices.h"

#include <QDebug>
#include <QString>
#include <QWidget>

#include <exception>
#include <type_traits>

extern "C" Q_DECL_EXPORT int pemu_retail_app_main(QWidget* window, int argc, char** argv,
                                                  const pemu::PlatformServiceSet* services, const char* dataFolder)
{
    // The application reads no arguments, files or settings of its own.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    // Compilation stops if the signature drifts from the type given to the host.
    static_assert(std::is_same_v<decltype(&pemu_retail_app_main), pemu::AppEntryFunction>);
    if (!window || !services || !dataFolder)
        return pemu::appEntryMissingInput;
    // Exceptions end here as a log line and a code, so none crosses the C entry point.
    try {
        pemu::PlatformServices::install(*services);
        pemu::buildStartPage(window, QString::fromUtf8(dataFolder));
        return pemu::appEntryOk;
    } catch (const std::exception& error) {
        qCritical().noquote() << "The application could not start:" << error.what();
        return pemu::appEntryFailed;
    } catch (...) {
        qCritical().noquote() << "The application could not start.";
        return pemu::appEntryFailed;
    }
}
