#include "core/platform/linux/LinuxDataProtection.h"

#include "core/platform/linux/LinuxProtectionKey.h"
#include "core/util/Uuid.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace pemu {

namespace {

constexpr char kHeader[] = {'P', 'D', 'P', 0x01};
constexpr int kHeaderSize = sizeof(kHeader);
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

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
    : LinuxDataProtection(&defaultProtectionKey)
{
}

LinuxDataProtection::LinuxDataProtection(KeySource keySource)
    : m_keySource(std::move(keySource))
{
}

LinuxDataProtection::~LinuxDataProtection()
{
    if (!m_key.isEmpty())
        OPENSSL_cleanse(m_key.data(), static_cast<size_t>(m_key.size()));
}

std::shared_ptr<LinuxDataProtection> LinuxDataProtection::withKey(const QByteArray& key)
{
    return std::make_shared<LinuxDataProtection>([key] { return key; });
}

std::shared_ptr<LinuxDataProtection> LinuxDataProtection::withKeyFile(const QString& path)
{
    return std::make_shared<LinuxDataProtection>([path] { return loadOrCreateKeyFile(path); });
}

QByteArray LinuxDataProtection::key()
{
    const std::lock_guard lock(m_mutex);
    if (m_key.isEmpty()) {
        // A failure is not kept: the next call asks again (a keyring may have been unlocked).
        QByteArray key = m_keySource();
        if (key.size() != kProtectionKeySize)
            throw DataProtectionError("The data protection key has the wrong size");
        m_key = key;
    }
    return m_key;
}

QByteArray LinuxDataProtection::protect(const QByteArray& plain)
{
    const QByteArray secret = key();
    QByteArray sealed(kHeaderSize + kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    std::memcpy(sealed.data(), kHeader, kHeaderSize);
    unsigned char* nonce = bytes(sealed) + kHeaderSize;
    try {
        secureRandomBytes(nonce, kNonceSize);
    } catch (const std::runtime_error& error) {
        throw DataProtectionError(error.what());
    }
    unsigned char* cipherText = nonce + kNonceSize;
    unsigned char* tag = cipherText + plain.size();

    const CipherContext context = newContext();
    int length = 0;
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
    if (sealed.size() < kHeaderSize + kNonceSize + kTagSize || std::memcmp(sealed.constData(), kHeader, kHeaderSize) != 0)
        throw DataProtectionError("The protected data is damaged or of an unknown kind");
    const QByteArray secret = key();
    const unsigned char* nonce = bytes(sealed) + kHeaderSize;
    const unsigned char* cipherText = nonce + kNonceSize;
    const int cipherSize = static_cast<int>(sealed.size()) - kHeaderSize - kNonceSize - kTagSize;
    QByteArray tag(reinterpret_cast<const char*>(cipherText + cipherSize), kTagSize);
    QByteArray plain(cipherSize, Qt::Uninitialized);

    const CipherContext context = newContext();
    int length = 0;
    const bool ok = EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(secret), nonce) == 1
        && EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(sealed), kHeaderSize) == 1
        && (cipherSize == 0 || EVP_DecryptUpdate(context.get(), bytes(plain), &length, cipherText, cipherSize) == 1)
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1
        && EVP_DecryptFinal_ex(context.get(), bytes(plain) + cipherSize, &length) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
        throw DataProtectionError("The protected data cannot be unprotected: another user's key, or damaged data");
    }
    return plain;
}

}  // namespace pemu
