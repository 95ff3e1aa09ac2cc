#pragma once

#include "core/widgets/PendingOutcome.h"
#include "features/purchases/PurchaseComposerState.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class RetailApi;

namespace pemu {

class CircularSpinner;
class FieldGridLayout;
class PurchaseItemsSection;

namespace composer {
class ComposerChoice;
class ComposerField;
class SectionTitle;
}

// The purchase composer: a page over its opener on which a supplier invoice is typed in, new or
// as an edit of one the server holds. It writes no file: it closes with
// {"draft": true, "value": PurchaseDraft}, with {"draft": false, "purchase_id": id}, or with
// nothing when left by Back or Escape. While an invoice is being sent it cannot be left (Back,
// Escape and closing the window wait), so the send's result is never lost.
//
//     auto* page = new PurchaseComposer(screen, inputs, api);
//     page->open();
//     auto waiting = page->result();
//     const std::optional<Json> result = co_await waiting;
class PurchaseComposer : public QWidget {
    Q_OBJECT
public:
    // The page covers `anchor` and follows its size. `api` is the opener's client and must live
    // while the page does; the page only starts requests with it.
    PurchaseComposer(QWidget* anchor, PurchaseComposerInputs inputs, RetailApi& api);
    ~PurchaseComposer() override;

    void open();
    QCoro::Task<std::optional<Json>> result() const { return m_outcome.wait(); }

    // Back: closes with nothing, unless a send is running.
    void leave();
    // Draft (asDraft) and Confirm invoice.
    void save(bool asDraft);
    // "Scan invoice" and "Photo / camera": pick an invoice picture, have the server read it,
    // review the lines and merge them with the header into the invoice.
    QCoro::Task<> importPhoto();

    const PurchaseComposerState& state() const { return m_state; }
    bool isSaving() const { return m_state.saving; }

    // For checks: the parts of the page.
    QString title() const;
    QToolButton* backButton() const { return m_back; }
    QPushButton* scanButton() const { return m_scan; }
    CircularSpinner* scanSpinner() const { return m_scanSpinner; }
    composer::ComposerChoice* supplierChoice() const { return m_supplier; }
    QPushButton* dateButton() const { return m_date; }
    composer::ComposerChoice* currencyChoice() const { return m_currency; }
    composer::ComposerChoice* paymentChoice() const { return m_payment; }
    composer::ComposerField* paidAmountField() const { return m_paidAmount; }
    composer::ComposerField* notesField() const { return m_notes; }
    composer::ComposerField* editReasonField() const { return m_editReason; }
    QLabel* rateLine() const { return m_rateLine; }
    composer::ComposerChoice* discountChoice() const { return m_discountType; }
    composer::ComposerField* discountValueField() const { return m_discountValue; }
    composer::ComposerField* expenseField(int index) const { return m_expenses[std::size_t(index)]; }
    PurchaseItemsSection* items() const { return m_items; }
    QString totalText() const;
    QPushButton* draftButton() const { return m_draft; }
    QPushButton* confirmButton() const { return m_confirm; }
    QScrollArea* scrollArea() const { return m_scroll; }

Q_SIGNALS:
    // "Scan invoice" or "Photo / camera": the invoice image import starts from here.
    void scanRequested();
    void finished(const std::optional<Json>& result);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildAppBar();
    QWidget* buildHeaderCard(QWidget* parent);
    QWidget* buildDiscountCard(QWidget* parent);
    QWidget* buildBottomBar();
    void fillSuppliers();
    void fillCurrencies();
    // After a change of supplier or currency: the fields follow the amounts, and a snack bar
    // says whether they were converted from `from`.
    void showCurrencyChange(const QString& from, CurrencyAmounts amounts);
    void refreshHeader();
    void refreshTotals();
    void refreshSaving();
    bool showFormErrors();
    QCoro::Task<> runSave(bool asDraft);
    QCoro::Task<> pickDate();
    QCoro::Task<> addManual();
    QCoro::Task<> editItem(int index);
    void finish(std::optional<Json> result);
    void refreshImporting();
    // The state after a merge of imported lines and header, onto every control.
    void showImported();

    PurchaseComposerState m_state;
    RetailApi* m_api;
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_watchedWindow;
    PendingOutcome<Json> m_outcome;

    QLabel* m_title = nullptr;
    QToolButton* m_back = nullptr;
    QPushButton* m_scan = nullptr;
    CircularSpinner* m_scanSpinner = nullptr;
    QScrollArea* m_scroll = nullptr;
    composer::SectionTitle* m_headerTitle = nullptr;
    composer::ComposerChoice* m_supplier = nullptr;
    QPushButton* m_date = nullptr;
    composer::ComposerChoice* m_currency = nullptr;
    composer::ComposerChoice* m_payment = nullptr;
    composer::ComposerField* m_paidAmount = nullptr;
    composer::ComposerField* m_notes = nullptr;
    QLabel* m_rateLine = nullptr;
    composer::ComposerField* m_editReason = nullptr;
    PurchaseItemsSection* m_items = nullptr;
    composer::ComposerChoice* m_discountType = nullptr;
    composer::ComposerField* m_discountValue = nullptr;
    std::array<composer::ComposerField*, PurchaseComposerState::kExpenseCount> m_expenses{};
    QLabel* m_total = nullptr;
    QPushButton* m_draft = nullptr;
    QPushButton* m_confirm = nullptr;
    CircularSpinner* m_confirmSpinner = nullptr;
};

}  // namespace pemu
