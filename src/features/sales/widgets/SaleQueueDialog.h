#pragma once

#include "core/localization/PemuStrings.h"
#include "core/util/Json.h"
#include "core/widgets/DialogFrame.h"
#include "core/widgets/PendingOutcome.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace pemu {

// The queue notice's text: waiting sales, then those that need review, with their counts.
QString saleQueueNoticeText(const PemuStrings& strings, const Json& queue);

// The sales that the server has not accepted yet, 480 wide, in queue order, with one close
// button. Each row: a blue sync icon for a sale waiting to be sent, an orange error icon for one
// the server refused; the title says how many products the sale holds; the subtitle is the
// waiting text, or the server's message (the review text when it gave none). The rows have no
// actions. Drawn on the app's in-window dialog card. Await closed(); it deletes itself once closed.
class SaleQueueDialog : public DialogFrame {
    Q_OBJECT
public:
    SaleQueueDialog(QWidget* parent, PemuLanguage language, const Json& queue);
    ~SaleQueueDialog() override;

    QCoro::Task<> closed() const;

    // Titles and subtitles in row order (for checks), and whether each row is refused.
    QStringList rowTitles() const { return m_titles; }
    QStringList rowSubtitles() const { return m_subtitles; }
    QList<bool> rowsRefused() const { return m_refused; }
    QPushButton* closeButton() const { return m_close; }

private:
    void addRow(QWidget* list, const Json& entry, const PemuStrings& strings);

    QStringList m_titles;
    QStringList m_subtitles;
    QList<bool> m_refused;
    QPushButton* m_close = nullptr;
    PendingOutcome<bool> m_outcome;
};

}  // namespace pemu
