#pragma once

#include "core/localization/PemuLanguage.h"

#include <QString>

class QWidget;

namespace pemu {

// What the program shows instead of the application when it cannot run: one text in the
// interface language and an OK button in the same language that closes `window`. The
// language is the app root's (at start always Arabic, as the language is never stored).
QWidget* makeStartNotice(QWidget* window, PemuLanguage language, const QString& text);

// A second copy of the program: the first one is already open for this user.
QWidget* makeAlreadyRunningNotice(QWidget* window, PemuLanguage language);

// The application support folder cannot be written (full, read-only, refused): nothing could be saved.
QWidget* makeDataFolderNotice(QWidget* window, PemuLanguage language);

}  // namespace pemu
