#include "app/entry/AppEntry.h"

#include "app/AlreadyRunningNotice.h"
#include "app/CloseGuard.h"
#include "app/PemuApp.h"
#include "core/auth/RetailAuthGate.h"
#include "core/platform/PlatformServices.h"
#include "core/theme/AppAssets.h"
#include "core/theme/AppFonts.h"
#include "core/util/DeviceFiles.h"
#include "features/workspace/WorkspaceScreen.h"

#include <QDebug>
#include <QPointer>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>
#include <type_traits>

extern "C" Q_DECL_EXPORT int pemu_retail_app_main(QWidget* window, int argc, char** argv,
                                                  const pemu::PlatformServiceSet* services, const char* dataFolder)
{
    // The application reads no arguments, files or settings of its own.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    static_assert(std::is_same_v<decltype(&pemu_retail_app_main), pemu::AppEntryFunction>);
    if (!window || !services || !dataFolder)
        return pemu::appEntryMissingInput;
    try {
        pemu::PlatformServices::install(*services);
        // Two running copies would write the same device files from two processes.
        const bool alone = pemu::SingleInstanceLock::acquire(pemu::PlatformServices::applicationSupportFolder());
        pemu::AppAssets::setDataFolder(QString::fromUtf8(dataFolder));
        const QStringList missingFonts = pemu::AppFonts::registerFrom(pemu::AppAssets::dataFolder());
        for (const QString& file : missingFonts)
            qWarning().noquote() << "Font not registered:" << file;

        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        if (!alone) {
            // The user clicked the icon and must see why nothing opens: the window says so and
            // touches no device file.
            qCritical().noquote() << "PEMU Retail is already running for this user.";
            layout->addWidget(pemu::makeAlreadyRunningNotice(window));
            return pemu::appEntryOk;
        }
        auto* app = new PemuApp(
            [](PemuLanguage language, PemuApp::LanguageCallback onLanguageChanged) {
                return new RetailAuthGate(language, std::move(onLanguageChanged), makeWorkspace);
            },
            window);
        layout->addWidget(app);
        new pemu::CloseGuard(window, [app = QPointer<PemuApp>(app)] {
            return app ? app->language() : PemuLanguage::arabic;
        });
        return pemu::appEntryOk;
    } catch (const std::exception& error) {
        qCritical().noquote() << "The application could not start:" << error.what();
        return pemu::appEntryFailed;
    } catch (...) {
        qCritical().noquote() << "The application could not start.";
        return pemu::appEntryFailed;
    }
}
