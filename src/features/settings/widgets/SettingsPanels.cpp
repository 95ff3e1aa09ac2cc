/*
 * Builds the four cards of settings and ties their controls to the controller. Constructors create
 * the widgets and connect them; the headings and captions come later, from present(), which copies
 * the controller's state and strings into the widgets and can be called again after every change.
 * Edits go the other way, straight to the controller, by row number or key. Because drawing also
 * changes the controls, the code either listens to signals that only the user causes or silences
 * the control while it is written.
 */
#include "features/settings/widgets/SettingsPanels.h"

#include "core/util/DetachedTask.h"
#include "core/util/NumberText.h"
#include "core/widgets/FieldGridLayout.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/TabOrder.h"
#include "core/widgets/ToggleSwitch.h"
#include "core/widgets/WidgetPalette.h"
#include "features/settings/CompanySettings.h"
#include "features/settings/RetailSettingsController.h"
#include "features/settings/widgets/SettingsIcons.h"
#include "features/workspace/WorkspaceIcons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

namespace pemu {

namespace {

const QColor kAmber = QColor(0xB8, 0x79, 0x1E);

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(palette::outline().name()));
    return line;
}

// A caption over a field, in one cell of a field grid. The caption names the field.
QWidget* captioned(QLabel*& caption, QWidget* field, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The label goes back to the caller through the reference, since its text is set later, in
    // present(), and changes with the language.
    caption = new QLabel(cell);
    caption->setTextFormat(Qt::PlainText);
    PemuTheme::applyTextStyle(caption, PemuTextRole::inputLabel);
    caption->setBuddy(field);
    // Callers create the field without a parent; from here the cell owns it.
    field->setParent(cell);
    column->addWidget(caption);
    column->addWidget(field);
    return cell;
}

// Used for both the receipt fields and the template choices, so the two grids follow the same
// breakpoints.
FieldGridLayout* twoColumnGrid()
{
    auto* grid = new FieldGridLayout;
    grid->setBreakpoints({520, 1'000'000, 12, 10});
    return grid;
}

// Fills a drop-down with (value, text) items, keeping it quiet; only when they differ.
void fillBox(QComboBox* box, const std::vector<std::pair<QString, QString>>& items)
{
    // The count is compared first, which also keeps the loop from reading past the end of a
    // shorter list.
    bool same = box->count() == int(items.size());
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemData(i).toString() == items[std::size_t(i)].first && box->itemText(i) == items[std::size_t(i)].second;
    if (same)
        return;
    const QSignalBlocker quiet(box);
    // Clearing loses the selection, and the first item added becomes the current one, so callers
    // run selectValue() afterwards.
    box->clear();
    for (const auto& [value, text] : items)
        box->addItem(text, value);
}

// Shows the entry that holds the value without reporting a choice.
void selectValue(QComboBox* box, const QVariant& value)
{
    const QSignalBlocker quiet(box);
    // findData() gives -1 for a value that is not in the list; raised to 0, it shows the first
    // entry instead of a blank box.
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

}  // namespace

// ---- Currencies ----

CurrencyRateRow::CurrencyRateRow(RetailSettingsController* controller, int row, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_row(row)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(palette::sized(14, QFont::Bold));
    m_code = new QLabel(this);
    m_code->setTextFormat(Qt::PlainText);
    PemuTheme::applyTextStyle(m_code, PemuTextRole::bodySmall);
    m_switch = new ToggleSwitch(this);
    head->addWidget(m_name);
    head->addWidget(m_code);
    head->addStretch(1);
    head->addWidget(m_switch);
    column->addLayout(head);

    m_customer = new SuffixLineEdit;
    m_store = new SuffixLineEdit;
    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    fields->addWidget(captioned(m_customerCaption, m_customer, this), 1);
    fields->addWidget(captioned(m_storeCaption, m_store, this), 1);
    column->addLayout(fields);

    // The row number is the rate's position in the list, and the controller is told of edits by
    // that number. toggled also fires when code sets the switch, so present() has to block it.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) { m_controller->setRateEnabled(m_row, on); });
    connect(m_customer, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_controller->setRateText(m_row, "customer_rate", text); });
    connect(m_store, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_controller->setRateText(m_row, "store_rate", text); });
}

