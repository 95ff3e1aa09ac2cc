#pragma once

#include <QString>

namespace pemu::detail {

// What the operating system and the running program say about the application support folder.
struct SupportFolderSource {
    QString base;         // the per-user data folder; empty when the OS cannot give one
    QString companyName;  // as built into the program; empty when missing
    QString productName;  // as built into the program; empty when missing
    QString programPath;  // full path of the running program
};

// Implemented once per operating system.
SupportFolderSource supportFolderSource();

// base / company / product, each name cleaned; a missing product name becomes the program's file
// name without its extension, a missing company name drops its level. Empty when base is empty.
QString composeSupportFolder(const SupportFolderSource& source);

// Creates the folder and its missing parents, each new level readable by the user alone.
// False when it cannot.
bool makePrivateFolder(const QString& folder);

}  // namespace pemu::detail
