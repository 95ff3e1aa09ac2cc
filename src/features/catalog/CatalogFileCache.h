#pragma once

#include "core/util/Json.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace pemu {

// One catalog document, split so that its (large) product list can be shared on its own.
struct CatalogFileContent {
    std::shared_ptr<const Json> document;  // every key; "data" holds null, keeping its place
    std::shared_ptr<const Json> data;      // the "data" list
};

// Reads catalog files, remembering the last documents read or written so that the stores of
// the catalog, sales, dashboard and inventory screens do not decode tens of megabytes each
// time. An entry is used only while the file's bytes are still those it was made from, so a
// change from anywhere else is always read. All calls block: make them inside
// DeviceFiles::run on the file's path, which also keeps them from overlapping per file.
class CatalogFileCache {
public:
    // The document of the file, else of its ".bak" copy, else the default document. A
    // candidate counts only when it is a JSON object whose "data" is a list; a missing
    // "pending_operations" reads as an empty list.
    static CatalogFileContent load(const QString& path);

    // Like load, for a caller about to replace the file: the entry leaves the cache, so the
    // list is the caller's alone when no snapshot holds it (see takeData).
    static CatalogFileContent take(const QString& path);

    // The list itself when nobody else holds it, else a copy.
    static Json takeData(CatalogFileContent& content);

    // Records what the file now holds after a successful write of `bytes`.
    static void remember(const QString& path, const QByteArray& bytes, CatalogFileContent content);

    // Drops every entry (tests that compare a first and a repeated read).
    static void clear();
};

}  // namespace pemu
