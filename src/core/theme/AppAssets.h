#pragma once

#include <QString>

namespace pemu {

// The application's bundled files (fonts, brand image) live under its "data" folder, the one
// that holds the app library. The entry sets it from where the host found the library; until
// then it is the "data" folder beside the running program, which is also where the build puts
// it for tests. Never the working directory.
class AppAssets {
public:
    static void setDataFolder(const QString& folder);
    static QString dataFolder();

    // `relative` under the data folder, e.g. "assets/brand/pemu_symbol_white.png".
    static QString path(const QString& relative);
};

}  // namespace pemu
