#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// The store's file unprotected but is not a UTF-8 JSON object (the file has been moved aside).
class ProtectedStoreFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The per-user protected file of texts (session, last online time, quick-unlock flag, device
// id): one JSON object sealed as a whole by the platform's data protection.
//
// Every operation loads the whole file behind the file's FIFO, so overlapping operations never
// drop each other's changes. A file that will never unprotect (pemu::DataProtectionError) or is
// not a JSON object is moved aside (kept, never read again) and the operation fails with that
// error; a folder, a link or an oversized file in its place is moved aside and the operation
// goes on from an empty store. Any other failure (pemu::DataProtectionUnavailable: the key store
// is away for now; a disk fault on write or remove) fails the operation without touching the
// file, so it cannot wipe the device id.
class ProtectedStore {
public:
    ProtectedStore() = default;

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<void> write(QString key, QString value);
    QCoro::Task<void> remove(QString key);

    static QString filePath();  // raises when the application support folder cannot be found
};
