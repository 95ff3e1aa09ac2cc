/*
 * Seals bytes with AES-256-GCM under a key from the key file or the Secret Service, and opens them
 * again. The fourth header byte records which store holds the key, so unprotect() asks the store
 * that sealed the data, whatever store is preferred now. Both directions get their key through
 * key(), which caches one key per store under the mutex. Only protect() may create a key. Sealed
 * data is laid out as header, nonce, cipher text and tag.
 */
#include "core/platform/linux/LinuxDataProtection.h"

#include "core/platform/linux/LinuxProtectionKey.h"
#include "core/util/Uuid.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace pemu {

namespace {

// The fourth header byte: where the key is kept.
constexpr char kEarlierVersion = 0x01;  // the key file when one exists, else the Secret Service
constexpr char kUnderSecretService = 0x02;
constexpr char kUnderKeyFile = 0x03;
constexpr int kHeaderSize = 4;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// Index into m_cached, which keeps the two stores' keys apart.
std::size_t slot(KeyStore store)
{
    return store == KeyStore::KeyFile ? 0 : 1;
}

// One key from one source, kept like a key file's.
class OneKey : public ProtectionKeys {
public:
    // Adapts a plain function to the ProtectionKeys interface. It presents itself as the key file
    // store, so data sealed through it carries the key file mark, and it has no key for the Secret
    // Service.
    explicit OneKey(LinuxDataProtection::KeySource source) : m_source(std::move(source)) {}

