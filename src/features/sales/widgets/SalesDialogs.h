#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"
#include "core/widgets/DialogFrame.h"
#include "core/widgets/PendingOutcome.h"

class QBoxLayout;
class QGridLayout;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pemu {

// The parts the sales dialogs share: a label of plain text, and the closing row of Cancel and a
// filled confirm button (the default) at the end edge, added to the dialog's layout.
QLabel* salesDialogLabel(const QString& text, QWidget* parent);
struct SalesDialogButtons {
    QPushButton* cancel = nullptr;
    QPushButton* confirm = nullptr;
};
SalesDialogButtons addSalesDialogButtons(QBoxLayout* layout, QWidget* dialog, const QString& cancelText,
                                         const QString& confirmText, const QIcon& confirmIcon);

// The register's amount dialog: a title, one field that starts with "0" and has the focus, the
// base currency beside it, Cancel and the filled confirm button. Enter confirms, Escape cancels.
// Open it with open() and await result(): the typed amount, or nothing when cancelled, closed
// or given text that is not a finite number. It deletes itself once closed.
class SalesAmountDialog : public DialogFrame {
    Q_OBJECT
public:
    SalesAmountDialog(QWidget* parent, PemuLanguage language, const QString& title, const QString& currency);
    ~SalesAmountDialog() override;

    QCoro::Task<std::optional<double>> result() const { return m_outcome.wait(); }

    QLineEdit* field() const { return m_field; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLineEdit* m_field = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    PendingOutcome<double> m_outcome;
};

// The server's closing summary of a register, 420 wide, with one "Back" button. The amounts
// are read leniently and written with the base decimals and currency. Await closed(); it
// deletes itself once closed.
class SessionSummaryDialog : public DialogFrame {
    Q_OBJECT
public:
    SessionSummaryDialog(QWidget* parent, PemuLanguage language, const Json& summary, const Json& options);
    ~SessionSummaryDialog() override;

    QCoro::Task<> closed() const;

    // The value texts in row order (for checks).
    QStringList valueTexts() const;
    QPushButton* backButton() const { return m_back; }

private:
    void addRow(QGridLayout* grid, int row, const QString& label, const QString& value, bool strong);

    QList<QLabel*> m_values;
    QPushButton* m_back = nullptr;
    PendingOutcome<bool> m_outcome;
};

}  // namespace pemu
