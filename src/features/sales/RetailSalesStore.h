#pragma once

#include "core/util/Json.h"
#include "core/util/UtcTime.h"

#include <QCoroTask>
#include <QString>
#include <QtGlobal>

namespace pemu {

// The saved lists of the point of sale, as the screen passes them to a write.
struct SalesDocumentParts {
    Json options = Json::object();  // SalesOptions as last received
    Json session = Json::object();  // RegisterSession of the open register, {} when none
    Json cart = Json::array();      // CartLine records
    Json queue = Json::array();     // QueuedSale records, oldest first
    Json sales = Json::array();     // SaleSummary rows of the recent sales
};

// The sales file of one user, company and branch:
// <application support folder>/pemu_retail/sales/u<user>_c<company>_b<branch>.json.
//
// The store keeps nothing between calls: every read and every write finds the file again and
// reads or replaces it whole, as one operation behind the device files' per-path queue. So
// writes the screen starts without waiting still land one after another, in call order, and a
// read never sees half a write.
class RetailSalesStore {
public:
    static constexpr const char* kDamagedKey = "damaged_copies";
    static constexpr const char* kForeignKey = "foreign_copies";

    // The clock stamps "saved_at" when the write gets its turn; tests pass a fixed one.
    explicit RetailSalesStore(const Clock& clock = Clock::system());

    // {"options", "session", "cart", "queue", "sales"} and "saved_at" when the file has one:
    // fresh copies the caller owns. The main file, else its ".bak" copy, counts only when it is
    // a JSON object of this user, company and branch (numeric ids; 7.0 is 7, the text "7" is
    // not); otherwise the default {"options": {}, "session": {}, "cart": [], "queue": [],
    // "sales": []}. When a copy exists and cannot be read, the result also has kDamagedKey (how
    // many), and its whole entries are used when no copy reads whole; the next write moves it
    // aside (kept beside the file, never overwritten). A whole copy of another user, company or
    // branch is not used; the result has kForeignKey (how many) and the next write moves it
    // aside in the same way. Raises only when the folder cannot be found or made.
    QCoro::Task<Json> read(qint64 userId, qint64 companyId, qint64 branchId) const;

    // Replaces the file with a new document built only from `parts` (safe replacement: the old
    // file stays as ".bak" until the new one is in place). Raises DeviceFileError when the new
    // document did not take the file's place; the last good file is then where it was.
    QCoro::Task<> write(qint64 userId, qint64 companyId, qint64 branchId, SalesDocumentParts parts) const;

    // The document a write puts on disk, keys in file order.
    static Json document(qint64 userId, qint64 companyId, qint64 branchId, UtcTime savedAt,
                         const SalesDocumentParts& parts);
    static Json defaultResult();

    // A copy of a map, else {}.
    static Json _map(const Json& value);
    // The map elements of a list, in order (others dropped), else [].
    static Json _maps(const Json& value);

    // Where the scope's file lies; the operations make the folder themselves, off the UI thread.
    static QString _file(qint64 userId, qint64 companyId, qint64 branchId);

private:
    const Clock* m_clock;
};

}  // namespace pemu
