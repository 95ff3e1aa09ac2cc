/*
 * Empties the sales screen's data, with lists as empty JSON arrays and records as empty JSON
 * objects instead of null, and unsets the history filters.
 */
#include "features/sales/SalesScreenState.h"

namespace pemu {

void SalesScreenState::resetForNewScope()
{
    catalog = CatalogSnapshot();
    cart = Json::array();
    queue = Json::array();
    recentSales = Json::array();
    options = Json::object();
    session = Json::object();
    historyMeta = Json::object();
    historyFrom.reset();
    historyTo.reset();
    historyPaymentStatus.reset();
    historyPaymentType.reset();
    historyCurrency.reset();
    historySearchText.clear();
}

}  // namespace pemu
