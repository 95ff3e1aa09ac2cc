#pragma once

#include <QString>
#include <QStringList>

namespace pemu {

// The bundled fonts. The Kufi files cover Arabic script, digits and spaces only, so Noto Sans is
// registered beside them and follows Kufi in every font family list for Latin letters and
// punctuation.
class AppFonts {
public:
    // The family name the theme uses for Arabic and Kurdish.
    static inline const QString kufiThemeFamily = QStringLiteral("NotoKufiArabic");

    // Registers Kufi Regular/Bold and Noto Sans Regular/Bold from <dataFolder>/assets/fonts
    // (once per file). Returns the files that could not be registered; the interface then
    // falls back to the system's fonts.
    static QStringList registerFrom(const QString& dataFolder);

    // The families the files registered under (the Kufi TTF names itself "Noto Kufi Arabic").
    static QString kufiFamily();
    static QString latinFallbackFamily();

    // The font family list for a theme family: the Kufi theme family becomes the registered
    // Kufi family followed by the Latin fallback; any other family stands alone.
    static QStringList familiesFor(const QString& themeFamily);
};

}  // namespace pemu
