#include "app/AppStart.h"

#include "app/AlreadyRunningNotice.h"
#include "app/CloseGuard.h"
#include "app/PemuApp.h"
#include "core/auth/RetailAuthGate.h"
#include "core/platform/PlatformServices.h"
#include "core/theme/AppAssets.h"
#include "core/theme/AppFonts.h"
#include "core/util/DeviceFiles.h"
#include "core/util/WorkerPool.h"
#include "features/workspace/WorkspaceScreen.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>

namespace pemu {

StartPage buildStartPage(QWidget* window, const QString& dataFolder)
{
    // Two running copies would write the same device files from two processes. A folder where
    // not even the lock file can be made or written (read-only, full) holds no sale or draft either.
    StartPage page = StartPage::application;
    try {
        if (!SingleInstanceLock::acquire(PlatformServices::applicationSupportFolder()))
            page = StartPage::alreadyRunning;
    } catch (const std::exception& error) {
        // The folder cannot be made, or is full or refuses the lock file.
        qCritical().noquote() << "The application support folder cannot be written:" << error.what();
        page = StartPage::dataFolderNotWritable;
    }
    // Once the event loop has ended, what still runs on the workers (a PDF being made, a font
    // being registered, a file being written) ends while the application and its fonts are there.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window,
                     [] { WorkerPool::shared().waitForIdle(); });
    AppAssets::setDataFolder(dataFolder);
    const QStringList missingFonts = AppFonts::registerFrom(AppAssets::dataFolder());
    for (const QString& file : missingFonts)
        qWarning().noquote() << "Font not registered:" << file;

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (page != StartPage::application) {
        // The user clicked the icon and must see why nothing opens: the window says so in the
        // interface language (the app root's, Arabic at every start) and touches no device file.
        if (page == StartPage::alreadyRunning)
            qCritical().noquote() << "PEMU Retail is already running for this user.";
        auto* notice = new PemuApp(
            [window, page](PemuLanguage language, PemuApp::LanguageCallback) {
                return page == StartPage::alreadyRunning ? makeAlreadyRunningNotice(window, language)
                                                         : makeDataFolderNotice(window, language);
            },
            window);
        layout->addWidget(notice);
        return page;
    }
    auto* app = new PemuApp(
        [](PemuLanguage language, PemuApp::LanguageCallback onLanguageChanged) {
            return new RetailAuthGate(language, std::move(onLanguageChanged), makeWorkspace);
        },
        window);
    layout->addWidget(app);
    new CloseGuard(window, [app = QPointer<PemuApp>(app)] { return app ? app->language() : PemuLanguage::arabic; });
    return page;
}

}  // namespace pemu
