#include "core/platform/linux/LinuxProtectionKey.h"

#include "core/platform/PlatformServices.h"
#include "core/platform/SupportFolder.h"
#include "core/util/DamagedFiles.h"
#include "core/util/DeviceFiles.h"
#include "core/util/Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtDebug>

#include <libsecret/secret.h>
#include <openssl/crypto.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pemu {

namespace {

constexpr int kBusTimeoutMs = 1000;
constexpr char kSecretAttribute[] = "purpose";
constexpr char kSecretPurpose[] = "data-protection";

[[noreturn]] void failWithErrno(const char* what, const QString& path)
{
    throw DataProtectionUnavailable(std::string(what) + " " + path.toStdString() + ": " + std::strerror(errno));
}

// Closes the descriptor on every path out.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// What a key file holds.
struct KeyFileContent {
    enum class State { Missing, Damaged, Key } state = State::Missing;
    QByteArray key;
    dev_t device = 0;  // which file was read, for moving exactly that one aside
    ino_t inode = 0;
};

// The key of an existing file. A file of the user's own that is not a key (the wrong size) is
// Damaged: no key store writes that, and no data sealed under it will ever open. Every other
// failure leaves the file where it is and raises: the data under it may still be wanted.
KeyFileContent readKeyFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    Fd file{::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT)
            return {};
        struct stat link {};
        // A link in the key's place is never followed and can never be the key.
        if (errno == ELOOP && ::lstat(native.constData(), &link) == 0)
            return {KeyFileContent::State::Damaged, {}, link.st_dev, link.st_ino};
        failWithErrno("Cannot open the key file", path);
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        failWithErrno("Cannot inspect the key file", path);
    KeyFileContent content{KeyFileContent::State::Damaged, {}, info.st_dev, info.st_ino};
    // A folder (or any other thing) in the key's place, or a file of another user in the user's
    // private folder: no key of this user, and leaving it there would lock the user out for good.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return content;
    if (info.st_size != kProtectionKeySize)
        return content;
    if ((info.st_mode & 077) != 0)
        ::fchmod(file.fd, 0600);  // someone loosened it; the key is still the user's own
    QByteArray key(kProtectionKeySize, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < key.size()) {
        const ssize_t got = ::read(file.fd, key.data() + done, static_cast<size_t>(key.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failWithErrno("Cannot read the key file", path);
        if (got == 0)
            return content;  // shorter than it said
        done += got;
    }
    content.state = KeyFileContent::State::Key;
    content.key = key;
    return content;
}

// The key of the file; nothing when there is none or it can never be one.
std::optional<QByteArray> findKeyFile(const QString& path)
{
    KeyFileContent content = readKeyFile(path);
    if (content.state != KeyFileContent::State::Key)
        return std::nullopt;
    return content.key;
}

// Moves a damaged key file aside (kept for a look under a name of its own, never read again),
// unless the file at the path is no longer the one found damaged.
void moveDamagedKeyFileAside(const QString& path, const KeyFileContent& damaged)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || info.st_dev != damaged.device || info.st_ino != damaged.inode)
        return;
    try {
        moveAsideSync(path);
    } catch (const DeviceFileError& error) {
        throw DataProtectionUnavailable(error.what());
    }
    qWarning("The key file %s was damaged; a new key is made", qPrintable(path));
}

