#pragma once

#include "features/catalog/CatalogFileDamage.h"
#include "features/catalog/CatalogRecords.h"

#include <QCoroTask>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <string>

// The only reader and writer of the catalog file of one user, company and branch:
// <application support folder>/pemu_retail/catalog/u<user>_c<company>_b<branch>.json.
//
// Every operation is one job on the device files' per-path queue: the whole read (and, for a
// change, the write back) runs on a worker thread, after every earlier operation on the same
// file, whichever store object or screen started it. Failures (a folder that cannot be made, a
// write that does not complete) reach the caller as exceptions. A file that cannot be read
// whole, or that names another user, company or branch, reads as its ".bak" copy, else as what
// can still be read of it (the changes waiting to be sent above all), else as the default
// document; the snapshot's findings say so, and the next write moves such a copy aside.
//
// Product ids are matched by their text form, so 5 and "5" are the same product.
//
// Readers of one scope share one snapshot (CatalogFileCache); a write builds a new one that
// shares every product it does not change with the old, so an edit copies one product and the
// pointers to the rest, never the whole catalog.
class RetailCatalogStore {
public:
    QCoro::Task<CatalogSnapshot> readSnapshot(qint64 userId, qint64 companyId, qint64 branchId) const;

    // A new list of the file's products (object elements of "data").
    QCoro::Task<Json> read(qint64 userId, qint64 companyId, qint64 branchId) const;

    // The snapshot's "synced_at": text or null.
    QCoro::Task<Json> readSyncedAt(qint64 userId, qint64 companyId, qint64 branchId) const;

    // The changes still to send: operations whose "state" is not "needs_review", in file order.
    QCoro::Task<Json> pendingOperations(qint64 userId, qint64 companyId, qint64 branchId) const;

    // Stores a download. A full one replaces the product list; an incremental one updates and
    // appends, keeping the rest. Device copies of changes still pending are laid over the
    // result either way; device copies whose change is no longer pending are dropped. Lookups
    // not given keep their stored values. `syncTime` may be null.
    QCoro::Task<> saveSync(qint64 userId, qint64 companyId, qint64 branchId, bool full, Json products,
                           Json syncTime, std::optional<Json> categories = std::nullopt,
                           std::optional<Json> suppliers = std::nullopt) const;
    // The same for products already shared: those that stay share their memory with the
    // snapshots that hold them (a download passes on the stored product it found unchanged).
    QCoro::Task<> saveSync(qint64 userId, qint64 companyId, qint64 branchId, bool full, pemu::ProductList products,
                           Json syncTime, std::optional<Json> categories = std::nullopt,
                           std::optional<Json> suppliers = std::nullopt) const;

    // Appends a change and shows its "local_product" in the list: in the place of the product
    // with the same id, else at the end.
    QCoro::Task<> enqueue(qint64 userId, qint64 companyId, qint64 branchId, PendingProductOperation operation) const;

    // Marks the first operation with this uuid as refused; nothing is written when none has it.
    QCoro::Task<> markNeedsReview(qint64 userId, qint64 companyId, qint64 branchId, std::string operationUuid,
                                  std::string error) const;

    // Settles an applied change: its operations and device copy leave the file, the server's
    // copy (removeServerProduct) too, and `product`, when given, takes the product's place at
    // the end of the list.
    QCoro::Task<> acknowledge(qint64 userId, qint64 companyId, qint64 branchId, std::string operationUuid,
                              bool removeServerProduct, std::optional<CatalogProduct> product) const;

private:
    struct Location {
        QString folder;
        QString file;
        pemu::CatalogFileScope scope;
    };

    // Where the scope's file lies ('/' between folders); each operation makes the folder itself.
    static Location _file(qint64 userId, qint64 companyId, qint64 branchId);
};
