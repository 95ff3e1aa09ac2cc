/*
 * Runs a page-sized form for one supplier invoice and hands a single optional result to whoever
 * awaits it. The constructor builds the widgets around one PurchaseComposerState: handlers write
 * the user's input into that state, and the refresh methods draw the state back onto the controls,
 * so the total, the checks and the payload come from the state and not from the widgets. open()
 * places and shows the page, which stays hidden until then. Dialogs and the send run as detached
 * coroutines that check after their wait whether the page still exists. Draft, a successful send,
 * Back and Escape all end in finish(), while the state's saving flag holds the page open during a
 * send.
 */
#include "features/purchases/widgets/PurchaseComposer.h"

#include "core/api/RetailApi.h"
#include "core/auth/AuthIcons.h"
#include "core/localization/PemuStrings.h"
#include "core/theme/PemuTheme.h"
#include "core/util/NumberText.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/DatePickerDialog.h"
#include "core/widgets/FieldGridLayout.h"
#include "core/widgets/PageCover.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/CatalogValues.h"
#include "features/purchases/PurchaseLine.h"
#include "features/purchases/PurchaseSend.h"
#include "features/purchases/widgets/ComposerParts.h"
#include "features/purchases/widgets/PurchaseItemsSection.h"
#include "features/purchases/widgets/PurchaseLineDialogs.h"
#include "features/sales/DetachedTask.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pemu {

using composer::ComposerChoice;
using composer::ComposerField;
using composer::plainLabel;

