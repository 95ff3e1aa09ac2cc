#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace pemu {

inline constexpr int kProtectionKeySize = 32;

// The two places a user's key can be kept.
enum class KeyStore { KeyFile, SecretService };

// The user's keys. Every call blocks; failures to reach a store raise DataProtectionUnavailable.
class ProtectionKeys {
public:
    virtual ~ProtectionKeys() = default;
    // Where new data is sealed now.
    virtual KeyStore sealingStore() = 0;
    // The key kept in `store`, or nothing when the store answers that it keeps none (or only a
    // damaged one): data sealed under it can then never be opened again.
    virtual std::optional<QByteArray> find(KeyStore store) = 0;
    // The key kept in `store`, made and kept there first when there is none.
    virtual QByteArray findOrCreate(KeyStore store) = 0;
    // Whether `store` is on this machine at all (a Secret Service that does not run is not).
    virtual bool runsHere(KeyStore) { return true; }
};

// The present user's keys: the Secret Service when one answers, else a 0600 key file in the
// application support folder.
std::shared_ptr<ProtectionKeys> userProtectionKeys();

// Only the key file at `path`.
std::shared_ptr<ProtectionKeys> keyFileProtectionKeys(const QString& path);

// The key in the file, made when the file does not exist: random, created 0600 and put in place
// atomically (a racing process ends up with the same key), in a folder made 0700. A file of the
// wrong size, a folder or a link in its place, or a file of another user can never have been
// the key: it is moved aside (never over an earlier one) and a new key made (data sealed under
// it was lost with it). Raises DataProtectionUnavailable.
QByteArray loadOrCreateKeyFile(const QString& path);

// Whether a Secret Service is running on the user's session bus. Never starts a bus or a
// service and waits at most about a second.
bool secretServiceAnswers();

}  // namespace pemu