// Draws one rate. The base currency is the unit the others are measured in, so its row is shown
// switched on with both rates at 1, and cannot be edited even when canEdit is true.
void CurrencyRateRow::present(const Json& rate, bool isBase, bool canEdit)
{
    const PemuStrings strings = m_controller->strings();
    // The key is looked for first because reading a missing key from a const Json is not allowed;
    // a null value stands in for it.
    const QString code = QString::fromStdString(valueText(rate.contains("code") ? rate["code"] : Json()));
    m_name->setText(currencyName(code, strings));
    m_code->setText(code);
    m_customerCaption->setText(strings.settingsCustomerRate());
    m_storeCaption->setText(strings.settingsStoreRate());
    m_switch->setAccessibleName(currencyName(code, strings));
    // The conditional makes a temporary value, which the const reference keeps alive to the end of
    // the function.
    const Json& enabled = rate.contains("is_enabled") ? rate["is_enabled"] : Json();
    {
        // Without the block, drawing the stored value would come back through toggled as an edit
        // by the user.
        const QSignalBlocker quiet(m_switch);
        // A missing or non-boolean flag counts as off, unless this is the base currency.
        m_switch->setChecked(isBase || (enabled.is_boolean() && enabled.get<bool>()));
    }
    m_switch->setEnabled(!isBase && canEdit);
    for (const auto& [field, key] : {std::pair(m_customer, "customer_rate"), std::pair(m_store, "store_rate")}) {
        field->setSuffix(code);
        field->showText(isBase ? QStringLiteral("1") : rateFieldText(rate, key));
        field->setEnabled(!isBase && canEdit);
    }
}

SuffixLineEdit* CurrencyRateRow::field(const char* key) const
{
    // Compared as text, since equal keys may have different addresses. Any key other than
    // store_rate gives the customer field.
    return QLatin1String(key) == QLatin1String("store_rate") ? m_store : m_customer;
}

CurrencyPanel::CurrencyPanel(RetailSettingsController* controller, QWidget* parent)
    : SettingsPanelCard(settingsicons::paintCurrencyExchange, parent), m_controller(controller)
{
    m_baseLabel = settingsLabel(this);
    m_base = new QComboBox(this);
    m_baseLabel->setBuddy(m_base);
    m_lockNote = settingsNote(kAmber, this);
    m_ratesNote = settingsNote(palette::mutedInk(), this);
    body()->addWidget(m_baseLabel);
    body()->addWidget(m_base);
    body()->addWidget(m_lockNote);
    // This first call finds no earlier box and only creates one; the constructor then places it
    // between the lock note and the rates note.
    rebuildRows();
    body()->addWidget(m_rowsBox);
    body()->addWidget(m_ratesNote);
    // activated comes only from a choice by the user, so selectValue() in present() does not
    // trigger it.
    connect(m_base, &QComboBox::activated, this,
            [this](int index) { m_controller->chooseBaseCurrency(m_base->itemData(index).toString()); });
}

// Starts the list of rates again from nothing, with as many rows as the current state has rates.
void CurrencyPanel::rebuildRows()
{
    // The rows live in one box that is replaced whole, dividers and all. It is filled before it
    // joins the shown panel, so its first widgets are shown and laid out once, together.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Only the pointers are dropped here; the old row widgets belong to the old box and go with
    // it.
    m_rows.clear();
    // This is the number of rows wanted. m_rows holds those made so far and may be shorter until
    // the last batch is in.
    m_rowCount = currencyRates(m_controller->state()._currency).size();
    // A batch still waiting for the old rows carries the old number and gives up when it runs.
    ++m_rowsGeneration;
    if (m_rowsBox) {
        // replaceWidget() hands back the layout item of the old box, which the caller must delete.
        // The old box itself is not deleted by this.
        delete body()->replaceWidget(m_rowsBox, box);
        m_rowsBox->hide();
        // Deletion waits for the event loop, so a row is not destroyed while a call that began in
        // it may still be running.
        m_rowsBox->deleteLater();
    } else {
        box->setParent(this);
    }
    // Has to be set before addRows(), which puts its rows into this box.
    m_rowsBox = box;
    addRows(kRowsAtOnce);
}

