#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"
#include "core/widgets/DialogFrame.h"
#include "core/widgets/PendingOutcome.h"

#include <functional>

class QLabel;
class QPushButton;

namespace pemu {

// What the sale-complete dialog shows and does: the receipt of the sale just made, its state in
// the queue, and where a print goes.
struct SaleCompleteInputs {
    PemuLanguage language = PemuLanguage::arabic;
    Json receipt;
    bool queued = false;
    bool needsReview = false;
    bool notSaved = false;  // the sales file could not be written: the sale is only in memory
    Json options = Json::object();  // for the base currency and decimals of the amount
    QString branchName;
    QString companyName;
};

// The dialog's title: a sale kept only in memory says so before anything else; a sale the
// server has taken (neither queued nor refused) is saved wherever the file stands.
QString saleCompleteTitle(PemuLanguage language, bool queued, bool needsReview, bool notSaved);

// After a checkout: an icon (a warning triangle for a refused sale or one not yet saved on the
// device, else a blue check), the title of the sale's state, the invoice line, Cancel and the
// filled print button. A refused sale's dialog closes only through its buttons. Open it with
// open() and await printRequested(); it deletes itself once closed.
class SaleCompleteDialog : public DialogFrame {
    Q_OBJECT
public:
    SaleCompleteDialog(QWidget* parent, const SaleCompleteInputs& inputs);
    ~SaleCompleteDialog() override;

    // True when the print button closed the dialog; false for Cancel or any other close.
    QCoro::Task<bool> printRequested() const;

    QLabel* titleLabel() const { return m_title; }
    QLabel* invoiceLabel() const { return m_invoice; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool showsWarning() const { return m_warning; }

    // Escape and the window's close button: ignored while the sale needs review.
    void reject() override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_invoice = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_warning = false;
    PendingOutcome<bool> m_outcome;
};

// "Invoice #S-41 • 2500 IQD", number and amount each in a bidi isolate: the number ("invoice_no", else "id", else "—"), the total ("total",
// else "total_amount") in the base decimals and the receipt's currency (else the base one).
QString saleCompleteInvoiceLine(PemuLanguage language, const Json& receipt, const Json& options);

// Shows the dialog over `host` and completes when it is closed. A print chosen there starts
// after the dialog has closed and runs on; its failure shows the print-failure notice over the
// host while the host is shown. The sale itself is never touched.
QCoro::Task<> showSaleComplete(QWidget* host, SaleCompleteInputs inputs);

}  // namespace pemu
