/*
 * Loads the company settings, applies the user's edits to them in memory and saves the selected
 * group. A load fills the shared screen state, the edit methods change its records in place, and a
 * save sends one group and then loads everything again. Requests are coroutines: each takes a
 * guarded pointer to the controller and its own share of the API object before it waits, and
 * touches the state afterwards only if the controller is still open. Changes are announced by
 * signals, after the state has been updated.
 */
#include "features/settings/RetailSettingsController.h"

#include "core/api/RetailApi.h"
#include "core/util/DetachedTask.h"
#include "features/settings/CompanySettings.h"

#include <QPointer>
#include <QtDebug>

namespace pemu {

QString settingsGroupText(SettingsGroup group)
{
    // Indexed by the enum's value, so the names must stay in the order of SettingsGroup; a new
    // group needs its name at the same position, or the lookup reads past the end.
    static const char* const names[] = {"currency", "cashier", "print", "app"};
    return QStringLiteral("_SettingsGroup.") + QLatin1String(names[static_cast<int>(group)]);
}

QString SettingsNotice::text(const PemuStrings& strings) const
{
    // Fixed messages are looked up at each call, in the language of `strings`; only a failure
    // leaves the switch and returns its stored text.
    switch (kind) {
    case Kind::needConnection:
        return strings.settingsNeedConnection();
    case Kind::cannotView:
        return strings.settingsCannotView();
    case Kind::saved:
        return strings.settingsSaved();
    case Kind::groupNotLoaded:
        return strings.settingsGroupNotLoaded();
    case Kind::failure:
        break;
    }
    return failureText;
}

namespace {

SettingsNotice failure(QString text)
{
    return SettingsNotice{SettingsNotice::Kind::failure, std::move(text)};
}

}  // namespace

RetailSettingsController::RetailSettingsController(Inputs inputs, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_api(std::make_shared<RetailApi>())
{
}

RetailSettingsController::~RetailSettingsController() = default;

void RetailSettingsController::start()
{
    // The two run independently: a quick unlock flag that cannot be read does not hold up or fail
    // the load.
    startDetached(_loadQuickUnlock(), "settings", "quick unlock read");
    startDetached(_load(), "settings", "load");
}

void RetailSettingsController::setInputs(Inputs inputs)
{
    // Requests already under way carry on. Changed rights or a changed offline flag count from the
    // next check that reads them.
    m_inputs = std::move(inputs);
    Q_EMIT changed();
}

bool RetailSettingsController::canSave() const
{
    // This can be true for the app group as well, since groupLoaded() answers true for it; _save()
    // turns that group away itself.
    return m_inputs.canManage && !m_inputs.offline && !m_state._saving && m_state._loaded
           && m_state.groupLoaded(m_state._group);
}

std::optional<SettingsNotice> RetailSettingsController::shownError() const
{
    // A stored error comes before the missing-group notice, which is worked out on each call and
    // so follows the selected group without being stored.
    if (m_state._error)
        return m_state._error;
    // A load succeeded without this group: the same place and colour as a failed load.
    if (m_state._loaded && !m_state._loading && !m_state.groupLoaded(m_state._group))
        return SettingsNotice{SettingsNotice::Kind::groupNotLoaded, {}};
    return std::nullopt;
}

QCoro::Task<> RetailSettingsController::_load()
{
    // Taken before the early returns, so even an attempt that ends offline outdates a load still
    // waiting. If load 1 waits while load 2 starts, the counter is 2 and the answer to load 1 is
    // dropped.
    const quint64 requestId = ++m_state._requestId;
    if (m_inputs.offline) {
        m_state._loading = false;
        m_state._error = SettingsNotice{SettingsNotice::Kind::needConnection, {}};
        Q_EMIT changed();
        co_return;
    }
    if (!m_inputs.canView) {
        m_state._loading = false;
        m_state._error = SettingsNotice{SettingsNotice::Kind::cannotView, {}};
        Q_EMIT changed();
        co_return;
    }
    m_state._loading = true;
    // Only the error is cleared. The success notice stays, because _save() sets it just before it
    // calls this method.
    m_state._error.reset();
    Q_EMIT changed();

    // Once the wait is over `this` may be gone, so `self` has to be tested before any member is
    // read, the request number included.
    const QPointer<RetailSettingsController> self(this);
    const std::shared_ptr<RetailApi> api = m_api;
    // The outcome is gathered in locals, so the catch blocks need no member and the check after
    // them covers success and failure alike.
    std::optional<CompanySettings> loaded;
    std::optional<SettingsNotice> failed;
    try {
        const Json answer = co_await api->retailSettings(m_inputs.accessToken);
        loaded = companySettingsFromAnswer(answer);
    } catch (const RetailApiException& error) {
        failed = failure(error.message());
    } catch (const std::exception& error) {
        // A SettingsFormatError from a badly shaped answer ends up here too.
        qWarning("settings: load failed: %s", error.what());
        failed = failure(QString::fromUtf8(error.what()));
    }
    // A later load (a Refresh, the reload after a save) has taken over: its answer counts.
    if (!stillHere(self) || requestId != m_state._requestId)
        co_return;
    // The records and the loaded flags stay as they were, so after a failed reload the earlier
    // values can still be edited and saved.
    if (failed) {
        m_state._error = std::move(*failed);
        m_state._loading = false;
        Q_EMIT changed();
        co_return;
    }

    // Replaces whatever was typed in these fields. It also creates the entries that
    // setIdentityText() requires, so identity texts are accepted only after a first successful
    // load.
    for (const char* key : {"business_name", "business_phone", "business_address", "receipt_title", "tagline",
                            "footer_note", "tax_number"})
        m_state._controllers[QString::fromLatin1(key)] = identityFieldText(loaded->print, key);
    // These copies must be made before the moves below empty the groups in `loaded`.
    Json data = Json::object();
    data["company"] = loaded->company;
    data["currency"] = loaded->currency;
    data["cashier"] = loaded->cashier;
    data["print"] = loaded->print;
    m_state._data = std::move(data);
    m_state._currency = std::move(loaded->currency);
    m_state._cashier = std::move(loaded->cashier);
    m_state._print = std::move(loaded->print);
    m_state._loading = false;
    m_state._loaded = true;
    m_state._currencyLoaded = loaded->currencyArrived;
    m_state._cashierLoaded = loaded->cashierArrived;
    m_state._printLoaded = loaded->printArrived;
    // Sent before changed(), so a directly connected listener can take over the new records and
    // texts before the general redraw.
    Q_EMIT recordsLoaded();
    Q_EMIT changed();
}

QCoro::Task<> RetailSettingsController::_loadQuickUnlock()
{
    const QPointer<RetailSettingsController> self(this);
    const std::shared_ptr<RetailApi> api = m_api;
    bool on = false;
    try {
        on = co_await api->quickUnlockEnabled();
    } catch (const std::exception& error) {
        // The switch stays off; the user is told nothing.
        qWarning("settings: quick unlock flag unreadable: %s", error.what());
        // Returns without touching a member, so no check of `self` is needed on this path.
        co_return;
    }
    if (!stillHere(self))
        co_return;
    m_state._quickUnlockOn = on;
    Q_EMIT changed();
}

QCoro::Task<> RetailSettingsController::_setQuickUnlock(bool on)
{
    const QPointer<RetailSettingsController> self(this);
    const std::shared_ptr<RetailApi> api = m_api;
    bool stored = true;
    try {
        co_await api->setQuickUnlock(on);
    } catch (const std::exception& error) {
        qWarning("settings: quick unlock flag not stored: %s", error.what());
        stored = false;
    }
    if (!stillHere(self))
        co_return;
    // The state follows the device: it takes the new position only once storing has succeeded.
    if (stored)
        m_state._quickUnlockOn = on;
    // Also when nothing was stored: the switch goes back to the position the device holds.
    Q_EMIT changed();
}

QCoro::Task<> RetailSettingsController::_save()
{
    if (!canSave() || m_state._group == SettingsGroup::app)
        co_return;
    // Set before the first wait: canSave() is false from here on, so a second press during the
    // request returns at the check above.
    m_state._saving = true;
    m_state._error.reset();
    m_state._success.reset();
    Q_EMIT changed();

    const QPointer<RetailSettingsController> self(this);
    const std::shared_ptr<RetailApi> api = m_api;
    const QString token = m_inputs.accessToken;
    std::optional<SettingsNotice> failed;
    try {
        // Each body is built before its request is awaited, so edits made during the wait are not
        // part of what is sent.
        switch (m_state._group) {
        case SettingsGroup::currency: {
            Json body = currencySaveBody(m_state._currency);
            co_await api->updateRetailCurrencySettings(std::move(body), token);
            break;
        }
        case SettingsGroup::cashier: {
            Json body = m_state._cashier;
            co_await api->updateRetailCashierSettings(std::move(body), token);
            break;
        }
        case SettingsGroup::print: {
            // Typed identity texts are kept apart from the print record until this point, where
            // they are trimmed and merged into a copy of it.
            Json body = printSaveBody(m_state._print, m_state._controllers);
            co_await api->updateRetailPrintSettings(std::move(body), token);
            break;
        }
        case SettingsGroup::app:
            break;
        }
    } catch (const RetailApiException& error) {
        failed = failure(error.message());
    } catch (const std::exception& error) {
        qWarning("settings: save failed: %s", error.what());
        failed = failure(QString::fromUtf8(error.what()));
    }
    if (!stillHere(self))
        co_return;
    m_state._saving = false;
    if (failed) {
        // The text is taken before the notice is moved into the state, since the move leaves
        // `failed` without dependable content.
        const QString text = failed->text(strings());
        m_state._error = std::move(*failed);
        Q_EMIT saveFailed(text);
        Q_EMIT changed();
        co_return;
    }
    m_state._success = SettingsNotice{SettingsNotice::Kind::saved, {}};
    Q_EMIT changed();
    // Brings in the values as the server now holds them. A successful reload replaces the records
    // of every group, not just the saved one. If it fails, its error stands beside the success
    // notice.
    co_await _load();
}

void RetailSettingsController::selectGroup(SettingsGroup group)
{
    // Only the selection moves; edits made in the other groups stay in their records.
    m_state._group = group;
    m_state._error.reset();
    m_state._success.reset();
    Q_EMIT changed();
}

void RetailSettingsController::chooseBaseCurrency(const QString& code)
{
    if (!m_inputs.canManage || !canChangeBaseCurrency(m_state._currency))
        return;
    // This also shifts which rate row is locked, because isBaseCurrencyRate() compares with this
    // value: going from IQD to USD locks the USD row and frees the IQD one.
    m_state._currency["base_currency"] = code.toStdString();
    Q_EMIT changed();
}

Json* RetailSettingsController::rateRecord(int row)
{
    // Looked up afresh on each call, because a load replaces the records and would leave a kept
    // pointer dangling. Rows count only the entries that are objects, as the list on the screen
    // does.
    const std::vector<const Json*> rates = currencyRates(m_state._currency);
    if (row < 0 || row >= static_cast<int>(rates.size()))
        return nullptr;
    // The rows are the state's own records; the list only hands them out read-only.
    return const_cast<Json*>(rates[static_cast<std::size_t>(row)]);
}

void RetailSettingsController::setRateEnabled(int row, bool enabled)
{
    Json* rate = rateRecord(row);
    // The null test must come first, as the last test dereferences the record. The base currency's
    // own rate cannot be edited.
    if (rate == nullptr || !m_inputs.canManage || isBaseCurrencyRate(*rate, m_state._currency))
        return;
    (*rate)["is_enabled"] = enabled;
    Q_EMIT changed();
}

void RetailSettingsController::setRateText(int row, const char* key, const QString& text)
{
    // The text is stored unparsed, so a rate that arrived as the number 1500 becomes a string once
    // edited and is saved as one.
    Json* rate = rateRecord(row);
    if (rate == nullptr || !m_inputs.canManage || isBaseCurrencyRate(*rate, m_state._currency))
        return;
    (*rate)[key] = text.toStdString();
}

void RetailSettingsController::setPolicy(const char* key, bool on)
{
    if (!m_inputs.canManage)
        return;
    // Adds the key when the record lacks it, and the next save of the cashier group sends it
    // along.
    m_state._cashier[key] = on;
    Q_EMIT changed();
}

void RetailSettingsController::choosePrintOption(const char* key, const QString& value)
{
    if (!m_inputs.canManage)
        return;
    // The value is not compared with the options here; shownChoice() would show the first option
    // for an unknown one.
    m_state._print[key] = value.toStdString();
    Q_EMIT changed();
}

void RetailSettingsController::setIdentityText(const QString& key, const QString& text)
{
    // Uses find() instead of [], so an unknown key adds no entry.
    const auto field = m_state._controllers.find(key);
    if (field != m_state._controllers.end() && m_inputs.canManage)
        field->second = text;
}

void RetailSettingsController::chooseLanguage(PemuLanguage language)
{
    // Calling an empty std::function would throw. The controller's own language changes only when
    // setInputs() brings the new one.
    if (m_inputs.onLanguageChanged)
        m_inputs.onLanguageChanged(language);
}

}  // namespace pemu
