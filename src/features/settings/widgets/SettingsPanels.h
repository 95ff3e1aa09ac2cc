#pragma once

#include "core/util/Json.h"
#include "features/settings/widgets/SettingsParts.h"

#include <QPointer>

#include <vector>

class QComboBox;
class QPlainTextEdit;

namespace pemu {

class RetailSettingsController;
class SettingsToggleRow;

// The four panels of the settings screen. Each draws the controller's present state in place
// (present) and hands every edit straight to the controller; none keeps data of its own.

// One row of the currency panel: name, code and switch over the two rate fields.
class CurrencyRateRow : public QWidget {
    Q_OBJECT
public:
    CurrencyRateRow(RetailSettingsController* controller, int row, QWidget* parent);
    void present(const Json& rate, bool isBase, bool canEdit);
    SuffixLineEdit* field(const char* key) const;
    ToggleSwitch* enabledSwitch() const { return m_switch; }

private:
    RetailSettingsController* m_controller;
    int m_row;
    QLabel* m_name = nullptr;
    QLabel* m_code = nullptr;
    ToggleSwitch* m_switch = nullptr;
    QLabel* m_customerCaption = nullptr;
    QLabel* m_storeCaption = nullptr;
    SuffixLineEdit* m_customer = nullptr;
    SuffixLineEdit* m_store = nullptr;
};

class CurrencyPanel : public SettingsPanelCard {
    Q_OBJECT
public:
    explicit CurrencyPanel(RetailSettingsController* controller, QWidget* parent = nullptr);
    void present();
    // The loaded records may hold other currencies: the rows are made anew, the first
    // kRowsAtOnce at once and the rest over the next turns of the event loop.
    void rebuildRows();
    static constexpr std::size_t kRowsAtOnce = 8;

    QComboBox* baseCurrencyBox() const { return m_base; }
    QLabel* lockNote() const { return m_lockNote; }
    const std::vector<CurrencyRateRow*>& rows() const { return m_rows; }

private:
    RetailSettingsController* m_controller;
    QLabel* m_baseLabel = nullptr;
    QComboBox* m_base = nullptr;
    QLabel* m_lockNote = nullptr;
    void addRows(std::size_t most);

    QPointer<QWidget> m_rowsBox;
    std::vector<CurrencyRateRow*> m_rows;
    std::size_t m_rowCount = 0;  // the rows the records ask for; m_rows fills up to it
    quint64 m_rowsGeneration = 0;
    QLabel* m_ratesNote = nullptr;
};

class CashierPanel : public SettingsPanelCard {
    Q_OBJECT
public:
    explicit CashierPanel(RetailSettingsController* controller, QWidget* parent = nullptr);
    void present();
    SettingsToggleRow* policyRow(int index) const { return m_rows[std::size_t(index)]; }

private:
    RetailSettingsController* m_controller;
    std::vector<SettingsToggleRow*> m_rows;
};

class PrintPanel : public SettingsPanelCard {
    Q_OBJECT
public:
    explicit PrintPanel(RetailSettingsController* controller, QWidget* parent = nullptr);
    void present();

    // The field of an identity key ("footer_note" is the several-line one: null here).
    QLineEdit* identityField(const QString& key) const;
    QPlainTextEdit* footerField() const { return m_footer; }
    QComboBox* choiceBox(int index) const { return m_choices[std::size_t(index)]; }
    QLabel* logoNote() const { return m_logoNote; }

private:
    RetailSettingsController* m_controller;
    QLabel* m_identityLabel = nullptr;
    QLabel* m_templatesLabel = nullptr;
    std::vector<std::pair<QString, QLineEdit*>> m_fields;
    QPlainTextEdit* m_footer = nullptr;
    std::vector<QLabel*> m_fieldCaptions;   // in the order of the identity keys
    std::vector<QLabel*> m_choiceCaptions;
    std::vector<QComboBox*> m_choices;
    QLabel* m_logoNote = nullptr;
    bool m_presenting = false;  // the note shows the record: its change is not the user's
};

class AppPanel : public SettingsPanelCard {
    Q_OBJECT
public:
    explicit AppPanel(RetailSettingsController* controller, QWidget* parent = nullptr);
    void present();

    QComboBox* languageBox() const { return m_language; }
    SettingsToggleRow* quickUnlockRow() const { return m_quickUnlock; }
    QLabel* companyValue() const { return m_companyValue; }
    QLabel* userValue() const { return m_userValue; }

private:
    RetailSettingsController* m_controller;
    QLabel* m_languageLabel = nullptr;
    QComboBox* m_language = nullptr;
    SettingsToggleRow* m_quickUnlock = nullptr;
    QLabel* m_companyLabel = nullptr;
    QLabel* m_companyValue = nullptr;
    QLabel* m_userLabel = nullptr;
    QLabel* m_userValue = nullptr;
};

}  // namespace pemu
