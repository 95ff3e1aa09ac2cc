#pragma once

#include "core/localization/PemuStrings.h"
#include "core/util/UnsavedWork.h"
#include "core/util/UtcTime.h"
#include "features/catalog/RetailCatalogStore.h"
#include "features/sales/CheckoutSheetState.h"
#include "features/sales/RetailSalesInputs.h"
#include "features/sales/RetailSalesStore.h"
#include "features/sales/SaleQueuePass.h"
#include "features/sales/SaleReceipt.h"
#include "features/sales/SaleReturn.h"
#include "features/sales/SalesScreenState.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class RetailApi;

namespace pemu {

// The period of the point of sale's timer; tests shorten it.
struct RetailSalesTimings {
    std::chrono::milliseconds tick{25'000};
};

// The branch catalog for the point of sale: the store's shared read-only snapshot, never a
// private copy. The one place that says how the sales screen gets the catalog.
QCoro::Task<CatalogSnapshot> readSalesCatalog(const RetailCatalogStore& store, qint64 userId, qint64 companyId,
                                              qint64 branchId);

// The data side of the sales screen: the one state of the point of sale, the device files it
// is kept in, the refresh from the server, the 25-second timer and the register sessions. It
// holds no widget: the screen supplies the two dialogs, calls the hooks (first show, new
// inputs, return to the foreground, close) and redraws on changed().
//
// Every wait is followed by a check that the controller still exists, is shown and still
// serves the same user, company and branch; a result for an old scope is dropped.
class RetailSalesController : public QObject {
    Q_OBJECT
public:
    using Inputs = RetailSalesInputs;
    using Timings = RetailSalesTimings;
    // The amount dialog: the title, and the amount typed, or nothing when cancelled.
    using AmountAsker = std::function<QCoro::Task<std::optional<double>>(QString title)>;
    // The closing summary dialog; completes when it is closed.
    using SummaryShower = std::function<QCoro::Task<>(Json summary)>;

    explicit RetailSalesController(Inputs inputs, Timings timings = {}, const Clock& clock = Clock::system(),
                                   QObject* parent = nullptr);
    ~RetailSalesController() override;

    void setAmountAsker(AmountAsker asker) { m_askAmount = std::move(asker); }
    void setSummaryShower(SummaryShower shower) { m_showSummary = std::move(shower); }

    // ---- Hooks of the screen ----
    // First show: read both device files (then refresh) and start the timer.
    void show();
    // The screen was closed: the timer stops and later results are dropped.
    void close();
    void setInputs(Inputs inputs);
    void returnedToForeground();
    // One timer tick: an online screen sends its queue; one that is not online retries the
    // refresh (never for a session opened offline). Sales data that could not be saved is
    // written again first.
    void tick();

    // ---- State the view reads ----
    const Inputs& inputs() const { return m_inputs; }
    const SalesScreenState& state() const { return m_state; }
    bool isShown() const { return m_shown && !m_closed; }
    PemuStrings strings() const { return PemuStrings(m_inputs.language); }
    // The sales file's last write failed and has not been repeated successfully since.
    bool hasUnsavedChanges() const { return m_unsaved; }
    // The sales in memory that are in no file yet (nothing while the file is up to date).
    UnsavedCount unsavedCount() const;

    // ---- Values every sales part reads ----
    static double _num(const Json& value);
    QString _money(double amount) const;
    QString _baseCurrency() const;
    long long _sessionId() const;

    // ---- Operations (the screen's buttons and tests await them) ----
    QCoro::Task<> load();
    QCoro::Task<> refreshRemote();
    // Writes the saved lists as they are now. A failure is shown (snack bar) and raised; the
    // lists stay in memory and the next change or tick writes them again.
    QCoro::Task<> persist();
    // One pass over the queued sales (SaleQueuePass); at most one runs at a time, and a start
    // while one runs waits for the pass after it.
    QCoro::Task<> syncQueue();
    // The sales screen's catalog download. After accepted sales, `soldSince` (when the oldest
    // of them was queued) widens an incremental download to every product changed since then.
    QCoro::Task<> synchronizeCatalog(std::optional<UtcTime> soldSince = std::nullopt);
    QCoro::Task<> openSession();
    QCoro::Task<> closeSession();
    void toggleHistory();

    // ---- Checkout (RetailSalesCheckout.cpp) ----
    // The checkout sheet: the payment chosen, or nothing when it was dismissed.
    using CheckoutAsker = std::function<QCoro::Task<std::optional<PaymentResult>>(CheckoutSheetInputs inputs)>;
    void setCheckoutAsker(CheckoutAsker asker) { m_askCheckout = std::move(asker); }
    // Turns the cart into a queued sale, saved before anything is sent; then sends the queue
    // when online and shows the sale's receipt.
    QCoro::Task<> checkout();
    // A new random version-4 UUID.
    static QString _uuid();
    // ---- Receipts: what a checkout calls once its sale is queued (RetailSalesReceipts.cpp) ----
    // The sale-complete dialog (the screen supplies it); completes when it is closed.
    using SaleCompleteShower = std::function<QCoro::Task<>(Json receipt, bool queued, bool needsReview)>;
    void setSaleCompleteShower(SaleCompleteShower shower) { m_showSaleComplete = std::move(shower); }
    // The receipt computed on the device from the sale's request body.
    Json _localReceipt(const Json& payload, const QString& uuid, bool queued, bool needsReview) const;
    // After the checkout's queue pass: the sale's flags in the queue and its receipt, the
    // server's copy when the sale was accepted and can be fetched, else the local one.
    QCoro::Task<sales::CheckoutReceipt> _checkoutReceipt(Json payload, QString uuid);
    QCoro::Task<> _showSaleComplete(Json receipt, bool queued, bool needsReview);
    // ---- The products pane and the cart (RetailSalesCart works through these) ----
    // The product search text; the product list follows it on its own, without a redraw.
    void setSearchText(QString text) { m_state.searchText = std::move(text); }
    // Replaces the cart, redraws and starts saving it without waiting.
    void setCart(Json cart);
    // A snack bar, only while the screen is shown.
    void notify(const QString& text);
    // Grows with every change of user, company or branch: work that waited checks it.
    quint64 scopeGeneration() const { return m_generation; }
    const Clock& clock() const { return *m_clock; }

