#pragma once

#include "core/util/Json.h"
#include "core/util/UtcTime.h"

#include <QCoroTask>
#include <QString>
#include <QtGlobal>

// The purchases file of one user, company and branch: the branch's purchase options, the drafts
// waiting to be sent and the purchase rows last loaded. The store keeps nothing between calls:
// every call finds the file again and reads or rewrites it whole, each as one operation behind
// the device files' per-path queue, so writes land in call order and never interleave.
class RetailPurchaseStore {
public:
    static constexpr const char* kDamagedKey = "damaged_copies";

    // The clock stamps "saved_at" (read on a worker thread); tests pass a fixed one.
    explicit RetailPurchaseStore(const pemu::Clock& clock = pemu::Clock::system());

    // {"options": {...}, "drafts": [...], "purchases": [...]}, fresh copies the caller owns.
    // A missing, foreign or damaged file gives empty options and lists; after a crash between
    // the two renames of a write the ".bak" copy is read, so drafts survive. When a copy exists
    // and cannot be read, the result also has kDamagedKey and its whole drafts are used when no
    // copy reads whole; the next write moves it aside (never overwritten). Raises when the
    // application support folder cannot be found or the "purchases" folder cannot be made.
    QCoro::Task<Json> read(qint64 userId, qint64 companyId, qint64 branchId) const;

    // Replaces the file with a new document of the given records, stored as passed. Completes
    // when the new file is in place; raises pemu::DeviceFileError (or the folder failure)
    // otherwise, with the previous file kept.
    QCoro::Task<> write(qint64 userId, qint64 companyId, qint64 branchId, Json drafts, Json options,
                        Json purchases) const;

    // {"options": {}, "drafts": [], "purchases": []}
    static Json emptyResult();

    // The scope's file: <application support folder>/pemu_retail/purchases/u<user>_c<company>_b<branch>.json.
    static QString filePath(qint64 userId, qint64 companyId, qint64 branchId) { return _file(userId, companyId, branchId).file; }

private:
    struct Location {
        QString folder;
        QString file;
    };

    // Where the scope's file lies; the folder is made by the operation itself, off the UI thread.
    static Location _file(qint64 userId, qint64 companyId, qint64 branchId);

    const pemu::Clock* m_clock;
};
