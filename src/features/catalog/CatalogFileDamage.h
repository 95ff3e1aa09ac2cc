#pragma once

#include "core/localization/PemuStrings.h"
#include "features/catalog/CatalogSnapshot.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A catalog file that cannot be used is never buried: it may hold product changes made on the
// device that the server has not seen yet. It is moved aside by the next write, what can still
// be read of it is kept, and the user is told once.
namespace pemu {

// The user, company and branch whose catalog file is read.
struct CatalogFileScope {
    qint64 userId = 0;
    qint64 companyId = 0;
    qint64 branchId = 0;
};

// Whether a catalog document may be this scope's: each of "user_id", "company_id" and
// "branch_id" is absent or null (a file written before its first download names none), or
// equal by value (7 and 7.0 are the same id; a text is never an id).
bool catalogBelongsTo(const Json& document, const CatalogFileScope& scope);

// A change waiting to be sent that a damaged copy held and that its read could not keep.
struct LostProductChange {
    std::string uuid;       // empty when it could not be read
    std::string productId;  // text form of the product's id; empty when unknown
    QString productName;    // empty when it could not be read
    bool madeOnDevice = false;  // a product made on this device: the server has never seen it
};

// What a damaged copy says of the changes it held that were not kept.
struct CatalogChangesLoss {
    std::vector<LostProductChange> lost;
    // Neither the product list nor the list of changes could be read to its end: changes may be
    // gone without a trace (every change leaves its device copy in the product list, which is
    // written first, so one of the two lists whole accounts for all of them).
    bool mayBeMore = false;
};

// What can still be read of a catalog file spoiled part-way: the complete members before the
// fault (a product list cut part-way keeps its whole products) and, read past the fault, the
// changes waiting to be sent with the members written after them (scope, lookups). A change
// cut part-way is kept only when everything its request sends came through whole, and its
// state: a deactivation or an update (product, expected time, new values), or a new product
// (its values), each then given its device copy from the product list (a new product's made
// anew from its values when the list lost it). "data" and "pending_operations" are lists; the
// device copies of the changes still pending are laid over the products, as every write lays
// them; no sync time is kept, since products may be missing, so the next download is a full
// one. `document` is nothing when neither a product nor a change can be read. `loss` names the
// changes dropped: those cut part-way, and those whose device copy stands in the product list
// with no change left for it.
struct CatalogSalvage {
    std::optional<Json> document;
    CatalogChangesLoss loss;
};
CatalogSalvage salvageCatalogDocument(std::string_view text);

// The changes of a damaged copy lost when `used` (the "pending_operations" of the document the
// read goes on with: what was salvaged of this copy, or a whole ".bak") is kept instead: those
// the salvage dropped and those readable in the copy that `used` lacks, one per product; those of
// products made on this device first, since nothing but the device ever held them.
CatalogChangesLoss changesLostFrom(const CatalogSalvage& damaged, const Json& used);

// A copy moved aside: where it was and where it is now.
struct MovedAsideCopy {
    QString from;
    QString to;
};

// Before a write replaces `path`: moves aside the copies that the read found damaged or foreign
// (".damaged-<time>", ".foreign-<time>"). Raises DeviceFileError when one cannot be moved; the
// write must not go on then.
std::vector<MovedAsideCopy> moveUnusableCatalogCopiesAsideSync(const QString& path, const CatalogFileFindings& findings);

// After the write failed: the copies go back where they were, when nothing took their place,
// so that the next read finds (and salvages) them again instead of an empty catalog.
void putBackSync(const std::vector<MovedAsideCopy>& copies);

// The notice a snapshot's file is due, in the interface language, for the first screen that
// asks; nothing for every later one, and when the file was fine. Of lost changes it names the
// first five products (those made on this device first), counts them when there are more, and
// says when others may have gone without a trace.
inline constexpr qsizetype kLostProductsNamed = 5;
std::optional<QString> claimCatalogFileNotice(const CatalogSnapshot& snapshot, const PemuStrings& strings);

}  // namespace pemu