    // ---- Sales history, sale details and returns (RetailSalesHistory.cpp) ----
    enum class SaleDetailAction { close, print, returnItems };
    // The sale-detail dialog over a SaleDetail; its result is the button that closed it.
    using SaleDetailShower = std::function<QCoro::Task<SaleDetailAction>(Json detail, long long saleId)>;
    // The return dialog; the request body, or nothing when it was cancelled or dismissed.
    using ReturnAsker = std::function<QCoro::Task<std::optional<Json>>(sales::ReturnDialogInputs inputs)>;
    // Prints a SaleDetail as a receipt (RetailSalePrinter unless a screen or test says otherwise).
    using InvoicePrinter = std::function<QCoro::Task<>(Json detail, QString language, QString branchName,
                                                       QString companyName)>;
    void setSaleDetailShower(SaleDetailShower shower) { m_showSaleDetail = std::move(shower); }
    void setReturnAsker(ReturnAsker asker) { m_askReturn = std::move(asker); }
    void setInvoicePrinter(InvoicePrinter printer) { m_printInvoice = std::move(printer); }
    // Page 1 with the present filters (reset) or the page after the last one shown. Does
    // nothing offline, outside history mode or while a page load is under way.
    QCoro::Task<> _loadHistory(bool reset = false);
    // Filter changes: each sets its filter (an empty text is no filter) and loads page 1.
    QCoro::Task<> searchHistory(QString text);
    QCoro::Task<> setHistoryRange(std::optional<QString> from, std::optional<QString> to);
    QCoro::Task<> setHistoryPaymentStatus(QString status);
    QCoro::Task<> setHistoryPaymentType(QString type);
    QCoro::Task<> setHistoryCurrency(QString currency);
    // The search text as typed, before it is submitted.
    void setHistorySearchText(QString text) { m_state.historySearchText = std::move(text); }
    // Fetches the sale of a SaleSummary row and shows its detail dialog.
    QCoro::Task<> _openSale(Json row);
    QCoro::Task<> _printHistoricalSale(Json detail);
    // The return flow of a past sale: returnable lines, permission, dialog, request, reload.
    QCoro::Task<> _startReturn(long long saleId);

Q_SIGNALS:
    // A member the view shows has changed.
    void changed();
    // A floating message for the screen's snack bar.
    void toast(const QString& text);
    // The only report of a device file that could not be used as it was (what was lost or set
    // aside): kept on the screen until the user closes it.
    void fileNotice(const QString& text);
    // A queue pass got past its checks (tests and the queue notice follow it).
    void queuePassStarted();

private:
    struct Scope {
        qint64 userId = 0;
        qint64 companyId = 0;
        qint64 branchId = 0;
        QString token;
    };

    Scope currentScope() const;
    // Still shown and still the scope (generation) the work started for.
    bool serves(quint64 generation) const { return isShown() && m_generation == generation; }
    SalesDocumentParts savedParts() const;
    // What is unsaved of `parts` (the scope's document), for the keeper of unsaved work.
    static UnsavedWork::Held heldDocument(const Scope& scope, SalesDocumentParts parts,
                                          const std::set<std::string>& savedSales, quint64 stamp);
    // The scope stops being served here: what its file still lacks is handed to the keeper.
    void handOverUnsaved(const Scope& scope);
    QCoro::Task<> persistQuietly();
    void clearBusy(quint64 generation);
    // The server's copy of an accepted sale as its receipt; the local one when it cannot be had.

    Inputs m_inputs;
    Timings m_timings;
    const Clock* m_clock;
    std::shared_ptr<RetailApi> m_api;
    RetailCatalogStore m_catalogStore;
    RetailSalesStore m_salesStore;
    AmountAsker m_askAmount;
    SummaryShower m_showSummary;
    CheckoutAsker m_askCheckout;
    SaleCompleteShower m_showSaleComplete;
    SaleDetailShower m_showSaleDetail;
    ReturnAsker m_askReturn;
    InvoicePrinter m_printInvoice;

    SalesScreenState m_state;
    quint64 m_generation = 0;  // grows with every change of scope
    bool m_shown = false;
    bool m_closed = false;
    bool m_unsaved = false;
    std::set<std::string> m_savedSales;  // the queued sales the file holds (last read or write)
    // ---- The sale queue ----
public:
    SaleQueuePass& queuePass() { return *m_queuePass; }

private:
    SaleQueueHooks queueHooks();
    std::unique_ptr<SaleQueuePass> m_queuePass;

    QTimer m_timer;
    QMetaObject::Connection m_foreground;
};

}  // namespace pemu