// Writes a new key beside the target and links it into place: link() never replaces, so of
// two racing processes exactly one key wins and both read it. False when the file appeared.
bool createKeyFile(const QString& path, const QByteArray& key)
{
    std::array<std::uint8_t, 8> suffix{};
    secureRandomBytes(suffix.data(), suffix.size());
    const QString temporary = path + QStringLiteral(".tmp-")
        + QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(suffix.data()), suffix.size()).toHex());
    const QByteArray nativeTemporary = QFile::encodeName(temporary);
    const QByteArray nativePath = QFile::encodeName(path);
    {
        Fd file{::open(nativeTemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
        if (file.fd < 0)
            failWithErrno("Cannot create the key file", temporary);
        const bool written = ::fchmod(file.fd, 0600) == 0 && writeAll(file.fd, key.constData(), static_cast<size_t>(key.size()))
            && ::fsync(file.fd) == 0;
        if (!written) {
            const int error = errno;
            ::unlink(nativeTemporary.constData());
            errno = error;
            failWithErrno("Cannot write the key file", temporary);
        }
    }
    const int linked = ::link(nativeTemporary.constData(), nativePath.constData());
    const int linkError = errno;
    ::unlink(nativeTemporary.constData());
    if (linked != 0) {
        if (linkError == EEXIST)
            return false;
        errno = linkError;
        failWithErrno("Cannot put the key file in place", path);
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    Fd directory{::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (directory.fd >= 0)
        ::fsync(directory.fd);
    return true;
}

const SecretSchema* keySchema()
{
    static const SecretSchema schema = {
        "app.pemu.retail.key",
        SECRET_SCHEMA_NONE,
        {
            {kSecretAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
    };
    return &schema;
}

[[noreturn]] void failWithGError(const char* what, GError* error)
{
    const std::string message = std::string(what) + (error && error->message ? std::string(": ") + error->message : std::string());
    g_clear_error(&error);
    throw DataProtectionUnavailable(message);
}

// The key kept in the Secret Service; nothing when it keeps none. A plain password lookup
// cannot tell "none" from "locked and the unlock prompt dismissed", so the item is searched
// for and a locked one raises.
std::optional<QByteArray> findSecretServiceKey()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service)
        failWithGError("The Secret Service cannot be reached", error);
    const auto releaseService = qScopeGuard([service] { g_object_unref(service); });
    GHashTable* attributes =
        secret_attributes_build(keySchema(), kSecretAttribute, kSecretPurpose, static_cast<char*>(nullptr));
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    GList* items = secret_service_search_sync(service, keySchema(), attributes, flags, nullptr, &error);
    g_hash_table_unref(attributes);
    const auto releaseItems = qScopeGuard([items] { g_list_free_full(items, g_object_unref); });
    if (error)
        failWithGError("The Secret Service did not give the key", error);
    if (!items)
        return std::nullopt;
    SecretValue* value = secret_item_get_secret(SECRET_ITEM(items->data));
    if (!value)
        throw DataProtectionUnavailable("The key in the Secret Service is locked");
    gsize length = 0;
    const gchar* text = secret_value_get(value, &length);
    QByteArray encoded(text, static_cast<qsizetype>(length));
    secret_value_unref(value);
    QByteArray key = QByteArray::fromBase64(encoded);
    OPENSSL_cleanse(encoded.data(), static_cast<size_t>(encoded.size()));
    if (key.size() != kProtectionKeySize)
        throw DataProtectionUnavailable("The key in the Secret Service is damaged");
    return key;
}

// The key kept in the Secret Service, stored there first when missing.
QByteArray loadOrCreateSecretServiceKey()
{
    if (auto key = findSecretServiceKey())
        return *key;
    QByteArray key(kProtectionKeySize, Qt::Uninitialized);
    secureRandomBytes(reinterpret_cast<std::uint8_t*>(key.data()), static_cast<size_t>(key.size()));
    QByteArray encoded = key.toBase64();
    OPENSSL_cleanse(key.data(), static_cast<size_t>(key.size()));
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        keySchema(), SECRET_COLLECTION_DEFAULT, "PEMU Retail data protection key", encoded.constData(), nullptr, &error,
        kSecretAttribute, kSecretPurpose, static_cast<char*>(nullptr));
    OPENSSL_cleanse(encoded.data(), static_cast<size_t>(encoded.size()));
    if (!stored || error)
        failWithGError("The Secret Service did not keep the key", error);
    // Read back what the service holds, in case another process stored one at the same moment.
    if (auto kept = findSecretServiceKey())
        return *kept;
    throw DataProtectionUnavailable("The Secret Service lost the key");
}

// Raises when no Secret Service answers. The guard drops libsecret's cached connection after
// the call: a key is asked for about once per program run.
auto askSecretService()
{
    if (!secretServiceAnswers())
        throw DataProtectionUnavailable("The Secret Service does not answer");
    return qScopeGuard([] { secret_service_disconnect(); });
}

class UserProtectionKeys : public ProtectionKeys {
public:
    KeyStore sealingStore() override
    {
        return secretServiceAnswers() ? KeyStore::SecretService : KeyStore::KeyFile;
    }

    std::optional<QByteArray> find(KeyStore store) override
    {
        if (store == KeyStore::KeyFile)
            return findKeyFile(keyFile());
        const auto disconnect = askSecretService();
        return findSecretServiceKey();
    }

    bool runsHere(KeyStore store) override { return store == KeyStore::KeyFile || secretServiceAnswers(); }

    QByteArray findOrCreate(KeyStore store) override
    {
        if (store == KeyStore::KeyFile)
            return loadOrCreateKeyFile(keyFile());
        const auto disconnect = askSecretService();
        return loadOrCreateSecretServiceKey();
    }

private:
    static QString keyFile()
    {
        try {
            return PlatformServices::applicationSupportFolder() + QStringLiteral("/.protection-key");
        } catch (const std::runtime_error& error) {
            throw DataProtectionUnavailable(error.what());
        }
    }
};

class KeyFileProtectionKeys : public ProtectionKeys {
public:
    explicit KeyFileProtectionKeys(QString path) : m_path(std::move(path)) {}

    KeyStore sealingStore() override { return KeyStore::KeyFile; }
    std::optional<QByteArray> find(KeyStore store) override
    {
        return store == KeyStore::KeyFile ? findKeyFile(m_path) : std::nullopt;
    }
    QByteArray findOrCreate(KeyStore store) override
    {
        if (store != KeyStore::KeyFile)
            throw DataProtectionUnavailable("No Secret Service is used");
        return loadOrCreateKeyFile(m_path);
    }

private:
    QString m_path;
};

}  // namespace

QByteArray loadOrCreateKeyFile(const QString& path)
{
    if (!detail::makePrivateFolder(QFileInfo(path).absolutePath()))
        throw DataProtectionUnavailable("Cannot create the folder of the key file " + path.toStdString());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const KeyFileContent content = readKeyFile(path);
        if (content.state == KeyFileContent::State::Key)
            return content.key;
        if (content.state == KeyFileContent::State::Damaged) {
            moveDamagedKeyFileAside(path, content);
            continue;
        }
        QByteArray key(kProtectionKeySize, Qt::Uninitialized);
        secureRandomBytes(reinterpret_cast<std::uint8_t*>(key.data()), static_cast<size_t>(key.size()));
        if (createKeyFile(path, key))
            return key;
    }
    throw DataProtectionUnavailable("The key file keeps changing: " + path.toStdString());
}

bool secretServiceAnswers()
{
    // Without a session bus address or socket, GLib would try to start a bus: don't.
    const QString runtimeBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        && (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || !QFileInfo::exists(runtimeBus)))
        return false;
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address || g_str_has_prefix(address, "autolaunch:")) {
        g_free(address);
        g_clear_error(&error);
        return false;
    }
    // A private connection: the shared one would end the whole program when the bus goes away.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
        kBusTimeoutMs, nullptr, &error);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

std::shared_ptr<ProtectionKeys> userProtectionKeys()
{
    return std::make_shared<UserProtectionKeys>();
}

std::shared_ptr<ProtectionKeys> keyFileProtectionKeys(const QString& path)
{
    return std::make_shared<KeyFileProtectionKeys>(path);
}

}  // namespace pemu
