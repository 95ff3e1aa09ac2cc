#include "core/localization/PemuStrings.h"

// Texts of the password check that stands in for the system's own user verification on Linux.

QString PemuStrings::passwordPromptTitle() const
{
    return text("كلمة المرور مطلوبة", "Password required", "وشەی نهێنی پێویستە");
}

QString PemuStrings::passwordPromptUser() const
{
    return text("كلمة مرور المستخدم %1 على هذا الجهاز",
                "Password of the user %1 on this device",
                "وشەی نهێنیی بەکارهێنەر %1 لەم ئامێرە");
}

QString PemuStrings::passwordPromptWrong() const
{
    return text("كلمة المرور غير صحيحة. حاول مجدداً.",
                "Wrong password. Try again.",
                "وشەی نهێنی هەڵەیە؛ دووبارە هەوڵ بدەوە.");
}

QString PemuStrings::passwordPromptUnlock() const { return text("فتح", "Unlock", "کردنەوە"); }
