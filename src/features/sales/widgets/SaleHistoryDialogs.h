#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"
#include "core/widgets/DialogFrame.h"
#include "core/widgets/PendingOutcome.h"
#include "features/sales/RetailSalesController.h"
#include "features/sales/SaleHistory.h"
#include "features/sales/SaleReturn.h"


class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pemu {

// The sale-detail dialog of a past sale: its lines, total and balance due, and the buttons
// Cancel, print (with can_print) and return (with can_return or can_historical_return). Await
// result(): the button that closed it (close when dismissed). It deletes itself once closed.
class SaleDetailDialog : public DialogFrame {
    Q_OBJECT
public:
    using Action = RetailSalesController::SaleDetailAction;

    SaleDetailDialog(QWidget* parent, PemuLanguage language, const sales::SaleDetailTexts& texts, bool canPrint,
                     bool canReturn);
    ~SaleDetailDialog() override;

    QCoro::Task<Action> result() const;

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* printButton() const { return m_print; }    // null without can_print
    QPushButton* returnButton() const { return m_return; }  // null without a return right
    QStringList lineTexts() const;                          // every text shown, in order

private:
    void closeWith(Action action);

    QPushButton* m_cancel = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_return = nullptr;
    QList<QLabel*> m_texts;
    PendingOutcome<int> m_outcome;
};

// The return dialog: one quantity field per returnable line (up to its remaining quantity),
// the reason (at most 255 characters, with a counter) and the refund method. Confirm checks
// what was typed and closes with the request body, or keeps the dialog open with a message.
// Await result(): the body, or nothing when cancelled or closed. It deletes itself once closed.
class SaleReturnDialog : public DialogFrame {
    Q_OBJECT
public:
    SaleReturnDialog(QWidget* parent, PemuLanguage language, sales::ReturnDialogInputs inputs);
    ~SaleReturnDialog() override;

    QCoro::Task<std::optional<Json>> result() const { return m_outcome.wait(); }

    QList<QLineEdit*> quantityFields() const { return m_quantities; }
    QLineEdit* reasonField() const { return m_reason; }
    QLabel* reasonCounter() const { return m_counter; }
    QComboBox* refundBox() const { return m_refund; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void confirm();

    PemuLanguage m_language;
    sales::ReturnDialogInputs m_inputs;
    QList<QLineEdit*> m_quantities;
    QLineEdit* m_reason = nullptr;
    QLabel* m_counter = nullptr;
    QComboBox* m_refund = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    PendingOutcome<Json> m_outcome;
};

}  // namespace pemu
