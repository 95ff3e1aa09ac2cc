/*
 * Fetches past sales page by page into m_state.recentSales and runs what can be done with one of
 * them. The filter setters store their value in m_state and go through _loadHistory(true);
 * _openSale leads on to _printHistoricalSale or _startReturn, and a saved return loads page 1
 * again. Work that calls the server copies the scope and generation before its first wait, then
 * tests self and serves() before touching members. Self has to be tested first, because the
 * controller may be destroyed during a wait.
 */
#include "core/api/ListPage.h"
#include "core/api/RetailApi.h"
#include "features/sales/DetachedTask.h"
#include "features/sales/RetailSalePrinter.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/SaleHistory.h"
#include "features/sales/SalesValues.h"

#include <QPointer>
#include <QtDebug>

// The controller's history members: page loads with the filters, the sale-detail dialog,
// printing a past sale and the return flow.

namespace pemu {

namespace {

// Leaves a query field unset for an empty text; other text is passed on untrimmed.
std::optional<QString> filterValue(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A page answer whose rows or meta have the wrong type is not taken.
bool pageIsReadable(const Json& answer)
{
    if (!answer.is_object())
        return false;
    const auto data = answer.find("data");
    const auto meta = answer.find("meta");
    // A missing key is accepted but a null one is not: {} passes, {"data": null} fails.
    return (data == answer.end() || data->is_array()) && (meta == answer.end() || meta->is_object());
}

}  // namespace

QCoro::Task<> RetailSalesController::_loadHistory(bool reset)
{
    if (!m_state.online || m_state.historyLoading || !m_state.historyMode || !isShown())
        co_return;
    const int page = reset ? 1 : m_state.currentPage + 1;
    // The last page is already shown: with currentPage 3 and lastPage 3, page is 4 and nothing is
    // requested. A reset skips this test, since a new filter can bring more pages.
    if (!reset && page > m_state.lastPage)
        co_return;
    QPointer<RetailSalesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    // Set before the first wait, so a second call made meanwhile stops at the guard above.
    m_state.historyLoading = true;
    Q_EMIT changed();

    pemu::SalesQuery filters;
    filters.from = m_state.historyFrom;
    filters.to = m_state.historyTo;
    filters.paymentType = m_state.historyPaymentType;
    filters.paymentStatus = m_state.historyPaymentStatus;
    filters.currency = m_state.historyCurrency;
    const QString search = m_state.historySearchText;
    try {
        const Json answer = co_await m_api->sales(scope.branchId, page, search, filters, scope.token);
        if (self && self->serves(generation)) {
            // The throw ends in the std::exception handler below: the page is logged, no snack bar
            // appears, and the rows and page numbers stay as they were.
            if (!pageIsReadable(answer))
                throw std::runtime_error("the page's data or meta has the wrong type");
            Json rows = listPageRows(answer);
            const Json meta = listPageMeta(answer);
            // A reset replaces the rows only once the new page has arrived, so the old ones stay
            // visible while it loads and survive a failure.
            if (reset) {
                m_state.recentSales = std::move(rows);
            } else {
                for (Json& row : rows)
                    m_state.recentSales.push_back(std::move(row));
            }
            m_state.historyMeta = meta;
            // These two numbers decide which page the next call without reset asks for, and
            // whether it asks at all.
            m_state.currentPage = sales::metaPage(meta, "current_page", page);
            m_state.lastPage = sales::metaPage(meta, "last_page", page);
            // Cleared before the save below, so the view does not show loading while the file is
            // written.
            m_state.historyLoading = false;
            Q_EMIT changed();
            // The rows shown are kept for the next start.
            co_await persistQuietly();
        }
    } catch (const RetailApiException& error) {
        if (self && self->serves(generation))
            notify(error.message());
    } catch (const std::exception& error) {
        // Uses only locals of the coroutine, so it works even when the controller is gone.
        qWarning("point of sale: history page %d of branch %lld not taken: %s", page, scope.branchId, error.what());
    }
    // Ends the loading state after a failed or unreadable page. currentPage has not moved, so the
    // next call without reset asks for the page after the last one taken.
    if (self && self->serves(generation) && m_state.historyLoading) {
        m_state.historyLoading = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> RetailSalesController::searchHistory(QString text)
{
    // No redraw here: _loadHistory emits changed() once it is past its guards.
    m_state.historySearchText = std::move(text);
    co_await _loadHistory(true);
}

// Both ends are replaced together, so a caller changing one must pass the other again.
QCoro::Task<> RetailSalesController::setHistoryRange(std::optional<QString> from, std::optional<QString> to)
{
    m_state.historyFrom = std::move(from);
    m_state.historyTo = std::move(to);
    Q_EMIT changed();
    co_await _loadHistory(true);
}

QCoro::Task<> RetailSalesController::setHistoryPaymentStatus(QString status)
{
    m_state.historyPaymentStatus = filterValue(status);
    Q_EMIT changed();
    co_await _loadHistory(true);
}

QCoro::Task<> RetailSalesController::setHistoryPaymentType(QString type)
{
    m_state.historyPaymentType = filterValue(type);
    Q_EMIT changed();
    co_await _loadHistory(true);
}

QCoro::Task<> RetailSalesController::setHistoryCurrency(QString currency)
{
    m_state.historyCurrency = filterValue(currency);
    Q_EMIT changed();
    co_await _loadHistory(true);
}

QCoro::Task<> RetailSalesController::_openSale(Json row)
{
    if (!isShown())
        co_return;
    if (!m_state.online) {
        notify(strings().saleOffline());
        co_return;
    }
    // A row without an id cannot be fetched and is ignored without a message.
    const std::optional<long long> saleId = SaleSummary(row).id();
    if (!saleId)
        co_return;
    QPointer<RetailSalesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    SaleDetailAction action = SaleDetailAction::close;
    Json detail;
    try {
        const Json answer = co_await m_api->saleDetail(scope.branchId, *saleId, scope.token);
        if (!self || !self->serves(generation) || !m_showSaleDetail)
            co_return;
        detail = RetailSalesStore::_map(sales::field(answer, "data"));
        QCoro::Task<SaleDetailAction> showing = m_showSaleDetail(detail, *saleId);
        action = co_await showing;
    } catch (const RetailApiException& error) {
        if (self && self->serves(generation))
            notify(error.message());
        co_return;
    }
    // The dialog may have stayed open for long, so the scope is checked again before its button is
    // acted on.
    if (!self || !self->serves(generation))
        co_return;
    // Printing is awaited, while the return runs detached: this task ends and _startReturn handles
    // its own errors.
    if (action == SaleDetailAction::print)
        co_await _printHistoricalSale(std::move(detail));
    else if (action == SaleDetailAction::returnItems)
        sales::startDetached(_startReturn(*saleId), "returning items");
}

QCoro::Task<> RetailSalesController::_printHistoricalSale(Json detail)
{
    if (!sales::optionGranted(m_state.options, "can_print")) {
        notify(strings().salePermissionDenied());
        co_return;
    }
    QPointer<RetailSalesController> self(this);
    // Read only while the printing task is created, not after the wait, when the controller may be
    // gone.
    const RetailSalesInputs& in = m_inputs;
    const QString language = localeCode(in.language);
    bool failed = false;
    try {
        QCoro::Task<> printing = m_printInvoice ? m_printInvoice(std::move(detail), language, in.branchName, in.companyName)
                                                : RetailSalePrinter::printInvoice(std::move(detail), language,
                                                                                  in.branchName, in.companyName);
        co_await printing;
    } catch (const std::exception& error) {
        qWarning("point of sale: printing a past sale failed: %s", error.what());
        failed = true;
    }
    // Only self is tested, so a failed print is still reported after a change of branch; notify()
    // itself requires a shown screen.
    if (failed && self)
        notify(self->strings().salePrintFailed());
}

QCoro::Task<> RetailSalesController::_startReturn(long long saleId)
{
    if (!isShown())
        co_return;
    QPointer<RetailSalesController> self(this);
    const Scope scope = currentScope();
    const quint64 generation = m_generation;
    try {
        const Json answer = co_await m_api->saleReturnable(scope.branchId, saleId, scope.token);
        if (!self || !self->serves(generation))
            co_return;
        const Json returnable = RetailSalesStore::_map(sales::field(answer, "data"));
        if (!sales::returnPermitted(returnable, m_state.options)) {
            notify(strings().salePermissionDenied());
            co_return;
        }
        sales::ReturnDialogInputs dialog;
        dialog.saleId = saleId;
        dialog.branchId = scope.branchId;
        dialog.invoiceText = sales::returnInvoiceText(returnable, saleId);
        dialog.items = sales::returnableItems(returnable);
        if (dialog.items.empty()) {
            notify(strings().saleNoReturnableItems());
            co_return;
        }
        if (!m_askReturn)
            co_return;
        QCoro::Task<std::optional<Json>> asking = m_askReturn(std::move(dialog));
        // An empty body means the dialog was cancelled. If the scope changed while it was open,
        // the return is not sent.
        const std::optional<Json> body = co_await asking;
        if (!body || !self || !self->serves(generation))
            co_return;
        // Sent once: a return carries no id of its own, so only the client's 429 rule resends it.
        co_await m_api->returnSale(*body, saleId, scope.token);
        // The server has accepted the return by now; a changed scope only drops the message and
        // the reload.
        if (!self || !self->serves(generation))
            co_return;
        notify(strings().saleReturnSaved());
        // These rows predate the return. They are dropped before the reload, so if it fails the
        // list stays empty instead of showing old figures.
        m_state.recentSales = Json::array();
        m_state.currentPage = 1;
        Q_EMIT changed();
        co_await _loadHistory(true);
    } catch (const RetailApiException& error) {
        if (self && self->serves(generation))
            notify(error.message());
    } catch (const std::exception& error) {
        qWarning("point of sale: the return of sale %lld ended: %s", saleId, error.what());
    }
}

}  // namespace pemu
