#pragma once

#include "core/platform/PlatformServices.h"
#include "core/platform/linux/LinuxProtectionKey.h"

#include <array>
#include <mutex>

namespace pemu {

// AES-256-GCM under a per-user key, in the spirit of Windows DPAPI: data sealed under one
// user's key fails to unprotect under another's. Sealed form: "PDP", a byte naming the key's
// store, a fresh 12-byte nonce, the ciphertext, the 16-byte tag; the four header bytes are
// authenticated too.
//
// The header says where the key is, so unprotect asks that store only: a store that cannot be
// asked now raises DataProtectionUnavailable and never leads to a new key. Data raises
// DataProtectionError only when it will never open: damaged, under another key, or its
// store answers that it keeps no key.
class LinuxDataProtection : public DataProtection {
public:
    // Gives the 32-byte key; raises DataProtectionUnavailable when it cannot be had now.
    using KeySource = std::function<QByteArray()>;

    // The present user's keys (userProtectionKeys()).
    LinuxDataProtection();
    explicit LinuxDataProtection(std::shared_ptr<ProtectionKeys> keys);
    // One key, kept like a key file's.
    explicit LinuxDataProtection(KeySource keySource);
    ~LinuxDataProtection() override;

    static std::shared_ptr<LinuxDataProtection> withKey(const QByteArray& key);
    static std::shared_ptr<LinuxDataProtection> withKeyFile(const QString& path);

    QByteArray protect(const QByteArray& plain) override;
    QByteArray unprotect(const QByteArray& sealed) override;

private:
    // The store's key, fetched once; nothing when the store keeps none (only when !create).
    std::optional<QByteArray> key(KeyStore store, bool create);

    std::shared_ptr<ProtectionKeys> m_keys;
    std::mutex m_mutex;
    std::array<QByteArray, 2> m_cached;  // by KeyStore
};

}  // namespace pemu