// Adds the next batch of rows after those already made and, if some are still to come, schedules
// another call.
void CurrencyPanel::addRows(std::size_t most)
{
    auto* column = static_cast<QVBoxLayout*>(m_rowsBox->layout());
    const std::size_t first = m_rows.size();
    // With 20 rates and 8 rows at a time, successive calls make rows 0 to 7, 8 to 15 and 16 to 19.
    const std::size_t end = std::min(m_rowCount, first + most);
    for (std::size_t i = first; i < end; ++i) {
        // The index runs on across batches, so a divider also separates the last row of one batch
        // from the first of the next.
        if (i > 0)
            column->addWidget(divider(m_rowsBox));
        auto* row = new CurrencyRateRow(m_controller, int(i), m_rowsBox);
        m_rows.push_back(row);
        column->addWidget(row);
    }
    // The state is read afresh, as a later batch runs after a turn of the event loop and the list
    // may have changed. The second bound below covers a list that has become shorter.
    const Json& currency = m_controller->state()._currency;
    const std::vector<const Json*> rates = currencyRates(currency);
    for (std::size_t i = first; i < end && i < rates.size(); ++i)
        m_rows[i]->present(*rates[i], isBaseCurrencyRate(*rates[i], currency), m_controller->canEdit());
    orderTabsByLayout(this);  // the new rows before what follows the panel, not after Save
    if (end < m_rowCount) {
        // A company with dozens of currencies gets the rest a few at a time, so the window keeps
        // turning while they are made.
        QTimer::singleShot(0, this, [this, generation = m_rowsGeneration] {
            // The number was copied when the timer was set. If rebuildRows() has run since, this
            // chain stops, so it does not add rows alongside the new chain. Passing the panel as
            // context drops the call if the panel is destroyed first.
            if (generation == m_rowsGeneration && m_rowsBox)
                addRows(kRowsAtOnce);
        });
    }
}

void CurrencyPanel::present()
{
    const PemuStrings strings = m_controller->strings();
    const Json& currency = m_controller->state()._currency;
    setTexts(strings.settingsCurrencyPanelTitle(), strings.settingsCurrencyPanelSubtitle());
    m_baseLabel->setText(strings.settingsBaseCurrency());
    std::vector<std::pair<QString, QString>> options;
    for (const QString& code : baseCurrencyOptions(currency))
        options.emplace_back(code, currencyName(code, strings));
    // The entries must be in place before the value is selected, because selectValue() searches
    // them.
    fillBox(m_base, options);
    selectValue(m_base, shownBaseCurrency(currency));
    // Two separate conditions: the note below depends only on whether the currency can be changed,
    // while the box also needs the right to edit.
    const bool changeable = canChangeBaseCurrency(currency);
    m_base->setEnabled(m_controller->canEdit() && changeable);
    m_lockNote->setText(strings.settingsBaseCurrencyLocked());
    m_lockNote->setVisible(!changeable);
    m_ratesNote->setText(strings.settingsRatesNote());

    const std::vector<const Json*> rates = currencyRates(currency);
    // Rows are rebuilt only when their number changes. Otherwise the same widgets are filled
    // again, so a field being typed in keeps its focus.
    if (rates.size() != m_rowCount)
        rebuildRows();
    // Rows may still be on their way: with 20 rates and 8 rows made, this fills 0 to 7, and
    // addRows() fills the others as it makes them.
    for (std::size_t i = 0; i < rates.size() && i < m_rows.size(); ++i)
        m_rows[i]->present(*rates[i], isBaseCurrencyRate(*rates[i], currency), m_controller->canEdit());
}

// ---- Cashier policies ----

CashierPanel::CashierPanel(RetailSettingsController* controller, QWidget* parent)
    : SettingsPanelCard(workspaceicons::paintPointOfSale, parent), m_controller(controller)
{
    // The rows are made in key order, and present() relies on that order to match each row with
    // its key and texts.
    for (const char* key : kCashierPolicyKeys) {
        if (!m_rows.empty())
            body()->addWidget(divider(this));
        auto* row = new SettingsToggleRow(this);
        body()->addWidget(row);
        m_rows.push_back(row);
        connect(row, &SettingsToggleRow::toggled, this, [this, key](bool on) { m_controller->setPolicy(key, on); });
    }
}

void CashierPanel::present()
{
    const PemuStrings s = m_controller->strings();
    setTexts(s.settingsCashierPolicies(), s.settingsCashierPanelSubtitle());
    // One pair for each entry of kCashierPolicyKeys, in the same order. A key added there needs a
    // pair here, or the loop reads past the end of this array.
    const std::pair<QString, QString> texts[] = {{s.settingsBelowCostReason(), s.settingsBelowCostReasonLine()},
                                                 {s.settingsAdjustReason(), s.settingsAdjustReasonLine()},
                                                 {s.settingsRoundSales(), s.settingsRoundSalesLine()}};
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setTexts(texts[i].first, texts[i].second);
        m_rows[i]->present(policyOn(m_controller->state()._cashier, kCashierPolicyKeys[i]), m_controller->canEdit());
    }
}

// ---- Invoices and printing ----

