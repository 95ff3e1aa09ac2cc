#pragma once

#include "core/util/Json.h"
#include "features/catalog/CatalogSnapshot.h"

#include <QString>

#include <optional>

namespace pemu {

// Everything the point of sale works on, in one place. The sales file keeps options, session,
// cart, queue and recentSales; the rest lives while the screen is shown. Records are kept in
// the server's and the file's own string-keyed form.
struct SalesScreenState {
    CatalogSnapshot catalog;  // the branch catalog, shared read-only with the catalog store
    Json cart = Json::array();         // CartLine records: the sale being made
    Json queue = Json::array();        // QueuedSale records, oldest first
    Json recentSales = Json::array();  // SaleSummary rows
    Json options = Json::object();     // SalesOptions as last received
    Json session = Json::object();     // RegisterSession of the open register, {} when none

    bool loading = true;   // the device files are being read
    bool busy = false;     // a refresh, register opening or closing waits for the server
    bool checkingOut = false;  // from the Checkout press until the sale-complete dialog is closed
    bool online = false;   // the last server contact of this screen succeeded

    QString searchText;         // product search and barcode field
    QString historySearchText;  // sales-history search
    bool historyMode = false;
    bool historyLoading = false;
    int currentPage = 1;
    int lastPage = 1;
    std::optional<QString> historyFrom;  // "YYYY-MM-DD"
    std::optional<QString> historyTo;
    std::optional<QString> historyPaymentStatus;
    std::optional<QString> historyPaymentType;
    std::optional<QString> historyCurrency;
    Json historyMeta = Json::object();  // meta of the last history page

    std::optional<QString> errorText;  // the red notice

    const ProductList& products() const { return catalog.data(); }

    // A change of user, company or branch: the lists and the history filters start empty.
    void resetForNewScope();
};

}  // namespace pemu
