#pragma once

#include "features/catalog/CatalogFileDamage.h"
#include "features/catalog/CatalogSnapshot.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace pemu {

// The registry of catalog snapshots, one per file: the snapshot last read or written, handed
// to every reader of that scope (the catalog, sales, dashboard and inventory screens), so a
// catalog of tens of megabytes is decoded once and held once. An entry is used only while the
// file's bytes are still those it was made from, so a change from anywhere else is always read.
// All calls block: make them inside DeviceFiles::run on the file's path, which also keeps them
// from overlapping per file.
class CatalogFileCache {
public:
    // The snapshot of the file, else of its ".bak" copy, else of what can still be read of a
    // damaged copy, else of the default document. A candidate counts only when it is a JSON
    // object whose "data" is a list and that names no other scope; a missing
    // "pending_operations" reads as an empty list. The snapshot's findings say which copies
    // could not be used (the next write moves them aside).
    static CatalogSnapshot load(const QString& path, const CatalogFileScope& scope);

    // Records what the file now holds after a successful write of `pieces`, one after the other.
    static void remember(const QString& path, const std::vector<QByteArray>& pieces, CatalogSnapshot snapshot);

    // Drops every entry (tests that compare a first and a repeated read).
    static void clear();
};

}  // namespace pemu