    KeyStore sealingStore() override { return KeyStore::KeyFile; }
    std::optional<QByteArray> find(KeyStore store) override
    {
        return store == KeyStore::KeyFile ? std::optional(m_source()) : std::nullopt;
    }
    QByteArray findOrCreate(KeyStore) override { return m_source(); }

private:
    LinuxDataProtection::KeySource m_source;
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The smart pointer frees the context on every way out, including the throws after a failed cipher
// step.
CipherContext newContext()
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw DataProtectionError("The cipher could not be set up");
    return context;
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

unsigned char* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

}  // namespace

LinuxDataProtection::LinuxDataProtection()
    : LinuxDataProtection(userProtectionKeys())
{
}

LinuxDataProtection::LinuxDataProtection(std::shared_ptr<ProtectionKeys> keys)
    : m_keys(std::move(keys))
{
}

LinuxDataProtection::LinuxDataProtection(KeySource keySource)
    : LinuxDataProtection(std::make_shared<OneKey>(std::move(keySource)))
{
}

LinuxDataProtection::~LinuxDataProtection()
{
    for (QByteArray& key : m_cached) {
        if (!key.isEmpty())
            OPENSSL_cleanse(key.data(), static_cast<size_t>(key.size()));
    }
}

// The lambda holds its own copy of the key, so the caller's array need not outlive the service.
std::shared_ptr<LinuxDataProtection> LinuxDataProtection::withKey(const QByteArray& key)
{
    return std::make_shared<LinuxDataProtection>([key] { return key; });
}

std::shared_ptr<LinuxDataProtection> LinuxDataProtection::withKeyFile(const QString& path)
{
    return std::make_shared<LinuxDataProtection>(keyFileProtectionKeys(path));
}

// Returns nothing only when create is false and the store has no key; with create set, the result
// has a value or an exception is thrown.
std::optional<QByteArray> LinuxDataProtection::key(KeyStore store, bool create)
{
    // Held while the store is asked, so two threads that need the same key do not both fetch or
    // create it. A slow store therefore makes other callers wait here.
    const std::lock_guard lock(m_mutex);
    QByteArray& cached = m_cached[slot(store)];
    if (cached.isEmpty()) {
        // A failure is not kept: the next call asks again (a keyring may have been unlocked).
        std::optional<QByteArray> key =
            create ? std::optional(m_keys->findOrCreate(store)) : m_keys->find(store);
        if (!key)
            return std::nullopt;
        // An empty cache entry means "not loaded yet", so a key is stored only once its size is
        // right. A wrong size counts as unavailable, which tells callers to keep their data.
        if (key->size() != kProtectionKeySize)
            throw DataProtectionUnavailable("The data protection key has the wrong size");
        cached = *key;
    }
    return cached;
}

QByteArray LinuxDataProtection::protect(const QByteArray& plain)
{
    // New data goes under the Secret Service when it answers, else under the key file. Once this
    // program holds the Secret Service's key it keeps sealing under it, so a service that goes
    // away mid-run never moves the data to a new key file.
    bool holdsSecretServiceKey = false;
    {
        // The block ends this lock before key() below takes the same mutex.
        const std::lock_guard lock(m_mutex);
        holdsSecretServiceKey = !m_cached[slot(KeyStore::SecretService)].isEmpty();
    }
    const KeyStore store = holdsSecretServiceKey ? KeyStore::SecretService : m_keys->sealingStore();
    // Dereferencing is fine here, as key() with create set never returns nothing.
    const QByteArray secret = *key(store, true);

    // The fixed parts add 4 + 12 + 16 = 32 bytes: 100 plain bytes become 132 sealed ones.
    QByteArray sealed(kHeaderSize + kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    const char keptIn = store == KeyStore::SecretService ? kUnderSecretService : kUnderKeyFile;
    const char header[kHeaderSize] = {'P', 'D', 'P', keptIn};
    std::memcpy(sealed.data(), header, kHeaderSize);
    unsigned char* nonce = bytes(sealed) + kHeaderSize;
    try {
        // Each call needs a fresh nonce: GCM loses both secrecy and tamper detection when a nonce
        // repeats under one key.
        secureRandomBytes(nonce, kNonceSize);
    } catch (const std::runtime_error& error) {
        // Callers are promised DataProtectionError, so a failure of the random source is turned
        // into one.
        throw DataProtectionError(error.what());
    }
    unsigned char* cipherText = nonce + kNonceSize;
    unsigned char* tag = cipherText + plain.size();

    const CipherContext context = newContext();
    int length = 0;
    // The order matters: cipher first, then nonce length, then key and nonce. The update without
    // an output buffer feeds the header in as authenticated but unencrypted data, so a changed
    // store byte makes the tag check fail. The tag exists only after the final step.
    const bool ok = EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(secret), nonce) == 1
        && EVP_EncryptUpdate(context.get(), nullptr, &length, bytes(sealed), kHeaderSize) == 1
        && (plain.isEmpty() || EVP_EncryptUpdate(context.get(), cipherText, &length, bytes(plain), static_cast<int>(plain.size())) == 1)
        && EVP_EncryptFinal_ex(context.get(), cipherText + plain.size(), &length) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    if (!ok)
        throw DataProtectionError("The data could not be protected");
    return sealed;
}

QByteArray LinuxDataProtection::unprotect(const QByteArray& sealed)
{
    // The shortest valid input is 32 bytes, an empty text sealed. The check also keeps cipherSize
    // below from going negative and makes at(3) valid.
    if (sealed.size() < kHeaderSize + kNonceSize + kTagSize || !sealed.startsWith("PDP"))
        throw DataProtectionError("The protected data is damaged or of an unknown kind");
    std::optional<QByteArray> secret;
    switch (sealed.at(3)) {
    case kUnderKeyFile:
        secret = key(KeyStore::KeyFile, false);
        break;
    case kUnderSecretService:
        // Data naming a Secret Service where none runs (a damaged header, a copied profile)
        // will not open at any later start either: it must not lock the user out.
        if (!m_keys->runsHere(KeyStore::SecretService))
            throw DataProtectionError("The protected data names a Secret Service that does not run here");
        // An unavailable store throws through from here as DataProtectionUnavailable, so a locked
        // keyring is not mistaken for lost data.
        secret = key(KeyStore::SecretService, false);
        break;
    case kEarlierVersion:
        // Earlier versions used an existing key file, else the Secret Service.
        secret = key(KeyStore::KeyFile, false);
        // The second store is asked only when the first has no key; an exception from the key file
        // ends the call instead.
        if (!secret)
            secret = key(KeyStore::SecretService, false);
        break;
    default:
        throw DataProtectionError("The protected data is damaged or of an unknown kind");
    }
    // No key is created on this path: a new one could not open data sealed under the old one.
    if (!secret)
        throw DataProtectionError("The key of the protected data is gone");
    const unsigned char* nonce = bytes(sealed) + kHeaderSize;
    const unsigned char* cipherText = nonce + kNonceSize;
    // The reverse of the sum in protect(): 132 sealed bytes leave 100 of cipher text.
    const int cipherSize = static_cast<int>(sealed.size()) - kHeaderSize - kNonceSize - kTagSize;
    // A copy, because OpenSSL takes the tag through a non-const pointer.
    QByteArray tag(reinterpret_cast<const char*>(cipherText + cipherSize), kTagSize);
    QByteArray plain(cipherSize, Qt::Uninitialized);

    const CipherContext context = newContext();
    int length = 0;
    // Mirrors the steps of protect(), with the same header as authenticated data. The expected tag
    // must be set before the final step, which compares it; until that succeeds the decrypted
    // bytes are unverified.
    const bool ok = EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(*secret), nonce) == 1
        && EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(sealed), kHeaderSize) == 1
        && (cipherSize == 0 || EVP_DecryptUpdate(context.get(), bytes(plain), &length, cipherText, cipherSize) == 1)
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1
        && EVP_DecryptFinal_ex(context.get(), bytes(plain) + cipherSize, &length) == 1;
    if (!ok) {
        // Decryption has already written its output when the tag is found wrong, so the unverified
        // bytes are wiped before the throw.
        OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
        throw DataProtectionError("The protected data cannot be unprotected: another user's key, or damaged data");
    }
    return plain;
}

}  // namespace pemu
