#pragma once

#include "core/widgets/PendingOutcome.h"
#include "features/sales/CheckoutSheetState.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pemu {

class BottomSheet;
class CircularSpinner;
class CustomerSearch;

// The checkout sheet: payment type, tender currency and amount received, the change, and for
// credit and partial payment the customer, found by a search on the server or typed. It closes
// with the payment, or with nothing when dismissed (Escape, a click outside); nothing of what
// was entered is kept. Its values and rules live in CheckoutSheetState; this is the view.
class CheckoutSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSearchDelay{350};

    // `searchDelay` is for tests.
    explicit CheckoutSheet(CheckoutSheetInputs inputs, std::chrono::milliseconds searchDelay = kSearchDelay,
                           QWidget* parent = nullptr);
    ~CheckoutSheet() override;

    // Opens the sheet over `anchor`'s window and returns its content at once; await result().
    static CheckoutSheet* open(QWidget* anchor, CheckoutSheetInputs inputs,
                               std::chrono::milliseconds searchDelay = kSearchDelay);

    QCoro::Task<std::optional<PaymentResult>> result() const { return m_outcome.wait(); }
    const CheckoutSheetState& state() const { return m_state; }
    CustomerSearch* customerSearch() const { return m_search; }

    // ---- Parts, for checks ----
    QLabel* titleLabel() const { return m_title; }
    QLabel* totalLabel() const { return m_totalLine; }
    QLabel* totalRefusalLabel() const { return m_totalRefusal; }
    QComboBox* paymentBox() const { return m_payment; }
    QComboBox* currencyBox() const { return m_currency; }
    QLabel* rateRefusalLabel() const { return m_rateRefusal; }
    QLineEdit* amountField() const { return m_amount; }
    QLabel* amountCurrency() const { return m_amountCode; }
    QLabel* changeLabel() const { return m_change; }
    QLabel* amountRefusalLabel() const { return m_amountRefusal; }
    QLineEdit* searchField() const { return m_searchField; }
    CircularSpinner* searchSpinner() const { return m_spinner; }
    // The result rows, top to bottom.
    QList<QPushButton*> resultRows() const;
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QPushButton* completeButton() const { return m_complete; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void redraw();
    void showResults();
    void confirm();
    void placeSpinner();
    // Where left-to-right text (amounts, phones) starts in a field of this sheet's language.
    Qt::Alignment startAlignment() const;

    CheckoutSheetInputs m_inputs;
    CheckoutSheetState m_state;
    CustomerSearch* m_search = nullptr;
    PendingOutcome<PaymentResult> m_outcome;

    QLabel* m_title = nullptr;
    QLabel* m_totalLine = nullptr;
    QLabel* m_totalRefusal = nullptr;
    QComboBox* m_payment = nullptr;
    QWidget* m_tenderPart = nullptr;
    QComboBox* m_currency = nullptr;
    QLabel* m_rateRefusal = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_amountCode = nullptr;
    QLabel* m_amountRefusal = nullptr;
    QLabel* m_change = nullptr;
    QWidget* m_customerPart = nullptr;
    QLineEdit* m_searchField = nullptr;
    CircularSpinner* m_spinner = nullptr;
    QWidget* m_results = nullptr;
    QVBoxLayout* m_resultsLayout = nullptr;
    QList<QPointer<QPushButton>> m_rows;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;
    QPushButton* m_complete = nullptr;
};

}  // namespace pemu
