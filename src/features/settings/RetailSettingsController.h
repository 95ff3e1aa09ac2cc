#pragma once

#include "core/localization/PemuStrings.h"
#include "features/settings/RetailSettingsInputs.h"
#include "features/settings/SettingsScreenState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

class RetailApi;

namespace pemu {

// The data side of the settings section: the one load of the company settings, the edits of
// the three company groups, their saves (one group per request) and the device's quick-unlock
// flag. It holds no widget: the screen redraws on changed(), which also follows every load.
//
// After every wait the controller checks that it still exists and is not closed before it
// applies anything.
class RetailSettingsController : public QObject {
    Q_OBJECT
public:
    using Inputs = RetailSettingsInputs;

    explicit RetailSettingsController(Inputs inputs, QObject* parent = nullptr);
    ~RetailSettingsController() override;

    // Starts the quick-unlock read and the load, waiting for neither.
    void start();
    // The section was closed: later results are dropped.
    void close() { m_closed = true; }
    // New inputs are only drawn: nothing is loaded because of them.
    void setInputs(Inputs inputs);

    const Inputs& inputs() const { return m_inputs; }
    const SettingsScreenState& state() const { return m_state; }
    PemuStrings strings() const { return PemuStrings(m_inputs.language); }
    // Whether the save button may be pressed.
    bool canSave() const;
    // The error notice to show: the last failure, or that the selected group did not arrive.
    std::optional<SettingsNotice> shownError() const;
    // Whether the company groups' controls may be edited.
    bool canEdit() const { return m_inputs.canManage; }

    // ---- Operations (the screen's controls and tests await them) ----
    QCoro::Task<> _load();
    QCoro::Task<> _loadQuickUnlock();
    QCoro::Task<> _setQuickUnlock(bool on);
    QCoro::Task<> _save();

    // ---- Edits ----
    // Also clears both notices, for the selected chip too.
    void selectGroup(SettingsGroup group);
    void chooseBaseCurrency(const QString& code);
    // The rate record at this place among the currency rows.
    void setRateEnabled(int row, bool enabled);
    // The field's whole text, as typed; no redraw.
    void setRateText(int row, const char* key, const QString& text);
    void setPolicy(const char* key, bool on);
    void choosePrintOption(const char* key, const QString& value);
    // No redraw.
    void setIdentityText(const QString& key, const QString& text);
    void chooseLanguage(PemuLanguage language);

Q_SIGNALS:
    // Something the screen shows has changed.
    void changed();
    // A load replaced the records and the identity texts.
    void recordsLoaded();
    // A save failed with this text (also the error notice, which may stand out of sight).
    void saveFailed(const QString& text);

private:
    // Static: after a wait `this` may be gone, and only the pointer can tell.
    static bool stillHere(const QPointer<RetailSettingsController>& self) { return self && !self->m_closed; }
    Json* rateRecord(int row);

    Inputs m_inputs;
    std::shared_ptr<RetailApi> m_api;
    SettingsScreenState m_state;
    bool m_closed = false;
};

}  // namespace pemu
