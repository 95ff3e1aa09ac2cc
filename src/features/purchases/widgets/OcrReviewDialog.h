#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/widgets/DialogFrame.h"
#include "core/widgets/PendingOutcome.h"
#include "features/purchases/PurchaseImport.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace pemu {

// The review of an invoice reading: the matched lines, and a card per uncertain line that must
// be matched to a suggestion, made a manual item or explicitly skipped. Drawn on the app's
// in-window dialog card; modal, and a click on the dimmed window does not close it (the choices
// made would be lost). Awaited, it gives the accepted lines after "Add confirmed items" and
// nothing after Cancel (or Escape).
//
//     auto* review = new OcrReviewDialog(parent, language, matched, reviewLines);
//     review->open();
//     auto waiting = review->result();
//     const std::optional<Json> accepted = co_await waiting;
class OcrReviewDialog : public DialogFrame {
    Q_OBJECT
public:
    OcrReviewDialog(QWidget* parent, PemuLanguage language, Json matchedLines, Json reviewLines);

    QCoro::Task<std::optional<Json>> result() const { return m_outcome.wait(); }
    const purchases::OcrReviewState& state() const { return m_state; }

    // For checks: the controls of review line `index`.
    QComboBox* choiceBox(int index) const { return m_choices.value(index); }
    QCheckBox* skipBox(int index) const { return m_skips.value(index); }
    QLabel* summaryLabel() const { return m_summary; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

    void confirm();

protected:
    void done(int code) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* matchedRow(const Json& line, QWidget* parent) const;
    QWidget* reviewCard(int index, const Json& line, QWidget* parent);

    PemuLanguage m_language;
    purchases::OcrReviewState m_state;
    PendingOutcome<Json> m_outcome;
    QLabel* m_summary = nullptr;
    QList<QComboBox*> m_choices;
    QList<QCheckBox*> m_skips;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
};

}  // namespace pemu
