#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pemu {

inline constexpr int kProtectionKeySize = 32;

// The key in the file, made when the file does not exist: random, created 0600 and put in place
// atomically (a racing process ends up with the same key), in a folder made 0700.
// Raises DataProtectionError.
QByteArray loadOrCreateKeyFile(const QString& path);

// Whether a Secret Service is running on the user's session bus. Never starts a bus or a
// service and waits at most about a second.
bool secretServiceAnswers();

// The key kept in the Secret Service, stored there first when missing. Raises
// DataProtectionError when the service fails or refuses (a locked keyring left locked).
QByteArray loadOrCreateSecretServiceKey();

// The user's key: an existing key file in the application support folder wins (once a key went
// there it must stay the key); else the Secret Service when one answers; else a new key file.
QByteArray defaultProtectionKey();

}  // namespace pemu
