#pragma once

#include "core/localization/LanguageAware.h"
#include "features/settings/RetailSettingsController.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;

namespace pemu {

class AppPanel;
class CashierPanel;
class CircularSpinner;
class CurrencyPanel;
class PrintPanel;
class SettingsNoticeBox;
class SettingsPanelCard;

// The settings section of the workspace: the company's currencies, cashier policies and print
// settings, loaded from the server and saved one group at a time, and this device's language
// and quick unlock. The data side is RetailSettingsController; this view draws its state.
class RetailSettingsScreen : public QWidget, public LanguageAware {
    Q_OBJECT
public:
    explicit RetailSettingsScreen(RetailSettingsInputs inputs, QWidget* parent = nullptr);
    ~RetailSettingsScreen() override;

    // New inputs from the workspace (same user and company): drawn, nothing is loaded.
    void setInputs(RetailSettingsInputs inputs);
    void applyLanguage(PemuLanguage language) override;

    RetailSettingsController* controller() const { return m_controller; }
    QToolButton* refreshButton() const { return m_refresh; }
    QToolButton* groupChip(SettingsGroup group) const { return m_chips[std::size_t(group)]; }
    SettingsNoticeBox* errorNotice() const { return m_error; }
    SettingsNoticeBox* successNotice() const { return m_success; }
    // A failed save is said beside Save, where the user is, not above the panel.
    SettingsNoticeBox* saveErrorNotice() const { return m_saveError; }
    QPushButton* saveButton() const { return m_save; }
    CurrencyPanel* currencyPanel() const { return m_currencyPanel; }
    CashierPanel* cashierPanel() const { return m_cashierPanel; }
    PrintPanel* printPanel() const { return m_printPanel; }
    AppPanel* appPanel() const { return m_appPanel; }
    // Whether only the progress circle is shown.
    bool showsProgressOnly() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildChips();
    void redraw();

    RetailSettingsController* m_controller = nullptr;
    bool m_started = false;
    int m_pull = 0;  // wheel travel upwards while at the top of the list

    QStackedLayout* m_pages = nullptr;
    CircularSpinner* m_spinner = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QToolButton* m_refresh = nullptr;
    QScrollArea* m_chipStrip = nullptr;
    std::vector<QToolButton*> m_chips;
    SettingsNoticeBox* m_error = nullptr;
    SettingsNoticeBox* m_success = nullptr;
    SettingsNoticeBox* m_saveError = nullptr;
    bool m_errorFromSave = false;  // the error shown is the last save's
    bool m_followSaveError = false;  // the view follows it until the user scrolls
    void keepSaveErrorInView();
    CurrencyPanel* m_currencyPanel = nullptr;
    CashierPanel* m_cashierPanel = nullptr;
    PrintPanel* m_printPanel = nullptr;
    AppPanel* m_appPanel = nullptr;
    QPushButton* m_save = nullptr;
    CircularSpinner* m_savingSpinner = nullptr;
    bool m_holdingSaveFocus = false;  // Save had the focus when it went out of use
    void keepFocusOnSave(bool saveUsable);
};

}  // namespace pemu
