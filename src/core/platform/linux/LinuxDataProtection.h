#pragma once

#include "core/platform/PlatformServices.h"

#include <mutex>

namespace pemu {

// AES-256-GCM under a per-user key, in the spirit of Windows DPAPI: data sealed under one
// user's key fails to unprotect under another's. Sealed form: "PDP" 0x01, a fresh 12-byte
// nonce, the ciphertext, the 16-byte tag; the four header bytes are authenticated too.
class LinuxDataProtection : public DataProtection {
public:
    // Gives the 32-byte key; raises DataProtectionError.
    using KeySource = std::function<QByteArray()>;

    // The user's key (defaultProtectionKey()), fetched at first use.
    LinuxDataProtection();
    explicit LinuxDataProtection(KeySource keySource);
    ~LinuxDataProtection() override;

    static std::shared_ptr<LinuxDataProtection> withKey(const QByteArray& key);
    static std::shared_ptr<LinuxDataProtection> withKeyFile(const QString& path);

    QByteArray protect(const QByteArray& plain) override;
    QByteArray unprotect(const QByteArray& sealed) override;

private:
    QByteArray key();

    KeySource m_keySource;
    std::mutex m_mutex;
    QByteArray m_key;
};

}  // namespace pemu