namespace {

// The composer's field grid: 3 columns from 980 wide, 2 from 520, else 1.
FieldGridLayout* fieldGrid()
{
    auto* grid = new FieldGridLayout;
    grid->setBreakpoints({520, 980, 10, 9});
    return grid;
}

// Only the day is kept; the time part of the invoice date never reaches the screen.
QString dayText(const QDateTime& time)
{
    return time.date().toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// The inputs are moved into m_state first, so everything after reads m_state.inputs. The build
// methods leave the date, rate and total texts empty, and the refresh calls at the end fill them
// in.
PurchaseComposer::PurchaseComposer(QWidget* anchor, PurchaseComposerInputs inputs, RetailApi& api)
    : QWidget(anchor), m_state(std::move(inputs)), m_api(&api), m_anchor(anchor)
{
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    setObjectName(QStringLiteral("purchaseComposer"));
    setStyleSheet(QStringLiteral("#purchaseComposer { background-color: #F3F7FA; }"));
    // Must come before buildAppBar(), which reads layoutDirection() to choose the Back arrow.
    setLayoutDirection(textDirection(m_state.inputs.language));
    const PemuStrings strings(m_state.inputs.language);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildAppBar());

    m_scroll = new QScrollArea(this);
    // The content takes the viewport's width, so the field grids can change their column count
    // when the page is resized and no sideways scrolling is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("composerContent"));
    // The id selector keeps the rule on this widget; a bare background rule would also apply to
    // the cards and fields inside it.
    content->setStyleSheet(QStringLiteral("#composerContent { background: transparent; }"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(14);
    column->addWidget(buildHeaderCard(content));
    QWidget* itemsCard = composer::makeCard(content);
    auto* itemsLayout = new QVBoxLayout(itemsCard);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    m_items = new PurchaseItemsSection(m_state, m_state.inputs.language, itemsCard);
    m_items->takeScansOn(this);
    itemsLayout->addWidget(m_items);
    column->addWidget(itemsCard);
    column->addWidget(buildDiscountCard(content));
    // Takes up spare height below the cards, so on a tall page they keep their size and stay at
    // the top.
    column->addStretch(1);
    m_scroll->setWidget(content);
    page->addWidget(m_scroll, 1);
    page->addWidget(buildBottomBar());

    connect(m_items, &PurchaseItemsSection::itemsChanged, this, &PurchaseComposer::refreshTotals);
    // The photo button of the items section and the Scan button of the app bar both end in
    // scanRequested, so the import has one starting point.
    connect(m_items, &PurchaseItemsSection::photoRequested, this, &PurchaseComposer::scanRequested);
    connect(this, &PurchaseComposer::scanRequested, this,
            [this] { sales::startDetached(importPhoto(), "purchase composer: invoice import"); });
    // A slot cannot await, so the coroutine is started detached; the text names the task.
    connect(m_items, &PurchaseItemsSection::manualRequested, this,
            [this] { sales::startDetached(addManual(), "purchase composer: manual item"); });
    connect(m_items, &PurchaseItemsSection::editRequested, this,
            [this](int index) { sales::startDetached(editItem(index), "purchase composer: line dialog"); });

    // These need every control in place: refreshTotals() uses the items section and the total
    // label, refreshSaving() the Back and Confirm buttons. They therefore run after all four build
    // methods.
    refreshHeader();
    refreshTotals();
    refreshSaving();
    // An explicit hide keeps Qt from showing the page together with its parent when the parent is
    // shown first; only open() brings it up.
    hide();
}

// The page is a child of its anchor and can be destroyed with it before finish() has run. Settling
// here gives a waiting caller "nothing" in that case.
PurchaseComposer::~PurchaseComposer()
{
    m_outcome.settle(std::nullopt);
}

QWidget* PurchaseComposer::buildAppBar()
{
    const PemuStrings strings(m_state.inputs.language);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("composerBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#composerBar { background-color: #FFFFFF; border-bottom: 1px solid #E2EAF0; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    m_back = new QToolButton(bar);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Back points towards the start of the line, so in a right-to-left language the forward arrow
    // is the one that points the right way.
    m_back->setIcon(icons::icon(rightToLeft ? authicons::paintArrowForward : authicons::paintArrowBack, palette::ink(), 22));
    m_back->setIconSize(QSize(22, 22));
    m_back->setAutoRaise(true);
    m_back->setFixedSize(40, 40);
    m_back->setToolTip(strings.back());
    m_back->setAccessibleName(strings.back());
    row->addWidget(m_back);
    m_title = plainLabel(m_state.isEdit() ? strings.purchaseEditInvoice() : strings.purchaseNewInvoice(), bar);
    m_title->setFont(palette::sized(19, QFont::Bold));
    row->addWidget(m_title, 1);
    // An invoice being edited offers no scan here, so m_scan and m_scanSpinner stay null in that
    // mode and must be tested before use.
    if (!m_state.isEdit()) {
        m_scan = new QPushButton(icons::icon(composer::paintCamera, palette::primary(), 18), strings.purchaseScanInvoice(), bar);
        m_scan->setAccessibleName(strings.purchaseScanInvoice());
        // Inside a QDialog an auto-default button can be pressed by Enter; with this off, Enter in
        // a field does not start a scan.
        m_scan->setAutoDefault(false);
        m_scanSpinner = new CircularSpinner(16, bar);
        m_scanSpinner->hide();
        row->addWidget(m_scanSpinner);
        row->addWidget(m_scan);
        connect(m_scan, &QPushButton::clicked, this, &PurchaseComposer::scanRequested);
    }
    connect(m_back, &QToolButton::clicked, this, &PurchaseComposer::leave);
    return bar;
}

// The controls are filled from the state first and connected last, so filling them does not run
// the handlers. The combo boxes use activated, which Qt emits only for a user's choice, while the
// line edits use textChanged, which also fires when code sets the text.
QWidget* PurchaseComposer::buildHeaderCard(QWidget* parent)
{
    const PemuStrings strings(m_state.inputs.language);
    QWidget* card = composer::makeCard(parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);
    m_headerTitle = new composer::SectionTitle(composer::paintPayments, card);
    m_headerTitle->setTexts(strings.purchaseInvoiceInformation(), strings.purchaseInvoiceInformationHint());
    layout->addWidget(m_headerTitle);
    FieldGridLayout* grid = fieldGrid();
    layout->addLayout(grid);

    m_supplier = new ComposerChoice(strings.purchaseSupplier(), card);
    m_supplier->box()->setPlaceholderText(strings.purchaseChooseSupplier());
    fillSuppliers();
    grid->addWidget(m_supplier);

    // The date button stands level with the fields beside it.
    auto* dateBox = new QWidget(card);
    auto* dateLayout = new QVBoxLayout(dateBox);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->setSpacing(4);
    // A blank line where the fields beside it have their label, so the button stands level.
    auto* labelRoom = plainLabel(QStringLiteral(" "), dateBox);
    labelRoom->setFont(palette::sized(12, QFont::DemiBold));
    dateLayout->addWidget(labelRoom);
    m_date = new QPushButton(icons::icon(icons::paintCalendar, palette::primary(), 18), QString(), dateBox);
    m_date->setAutoDefault(false);
    m_date->setMinimumHeight(38);
    dateLayout->addWidget(m_date);
    grid->addWidget(dateBox);

    m_currency = new ComposerChoice(strings.purchaseInvoiceCurrency(), card);
    // Only fills the list; refreshHeader() selects the state's currency.
    fillCurrencies();
    grid->addWidget(m_currency);

    m_payment = new ComposerChoice(strings.purchasePaymentType(), card);
    // The item data holds the code the state stores and compares, the label its translation.
    // "partial" is also tested in refreshHeader(), so the two must stay the same.
    m_payment->box()->addItem(strings.purchaseCash(), QStringLiteral("cash"));
    m_payment->box()->addItem(strings.purchaseCredit(), QStringLiteral("credit"));
    m_payment->box()->addItem(strings.purchasePartial(), QStringLiteral("partial"));
    m_payment->select(m_state.paymentType);
    grid->addWidget(m_payment);

    // Always built and connected, but shown by refreshHeader() only for a partial payment.
    m_paidAmount = new ComposerField(strings.purchaseAmountPaid(), m_state.paidAmount, true, card);
    grid->addWidget(m_paidAmount);
    m_notes = new ComposerField(strings.purchaseNotes(), m_state.notes, false, card);
    grid->addWidget(m_notes);
    m_rateLine = plainLabel(QString(), card);
    m_rateLine->setFont(palette::sized(13, QFont::Bold));
    m_rateLine->setWordWrap(true);
    grid->addWidget(m_rateLine);
    m_editReason = new ComposerField(strings.purchaseEditReason(), m_state.editReason, false, card);
    // Set once here, unlike the paid amount and discount value, whose visibility follows choices
    // made on the page.
    m_editReason->setVisible(m_state.isEdit());
    grid->addWidget(m_editReason);

    connect(m_supplier->box(), &QComboBox::activated, this, [this](int index) {
        // A supplier without a whole-number id was added with an invalid variant; choosing it
        // leaves the state as it was.
        const QVariant id = m_supplier->box()->itemData(index);
        if (!id.isValid())
            return;
        // Read before the call, because chooseSupplier() can change the state's currency and the
        // snack bar names the one the amounts came from.
        const QString from = m_state.currency;
        const CurrencyAmounts amounts = m_state.chooseSupplier(id.toLongLong());
        // Choosing a supplier removes the error an earlier save attempt may have left on the
        // field.
        m_supplier->setError(std::nullopt);
        showCurrencyChange(from, amounts);
    });
    connect(m_date, &QPushButton::clicked, this, [this] { sales::startDetached(pickDate(), "purchase composer: date"); });
    connect(m_currency->box(), &QComboBox::activated, this, [this](int index) {
        const QString from = m_state.currency;
        const CurrencyAmounts amounts = m_state.switchCurrency(m_currency->box()->itemData(index).toString());
        showCurrencyChange(from, amounts);
    });
    connect(m_payment->box(), &QComboBox::activated, this, [this](int index) {
        m_state.paymentType = m_payment->box()->itemData(index).toString();
        refreshHeader();
    });
    // These three keep the text exactly as typed and leave the total alone; it is checked only
    // when saving, by showFormErrors().
    connect(m_paidAmount->edit(), &QLineEdit::textChanged, this, [this](const QString& text) { m_state.paidAmount = text; });
    connect(m_notes->edit(), &QLineEdit::textChanged, this, [this](const QString& text) { m_state.notes = text; });
    connect(m_editReason->edit(), &QLineEdit::textChanged, this, [this](const QString& text) { m_state.editReason = text; });
    return card;
}

QWidget* PurchaseComposer::buildDiscountCard(QWidget* parent)
{
    const PemuStrings strings(m_state.inputs.language);
    QWidget* card = composer::makeCard(parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);
    auto* heading = new composer::SectionTitle(icons::paintTune, card);
    heading->setTexts(strings.purchaseDiscountsAndExpenses(), strings.purchaseExpensesHint());
    layout->addWidget(heading);
    FieldGridLayout* grid = fieldGrid();
    layout->addLayout(grid);

    m_discountType = new ComposerChoice(strings.purchaseInvoiceDiscountType(), card);
    m_discountType->box()->addItem(strings.purchaseDiscountNone(), QStringLiteral("none"));
    m_discountType->box()->addItem(strings.purchaseDiscountPercent(), QStringLiteral("percent"));
    m_discountType->box()->addItem(strings.purchaseDiscountFixed(), QStringLiteral("fixed"));
    m_discountType->select(m_state.discountType);
    grid->addWidget(m_discountType);
    m_discountValue = new ComposerField(strings.purchaseDiscountValue(), m_state.discountValue, true, card);
    grid->addWidget(m_discountValue);
    // The order fixes what each index of m_state.expenses means, here and in showFormErrors():
    // index 1 is customs, index 3 labor. The array needs an entry for each of the kExpenseCount
    // fields, since the loop below indexes it by their count.
    const QString labels[] = {strings.purchaseShipping(), strings.purchaseCustoms(), strings.purchaseTransport(),
                              strings.purchaseLabor(), strings.purchaseOtherExpenses()};
    for (std::size_t i = 0; i < m_expenses.size(); ++i) {
        m_expenses[i] = new ComposerField(labels[i], m_state.expenses[i], true, card);
        grid->addWidget(m_expenses[i]);
        // The index is captured by value; a reference to the loop variable would dangle once the
        // loop has ended.
        connect(m_expenses[i]->edit(), &QLineEdit::textChanged, this, [this, i](const QString& text) {
            m_state.expenses[i] = text;
            refreshTotals();
        });
    }
    connect(m_discountType->box(), &QComboBox::activated, this, [this](int index) {
        const QString kind = m_discountType->box()->itemData(index).toString();
        // An item without data gives an empty string, which is stored as "none" so the state
        // always holds a kind.
        m_state.discountType = kind.isEmpty() ? QStringLiteral("none") : kind;
        // Both are needed: the header refresh shows or hides the discount value field, the totals
        // refresh applies the new kind to the total.
        refreshHeader();
        refreshTotals();
    });
    connect(m_discountValue->edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.discountValue = text;
        refreshTotals();
    });
    return card;
}

QWidget* PurchaseComposer::buildBottomBar()
{
    const PemuStrings strings(m_state.inputs.language);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("composerTotalBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#composerTotalBar { background-color: #FFFFFF; border-top: 1px solid #E2EAF0; }"));
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    auto* totalRow = new QHBoxLayout;
    auto* label = plainLabel(strings.purchaseEstimatedTotal(), bar);
    label->setFont(palette::sized(14, QFont::DemiBold));
    m_total = plainLabel(QString(), bar);
    m_total->setFont(palette::sized(20, QFont::ExtraBold));
    // Keeps number and currency in the same order on a right-to-left page.
    m_total->setLayoutDirection(Qt::LeftToRight);
    QPalette blue = m_total->palette();
    blue.setColor(QPalette::WindowText, palette::primary());
    m_total->setPalette(blue);
    totalRow->addWidget(label, 1);
    totalRow->addWidget(m_total);
    layout->addLayout(totalRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // Drafts exist only for new invoices, so m_draft is null while editing; refreshSaving() tests
    // for that.
    if (!m_state.isEdit()) {
        m_draft = new QPushButton(strings.purchaseDraft(), bar);
        m_draft->setAccessibleName(strings.purchaseDraft());
        m_draft->setAutoDefault(false);
        m_draft->setMinimumHeight(44);
        buttons->addWidget(m_draft, 1);
        connect(m_draft, &QPushButton::clicked, this, [this] { save(true); });
    }
    m_confirm = new QPushButton(icons::icon(icons::paintCheck, palette::surface(), 18), strings.purchaseConfirmInvoice(), bar);
    m_confirm->setProperty("buttonStyle", QStringLiteral("filled"));
    m_confirm->setAccessibleName(strings.purchaseConfirmInvoice());
    m_confirm->setAutoDefault(false);
    m_confirm->setMinimumHeight(44);
    // A layout on the button itself lets the spinner sit inside it, at the leading edge.
    // refreshSaving() removes the check icon while the spinner shows.
    auto* spinnerRow = new QHBoxLayout(m_confirm);
    spinnerRow->setContentsMargins(14, 0, 14, 0);
    m_confirmSpinner = new CircularSpinner(18, m_confirm);
    m_confirmSpinner->setColor(palette::surface());
    m_confirmSpinner->hide();
    spinnerRow->addWidget(m_confirmSpinner);
    spinnerRow->addStretch(1);
    // With stretch 2 against the draft button's 1, Confirm gets about two thirds of the row, and
    // the whole row when there is no draft button.
    buttons->addWidget(m_confirm, 2);
    layout->addLayout(buttons);
    connect(m_confirm, &QPushButton::clicked, this, [this] { save(false); });
    return bar;
}

void PurchaseComposer::fillSuppliers()
{
    QComboBox* box = m_supplier->box();
    box->clear();
    for (const Json& supplier : m_state.suppliers()) {
        // Without a whole-number id the supplier is still listed, but with an invalid variant that
        // the choice handler ignores.
        const std::optional<long long> id = wholeId(memberOf(supplier, "id"));
        box->addItem(purchases::textOf(memberOf(supplier, "name")), id ? QVariant(*id) : QVariant());
    }
    // clear() dropped the selection, so the state's supplier is selected again, or an invalid
    // variant is passed when none is chosen.
    m_supplier->select(m_state.supplierId ? QVariant(*m_state.supplierId) : QVariant());
}

void PurchaseComposer::fillCurrencies()
{
    QComboBox* box = m_currency->box();
    box->clear();
    for (const Json& entry : m_state.currencies()) {
        const QString code = purchases::textOf(memberOf(entry, "code"));
        QString name = purchases::textOf(memberOf(entry, "name"));
        // A currency without a name shows its code twice: code USD with the name "US Dollar" reads
        // "US Dollar (USD)", without a name "USD (USD)".
        if (name.isEmpty())
            name = code;
        box->addItem(name + QStringLiteral(" (") + code + QLatin1Char(')'), code);
    }
}

// The state has already changed when this runs; it only brings the controls in line. `amounts`
// tells three cases apart: unchanged skips the fields and the message, converted and not converted
// differ only in the message.
void PurchaseComposer::showCurrencyChange(const QString& from, CurrencyAmounts amounts)
{
    if (amounts != CurrencyAmounts::unchanged) {
        // The fields show the converted amounts (or are left as they are) without a keystroke.
        const auto show = [](composer::ComposerField* field, const QString& text) {
            // Setting equal text would still move the cursor and drop the selection. When the text
            // differs, setText() fires textChanged, whose handler writes the same value back into
            // the state, so the state must hold its final amounts before this.
            if (field->edit()->text() != text)
                field->edit()->setText(text);
        };
        show(m_discountValue, m_state.discountValue);
        for (std::size_t i = 0; i < m_expenses.size(); ++i)
            show(m_expenses[i], m_state.expenses[i]);
        show(m_paidAmount, m_state.paidAmount);
        m_items->reloadRows();
        const PemuStrings strings(m_state.inputs.language);
        SnackBar::show(this, amounts == CurrencyAmounts::converted
                                 ? strings.purchaseAmountsConverted(from, m_state.currency)
                                 : strings.purchaseAmountsNotConverted(m_state.currency));
    }
    // Runs in the unchanged case too, since the currency, the rate line and the currency of the
    // total can differ even when no amount does.
    refreshHeader();
    refreshTotals();
}

// Draws the date, currency and rate line from the state and decides which dependent fields are
// visible. It may be called after any change, because selecting in code does not emit the
// activated signal its callers listen to.
void PurchaseComposer::refreshHeader()
{
    const PemuStrings strings(m_state.inputs.language);
    // The day is isolated so an Arabic line keeps its digits in year-month-day order.
    m_date->setText(strings.purchaseInvoiceDate() + QStringLiteral(" • ") + bidi::isolated(dayText(m_state.invoiceDate)));
    m_date->setAccessibleName(m_date->text());
    // With one currency or none there is nothing to choose.
    m_currency->setVisible(m_state.currencies().size() > 1);
    m_currency->select(m_state.currency);
    // Hiding the field does not clear it: the typed amount stays in the state and is there again
    // when the user returns to partial payment.
    m_paidAmount->setVisible(m_state.paymentType == QLatin1String("partial"));
    m_discountValue->setVisible(m_state.discountType != QLatin1String("none"));
    m_rateLine->setVisible(m_state.showsRateLine());
    m_rateLine->setText(strings.purchaseCompanyRate() + QStringLiteral(": ")
                        + bidi::isolated(QString::fromStdString(shortestRealText(m_state.rate)) + QLatin1Char(' ')
                                         + m_state.baseCurrencyText()));
}

// To be called after every change that affects the total: items, discount, expenses or currency.
void PurchaseComposer::refreshTotals()
{
    m_items->refresh();
    m_total->setText(purchases::moneyText(m_state.total(), m_state.currency));
}

// Locks the buttons to match m_state.saving and must be called whenever that flag changes. The
// fields stay editable; what is typed meanwhile does not enter the running send, whose payload was
// built before.
void PurchaseComposer::refreshSaving()
{
    const bool saving = m_state.saving;
    if (m_draft != nullptr)
        m_draft->setEnabled(!saving);
    m_confirm->setEnabled(!saving);
    m_confirm->setIcon(saving ? QIcon() : icons::icon(icons::paintCheck, palette::surface(), 18));
    m_confirmSpinner->setVisible(saving);
    m_back->setEnabled(!saving);
}

QString PurchaseComposer::title() const
{
    return m_title->text();
}

QString PurchaseComposer::totalText() const
{
    return m_total->text();
}

void PurchaseComposer::open()
{
    // The page is a child of the anchor, so the anchor's rect is already in its coordinates. The
    // filter reports later resizes, which no layout passes on.
    if (m_anchor) {
        setGeometry(m_anchor->rect());
        m_anchor->installEventFilter(this);
    }
    // A page without a parent is its own window and is covered by closeEvent(). If the anchor is
    // itself the window, installing the filter twice leaves it installed once, and eventFilter()
    // makes both checks on the same object.
    if (QWidget* window = this->window(); window != nullptr && window != this) {
        m_watchedWindow = window;
        window->installEventFilter(this);
    }
    coverWhatIsUnder(this);
    show();
    raise();
    // Typing starts at the first field of the form, as the form reads.
    m_supplier->box()->setFocus(Qt::TabFocusReason);
}

bool PurchaseComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchor && event->type() == QEvent::Resize)
        setGeometry(m_anchor->rect());
    // The window does not close under a running send: its result would have nowhere to go.
    if (watched == m_watchedWindow && event->type() == QEvent::Close && m_state.saving) {
        // Both steps are needed: ignore() tells Qt the close is refused, and returning true keeps
        // the event from the window's own handler, which could accept it again.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Escape is accepted even when leave() refuses because of a running send, so it does not travel on
// to the parent widgets.
void PurchaseComposer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        leave();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Handles a close of the page itself; a close of the surrounding window arrives in eventFilter().
void PurchaseComposer::closeEvent(QCloseEvent* event)
{
    if (m_state.saving) {
        event->ignore();
        return;
    }
    event->accept();
    finish(std::nullopt);
}

void PurchaseComposer::leave()
{
    if (m_state.saving)
        return;
    finish(std::nullopt);
}

// The one way out for every result. It runs once: a later call, such as a second Escape before the
// deferred deletion, finds the outcome settled and returns without emitting again.
void PurchaseComposer::finish(std::optional<Json> result)
{
    if (m_outcome.isSettled())
        return;
    // Emitted before settling, because the next line moves the result away.
    Q_EMIT finished(result);
    m_outcome.settle(std::move(result));
    // Both are QPointers, so a widget that has been destroyed in the meantime reads as null.
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    hide();
    // Deletion waits for the event loop, because callers such as the key handler, a button's click
    // or runSave() are still running inside this object.
    deleteLater();
}

// Marks all failing fields at once and returns true when there are none. Each field is set on
// every call, so errors that have been corrected disappear.
bool PurchaseComposer::showFormErrors()
{
    const PurchaseFormErrors errors = m_state.formErrors(PemuStrings(m_state.inputs.language));
    m_supplier->setError(errors.supplier);
    m_paidAmount->setError(errors.paidAmount);
    m_editReason->setError(errors.editReason);
    m_discountValue->setError(errors.discountValue);
    for (std::size_t i = 0; i < m_expenses.size(); ++i)
        m_expenses[i]->setError(errors.expenses[i]);
    QWidget* first = nullptr;
    // Follows the order of the form, so the first failing entry is the topmost one. With errors in
    // the paid amount and customs both are marked, and the paid amount is scrolled to and focused.
    // The expenses are written out one by one and must match kExpenseCount.
    const std::pair<QWidget*, bool> order[] = {
        {m_supplier, bool(errors.supplier)},         {m_paidAmount, bool(errors.paidAmount)},
        {m_editReason, bool(errors.editReason)},     {m_discountValue, bool(errors.discountValue)},
        {m_expenses[0], bool(errors.expenses[0])},   {m_expenses[1], bool(errors.expenses[1])},
        {m_expenses[2], bool(errors.expenses[2])},   {m_expenses[3], bool(errors.expenses[3])},
        {m_expenses[4], bool(errors.expenses[4])}};
    for (const auto& [field, failing] : order) {
        if (failing && first == nullptr)
            first = field;
    }
    if (first != nullptr) {
        m_scroll->ensureWidgetVisible(first);
        first->setFocus();
    }
    return first == nullptr;
}

// A second click during a send is dropped here; runSave() sets the flag before its first wait, so
// two sends cannot overlap.
void PurchaseComposer::save(bool asDraft)
{
    if (m_state.saving)
        return;
    sales::startDetached(runSave(asDraft), "purchase composer: save");
}

// The checks run in a fixed order: field errors, then a refusal concerning the invoice as a whole,
// then the draft exit, then the offline stop. A draft therefore has to pass the same form checks
// as a confirmed invoice, but can be made offline.
QCoro::Task<> PurchaseComposer::runSave(bool asDraft)
{
    const PemuStrings strings(m_state.inputs.language);
    if (!showFormErrors())
        co_return;
    if (const std::optional<QString> refusal = m_state.saveRefusal(strings)) {
        SnackBar::show(this, *refusal);
        co_return;
    }
    Json payload = m_state.payload();
    // Built for Confirm as well, since sendPurchase() takes both. It has to come before the
    // payload is moved into that call.
    Json draft = m_state.draft(payload);
    if (asDraft) {
        finish(draftResult(std::move(draft)));
        co_return;
    }
    if (m_state.inputs.offline) {
        SnackBar::show(this, strings.purchaseSaveDraftUntilOnline());
        co_return;
    }
    m_state.saving = true;
    refreshSaving();
    // The page can be destroyed while the send runs. After the wait this pointer is tested before
    // any member is touched.
    QPointer<PurchaseComposer> self(this);
    QCoro::Task<PurchaseSendOutcome> sending = sendPurchase(*m_api, m_state.inputs.accessToken, m_state.inputs.branchId,
                                                            m_state.inputs.editId, std::move(payload), std::move(draft));
    const PurchaseSendOutcome outcome = co_await sending;
    if (!self)
        co_return;
    // Cleared for success and failure alike, so the buttons work again and a failed send can be
    // repeated.
    m_state.saving = false;
    refreshSaving();
    // Only a result closes the page. Without one the message is shown and the form stays open with
    // everything typed.
    if (outcome.result) {
        finish(outcome.result);
        co_return;
    }
    SnackBar::show(this, outcome.message);
}

QCoro::Task<> PurchaseComposer::pickDate()
{
    const QDate today = QDate::currentDate();
    // The choice runs from 2000-01-01 to 366 days ahead: on 2025-03-01 the last day offered is
    // 2026-03-02.
    auto* dialog = new DatePickerDialog(this, m_state.inputs.language, m_state.invoiceDate.date(), QDate(2000, 1, 1),
                                        today.addDays(366), PemuStrings(m_state.inputs.language).purchaseInvoiceDate());
    dialog->open();
    QPointer<PurchaseComposer> self(this);
    auto waiting = dialog->result();
    const std::optional<QDate> picked = co_await waiting;
    if (!self || !picked)
        co_return;
    // The new date always starts at midnight; a time the state held before is dropped.
    m_state.invoiceDate = QDateTime(*picked, QTime(0, 0));
    refreshHeader();
}

QCoro::Task<> PurchaseComposer::addManual()
{
    auto* dialog = new ManualItemDialog(this, m_state.inputs.language);
    dialog->open();
    QPointer<PurchaseComposer> self(this);
    auto waiting = dialog->result();
    const std::optional<Json> line = co_await waiting;
    // No line means the dialog was left without one, and the invoice stays as it is.
    if (!self || !line)
        co_return;
    m_state.items.push_back(*line);
    // The number of rows has changed, so all are rebuilt; editItem() replaces a line in place and
    // reloads only that row.
    m_items->reloadRows();
    refreshTotals();
}

QCoro::Task<> PurchaseComposer::editItem(int index)
{
    // The sign is tested first, because -1 cast to std::size_t becomes a huge number. An index
    // past the end also ends here, before the dialog is made.
    if (index < 0 || std::size_t(index) >= m_state.items.size())
        co_return;
    auto* dialog = new PurchaseLineDialog(this, m_state.inputs.language, m_state.items[std::size_t(index)]);
    dialog->open();
    QPointer<PurchaseComposer> self(this);
    // The line is found again by identity after the wait: another line may have been removed.
    const Json before = m_state.items[std::size_t(index)];
    auto waiting = dialog->result();
    const std::optional<Json> edited = co_await waiting;
    if (!self || !edited)
        co_return;
    // The line is compared by content at the same index, not searched for. With lines A, B, C and
    // B being edited, removing A puts C at index 1; C differs from B, so the edit is dropped
    // instead of overwriting C. The size test comes first, since the list may have become shorter
    // than the index.
    if (std::size_t(index) >= m_state.items.size() || m_state.items[std::size_t(index)] != before)
        co_return;
    m_state.items[std::size_t(index)] = *edited;
    m_items->reloadRow(index);
    refreshTotals();
}

}  // namespace pemu
