/*
 * Turns a language into its code, direction and names, each chosen through pick() or t(), and an
 * index into a language by the same thresholds.
 */
#include "core/localization/PemuLanguage.h"

namespace pemu {

PemuLanguage languageFromIndex(int index)
{
    if (index > 1)
        return PemuLanguage::kurdish;
    if (index > 0)
        return PemuLanguage::english;
    return PemuLanguage::arabic;
}

QString localeCode(PemuLanguage language)
{
    return t(language, "ar", "en", "ku");
}

Qt::LayoutDirection textDirection(PemuLanguage language)
{
    return pick(language, Qt::RightToLeft, Qt::LeftToRight, Qt::RightToLeft);
}

QString languageText(PemuLanguage language)
{
    return QStringLiteral("PemuLanguage.") + t(language, "arabic", "english", "kurdish");
}

QString ownName(PemuLanguage language)
{
    // The argument is the language being named, not the one the interface shows.
    return t(language, "العربية", "English", "کوردی");
}

}  // namespace pemu
