#pragma once

#include <QString>
#include <Qt>

// The interface languages. The numeric values are the language index every rule picks by.
enum class PemuLanguage { arabic = 0, english = 1, kurdish = 2 };

namespace pemu {

inline int languageIndex(PemuLanguage language) { return static_cast<int>(language); }

// Index above 1 is Kurdish, else above 0 English, else Arabic (so out-of-range values still
// land on a language).
PemuLanguage languageFromIndex(int index);

// "ar", "en" or "ku".
QString localeCode(PemuLanguage language);

// Right to left for Arabic and Kurdish.
Qt::LayoutDirection textDirection(PemuLanguage language);

// The languages as language menus list them: always this order, each by its own name.
inline constexpr PemuLanguage menuLanguages[] = {PemuLanguage::arabic, PemuLanguage::english, PemuLanguage::kurdish};
QString ownName(PemuLanguage language);

// "PemuLanguage.arabic", "PemuLanguage.english", "PemuLanguage.kurdish".
QString languageText(PemuLanguage language);

// The one three-language choice of the program: every text that depends on the language goes
// through here, whether it lives in PemuStrings or is written where it is used.
template <class T>
const T& pick(PemuLanguage language, const T& ar, const T& en, const T& ku)
{
    const int index = languageIndex(language);
    if (index > 1)
        return ku;
    if (index > 0)
        return en;
    return ar;
}

// Texts written at their place of use: t(language, "عربي", "English", "کوردی"). Literals are UTF-8.
inline QString t(PemuLanguage language, const char* ar, const char* en, const char* ku)
{
    return QString::fromUtf8(pick<const char*>(language, ar, en, ku));
}

inline QString t(PemuLanguage language, const QString& ar, const QString& en, const QString& ku)
{
    return pick(language, ar, en, ku);
}

}  // namespace pemu
