// The host program: owns the process and the window, hands the operating system's services to
// the app library in data/ beside this program, and runs the event loop.

#include "app/entry/AppEntry.h"
#include "core/platform/MemoryTuning.h"
#include "core/platform/PlatformServices.h"
#include "core/util/WorkerPool.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

const QString windowTitle = QStringLiteral("PEMU Retail");
constexpr QPoint windowPosition{10, 10};
constexpr QSize windowSize{1280, 720};

int fail(const QString& message)
{
    std::fprintf(stderr, "PEMU Retail: %s\n", qUtf8Printable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    pemu::tuneMemoryAllocator();
    QApplication application(argc, argv);
    // Window titles on X11 end with the display name unless the title already does.
    QApplication::setApplicationDisplayName(windowTitle);

    // Beside the program, never the working directory.
    const QString libraryPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so"));
    QLibrary library(libraryPath);
    if (!QFileInfo::exists(libraryPath))
        return fail(QStringLiteral("the application library %1 is missing").arg(libraryPath));
    if (!library.load())
        return fail(QStringLiteral("cannot load %1: %2").arg(libraryPath, library.errorString()));
    const auto entry = reinterpret_cast<pemu::AppEntryFunction>(library.resolve(pemu::appEntrySymbol));
    if (!entry)
        return fail(QStringLiteral("%1 has no entry %2").arg(libraryPath, QString::fromLatin1(pemu::appEntrySymbol)));

    // File selection, protected storage, local user verification, printing, and the web opener.
    const pemu::PlatformServiceSet services = pemu::makeDefaultPlatformServices();

    QWidget window;
    window.setWindowTitle(windowTitle);
    window.move(windowPosition);
    window.resize(windowSize);

    // The application gets the arguments less the program name (Qt's own options are gone).
    const QByteArray dataFolder = QFileInfo(libraryPath).absolutePath().toUtf8();
    const int started = entry(&window, argc - 1, argv + 1, &services, dataFolder.constData());
    if (started != pemu::appEntryOk)
        return fail(QStringLiteral("the application could not start (code %1)").arg(started));

    // Shown once the event loop runs, after the first layout and polish, so the first frame
    // the user sees is complete.
    window.ensurePolished();
    QTimer::singleShot(0, &window, [&window] { window.show(); });
    const int exitCode = QApplication::exec();
    // The print services above run their jobs on this program's workers, and a job lays text out
    // with the application's fonts: it ends before the application object goes.
    pemu::WorkerPool::shared().waitForIdle();
    return exitCode;
}
