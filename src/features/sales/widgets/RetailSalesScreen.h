#pragma once

#include "core/documents/PrintJobs.h"
#include "core/localization/LanguageAware.h"
#include "features/sales/RetailSalesController.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace pemu {

class CircularSpinner;
class ElidedTextLabel;
class RetailSalesCart;
class SalesCartBar;
class SalesCartView;
class SalesNotice;
class SalesProductsPane;
class SalesHistoryPane;

// The sales section of the workspace: the header with the refresh and history buttons, the
// status strip with the register button, the notice banners and the body that the product
// list, the cart and the history fill. The data side is RetailSalesController; this is the
// view, redrawn from the controller's state after every change.
//
// The body shows products and cart side by side from 900 logical pixels of the screen's own
// width, products only (with the cart bar under them) below; the header is compact below 600.
class RetailSalesScreen : public QWidget, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kCompactBelow = 600;

    explicit RetailSalesScreen(RetailSalesInputs inputs, QWidget* parent = nullptr);
    // The timer period and the clock are for tests.
    RetailSalesScreen(RetailSalesInputs inputs, RetailSalesTimings timings, const Clock& clock, QWidget* parent = nullptr);
    ~RetailSalesScreen() override;

    // New inputs from the workspace (same key: language, token, offline flag, names).
    void setInputs(RetailSalesInputs inputs);
    void applyLanguage(PemuLanguage language) override;

    RetailSalesController* controller() const { return m_controller; }
    bool isWide() const { return m_wide; }
    bool isCompact() const { return m_compact; }

    // ---- The two register dialogs (the controller awaits them) ----
    QCoro::Task<std::optional<double>> _numberDialog(QString title);
    QCoro::Task<> _showSessionCloseSummary(Json summary);
    // The queue dialog, opened by tapping the queue notice; ends when it is closed.
    QCoro::Task<> _showQueueState();

    // ---- Checkout (RetailSalesScreenCheckout.cpp) ----
    // Checks the cart out (and says so with checkoutRequested); the cart's Checkout buttons call it.
    void requestCheckout();
    // The checkout sheet over the window (the controller awaits it); it goes with the screen.
    QCoro::Task<std::optional<PaymentResult>> _openCheckoutSheet(CheckoutSheetInputs inputs);

    // The sale-complete dialog after a checkout (RetailSalesScreenReceipt.cpp).
    QCoro::Task<> _showSaleComplete(Json receipt, bool queued, bool needsReview);

    // ---- Parts, for checks ----
    QLabel* deniedLabel() const { return m_denied; }
    CircularSpinner* loadingSpinner() const { return m_spinner; }
    QLabel* titleLabel() const { return m_title; }
    QToolButton* refreshButton() const { return m_refresh; }
    QToolButton* historyButton() const { return m_history; }
    QLabel* statusIcon() const { return m_statusIcon; }
    ElidedTextLabel* statusText() const { return m_statusText; }
    QPushButton* sessionButton() const { return m_session; }
    SalesNotice* errorNotice() const { return m_errorNotice; }
    SalesNotice* queueNotice() const { return m_queueNotice; }
    QWidget* productsPane() const { return m_productsPane; }
    QWidget* cartPane() const { return m_cartPane; }
    QWidget* historyPane() const { return m_historyPane; }
    QWidget* cartBar() const { return m_cartBar; }
    QStackedWidget* pages() const { return m_pages; }

    // ---- Products pane and cart ----
    // The views are null until the first frame has been shown; the device files are read
    // after they are made.
    RetailSalesCart* cart() const { return m_cart; }
    SalesProductsPane* productsView() const { return m_productsView; }
    SalesCartView* cartView() const { return m_cartView; }
    SalesCartBar* cartBarButton() const { return m_cartBarButton; }
    // ---- Sales history (RetailSalesScreenHistory.cpp) ----
    // Null until the history is first opened.
    SalesHistoryPane* historyView() const { return m_historyView; }
    // The sale-detail and return dialogs (the controller awaits them).
    QCoro::Task<RetailSalesController::SaleDetailAction> _showSaleDetail(Json detail, long long saleId);
    QCoro::Task<std::optional<Json>> _openReturnDialog(sales::ReturnDialogInputs inputs);

    // The narrow screens' cart sheet; starts checkout when it was left with its Checkout button.
    QCoro::Task<> _openMobileCart();

Q_SIGNALS:
    void checkoutRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Typed text that no control of the sale took (a button, the grid, the cart) is a scan for
    // the search field.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QWidget* buildHeader();
    void redraw();
    void applyLayout();
    void runSessionButton();
    void installCheckout();
    // Checkout, then the look-ups held while the sale was being completed.
    QCoro::Task<> checkoutAndLookUp();
    // The focus, lost by the screen (a control it held went away), goes back to the search field.
    void keepFocus(QWidget* old, QWidget* now);
    void makeCart();
    // The views are made after the first frame, one step at a time (see showEvent).
    void buildProductsStep();
    void buildProductsPane();
    void buildCart();
    void installHistory();
    void ensureHistoryView();
    // The print job of a past sale, counted from its Print press (see _showSaleDetail).
    documents::PrintJobs::Job takePressedPrint();
    // Runs a task of a sheet or dialog; when it ends the search field takes the focus back.
    void startReturningFocus(QCoro::Task<> task, const char* what);
    // Once the search field is shown on a loaded catalog: it takes the focus the screen took as
    // it opened, and the keys that came before it (a scan made at once) are handed to it.
    void passEarlyKeys();

    RetailSalesController* m_controller = nullptr;
    bool m_wide = true;
    bool m_buildingViews = false;
    bool m_viewsBuilt = false;  // the products pane and the cart exist
    bool m_compact = false;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_denied = nullptr;
    CircularSpinner* m_spinner = nullptr;
    QWidget* m_main = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_refresh = nullptr;
    QToolButton* m_history = nullptr;
    QLabel* m_statusIcon = nullptr;
    ElidedTextLabel* m_statusText = nullptr;
    QPushButton* m_session = nullptr;
    SalesNotice* m_errorNotice = nullptr;
    SalesNotice* m_queueNotice = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_productsPane = nullptr;
    QFrame* m_divider = nullptr;
    QWidget* m_cartPane = nullptr;
    QWidget* m_historyPane = nullptr;
    QWidget* m_cartBar = nullptr;

    RetailSalesCart* m_cart = nullptr;
    SalesProductsPane* m_productsView = nullptr;
    SalesCartView* m_cartView = nullptr;
    SalesCartBar* m_cartBarButton = nullptr;
    SalesHistoryPane* m_historyView = nullptr;
    QMetaObject::Connection m_focusWatch;
    std::vector<std::unique_ptr<QKeyEvent>> m_earlyKeys;
    std::optional<documents::PrintJobs::Job> m_pressedPrint;
};

}  // namespace pemu
