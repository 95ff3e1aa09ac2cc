#pragma once

#include <QString>

class QWidget;

namespace pemu {

// What the window shows after start.
enum class StartPage {
    application,            // the app root with the sign-in gate
    alreadyRunning,         // another copy holds the device files
    dataFolderNotWritable,  // the application support folder, or its lock file, cannot be made or written
};

// Builds the interface into `window` (the platform services are installed): takes the lock
// against a second running copy, registers the fonts of `dataFolder` and shows the application,
// or a notice in the interface language when it cannot run. The notice names no path; the
// log does. Raises when the interface could not be built.
StartPage buildStartPage(QWidget* window, const QString& dataFolder);

}  // namespace pemu
