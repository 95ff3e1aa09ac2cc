/*
 * Loads the bundled font files into Qt's font database and keeps one process-wide record of which
 * files loaded and which family names they gave. Registration fills the record and the family
 * getters read it, so a list built earlier carries the default names.
 */
#include "core/theme/AppFonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QSet>

namespace pemu {

namespace {

struct Registered {
    QSet<QString> files;
    QString kufi = QStringLiteral("Noto Kufi Arabic");
    QString latin = QStringLiteral("Noto Sans");
};

Registered& registered()
{
    static Registered state;
    return state;
}

}  // namespace

QStringList AppFonts::registerFrom(const QString& dataFolder)
{
    struct File {
        const char* name;
        QString Registered::*family;
    };
    static const File files[] = {
        {"NotoKufiArabic-Regular.ttf", &Registered::kufi},
        {"NotoKufiArabic-Bold.ttf", &Registered::kufi},
        {"NotoSans-Regular.ttf", &Registered::latin},
        {"NotoSans-Bold.ttf", &Registered::latin},
    };
    const QDir fonts(QDir(dataFolder).filePath(QStringLiteral("assets/fonts")));
    QStringList failed;
    Registered& state = registered();
    for (const File& file : files) {
        const QString path = fonts.absoluteFilePath(QString::fromLatin1(file.name));
        // Only files that loaded are in the set, so a file that failed is tried again on the next
        // call.
        if (state.files.contains(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            failed.append(path);
            continue;
        }
        state.files.insert(path);
        // The pointer to member picks the name to update: both Kufi files write kufi and both Noto
        // Sans files write latin, so the last file loaded decides. When none loads, the default
        // name stays.
        state.*file.family = families.first();
    }
    // Fonts named by the theme family (e.g. in a style sheet) resolve the same way.
    QFont::insertSubstitutions(kufiThemeFamily, {state.kufi, state.latin});
    return failed;
}

QString AppFonts::kufiFamily()
{
    return registered().kufi;
}

QString AppFonts::latinFallbackFamily()
{
    return registered().latin;
}

QStringList AppFonts::familiesFor(const QString& themeFamily)
{
    if (themeFamily == kufiThemeFamily)
        return {kufiFamily(), latinFallbackFamily()};
    return {themeFamily};
}

}  // namespace pemu
