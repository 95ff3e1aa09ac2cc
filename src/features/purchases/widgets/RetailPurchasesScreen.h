#pragma once

#include "core/localization/LanguageAware.h"
#include "features/purchases/RetailPurchasesController.h"

#include <QWidget>

class QLabel;

namespace pemu {

class CircularSpinner;
class PurchasesConnectionView;

// The purchases section of the workspace. The data side is RetailPurchasesController (files,
// server, drafts, timers); this view shows the section's title, its connection strip and its
// state while loading or after a failure, and the controller's messages as snack bars. The
// list, its filters and the composer take their places below the strip.
class RetailPurchasesScreen : public QWidget, public LanguageAware {
    Q_OBJECT
public:
    explicit RetailPurchasesScreen(RetailPurchasesInputs inputs, QWidget* parent = nullptr);
    // The timer periods and the clock are for tests.
    RetailPurchasesScreen(RetailPurchasesInputs inputs, RetailPurchasesTimings timings, const Clock& clock,
                          QWidget* parent = nullptr);
    ~RetailPurchasesScreen() override;

    // New inputs from the workspace (same key: language, token, offline flag).
    void setInputs(RetailPurchasesInputs inputs);
    void applyLanguage(PemuLanguage language) override;

    RetailPurchasesController* controller() const { return m_controller; }
    PurchasesConnectionView* connectionView() const { return m_connection; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* errorLabel() const { return m_error; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();

    RetailPurchasesController* m_controller = nullptr;
    QLabel* m_title = nullptr;
    PurchasesConnectionView* m_connection = nullptr;
    QLabel* m_error = nullptr;
    CircularSpinner* m_spinner = nullptr;
};

}  // namespace pemu