PrintPanel::PrintPanel(RetailSettingsController* controller, QWidget* parent)
    : SettingsPanelCard(icons::paintPrinter, parent), m_controller(controller)
{
    m_identityLabel = settingsLabel(this);
    body()->addWidget(m_identityLabel);
    auto* identity = twoColumnGrid();
    for (const char* key : kIdentityKeys) {
        const QString name = QString::fromLatin1(key);
        QLabel* caption = nullptr;
        QWidget* field = nullptr;
        // The footer note gets a box of several lines and is kept apart from m_fields; the other
        // keys get a one-line field.
        if (name == QLatin1String("footer_note")) {
            m_footer = new QPlainTextEdit;
            // Tab moves on to the next control instead of typing a tab into the note.
            m_footer->setTabChangesFocus(true);
            m_footer->setFixedHeight(m_footer->fontMetrics().lineSpacing() * 3 + 18);
            // textChanged also fires when code sets the text, unlike textEdited on the one-line
            // fields, so m_presenting tells drawing from typing.
            connect(m_footer, &QPlainTextEdit::textChanged, this, [this] {
                if (!m_presenting)
                    m_controller->setIdentityText(QStringLiteral("footer_note"), m_footer->toPlainText());
            });
            field = m_footer;
        } else {
            auto* edit = new QLineEdit;
            connect(edit, &QLineEdit::textEdited, this,
                    [this, name](const QString& text) { m_controller->setIdentityText(name, text); });
            m_fields.emplace_back(name, edit);
            field = edit;
        }
        identity->addWidget(captioned(caption, field, this));
        m_fieldCaptions.push_back(caption);
    }
    body()->addLayout(identity);

    m_templatesLabel = settingsLabel(this);
    body()->addWidget(m_templatesLabel);
    auto* templates = twoColumnGrid();
    // The list is needed here for its keys and its length. Labels and options are filled in by
    // present(), in the current language.
    const std::vector<PrintChoice> choices = printChoices(m_controller->strings());
    for (const PrintChoice& choice : choices) {
        auto* box = new QComboBox;
        QLabel* caption = nullptr;
        templates->addWidget(captioned(caption, box, this));
        // The key is copied out because the list of choices is gone once the constructor ends,
        // while the connection below lives on.
        const char* key = choice.key;
        connect(box, &QComboBox::activated, this,
                [this, box, key](int index) { m_controller->choosePrintOption(key, box->itemData(index).toString()); });
        // Boxes and captions are kept in the order of printChoices(), which present() uses to pair
        // them up again by index.
        m_choices.push_back(box);
        m_choiceCaptions.push_back(caption);
    }
    body()->addLayout(templates);
    m_logoNote = settingsNote(palette::mutedInk(), this);
    body()->addWidget(m_logoNote);
}

// Finds a one-line field by its key. An unknown key gives null, and so does footer_note, whose
// editor is not in this list.
QLineEdit* PrintPanel::identityField(const QString& key) const
{
    for (const auto& [name, edit] : m_fields) {
        if (name == key)
            return edit;
    }
    return nullptr;
}

