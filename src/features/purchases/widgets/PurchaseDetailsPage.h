#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"
#include "core/widgets/PendingOutcome.h"
#include "features/catalog/CatalogSnapshot.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class RetailApi;

namespace pemu {

class CircularSpinner;

// What the purchases list hands the details page.
struct PurchaseDetailsInputs {
    QString accessToken;
    long long branchId = 0;
    long long purchaseId = 0;
    PemuLanguage language = PemuLanguage::arabic;
    Json options = Json::object();  // PurchaseOptions; its "print_settings" feed the printout
    ProductList products;           // only handed on to the composer
    bool canManage = false;
};

// One purchase as the server holds it, loaded afresh when the page opens: the supplier, the
// facts, the lines and the total, with Print and (for managers) Edit. A page over its opener;
// awaited, it gives true after an edit was saved there and nothing when the user went back.
class PurchaseDetailsPage : public QWidget {
    Q_OBJECT
public:
    enum class Phase { loading, failed, loaded };

    // `api` is the opener's client and must outlive the page.
    PurchaseDetailsPage(QWidget* anchor, PurchaseDetailsInputs inputs, RetailApi& api);
    ~PurchaseDetailsPage() override;

    void open();
    QCoro::Task<std::optional<bool>> result() const { return m_outcome.wait(); }
    void leave();

    QCoro::Task<> _load();
    QCoro::Task<> _printInvoice();
    QCoro::Task<> _editInvoice();

    Phase phase() const { return m_phase; }
    const std::optional<Json>& data() const { return m_data; }
    QString errorText() const;
    QPushButton* printButton() const { return m_print; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* retryButton() const { return m_retry; }
    QWidget* body() const { return m_body; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPhase();
    void buildCards();
    void finish(std::optional<bool> result);

    PurchaseDetailsInputs m_inputs;
    RetailApi* m_api;
    QPointer<QWidget> m_anchor;
    PendingOutcome<bool> m_outcome;
    Phase m_phase = Phase::loading;
    std::optional<Json> m_data;

    QToolButton* m_back = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_edit = nullptr;
    CircularSpinner* m_spinner = nullptr;
    QWidget* m_failure = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_cards = nullptr;
};

}  // namespace pemu