void PrintPanel::present()
{
    const PemuStrings s = m_controller->strings();
    const SettingsScreenState& state = m_controller->state();
    const bool canEdit = m_controller->canEdit();
    setTexts(s.settingsInvoicesAndPrinting(), s.settingsPrintPanelSubtitle());
    m_identityLabel->setText(s.settingsReceiptIdentity());
    // In the order of kIdentityKeys, one caption for each key; the loop below indexes this array
    // by the number of fields made.
    const QString captions[] = {s.settingsBusinessName(), s.settingsPhoneNumber(), s.settingsAddress(),
                                s.settingsReceiptTitle(), s.settingsTagline(),     s.settingsTaxNumber(),
                                s.settingsFooterNote()};
    for (std::size_t i = 0; i < m_fieldCaptions.size(); ++i)
        m_fieldCaptions[i]->setText(captions[i]);
    m_footer->setAccessibleName(s.settingsFooterNote());

    // A key without a held text reads as empty, which clears its field.
    const auto heldText = [&](const QString& key) {
        const auto found = state._controllers.find(key);
        return found == state._controllers.end() ? QString() : found->second;
    };
    // Holds back the footer's textChanged while the texts are written, so that drawing is not
    // reported as an edit.
    m_presenting = true;
    for (const auto& [name, edit] : m_fields) {
        // Setting even the same text would move the cursor to the end and clear the undo history,
        // so a field that already agrees is left alone while the user types.
        if (edit->text() != heldText(name))
            edit->setText(heldText(name));
        edit->setEnabled(canEdit);
    }
    if (m_footer->toPlainText() != heldText(QStringLiteral("footer_note")))
        m_footer->setPlainText(heldText(QStringLiteral("footer_note")));
    m_footer->setEnabled(canEdit);
    m_presenting = false;
    // Like the one-line fields, the note starts at the start edge of the interface direction,
    // whatever the script of its content.
    QTextOption start = m_footer->document()->defaultTextOption();
    start.setTextDirection(layoutDirection());
    // Qt swaps left and right in right-to-left text unless the alignment is absolute; without the
    // flag, the right alignment chosen here would come out on the left.
    start.setAlignment((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    m_footer->document()->setDefaultTextOption(start);

    m_templatesLabel->setText(s.settingsPrintTemplates());
    const std::vector<PrintChoice> choices = printChoices(s);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        m_choiceCaptions[i]->setText(choices[i].label);
        // Options are refilled only if their values or texts changed, for instance after a change
        // of language, and then the stored choice is selected again.
        fillBox(m_choices[i], choices[i].options);
        selectValue(m_choices[i], shownChoice(state._print, choices[i]));
        m_choices[i]->setEnabled(canEdit);
    }
    m_logoNote->setText(s.settingsLogoNote());
    m_logoNote->setVisible(hasLogoAddress(state._print));
}

// ---- App preferences ----

AppPanel::AppPanel(RetailSettingsController* controller, QWidget* parent)
    : SettingsPanelCard(icons::paintTune, parent), m_controller(controller)
{
    m_languageLabel = settingsLabel(this);
    m_language = new QComboBox(this);
    m_languageLabel->setBuddy(m_language);
    // Each entry carries the language's index as its data, which the handler below turns back into
    // a language. The list is filled once, here, and not again in present().
    for (PemuLanguage language : menuLanguages)
        m_language->addItem(ownName(language), languageIndex(language));
    m_quickUnlock = new SettingsToggleRow(this);
    body()->addWidget(m_languageLabel);
    body()->addWidget(m_language);
    body()->addWidget(m_quickUnlock);
    body()->addWidget(divider(this));
    // Makes a line with a label at the start and a bold value at the end, and returns both labels
    // through its references for present() to fill.
    const auto identityRow = [this](QLabel*& label, QLabel*& value) {
        auto* row = new QHBoxLayout;
        label = settingsNote(palette::mutedInk(), this);
        label->setWordWrap(false);
        value = new QLabel(this);
        value->setTextFormat(Qt::PlainText);
        value->setFont(palette::sized(13, QFont::Bold));
        row->addWidget(label);
        row->addStretch(1);
        row->addWidget(value);
        body()->addLayout(row);
    };
    identityRow(m_companyLabel, m_companyValue);
    identityRow(m_userLabel, m_userValue);

    connect(m_language, &QComboBox::activated, this,
            [this](int index) { m_controller->chooseLanguage(languageFromIndex(m_language->itemData(index).toInt())); });
    // The change runs as a detached task, and present() sets the switch from the state, not from
    // what was clicked.
    connect(m_quickUnlock, &SettingsToggleRow::toggled, this, [this](bool on) {
        startDetached(m_controller->_setQuickUnlock(on), "settings", "quick unlock");
    });
}

void AppPanel::present()
{
    const PemuStrings s = m_controller->strings();
    const SettingsScreenState& state = m_controller->state();
    setTexts(s.settingsAppPreferences(), s.settingsAppPanelSubtitle());
    m_languageLabel->setText(s.settingsInterfaceLanguage());
    // The language comes from the controller's inputs, whereas the quick unlock switch below comes
    // from its state.
    selectValue(m_language, languageIndex(m_controller->inputs().language));
    m_quickUnlock->setTexts(s.settingsQuickUnlock(), s.settingsQuickUnlockLine());
    // Passed as true where the cashier rows pass canEdit(), so this switch does not depend on the
    // right to edit company settings.
    m_quickUnlock->present(state._quickUnlockOn, true);
    m_companyLabel->setText(s.settingsCompany());
    const Json& company = state._data.contains("company") ? state._data["company"] : Json();
    const Json& name = company.is_object() && company.contains("name") ? company["name"] : Json();
    // The name from the inputs is used when the loaded data has no company object, or its name is
    // missing or null. An empty name in the data is not null and is shown as it is.
    m_companyValue->setText(name.is_null() ? m_controller->inputs().companyName : QString::fromStdString(valueText(name)));
    m_userLabel->setText(s.settingsUser());
    m_userValue->setText(m_controller->inputs().userName);
}

}  // namespace pemu
